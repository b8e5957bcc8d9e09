// The option filter on a real display, on the terminal logged in to the quote simulator: 工具 > 期权筛选(&O) brings
// up the form centred and on top; levels ticked and 1 typed, a new block name typed, 执行筛选 runs the progress
// dialog against the simulator's rankings and stores exactly the options found in a new user block, which the block
// menu lists and, chosen there, shows on the page's board; a withheld reply ends the run after the timer's 1000 ticks,
// and a reply cut short changes no quote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "board/report_form.h"
#include "controls/menu_bar.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "core/util_globals.h"
#include "controls/xp_up_down.h"
#include "core/color_scheme.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "options/option_filter_form.h"
#include "options/option_filter_progress.h"
#include "testing/harness.h"
#include "tests/mainframe_xvfb/frame_on_simulator.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/menu_path.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/info_rankings.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "vcl/application.h"
#include "vcl/menus.h"
#include "vcl/timer.h"
#include "win32/win32.h"

namespace {

using namespace vxtest;

class OptionFilterOnSimulator : public FrameOnSimulator {
  protected:
    OptionFilterOnSimulator()
        : FrameOnSimulator([] {
              if (CommonDataCenter* center = GetCenterByType(GetDataCenter(), kOptionsDataCenter))
                  center->Init(nullptr);
          }) {}
    void Connect() {
        ASSERT_NO_FATAL_FAILURE(FrameOnSimulator::Connect());
        // The simulator's rankings, spoiled as a test asks.
        quotesim::ServeRankings(sim_, &faults_);
    }
    static void ClickBox(TWinControl* box) {
        Click(box->Handle, 6, 8);
        Drain(box->Handle);
    }
    static void TypeName(TXPComboBox* combo, const std::string& name) {
        HWND edit = GetWindow(combo->Handle, GW_CHILD);
        HWND target = edit ? edit : combo->Handle;
        Click(target, 10, 8);
        Drain(target);
        for (size_t i = 0; i < name.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (c >= 0x81 && i + 1 < name.size()) {
                PressKey(target, 0, name.substr(i, 2));
                ++i;
            } else {
                PressKey(target, std::toupper(c), std::string(1, char(c)));
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return std::string(AnsiString(combo->Text).c_str()) == name; }));
    }
    // The edit emptied and the text typed, key by key.
    static void TypeLevels(TXPEdit* edit, const std::string& text) {
        Click(edit->Handle, 10, 8);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit->Handle; }));
        PressKey(edit->Handle, VK_END);
        for (size_t n = EditText(edit).size(); n > 0; --n) PressKey(edit->Handle, VK_BACK, "\b");
        for (char c : text) PressKey(edit->Handle, c, std::string(1, c));
        ASSERT_TRUE(PumpUntil([&] { return EditText(edit) == text; })) << EditText(edit);
    }
    // 工具 > 期权筛选(&O): the form, shown.
    TOptionFilterForm* OpenFilter() {
        ClickMenuItem(frame_->OptionFilt);
        EXPECT_TRUE(PumpUntil([&] { return OptionFilterForm && IsWindowVisible(OptionFilterForm->GetHandle()); }));
        return OptionFilterForm;
    }
    // The ranking requests the simulator received, by sort code.
    std::vector<uint8_t> RankingCodes() {
        std::vector<uint8_t> codes;
        for (const quotesim::Frame& f : sim_.Requests(quotesim::Channel::Info))
            if (f.fields.type == quotesim::kRankingFrame && !f.body.empty()) codes.push_back(uint8_t(f.body[0]));
        return codes;
    }

    quotesim::RankingFaults faults_;
};

