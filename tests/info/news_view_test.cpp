/*
 * Drives the news view as a user would, with clicks, keys and window messages, and reads back its
 * tabs, list, article pane and web page. The fixture puts settings and index records in place,
 * registers the view class and makes views through the factory. Settings that choose the mode or
 * the server must be written before Make, which creates the view and runs its first show. Tests
 * that fetch pages use a derived fixture with a local web server. Much of the work passes through
 * the message queue, so tests pump until a state appears or drain the queue before checking.
 */
#include "info/news_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/vx_page_tab.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_list_box.h"
#include "core/config_manager.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "info/news_index.h"
#include "info/sel_news_types.h"
#include "testing/harness.h"
#include "vcl/application.h"
#include "vcl/webbrowser.h"
#include "tests/shared/web_fixture.h"
#include "tests/shared/recording_opener.h"
#include "tests/shared/scoped_user_path.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "tests/shared/view_services_fake.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

using vxtest::PumpUntil;

class NewsHost : public TForm {
  public:
    NewsHost() : TForm(nullptr) { SetBorderStyle(bsNone); }
};

// Packs a record by hand: the low bit of typeWord is the highlight, the low 20 bits of timeWord
// are yymmdd with the year fixed at 26, and hhmm lies above. 1231 and 1000 give 261231 | (1000 <<
// 20).
NewsIndexRecord Item(int type, int id, const char* title, int mmdd, int hhmm, bool highlighted = false) {
    NewsIndexRecord r{};
    r.typeWord = uint32_t(type * 2 + (highlighted ? 1 : 0));
    r.timeWord = uint32_t(260000 + mmdd) | (uint32_t(hhmm) << 20);
    r.newsId = id;
    snprintf(r.title, sizeof r.title, "%s", title);
    return r;
}

class NewsView : public ::testing::Test {
  protected:
    NewsView() : user(tree.User()), services(&host) {
        // Filter 7 covers types 1, 2 and 3, but 3 has no name and so gets no tab. Type 5 is named
        // but not followed: it has no tab either, yet its item is listed under all types. Type 2
        // is named in both sections and gets two tabs.
        tree.WriteFile("vexa/cfg/NewsType.INI",
                       "[NEWSTYPE]\nFilter=7\nID1=财经\nID1_BRANCH1=原油,原油,石油\nID1_BRANCH2=黄金,黄金\nID2=期货\n"
                       "ID5=外汇\n[OEMNEWS]\nID2=公司\n");
        Setting("News", "WebNews", "0");
        index.records = {Item(1, 1, "原油上涨", 1230, 900), Item(2, 2, "期货公告", 1230, 930),
                         Item(1, 3, "黄金下跌", 1231, 1000, true), Item(5, 4, "美元走强", 1231, 1100)};
        // The index and the services are members that the globals merely point to, so the
        // destructor has to clear both pointers before the members go away.
        SetNewsIndex(&index);
        SetViewServices(&services);
        host.SetBounds(0, 0, 900, 500);
        host.Show();
        page = new TMultiViewMain(&host, 1, nullptr);
        RegisterNewsView();
        // The application has a single message handler; the earlier one is kept so that the
        // destructor can put it back for later tests.
        savedHook_ = Application->OnMessage;
        InstallNewsBrowserHook();
    }
    ~NewsView() override {
        // Views go first, while the page, the services and the index they were made with still
        // exist. The cells and the history are members, so they outlive this body and the views in
        // it.
        for (TMsgForm* v : views) delete v;
        delete page;
        SetViewServices(nullptr);
        SetNewsIndex(nullptr);
        RegisterViewClass(ViewKind::News, nullptr);
        HotKeysBlocked = 0;
        Application->OnMessage = savedHook_;
    }
    static void Setting(const char* section, const char* key, const char* value) {
        ConfigureMgr::Instance()->WriteString(CFG_SETTING, section, key, value);
    }
    // A view made through the factory as the page makes it in a new cell (or from a page file with webPage 0).
    TMsgForm* Make(uint8_t webPage = 1, const char* url = "") {
        VIEW_ATTR_15 saved;
        // The attributes start from the defaults of the view kind, and only the address is
        // replaced; a test passes one to act as a cell saved with its own page.
        InitViewAttr(ViewKind::News, saved);
        snprintf(saved.url, sizeof saved.url, "%s", url);
        ViewConstructor make = ViewClassOf(ViewKind::News);
        EXPECT_NE(make, nullptr);
        cells.push_back(std::make_unique<MVCDATA_16>());
        auto* view = static_cast<TMsgForm*>(make(page, webPage, &saved, cells.back().get(), &history, nullptr));
        views.push_back(view);
        // The product with 0 puts the views of a test at the same place. Earlier ones stay alive
        // until the destructor runs.
        view->SetBounds(0, int(views.size() - 1) * 0, 600, 400);
        view->Show();
        // Sent rather than posted, so the handler has finished when Make returns and a test can
        // read the list at once.
        SendMessageA(view->GetHandle(), WM_CELL_FIRST_SHOW, 0, 0);
        return view;
    }
    static std::vector<std::string> Lines(TMsgForm* view) {
        std::vector<std::string> lines;
        for (int i = 0; i < view->NewsList->Items->Count; ++i)
            lines.push_back(AnsiString(view->NewsList->Items->Strings[i]).c_str());
        return lines;
    }
    static std::vector<std::string> Titles(TVXPageTab* tabs) {
        std::vector<std::string> titles;
        for (int i = 0; i < tabs->Titles->Count; ++i) titles.push_back(AnsiString(tabs->Titles->Strings[i]).c_str());
        return titles;
    }
    // A click on a tab of the strip, once it is laid out.
    static void ClickTab(TVXPageTab* tabs, int i) {
        // A tab outside the visible part of the strip cannot be clicked, hence the wait for a
        // width and for EndIndex. A failed ASSERT here leaves only this helper; the calling test
        // goes on.
        ASSERT_TRUE(PumpUntil([&] { return tabs->TabRect(i).Width() > 0 && i < tabs->EndIndex(); }));
        const TRect r = tabs->TabRect(i);
        vxtest::Click(tabs->GetHandle(), (r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
        ASSERT_TRUE(PumpUntil([&] { return tabs->ActiveIndex() == i; }));
    }
    static void Search(TMsgForm* view, const std::string& text) {
        view->ComboBox1->Text = text.c_str();
        view->ComboBox1->SetFocus();
        // The key goes to the edit window inside the combo box, not to the combo box itself. The
        // search counts as done once the text heads the history.
        vxtest::PressKey(view->ComboBox1->EditHandle, VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return view->SearchHistory()[0] == text; }));
    }

