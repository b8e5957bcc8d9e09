// The main frame form: its component table and bound events, creation up to the login, the close question and
// shutdown's order and files, full screen, the reaction to a size change, the view tool groups and the hints.
#include "mainframe/tmframe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/table_defs.h"
#include "charts/chart_services.h"
#include "charts/line_object.h"
#include "charts/line_tool_box.h"
#include "charts/line_tool_host.h"
#include "charts/trend_form.h"
#include "commands/hot_key_captions.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/tool_tip.h"
#include "core/config_manager.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "info/alarm_engine.h"
#include "info/alarm_window.h"
#include "info/alarm_windows.h"
#include "mainframe/frame_chart_host.h"
#include "mainframe/frame_chart_links.h"
#include "mainframe/frame_page.h"
#include "mainframe/frame_subscription.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "marketdata/blocks.h"
#include "net/esock_wnd.h"
#include "net/ranking_delivery.h"
#include "options/tboard_table_defs.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/shell_page_fake.h"
#include "trading/position_book.h"
#include "trading/trade_area.h"
#include "trading/order_scripts.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trader_api.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "tests/shared/watched_subscription.h"
#include "vcl/application.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/menus.h"
#include "vcl/toolbar.h"
#include "views/mv_main.h"
#include "views/view_dialogs.h"
#include "views/view_services.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// A bound broker library as far as the close reads it: the account id, and the session's end recorded.
std::vector<std::string>* FinalizeOrder = nullptr;
// The entries are lambdas without captures, since the table holds plain function pointers; the
// caller's vector is therefore reached through the global FinalizeOrder. With a null order the
// session's end goes unrecorded.
void BindAccountLibrary(std::vector<std::string>* order) {
    FinalizeOrder = order;
    TraderApi = {};
    TraderApi.TradeInitialize = [](HWND, UINT, int, const char*, const char*, const char*, const char*) { return 0; };
    TraderApi.GetInvestor = [](char*, char* id, void*) {
        // The id also names the account's folder: the shutdown tests look for
        // VexaUser/8001/Consign.ini.
        strcpy(id, "8001");
        return 0;
    };
    TraderApi.TradeFinalize = [] {
        if (FinalizeOrder) FinalizeOrder->push_back("trading");
        return 0;
    };
}

// A page of cells whose kinds the test sets; records its saves.
class TestPage : public vxtest::FakeShellPage {
  public:
    std::string name;
    // One entry is one cell, so the vector's size is the page's cell count and a test lays out a
    // page by assigning it.
    std::vector<ViewKind> kinds{ViewKind::QuoteBoard};
    int saves = 0;
    int CellCount() const override { return int(kinds.size()); }
    bool CellHasView(int cell) const override { return kinds[cell] != ViewKind::Blank; }
    ViewKind CellViewKind(int cell) const override { return kinds[cell]; }
    STKPTR CellInstrument(int) const override { return STKPTR(255, 255, 0xFFFF); }
    void ViewCommand(int, ::ViewCommand, const STKPTR&, int32_t, int32_t) override {}
    const char* PageName() const override { return name.c_str(); }
    void SavePage(int) override { ++saves; }
    HWND ActiveCellWindow() const override { return cell; }
    HWND cell = nullptr;
};

// A runtime tree as the user folder, a login form that answers at once, and the frame built on them.
class Frame : public testing::Test {
  protected:
    Frame() : user_(tree_.User()) {
        // The shipped settings and the system indicator store, as the program folder's cfg holds them.
        std::filesystem::copy(
            vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    // Some tests also call this by hand between two frames and then set frame_ to null, because
    // GoogleTest runs it once more at the end. TraderApi and FinalizeOrder are globals, the latter
    // pointing into a test's own stack, so both are cleared.
    void TearDown() override {
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
        TraderApi = {};
        FinalizeOrder = nullptr;
    }
    // The login runs inside the constructor, so its answer is installed first; 1 is an accepted
    // login and 2 a cancelled one. An earlier frame is not released here: the caller must have
    // closed it, or frame_ loses it.
    TMFrame* Make(int loginResult = 1) {
        vxtest::AnswerLoginForm(loginResult);
        frame_ = new TMFrame(nullptr);
        return frame_;
    }
    // Reads the file itself and not ConfigureMgr, so a test sees what was written to disk. A
    // missing key gives an empty string, and text beyond 199 bytes is cut.
    std::string Setting(const char* key) {
        char text[200] = {};
        GetPrivateProfileStringA("Parameter", key, "", text, sizeof text, (tree_.User() + "/Setting.ini").c_str());
        return text;
    }
    // The status bar's menu, opened by a right click, with its full-screen item chosen.
    void ChooseFullScreen() {
        // The state before the click is kept so that one helper serves entering and leaving. A
        // failed ASSERT returns only from this function, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        const bool before = frame_->MenuItem95->Checked;
        vxtest::PopupMenus menus;
        // The choice has to be waiting before the click opens the menu.
        menus.Choose(frame_->N4->GetCommand());
        vxtest::Click(frame_->Panel2->Handle, 10, 5, 2);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->MenuItem95->Checked != before; }));
    }
    // The close command the window manager and the menu bar's close button send.
    void AskToClose() { PostMessageA(frame_->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); }

    // Declared first because user_ is constructed from it and must also be destroyed before it.
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

}  // namespace

TEST(FrameTable, EveryComponentOnceWithItsParentBeforeItAndTheMenusInTheirOrder) {
    const auto& table = FrameComponentTable();
    std::set<std::string> seen;
    int named = 0;
    // Walks the rows in table order, which is the order that counts: a row's parent must have been
    // seen in an earlier row, so moving a row up can break the check.
    for (const FrameComponentRow& row : table) {
        EXPECT_TRUE(seen.insert(row.name).second) << row.name;
        // An empty parent name marks a row that hangs on no other row.
        if (*row.parent) {
            EXPECT_TRUE(seen.count(row.parent)) << row.name << " before " << row.parent;
        }
        // Rows flagged kUnnamed still need a unique name in the table but are left out of the 564.
        if (!(row.flags & kUnnamed)) ++named;
    }
    EXPECT_EQ(named, 564);
    std::vector<std::string> top;
    for (const FrameComponentRow& row : table)
        if (std::string(row.parent) == "MainMenu1") top.push_back(row.name);
    EXPECT_EQ(top, (std::vector<std::string>{"N1", "N7", "MenuItem117", "N70", "N18", "N2", "N92", "N91", "N90", "N50",
                                             "N93", "N25", "MenuItem142", "MenuItem143", "MenuItem166"}));
}