TEST_F(OptionFilterOnSimulator, TheToolsItemRunsTheFilterAndANewBlockHoldsExactlyWhatItFound) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    TOptionFilterForm* form = OpenFilter();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormStyle, fsStayOnTop);
    RECT r;
    GetWindowRect(form->GetHandle(), &r);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR((r.left + r.right) / 2, sw / 2, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, sh / 2, 2);
    ASSERT_FALSE(form->UnderlyingCodes.empty());

    ClickBox(form->XPCheckBox7);
    ASSERT_TRUE(PumpUntil([&] { return form->XPEdit3->Enabled && form->XPUpDown3->Enabled; }));
    ASSERT_NO_FATAL_FAILURE(TypeLevels(form->XPEdit3, "1"));
    const std::string name = "筛选结果";
    ASSERT_NO_FATAL_FAILURE(TypeName(form->XPComboBox1, name));
    packgrab::ScreenShot shot(form->GetHandle(), form->Width, form->Height);
    EXPECT_TRUE(PumpUntil([&] { return shot.Grab(); }));
    shot.Save("option_filter_form");

    bool progressSeen = false;
    SetModalFormResponder([&](TCustomForm* f) {
        progressSeen = dynamic_cast<TVXProgressForm*>(f) != nullptr;
        return mrRunModalLoop;
    });
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    Click(form->XPButton1->Handle, 10, 10);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }, 60000));
    EXPECT_TRUE(progressSeen);
    const std::vector<STKPTR> results = form->Run->Results;
    ASSERT_FALSE(results.empty());
    char text[128];
    snprintf(text, sizeof text, "筛选到%d个期权品种\r\n并成功存储到%s板块", int(results.size()), name.c_str());
    EXPECT_EQ(boxes.Asked()[0].textGbk, text);
    EXPECT_FALSE(IsWindowVisible(form->GetHandle()));
    // The underlyings' prices were asked (涨跌, sort code 14) before the first pass.
    const std::vector<uint8_t> codes = RankingCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 14);

    // The block holds the results in their order; the block menu lists it.
    const BlockRecord* block = BlockFindByName(name.c_str());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->kind, kBlockUser);
    ASSERT_EQ(block->memberCount, results.size());
    for (size_t i = 0; i < results.size(); ++i) {
        // Copies: the member's fields are packed.
        const int market = block->members[i].market, index = block->members[i].index;
        EXPECT_EQ(market, int(results[i].market)) << i;
        EXPECT_EQ(index, int(int16_t(results[i].index))) << i;
    }
    TMenuItem* listed = nullptr;
    for (int i = 0; i < frame_->N2->Count; ++i) {
        TMenuItem* mine = frame_->N2->Items[i];
        for (int k = 0; k < mine->Count; ++k)
            if (mine->Items[k]->Tag == block->blockId) listed = mine->Items[k];
    }
    ASSERT_NE(listed, nullptr);

    // Chosen from the block menu, the block shows on a board of the page with exactly its options as rows.
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(listed));
    TMultiViewMain* page = FramePageView(frame_->Page);
    ASSERT_NE(page, nullptr);
    TReport* board = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        board = dynamic_cast<TReport*>(page->FindView(ViewKind::QuoteBoard, true));
        return board && board->block && board->block->blockId == block->blockId;
    }));
    EXPECT_EQ(page->ActiveCell, board);
    std::vector<std::pair<int, int>> shown, found;
    for (int i = 0; i < board->rowCount; ++i) shown.emplace_back(int(board->rows[i].market), int(board->rows[i].index));
    for (const STKPTR& r : results) found.emplace_back(int(r.market), int(int16_t(r.index)));
    std::sort(shown.begin(), shown.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(shown, found);
    board->Repaint();
    packgrab::ScreenShot boardShot(frame_->GetHandle(), frame_->Width, frame_->Height);
    if (PumpUntil([&] { return boardShot.Grab() && boardShot.ShowsWindow(board->GetHandle()); }))
        boardShot.Save("option_filter_block_board");
}

TEST_F(OptionFilterOnSimulator, AWithheldReplyEndsTheRunAfterTheTimersTicksAndAShortReplyChangesNoQuote) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    TOptionFilterForm* form = OpenFilter();
    ASSERT_NE(form, nullptr);
    ClickBox(form->XPCheckBox7);
    ASSERT_NO_FATAL_FAILURE(TypeLevels(form->XPEdit3, "1"));
    ASSERT_NO_FATAL_FAILURE(TypeName(form->XPComboBox1, "AB"));

    // The first reply withheld: the timer's own handler, 1000 ticks after the request, ends the run.
    faults_.withheld = 1;
    SetModalFormResponder([&](TCustomForm*) {
        EXPECT_TRUE(
            PumpUntil([&] { return RankingCodes().size() == 1 && form->Run->Status == FilterStatus::Waiting; }));
        // Nothing is pumped from here, so only these calls count.
        const int left = 1000 - form->Run->WaitTicks;
        for (int i = 1; i < left; ++i) form->Timer1Timer(form->Timer1);
        EXPECT_EQ(form->Run->Status, FilterStatus::Waiting);
        form->Timer1Timer(form->Timer1);
        EXPECT_EQ(form->Run->Status, FilterStatus::TimedOut);
        return mrRunModalLoop;
    });
    {
        MessageBoxes boxes;
        boxes.Answer(IDOK);
        Click(form->XPButton1->Handle, 10, 10);
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }, 60000));
        EXPECT_EQ(boxes.Asked()[0].textGbk, "行情数据请求失败，筛选失败");
    }
    EXPECT_TRUE(IsWindowVisible(form->GetHandle())) << "a failed run keeps the form";
    EXPECT_EQ(BlockFindByName("AB"), nullptr);

    // A reply one byte short: no quote changes, and the run goes on with what the table holds.
    std::vector<int32_t> before;
    for (int m = 0; m < MarketCount; ++m)
        if (TMarketData* market = GetMarket(m); market && market->quotes)
            for (int i = 0; i < market->instrumentCount; ++i)
                before.push_back(int32_t(market->quotes[i].prevSettlement));
    faults_.cutShort = 1;
    const size_t asked = RankingCodes().size();
    SetModalFormResponder([&](TCustomForm*) { return mrRunModalLoop; });
    {
        MessageBoxes boxes;
        boxes.AnswerAllWith(IDOK);
        Click(form->XPButton1->Handle, 10, 10);
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }, 60000));
    }
    EXPECT_GT(RankingCodes().size(), asked);
    std::vector<int32_t> after;
    for (int m = 0; m < MarketCount; ++m)
        if (TMarketData* market = GetMarket(m); market && market->quotes)
            for (int i = 0; i < market->instrumentCount; ++i)
                after.push_back(int32_t(market->quotes[i].prevSettlement));
    EXPECT_EQ(after, before) << "the underlyings' reply was cut short";
}

}  // namespace