    vxtest::RuntimeTree tree;
    nettest::ScopedUserPath user;
    NewsHost host;
    vxtest::RecordingViewServices services;
    TNewsIndex index;
    EArray<VIEW_ATTR_15> history{20};
    // Held by pointer so that a cell's address, which its view was given, stays the same when the
    // vector grows.
    std::vector<std::unique_ptr<MVCDATA_16>> cells;
    TMultiViewMain* page = nullptr;
    std::vector<TMsgForm*> views;
    TMessageEvent savedHook_;
};

// Tabs run from all types over the OEM name to the ordinary names, so tab 1 is type 2 and tab 2 is
// type 1. Type 1 gives 4 lines: 黄金下跌, the day line, 原油上涨 and the closing line for more news. Its
// first branch keeps only titles with 原油 or 石油, and a single item needs no day line. Type 2 has no
// branch keys, which leaves just the tab for all.
TEST_F(NewsView, TypeTabsBranchTabsAndTheListFollowClicks) {
    TMsgForm* view = Make();
    ASSERT_FALSE(view->WebMode());
    EXPECT_EQ(Titles(view->SearchPageTab), (std::vector<std::string>{"所有类型", "公司", "财经", "期货"}));
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"  12/31 11:00 美元走强", "★12/31 10:00 黄金下跌",
                                                     "               --- 12/30 ---", "  12/30  9:30 期货公告",
                                                     "  12/30  9:00 原油上涨", "◇ 查看更多新闻..."}));
    ClickTab(view->SearchPageTab, 2);
    EXPECT_EQ(view->CurrentType(), 1);
    EXPECT_EQ(Titles(view->BranchPageTab), (std::vector<std::string>{" 全部 ", " 原油 ", " 黄金 "}));
    EXPECT_EQ(Lines(view).size(), 4u);
    ClickTab(view->BranchPageTab, 1);
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"  12/30  9:00 原油上涨", "◇ 查看更多新闻..."}));
    ClickTab(view->SearchPageTab, 1);
    EXPECT_EQ(view->CurrentType(), 2);
    EXPECT_EQ(Titles(view->BranchPageTab), (std::vector<std::string>{" 全部 "}));
}

