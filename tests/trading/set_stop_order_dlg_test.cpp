// The stop dialog driven as a user does: a click on a row's price cell opens its editor, the wheel steps it, 保存
// writes the key's list and file; a refused save keeps the dialog open; a trade while it is open rebuilds its rows.
#include "trading/set_stop_order_dlg.h"

#include <gtest/gtest.h>

#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "tests/trading/stop_dialog_fixture.h"
#include "trading/order_scripts.h"
#include "trading/position_book.h"
#include "vcl/label.h"
#include "win32/winuser.h"

namespace {

using namespace stopdialogtest;
using namespace vxtest;

std::string Str(const AnsiString& text) {
    return text.c_str();
}

class StopDialogForm : public StopDialog {
  protected:
    void SetUp() override {
        StopDialog::SetUp();
        CContractInfo c;
        memset(&c, 0, sizeof c);
        strcpy(c.code, "cu2405");
        // One wheel notch moves a price by this much: 3000 becomes 2999.
        c.priceTick = 1;
        c.DefCloseVol = 2;
        c.stkptr = STKPTR(&GetMarket(0)->nameTable[0]).ToInt();
        area_.Stores().contracts.Add(c);
    }
    void TearDown() override {
        SetModalFormResponder(nullptr);
        StopDialog::TearDown();
    }
    // The centre of a cell of the dialog's list, in the list's client coordinates.
    static POINT Cell(TSetStopOrderDlg& d, int row, int column) {
        // Adds up the widths of the columns to the left: for column 2, left + width 0 + width 1 +
        // half of width 2. Column 0 is the item itself, so cell column n shows SubItems->Strings[n
        // - 1]: the volume is column 1 and Strings[0], the stop price column 2 and Strings[1].
        const TRect r = d.XPListView1->Items->Item[row]->DisplayRect(drBounds);
        int x = r.left;
        for (int c = 0; c < column; ++c) x += d.XPListView1->Columns->Items[c]->Width;
        return {x + d.XPListView1->Columns->Items[column]->Width / 2, (r.top + r.bottom) / 2};
    }
    // A trade pushed by the library that closes part of the long speculative cu2405 line.
    static Trade_Lite SellToClose(int volume) {
        // Zeroed as a whole, then direction '1' sells and offset flag '1' closes. The code and
        // hedge flag are those of the line that Add('2', 3) opens in the tests.
        Trade_Lite t;
        memset(&t, 0, sizeof t);
        strcpy(t.code, "cu2405");
        t.direction = '1';
        t.offsetFlag = '1';
        t.hedgeFlag = '1';
        t.volume = volume;
        t.price = 3000;
        return t;
    }
};

TEST_F(StopDialogForm, AStopTypedByTheWheelIsSavedToTheListAndFile) {
    Add('2', 3);
    MessageBoxes boxes;
    // The checks inside the responder run just when a form opens; without this flag a dialog that
    // did not come up would skip them silently.
    bool shown = false;
    SetModalFormResponder([&](TCustomForm* f) {
        auto& d = *static_cast<TSetStopOrderDlg*>(f);
        shown = true;
        EXPECT_EQ(ActiveStopOrderDialog, &d);
        EXPECT_TRUE(area_.Scripts().StopDialogHolds(At(0))) << "the monitor leaves the key alone";
        EXPECT_EQ(Str(d.Label1->Caption), "为 cu2405 （买入,投机）设置止损止盈。");
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d.XPListView1->Handle); }));
        EXPECT_EQ(d.XPListView1->Items->Count, 1);
        const POINT p = Cell(d, 0, 2);
        Click(d.XPListView1->Handle, p.x, p.y);
        EXPECT_TRUE(PumpUntil([&] { return d.XPPriceEdit1->Visible && d.XPPriceEdit1->Focused(); }));
        // -120 is one notch down. In the empty editor the first notch puts in the starting price
        // of 3000, and the second steps one tick down to 2999.
        Wheel(d.XPPriceEdit1->Handle, 5, 5, -120);
        EXPECT_TRUE(PumpUntil([&] { return Str(d.XPPriceEdit1->Text) == "3000"; }));
        Wheel(d.XPPriceEdit1->Handle, 5, 5, -120);
        EXPECT_TRUE(PumpUntil([&] { return Str(d.XPPriceEdit1->Text) == "2999"; }));
        // 保存 is clicked with the editor still open, so its 2999 has to reach the row as part of
        // the save.
        Click(d.XPButton4->Handle, 30, 12);
        EXPECT_TRUE(PumpUntil([&] { return d.ModalResult != mrNone; }));
        return mrNone;
    });
    ShowStopOrderDialog(area_, nullptr, &At(0));
    EXPECT_TRUE(shown);
    EXPECT_EQ(ActiveStopOrderDialog, nullptr);
    EXPECT_FALSE(area_.Scripts().StopDialogHolds(At(0)));
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_NE(At(0).stopList, nullptr);
    EXPECT_EQ(At(0).stopList->Head()->stop, 2999);
    EXPECT_EQ(At(0).stopList->Head()->volume, 3);
    // The name is made of the code cu2405, the direction 2 and the hedge flag 1. One saved row
    // gives 64 bytes.
    EXPECT_EQ(market_->Tree().ReadFile("VexaUser/8001/stoporder/cu240521.sto").size(), 8u + 56u);
    EXPECT_EQ(Logged3009(), "3|手动修改|cu2405|2|1;1|;4|手动修改|cu2405|2|1;");
}

