// The main window's commands without the main window: a plain form stands for the frame's window with a panel for
// the trading area, and a page records what the commands ask of it. The hot keys taken or left to the focused
// control, the user-block command, and the period cycle's steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "commands/app_message.h"
#include "commands/command_frame.h"
#include "commands/commands.h"
#include "commands/help_menu.h"
#include "commands/hot_key_captions.h"
#include "commands/hot_key_dialogs.h"
#include "controls/xp_button.h"
#include "controls/xp_price_edit.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/cycle_order.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "marketdata/blocks.h"
#include "testing/harness.h"
#include "tests/shared/recording_opener.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/shell_page_fake.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/listbox.h"
#include "vcl/panel.h"
#include "vcl/richedit.h"
#include "views/shell_page.h"
#include "views/view_attr.h"
#include "win32/winuser.h"

namespace {

// A page of one cell that records the views made in its active cell.
class RecordingPage : public vxtest::FakeShellPage {
  public:
    // Tests set this to choose what the active cell seems to show. Blank makes CellHasView answer
    // false.
    ViewKind kind = ViewKind::Trend;
    std::vector<VIEW_ATTR_15> made;
    int CellCount() const override { return 1; }
    bool CellHasView(int) const override { return kind != ViewKind::Blank; }
    ViewKind CellViewKind(int) const override { return kind; }
    STKPTR CellInstrument(int) const override { return STKPTR(255, 255, 0xFFFF); }
    void ViewCommand(int, ::ViewCommand, const STKPTR&, int32_t, int32_t) override {}
    int ActiveCell() const override { return 0; }
    int CreateViewInActiveCell(LPARAM record) override {
        // The LPARAM carries the address of a view record. The record is copied, so a test can
        // still read it after the command has returned.
        made.push_back(*reinterpret_cast<const VIEW_ATTR_15*>(record));
        return 0;
    }
};

// The frame's window, its trading panel and a panel of the page beside it, each able to hold the focus.
class PlainFrame : public CommandFrame, public vxtest::TradeFrameStandIn {
  public:
    // The form comes first because the panels below take it as their owner while the members are
    // being initialised.
    TForm* form = new TForm(nullptr);
    TPanel* tradePanel = new TPanel(form);
    TPanel* tradeControl = new TPanel(tradePanel);
    TPanel* pagePanel = new TPanel(form);
    RecordingPage page;
    int menuRebuilds = 0;

    // The page panel fills the upper half of the form and the trading panel the lower. Both hang
    // from a form that is shown, so their windows can take the focus.
    PlainFrame() {
        form->SetBounds(40, 40, 400, 300);
        pagePanel->SetBounds(0, 0, 400, 150);
        pagePanel->Parent = form;
        tradePanel->SetBounds(0, 150, 400, 150);
        tradePanel->Parent = form;
        tradeControl->SetBounds(10, 10, 100, 24);
        tradeControl->Parent = tradePanel;
        form->Show();
    }
    // Deleting the form also deletes the components it owns: both panels, and through the trading
    // panel its control.
    ~PlainFrame() override { delete form; }
    HWND Handle() const override { return form->GetHandle(); }
    TComponent* DialogOwner() override { return form; }
    ShellPage* Page() override { return &page; }
    TMultiViewMain* PageView() override { return nullptr; }
    bool TickFirst() const override { return false; }
    void ToggleFullScreen() override {}
    void RebuildUserBlockMenu() override { ++menuRebuilds; }
    void ClickKeyboardOrderPanel() override {}
    void CyclePage() override {}
    void ExitProgram() override {}
    void ShowAlarmList() override {}
    void RunQuoteCycling() override {}
    void RunTradingProgram(int) override {}
    void ToggleTradeArea() override { ++tradeToggles; }
    int tradeToggles = 0;
    // A later text for the same component replaces the earlier one, so the sizes of the two maps
    // count distinct targets and not calls.
    void SetCommandText(const char* component, bool hint, const char* text) override {
        (hint ? hints : captions)[component] = text;
    }
    std::map<std::string, std::string> captions, hints;
    HWND AreaWindow() const override { return tradePanel->GetHandle(); }
};

// The message hook over a frame that records what it is asked to do; the trading area's state is set by the test.
class HookRecorder : public AppHookFrame {
  public:
    explicit HookRecorder(PlainFrame& f) : f_(f) {}
    HWND Handle() const override { return f_.Handle(); }
    // The window is ignored and the test's own state is handed over, so the trading rules run on
    // values the test controls.
    bool ReadTradeKeys(HWND, TradeKeyState& s) override {
        s = trade;
        return true;
    }
    // Records the decision only; no order control is touched.
    void DoTradeKey(const TradeKeyResult& r, const TradeKeyState&) override { done.push_back(r.action); }
    // No focused window at all means that nothing keeps the key.
    bool KeepsKeys(HWND focus) override {
        return focus && std::find(keepers.begin(), keepers.end(), focus) != keepers.end();
    }
    bool WizardVisible() override { return wizardShown; }
    void CloseWizard() override { ++wizardClosed; }
    // Answering true reports that the wizard took the character, which the hook passes on as
    // handled.
    bool OpenWizard(const MSG&) override {
        ++wizardOpened;
        return true;
    }
    bool FullScreen() override { return fullScreen; }
    // Really changes the state, so a test can tell whether the hook left full screen, unlike
    // CloseWizard, which only counts.
    void LeaveFullScreen() override { fullScreen = false; }
    void ClearOtherCrosshairs(HWND window) override { crosshairsFrom.push_back(window); }
    FloatAreaState FloatArea(HWND) override { return floatArea; }
    void HideFloatArea() override { ++floatHidden; }
    WheelState ReadWheel() override { return wheel; }
    void DoWheel(const WheelResult& r) override { wheels.push_back(r); }