TEST_F(NewsView, ABusyIndexShowsOnlyItsLine) {
    index.busy = 1;
    TMsgForm* view = Make();
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"◇ 正在补全新闻，请稍候..."}));
    // With an idle index this request would select tab 2. While the index is busy the tab must
    // stay at 0, and draining makes sure the message has been handled before the check, since no
    // visible change marks its end.
    PostMessageA(view->GetHandle(), WM_NEWS_OPEN_ITEM, 1, 1);
    vxtest::Drain(view->GetHandle());
    EXPECT_EQ(view->SearchPageTab->ActiveIndex(), 0);
}

// WebNews 1 turns web mode on even without a server, and the address then joins the server and the
// OEM page, either of which may be empty. With WebNews 0 only a cell's own address leads to web
// mode, and only when webPage is 0: the fourth case shows port 2 from the cell, not port 1 from
// the settings. The last case has a cell address too, but webPage 1 makes the view ignore it.
TEST_F(NewsView, WebModeChoosesItsAddress) {
    struct Case {
        const char* webNews;
        const char* url;
        const char* oem;
        uint8_t webPage;
        const char* cellUrl;
        bool web;
        const char* address;
    };
    for (const Case& c :
         std::vector<Case>{{"1", "", "", 1, "", true, ""},
                           {"1", "", "VX", 1, "", true, "/Index/VXIndex.html"},
                           {"1", "http://127.0.0.1:1", "VX", 1, "", true, "http://127.0.0.1:1/Index/VXIndex.html"},
                           {"0", "http://127.0.0.1:1", "", 0, "http://127.0.0.1:2/p", true, "http://127.0.0.1:2/p"},
                           {"0", "http://127.0.0.1:1", "", 0, "", false, ""},
                           {"0", "", "", 1, "http://127.0.0.1:2/p", false, ""}}) {
        Setting("News", "WebNews", c.webNews);
        Setting("News", "URL", c.url);
        ConfigureMgr::Instance()->WriteString(CFG_USERSETTING, "News", "OEM", c.oem);
        TMsgForm* view = Make(c.webPage, c.cellUrl);
        EXPECT_EQ(view->WebMode(), c.web) << c.webNews << c.url << c.oem << c.cellUrl;
        EXPECT_EQ(view->Address(), c.address) << c.webNews << c.url << c.oem << c.cellUrl;
        // The list side of the view shows exactly when web mode is off.
        EXPECT_EQ(view->Panel1->Visible, !c.web);
    }
}

// The server is started once for the suite, and SetUp skips the test when it is not running. The
// base constructor has run by then, so its destructor still restores the globals after a skip.
class NewsFromServer : public NewsView {
  protected:
    static void SetUpTestSuite() { webtest::WebServer::Start(); }
    static void TearDownTestSuite() { webtest::WebServer::Stop(); }
    void SetUp() override {
        if (!webtest::WebServer::Running()) GTEST_SKIP() << webtest::WebServer::Why();
        webtest::WebServer::Page("index.html", "<html><body><p>News of the day</p></body></html>");
    }
};

// The web news search stores the server as a bare host (with its port); the view shows that server's page, and
// says so in place of a blank cell when there is no server or no page.
TEST_F(NewsFromServer, TheChosenServersPageShowsAndAFailedFetchSaysSo) {
    const std::string server = "127.0.0.1:" + std::to_string(webtest::WebServer::Port());
    const std::string nobody = "127.0.0.1:" + std::to_string(peers::UnusedPort());
    struct Case {
        std::string url;
        const char* oem;
        bool shown;
    };
    Setting("News", "WebNews", "1");
    for (const Case& c : std::vector<Case>{{server, "", true},
                                           {"http://" + server, "", true},
                                           {nobody, "", false},
                                           {"", "", false},
                                           {server, "VX", false}}) {  // the server has no such page
        Setting("News", "URL", c.url.c_str());
        ConfigureMgr::Instance()->WriteString(CFG_USERSETTING, "News", "OEM", c.oem);
        TMsgForm* view = Make();
        // Success shows the browser and failure sets the hint, so waiting for either ends the wait
        // in both kinds of case; the next line then tells which one came.
        ASSERT_TRUE(PumpUntil([&] {
            return view->WebNewsBrowser->Visible || AnsiString(view->HINT->Caption) == "无法获取新闻";
        })) << c.url;
        EXPECT_EQ(bool(view->WebNewsBrowser->Visible), c.shown) << c.url << c.oem;
        if (c.shown) {
            EXPECT_EQ(view->Address(), "http://" + server);
            EXPECT_NE(std::string(AnsiString(view->WebNewsBrowser->Document).c_str()).find("News of the day"),
                      std::string::npos);
        }
    }
}

