// The trading options dialog driven as a user does: its pages loaded from the settings, 确定 storing them into the
// account's Consign.ini, the layout combos, the per-contract pages by key group, the contract shortcuts and the
// order-action keys.
#include "trading/trade_layout.h"
#include "trading/option_dlg.h"

#include <gtest/gtest.h>

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_tab_control.h"
#include "tests/trading/stop_dialog_fixture.h"
#include "trading/trade_shortcuts.h"
#include "trading/trading_settings.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

using namespace stopdialogtest;
using namespace vxtest;

// Opens the trading options dialog and works it with clicks, key presses and direct calls of its
// handlers, then checks the global settings, the contract list and the account's ini file. Run
// blocks while the dialog is open: a responder hands the shown form to the test's lambda, and
// afterwards Run tells whether the dialog was accepted. A lambda that calls Ok closes the dialog
// with 确定; one that simply returns cancels it. Stored values are checked after Run, while the
// state of the controls has to be checked inside the lambda.
std::string Str(const AnsiString& text) {
    return text.c_str();
}

// Starts each test with default settings, an empty Consign.ini and three contracts forming two
// groups: cu at indexes 0 and 1, ru at index 2. The tests address the contracts by these indexes.
class OptionDialog : public StopDialog {
  protected:
    void SetUp() override {
        StopDialog::SetUp();
        // The settings are one global object, so the values found here are put back in TearDown.
        saved_ = TradingOptions;
        TradingOptions = TradingSettings{};
        market_->Tree().WriteFile("VexaUser/8001/Consign.ini", "");
        market_->Tree().WriteFile("vexa/cfg/usersetting.ini", "[Parameter]\r\nSelectContractTwice=1\r\n");
        for (const char* code : {"cu1905", "cu1906", "ru1905"}) {
            CContractInfo c;
            memset(&c, 0, sizeof c);
            strcpy(c.code, code);
            // A default volume of 1 is what lets a later store of 1 count as unchanged.
            c.DefVol = 1;
            area_.Stores().contracts.Add(c);
        }
    }
    void TearDown() override {
        TradingOptions = saved_;
        StopDialog::TearDown();
    }
    std::string Setting(const char* section, const char* key) {
        return Read("VexaUser/8001/Consign.ini", section, key);
    }
    std::string Read(const char* relative, const char* section, const char* key) {
        char value[128] = {};
        const std::string file = market_->Tree().Root() + "/" + relative;
        GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
        return value;
    }
    // Replaces the edit's text as a user would, so that its key and change handlers run. The
    // ASSERT leaves only this function when the focus does not arrive; the test itself goes on.
    static void Type(TXPEdit* edit, const std::string& text) {
        Click(edit->Handle, 4, 6);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit->Handle; }));
        PressKey(edit->Handle, VK_END);
        // The count is in bytes, which is never less than the number of characters; surplus
        // backspaces meet an empty edit.
        for (size_t n = Str(edit->Text).size(); n > 0; --n) PressKey(edit->Handle, VK_BACK, "\b");
        for (char c : text) {
            // Letters and digits have their upper-case character as key code, the minus sign has
            // one of its own. The character itself is passed separately and keeps its case.
            const int vk = c == '-' ? VK_OEM_MINUS : std::toupper(static_cast<unsigned char>(c));
            PressKey(edit->Handle, vk, std::string(1, c));
        }
        vxtest::Drain(edit->Handle);
    }
    // Selects by position among the tabs present, which differs from the page number once a tab
    // has been dropped.
    static void Tab(TOptionDlg& d, int index) {
        d.XPTabControl1->TabIndex = index;
        d.XPTabControl1->OnChange(d.XPTabControl1);
    }
    // Runs the dialog; act drives it once shown and ends it.
    bool Run(const std::function<void(TOptionDlg&)>& act) {
        SetModalFormResponder([&](TCustomForm* f) {
            auto& d = *static_cast<TOptionDlg*>(f);
            // The form may still be on its way to the screen, and clicks need a visible window.
            EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d.XPButton1->Handle); }));
            act(d);
            return mrCancel;
        });
        const bool ok = RunTradeOptionsDialog(area_, nullptr);
        // The responder refers to act, which belongs to this call, so it must not stay installed.
        SetModalFormResponder(nullptr);
        return ok;
    }
    // Waits until the click has been handled; returning earlier would let the responder's mrCancel
    // end the dialog instead.
    static void Ok(TOptionDlg& d) {
        Click(d.XPButton1->Handle, 30, 12);
        EXPECT_TRUE(PumpUntil([&] { return d.ModalResult != mrNone; }));
    }

    TradingSettings saved_;
};