    // Left at its defaults, this state lets the keys pass on to the hot keys; tests fill it in
    // when the trading rules should take a key.
    TradeKeyState trade;
    std::vector<HWND> keepers;  // the windows that keep their keys (the frame's edits and trading area)
    std::vector<TradeKeyDo> done;
    bool wizardShown = false, fullScreen = false;
    int wizardClosed = 0, wizardOpened = 0, floatHidden = 0;
    std::vector<HWND> crosshairsFrom;
    FloatAreaState floatArea;
    WheelState wheel;
    std::vector<WheelResult> wheels;

  private:
    PlainFrame& f_;
};

class CommandsWithoutAFrame : public testing::Test {
  protected:
    // The user path is set before the hot keys are loaded. The block tables are global, so they
    // are emptied both here and in the destructor.
    CommandsWithoutAFrame() : user_(tree_.User()) {
        LoadHotKeys();
        BlockClearAll(true);
    }
    ~CommandsWithoutAFrame() override {
        BlockClearAll(true);
        // A test that stops early may have left the keys held off, which would disturb the tests
        // after it.
        HotKeysBlocked = 0;
    }
    // The key pressed with the focus on a window, as the main window's message hook meets it; whether it was taken.
    bool Press(UINT key, TWinControl* focus) {
        SetFocus(focus->GetHandle());
        // The focus change has to be complete before the key is sent, as the hook decides by the
        // focused window.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == focus->GetHandle(); }));
        MSG msg{};
        msg.hwnd = focus->GetHandle();
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        bool handled = false;
        // The message goes straight to the hook, not through the queue, so the result tells
        // exactly what the hook decided about it.
        hook.Run(msg, handled);
        return handled;
    }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    // The objects below refer to those above them: the trading area to the frame, the commands to
    // both, and the hook to the recorder and the commands. They must stay in this order.
    PlainFrame frame;
    TradeArea trade{frame, ProgramStopDialog()};
    Commands commands{frame, trade};
    HookRecorder side{frame};
    AppMessageHook hook{side, commands};
};

TEST_F(CommandsWithoutAFrame, F12TogglesTheTradingAreaFromThePageAndFromTheArea) {
    EXPECT_TRUE(Press(VK_F12, frame.pagePanel));
    // The second press comes from a control inside the area, so F12 still works when the area it
    // toggles has the focus.
    EXPECT_TRUE(Press(VK_F12, frame.tradeControl));
    EXPECT_EQ(frame.tradeToggles, 2);
}

TEST_F(CommandsWithoutAFrame, F6MakesMyBlockOnceAndShowsItOnANewBoard) {
    // A group for user blocks is set up by hand. The count is raised first, so the new group's id
    // is the count less one: 0 for the first group.
    BlockGroupRecord& group = BlockGroups[BlockGroupCount++];
    memset(&group, 0, sizeof group);
    group.kind = kGroupUser;
    group.groupId = int16_t(BlockGroupCount - 1);
    ASSERT_TRUE(Press(VK_F6, frame.pagePanel));
    // The command must have made the block under this name, since the tables were emptied by the
    // fixture.
    const BlockRecord* mine = BlockFindByName("我的板块");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->kind, kBlockUser);
    EXPECT_EQ(frame.menuRebuilds, 1);
    ASSERT_EQ(frame.page.made.size(), 1u);
    EXPECT_EQ(frame.page.made[0].kind, ViewKind::QuoteBoard);
    EXPECT_EQ(frame.page.made[0].blockShown, mine->blockId);

    // Runs the same command by its number instead of its key. This time the block is found, so
    // neither the block count nor the menu changes, but a new board is still made.
    commands.Execute(38);
    EXPECT_EQ(group.blockCount, 1) << "the same block again";
    EXPECT_EQ(frame.menuRebuilds, 1);
    ASSERT_EQ(frame.page.made.size(), 2u);
    EXPECT_EQ(frame.page.made[1].blockShown, mine->blockId);
}