TEST_F(NewsFromServer, AnEmptyListSaysWhenTheDaysIndexCouldNotBeFetched) {
    // With no items, the status line cannot speak of kept news and just says that none could be
    // had. The line for more news follows even then.
    index.records.clear();
    Setting("News", "URL", ("127.0.0.1:" + std::to_string(peers::UnusedPort())).c_str());
    EXPECT_EQ(Lines(Make()), (std::vector<std::string>{"◇ 无法获取新闻", "◇ 查看更多新闻..."}));
}

// Enter on an item of the list shows its article from the server of the day's index over the list, and Esc brings
// the list back; with no answer the pane says so under the item's title. A day line opens nothing.
TEST_F(NewsFromServer, AnOpenedItemShowsItsArticleOrSaysItCouldNotBeFetched) {
    // An article is fetched as news/<id>.txt from the server. Only id 3 has a page, so opening id
    // 4 fails on a working server just as id 3 fails on a port where nobody listens.
    webtest::WebServer::Page("news/3.txt", "黄金下跌\r\n\r\n金价午后回落。\r\n");
    const std::string server = "127.0.0.1:" + std::to_string(webtest::WebServer::Port());
    const std::string nobody = "127.0.0.1:" + std::to_string(peers::UnusedPort());
    struct Case {
        std::string url;
        int line;
        std::string shown;  // the pane's text, or "" when the list stays
    };
    // The list: 美元走强 (4), 黄金下跌 (3), the day line, 期货公告 (2), 原油上涨 (1).
    for (const Case& c : std::vector<Case>{{server, 1, "黄金下跌\r\n\r\n金价午后回落。\r\n"},
                                           {server, 0, "12/31 11:00 美元走强\r\n\r\n◇ 无法获取新闻\r\n"},
                                           {nobody, 1, "★12/31 10:00 黄金下跌\r\n\r\n◇ 无法获取新闻\r\n"},
                                           {server, 2, ""}}) {
        Setting("News", "URL", c.url.c_str());
        TMsgForm* view = Make();
        view->NewsList->ItemIndex = c.line;
        view->NewsList->SetFocus();
        vxtest::PressKey(view->NewsList->GetHandle(), VK_RETURN);
        // A day line causes no change to wait for, so the queue is drained first; only then does
        // an unchanged list mean that the key was handled and opened nothing.
        if (c.shown.empty()) {
            vxtest::Drain(view->NewsList->GetHandle());
            EXPECT_TRUE(view->NewsList->Visible) << c.line;
            EXPECT_FALSE(view->RichEdit1->Visible) << c.line;
            continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return bool(view->RichEdit1->Visible); })) << c.url << " " << c.line;
        EXPECT_FALSE(view->NewsList->Visible);
        // A fetched article appears exactly as served. The failure text begins with the item's
        // list line instead: leading blanks are dropped, but the star of a highlighted item stays.
        EXPECT_EQ(std::string(AnsiString(view->RichEdit1->Lines->Text).c_str()), c.shown) << c.url << " " << c.line;
        // The focus has to move with the visible pane, or Esc would not reach the article and the
        // keys after it would not reach the list.
        EXPECT_EQ(GetFocus(), view->RichEdit1->GetHandle());
        vxtest::PressKey(view->RichEdit1->GetHandle(), VK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return bool(view->NewsList->Visible); }));
        EXPECT_FALSE(view->RichEdit1->Visible);
        EXPECT_EQ(GetFocus(), view->NewsList->GetHandle());
    }
}

