// The condition-order page on the frame, driven by clicks: rows newest first with their texts, pausing a mixed
// selection, deleting and firing exactly the selected orders, the fired history's trim and its 全部删除, and the
// panels' 条件单 refusing a price it cannot order at.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_tab_control.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "mainframe/tmframe.h"
#include "testing/harness.h"
#include "tests/shared/trade_account.h"
#include "tests/shared/trade_area_frame.h"
#include "trading/condition_orders.h"
#include "trading/trade_area.h"
#include "trading/order_scripts.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trade_records.h"
#include "trading/trading_settings.h"
#include "vcl/listview.h"
#include "win32/winuser.h"

namespace {

// Drives the condition-order page of the main frame through real window messages and checks both
// the list on screen and the stored orders behind it. Tests put orders straight into the store
// with Add, bring the page up with Show, then act through SelectRows and Press and wait with
// PumpUntil until the effect is visible. The list runs opposite to the store: the last order added
// is row 0, so with three orders row 2 is store item 0. Orders meant to be listed are added before
// Show, which fills the list.
class ConditionPage : public vxtest::TradeAreaFrameTest {
  protected:
    ConditionPage() {
        frame_->SetBounds(0, 0, 1600, 900);
        // These bytes are global rather than part of the frame, so they are cleared here and again
        // in the destructor; otherwise the bit set next would carry over into later tests.
        memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
        FeatureRightBytes[0] = 0x08;
        CContractInfo c;
        memset(&c, 0, sizeof c);
        strcpy(c.code, "rb2510");
        strcpy(c.exchangeId, "SHFE");
        c.priceTick = 1;
        c.stkptr = kInvalidStkPtr;
        frame_->Trade->Stores().contracts.Add(c);
    }
    ~ConditionPage() override { memset(FeatureRightBytes, 0, sizeof FeatureRightBytes); }
    // Returns the id of the stored copy, read back through the index AddConditionOrder gives. The
    // stop price and state are set before the order is added, because the store is what the page
    // reads.
    uint32_t Add(int8_t kind, double trigger, double stop = 0, uint8_t state = 0) {
        ConditionOrder o = tradetest::ConditionLine("rb2510", '0', '0', kind, trigger);
        o.stopPrice = stop;
        o.state = state;
        const int i = frame_->Trade->Scripts().AddConditionOrder(o);
        return frame_->Trade->Scripts().Conditions().GetItems()[i].id;
    }
    EArray<ConditionOrder>& Store() { return frame_->Trade->Scripts().Conditions(); }
    // The ASSERT at the end only leaves this helper, not the test that called it, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE. The tab's change handler is called by hand after
    // TabIndex is set, so the list is filled whatever the index was before.
    void Show() {
        frame_->Show();
        SendMessageA(frame_->GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
        frame_->Trade->Events().Session().TradingPage = TradingPage::ConditionOrders;
        frame_->SetTradePage(TradingPage::ConditionOrders);
        frame_->Panel7->Height = 300;
        frame_->Panel7Resize(nullptr);
        frame_->XPTabControl4->TabIndex = 0;
        frame_->XPTabControl4Change(nullptr);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(frame_->XPListViewConditionOrder->GetHandle()); }));
    }
    TXPListView* List() { return frame_->XPListViewConditionOrder; }
    // Column 0 is the item's caption and the others are its sub-items, so column 3 reads SubItems
    // 2.
    std::string Cell(int row, int column) {
        TListItem* item = List()->Items->Item[row];
        return column == 0 ? item->GetCaption().c_str() : item->SubItems->Get(column - 1).c_str();
    }
    // The first click is plain and replaces any earlier selection; the others hold Ctrl and add to
    // it. Rows must be distinct, since a second Ctrl click on a row would deselect it and the
    // count would never match.
    void SelectRows(std::initializer_list<int> rows) {
        bool first = true;
        for (int row : rows) {
            const TRect r = List()->Items->Item[row]->DisplayRect(drBounds);
            vxtest::Click(List()->GetHandle(), r.left + 20, (r.top + r.bottom) / 2, 1, first ? 0 : MK_CONTROL);
            first = false;
        }
        ASSERT_TRUE(vxtest::PumpUntil([&] { return List()->GetSelCount() == int(rows.size()); }));
    }
    void Press(TWinControl* button) { vxtest::Click(button->GetHandle(), 10, 10); }
    std::string DealedFile() { return tree_.User() + "/8001/Dealed.dat"; }
};