TEST_F(Frame, EveryShellEventOfTheTableIsBoundOnceAndNoOtherIs) {
    Make();
    std::set<std::string> shell;
    for (const FrameHandlerBlock* block : FrameHandlerBlocks())
        for (const FrameHandler& h : *block) EXPECT_TRUE(shell.insert(h.name).second) << h.name << " in two blocks";
    // The blocks of the form's files, the command and chart handlers among them.
    for (const char* handler : {"FormCreate", "ToolButton5Click", "CycleClick", "MenuItem144Click", "LineBtnClick"})
        EXPECT_TRUE(shell.count(handler)) << handler;
    // A multiset, so an event bound twice counts 2 and fails the comparison with 1.
    std::multiset<std::string> bound;
    for (const FrameBinding& b : frame_->Bindings()) {
        EXPECT_TRUE(shell.count(b.handler)) << b.handler;
        bound.insert(b.component + "." + b.event + "=" + b.handler);
    }
    // Splits a row's events at the blanks and looks each pair up under its component. For N4 with
    // Click=MenuItem95Click the key is N4.Click=MenuItem95Click and the handler MenuItem95Click;
    // it must be bound once if a block has that handler and not at all otherwise.
    auto expectEvents = [&](const std::string& component, const std::string& events) {
        size_t at = 0;
        while (at < events.size()) {
            size_t end = events.find(' ', at);
            std::string pair = events.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? events.size() : end + 1;
            std::string handler = pair.substr(pair.find('=') + 1);
            std::string key = component + "." + pair;
            EXPECT_EQ(bound.count(key), shell.count(handler) ? 1u : 0u) << key;
        }
    };
    // The form's own events stand outside the component table, in kFrameFormEvents, and are bound
    // under the name TMFrame.
    expectEvents("TMFrame", kFrameFormEvents);
    for (const FrameComponentRow& row : FrameComponentTable()) expectEvents(row.name, row.events);
    // Both full-screen items run one handler; the timers are the shell's.
    EXPECT_EQ(bound.count("N4.Click=MenuItem95Click"), 1u);
    EXPECT_EQ(bound.count("Timer1.OnTimer=Timer1Timer"), 1u);
}

// Every handler the component table names has its block.
TEST(FrameTable, EveryHandlerOfTheTableHasItsBlock) {
    std::set<std::string> shell;
    for (const FrameHandlerBlock* block : FrameHandlerBlocks())
        for (const FrameHandler& h : *block) shell.insert(h.name);
    std::set<std::string> unbound;
    // Takes the same blank-separated pairs apart. For A=X B=Y the first round ends at position 3
    // and goes on at 4; the second finds no blank, takes the rest and sets at to the length, 7,
    // which ends the loop.
    auto collect = [&](const std::string& events) {
        size_t at = 0;
        while (at < events.size()) {
            size_t end = events.find(' ', at);
            std::string pair = events.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? events.size() : end + 1;
            std::string handler = pair.substr(pair.find('=') + 1);
            if (!handler.empty() && !shell.count(handler)) unbound.insert(handler);
        }
    };
    collect(kFrameFormEvents);
    for (const FrameComponentRow& row : FrameComponentTable()) collect(row.events);
    // Compared as whole lists so that a failure prints the names that lack a block.
    EXPECT_EQ(std::vector<std::string>(unbound.begin(), unbound.end()), std::vector<std::string>{});
}

// Every item and button the hot-key captions name is one of the form's, of the kind its row writes; the form shows
// the keys from its creation.
TEST_F(Frame, TheHotKeyCaptionsReachTheFormsItemsAndButtons) {
    // The keys are loaded before the form is made, since creation writes them into the captions
    // and hints.
    LoadHotKeys();
    Make();
    for (const HotkeyCaptionRow& row : HotkeyCaptionTable()) {
        TComponent* c = frame_->FindFrameComponent(row.component);
        // A row with hint set belongs to a tool button, the others to menu items. dynamic_cast of
        // null gives null, so a null from the lookup fails here too.
        if (row.hint)
            EXPECT_NE(dynamic_cast<TToolButton*>(c), nullptr) << row.component;
        else
            EXPECT_NE(dynamic_cast<TMenuItem*>(c), nullptr) << row.component;
    }
    EXPECT_EQ(std::string(AnsiString(frame_->MenuItem95->Caption).c_str()), "全屏显示      CTRL+P");
    EXPECT_EQ(std::string(AnsiString(frame_->ToolButton5->Hint).c_str()), "新闻 F9");
}

// The help menu and the information panel follow the deployment's settings from the creation on.
TEST_F(Frame, CreationTailorsTheHelpMenuAndTheInformationTexts) {
    // All four settings are written before Make, because creation is what reads them.
    ConfigureMgr* settings = ConfigureMgr::Instance();
    settings->WriteInt(CFG_USERSETTING, "Parameter", "OlInfoAndQk", 1);
    settings->WriteInt(CFG_USERSETTING, "Help", "ShowHotkey", 0);
    settings->WriteString(CFG_USERSETTING, "UserInfo", "company", "某期货公司");
    settings->WriteInt(CFG_USERSETTING, "Trade", "OnlySpeculation", 1);
    Make();
    std::vector<std::string> shown;
    // Gathers the visible items in menu order, so the comparison checks the order as well as the
    // choice.
    for (int i = 0; i < frame_->MenuItem166->Count; ++i)
        if (frame_->MenuItem166->Items[i]->Visible)
            shown.push_back(AnsiString(frame_->MenuItem166->Items[i]->Name).c_str());
    EXPECT_EQ(shown, (std::vector<std::string>{"N47", "N62", "MenuItem170"}));
    EXPECT_EQ(std::string(AnsiString(frame_->Label32->Caption).c_str()), "某期货公司");
    EXPECT_EQ(std::string(AnsiString(frame_->Label35->Caption).c_str()), "电话: 400-820-0000");
    EXPECT_FALSE(frame_->ComboBoxHedge->Visible);
    EXPECT_FALSE(frame_->ComboBoxHedge2->Visible);
}