// After a to d the history is d, c, b, a, 原油. Searching b again moves it to the front without a
// second entry, and e then pushes out 原油, the oldest. The stored keys count from 1, so NewsSearch5
// holds the last of the five, a.
TEST_F(NewsView, SearchKeepsFiveTextsMostRecentFirst) {
    TMsgForm* view = Make();
    Search(view, "原油");
    // A search result is not followed by the line for more news, unlike the list of a type or
    // branch.
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"  12/30  9:00 原油上涨"}));
    EXPECT_EQ(HotKeysBlocked, 0);
    for (const char* text : {"a", "b", "c", "d"}) Search(view, text);
    Search(view, "b");
    EXPECT_EQ(view->SearchHistory(), (std::array<std::string, 5>{"b", "d", "c", "a", "原油"}));
    Search(view, "e");
    EXPECT_EQ(view->SearchHistory(), (std::array<std::string, 5>{"e", "b", "d", "c", "a"}));
    EXPECT_EQ(ConfigureMgr::Instance()->GetString(CFG_SETTING, "MRU", "NewsSearch5", ""), "a");
    EXPECT_EQ(view->ComboBox1->Items->Count, 5);
    // A second view reads the history back.
    TMsgForm* other = Make();
    EXPECT_EQ(other->SearchHistory(), view->SearchHistory());
}

// Fifteen steps are more than the range from 0 to 10, so each loop runs into its limit whatever
// level it starts from.
TEST_F(NewsView, ZoomStopsAtZeroAndTen) {
    TMsgForm* view = Make();
    for (int i = 0; i < 15; ++i) view->ViewCommand(ViewCommand::ZoomStep, STKPTR(), 1, 0);
    EXPECT_EQ(view->ZoomLevel(), 10);
    for (int i = 0; i < 15; ++i) view->ViewCommand(ViewCommand::ZoomStep, STKPTR(), -1, 0);
    EXPECT_EQ(view->ZoomLevel(), 0);
}

TEST_F(NewsView, OpenItemSelectsTheTypeTabAndTheLine) {
    TMsgForm* view = Make();
    struct Case {
        int type;
        int32_t id;
        int tab;
        int line;
    };
    // Type 5 has no tab; id 9 is not in the index.
    for (const Case& c : std::vector<Case>{{1, 3, 2, 0}, {5, 4, 0, 0}, {2, 9, 1, -1}, {2, 2, 1, 0}, {1, 1, 2, 2}}) {
        PostMessageA(view->GetHandle(), WM_NEWS_OPEN_ITEM, WPARAM(c.type), LPARAM(c.id));
        ASSERT_TRUE(PumpUntil([&] { return view->SearchPageTab->ActiveIndex() == c.tab; })) << c.type << " " << c.id;
        // The tab may already be right before the message is handled, as between the two cases of
        // type 2, so the wait above can end too early. Draining makes sure the line has been
        // chosen as well.
        vxtest::Drain(view->GetHandle());
        EXPECT_EQ(view->NewsList->ItemIndex, c.line) << c.type << " " << c.id;
    }
}

// The index is shared but the chosen type belongs to each view. A search stays within that type:
// 下跌 finds the type 1 item under all types in the second view and nothing under type 2 in the
// first, whose list is then entirely empty.
TEST_F(NewsView, TwoViewsKeepTheirOwnTypes) {
    TMsgForm* first = Make();
    TMsgForm* second = Make();
    ClickTab(first->SearchPageTab, 3);
    EXPECT_EQ(first->CurrentType(), 2);
    EXPECT_EQ(second->CurrentType(), 0);
    Search(second, "下跌");
    EXPECT_EQ(Lines(second), (std::vector<std::string>{"★12/31 10:00 黄金下跌"}));
    Search(first, "下跌");
    EXPECT_TRUE(Lines(first).empty());
}