TEST(CycleOrder, TheCycleStepsFromTheCurrentPeriodOrFromWhereNoneIs) {
    // The order is global and is put back at the end. The checks in between are EXPECTs, which
    // carry on after a failure, so the restoring lines are reached.
    uint8_t savedIds[kChartPeriodCount];
    bool savedShown[kChartPeriodCount];
    memcpy(savedIds, CycleOrderIds, sizeof savedIds);
    memcpy(savedShown, CycleOrderShown, sizeof savedShown);
    // Each pair is a period and whether the cycle shows it. Only 0, 1 and 14 are shown, so
    // forwards the cycle runs 0, 1, 14 and back to 0.
    const std::pair<int, bool> order[] = {{0, true},  {1, true},   {8, false},  {2, false},  {4, false},
                                          {5, false}, {6, false},  {7, false},  {13, false}, {14, true},
                                          {9, false}, {10, false}, {11, false}, {3, false},  {12, false}};
    for (size_t i = 0; i < std::size(order); ++i) {
        CycleOrderIds[i] = uint8_t(order[i].first);
        CycleOrderShown[i] = order[i].second;
    }
    struct Case {
        int current;
        bool forward;
        int next;
    };
    // From 14 forwards the hidden periods 9, 10, 11, 3 and 12 are skipped and the search wraps
    // round to 0. Backwards from 0 it wraps the other way and meets 14 first. With no current
    // period, -1, the search starts at position 0.
    for (const Case& c :
         std::vector<Case>{{0, true, 1}, {1, true, 14}, {14, true, 0}, {0, false, 14}, {14, false, 1}, {-1, true, 0}}) {
        EXPECT_EQ(NextCyclePeriod(c.current, c.forward), c.next) << c.current << (c.forward ? " F8" : " Shift+F8");
    }
    // A period outside the order starts at position 1 forwards (skipping position 0) and 14 backwards.
    CycleOrderIds[2] = 8;
    // Replacing the first id takes period 0 out of the order altogether, although its position is
    // still shown.
    CycleOrderIds[0] = 99;
    CycleOrderShown[0] = true;
    EXPECT_EQ(NextCyclePeriod(0, true), 1);
    // With position 1 hidden as well, the forward search runs on to period 14 at position 9.
    CycleOrderShown[1] = false;
    EXPECT_EQ(NextCyclePeriod(0, true), 14);
    // Backwards the search begins at position 14, which holds the hidden period 12, and goes down
    // to period 14 at position 9.
    EXPECT_EQ(NextCyclePeriod(0, false), 14);
    for (bool& shown : CycleOrderShown) shown = false;
    // With nothing shown the search must end with -1 and not go round for ever.
    EXPECT_EQ(NextCyclePeriod(8, true), -1);
    memcpy(CycleOrderIds, savedIds, sizeof savedIds);
    memcpy(CycleOrderShown, savedShown, sizeof savedShown);
}

TEST_F(CommandsWithoutAFrame, TheMainWindowsItemsShowTheKeysOfTheirCommandsAsBoundNow) {
    commands.UpdateHotkeyCaptions();
    struct Case {
        const char* component;
        bool hint;
        const char* text;
    };
    const std::vector<Case> defaults = {
        {"MenuItem95", false, "全屏显示      CTRL+P"},
        {"N4", false, "全屏显示      CTRL+P"},  // two targets of one command
        {"N31", false, "3分钟     "},           // a command without a key keeps the label and its spaces
        {"N161", false, "信息地雷      "},      // a hidden item is written all the same
        {"ToolButton5", true, "新闻 F9"},
        {"N26", false, "即时新闻      F9"},
    };
    // Looking up a missing component adds an empty text for it, which then differs from the
    // expected one and is reported.
    for (const Case& c : defaults)
        EXPECT_EQ((c.hint ? frame.hints : frame.captions)[c.component], c.text) << c.component;
    size_t hints = 0;
    for (const HotkeyCaptionRow& row : HotkeyCaptionTable()) hints += row.hint ? 1 : 0;
    // The sizes agree only if no component is written twice within the same map, since a second
    // text would replace the first.
    EXPECT_EQ(frame.captions.size() + frame.hints.size(), HotkeyCaptionTable().size()) << "one text per target";
    EXPECT_EQ(frame.hints.size(), hints);

    // A key bound later shows at the next update.
    char key[] = "CTRL+Q";
    // Commands are numbered from 1 and the table from 0, so command 49 is at index 48.
    ParseHotKeyText(HotKeyTable[49 - 1], key);
    commands.UpdateHotkeyCaptions();
    EXPECT_EQ(frame.captions["N161"], "信息地雷      CTRL+Q");
}