TEST_F(Frame, CreationReadsTheTradingHeightTheMenuCaptionTheTitleAndTheSupportMode) {
    struct Case {
        const char* wndHeight;
        const char* menuItem;  // null: no key
        int supportMode;
        int expectedHeight;
        const char* expectedMenu;
        bool supportVisible;
        const char* supportCaption;
    };
    // A height of 100 is raised to 218, 400 stays as it is, and a missing one gives 218 as well.
    // An absent or empty MenuItem yields 交易. The first case relies on no MenuItem having been
    // written, so it has to stay ahead of the others, which share the same settings file.
    for (const Case& c : std::vector<Case>{{"100", nullptr, 3, 218, "交易", false, nullptr},
                                           {"400", "", 1, 400, "交易", true, "在线支持(&Q)"},
                                           {"", "期货交易", 2, 218, "期货交易", true, "衡舟论坛(&Q)"}}) {
        if (*c.wndHeight) WritePrivateProfileStringA("UI", "WndHeight", c.wndHeight, "..\\..\\VexaUser\\Consign.ini");
        if (c.menuItem) WritePrivateProfileStringA("TMenu", "MenuItem", c.menuItem, "..\\cfg\\usersetting.ini");
        OnlineSrvMode = c.supportMode;
        Make();
        EXPECT_EQ(frame_->Panel7->Height, c.expectedHeight) << c.wndHeight;
        EXPECT_STREQ(frame_->MenuItem142->GetCaption().c_str(), c.expectedMenu);
        EXPECT_EQ(frame_->N64->Visible, c.supportVisible);
        if (c.supportCaption) {
            EXPECT_STREQ(frame_->N64->GetCaption().c_str(), c.supportCaption);
        }
        // Closes this round's frame by hand; frame_ is then cleared so that the fixture's own
        // TearDown does not close it a second time.
        TearDown();
        frame_ = nullptr;
        // A null value deletes the key. Without this the third case would find a height left by
        // the second, and not a missing one.
        WritePrivateProfileStringA("UI", "WndHeight", nullptr, "..\\..\\VexaUser\\Consign.ini");
    }
    OnlineSrvMode = 3;
}

TEST_F(Frame, ThePositionBooksLinesJoinTheSubscription) {
    Make();
    TestPage page;
    frame_->Page = &page;
    vxtest::WatchedSubscription subscription;
    subscription.Mark(*frame_, true);
    TradeStores& stores = frame_->Trade->Stores();
    CContractInfo contract{};
    strcpy(contract.code, "cu2405");
    stores.contracts.Add(contract);
    Trade_Lite trade{};
    strcpy(trade.code, "cu2405");
    trade.direction = '0';
    trade.offsetFlag = '0';
    trade.hedgeFlag = '1';
    trade.volume = 2;
    trade.price = 70000;
    frame_->Trade->Book().Update(trade);
    ASSERT_EQ(stores.positions.GetCount(), 1);
    EXPECT_TRUE(subscription.Sent()) << "a new line renews the subscription";

    InvestorPosition_Lite line = stores.positions.GetItems()[0];
    // stkptr holds the market in its lowest bits and the index from bit 16 up: 3 | 7 << 16 is
    // 458755 and reads back as 3/7, and the next value, 786433, as 1/12.
    line.stkptr = 3u | 7u << 16;
    stores.positions.SetAt(0, line);
    line.stkptr = 1u | 12u << 16;
    stores.positions.Add(line);
    std::vector<std::string> instruments;
    for (const STKPTR& p : FrameSubscriptionSources(*frame_).PositionInstruments())
        instruments.push_back(std::to_string(p.market) + "/" + std::to_string(p.index));
    EXPECT_EQ(instruments, (std::vector<std::string>{"3/7", "1/12"}));
}

TEST_F(Frame, TheIndicatorPanelIsTheTitleWidthPlus51AndRankingsGoToThePrivateTempFolder) {
    Make();
    EXPECT_EQ(frame_->Shell->TitleText, "衡舟");
    // The shipped title adds its own width to the 51, so only a lower bound is tested here; the
    // empty title below brings the panel to exactly 0 + 51.
    EXPECT_GT(frame_->Panel5->Width, 51 + 10);
    EXPECT_NE(std::string(TempFolder).find("VexaUser"), std::string::npos) << TempFolder;
    TearDown();
    frame_ = nullptr;
    WritePrivateProfileStringA("AppTitle", "Title1", "", "..\\cfg\\usersetting.ini");
    Make();
    EXPECT_EQ(frame_->Panel5->Width, 51);
}

TEST_F(Frame, ACancelledLoginLeavesNoTimerOrHookAndClosesWithoutAskingOrWriting) {
    vxtest::MessageBoxes boxes;  // none expected
    // Stored beforehand so that reading it back unchanged at the end shows that the close wrote
    // nothing over it.
    WritePrivateProfileStringA("Parameter", "WndPos", "0,100,50,1024,768", "..\\..\\VexaUser\\Setting.ini");
    Make(2);
    EXPECT_FALSE(frame_->Timer1->Enabled);
    EXPECT_FALSE(Application->OnHint);
    EXPECT_FALSE(frame_->MenuBar->hwnd);
    bool closed = false;
    frame_->OnHide = [&](TObject*) { closed = true; };
    frame_->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return closed || !frame_->Visible; }));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Setting("WndPos"), "0,100,50,1024,768");
}

