// The hot-key commands the page's views answer, typed into the keyboard wizard as a user does: the ranking
// commands open or redirect a ranking board of their category, the exchange-board commands show a quote board of
// theirs (ranked by change for 61..66), and the quote board's commands add a block tab or put its current row into
// a user block chosen in the picker.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/block_picker.h"
#include "board/report_form.h"
#include "board/smart_kb.h"
#include "controls/msg_draw_grid.h"
#include "controls/xp_list_box.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "commands/commands.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "tests/board/report_fixture.h"
#include "tests/mainframe/frame_panels_fixture.h"
#include "vcl/application.h"

namespace {

vxtest::MarketSetup Stocks(int16_t id, const std::string& folder, std::vector<std::string> varieties) {
    vxtest::MarketSetup m;
    m.id = id;
    m.kind = 0;
    m.folder = folder;
    m.capacity = 100;
    m.varieties.clear();
    for (const std::string& v : varieties) m.varieties.push_back({10, v, {{930, 1130}, {1300, 1500}}});
    return m;
}

// A page that records what the commands ask of it: views made in the active cell, commands, activations.
class CommandPage : public paneltest::FakePage {
  public:
    struct Made {
        ViewKind kind;
        std::vector<int> blocks;
        int shown;
    };
    struct Command {
        int cell, code, a;
    };
    std::vector<Made> made;
    std::vector<Command> commands;
    std::vector<int> activated;
    ViewKind linkedKind = ViewKind::Blank;
    int linkedCell = -1;
    int CreateViewInActiveCell(LPARAM record) override {
        const auto& attr = *reinterpret_cast<const VIEW_ATTR_15*>(record);
        made.push_back({attr.kind, std::vector<int>(attr.blockIds, attr.blockIds + attr.blockCount), attr.blockShown});
        return 0;
    }
    void ViewCommand(int cell, ::ViewCommand code, const STKPTR&, int32_t a, int32_t) override {
        if (code == ViewCommand::ShowContract) commands.push_back({cell, int(code), a});
    }
    int FindView(ViewKind kind, bool) const override { return kind == linkedKind ? linkedCell : -1; }
    void ActivateCell(int cell) override { activated.push_back(cell); }
};

// The main frame over a page of one cell, the markets of the six categories but Shenzhen B shares and bonds, and a
// quote board the active cell may hold.
class FrameMarkets : public paneltest::FrameWithPanels {
  protected:
    FrameMarkets() {
        LoadHotKeys();
        Make();
        commandPage.active = 0;
        frame_->Page = &commandPage;
        frame_->WindowState = wsNormal;
        frame_->SetBounds(40, 30, 1000, 700);
        frame_->Show();
        tree = std::make_unique<vxtest::MarketTree>(std::vector<vxtest::MarketSetup>{
            Stocks(1000, "sh", {"SHSE2", "SHSE3", "SHSE8"}), Stocks(1001, "sz", {"SZSE2"})});
        tree->NameTable("sh", {{"600000", "浦发银行"}, {"600519", "贵州茅台"}, {"900901", "云赛B股", 1}});
        tree->NameTable("sz", {{"000001", "平安银行"}});
        EXPECT_TRUE(tree->Init());
        BlockClearAll(true);
        shA = BlockMakeVariety("上证A股", 0, 0);
        shB = BlockMakeVariety("上证B股", 0, 1);
        shBonds = BlockMakeVariety("上证国债", 0, 2);
        szA = BlockMakeVariety("深证A股", 1, 0);
    }
    ~FrameMarkets() override {
        DestroyKeyboardWizard();
        Application->OnMessage = nullptr;
        vxtest::InstallDefaultModalFormResponder();
        BlockClearAll(true);
    }

    std::unique_ptr<vxtest::MarketTree> tree;
    CommandPage commandPage;
    int shA = -1, shB = -1, shBonds = -1, szA = -1;
};

class HotkeyCommands : public vxtest::BoardOn<FrameMarkets> {
  protected:
    ~HotkeyCommands() override { vxtest::InstallDefaultModalFormResponder(); }
    // Types the command's key text into the main window and confirms the wizard's first row with Enter.
    void Type(const std::string& text) {
        int openings = 0;
        SetModalFormResponder([&](TCustomForm* form) {
            auto* w = dynamic_cast<TSmartKB*>(form);
            if (!w) return mrCancel;
            ++openings;
            EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(w->Edit1->Text) == AnsiString(text.substr(0, 1)); }));
            for (char c : text.substr(1)) vxtest::PressKey(w->Edit1->Handle, toupper(uint8_t(c)), std::string(1, c));
            vxtest::PressKey(w->Edit1->Handle, VK_RETURN, "\r");
            EXPECT_TRUE(vxtest::PumpUntil([&] { return w->ModalResult != mrNone; }));
            return mrNone;
        });
        HWND target = frame_->GetHandle();
        SetFocus(target);
        vxtest::KeyDown(target, toupper(uint8_t(text[0])), text.substr(0, 1));
        EXPECT_TRUE(vxtest::PumpUntil([&] { return openings > 0; })) << text;
        vxtest::KeyUp(target, toupper(uint8_t(text[0])));
        vxtest::InstallDefaultModalFormResponder();
    }
    // The active cell shows a quote board of the Shanghai A shares.
    void BoardActive() {
        commandPage.kinds = {ViewKind::QuoteBoard};
        Make({shA}, shA, STKPTR(GetMarket(0)->nameTable + 0));
        commandPage.activeView = board;
    }
};

