// The condition-order dialog driven by clicks and keys: the offset words, the layouts' heights, the defaults of a new
// order, the price spins, the checks of 确定 in their order, the tick question, what is stored, and the change of a
// stored order under its pause.
#include "trading/set_condition_order_dlg.h"

#include <cctype>
#include <functional>

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_up_down.h"
#include "core/config_manager.h"
#include "tests/shared/edit_typing.h"
#include "tests/trading/auto_orders_fixture.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "win32/profile.h"

namespace {

using namespace autotest;
using vxtest::EditText;

// Typed as a user does, the click at the middle of edits narrower than the shared helper's click.
void TypeInto(TCustomEdit* edit, const std::string& text) {
    vxtest::Click(edit->Handle, edit->Width / 2, edit->Height / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit->Handle; }));
    vxtest::PressKey(edit->Handle, VK_END);
    // Backspace deletes to the left, hence VK_END first. The count is in bytes, so multi-byte text
    // such as 对手价 gets more backspaces than it has characters, and the spare ones meet an empty
    // edit.
    for (size_t n = EditText(edit).size(); n > 0; --n) vxtest::PressKey(edit->Handle, VK_BACK, "\b");
    // For letters and digits the virtual-key code is the uppercase ASCII code, so '3' is sent as
    // key 0x33 with the text "3". The unsigned char cast keeps toupper defined for bytes above
    // 0x7F.
    for (char c : text) vxtest::PressKey(edit->Handle, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return EditText(edit) == text; })) << EditText(edit);
}

std::string Str(const AnsiString& text) {
    return text.c_str();
}

// The dialog runs modally, so a test cannot act after opening it. OpenNew hands the test's steps
// to a responder that is called with the form, and returns once the dialog is done; the outcome is
// then read from Store().
class ConditionDialogTest : public AutoOrdersFixture {
  protected:
    void SetUp() override {
        AutoOrdersFixture::SetUp();
        GetMarket(0)->nameTable[0].decimals = 0;
        market_->Tree().WriteFile("VexaUser/8001/Consign.ini", "[UI]\r\nSetCO=1\r\n");
        // The spin test builds on this quote: an empty order price goes up to 3501, an empty
        // trigger price goes down to 3499. With decimals at 0 they show as whole numbers.
        Tick(3500, 3499, 3501);
    }
    void TearDown() override {
        // The responder holds references to locals of a test or of OpenNew that are gone by now,
        // so it is removed before the base class tears down.
        SetModalFormResponder(nullptr);
        AutoOrdersFixture::TearDown();
    }
    const CContractInfo& Rb2510() { return area_->Stores().contracts.GetItems()[0]; }
    // Opens a new order from a panel and lets act drive it; true when it was stored.
    bool OpenNew(const std::function<void(TSetConditionOrderDlg&)>& act, const std::string& price = "对手价",
                 int side = -1, int offset = 0, int volume = 2) {
        SetModalFormResponder([&](TCustomForm* f) {
            auto& d = *static_cast<TSetConditionOrderDlg*>(f);
            // Clicks need a window on the screen. EXPECT is used because ASSERT returns void,
            // which does not compile in a lambda that returns a modal result.
            EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(d.XPButton1->Handle); }));
            act(d);
            // Ends a dialog whose steps did not get past OK. After a successful OK, d.ModalResult
            // is already mrOk and OpenNew comes back true in spite of this value, as the storing
            // test shows.
            return mrCancel;
        });
        return NewConditionOrderDialog(*area_, nullptr, Rb2510(), side, offset, price, volume);
    }
    static void ClickOn(TWinControl* c) { vxtest::Click(c->Handle, 6, 8); }
    // Draining lets the click be handled before the caller looks. A refusal needs this, since
    // ModalResult stays mrNone and offers no change to wait for.
    void Ok(TSetConditionOrderDlg& d) {
        ClickOn(d.XPButton1);
        vxtest::Drain(d.XPButton1->Handle);
    }
    EArray<ConditionOrder>& Store() { return area_->Scripts().Conditions(); }
};