TEST_F(Frame, AfterTheLoginTheHintHookTheTimerAndTheMenuBarAreThere) {
    Make();
    frame_->Show();
    EXPECT_TRUE(frame_->Timer1->Enabled);
    EXPECT_TRUE(Application->OnHint);
    EXPECT_TRUE(frame_->MenuBar->hwnd);
    EXPECT_EQ(frame_->WindowState, wsMaximized);
    EXPECT_TRUE(frame_->MenuItem94->Checked);
    EXPECT_FALSE(frame_->T1->Checked) << "a fresh install opens trend charts as minutes";
}

TEST_F(Frame, TheTickerTimerWakesOnlyWhileNewsScrolls) {
    Make();
    frame_->Show();
    EXPECT_FALSE(frame_->Timer2->Enabled);
    // The text begins at byte 12, and the zeroed rest of the record ends it.
    uint8_t record[64] = {};
    strcpy(reinterpret_cast<char*>(record + 12), "news");
    // SendMessage returns after the frame has handled the record, so the ticker can be checked at
    // once.
    SendMessageA(frame_->GetHandle(), WM_NEWS_FLASH, 0, LPARAM(record));
    ASSERT_TRUE(frame_->Shell->NewsTicker);
    EXPECT_TRUE(frame_->Timer2->Enabled);
    // The list gone (as on a reconnect), the next tick puts the timer to sleep.
    while (TickerItem* item = frame_->Shell->NewsTicker) {
        // The head moves on before the item is freed, since the loop's condition reads it again.
        frame_->Shell->NewsTicker = item->next;
        GuardedFree(item);
    }
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !frame_->Timer2->Enabled; }));
}

TEST_F(Frame, TheCloseQuestionFollowsThePageName) {
    struct Case {
        const char* name;
        std::vector<ViewKind> kinds;
        int answer;
        const char* question;
        bool closes;
        int saves;
        size_t boxes;
    };
    const char* save = "对默认页面所作的修改不会被保存，是否另存当前页面？  ";
    // Three kinds of name get the save question: Default, a path to default.PPG, and no name. No
    // leaves without saving, Cancel stays, and Yes saves once, unless a cell is blank; then a
    // second box comes and the frame stays. A page with a name of its own gets the plain exit
    // question, and its Yes saves nothing.
    for (const Case& c : std::vector<Case>{
             {"Default", {ViewKind::QuoteBoard}, IDNO, save, true, 0, 1},
             {"..\\CFG\\default.PPG", {ViewKind::QuoteBoard}, IDCANCEL, save, false, 0, 1},
             {"", {ViewKind::QuoteBoard, ViewKind::Trend}, IDYES, save, true, 1, 1},
             {"", {ViewKind::Blank, ViewKind::QuoteBoard, ViewKind::Blank}, IDYES, save, false, 0, 2},
             {"我的页面.ppg", {ViewKind::QuoteBoard}, IDYES, "退出衡舟？  ", true, 0, 1},
             {"我的页面.ppg", {ViewKind::QuoteBoard}, IDNO, "退出衡舟？  ", false, 0, 1},
         }) {
        // A case that stays open hands its frame to the next one; a new frame is made only after a
        // close.
        if (!frame_) Make()->Show();
        TestPage page;
        page.name = c.name;
        page.kinds = c.kinds;
        frame_->Page = &page;
        vxtest::MessageBoxes boxes;
        // The second answer is for the notice about blank cells and goes unused where only one box
        // comes.
        boxes.Answer(c.answer).Answer(IDOK);
        AskToClose();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == c.boxes; })) << c.name;
        // Lets the rest of the close run before counting again, so that an unexpected further box
        // shows up in the second count.
        vxtest::Drain(frame_->GetHandle());
        EXPECT_EQ(!frame_->Visible, c.closes) << c.name;
        EXPECT_EQ(page.saves, c.saves) << c.name;
        ASSERT_EQ(boxes.Count(), c.boxes) << c.name;
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.question);
        if (std::string(c.question) == save) {
            // The third button is the default; in a yes, no and cancel box that is Cancel, so a
            // stray Enter keeps the program open.
            EXPECT_EQ(boxes.Asked()[0].type & MB_DEFMASK, UINT(MB_DEFBUTTON3));
        }
        if (c.boxes == 2) {
            EXPECT_EQ(boxes.Asked()[1].textGbk, "请先指定空白窗口的内容。  ");
        }
        // The page lives in this round's scope, so the frame must let go of it before the round
        // ends.
        frame_->Page = nullptr;
        if (c.closes) {
            delete frame_;
            frame_ = nullptr;
        }
    }
    // Before the page exists it closes without asking.
    if (!frame_) Make()->Show();
    vxtest::MessageBoxes none;
    AskToClose();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !frame_->Visible; }));
}

