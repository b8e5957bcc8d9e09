// The information, tools and web-link commands without the main window: the quote cycling dialog typed into and
// clicked, the web-link items, the FAQ and account-opening pages handed to a recording opener, the user folder, and
// the saved trading accounts forgotten in one write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_frame.h"
#include "commands/commands.h"
#include "core/config_manager.h"
#include "core/util_globals.h"
#include "formula/input_text_dlg.h"
#include "testing/harness.h"
#include "tests/formula/form_input.h"
#include "tests/shared/recording_opener.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/shell_page_fake.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "vcl/form.h"
#include "vcl/menus.h"
#include "views/shell_page.h"
#include "win32/layer.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// The tests run Commands on a frame with only a plain form and a fake page, inside a temporary
// user tree. What a command would do outside is caught at fixed points: addresses and folders
// reach a RecordingOpener, modal forms a responder, message boxes a vxtest::MessageBoxes, and
// quote cycling a counter in this frame. A typical test writes settings, runs a command and then
// reads the opener's calls, the box texts or the ini file. Openings may arrive late, so tests wait
// for the expected calls, and several pump a little longer before counting to catch a surplus one.
// SavedAccounts adds reading of the account file to the common fixture.
class PlainFrame : public CommandFrame, public vxtest::TradeFrameStandIn {
  public:
    // The form has no owner, so the destructor of the frame must delete it. It exists before the
    // constructor body, which sizes and shows it.
    TForm* form = new TForm(nullptr);
    vxtest::FakeShellPage page;
    int cyclingRuns = 0;

    PlainFrame() {
        form->SetBounds(40, 40, 400, 300);
        form->Show();
    }
    ~PlainFrame() override { delete form; }
    HWND Handle() const override { return form->GetHandle(); }
    TComponent* DialogOwner() override { return form; }
    ShellPage* Page() override { return &page; }
    TMultiViewMain* PageView() override { return nullptr; }
    bool TickFirst() const override { return false; }
    void ToggleFullScreen() override {}
    void RebuildUserBlockMenu() override {}
    void ToggleTradeArea() override {}
    void ClickKeyboardOrderPanel() override {}
    void CyclePage() override {}
    void ExitProgram() override {}
    void ShowAlarmList() override {}
    void RunTradingProgram(int) override {}
    // Counting the calls is enough to show that a command reached the frame, without opening a
    // dialog.
    void RunQuoteCycling() override { ++cyclingRuns; }
    void SetCommandText(const char*, bool, const char*) override {}
};

class InfoTools : public testing::Test {
  protected:
    InfoTools() : user_(tree_.User()) {}
    // The cycling test installs a responder that captures its locals by reference. Putting the
    // default back keeps a later test from calling it after those locals are gone.
    ~InfoTools() override { vxtest::InstallDefaultModalFormResponder(); }

    // Members are built in this order, and each needs earlier ones: user_ and opener_ take paths
    // from tree_, trade_ takes frame_, and commands_ takes both frame_ and trade_. Destruction
    // runs the other way, so commands_ goes before what it refers to.
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    RecordingOpener opener_{tree_.Root() + "/opener"};
    PlainFrame frame_;
    TradeArea trade_{frame_, ProgramStopDialog()};
    Commands commands_{frame_, trade_};
};