TEST_F(OptionDialog, PagesOpenFromTheSettingsAndOkStoresThemClamped) {
    // Some of these values do not belong together on purpose: auto-hide without FloatUI, and
    // QuickDeal while ExpressOrder is off. Both are expected in the file as 0.
    TradingOptions.TimeOut = 8;
    TradingOptions.ReInputOrder = true;
    TradingOptions.AutoLockSystem = 9;
    TradingOptions.FloatUI = false;
    TradingOptions.FloatUIAutoHide = true;
    TradingOptions.QuickDeal = true;
    MessageBoxes boxes;
    const bool ok = Run([&](TOptionDlg& d) {
        EXPECT_EQ(d.XPTabControl1->Tabs->Count, 8);
        EXPECT_FALSE(d.XPCheckBox16->Checked);
        EXPECT_FALSE(d.XPCheckBox17->Checked);
        EXPECT_TRUE(d.XPCheckBox27->Checked);
        EXPECT_EQ(Str(d.XPEdit9->Text), "8");
        EXPECT_FALSE(d.XPCheckBox4->Checked);
        EXPECT_EQ(Str(d.XPEdit7->Text), "5");
        EXPECT_EQ(Str(d.XPEdit5->Text), "9");
        Click(d.XPCheckBoxLock->Handle, 6, 8);
        EXPECT_TRUE(PumpUntil([&] { return !d.XPCheckBoxLock->Checked; }));
        // Unticking the lock turns the 9 in its edit back to 5, and the value stored is 0, not the
        // number shown.
        EXPECT_EQ(Str(d.XPEdit5->Text), "5");
        Tab(d, 2);
        // The edits typed into next are on this page, and a hidden edit cannot take the focus.
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d.XPEdit12->Handle); }));
        Type(d.XPEdit12, "0");
        Type(d.XPEdit4, "99");
        Ok(d);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(boxes.Count(), 0u);
    // The typed 0 is raised to 1 and the typed 99 cut to 6, in the settings as well as in the
    // file, and no message appears.
    EXPECT_EQ(TradingOptions.StopTrigger, 1);
    EXPECT_EQ(TradingOptions.StopTriggerP, 6);
    EXPECT_EQ(Setting("Script", "StopTrigger"), "1");
    EXPECT_EQ(Setting("Script", "StopTriggerP"), "6");
    EXPECT_EQ(Setting("Script", "AutoLockSystem"), "0");
    EXPECT_EQ(Setting("Script", "FloatUIAutoHide"), "0");
    EXPECT_EQ(Setting("Script", "QuickDeal"), "0");
    EXPECT_EQ(Setting("Script", "TimeOut"), "8");
    EXPECT_EQ(Setting("Script", "ReInputOrder"), "1");
    EXPECT_EQ(Setting("Config", "ExpressOrder"), "0");
    EXPECT_EQ(Setting("Script", "FocusInputOrder"), "<none>") << "its edit is hidden by the opener";
}