TEST_F(Frame, ShutdownRunsItsStepsInOrderAndWritesThePlacementAndTheLastPage) {
    std::vector<std::string> order;
    BindAccountLibrary(&order);
    // The T-board's column layout is written between the boards' tables and the alarms.
    TBoardLayout layout;
    LoadOptionTableDefs(layout);
    layout.ColumnCount = 1;
    SyncTableDef(layout, true);
    // The boards' shared column tables, as the first board loads them.
    QuoteTableDefsBlock tables{};
    tables.count[0] = 1;
    tables.id[0][0] = 7;
    QuoteTableDefs = &tables;
    // The alarms go after the T-board's columns and before the page, their file saved as they go.
    struct ClosingPage : TestPage {
        std::function<void()> closing;
        // The frame asks for the page's window during shutdown, and the override uses that call as
        // the moment to look at what has been done so far.
        HWND Window() const override {
            if (closing) closing();
            return nullptr;
        }
    } page;
    page.closing = [&] {
        // Window may be asked for many times. Only a call that finds trading as the last entry
        // records anything; after it the last entry is page, so further calls add nothing.
        if (order.empty() || order.back() != "trading") return;
        const std::string settings = tree_.ReadFile("VexaUser/Setting.ini");
        // Each step is known by what it leaves behind: the section in Setting.ini with the tables
        // still in memory, the option section, and the alarm file with the engine gone.
        if (settings.find("[TableDef1]") != std::string::npos && QuoteTableDefs) order.push_back("table defs");
        if (settings.find("[OpCTableDef]") != std::string::npos) order.push_back("option table defs");
        if (!frame_->Alarm && tree_.Exists("VexaUser/ALARM.SET")) order.push_back("alarms");
        order.push_back("page");
    };
    tree_.WriteFile("VexaUser/8001/Consign.ini", "");
    Make();
    frame_->CreateAlarms();
    frame_->Show();
    ASSERT_NE(KeyboardWizard(), nullptr);
    page.name = "..\\cfg\\mypage.ppg";
    frame_->Page = &page;
    frame_->Panel7->Visible = true;
    frame_->Panel7->Height = 150;
    frame_->Timer3->Enabled = true;  // a background reconnect's watchdog
    // With this set Close asks no question, so the test needs no message boxes.
    frame_->Shell->SkipCloseConfirm = true;
    frame_->Close();
    EXPECT_EQ(order, (std::vector<std::string>{"trading", "table defs", "option table defs", "alarms", "page"}));
    EXPECT_EQ(KeyboardWizard(), nullptr);
    EXPECT_EQ(QuoteTableDefs, nullptr) << "the table buffer is freed";
    EXPECT_EQ(frame_->Page, nullptr);
    EXPECT_EQ(frame_->Blocks, nullptr) << "the block tables are freed";
    EXPECT_FALSE(frame_->Timer1->Enabled);
    EXPECT_FALSE(frame_->Timer2->Enabled);
    EXPECT_FALSE(frame_->Timer3->Enabled);
    EXPECT_FALSE(Application->OnHint);
    // A docked area below its minimum is written as the minimum, to both files.
    EXPECT_EQ(GetPrivateProfileIntA("UI", "WndHeight", 0, "..\\..\\VexaUser\\8001\\Consign.ini"), 218u);
    EXPECT_EQ(GetPrivateProfileIntA("UI", "WndHeight", 0, "..\\..\\VexaUser\\Consign.ini"), 218u);
    EXPECT_EQ(Setting("WndPos").substr(0, 2), "2,");
    std::string last = tree_.ReadFile("VexaUser/LP3.DAT");
    // The 260 bytes are the 17 characters of the name and 243 zeros. c_str stops at the first
    // zero, so the filling is checked separately.
    ASSERT_EQ(last.size(), 260u);
    EXPECT_EQ(std::string(last.c_str()), "..\\cfg\\mypage.ppg");
    EXPECT_EQ(last.find_first_not_of('\0', strlen("..\\cfg\\mypage.ppg")), std::string::npos);
    delete frame_;
    frame_ = nullptr;
    FreeOptionTableDefs();
}

// With 自动保存页面 on, the page the trader changed (its cell split in two) is saved in place as the program ends, so
// the next start shows it as it was left.
TEST_F(Frame, TheProgramsCloseSavesTheChangedPageInPlaceForTheNextStart) {
    // The page to be changed is a copy in the user's folder, so the shipped one stays as it is.
    std::filesystem::copy_file(tree_.Cfg() + "/vavuri0.ppg", tree_.User() + "/vxpage0.ppg");
    std::string last(260, '\0');
    const std::string page = "..\\..\\VexaUser\\vxpage0.ppg";
    // Overwrites the first 26 characters and keeps the length at 260, the size LP3.DAT has when
    // the frame writes it.
    last.replace(0, page.size(), page);
    tree_.WriteFile("VexaUser/LP3.DAT", last);
    Make()->Show();
    ASSERT_NE(frame_->Page, nullptr);
    // The frame has opened the page named in LP3.DAT by itself; its single cell is the state the
    // split is measured from.
    ASSERT_EQ(std::string(frame_->Page->PageName()), page);
    ASSERT_EQ(frame_->Page->CellCount(), 1);
    vxtest::Click(frame_->Page->CellWindow(0), 20, 20);
    frame_->N58->Click();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Page->CellCount() == 2; }));
    frame_->Shell->SkipCloseConfirm = true;
    frame_->Close();
    EXPECT_EQ(frame_->Page, nullptr);
    delete frame_;
    frame_ = nullptr;

    // The first frame is deleted, so this one reads the page anew from the files it left.
    Make()->Show();
    ASSERT_NE(frame_->Page, nullptr);
    EXPECT_EQ(std::string(frame_->Page->PageName()), page);
    EXPECT_EQ(frame_->Page->CellCount(), 2);
}

// Nothing armed may fire while the trading side is released, and the page's splitter overlay goes with the page.
TEST_F(Frame, TheCloseDisarmsTheAutomaticOrdersAndClosesTheSplitterOverlay) {
    Make()->Show();
    ASSERT_NE(frame_->Page, nullptr);
    ASSERT_NE(TranspWnd, nullptr);
    // Two things are armed by hand, the session's flag and one conditional order, so that the
    // close has both to clear.
    frame_->Trade->Events().Session().AutoOrdersArmed = true;
    ConditionOrder o{};
    strcpy(o.code, "600519");
    o.id = 901;
    ASSERT_GE(frame_->Trade->Scripts().Conditions().Add(o), 0);
    frame_->Shell->SkipCloseConfirm = true;
    frame_->Close();
    // Close leaves the frame object standing, so its trading side can still be read; only the
    // delete below ends it.
    EXPECT_FALSE(frame_->Trade->Events().Session().AutoOrdersArmed);
    EXPECT_EQ(frame_->Trade->Scripts().Conditions().GetCount(), 0);
    EXPECT_EQ(TranspWnd, nullptr);
    delete frame_;
    frame_ = nullptr;
}