TEST(LeadingNumber, TakesTheLeadingDigitsAndAtMostNineOfThem) {
    struct Case {
        const char* text;
        int value;
    };
    // Reading stops at the first character that is not a digit, and a leading blank counts as one,
    // so " 5" gives 0. The limit of nine digits keeps the result within an int: "2147483648" gives
    // 214748364, and no result exceeds 999999999.
    for (const Case& c : std::vector<Case>{{"12abc", 12},
                                           {"", 0},
                                           {"abc", 0},
                                           {"0", 0},
                                           {" 5", 0},
                                           {"999999999", 999999999},
                                           {"2147483648", 214748364},
                                           {"9999999999", 999999999}})
        EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST_F(InfoTools, TheCyclingDialogStartsWithTheTypedSecondsAndStopsWithoutWriting) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    struct Case {
        const char* typed;  // null: the edit as shown
        bool start;         // 开始循环, else 停止循环
        bool on;
        uint32_t pageTime;
        int written;          // -1: not written
        bool escape = false;  // Esc in place of a button: closed as the close box closes it
    };
    // Starting with "0" writes 0 but leaves cycling off, while an empty edit gives 15 seconds. The
    // eleven nines are cut twice: the edit keeps ten characters and the number reader nine digits.
    // Stopping or pressing Esc drops the typed 30, so pageTime stays 15 and nothing is written.
    const std::vector<Case> cases = {
        {"0", true, false, 0, 0},           {"", true, true, 15, 15},
        {"12abc", true, true, 12, 12},      {"30", false, false, 15, -1},
        {nullptr, true, true, 15, 15},      {"99999999999", true, true, 999999999, 999999999},
        {"30", false, false, 15, -1, true},
    };
    for (const Case& c : cases) {
        // The key is removed before each case, so that -1 read back later means this case wrote
        // nothing, not that an earlier value remained.
        settings->DeleteKey("Parameter", "PageTime", settings->UserCopyPath(CFG_SETTING));
        uint32_t pageTime = 15;
        // The responder runs inside AskQuoteCycling while the dialog is up, so it can inspect the
        // form and act on it as a user would.
        SetModalFormResponder([&](TCustomForm* form) {
            auto* dialog = dynamic_cast<TInputTextDlg*>(form);
            EXPECT_NE(dialog, nullptr);
            // EXPECT does not stop the lambda, and a fatal assertion cannot be used where a value
            // is returned, so a form of another type is left by hand.
            if (!dialog) return mrCancel;
            EXPECT_EQ(AnsiString(dialog->Caption), "循环报价时间设定");
            EXPECT_EQ(AnsiString(dialog->Label1->Caption), "请输入秒数:");
            EXPECT_FALSE(dialog->CheckBox1->Visible);
            EXPECT_EQ(AnsiString(dialog->Edit1->Text), "15");
            EXPECT_EQ(dialog->Edit1->MaxLength, 10);
            EXPECT_EQ(AnsiString(dialog->Button1->Caption), "开始循环");
            EXPECT_EQ(AnsiString(dialog->Button2->Caption), "停止循环");
            // The buttons stand on either side of the middle with four pixels between them: the
            // left one ends at Width / 2 - 2 and the right one starts at Width / 2 + 2.
            EXPECT_EQ(dialog->Button1->Left, dialog->Width / 2 - dialog->Button1->Width - 2);
            EXPECT_EQ(dialog->Button2->Left, dialog->Width / 2 + 2);
            EXPECT_FALSE(dialog->Button2->Cancel);
            // Both counters must be raised while the dialog is up and back at 0 once the call
            // returns, which is checked after it.
            EXPECT_EQ(HotKeysBlocked, 1);
            EXPECT_EQ(ModalDialogActive, 1);
            if (c.typed) {
                vxtest::Click(dialog->Edit1->Handle, 3, 3);
                EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == dialog->Edit1->Handle; }));
                vxtest::PressKey(dialog->Edit1->Handle, VK_END);
                // Two presses remove the "15" that the edit was shown with.
                for (int n = 2; n > 0; --n) vxtest::PressKey(dialog->Edit1->Handle, VK_BACK, "\b");
                forminput::TypeText(dialog->Edit1->Handle, c.typed);
                // Only the first ten characters can arrive because of MaxLength, so waiting for
                // the full text of the longest case would never end well.
                const std::string kept = std::string(c.typed).substr(0, 10);
                EXPECT_TRUE(vxtest::PumpUntil([&] { return AnsiString(dialog->Edit1->Text) == kept.c_str(); }));
            }
            if (c.escape) {
                vxtest::PressKey(dialog->Edit1->Handle, VK_ESCAPE);
                EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->ModalResult == mrCancel; }));
                return mrNone;
            }
            forminput::ClickOn(c.start ? dialog->Button1 : dialog->Button2,
                               [&] { return dialog->ModalResult != mrNone; });
            // The outcome is the ModalResult set by the clicked button, so the responder gives
            // none of its own.
            return mrNone;
        });
        EXPECT_EQ(commands_.AskQuoteCycling(pageTime), c.on) << (c.typed ? c.typed : "as shown");
        EXPECT_EQ(pageTime, c.pageTime) << (c.typed ? c.typed : "as shown");
        EXPECT_EQ(settings->GetInt(CFG_SETTING, "Parameter", "PageTime", -1), c.written) << (c.typed ? c.typed : "");
        EXPECT_EQ(HotKeysBlocked, 0);
        EXPECT_EQ(ModalDialogActive, 0);
    }
}