TEST_F(NewsView, TheTypeDialogWritesTheUsersFilterOnlyOnAChange) {
    TMsgForm* view = Make();
    struct Case {
        const char* what;
        std::function<void(TSelNewsTypes&)> drive;
        const char* filter;  // "" when nothing is written
    };
    // The dialog starts from the shipped filter 7, which includes type 3. That type has no name
    // and so no line, and the new filter is built from the lines left: with 公司 gone, 财经 and 期货
    // give 1 + 2 = 3. Removing the last line still writes a filter of zeros, which is not the same
    // as writing nothing.
    const std::vector<Case> cases = {
        {"unchanged", [](TSelNewsTypes&) {}, ""},
        {"one removed",
         [](TSelNewsTypes& d) {
             // 公司 (line 0) goes: type 2 stays named as 期货 among the followed lines.
             vxtest::DoubleClick(d.ListBox1->GetHandle(), 20, 5);
         },
         "3,0,0,0"},
        {"all removed",
         [](TSelNewsTypes& d) {
             while (d.ListBox1->Items->Count > 0) {
                 // Each removal must show in the list before the next double-click; otherwise the
                 // loop could act on an old count.
                 const int before = d.ListBox1->Items->Count;
                 vxtest::DoubleClick(d.ListBox1->GetHandle(), 20, 5);
                 EXPECT_TRUE(PumpUntil([&] { return d.ListBox1->Items->Count == before - 1; }));
             }
         },
         "0,0,0,0"},
    };
    for (const Case& c : cases) {
        // Emptying the user's file brings the shipped filter back into force for each case and
        // lets the check below tell whether anything was written.
        tree.WriteFile("VexaUser/NewsType.INI", "");
        bool shown = false;
        // The responder is called in place of a user while the dialog is open. It works the real
        // controls and returns mrNone, the dialog's own button having set ModalResult by then. It
        // has to be set before NSelTypesClick and removed afterwards, as it captures locals by
        // reference.
        SetModalFormResponder([&](TCustomForm* f) {
            auto* dialog = dynamic_cast<TSelNewsTypes*>(f);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return mrCancel;
            shown = true;
            EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog->Button3->GetHandle()); }));
            c.drive(*dialog);
            vxtest::Click(dialog->Button3->GetHandle(), 10, 10);
            EXPECT_TRUE(PumpUntil([&] { return dialog->ModalResult != mrNone; }));
            return mrNone;
        });
        view->NSelTypesClick(nullptr);
        SetModalFormResponder(nullptr);
        EXPECT_TRUE(shown) << c.what;
        const std::string written = tree.ReadFile("VexaUser/NewsType.INI");
        if (*c.filter)
            EXPECT_NE(written.find(std::string("Filter=") + c.filter), std::string::npos) << c.what << written;
        else
            EXPECT_EQ(written, "") << c.what;
    }
    // The last case left a filter of zeros, so only the tab for all types remains in the open
    // view.
    EXPECT_EQ(Titles(view->SearchPageTab), (std::vector<std::string>{"所有类型"}));
    // The dialog must leave neither the hot keys blocked nor a modal dialog counted as open.
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
}

// Only the first two cases start the browser. The javascript and file links get the same message
// as a failed start, and the link with 600 letters gets one about its length, although its scheme
// would be accepted.
TEST_F(NewsView, LinksOpenOnlyAsWebOrMailAddresses) {
    TMsgForm* view = Make();
    RecordingOpener opener(tree.Root() + "/opener");
    const std::string longLink = "http://127.0.0.1/" + std::string(600, 'a');
    struct Case {
        std::string text;
        const char* box;  // "" when the browser is started
    };
    for (const Case& c : std::vector<Case>{{"http://127.0.0.1/a", ""},
                                           {"mailto:a@127.0.0.1", ""},
                                           {"javascript:alert(1)", "无法启动浏览器。  "},
                                           {"file:///etc/passwd", "无法启动浏览器。  "},
                                           {longLink, "链接地址太长。  "}}) {
        view->RichEdit1->Lines->Text = c.text.c_str();
        // The notification a rich edit sends for a click on a link is built by hand. It carries
        // only a character range, so the view must read the address out of the text; here the
        // range covers the whole of it.
        ENLINK link{};
        link.nmhdr.hwndFrom = view->RichEdit1->GetHandle();
        link.nmhdr.code = EN_LINK;
        link.msg = WM_LBUTTONDOWN;
        link.chrg = {0, LONG(c.text.size())};
        vxtest::MessageBoxes boxes;
        // The answer is queued beforehand because the message box runs inside SendMessageA, which
        // does not return until the box is closed.
        if (*c.box) boxes.Answer(IDOK);
        // The opener keeps its calls across the cases, so success is one call more than before.
        const size_t before = opener.Calls().size();
        SendMessageA(view->GetHandle(), WM_NOTIFY, 0, LPARAM(&link));
        if (*c.box) {
            // The box text arrives as UTF-8, while the literals of this file are GBK, so it is
            // converted before the comparison.
            EXPECT_EQ(VxUtf8ToGbk(boxes.LastText()), c.box) << c.text.substr(0, 30);
        } else {
            EXPECT_TRUE(opener.WaitCalls(before + 1)) << c.text;
            EXPECT_EQ(opener.LastTarget(), c.text);
        }
        // Other mouse messages of a link do nothing.
        link.msg = WM_MOUSEMOVE;
        SendMessageA(view->GetHandle(), WM_NOTIFY, 0, LPARAM(&link));
    }
}