TEST_F(Frame, AFileThatCannotBeWrittenLosesItsOwnKeysAndShutdownGoesOn) {
    BindAccountLibrary(nullptr);
    QuoteTableDefsBlock tables{};
    QuoteTableDefs = &tables;
    // Folders where the account's trading settings and the last page's file would go.
    std::filesystem::create_directories(tree_.User() + "/8001/Consign.ini");
    // A folder of that name cannot be opened as a file, so the write fails whatever the rights of
    // the user running the test.
    std::filesystem::create_directories(tree_.User() + "/LP3.DAT");
    Make();
    frame_->Show();
    TestPage page;
    page.name = "..\\cfg\\mypage.ppg";
    frame_->Page = &page;
    frame_->Panel7->Visible = true;
    frame_->Panel7->Height = 300;
    frame_->Shell->SkipCloseConfirm = true;
    frame_->Close();
    EXPECT_EQ(frame_->Page, nullptr);
    EXPECT_EQ(QuoteTableDefs, nullptr) << "the table buffer is freed";
    // 300 lies above the minimum of 218 and is stored unchanged, in the common file that can be
    // written.
    EXPECT_EQ(GetPrivateProfileIntA("UI", "WndHeight", 0, "..\\..\\VexaUser\\Consign.ini"), 300u);
    EXPECT_EQ(Setting("WndPos").substr(0, 2), "2,");
    EXPECT_TRUE(std::filesystem::is_directory(tree_.User() + "/LP3.DAT"));
    EXPECT_FALSE(Application->OnHint);
    delete frame_;
    frame_ = nullptr;
}

TEST_F(Frame, ThePlacementStateIsOneInFullScreenTwoMaximisedAndZeroNormal) {
    Make();
    frame_->Show();
    EXPECT_EQ(frame_->WindowPlacementText().substr(0, 2), "2,");
    ASSERT_NO_FATAL_FAILURE(ChooseFullScreen());
    EXPECT_EQ(frame_->WindowPlacementText().substr(0, 2), "1,");
    ASSERT_NO_FATAL_FAILURE(ChooseFullScreen());
    frame_->WindowState = wsNormal;
    frame_->SetBounds(30, 40, 800, 600);
    // The text is state, left, top, width and height, parted by commas.
    EXPECT_EQ(frame_->WindowPlacementText(), "0,30,40,800,600");
}

TEST_F(Frame, FullScreenCoversTheScreenAndGivesBackTheMaximisedStateAndBounds) {
    Make();
    frame_->WindowState = wsNormal;
    // Normal bounds are given before maximising, so the frame has both a size and a state to come
    // back to from full screen.
    frame_->SetBounds(10, 20, 700, 500);
    frame_->WindowState = wsMaximized;
    frame_->Show();
    ASSERT_NO_FATAL_FAILURE(ChooseFullScreen());
    EXPECT_TRUE(frame_->N4->Checked);
    // Full screen is a normal window as large as the screen, not a maximised one, so the frame has
    // to remember by itself that it was maximised.
    EXPECT_EQ(frame_->WindowState, wsNormal);
    EXPECT_EQ(frame_->Width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(frame_->Height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(frame_->Left, 0);
    ASSERT_NO_FATAL_FAILURE(ChooseFullScreen());
    EXPECT_FALSE(frame_->MenuItem95->Checked);
    EXPECT_FALSE(frame_->N4->Checked);
    EXPECT_EQ(frame_->WindowState, wsMaximized);
}

TEST_F(Frame, ResizingFitsTheQuoteStripColumnsToTheWidth) {
    struct Case {
        int width, columns, expected;
    };
    Make();
    TestPage page;
    frame_->Page = &page;
    vxtest::WatchedSubscription subscription;
    subscription.Mark(*frame_, true);
    frame_->WindowState = wsNormal;
    frame_->DrawGrid1->Visible = true;
    frame_->DrawGrid1->DefaultColWidth = 130;
    // With columns of 130 pixels, eight would take 1040 and are cut to six; four take 520 and fit
    // at 900, so no column is added; three would take 390 and at 200 one is left.
    for (const Case& c : std::vector<Case>{{1000, 8, 6}, {900, 4, 4}, {200, 3, 1}}) {
        frame_->DrawGrid1->ColCount = c.columns;
        frame_->SetBounds(0, 0, c.width, 600);
        EXPECT_EQ(frame_->DrawGrid1->ColCount, c.expected) << c.width;
    }
    EXPECT_TRUE(subscription.Sent()) << "the strip's new cards are subscribed";
}

TEST_F(Frame, ActivationReachesThePagesActiveCellOnceThePageExists) {
    Make();
    frame_->Show();
    HWND cell = nettest::MakeRecordingWindow();
    auto posted = [&](UINT message) { return nettest::RecordedOf(message, cell).size(); };
    nettest::Recorded().clear();
    PostMessageA(frame_->GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    // The queue is emptied before the count, so a 0 means the activation was handled and nothing
    // was passed to the cell.
    vxtest::Drain(frame_->GetHandle());
    EXPECT_EQ(posted(CM_ACTIVATE), 0u);

    TestPage page;
    page.cell = cell;
    frame_->Page = &page;
    PostMessageA(frame_->GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return posted(CM_ACTIVATE) > 0; }));
    PostMessageA(frame_->GetHandle(), WM_ACTIVATE, WA_INACTIVE, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return posted(CM_DEACTIVATE) > 0; }));
    EXPECT_EQ(nettest::Recorded().back().message, UINT(CM_DEACTIVATE));
    // Detached while page and cell still exist, since both go before the frame does.
    frame_->Page = nullptr;
    DestroyWindow(cell);
}