TEST_F(OptionDialog, OnlySpeculationDropsTheHedgeTabAndTheLayoutCombosRefuseOnePage) {
    // Replaces the whole file written in SetUp, and has to be in place before the dialog opens.
    market_->Tree().WriteFile("vexa/cfg/usersetting.ini", "[Trade]\r\nOnlySpeculation=1\r\n");
    area_.ListSettings().first = 0;
    area_.ListSettings().second = 1;
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    Run([&](TOptionDlg& d) {
        EXPECT_EQ(d.XPTabControl1->Tabs->Count, 7);
        EXPECT_EQ(Str(d.XPTabControl1->Tabs->Strings[6]), "快捷键");
        Tab(d, 6);
        // With the hedge tab gone, the tab at index 6 stands for page 7, so the dialog's logic has
        // to go by Page() and not by the tab index.
        EXPECT_EQ(d.Page(), 7);
        // Only the part from the # on is compared. An address without one makes substr throw,
        // which fails the test.
        EXPECT_EQ(d.HelpAddress().substr(d.HelpAddress().find('#')), "#autostop");
        Tab(d, 0);
        // The handlers run in the order a user causes them: the list opens, the item changes, the
        // change is announced. After the refusal the combo is back at item 1.
        d.XPComboBox6->OnDropDown(d.XPComboBox6);
        d.XPComboBox6->ItemIndex = 0;  // the same page as the first combo
        d.XPComboBox6->OnChange(d.XPComboBox6);
        EXPECT_EQ(d.XPComboBox6->ItemIndex, 1);
    });
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "请选择不同的版面!");
    // The lambda never presses 确定, so this value reached the file while the dialog was open.
    EXPECT_EQ(Setting("UI", "LayOut2"), "1") << "the page restored is written";
}

TEST_F(OptionDialog, AContractGroupStoresEveryContractAndOkOnItsPageAppliesSilently) {
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    Run([&](TOptionDlg& d) {
        Tab(d, 3);
        EXPECT_EQ(d.XPListBox2->Items->Count, 8) << "two groups of four lines";
        d.XPListBox2->ItemIndex = 0;
        d.XPListBox2->OnClick(d.XPListBox2);
        EXPECT_EQ(Str(d.Label52->Caption), "cu");
        Type(d.XPEdit23, "5");
        // The trail of 5 is refused because no stop-loss is given. It stays in its edit, so only
        // the other two numbers are typed before the next attempt.
        Click(d.XPButton37->Handle, 30, 12);  // floating without a stop-loss
        EXPECT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
        Type(d.XPEdit20, "4");
        Type(d.XPEdit22, "8");
        Ok(d);  // no message: 确定 stores the page as 修改 would
    });
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "浮动止损必须与止损配合使用，请填写止损数值。  ");
    // Index 1 is cu1906: the values entered for cu reach each contract of the group. The file
    // keeps them as stop, profit and trail, here "4,8,5".
    EXPECT_EQ(area_.Stores().contracts.GetItems()[1].buyStopTicks, 4u);
    EXPECT_EQ(area_.Stores().contracts.GetItems()[1].buyTrailTicks, 5u);
    EXPECT_EQ(Setting("AutoBuyStop", "cu"), "4,8,5");
}