// Enter in a cell's editor runs the default 保存 while the editor still holds the typed text: the text is saved with
// the row, each field in its own opening of the dialog.
TEST_F(StopDialogForm, APriceTypedInACellAndConfirmedByEnterIsSaved) {
    // For a long position the stop of 2990 lies below the market near 3000 and the profit of 3010
    // above it, so no case is refused. The member pointer selects the field to compare.
    const struct {
        int column;
        const char* typed;
        double StopOrder::*field;
    } cases[] = {{2, "2990", &StopOrder::stop}, {3, "5", &StopOrder::trail}, {4, "3010", &StopOrder::profit}};
    // Shared by the three passes: the second opening starts with a row that already holds the stop
    // of 2990.
    InvestorPosition_Lite& p = Add('2', 3);
    for (const auto& c : cases) {
        MessageBoxes boxes;
        SetModalFormResponder([&](TCustomForm* f) {
            auto& d = *static_cast<TSetStopOrderDlg*>(f);
            EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d.XPListView1->Handle); }));
            const POINT at = Cell(d, 0, c.column);
            Click(d.XPListView1->Handle, at.x, at.y);
            HWND editor = nullptr;
            // The test takes whichever editor got the focus, so it need not know which control
            // serves a column. Null counts as not yet, because the focus can be nowhere while it
            // moves.
            EXPECT_TRUE(PumpUntil([&] { return (editor = GetFocus()) != d.XPListView1->Handle && editor; }));
            // A digit's character code is also its virtual-key code, so *k serves as both.
            for (const char* k = c.typed; *k; ++k) PressKey(editor, *k, std::string(1, *k));
            PressKey(editor, VK_RETURN, "\r");
            EXPECT_TRUE(PumpUntil([&] { return d.ModalResult != mrNone; }));
            return mrNone;
        });
        ShowStopOrderDialog(area_, nullptr, &p);
        EXPECT_EQ(boxes.Count(), 0u) << c.typed;
        ASSERT_NE(p.stopList, nullptr) << c.typed;
        ASSERT_NE(p.stopList->Head(), nullptr) << c.typed;
        EXPECT_EQ(p.stopList->Head()->*c.field, atof(c.typed)) << "column " << c.column;
    }
}

// 取消 clicked while a cell's editor holds a price the market has passed: the edit is dropped without a warning and
// the dialog closes at once.
TEST_F(StopDialogForm, CancelWithAPassedPriceInACellClosesWithoutAWarning) {
    InvestorPosition_Lite& p = Add('2', 3);
    MessageBoxes boxes;
    SetModalFormResponder([&](TCustomForm* f) {
        auto& d = *static_cast<TSetStopOrderDlg*>(f);
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d.XPListView1->Handle); }));
        const POINT at = Cell(d, 0, 2);
        Click(d.XPListView1->Handle, at.x, at.y);
        EXPECT_TRUE(PumpUntil([&] { return d.XPPriceEdit1->Visible && d.XPPriceEdit1->Focused(); }));
        for (const char* k = "3005"; *k; ++k) PressKey(d.XPPriceEdit1->Handle, *k, std::string(1, *k));
        Click(d.XPButton2->Handle, 30, 12);
        EXPECT_TRUE(PumpUntil([&] { return d.ModalResult != mrNone; }));
        // A warning still waiting in the message queue would come up here, so the queue is emptied
        // before the boxes are counted.
        vxtest::Drain(d.Handle);
        return mrNone;
    });
    ShowStopOrderDialog(area_, nullptr, &p);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Asked()[0].textGbk : "");
    // Three forms of no stop: no list, an empty list, or a first row with price 0.
    EXPECT_TRUE(p.stopList == nullptr || p.stopList->Head() == nullptr || p.stopList->Head()->stop == 0);
}