TEST_F(ConditionDialogTest, TheOffsetWordsShowTheirButtonsSixtyPixelsApart) {
    EXPECT_EQ(OffsetVocabulary("开仓,平今,平昨"), (std::vector<std::string>{"开仓", "平今", "平昨"}));
    EXPECT_EQ(OffsetVocabulary("订立,平仓,转让,转今,转今优先").size(), 4u) << "four words at most";
    // At two bytes a character in GBK, 转今优先 takes 8 and still counts, while 转今优先啊 takes 10 and is
    // skipped; the word after it is still read.
    EXPECT_EQ(OffsetVocabulary("订立,转今优先啊,转让"), (std::vector<std::string>{"订立", "转让"}))
        << "a word longer than eight bytes is none";
    // Shown buttons close up: 订立,转让 puts button 5 at 60, leaving no gap for the hidden button 4.
    // In the third list 转今优先 gets button 10 at 0, and 平仓 gets none of the four.
    const struct {
        const char* list;
        std::vector<int> lefts;  // of 3, 4, 5, 10; -1 hidden
        const char* label;
    } cases[] = {{"开仓,平今,平昨", {0, 60, 120, -1}, "开平"},
                 {"订立,转让", {0, -1, 60, -1}, "订转"},
                 {"转今优先,平仓", {-1, -1, -1, 0}, "订转"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        WritePrivateProfileStringA("UI", "OffsetFlagList", c.list, "..\\cfg\\consign.ini");
        // Built after the list is written and checked without being shown, so it is the
        // constructor that has to read the list and place the buttons.
        TSetConditionOrderDlg d(nullptr, *area_);
        TXPRadioButton* buttons[] = {d.XPRadioButton3, d.XPRadioButton4, d.XPRadioButton5, d.XPRadioButton10};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(buttons[i]->Visible ? buttons[i]->Left : -1, c.lefts[size_t(i)]) << i;
        EXPECT_EQ(Str(d.Label1->Caption), c.label);
    }
    EXPECT_EQ(Str(TSetConditionOrderDlg(nullptr, *area_).XPRadioButton3->Caption), "订立");
}

TEST_F(ConditionDialogTest, TheLayoutsHeightFollowsTheOptionalTriggerRows) {
    // An optional row adds 25 to the height: 423, 448, 473. The simple layout is 114 lower in all
    // three cases, as in 423 - 309.
    const struct {
        const char* atOpen;
        const char* atTime;
        int advanced, simple;
    } cases[] = {{"0", "0", 423, 309}, {"1", "0", 448, 334}, {"1", "1", 473, 359}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.atOpen << c.atTime);
        ConfigureMgr::Instance()->WriteString(CFG_TRADING, "Option", "AllowConOrdAtOpen", c.atOpen);
        ConfigureMgr::Instance()->WriteString(CFG_TRADING, "Option", "AllowConOrdTime", c.atTime);
        OpenNew([&](TSetConditionOrderDlg& d) {
            EXPECT_EQ(d.Height, c.advanced);
            EXPECT_EQ(Str(d.XPButton3->Caption), "简化");
            ClickOn(d.XPButton3);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return d.Height == c.simple; }));
            EXPECT_FALSE(d.Panel3->Visible);
            EXPECT_EQ(Str(d.Label2->Caption), "rb2510，价格 对手价，数量 2");
        });
    }
}

TEST_F(ConditionDialogTest, ANewOrderAtACounterPriceStartsWithTheCancelOptionATypedPriceWithout) {
    WritePrivateProfileStringA("Script", "COExpiredDefault", "0", "..\\..\\VexaUser\\8001\\Consign.ini");
    OpenNew([&](TSetConditionOrderDlg& d) {
        EXPECT_TRUE(d.XPCheckBox8->Visible && d.XPCheckBox8->Checked);
        EXPECT_TRUE(d.XPCheckBox3->Checked);
        EXPECT_EQ(EditText(d.XPEdit14), "5");
        EXPECT_EQ(d.XPComboBox3->ItemIndex, 0) << "from COExpiredDefault";
        // The cancel option follows the text while the dialog is open, not just the price it was
        // opened with.
        TypeInto(d.XPPriceEdit1, "3500");
        EXPECT_FALSE(d.XPCheckBox8->Visible);
    });
    OpenNew(
        [&](TSetConditionOrderDlg& d) {
            EXPECT_FALSE(d.XPCheckBox8->Visible);
            EXPECT_EQ(d.XPComboBox3->ItemIndex, 1) << "当日";
            EXPECT_TRUE(d.XPRadioButton2->Checked) << "the panel's side";
            EXPECT_TRUE(d.XPRadioButton5->Checked) << "offset 2";
            EXPECT_FALSE(d.XPPriceEdit3->Visible) << "no stops for a closing order";
        },
        "3500", 1, 2);
}