TEST_F(InfoTools, TheCyclingHotKeyRunsTheFramesDialog) {
    // The hot key has to go through the frame's RunQuoteCycling, not open the dialog directly.
    commands_.Execute(58);
    EXPECT_EQ(frame_.cyclingRuns, 1);
}

TEST_F(InfoTools, AWebLinkWithADirectAddressLosesItsLinksAndOpensItWithoutOneItDropsDown) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    // The number passed to OpenWebLink picks the setting: 1 reads Wap1 and 4 reads Wap4. An empty
    // address returns false and keeps the submenu. A filled one returns true, empties the submenu
    // and opens the address.
    settings->WriteString(CFG_USERSETTING, "Web", "Wap1", "");
    settings->WriteString(CFG_USERSETTING, "Web", "Wap4", "https://127.0.0.1/wap");
    TMenuItem first(nullptr), fourth(nullptr);
    for (TMenuItem* menu : {&first, &fourth}) {
        auto* link = new TMenuItem(menu);
        link->Caption = "链接";
        menu->Add(link);
    }
    EXPECT_FALSE(commands_.OpenWebLink(&first, 1));
    EXPECT_EQ(first.Count, 1) << "the links drop down";
    EXPECT_TRUE(commands_.OpenWebLink(&fourth, 4));
    EXPECT_EQ(fourth.Count, 0);
    ASSERT_TRUE(opener_.WaitCalls(1));
    EXPECT_EQ(opener_.LastTarget(), "https://127.0.0.1/wap");
    // The extra time lets a second opening arrive, so that the count of one also covers the item
    // without an address.
    vxtest::PumpFor(100);
    EXPECT_EQ(opener_.Calls().size(), 1u);
}

TEST_F(InfoTools, TheFaqOpensItsAddressAndOneThatIsNoWebPageIsRefusedWithTheBrowserMessage) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    settings->WriteString(CFG_USERSETTING, "Help", "FAQURL", "http://127.0.0.1:8088/faq.htm");
    commands_.OpenFaq();
    ASSERT_TRUE(opener_.WaitCalls(1));
    EXPECT_EQ(opener_.LastTarget(), "http://127.0.0.1:8088/faq.htm");
    // One address has a scheme that is not a web one and the other has no scheme at all. Each must
    // bring up the message and leave the opener's count at the one call made above.
    for (const char* address : {"file:///etc/passwd", "faq.htm"}) {
        WritePrivateProfileStringA("Help", "FAQURL", address, settings->UserCopyPath(CFG_USERSETTING).c_str());
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        commands_.OpenFaq();
        ASSERT_EQ(boxes.Count(), 1u) << address;
        EXPECT_EQ(boxes.Asked()[0].textGbk, "无法启动浏览器。  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        EXPECT_TRUE(boxes.Asked()[0].type & MB_TOPMOST);
    }
    vxtest::PumpFor(100);
    EXPECT_EQ(opener_.Calls().size(), 1u);
}