TEST_F(HotkeyCommands, ARankingCommandOpensTheCategorysBoardOrRedirectsALinkedOne) {
    commandPage.kinds = {ViewKind::Trend};
    Type("81");  // 沪Ａ综合排名
    ASSERT_EQ(commandPage.made.size(), 1u);
    EXPECT_EQ(commandPage.made[0].kind, ViewKind::RankBoard);
    EXPECT_EQ(commandPage.made[0].blocks, std::vector<int>{shA});

    commandPage.linkedKind = ViewKind::RankBoard;
    commandPage.linkedCell = 0;
    Type("85");  // 沪国债综合排名
    EXPECT_EQ(commandPage.made.size(), 1u) << "the linked board takes the block";
    EXPECT_EQ(commandPage.activated, std::vector<int>{0});
    ASSERT_EQ(commandPage.commands.size(), 1u);
    EXPECT_EQ(commandPage.commands[0].a, shBonds);

    Type("84");  // 深Ｂ综合排名: the market has no SZSE3
    EXPECT_EQ(commandPage.made.size(), 1u);
    EXPECT_EQ(commandPage.commands.size(), 1u);
}

TEST_F(HotkeyCommands, AnExchangeCommandShowsItsBlockOnANewBoardAndTheChangeCommandRanksTheActiveOne) {
    commandPage.kinds = {ViewKind::Trend};
    frame_->Command->Execute(17);  // 上证Ｂ股
    ASSERT_EQ(commandPage.made.size(), 1u);
    EXPECT_EQ(commandPage.made[0].kind, ViewKind::QuoteBoard);
    EXPECT_EQ(commandPage.made[0].shown, shB);
    EXPECT_EQ(commandPage.made[0].blocks.back(), shB);

    BoardActive();
    ASSERT_EQ(board->attr.blockShown, shA);
    Type("63");  // 深证Ａ股涨幅
    ASSERT_TRUE(vxtest::PumpUntil([&] { return board->attr.blockShown == szA; }));
    EXPECT_EQ(board->tabBlockIds[board->shownTab], szA);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return board->attr.sortColumn == 11; })) << "ranked by 幅度%";
    EXPECT_EQ(commandPage.made.size(), 1u);
}

TEST_F(HotkeyCommands, AddingToAUserBlockTakesTheBoardsCurrentRowIntoTheChosenBlock) {
    BlockRecord* fav = BlockAllocate();
    ASSERT_NE(fav, nullptr);
    strcpy(fav->name, "Fav");
    BoardActive();
    std::string caption;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* picker = dynamic_cast<TEdtBlk*>(form);
        if (!picker) return mrCancel;
        caption = AnsiString(picker->Caption).c_str();
        EXPECT_EQ(picker->ListBox1->Items->Count, 1) << "user blocks only";
        const TRect r = picker->ListBox1->ItemRect(0);
        vxtest::DoubleClick(picker->ListBox1->Handle, r.left + 4, r.top + 3);
        vxtest::PumpUntil([&] { return picker->chosen; });
        return mrOk;
    });
    vxtest::PressKey(board->DrawGrid1->GetHandle(), VK_DOWN);
    // The row moves before the command is given, as the user sees it move; a key still queued when the picker opens
    // goes to the picker.
    ASSERT_TRUE(vxtest::Drain(board->DrawGrid1->GetHandle()));
    frame_->Command->Execute(65);
    EXPECT_EQ(caption, "加入自选板块");
    ASSERT_EQ(fav->memberCount, 1);
    EXPECT_EQ(int(fav->members[0].index), int(board->rows[1].index)) << "the current row after Down";
    EXPECT_EQ(HotKeysBlocked, 0) << "the flags are restored";

    commandPage.kinds = {ViewKind::News};
    frame_->Command->Execute(65);
    EXPECT_EQ(fav->memberCount, 1) << "not from a news view";

    // A cell message run while the picker is up replaces the board: the block is chosen, nothing is added.
    BoardActive();
    SetModalFormResponder([&](TCustomForm* form) {
        auto* picker = dynamic_cast<TEdtBlk*>(form);
        if (!picker) return mrCancel;
        const TRect r = picker->ListBox1->ItemRect(0);
        vxtest::DoubleClick(picker->ListBox1->Handle, r.left + 4, r.top + 3);
        vxtest::PumpUntil([&] { return picker->chosen; });
        commandPage.activeView = nullptr;
        return mrOk;
    });
    frame_->Command->Execute(65);
    EXPECT_EQ(fav->memberCount, 1) << "the view the command held is gone";
}

}  // namespace