TEST_F(CommandsWithoutAFrame, TheHotKeyDialogHoldsTheKeysOffAndOnlyOkRewritesTheCaptions) {
    struct Seen {
        uint8_t hotKeys, modal;
    };
    // The flags are noted while the dialog is up, as they may already be released once EditHotKeys
    // returns.
    std::vector<Seen> seen;
    // The responder holds this by reference, so changing it later changes the next answer.
    TModalResult answer = mrCancel;
    SetModalFormResponder([&](TCustomForm* form) {
        EXPECT_NE(dynamic_cast<TSetHotkeyDlg*>(form), nullptr);
        seen.push_back({HotKeysBlocked, ModalDialogActive});
        return answer;
    });
    commands.EditHotKeys();
    EXPECT_TRUE(frame.captions.empty()) << "cancelled";
    answer = mrOk;
    {
        // Opened from within another dialog, it gives back the outer dialog's hold.
        DialogHold outer;
        commands.EditHotKeys();
        // The inner dialog must put back the value it found, 1, and not simply clear it, or the
        // outer dialog would lose its hold.
        EXPECT_EQ(HotKeysBlocked, 1);
        EXPECT_EQ(ModalDialogActive, 1);
    }
    SetModalFormResponder(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) EXPECT_TRUE(s.hotKeys && s.modal);
    // After OK the captions are written even though no key was changed, so the default F12
    // appears.
    EXPECT_EQ(frame.captions["N37"], "衡舟交易  F12");
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
    EXPECT_TRUE(Press(VK_F12, frame.pagePanel)) << "the keys reach the page again";
}

TEST_F(CommandsWithoutAFrame, TheHelpWindowIsMadeOnceShownAndRemovedByTheNextUse) {
    commands.ToggleHotKeyHelp();
    Thotkeydlg* help = commands.HotKeyHelp();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(help->GetHandle()) != 0; }));
    // The form owns the help window, so one that is still there at the end is deleted along with
    // the form.
    EXPECT_EQ(help->Owner, frame.form);
    // 确定 hides it; the next use shows the same window.
    vxtest::Click(help->Button1->GetHandle(), 20, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !help->Visible; }));
    commands.ToggleHotKeyHelp();
    // The same pointer shows that the hidden window was kept and not made anew.
    EXPECT_EQ(commands.HotKeyHelp(), help);
    EXPECT_TRUE(help->Visible);
    // 自定义快捷键 runs the hot-key dialog.
    int dialogs = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        dialogs += dynamic_cast<TSetHotkeyDlg*>(form) != nullptr;
        return mrCancel;
    });
    vxtest::Click(help->XPButton1->GetHandle(), 20, 10);
    // The click is posted, so the queue is run until the dialog has been asked for.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialogs == 1; }));
    SetModalFormResponder(nullptr);
    // A use while it is shown removes it.
    commands.ToggleHotKeyHelp();
    // The window is gone at this point, so the help pointer from above must not be used any more.
    EXPECT_EQ(commands.HotKeyHelp(), nullptr);
}

TEST_F(CommandsWithoutAFrame, TheManualAndTheFeedbackOpenOnlyWebAndMailAddresses) {
    RecordingOpener opener(tree_.Root() + "/opener");
    ConfigureMgr* settings = ConfigureMgr::Instance();
    commands.OpenManual();
    // The address is handed to another program, whose record may come a little later than the
    // command returns.
    ASSERT_TRUE(opener.WaitCalls(1));
    EXPECT_EQ(opener.LastTarget(), "http://127.0.0.1:8088/help/manual.htm") << "no browser program: the address";
    commands.WriteFeedback();
    // The count runs from the start of the test, so 2 means the manual's call and this one.
    ASSERT_TRUE(opener.WaitCalls(2));
    EXPECT_EQ(opener.LastTarget(), "mailto:support@localhost");

    struct Case {
        const char* key;
        const char* address;
        const char* message;
    };
    // These addresses name local files, a script and a plain path. For each the command must show
    // its message and start no program; the manual and the feedback differ only in the wording.
    for (const Case& c : std::vector<Case>{{"ManualURL", "file:///etc/passwd", "无法启动浏览器。  "},
                                           {"ManualURL", "javascript:alert(1)", "无法启动浏览器。  "},
                                           {"MailURL", "file:///bin/sh", "无法启动邮件编辑程序。  "},
                                           {"MailURL", "/bin/sh", "无法启动邮件编辑程序。  "}}) {
        settings->WriteString(CFG_USERSETTING, "Help", c.key, c.address);
        // A fresh recorder in each round starts counting at zero, so one box per address can be
        // checked.
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        if (std::string(c.key) == "ManualURL")
            commands.OpenManual();
        else
            commands.WriteFeedback();
        ASSERT_EQ(boxes.Count(), 1u) << c.address;
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.message);
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        EXPECT_TRUE(boxes.Asked()[0].type & MB_TOPMOST);
    }
    // A program started by mistake would report a little later, so there is a short wait before
    // the calls are counted.
    vxtest::PumpFor(100);
    EXPECT_EQ(opener.Calls().size(), 2u) << "nothing else was handed on";
    settings->WriteString(CFG_USERSETTING, "Help", "ManualURL", "https://127.0.0.1/m");
    settings->WriteString(CFG_USERSETTING, "Help", "MailURL", "https://127.0.0.1/f");
}