TEST_F(StopDialogForm, ARefusedSaveKeepsTheDialogOpenAndCancelChangesNothing) {
    InvestorPosition_Lite& p = Add('3', 2);
    ASSERT_TRUE(
        AddStopOrder(area_.Stores().positions, p, 2, 2950, 0, 0, 0, 0));  // a short stop below the last: wrong now
    MessageBoxes boxes;
    // Answers are taken in order: IDOK for the refusal, IDYES for the question about deleting.
    boxes.Answer(IDOK).Answer(IDYES);
    SetModalFormResponder([&](TCustomForm* f) {
        auto& d = *static_cast<TSetStopOrderDlg*>(f);
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d.XPButton4->Handle); }));
        Click(d.XPButton4->Handle, 30, 12);
        EXPECT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
        // mrNone is also the state before the click, so the check below means something just after
        // the refusal has run to its end.
        vxtest::Drain(d.XPButton4->Handle);
        EXPECT_EQ(d.ModalResult, mrNone) << "the dialog stays";
        Click(d.XPButton1->Handle, 30, 12);  // 全部删除, then 取消
        // Deleting leaves one blank row rather than an empty list, hence a count of 1 and the
        // empty stop text below.
        EXPECT_TRUE(PumpUntil([&] { return boxes.Count() == 2 && d.XPListView1->Items->Count == 1; }));
        EXPECT_EQ(Str(d.XPListView1->Items->Item[0]->SubItems->Strings[1]), "");
        // Leaves without saving. The deletion touched the dialog's own rows, so the position still
        // has its stop of 2950 afterwards.
        return mrCancel;
    });
    ShowStopOrderDialog(area_, nullptr, &At(0));
    ASSERT_EQ(boxes.Asked().size(), 2u);
    EXPECT_EQ(boxes.Asked()[0].textGbk,
              "止损止盈设置有误：\n\n止损价必须高于该商品的最新价，止盈价必须低于该商品的最新价。  ");
    EXPECT_EQ(boxes.Asked()[1].textGbk, "删除所有的止损止盈设置？  ");
    EXPECT_EQ(At(0).stopList->Head()->stop, 2950) << "nothing reached the position";
}

TEST_F(StopDialogForm, ATradeThatTrimsAPricedRowRebuildsAndTellsTheUser) {
    InvestorPosition_Lite& p = Add('2', 3);
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, p, 3, 2900, 0, 0, 0, 0));
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    SetModalFormResponder([&](TCustomForm* f) {
        auto& d = *static_cast<TSetStopOrderDlg*>(f);
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d.XPListView1->Handle); }));
        const POINT c = Cell(d, 0, 1);
        Click(d.XPListView1->Handle, c.x, c.y);
        EXPECT_TRUE(PumpUntil([&] { return d.XPEdit1->Visible; }));
        // 3 - 2 = 1 unit remains, fewer than the 3 the stop was set for. The dialog reacts within
        // this call: the hidden edit and the new volume are checked without pumping messages,
        // while the notice box is waited for.
        area_.Book().Update(SellToClose(2));
        EXPECT_FALSE(d.XPEdit1->Visible) << "the open edit is dropped";
        EXPECT_EQ(Str(d.XPListView1->Items->Item[0]->SubItems->Strings[0]), "1");
        EXPECT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
        area_.Book().Update(SellToClose(1));  // the last unit closed: the dialog closes
        EXPECT_TRUE(PumpUntil([&] { return d.ModalResult != mrNone; }));
        return mrNone;
    });
    ShowStopOrderDialog(area_, nullptr, &At(0));
    // Still one box: closing the last unit ends the dialog without a second notice.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "转让成交导致持仓数量变化，最接近现价的止损止盈已被修改数量或删除。  ");
}

}  // namespace