TEST_F(ConditionDialogTest, PriceSpinsStartFromTheQuoteAndTheFloatingStopFromZero) {
    OpenNew(
        [&](TSetConditionOrderDlg& d) {
            TypeInto(d.XPPriceEdit1, "");
            // Steps on the same edit build on each other: 3501 from the quote, then 3502. P4 sets
            // a distance rather than a price, so its first click shows 0 even downwards, and the
            // next one up adds the tick of 1.
            const struct {
                TXPUpDown* spin;
                bool up;
                TXPPriceEdit* edit;
                const char* shows;
            } steps[] = {{d.XPUpDownP1, true, d.XPPriceEdit1, "3501"},
                         {d.XPUpDownP1, true, d.XPPriceEdit1, "3502"},
                         {d.XPUpDownP2, false, d.XPPriceEdit2, "3499"},
                         {d.XPUpDownP4, false, d.XPPriceEdit4, "0"},
                         {d.XPUpDownP4, true, d.XPPriceEdit4, "1"}};
            for (const auto& s : steps) {
                vxtest::Click(s.spin->Handle, 8, s.up ? 3 : s.spin->Height - 3);
                EXPECT_TRUE(vxtest::PumpUntil([&] { return EditText(s.edit) == s.shows; })) << EditText(s.edit);
            }
        },
        "");
}

TEST_F(ConditionDialogTest, TheChecksRefuseInTableOrderAndStoreNothing) {
    // The fills give just enough to bring up their own message: the last three click button 7 or
    // 9, with which no trigger price is asked for. One box is expected per case, so OK has to stop
    // at the first refusal.
    const struct {
        const char* name;
        std::function<void(TSetConditionOrderDlg&)> fill;
        const char* message;
    } cases[] = {
        {"no trigger price", [](TSetConditionOrderDlg&) {}, "请指定条件价格。  "},
        {"buy ≥ 3500 with stop 3500",
         [](TSetConditionOrderDlg& d) {
             // Equal prices are refused too: the stop of a buy must lie strictly below the
             // trigger.
             TypeInto(d.XPPriceEdit2, "3500");
             TypeInto(d.XPPriceEdit3, "3500");
         },
         "止损价应小于触发价格。  "},
        {"at the open, stop 3490 above profit 3480",
         [](TSetConditionOrderDlg& d) {
             ClickOn(d.XPRadioButton7);
             TypeInto(d.XPPriceEdit3, "3490");
             TypeInto(d.XPPriceEdit5, "3480");
         },
         "止损价应小于止盈价。  "},
        {"a sell at 3500 with profit 3510",
         [](TSetConditionOrderDlg& d) {
             ClickOn(d.XPRadioButton7);
             // Button 2 is the sell side, which gains as the price falls, so a profit price of
             // 3510 may not lie above the order price of 3500.
             ClickOn(d.XPRadioButton2);
             TypeInto(d.XPPriceEdit1, "3500");
             TypeInto(d.XPPriceEdit5, "3510");
         },
         "止盈价应小于下单价格。  "},
        {"a floating stop alone",
         [](TSetConditionOrderDlg& d) {
             ClickOn(d.XPRadioButton9);
             TypeInto(d.XPPriceEdit4, "5");
         },
         "浮动止损必须与止损同时指定，单独使用时浮动止损无效。  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, as a 0 left by the case before would satisfy the check at the end.
        WritePrivateProfileStringA("Script", "COExpiredDefault", "", "..\\..\\VexaUser\\8001\\Consign.ini");
        vxtest::MessageBoxes boxes;
        // Queued beforehand, because the box comes up while the OK click is being handled and
        // needs its answer there.
        boxes.Answer(IDOK);
        EXPECT_FALSE(OpenNew([&](TSetConditionOrderDlg& d) {
            c.fill(d);
            Ok(d);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
            EXPECT_EQ(d.ModalResult, mrNone);
        }));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.message);
        EXPECT_EQ(Store().GetCount(), 0);
        EXPECT_EQ(GetPrivateProfileIntA("Script", "COExpiredDefault", 9, "..\\..\\VexaUser\\8001\\Consign.ini"), 0)
            << "written even when refused";
    }
}