TEST_F(CommandsWithoutAFrame, WithoutABrowserOrAMailProgramTheManualAndTheFeedbackSaySo) {
    // xdg-open is there, but no program takes the address: it ends with its "no program" status.
    RecordingOpener refusing(tree_.Root() + "/refusing", 3);
    // The answers are set beforehand, because a message box does not return to the test until it
    // has been answered.
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    boxes.Answer(IDOK);
    commands.OpenManual();
    commands.WriteFeedback();
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "无法启动浏览器。  ");
    EXPECT_EQ(boxes.Asked()[1].textGbk, "无法启动邮件编辑程序。  ");
    // Both addresses did reach the opener, so the messages come from its exit status and not from
    // a failure to start it.
    EXPECT_EQ(refusing.Calls().size(), 2u);
}

TEST_F(CommandsWithoutAFrame, TheHelpMenuFollowsItsSettings) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    using Items = std::vector<bool>;
    // Gathers the flags in menu order, so one comparison covers the whole menu and a failure
    // prints all of it.
    auto items = [] {
        HelpMenuItems m;
        ApplyHelpSettings(m);
        return Items{m.manual,          m.faq,           m.hotKeys,  m.firstSeparator, m.disclaimer, m.userInfo,
                     m.secondSeparator, m.onlineSupport, m.feedback, m.about};
    };
    EXPECT_EQ(items(), (Items{1, 0, 1, 1, 1, 1, 1, 1, 1, 1})) << "no settings: all but the FAQ";
    settings->WriteInt(CFG_USERSETTING, "Help", "ShowDisclaimer", 0);
    settings->WriteInt(CFG_USERSETTING, "Help", "ShowUserInfo", 0);
    // With both notices hidden, the two separators around them would stand together, so they go as
    // well.
    EXPECT_EQ(items(), (Items{1, 0, 1, 0, 0, 0, 0, 1, 1, 1})) << "no notices: no separators";
    settings->WriteInt(CFG_USERSETTING, "Help", "ShowManual", 0);
    settings->WriteInt(CFG_USERSETTING, "Help", "ShowHotkey", 0);
    settings->WriteInt(CFG_USERSETTING, "Help", "ShowUserInfo", 1);
    // The user information alone brings back the second separator only: the manual and the hot
    // keys are hidden, so nothing stands above it to be separated from.
    EXPECT_EQ(items(), (Items{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
    settings->WriteInt(CFG_USERSETTING, "Parameter", "OlInfoAndQk", 1);
    // The hot keys are back although ShowHotkey is still 0, and the feedback is gone without a
    // setting of its own.
    EXPECT_EQ(items(), (Items{0, 0, 1, 1, 0, 1, 0, 0, 0, 0})) << "the reduced menu reads no Show key";

    const InfoTexts defaults = LoadInfoTexts();
    EXPECT_EQ(defaults.company, "衡舟数据公司");
    EXPECT_FALSE(defaults.onlySpeculation);
    settings->WriteString(CFG_USERSETTING, "UserInfo", "telephone", "电话: 123");
    settings->WriteString(CFG_USERSETTING, "Trade", "HelpURL", "https://127.0.0.1/h");
    settings->WriteInt(CFG_USERSETTING, "Trade", "OnlySpeculation", 1);
    // The texts are read again for this second copy; the first one keeps the values from before
    // the settings were written.
    const InfoTexts set = LoadInfoTexts();
    EXPECT_EQ(set.telephone, "电话: 123");
    EXPECT_EQ(set.helpAddress, "https://127.0.0.1/h");
    EXPECT_TRUE(set.onlySpeculation);
}

// Adds an edit to the page and sends whole messages of different kinds through the hook, where the
// base fixture sends only key presses.
class MessageHook : public CommandsWithoutAFrame {
  protected:
    MessageHook() {
        edit->SetBounds(200, 10, 100, 24);
        // The parent has to be set before the handle is asked for below, since a child control
        // can't make its window without one.
        edit->Parent = frame.pagePanel;
        // These two windows keep their keys: the edit on the page and the control in the trading
        // area.
        side.keepers = {edit->GetHandle(), frame.tradeControl->GetHandle()};
    }
    // The message as it leaves the queue with the focus on a window; whether the hook consumed it.
    bool Run(UINT message, WPARAM w, TWinControl* focus, LPARAM l = 0) {
        SetFocus(focus->GetHandle());
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == focus->GetHandle(); }));
        return Send(message, w, focus->GetHandle(), l);
    }
    // The same without moving the focus.
    bool Send(UINT message, WPARAM w, HWND hwnd, LPARAM l = 0) {
        MSG msg{};
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = w;
        msg.lParam = l;
        bool handled = false;
        hook.Run(msg, handled);
        // False means that the message would go on to its window in the usual way.
        return handled;
    }
    TEdit* edit = new TEdit(frame.form);
};

