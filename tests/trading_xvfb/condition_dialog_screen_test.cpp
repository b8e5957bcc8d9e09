// The condition-order dialog on screen: a new order at the counter price in the advanced layout, then the simple
// one, each grabbed; the order panel's rows stand where the trigger rows end.
#include <gtest/gtest.h>

#include "controls/xp_button.h"
#include "controls/xp_price_edit.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/png_grab.h"
#include "tests/trading/auto_orders_fixture.h"
#include "trading/set_condition_order_dlg.h"
#include "vcl/label.h"
#include "vcl/panel.h"

namespace {

using namespace autotest;

// The whole check runs inside the modal responder, which receives the form while
// NewConditionOrderDialog is still in its call. The two heights leave it through captured locals
// and are compared once that call returns.
class ConditionDialogScreen : public AutoOrdersFixture {
  protected:
    void SetUp() override {
        AutoOrdersFixture::SetUp();
        GetMarket(0)->nameTable[0].decimals = 0;
        market_->Tree().WriteFile("VexaUser/8001/Consign.ini", "[UI]\r\nSetCO=1\r\n");
        Tick(3500, 3499, 3501);
    }
    void TearDown() override {
        // The responder refers to locals of the test body, which are gone by now, so it is dropped
        // before the base teardown.
        SetModalFormResponder(nullptr);
        AutoOrdersFixture::TearDown();
    }
};

TEST_F(ConditionDialogScreen, TheAdvancedAndTheSimpleLayoutOnScreen) {
    int advancedHeight = 0, simpleHeight = 0;
    SetModalFormResponder([&](TCustomForm* f) {
        // The cast is unchecked, so the condition dialog must be the only modal form this test
        // opens.
        auto& d = *static_cast<TSetConditionOrderDlg*>(f);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(d.XPButton1->Handle); }));
        vxtest::TypeInto(d.XPPriceEdit2, "3520");
        vxtest::Drain(d.Handle);
        const vxtest::WindowImage advanced = vxtest::GrabWindow(d.Handle);
        EXPECT_TRUE(advanced.Valid());
        advancedHeight = advanced.height;
        packgrab::SavePng("condition_dialog_advanced", advanced.pixels, advanced.width, advanced.height);
        EXPECT_GT(d.Panel3->Top, d.Panel4->Top + d.Panel4->Height);
        EXPECT_LT(d.Panel3->Top + d.Panel3->Height, d.XPButton1->Top);
        vxtest::Click(d.XPButton3->Handle, 20, 12);
        // Panel3 hiding marks the switch of layout; a grab before it could still measure the
        // advanced height.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return !d.Panel3->Visible; }));
        vxtest::Drain(d.Handle);
        const vxtest::WindowImage simple = vxtest::GrabWindow(d.Handle);
        simpleHeight = simple.height;
        packgrab::SavePng("condition_dialog_simple", simple.pixels, simple.width, simple.height);
        EXPECT_EQ(AnsiString(d.Label2->Caption), AnsiString("rb2510，价格 对手价，数量 2"));
        // Cancelling is what makes the dialog call below return false.
        return mrCancel;
    });
    EXPECT_FALSE(NewConditionOrderDialog(*area_, nullptr, area_->Stores().contracts.GetItems()[0], -1, 0, "对手价", 2));
    // The difference must be 114 pixels; any height common to both grabs cancels out.
    EXPECT_EQ(advancedHeight - simpleHeight, 473 - 359) << "the order panel's rows leave with it";
}

}  // namespace
