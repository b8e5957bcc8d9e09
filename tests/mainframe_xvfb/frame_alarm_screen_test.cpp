// A price alarm set and fired through the whole terminal on a real display, logged in to the quote simulator: a
// right click on a quote board row, 加入预警 in its popup, 价格上限 ticked and a limit typed in the edit dialog, 确定;
// then a quote record of the simulator's own pushes the row's last price past the limit, and the triggered-alarm
// window comes up with the row and its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "info/alarm_data.h"
#include "info/alarm_engine.h"
#include "info/alarm_modify.h"
#include "info/alarm_window.h"
#include "info/alarm_windows.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "vcl/application.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"

namespace {

using namespace vxtest;

MarketSetup Copper() {
    MarketSetup m;
    m.id = 3100;
    m.kind = 1;
    m.folder = "shfe";
    m.varieties = {{1, "CU", {{900, 1130}, {1330, 1500}}}};
    return m;
}

class FrameAlarmOnScreen : public testing::Test {
  protected:
    FrameAlarmOnScreen() : markets_({Copper()}), user_(markets_.Tree().User()) {
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        std::vector<InstrumentSetup> items;
        for (int i = 0; i < 6; ++i) items.push_back({"cu" + std::to_string(2401 + i), "沪铜", 0});
        markets_.NameTable("shfe", items);
        EXPECT_TRUE(markets_.Init());
        RegisterQuoteBoard();
        SetLoginFormEntry([](HWND, bool) { return 1; });
        frame_ = new TMFrame(nullptr);
        frame_->Show();
        std::vector<STKPTR> members;
        for (int i = 0; i < 6; ++i) {
            members.push_back(STKPTR(GetMarket(0)->nameTable + i));
            GetMarket(0)->quotes[i].last = 70000 + i * 10;
        }
        block_ = BlockMakeList("铜", members.data(), int(members.size()));
    }
    ~FrameAlarmOnScreen() override {
        CloseTestFrame(frame_, false);
        LogOutOfSimulator();
        sim_.Stop();
        Application->OnMessage = nullptr;
        InstallDefaultModalFormResponder();
        RegisterViewClass(ViewKind::QuoteBoard, nullptr);
        SetLoginFormEntry(nullptr);
        MainFrameEntries() = FrameEntries();
        MainFrameLaterEntries() = FrameLaterEntries();
        ESockWnd::DeleteShared();
    }
    // The page's active cell turned into a board of the copper block.
    TReport* ShowBoard() {
        TMultiViewMain* page = FramePageView(frame_->Page);
        if (!page || page->CellCount() == 0) return nullptr;
        TMultiViewChild* cell = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
        MVCDATA_16* data = cell->data;
        data->blockCount = 1;
        data->blockIds[0] = uint16_t(block_);
        data->blockShown = block_;
        data->columnCount = 2;
        data->columnIds[0] = 0;
        data->columnIds[1] = 6;
        data->sortColumn = 0;
        VIEW_ATTR_15 a;
        InitViewAttr(ViewKind::QuoteBoard, a);
        a.contract.Set(STKPTR(GetMarket(0)->nameTable));
        a.blockShown = block_;
        auto* board = dynamic_cast<TReport*>(page->CreateView(cell->node, a, true, 1, false));
        if (!board) return nullptr;
        page->SetBounds(0, 0, 600, 500);
        board->Activate();
        EXPECT_TRUE(PumpUntil([&] { return board->rowCount == 6 && board->shown != 0; }));
        return board;
    }

    MarketTree markets_;
    nettest::ScopedUserPath user_;
    quotesim::QuoteSim sim_;
    TMFrame* frame_ = nullptr;
    int block_ = -1;
};

TEST_F(FrameAlarmOnScreen, ALimitSetFromTheBoardsPopupBringsTheTriggeredWindowUpWhenAPushedQuoteCrossesIt) {
    ASSERT_TRUE(sim_.Start());
    ASSERT_TRUE(LogInToSimulator(sim_));
    TReport* board = ShowBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(frame_->AlarmForms, nullptr);
    const int row = 3;  // cu2403
    const STKPTR cu(GetMarket(0)->nameTable + board->rows[row - 1].index);
    ASSERT_STREQ(GetNameItem(cu)->code, "cu2403");
    const int divisor = GetNameItem(cu)->divisor;
    ASSERT_GT(divisor, 0);

    // The edit dialog, answered as a user does: 价格上限 ticked, a limit above the walk's prices typed, 确定.
    bool edited = false;
    SetModalFormResponder([&](TCustomForm* shown) {
        auto* dialog = dynamic_cast<TModifyAlert*>(shown);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog->Handle); }));
        Click(dialog->CheckBox1->Handle, 8, 10);
        EXPECT_TRUE(PumpUntil([&] { return dialog->Edit_Up->Enabled; }));
        TypeInto(dialog->Edit_Up, "80");
        Click(dialog->Button1->Handle, 30, 12);
        EXPECT_TRUE(PumpUntil([&] { return dialog->ModalResult != mrNone; }));
        edited = dialog->ModalResult == mrOk;
        return mrNone;
    });
    PopupMenus menus;
    menus.Choose(board->N8->GetCommand());
    const TRect cell = board->DrawGrid1->CellRect(0, row);
    const HWND grid = board->DrawGrid1->GetHandle();
    Click(grid, cell.left + 4, (cell.top + cell.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return board->DrawGrid1->Row == row; }));
    Click(grid, cell.left + 4, (cell.top + cell.bottom) / 2, 2);
    ASSERT_TRUE(PumpUntil([&] { return edited; }));
    InstallDefaultModalFormResponder();
    ASSERT_EQ(menus.Shown().size(), 1u);
    ASSERT_EQ(frame_->Alarm->Count(), 1);
    EXPECT_EQ(frame_->AlarmForms->TriggeredForm(), nullptr);

    // The simulator's walk never reaches the limit: the test's own record crosses it.
    quotesim::QuoteFields q;
    q.marketId = 3100;
    q.code = "cu2403";
    q.time = 100000;
    q.last = q.high = 81 * divisor;
    q.low = 70000;
    q.totalVolume = 20;
    q.currentVolume = 1;
    ASSERT_TRUE(sim_.SendBytes(quotesim::Channel::Realtime,
                               quotesim::RecordsFrame(quotesim::QuoteRecordBytes(1, q), quotesim::Packing::Plain)));
    ASSERT_TRUE(PumpUntil([&] {
        TAlarmWin* win = frame_->AlarmForms->TriggeredForm();
        return win && win->Visible && win->AlarmGrid->RowCount > 1;
    }));
    TAlarmWin* win = frame_->AlarmForms->TriggeredForm();
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[3][1]).c_str()), "超过价格上限");
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[2][1]).c_str()), "81.00");
}

}  // namespace