TEST_F(Frame, TheAlarmEngineJoinsQuotesTimerSubscriptionAndViewsAndLeavesWithItsFileSaved) {
    Make();
    EXPECT_TRUE(frame_->O1->Checked) << "alarms are evaluated from the start";
    frame_->CreateAlarms();
    ASSERT_TRUE(frame_->Alarm);
    EXPECT_TRUE(frame_->Shell->QuoteFanOut.Has(QuoteStage::Alarms));
    EXPECT_TRUE(frame_->Shell->Timer1Steps.Has(TimerStage::Alarms));
    EXPECT_EQ(GetAlarmEditor(), static_cast<AlarmEditor*>(frame_->AlarmForms.get()));
    // 0x00070000 is market 0 and index 7, packed as in the position lines.
    AlarmData item = NewAlarmItem(STKPTR(uint32_t(0x00070000)));
    item.limits[kLimitPriceUp] = 1;
    ASSERT_EQ(frame_->Alarm->AddItem(item), 0);
    // An alarm not yet fired needs quotes for its contract, so the subscription has to list it.
    const std::vector<STKPTR> pending = FrameSubscriptionSources(*frame_).PendingAlarmInstruments();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0], item.contract);

    SendMessageA(frame_->GetHandle(), WM_ALARM_FIRED, 0, 0);
    ASSERT_NE(frame_->AlarmForms->TriggeredForm(), nullptr);
    EXPECT_TRUE(frame_->AlarmForms->TriggeredForm()->Visible);

    frame_->DestroyAlarms();
    EXPECT_FALSE(frame_->Alarm);
    EXPECT_FALSE(frame_->Shell->QuoteFanOut.Has(QuoteStage::Alarms));
    EXPECT_FALSE(frame_->Shell->Timer1Steps.Has(TimerStage::Alarms));
    EXPECT_EQ(GetAlarmEditor(), nullptr);
    EXPECT_EQ(tree_.ReadFile("VexaUser/ALARM.SET").size(), 10u + 312) << "the engine saves its item as it goes";
}

TEST_F(Frame, MidnightOnTheServerClockArmsTheFiredAlarmsAgain) {
    Make();
    frame_->CreateAlarms();
    ASSERT_TRUE(frame_->Alarm);
    AlarmData fired = NewAlarmItem(STKPTR(uint32_t(0x00070000)));
    fired.limits[kLimitPriceUp] = 1;
    fired.flags = kAlarmPriceUp;
    // The flag marks the item as already fired; AppendEdited must keep it, which the check after
    // the first two clock events also shows.
    frame_->Alarm->AppendEdited(fired);
    // 15:58 and 15:59 UTC are 23:58 and 23:59 in China: the day goes on.
    for (int32_t minutes : {958, 959})
        SendMessageA(frame_->GetHandle(), WM_QUOTE_EVENT, MAKEWPARAM(kQuoteEventServerClock, 0), minutes);
    EXPECT_EQ(frame_->Alarm->Item(0).flags, uint32_t(kAlarmPriceUp));
    // The event carries minutes of the UTC day. China is eight hours ahead, so 960 + 480 = 1440, a
    // full day, is midnight there, while 959 gives 1439 and resets nothing.
    SendMessageA(frame_->GetHandle(), WM_QUOTE_EVENT, MAKEWPARAM(kQuoteEventServerClock, 0), 960);
    EXPECT_EQ(frame_->Alarm->Item(0).flags, 0u) << "00:00 in China arms the fired item again";
    frame_->DestroyAlarms();
}

TEST_F(Frame, ViewToolGroupsFollowTheLayout) {
    Make();
    SkinLayout = 0;
    // Hiding group 2 in layout 0 takes ToolButton16 away with the cycle buttons. In layout 1,
    // below, ToolButton16 stays visible and Cycle1 still goes.
    frame_->ShowViewTools(false, 2);
    EXPECT_FALSE(frame_->ToolButton16->Visible);
    EXPECT_FALSE(frame_->CycleTrend->Visible);
    EXPECT_FALSE(frame_->Cycle14->Visible);
    SkinLayout = 1;
    frame_->ShowViewTools(true, 2);
    EXPECT_TRUE(frame_->ToolButton16->Visible);
    EXPECT_TRUE(frame_->Cycle1->Visible);
    frame_->ShowViewTools(false, 2);
    EXPECT_TRUE(frame_->ToolButton16->Visible);
    EXPECT_FALSE(frame_->Cycle1->Visible);
    // With the toolbar on top the line tool stays; the analysis menu follows.
    frame_->ShowViewTools(false, 0);
    EXPECT_TRUE(frame_->LineBtn->Visible);
    EXPECT_FALSE(frame_->MenuItem117->Visible);
    frame_->ShowViewTools(true, 3);
    EXPECT_TRUE(frame_->N2->Visible);
    // Group 1 is nobody's.
    frame_->ShowViewTools(true, 1);
    // Both were hidden by the earlier calls, and showing group 1 must not bring them back.
    EXPECT_FALSE(frame_->MenuItem117->Visible);
    EXPECT_FALSE(frame_->Cycle1->Visible);
    SkinLayout = 0;
}

TEST_F(Frame, HintsShowInTheFramesTooltipCutToWholeCharactersAndInsideTheScreen) {
    Make();
    frame_->WindowState = wsNormal;
    frame_->SetBounds(0, 0, 800, 600);
    frame_->Show();
    // Comes first, while no tooltip has been made: this hint must not make one.
    Application->Hint = "^0";
    frame_->OnAppHint(frame_);
    EXPECT_EQ(frame_->ToolTip, nullptr);

    struct Case {
        std::string hint;
        size_t shown;
    };
    const std::string ascii(70, 'a');
    const std::string gbk = std::string(62, 'a') + "价";  // the 63rd byte is a lead byte
    // Seventy bytes are cut to 63. The second text is 62 + 2 = 64 bytes, and a cut at 63 would
    // leave half a character, so it ends at 62. The third is short enough to stay whole.
    for (const Case& c : std::vector<Case>{{ascii, 63}, {gbk, 62}, {"画线工具 Alt+F12", strlen("画线工具 Alt+F12")}}) {
        Application->Hint = c.hint.c_str();
        frame_->OnAppHint(frame_);
        ASSERT_NE(frame_->ToolTip, nullptr);
        EXPECT_EQ(strlen(frame_->ToolTip->Text()), c.shown);
    }
    // Near the bottom-right corner: above and to the left of the cursor, never negative.
    SetCursorPos(795, 595);
    Application->Hint = "预警设置 F3";
    frame_->OnAppHint(frame_);
    EXPECT_LT(HintPoint.y, 595);
    EXPECT_LT(HintPoint.x, 795);
    EXPECT_GE(HintPoint.x, 0);
    EXPECT_GE(HintPoint.y, 0);
}