TEST_F(OptionDialog, DefaultVolumePagesKeepTheirMinimum) {
    MessageBoxes boxes;
    Run([&](TOptionDlg& d) {
        // The same list, edit and button serve both pages; the page decides whether the default
        // volume or the closing volume is changed. The typed 0 becomes 1 on page 4 and stays 0 on
        // page 5.
        for (int page : {4, 5}) {
            Tab(d, page);
            d.XPListBox1->ItemIndex = 1;  // ru
            d.XPListBox1->OnClick(d.XPListBox1);
            Type(d.XPEdit16, "0");
            Click(d.XPButton34->Handle, 20, 12);
            vxtest::Drain(d.XPButton34->Handle);
        }
        Tab(d, 6);
        d.XPListBox1->ItemIndex = 1;
        d.XPListBox1->OnClick(d.XPListBox1);
        EXPECT_EQ(d.XPComboBox9->Items->Count, 2) << "套利 only for IF and TF";
    });
    EXPECT_EQ(area_.Stores().contracts.GetItems()[2].DefVol, 1) << "page 4 turns 0 into 1";
    EXPECT_EQ(Setting("DefVol", "ru"), "<none>") << "unchanged, not written";
    // Page 5 accepts 0, so the closing volume keeps the value it started with.
    EXPECT_EQ(area_.Stores().contracts.GetItems()[2].DefCloseVol, 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(OptionDialog, OrderKeysAreOneLetterOrDigitAndConflictsAreEmptied) {
    EArray<OptionShortcut>& keys = area_.Stores().optionShortcuts;
    // Prepares one clash, K for both 2 and 3, and two keys whose parameters are checked at the
    // end: 9 starts with 0, 6 with 7.
    SetOptionShortcut(keys, 2, 'K', 0);
    SetOptionShortcut(keys, 3, 'K', 0);  // 开仓 and 平仓 alike
    SetOptionShortcut(keys, 9, 'X', 0);
    SetOptionShortcut(keys, 6, 'W', 7);
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    Run([&](TOptionDlg& d) {
        EXPECT_EQ(boxes.Count(), 1u) << "one conflict at opening";
        // Of the two clashing keys the later one, 3, loses its letter when the dialog opens.
        EXPECT_EQ(Str(d.OrderKeyEdits[3]->Text), "");
        // The key edits can be clicked only while their panel shows.
        d.PanelF1->Visible = true;
        Type(d.OrderKeyEdits[0], "a");
        EXPECT_EQ(Str(d.OrderKeyEdits[0]->Text), "A");
        Click(d.OrderKeyEdits[0]->Handle, 20, 6);
        PressKey(d.OrderKeyEdits[0]->Handle, VK_END);
        // The edit already holds A; the newly typed letter replaces it instead of being added. The
        // minus sign that follows is refused with a message and B stays.
        PressKey(d.OrderKeyEdits[0]->Handle, 'B', "b");
        EXPECT_TRUE(PumpUntil([&] { return Str(d.OrderKeyEdits[0]->Text) == "B"; }));
        PressKey(d.OrderKeyEdits[0]->Handle, VK_OEM_MINUS, "-");
        EXPECT_TRUE(PumpUntil([&] { return boxes.Count() == 2; }));
        EXPECT_EQ(Str(d.OrderKeyEdits[0]->Text), "B");
        Ok(d);
    });
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "指定的快捷键与开仓快捷键有冲突。  ");
    EXPECT_EQ(boxes.Asked()[1].textGbk, "快捷键只能为字母或数字。  ");
    char key = 0;
    int32_t parameter = -1;
    FindOptionShortcut(keys, 3, key, &parameter);
    EXPECT_EQ(key, 0);
    FindOptionShortcut(keys, 0, key, &parameter);
    EXPECT_EQ(key, 'B');
    FindOptionShortcut(keys, 9, key, &parameter);
    // Storing gives key 9 the parameter 1 although it was set up with 0, while key 6 keeps its own
    // 7.
    EXPECT_EQ(parameter, 1);
    FindOptionShortcut(keys, 6, key, &parameter);
    EXPECT_EQ(parameter, 7);
}

TEST_F(OptionDialog, AShortcutTypedInAnyCaseChangesItsEntry) {
    LoadContractShortcuts(area_.Stores().contractShortcuts);
    MessageBoxes boxes;
    Run([&](TOptionDlg& d) {
        Tab(d, 7);
        Type(d.XPEdit17, "cu");
        Type(d.XPEdit18, "cu2405");
        EXPECT_EQ(Str(d.XPButton34->Caption), "添加");
        Click(d.XPButton34->Handle, 20, 12);
        EXPECT_TRUE(PumpUntil([&] { return d.XPListBox1->Items->Count == 1; }));
        EXPECT_EQ(Str(d.XPEdit17->Text), "") << "adding empties the edits";
        Type(d.XPEdit17, "CU");
        // The caption follows the typed text: CU finds the entry cu, so the button now changes
        // that entry instead of adding a second.
        EXPECT_EQ(Str(d.XPButton34->Caption), "修改");
        Type(d.XPEdit18, "cu2406");
        Click(d.XPButton34->Handle, 20, 12);
        vxtest::Drain(d.XPButton34->Handle);
        EXPECT_EQ(d.XPListBox1->Items->Count, 1);
        EXPECT_EQ(Str(d.XPEdit17->Text), "CU") << "changing keeps them";
    });
    EXPECT_EQ(boxes.Count(), 0u);
    // The entry keeps the spelling it was added with, cu, although CU was typed for the change.
    EXPECT_EQ(Setting("ShortCut", "sc1"), "cu,cu2406");
}

}  // namespace