TEST_F(MessageHook, KeysGoToTheTradingRulesThenTheHotKeysUnlessAnEditOrTheAreaKeepsThem) {
    frame.page.kind = ViewKind::KLine;
    struct Case {
        const char* what;
        UINT key;
        TWinControl* focus;
        bool tradeTakes;  // the quick-order panel's blocking takes every key off the page
        bool handled;
        int toggles;  // F12's command ran
    };
    // F12 works wherever the focus is, while Home in an edit or in the area is left to the
    // control. In the last row the trading rules take the key first, so F12's command must not
    // run.
    const Case cases[] = {
        {"F12 in an edit", VK_F12, edit, false, true, 1},
        {"F12 in the area", VK_F12, frame.tradeControl, false, true, 1},
        {"Home in an edit", VK_HOME, edit, false, false, 0},
        {"Home in the area", VK_HOME, frame.tradeControl, false, false, 0},
        {"Home on the page", VK_HOME, frame.pagePanel, false, true, 0},
        {"a letter without a hot key", 'Q', frame.pagePanel, false, false, 0},
        {"F12 blocked by the quick-order panel", VK_F12, frame.pagePanel, true, true, 0},
    };
    for (const Case& c : cases) {
        // Starting from a fresh state keeps one row's settings from leaking into the next.
        side.trade = TradeKeyState{};
        if (c.tradeTakes) {
            side.trade.mode = 2;
            side.trade.page = TradingPage::Trade;
            side.trade.blockQuoteKeys = true;
        }
        side.done.clear();
        frame.tradeToggles = 0;
        EXPECT_EQ(Run(WM_KEYDOWN, c.key, c.focus), c.handled) << c.what;
        EXPECT_EQ(frame.tradeToggles, c.toggles) << c.what;
        // One recorded action means that the trading rules dealt with the key. In the other rows
        // they must have recorded nothing.
        EXPECT_EQ(side.done.size(), c.tradeTakes ? 1u : 0u) << c.what;
    }
}

TEST_F(MessageHook, AConsumedKeyClosesTheWizardAndHeldOffHotKeysDoNothing) {
    side.wizardShown = true;
    EXPECT_TRUE(Run(WM_KEYDOWN, VK_F12, frame.pagePanel));
    // The recorder only counts this and leaves wizardShown true, so the next key still meets an
    // open wizard.
    EXPECT_EQ(side.wizardClosed, 1);
    EXPECT_FALSE(Run(WM_KEYDOWN, 'Q', frame.pagePanel));
    EXPECT_EQ(side.wizardClosed, 1) << "a key nobody takes leaves the wizard open";
    HotKeysBlocked = 1;
    EXPECT_FALSE(Run(WM_KEYDOWN, VK_F12, frame.pagePanel));
    // Keys pressed with Alt arrive as WM_SYSKEYDOWN, so the hold has to cover that message too.
    EXPECT_FALSE(Run(WM_SYSKEYDOWN, VK_F12, frame.pagePanel));
    HotKeysBlocked = 0;
    // The one toggle is from the first key press; the two presses during the hold added none.
    EXPECT_EQ(frame.tradeToggles, 1);
    // An order key held down arrives repeated: the rules see it so and press nothing.
    side.trade = TradeKeyState{};
    side.trade.mode = 1;
    side.trade.page = TradingPage::Trade;
    side.trade.inPanel7 = side.trade.inPanelB = side.trade.inButtons = true;
    side.trade.focus = TradeCtl::XPButton32;
    side.done.clear();
    EXPECT_TRUE(Run(WM_KEYDOWN, '1', frame.tradeControl));
    // Bit 30 of a key message's lParam is set when the key was already down, which is how a held
    // key is told from a new press.
    EXPECT_TRUE(Run(WM_KEYDOWN, '1', frame.tradeControl, LPARAM(1) << 30));
    // Both messages were handled, but only the first pressed the button. Without the difference,
    // holding the key down would press it again and again.
    EXPECT_EQ(side.done, (std::vector<TradeKeyDo>{TradeKeyDo::Press, TradeKeyDo::Consume}));
    // Under a modal dialog the main window takes no input: the queued order key is swallowed, no hot key runs.
    EnableWindow(frame.Handle(), FALSE);
    side.done.clear();
    // Send is used here because the disabled frame should not be asked to take the focus again.
    EXPECT_TRUE(Send(WM_KEYDOWN, '1', frame.tradeControl->GetHandle()));
    EXPECT_FALSE(Send(WM_KEYDOWN, VK_F12, frame.pagePanel->GetHandle()));
    // The frame is enabled again before the results are checked.
    EnableWindow(frame.Handle(), TRUE);
    EXPECT_EQ(side.done, (std::vector<TradeKeyDo>{TradeKeyDo::Consume}));
    EXPECT_EQ(frame.tradeToggles, 1);
}