TEST_F(ConditionPage, RowsAreNewestFirstAndAMixedSelectionPausesAll) {
    // Store order is price trigger, paused, then plain, so the rows show them as 2, 1 and 0.
    Add(0, 3500);
    Add(2, 0, 0, kConditionPaused);
    Add(-1, 0);
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_EQ(List()->Items->Count, 3);
    EXPECT_EQ(Cell(0, 0) + "|" + Cell(0, 1), "正常|rb2510 预埋");
    EXPECT_EQ(Cell(1, 0) + "|" + Cell(1, 1), "暂停|rb2510 开盘时");
    EXPECT_EQ(Cell(2, 1) + "|" + Cell(2, 2) + "|" + Cell(2, 3), "rb2510 最新价>= 3500.00|对手价|买订立 1手");
    SelectRows({1});
    EXPECT_EQ(std::string(AnsiString(frame_->XPButtonCOPause->Caption).c_str()), "启用");
    // Row 1 is already paused and row 2 is not. One running order is enough for the button to
    // offer the pause, and pressing it must leave the paused one paused instead of toggling it.
    SelectRows({1, 2});
    EXPECT_EQ(std::string(AnsiString(frame_->XPButtonCOPause->Caption).c_str()), "暂停");
    Press(frame_->XPButtonCOPause);
    // Rows 1 and 2 are store items 1 and 0. Item 0 is the one that changes, so it is the one
    // waited for; item 2 was not selected and must stay running.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Store().GetItems()[0].state & kConditionPaused; }));
    EXPECT_TRUE(Store().GetItems()[1].state & kConditionPaused);
    EXPECT_FALSE(Store().GetItems()[2].state & kConditionPaused);
    EXPECT_EQ(Cell(2, 0), "暂停");
    EXPECT_EQ(std::string(AnsiString(frame_->XPButtonCOPause->Caption).c_str()), "启用");
}

TEST_F(ConditionPage, DeleteAndFireByHandReachExactlyTheSelectedOrders) {
    // Triggers run from 3500 to 3504, so row r shows 3504 - r.
    for (int i = 0; i < 5; ++i) Add(0, 3500 + i);
    ASSERT_NO_FATAL_FAILURE(Show());
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDYES);
    SelectRows({0, 2, 4});  // 3504, 3502, 3500
    Press(frame_->Button5);
    // Taking out rows 0, 2 and 4 leaves 3501 and 3503, still in store order. Picking rows with
    // gaps catches a delete that shifts indexes while it works.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Store().GetCount() == 2; }));
    EXPECT_EQ(Store().GetItems()[0].trigger, 3501);
    EXPECT_EQ(Store().GetItems()[1].trigger, 3503);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "删除选中的条件单？  ");

    // The first selected is refused (no price above its stop); the second still fires.
    Store().GetItems()[1].stopPrice = 3400;
    // The stop price was changed directly in the store, so the list is filled again before
    // clicking. Row 0 is now 3503, the order with the stop, and row 1 is 3501.
    frame_->XPTabControl4Change(nullptr);
    // Two boxes are expected: the question takes IDYES and the refusal, which comes last, takes
    // IDOK.
    boxes.Answer(IDYES).Answer(IDOK);
    SelectRows({0, 1});
    Press(frame_->XPButton29);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Store().GetCount() == 1; }));
    EXPECT_EQ(Store().GetItems()[0].trigger, 3503) << "the refused one stays";
    EXPECT_EQ(boxes.Asked().back().textGbk, "最新价已达到或超过止损价，请先修改止损价。  ");
    EXPECT_EQ(List()->Items->Count, 1);
}

TEST_F(ConditionPage, TheFiredHistoryShowsTheLast100AndItsDeleteKeepsTheActiveOrders) {
    Add(0, 3500);
    ASSERT_NO_FATAL_FAILURE(Show());
    // Both totals list 100 rows, but only the longer file is cut: 160 records shrink to 100,
    // giving 6 + 128 * 100 = 12806 bytes, while 120 stay whole at 15366. The 6 is the length of
    // the header text.
    for (int total : {160, 120}) {
        SCOPED_TRACE(total);
        std::string bytes = "VXDD13";
        for (int i = 0; i < total; ++i) {
            ConditionOrder o = Store().GetItems()[0];
            o.volume = i + 1;
            // Only the last record written is marked as fired by hand. It is the newest, so it
            // must be row 0 with a volume equal to the total, and row 1 must read as automatic.
            o.state = i == total - 1 ? kConditionByHand : 0;
            bytes = AppendDealed(bytes, o);
        }
        tree_.WriteFile("VexaUser/8001/Dealed.dat", bytes);
        frame_->XPTabControl4->TabIndex = 1;
        // On the second pass the tab index is already 1, so this direct call is what makes the
        // page read the new file.
        frame_->XPTabControl4Change(nullptr);
        ASSERT_EQ(List()->Items->Count, 100);
        EXPECT_EQ(Cell(0, 3), "买订立 " + std::to_string(total) + "手");
        EXPECT_EQ(Cell(0, 7), "手动");
        EXPECT_EQ(Cell(1, 7), "自动");
        EXPECT_EQ(std::filesystem::file_size(DealedFile()), 6u + 128u * (total > 150 ? 100 : total));
    }
    EXPECT_FALSE(frame_->XPButton29->Visible);
    EXPECT_EQ(std::string(AnsiString(frame_->Button5->Caption).c_str()), "全部删除");
    Press(frame_->Button5);
    // Deleting the history removes the file itself, while the one active order stays in the store.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !std::filesystem::exists(DealedFile()); }));
    EXPECT_EQ(List()->Items->Count, 0);
    EXPECT_EQ(Store().GetCount(), 1);
}

TEST_F(ConditionPage, ThePanelsButtonRefusesThePriceWordItCannotOrderAt) {
    ASSERT_NO_FATAL_FAILURE(Show());
    frame_->ComboBox1001->Text = "rb2510";
    frame_->XPEdit1002->Text = "最新价";
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    // The handler is called directly, so the box has been answered by the time it returns and no
    // waiting is needed.
    frame_->XPButton128Click(frame_->XPButton128);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "请填入正确的下单价格。  ");
    EXPECT_EQ(Store().GetCount(), 0);
}

}  // namespace