TEST_F(InfoTools, TheAccountOpeningPageIsHandedOnSilentlyAndOnlyWhenItIsAWebPage) {
    struct Case {
        const char* page;
        bool opened;
    };
    size_t calls = 0;
    // The page that opens comes first and the refused ones follow, so the final count, taken after
    // a pause, would include a late call from either of them.
    for (const Case& c : std::vector<Case>{{"https://127.0.0.1/open", true}, {"", false}, {"/bin/sh", false}}) {
        WritePrivateProfileStringA("OpenAccountOnNet", "web", c.page, "..\\cfg\\usersetting.ini");
        vxtest::MessageBoxes none;  // any box fails the test
        commands_.OpenAccountOnNet();
        if (c.opened) {
            // The expected total grows only for a page that should open, since the opener's list
            // runs across all the cases.
            ASSERT_TRUE(opener_.WaitCalls(++calls));
            EXPECT_EQ(opener_.LastTarget(), c.page);
        }
    }
    vxtest::PumpFor(100);
    EXPECT_EQ(opener_.Calls().size(), calls);
}

TEST_F(InfoTools, TheUserFolderOpensAndAMissingOneIsReported) {
    commands_.OpenUserFolder();
    ASSERT_TRUE(opener_.WaitCalls(1));
    // Finding the user path at position 0 means that the target starts with it, whatever may
    // follow.
    EXPECT_EQ(opener_.LastTarget().find(tree_.User()), 0u) << opener_.LastTarget();
    // This second override lies within the fixture's own and ends before it, so the user path
    // points at a folder that does not exist for the rest of the test only.
    nettest::ScopedUserPath gone(tree_.Root() + "/NoSuchFolder");
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    commands_.OpenUserFolder();
    ASSERT_EQ(boxes.Count(), 1u);
    const std::string folderShown = "无法打开用户配置文件所在的目录。  \n目录：" + tree_.Root() + "/NoSuchFolder";
    // Only the start of the text is compared, so the message may go on after the folder's path.
    EXPECT_EQ(boxes.Asked()[0].textGbk.substr(0, folderShown.size()), folderShown);
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
}

TEST_F(InfoTools, WithoutAFileManagerTheBoxNamesTheUserFolder) {
    // The opener is there, but no program takes a folder: it ends with its "no program" status.
    RecordingOpener refusing(tree_.Root() + "/refusing", 3);
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    commands_.OpenUserFolder();
    // The box is counted straight after the call, so OpenUserFolder must have learnt the opener's
    // status before it returned.
    ASSERT_EQ(boxes.Count(), 1u);
    const std::string folderShown = "无法打开用户配置文件所在的目录。  \n目录：" + tree_.User();
    EXPECT_EQ(boxes.Asked()[0].textGbk.substr(0, folderShown.size()), folderShown);
    // The one recorded call shows that the failure came from trying the opener, and that it was
    // not tried again.
    EXPECT_EQ(refusing.Calls().size(), 1u);
}

class SavedAccounts : public InfoTools {
  protected:
    // The base fixture is complete before this initialiser runs, so tree_ can be used here.
    std::string file_ = tree_.User() + "/Consign.ini";
    std::string Key(const char* key) {
        char value[64] = {};
        GetPrivateProfileStringA("SYS", key, "<none>", value, sizeof value, file_.c_str());
        return value;
    }
};