TEST_F(MessageHook, CharactersOpenTheWizardOutsideEditsAndEnterAndEscAreConsumed) {
    struct Case {
        const char* what;
        WPARAM c;
        TWinControl* focus;
        bool handled;
        int openings;
    };
    // On the page a digit opens the wizard, Enter and Esc are consumed without opening it, and a
    // blank passes through. In an edit or the area the characters belong to the control.
    const Case cases[] = {{"a digit on the page", '6', frame.pagePanel, true, 1},
                          {"Enter", '\r', frame.pagePanel, true, 0},
                          {"Esc", 0x1b, frame.pagePanel, true, 0},
                          {"a blank", ' ', frame.pagePanel, false, 0},
                          {"a digit in an edit", '6', edit, false, 0},
                          {"a digit in the area", '6', frame.tradeControl, false, 0},
                          {"Enter in an edit", '\r', edit, false, 0}};
    for (const Case& c : cases) {
        side.wizardOpened = 0;
        EXPECT_EQ(Run(WM_CHAR, c.c, c.focus), c.handled) << c.what;
        EXPECT_EQ(side.wizardOpened, c.openings) << c.what;
    }
    side.wizardShown = true;
    side.wizardOpened = 0;
    // With the wizard open the character must pass through, so that the wizard's own input can
    // receive it.
    EXPECT_FALSE(Run(WM_CHAR, '6', frame.pagePanel)) << "the wizard already open";
    EXPECT_EQ(side.wizardOpened, 0);
}

TEST_F(MessageHook, SystemCommandsLeaveFullScreenFirstAndTheScreenSaverWaits) {
    side.fullScreen = true;
    EXPECT_FALSE(Run(WM_SYSCOMMAND, SC_MOVE, frame.pagePanel));
    EXPECT_TRUE(side.fullScreen);
    // The command is not consumed: full screen is left first and the window is then minimised in
    // the usual way. A move, just above, leaves full screen as it is.
    EXPECT_FALSE(Run(WM_SYSCOMMAND, SC_MINIMIZE, frame.pagePanel));
    EXPECT_FALSE(side.fullScreen);
    // Consuming the message is what keeps the screen saver from starting.
    EXPECT_TRUE(Run(WM_SYSCOMMAND, SC_SCREENSAVE, frame.pagePanel));
}

TEST_F(MessageHook, MouseMovesClearOtherCrosshairsAndAClickElsewhereHidesAFloatingArea) {
    EXPECT_FALSE(Run(WM_MOUSEMOVE, 0, frame.pagePanel));
    EXPECT_EQ(side.crosshairsFrom, std::vector<HWND>{frame.pagePanel->GetHandle()});
    struct Case {
        FloatAreaState s;
        bool hides;
    };
    // The first row meets all the conditions for hiding. Each row after it changes one value,
    // which shows that this condition alone is enough to keep the area.
    const Case cases[] = {{{true, true, false, false, true}, true},
                          {{false, true, false, false, true}, false},   // FloatUIAutoHide 0
                          {{true, true, true, false, true}, false},     // docked
                          {{true, true, false, true, true}, false},     // a click in the area
                          {{true, false, false, false, true}, false},   // hidden already
                          {{true, true, false, false, false}, false}};  // another window
    for (size_t i = 0; i < std::size(cases); ++i) {
        side.floatArea = cases[i].s;
        side.floatHidden = 0;
        // Even rows use the left button and odd ones the right. The click itself is not consumed,
        // whether or not the area hides.
        EXPECT_FALSE(Run(i % 2 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, frame.pagePanel));
        EXPECT_EQ(side.floatHidden, cases[i].hides ? 1 : 0) << i;
    }
}