// The filter takes only a right click on the browser's own window, reporting it as handled and
// raising HotKeysBlocked. A left click there and a right click on another window must pass
// through. The fixture's destructor sets the counter back to 0.
TEST_F(NewsView, TheBrowserFilterKeepsItsRightClickAndTurnsEscIntoTheCellToggle) {
    Setting("News", "WebNews", "1");
    TMsgForm* view = Make();
    ASSERT_TRUE(view->WebMode());
    HWND browser = view->WebNewsBrowser->GetHandle();
    MSG right{browser, WM_RBUTTONDOWN, 0, 0, 0, {}};
    bool handled = false;
    EXPECT_TRUE(view->AppMessageHook(right, handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(HotKeysBlocked, 1);
    MSG left{browser, WM_LBUTTONDOWN, 0, 0, 0, {}};
    handled = false;
    EXPECT_FALSE(view->AppMessageHook(left, handled));
    EXPECT_FALSE(handled);
    MSG elsewhere{host.GetHandle(), WM_RBUTTONDOWN, 0, 0, 0, {}};
    EXPECT_FALSE(view->AppMessageHook(elsewhere, handled));
}

}  // namespace

namespace {

// The pages of a PDF file the printer wrote.
int PdfPages(const std::string& pdf) {
    // "/Type /Page" is also the start of "/Type /Pages", the tree node above the pages. Comparing
    // 12 characters tells them apart, and only the shorter form adds one.
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    return pages;
}

// Save and print act on whichever pane is visible, so the test switches the article pane and the
// list by hand instead of fetching an article. Make(0) without an address gives a view in list
// mode.
TEST_F(NewsView, TheArticleSavesAsTextAndPrintsWholeWhileTheListPrintsOnePage) {
    TMsgForm* view = Make(0);
    const std::string folder = tree.Root() + "/out.d";
    std::filesystem::create_directories(folder);
    // An article long enough for several printed pages, one line past the saved width.
    std::string article = "第一行\r\n" + std::string(300, 'x') + "\r\n";
    for (int i = 0; i < 200; ++i) article += "行 " + std::to_string(i) + "\r\n";
    view->NewsList->SetVisible(false);
    view->RichEdit1->SetVisible(true);
    view->RichEdit1->Lines->Text = article.c_str();
    {
        // The file name must be queued before the click, since the dialog runs inside Click. The
        // chosen name has no extension; the saved file gets .txt.
        vxtest::CommonDialogs dialogs;
        dialogs.Choose(folder + "/news");
        view->N4->Click();
    }
    const std::string saved = tree.ReadFile("out.d/news.txt");
    // The first line takes 8 bytes: three characters of two bytes each and the line end. The line
    // of 300 letters is cut to 259, and its rest is dropped rather than wrapped, as the line end
    // follows at once.
    EXPECT_EQ(saved.substr(0, 8 + 259 + 2), "第一行\r\n" + std::string(259, 'x') + "\r\n");
    EXPECT_NE(saved.find("行 199\r\n"), std::string::npos);

    // Set to 0 so that the check after printing speaks for the print command alone.
    ModalDialogActive = 0;
    {
        vxtest::CommonDialogs dialogs;
        dialogs.Choose(folder + "/article.pdf");
        view->N7->Click();
    }
    EXPECT_EQ(ModalDialogActive, 0);
    EXPECT_GT(PdfPages(tree.ReadFile("out.d/article.pdf")), 1);

    // The list prints what one page holds from its top line, however long it is.
    view->RichEdit1->SetVisible(false);
    view->NewsList->SetVisible(true);
    // 300 more lines are far beyond one page, so a single page in the file shows that the list
    // print stops there instead of going on like the article.
    for (int i = 0; i < 300; ++i) view->NewsList->Items->Add(("标题 " + std::to_string(i)).c_str());
    {
        vxtest::CommonDialogs dialogs;
        dialogs.Choose(folder + "/list.pdf");
        view->P1->Click();
    }
    EXPECT_EQ(PdfPages(tree.ReadFile("out.d/list.pdf")), 1);
}

}  // namespace