TEST_F(Frame, TheDrawingToolsReachTheFramesArmedToolItsToolBoxAndItsButton) {
    Make();
    ASSERT_NE(GetLineToolHost(), nullptr);
    SetArmedLineTool(LTK_GOLDLINE);
    EXPECT_EQ(frame_->LineToolKind, LTK_GOLDLINE);
    EXPECT_EQ(GetArmedLineTool(), LTK_GOLDLINE);
    EXPECT_EQ(GetLineToolHost()->GetFrameWindow(), frame_->GetHandle());
    EXPECT_EQ(GetLineToolHost()->GetActiveLineChart(), nullptr);  // no page of views
    EXPECT_TRUE(LineSnapEnabled());

    frame_->WindowState = wsNormal;
    frame_->SetBounds(0, 0, 1000, 700);
    // The test opens the box and stores it in the frame itself, from where the host and the resize
    // take it.
    frame_->LineToolBox = OpenLineToolBox(frame_, frame_->GetHandle(), frame_->Width);
    ASSERT_NE(frame_->LineToolBox, nullptr);
    EXPECT_EQ(GetLineToolHost()->GetLineToolBox(), frame_->LineToolBox);
    frame_->LineBtn->Down = true;
    frame_->LineToolBox->ButtonOf(LTK_GOLDLINE)->Down = true;
    // A resize keeps the box 204 px from the frame's right edge.
    frame_->SetBounds(0, 0, 900, 700);
    RECT r{};
    GetWindowRect(frame_->LineToolBox->GetHandle(), &r);
    // GetWindowRect gives screen coordinates, so the corner is converted to the frame's client
    // area before comparing: 900 - 204 = 696.
    POINT corner{r.left, r.top};
    ScreenToClient(frame_->GetHandle(), &corner);
    EXPECT_EQ(corner.x, 900 - 204);
    EXPECT_EQ(corner.y, 52);
    // Closing the box raises the armed tool's button and the frame's drawing-tool button.
    SendMessageA(frame_->LineToolBox->GetHandle(), WM_CLOSE, 0, 0);
    // The box object outlives its window's closing, so its buttons can still be asked.
    EXPECT_FALSE(frame_->LineToolBox->ButtonOf(LTK_GOLDLINE)->Down);
    EXPECT_FALSE(frame_->LineBtn->Down);
    EXPECT_EQ(GetLineToolHost(), frame_->OwnLineTools.get());
}

TEST_F(Frame, AveragePriceItemsGiveTheTrendChartsTheirModeOnlyWhileTheServerDoesNotComeFirst) {
    Make();
    EXPECT_TRUE(frame_->N84->Checked);
    EXPECT_TRUE(frame_->N86->Checked);
    // N84 gives the server precedence; while it is checked the three mode items are disabled.
    for (TMenuItem* item : {frame_->N86, frame_->N87, frame_->N88}) EXPECT_FALSE(item->Enabled);
    // Without a market the server's mode reads 0.
    EXPECT_EQ(TrendAveragePriceMode(99), 0);
    // A click on a disabled item has no effect, so N86 stays the checked one.
    frame_->N87->Click();
    EXPECT_TRUE(frame_->N86->Checked);
    frame_->N84->Click();
    for (TMenuItem* item : {frame_->N86, frame_->N87, frame_->N88}) EXPECT_TRUE(item->Enabled);
    // The chosen item sets the mode: N86 gives 1, N87 gives 2 and N88 gives 0.
    const struct {
        TMenuItem* chosen;
        int mode;
    } cases[] = {{frame_->N87, 2}, {frame_->N86, 1}, {frame_->N88, 0}};
    for (const auto& c : cases) {
        c.chosen->Click();
        EXPECT_TRUE(c.chosen->Checked);
        // The checks add up as numbers; a sum of 1 means that choosing an item cleared the other
        // two.
        EXPECT_EQ(frame_->N86->Checked + frame_->N87->Checked + frame_->N88->Checked, 1);
        EXPECT_EQ(TrendAveragePriceMode(99), c.mode) << c.mode;
    }
    frame_->N84->Click();
    EXPECT_TRUE(frame_->N84->Checked);
    EXPECT_FALSE(frame_->N87->Enabled);
}

TEST_F(Frame, TheChartsPressTheTrendOrTickButtonAndAskWhetherTrendChartsComeFirst) {
    Make();
    std::unique_ptr<ShellPage> page = MakeFramePage(*frame_, 1);
    ASSERT_TRUE(page);
    ViewServices* views = GetViewServices();
    ChartServices* charts = GetChartServices();
    ASSERT_TRUE(views && charts);
    // Both a button and a menu item are set, so that releasing the period has something to clear
    // in each.
    frame_->Cycle3->Down = true;
    frame_->N28->Checked = true;
    views->ReleasePeriodButtons();
    // true presses the tick button and false the trend button; each press must raise the other.
    views->PressTrendButton(true);
    EXPECT_FALSE(frame_->Cycle3->Down);
    EXPECT_FALSE(frame_->N28->Checked);
    EXPECT_TRUE(frame_->CycleTick->Down);
    EXPECT_FALSE(frame_->CycleTrend->Down);
    views->PressTrendButton(false);
    EXPECT_TRUE(frame_->CycleTrend->Down);
    EXPECT_FALSE(frame_->CycleTick->Down);
    frame_->MenuItem94->Checked = false;
    EXPECT_FALSE(charts->TrendFirst());
    frame_->MenuItem94->Checked = true;
    EXPECT_TRUE(charts->TrendFirst());
    page.reset();
    EXPECT_EQ(GetChartServices(), charts) << "the frame's, whatever pages go";
}