// The rule takes a state and a wheel movement and returns a decision, so it is tested without any
// window or frame.
TEST(WheelRule, PriceEditsStepChartsPageAndBoardsScrollByTheirMode) {
    struct Case {
        const char* what;
        WheelState s;
        int delta;
        WheelDo action;
        UINT key;
        bool handled;
    };
    // Builds a state in which the main window or a cell is active; the cases below change only
    // what they are about.
    auto view = [](WheelView v, bool browsing = false, int32_t modes = 0, uint32_t property = 0) {
        WheelState s;
        s.mainOrCellActive = true;
        s.view = v;
        s.browsing = browsing;
        s.chartModes = modes;
        s.boardProperty = property;
        return s;
    };
    // The last two start as a K-line view that would scroll, so it is the one changed flag that
    // makes the rule pass the wheel on.
    WheelState priceA, priceB, inArea = view(WheelView::KLine), inactive = view(WheelView::KLine);
    priceA.focus = WheelFocus::PriceA;
    priceB.focus = WheelFocus::PriceB;
    inArea.focusInTradeArea = true;
    inactive.mainOrCellActive = false;
    // The two mode bits act differently: a K-line passes the wheel on for both 2 and 4, a trend
    // only for 4. A board steps by rows unless 0x80 or 0x100 is set, and then it gets the page
    // keys. A movement of -240, two notches, gives the same key as one notch.
    const Case cases[] = {
        {"panel A's price up", priceA, 120, WheelDo::StepPriceA, 0, false},
        {"panel B's price down", priceB, -120, WheelDo::StepPriceB, 0, false},
        {"a K-line up", view(WheelView::KLine), 120, WheelDo::ChartKeys, VK_PRIOR, true},
        {"a K-line down", view(WheelView::KLine), -240, WheelDo::ChartKeys, VK_NEXT, true},
        {"a K-line browsing its deals", view(WheelView::KLine, true), 120, WheelDo::Pass, 0, false},
        {"a K-line showing its deal list", view(WheelView::KLine, false, 2), 120, WheelDo::Pass, 0, false},
        {"a K-line showing price-volume", view(WheelView::KLine, false, 4), 120, WheelDo::Pass, 0, false},
        {"a trend with its deal list", view(WheelView::Trend, false, 2), 120, WheelDo::ChartKeys, VK_PRIOR, true},
        {"a trend showing price-volume", view(WheelView::Trend, false, 4), 120, WheelDo::Pass, 0, false},
        {"a trend browsing", view(WheelView::Trend, true), 120, WheelDo::Pass, 0, false},
        {"a board by rows", view(WheelView::QuoteBoard), -120, WheelDo::BoardKeys, VK_DOWN, true},
        {"a board by pages", view(WheelView::QuoteBoard, false, 0, 0x80), -120, WheelDo::BoardKeys, VK_NEXT, true},
        {"a board by contracts", view(WheelView::QuoteBoard, false, 0, 0x100), 120, WheelDo::BoardKeys, VK_PRIOR, true},
        {"another view", view(WheelView::Other), 120, WheelDo::Pass, 0, false},
        {"the focus in the area", inArea, 120, WheelDo::Pass, 0, false},
        {"another window active", inactive, 120, WheelDo::Pass, 0, false},
    };
    for (const Case& c : cases) {
        const WheelResult r = WheelRule(c.s, c.delta);
        // The actions are compared as numbers so that a failure prints readable values.
        EXPECT_EQ(int(r.action), int(c.action)) << c.what;
        EXPECT_EQ(r.key, c.key) << c.what;
        EXPECT_EQ(r.handled, c.handled) << c.what;
        // The step has a meaning only for the price edits. It is the direction alone, 1 for up and
        // -1 for down.
        if (c.action == WheelDo::StepPriceA || c.action == WheelDo::StepPriceB) {
            EXPECT_EQ(r.step, c.delta > 0 ? 1 : -1) << c.what;
        }
    }
}

}  // namespace

// The pump after a view switch: it runs what the queue holds until half a second of the clock has passed, and a
// command that tries to pump again from inside it is refused; without an active cell nothing pumps at all.
LRESULT CALLBACK PumpProbe(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// The window procedure is a plain function, so it shares this record with the test. The two flags
// start at the opposite of what is expected, so a message that is not handled makes the test fail.
struct PumpRun {
    Commands* commands = nullptr;
    vxtest::TestClock* clock = nullptr;
    bool nested = true, pumpingInside = false;
    int handled = 0;
};
PumpRun Probe;
LRESULT CALLBACK PumpProbe(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER) {
        ++Probe.handled;
        // Tries to pump from inside a message that the pump itself is running; the answer must be
        // false.
        Probe.nested = Probe.commands->PumpAfterSwitch();
        // The clock moves only when told. At 499 milliseconds the half second is not yet over, so
        // the message posted next must still be run.
        Probe.clock->Advance(499);
        PostMessageA(hwnd, WM_USER + 1, 0, 0);
    } else if (msg == WM_USER + 1) {
        ++Probe.handled;
        Probe.pumpingInside = Probe.commands->Pumping();
        // The last millisecond makes 500, which lets the pump end. Without it the clock would
        // stand still.
        Probe.clock->Advance(1);
    }
    return DefWindowProcA(hwnd, msg, w, l);
}

TEST_F(CommandsWithoutAFrame, TheSwitchPumpRunsTheQueueForHalfASecondAndRefusesToNest) {
    vxtest::TestClock clock(2024, 3, 12, 10, 0, 0);
    // No active cell: the recall and the indicator choice return at once, with the clock standing still.
    commands.RecallHistory(nullptr);
    // If either command did start pumping, it would not come back, as nothing here moves the clock
    // on.
    commands.ChooseIndicator("MA");
    EXPECT_FALSE(commands.Pumping());

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PumpProbe;
    wc.lpszClassName = "VxPumpProbe";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "VxPumpProbe", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The record must be filled before the pump runs, because the first message already uses both
    // pointers.
    Probe = PumpRun{&commands, &clock};
    PostMessageA(window, WM_USER, 0, 0);
    EXPECT_TRUE(commands.PumpAfterSwitch());
    // Both messages ran: the one posted here and the one posted from inside its handler.
    EXPECT_EQ(Probe.handled, 2);
    EXPECT_FALSE(Probe.nested);
    EXPECT_TRUE(Probe.pumpingInside) << "the second message came before the half second was up";
    // The pumping flag has to be cleared afterwards, or the next switch would be refused as a
    // nested one.
    EXPECT_FALSE(commands.Pumping());
    // The window goes before the commands and the clock do, since its procedure reaches them
    // through the global record.
    DestroyWindow(window);
}