TEST_F(SavedAccounts, AreForgottenByTheirCountAndOtherKeysStay) {
    struct Case {
        const char* section;
        std::vector<const char*> gone;
        std::vector<const char*> kept;
    };
    // AccountCount decides how many numbered keys go, counted from 0: with 3, Account0 to Account2
    // are deleted and Account3 stays. Account itself goes in every case. With no count, or with 0,
    // no numbered key is touched, and the count reads 0 afterwards even where it was absent.
    const std::vector<Case> cases = {
        {"[SYS]\r\nAccount=8801\r\nAccount0=1\r\nSeat=2\r\n", {"Account"}, {"Account0", "Seat"}},
        {"[SYS]\r\nAccountCount=3\r\nAccount=8801\r\nAccount0=1\r\nAccount1=2\r\nAccount2=3\r\nAccount3=4\r\nSeat="
         "2\r\n",
         {"Account", "Account0", "Account1", "Account2"},
         {"Account3", "Seat"}},
        {"[SYS]\r\nAccountCount=0\r\nAccount=8801\r\nAccount0=1\r\n", {"Account"}, {"Account0"}},
    };
    for (const Case& c : cases) {
        // The second section holds a key of the same name, to show that only the section passed in
        // is cleared.
        tree_.WriteFile("VexaUser/Consign.ini", std::string(c.section) + "[OTHER]\r\nAccount=7\r\n");
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDYES);
        EXPECT_TRUE(commands_.ForgetSavedAccounts(file_, "SYS"));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Asked()[0].textGbk, "确认清空记录的所有灵犀盘账号？");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
        // The type is compared exactly, without a mask, so any added flag would fail here.
        EXPECT_EQ(boxes.Asked()[0].type, UINT(MB_YESNOCANCEL)) << "no icon, not top-most";
        EXPECT_EQ(Key("AccountCount"), "0");
        for (const char* key : c.gone) EXPECT_EQ(Key(key), "<none>") << key;
        for (const char* key : c.kept) EXPECT_NE(Key(key), "<none>") << key;
        char other[8] = {};
        GetPrivateProfileStringA("OTHER", "Account", "", other, sizeof other, file_.c_str());
        EXPECT_STREQ(other, "7");
    }
}

TEST_F(SavedAccounts, StayWhenTheAnswerIsNotYes) {
    const std::string content = "[SYS]\r\nAccountCount=1\r\nAccount=8801\r\nAccount0=1\r\n";
    for (int answer : {IDNO, IDCANCEL}) {
        // The file is written afresh for each answer and compared whole afterwards, so even a
        // rewrite that changed only its layout would be noticed.
        tree_.WriteFile("VexaUser/Consign.ini", content);
        vxtest::MessageBoxes boxes;
        boxes.Answer(answer);
        EXPECT_FALSE(commands_.ForgetSavedAccounts(file_, "SYS"));
        EXPECT_EQ(tree_.ReadFile("VexaUser/Consign.ini"), content);
    }
}

// A write that fails leaves the file as it was or fully cleared, never a count naming keys already gone.
TEST_F(SavedAccounts, AFailedWriteNeverLeavesACountNamingDeletedKeys) {
    // The fault is moved along from the first write to the fourth, with a fresh file each time. If
    // clearing needs fewer writes than nth, the fault is not reached and the file must come out
    // cleared.
    for (int nth = 1; nth <= 4; ++nth) {
        tree_.WriteFile("VexaUser/Consign.ini",
                        "[SYS]\r\nAccountCount=2\r\nAccount=8801\r\nAccount0=1\r\nAccount1=2\r\n");
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDYES);
        {
            // The fault lasts for this block only, so the state is read back without it. The
            // returned value is not checked, because either outcome is allowed.
            vxtest::ScopedFault fault(VxFault::FileWrite, nth);
            commands_.ForgetSavedAccounts(file_, "SYS");
        }
        // All four keys are tested together, so a mixture fits neither state: a count of 2 with
        // Account0 already deleted fails the test.
        const bool untouched =
            Key("AccountCount") == "2" && Key("Account") == "8801" && Key("Account0") == "1" && Key("Account1") == "2";
        const bool cleared = Key("AccountCount") == "0" && Key("Account") == "<none>" && Key("Account0") == "<none>" &&
                             Key("Account1") == "<none>";
        EXPECT_TRUE(untouched || cleared) << "fault at write " << nth << ":\n"
                                          << tree_.ReadFile("VexaUser/Consign.ini");
    }
}

}  // namespace