TEST_F(ConditionDialogTest, WhatIsStoredBringsNumbersIntoRangeAndAsksAboutOffGridStops) {
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    ASSERT_TRUE(OpenNew([&](TSetConditionOrderDlg& d) {
        TypeInto(d.XPPriceEdit2, "3520");
        // This and the next entry lie above the upper limits: 10 is stored as 6 and 20000 as 9999.
        TypeInto(d.XPEdit2, "10");
        TypeInto(d.XPEdit3, "20000");
        // Off the grid of 1 but below the trigger of 3520, so the comparison with the trigger
        // passes and the question about the grid comes up; IDOK carries on with saving.
        TypeInto(d.XPPriceEdit3, "3500.5");
        Ok(d);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return d.ModalResult == mrOk; }));
    }));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(
        boxes.Asked()[0].textGbk,
        "止损价不是 1 的倍数。如启用了“止损时以止损价下单”功能，下单可能失败。  \r\n如需修改止损价，请点击“取消”。  ");
    ASSERT_EQ(Store().GetCount(), 1);
    const ConditionOrder& o = Store().GetItems()[0];
    EXPECT_EQ(o.triggerKind, 0);
    EXPECT_EQ(o.trigger, 3520);
    EXPECT_EQ(o.consecutive, 6);
    EXPECT_EQ(o.volume, 9999);
    EXPECT_EQ(o.stopPrice, 3500.5);
    EXPECT_EQ(o.priceKind, 1);
    EXPECT_EQ(o.seconds, 5);
    EXPECT_EQ(o.reenter, 1);

    const struct {
        const char* name;
        std::function<void(TSetConditionOrderDlg&)> fill;
        std::function<void(const ConditionOrder&)> check;
    } cases[] = {
        {"volume 0 is 1, a closing order keeps no stops",
         [](TSetConditionOrderDlg& d) {
             // Typed before the closing button is clicked, because a closing order hides this edit
             // and TypeInto could no longer focus it. The stored 0 shows that the 3400 is dropped.
             TypeInto(d.XPPriceEdit3, "3400");
             ClickOn(d.XPRadioButton5);
             ClickOn(d.XPRadioButton9);
             TypeInto(d.XPEdit3, "0");
         },
         [](const ConditionOrder& o) {
             EXPECT_EQ(o.volume, 1);
             EXPECT_EQ(o.offsetFlag, '1');
             EXPECT_EQ(o.stopPrice, 0);
             EXPECT_EQ(o.triggerKind, -1);
             EXPECT_EQ(uint8_t(o.triggerKind), 255);
         }},
        {"a typed price lasts the trading day",
         [](TSetConditionOrderDlg& d) {
             ClickOn(d.XPRadioButton7);
             TypeInto(d.XPPriceEdit1, "3490");
         },
         [](const ConditionOrder& o) {
             EXPECT_EQ(o.priceKind, 2);
             EXPECT_EQ(o.orderPrice, 3490);
             // The cancel option is hidden for a typed price, so no seconds are stored, against 5
             // for the counter price above.
             EXPECT_EQ(o.seconds, 0);
             EXPECT_EQ(o.expiry, 20240312);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the new order at index 0, where the check reads it.
        Store().SetCount(0);
        ASSERT_TRUE(OpenNew(
            [&](TSetConditionOrderDlg& d) {
                c.fill(d);
                Ok(d);
                EXPECT_TRUE(vxtest::PumpUntil([&] { return d.ModalResult == mrOk; }));
            },
            "3500"));
        ASSERT_EQ(Store().GetCount(), 1);
        c.check(Store().GetItems()[0]);
    }
    EXPECT_EQ(GetPrivateProfileIntA("UI", "SetCO", 9, "..\\..\\VexaUser\\8001\\Consign.ini"), 1);
}

TEST_F(ConditionDialogTest, AChangePausesTheSameOrderAndPutsItsFlagsBack) {
    ConditionOrder paused = Condition(0, 3600);
    // Takes index 0 and puts the order under change at index 1. When the responder deletes it,
    // that order moves to index 0, so a save by remembered index would miss it; the id is what
    // still finds it.
    AddCondition(Condition(2));
    const uint32_t id = AddCondition(paused);
    SetModalFormResponder([&](TCustomForm* f) {
        auto& d = *static_cast<TSetConditionOrderDlg*>(f);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(d.XPButton1->Handle); }));
        EXPECT_EQ(EditText(d.XPPriceEdit2), "3600");
        const int at = area_->Scripts().FindConditionOrder(id);
        EXPECT_TRUE(Store().GetItems()[at].state & kConditionPaused) << "paused while edited";
        Store().Delete(0, 1);  // another order leaves the store meanwhile
        TypeInto(d.XPEdit3, "3");
        Ok(d);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return d.ModalResult == mrOk; }));
        return mrOk;
    });
    EXPECT_TRUE(ChangeConditionOrderDialog(*area_, nullptr, id));
    ASSERT_EQ(Store().GetCount(), 1);
    EXPECT_EQ(Store().GetItems()[0].id, id);
    EXPECT_EQ(Store().GetItems()[0].volume, 3);
    EXPECT_EQ(Store().GetItems()[0].state, 0) << "the flags from before the dialog";
    EXPECT_NE(Logged(3010).find("1|;"), std::string::npos);
}

}  // namespace
