// News on the main window with a real display: 新闻资讯 chosen by mouse from a board's 变换画面 menu turns the cell
// into the news list; type and branch tabs clicked, a Chinese title searched by keys and found again from the search
// box's drop-down, the type dialog driven by double clicks; a flash posted to the frame tops the list and runs in the
// ticker, whose double click selects its type's tab; the list printed to PDF from its own menu. With web news on, the
// same choice shows the news server's page in the cell, whose links open in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "charts/tech_form.h"
#include "controls/msg_draw_grid.h"
#include "controls/owner_draw_panel.h"
#include "controls/vx_page_tab.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_list_box.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "info/news_index.h"
#include "info/news_view.h"
#include "info/sel_news_types.h"
#include "mainframe/shell_state.h"
#include "testing/harness.h"
#include "tests/shared/bmp_file.h"
#include "tests/shared/frame_board.h"
#include "tests/shared/menu_path.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/proxy_peers.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/webbrowser.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

NewsIndexRecord Flash(int type, int id, const char* title, int mmdd, int hhmm) {
    NewsIndexRecord r{};
    r.typeWord = uint32_t(type * 2);
    r.timeWord = uint32_t(260000 + mmdd) | (uint32_t(hhmm) << 20);
    r.newsId = id;
    snprintf(r.title, sizeof r.title, "%s", title);
    return r;
}

std::vector<std::string> Lines(TMsgForm* view) {
    std::vector<std::string> lines;
    for (int i = 0; i < view->NewsList->Items->Count; ++i)
        lines.push_back(AnsiString(view->NewsList->Items->Strings[i]).c_str());
    return lines;
}

// Where a colour lies in a grab.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

Box BoxOf(const std::vector<COLORREF>& pixels, int w, COLORREF color) {
    Box b;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] != color) continue;
        const int x = int(i % size_t(w)), y = int(i / size_t(w));
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
    }
    return b;
}

// The item's place among its menu's items.
int PlaceOf(TMenuItem* item) {
    TMenuItem* parent = item->Parent;
    for (int i = 0; i < parent->Count; ++i)
        if (parent->Items[i] == item) return i;
    return -1;
}

class NewsOnScreen : public FrameOverCopper {
  protected:
    NewsOnScreen() : FrameOverCopper(6) {
        savedScheme_ = ColorScheme;
        // The shipped colours, so the grabs show the list as a user sees it.
        LoadColorScheme(0);
        LoadFontScheme(0);
        markets_.Tree().WriteFile("vexa/cfg/NewsType.INI",
                                  "[NEWSTYPE]\nFilter=7\nID1=财经\nID1_BRANCH1=原油,原油,石油\nID1_BRANCH2=黄金,黄金\n"
                                  "ID2=期货\nID3=外汇\n");
        RegisterNewsView();
        ShowFrame();
        ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "WebNews", "0");
        frame_->WindowState = wsNormal;
        frame_->SetBounds(0, 0, 1280, 800);
        // The index as earlier sessions left it; only flashes of this session run in the ticker.
        for (const NewsIndexRecord& r : {Flash(1, 1, "原油上涨", 1230, 900), Flash(2, 2, "期货公告", 1230, 930),
                                         Flash(1, 3, "黄金下跌", 1231, 1000)})
            frame_->News->Append(r.typeWord, r.timeWord, r.newsId, r.title);
    }
    ~NewsOnScreen() override {
        CloseTestFrame(frame_, false);
        RegisterViewClass(ViewKind::News, nullptr);
        ColorScheme = savedScheme_;
    }
    TMsgForm* ActiveNews() {
        TMultiViewMain* page = FramePageView(frame_->Page);
        return page && page->ActiveCell ? dynamic_cast<TMsgForm*>(page->ActiveCell) : nullptr;
    }
    static void ClickTab(TVXPageTab* tabs, int i) {
        ASSERT_TRUE(PumpUntil([&] { return tabs->TabRect(i).Width() > 0 && i < tabs->EndIndex(); }));
        const TRect r = tabs->TabRect(i);
        Click(tabs->GetHandle(), (r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
        ASSERT_TRUE(PumpUntil([&] { return tabs->ActiveIndex() == i; }));
    }
    // Keys into the search box as a keyboard types them, then Enter.
    static void Search(TMsgForm* view, const std::string& gbk) {
        HWND edit = view->ComboBox1->EditHandle;
        Click(view->ComboBox1->Handle, 20, 10);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
        PressKey(edit, VK_END);
        for (size_t n = AnsiString(view->ComboBox1->Text).Length(); n > 0; --n) PressKey(edit, VK_BACK, "\b");
        for (size_t i = 0; i < gbk.size(); i += 2) PressKey(edit, 0xE5, gbk.substr(i, 2));
        ASSERT_TRUE(PumpUntil([&] { return std::string(AnsiString(view->ComboBox1->Text).c_str()) == gbk; }))
            << AnsiString(view->ComboBox1->Text).c_str();
        PressKey(edit, VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return view->SearchHistory()[0] == gbk; }));
    }
    static void Grab(const char* name, HWND window) {
        const WindowImage image = GrabWindow(window);
        if (image.Valid()) packgrab::SavePng(name, image.pixels, image.width, image.height);
    }

    COLORSCHEME savedScheme_;
};

TEST_F(NewsOnScreen, TheBoardsMenuOpensTheListWhoseTabsSearchTypesFlashAndPrintWorkByHand) {
    TReport* board = ShowBoard({0, 9, 6});
    ASSERT_NE(board, nullptr);

    // 变换画面 (the board menu's first item) > 新闻资讯 (its sixth, after the separator), by mouse.
    {
        MenuPath path({0, 5});
        Click(board->DrawGrid1->Handle, 100, 60, 2);
        ASSERT_TRUE(PumpUntil([&] { return path.Done(); }));
    }
    ASSERT_TRUE(PumpUntil([&] { return ActiveNews() != nullptr; }));
    TMsgForm* view = ActiveNews();
    ASSERT_FALSE(view->WebMode());
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(view->NewsList->Handle) != FALSE && !Lines(view).empty(); }));
    EXPECT_EQ(Lines(view),
              (std::vector<std::string>{"  12/31 10:00 黄金下跌", "               --- 12/30 ---",
                                        "  12/30  9:30 期货公告", "  12/30  9:00 原油上涨", "◇ 查看更多新闻..."}));
    Grab("news_list", view->GetHandle());

    // 财经, then its branch 原油.
    ASSERT_NO_FATAL_FAILURE(ClickTab(view->SearchPageTab, 1));
    EXPECT_EQ(view->CurrentType(), 1);
    ASSERT_NO_FATAL_FAILURE(ClickTab(view->BranchPageTab, 1));
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"  12/30  9:00 原油上涨", "◇ 查看更多新闻..."}));
    ASSERT_NO_FATAL_FAILURE(ClickTab(view->SearchPageTab, 0));

    // Two searches typed; the older picked again from the drop-down.
    ASSERT_NO_FATAL_FAILURE(Search(view, "黄金"));
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"  12/31 10:00 黄金下跌"}));
    ASSERT_NO_FATAL_FAILURE(Search(view, "公告"));
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"  12/30  9:30 期货公告"}));
    Click(view->ComboBox1->Handle, view->ComboBox1->Width - 8, 10);
    ASSERT_TRUE(PumpUntil([&] { return view->ComboBox1->DroppedDown; }));
    Grab("news_search_drop_down", view->GetHandle());
    {
        // The drop-down's second line, just below the box (lines of 16 to 20 pixels).
        POINT p{20, view->ComboBox1->Height + 27};
        ClientToScreen(view->ComboBox1->Handle, &p);
        HWND list = WindowFromPoint(p);
        ASSERT_NE(list, nullptr);
        ScreenToClient(list, &p);
        Click(list, p.x, p.y);
    }
    ASSERT_TRUE(PumpUntil([&] { return std::string(AnsiString(view->ComboBox1->Text).c_str()) == "黄金"; }));
    PressKey(view->ComboBox1->EditHandle, VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return Lines(view) == std::vector<std::string>{"  12/31 10:00 黄金下跌"}; }))
        << Lines(view).size();

    // The type dialog: 外汇 (the last followed) double clicked away, OK; its tab goes.
    SetModalFormResponder([&](TCustomForm* f) {
        auto* dialog = dynamic_cast<TSelNewsTypes*>(f);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog->Button3->GetHandle()) != FALSE; }));
        const int before = dialog->ListBox1->Items->Count;
        const TRect last = dialog->ListBox1->ItemRect(before - 1);
        DoubleClick(dialog->ListBox1->GetHandle(), 20, (last.top + last.bottom) / 2);
        EXPECT_TRUE(PumpUntil([&] { return dialog->ListBox1->Items->Count == before - 1; }));
        Click(dialog->Button3->GetHandle(), 10, 10);
        EXPECT_TRUE(PumpUntil([&] { return dialog->ModalResult != mrNone; }));
        return mrNone;
    });
    {
        // 新闻类型(&T) from the type tabs' own menu.
        MenuPath path({UINT(PlaceOf(view->NSelTypes))});
        Click(view->SearchPageTab->GetHandle(), 20, 8, 2);
        ASSERT_TRUE(PumpUntil([&] { return path.Done(); }));
        ASSERT_TRUE(PumpUntil([&] { return ModalDialogActive == 0 && view->SearchPageTab->Titles->Count == 3; }));
    }
    SetModalFormResponder(nullptr);
    ASSERT_EQ(view->SearchPageTab->Titles->Count, 3);
    EXPECT_EQ(std::string(AnsiString(view->SearchPageTab->Titles->Strings[2]).c_str()), "期货");
    EXPECT_NE(markets_.Tree().ReadFile("VexaUser/NewsType.INI").find("Filter=3,0,0,0"), std::string::npos);

    // A flash: on top of the list of all types, and in the ticker, whose double click selects 期货.
    ASSERT_NO_FATAL_FAILURE(ClickTab(view->SearchPageTab, 0));
    const NewsIndexRecord flash = Flash(2, 9, "期货快讯", 1231, 1100);
    SendMessageA(frame_->GetHandle(), WM_NEWS_FLASH, 0, LPARAM(&flash));
    ASSERT_TRUE(PumpUntil([&] { return !Lines(view).empty() && Lines(view)[0] == "  12/31 11:00 期货快讯"; }))
        << (Lines(view).empty() ? "" : Lines(view)[0]);
    ASSERT_NO_FATAL_FAILURE(ClickTab(view->SearchPageTab, 1));
    HWND ticker = frame_->Panel1->Handle;
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(ticker) != FALSE; }));
    // The flash's start a little left of the click, wherever the ticker has scrolled it from.
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL", "http://127.0.0.1/news");
    frame_->Shell->TickerOffset = frame_->Panel1->Width + 15;
    DoubleClick(ticker, 5, 5);
    EXPECT_TRUE(PumpUntil([&] { return view->SearchPageTab->ActiveIndex() == 2; }))
        << "the ticker's double click left tab " << view->SearchPageTab->ActiveIndex();
    Grab("news_after_flash", view->GetHandle());

    // 打印 from the list's own menu, to a PDF file.
    const std::string pdf = markets_.Tree().Root() + "/news_list.pdf";
    {
        CommonDialogs dialogs;
        dialogs.Choose(pdf);
        MenuPath path({UINT(PlaceOf(view->P1))});
        Click(view->NewsList->Handle, 40, 10, 2);
        ASSERT_TRUE(PumpUntil([&] { return path.Done(); }));
        ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(pdf); }));
    }
    EXPECT_EQ(markets_.Tree().ReadFile("news_list.pdf").substr(0, 4), "%PDF");
}

// The web face: with WebNews 1, 新闻资讯 from the board's menu shows the OEM index page that nginx serves in the
// cell, over the list the view never shows in this face; its link clicked by mouse opens the next page in the same
// place, and Esc gives the cell its board back.
// 新闻资讯's key brings the news view up, and over an article already shown takes it back to its list, which then
// has the keys.
TEST_F(NewsOnScreen, TheNewsKeyOverAnOpenArticleGoesBackToTheList) {
    TReport* board = ShowBoard({0, 9, 6});
    ASSERT_NE(board, nullptr);
    // The keys as the program reads them at its start: F9 is 新闻资讯.
    struct Keys {
        HotKeyEntry saved[kHotKeySlots];
        Keys() {
            memcpy(saved, HotKeyTable, sizeof saved);
            LoadHotKeys();
        }
        ~Keys() { memcpy(HotKeyTable, saved, sizeof saved); }
    } keys;
    PressKey(board->DrawGrid1->Handle, VK_F9);
    ASSERT_TRUE(PumpUntil([&] { return ActiveNews() != nullptr; }));
    TMsgForm* view = ActiveNews();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(view->NewsList->Handle) != FALSE; }));
    // An article in the pane, the keys with the page.
    view->NewsList->SetVisible(false);
    view->RichEdit1->SetVisible(true);
    ::SetFocus(view->GetHandle());
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == view->GetHandle(); }));
    PressKey(view->GetHandle(), VK_F9);
    EXPECT_TRUE(PumpUntil([&] {
        return !view->RichEdit1->Visible && IsWindowVisible(view->NewsList->Handle) &&
               GetFocus() == view->NewsList->Handle;
    }));
    EXPECT_EQ(ActiveNews(), view);
}

TEST_F(NewsOnScreen, TheWebFaceShowsTheServersPageWhoseLinkOpensInPlaceAndEscBringsTheBoardBack) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(markets_.Tree().Root()) / "www";
    fs::create_directories(root / "Index");
    std::ofstream(root / "Index" / "go.bmp", std::ios::binary) << testbmp::SolidBmp(60, 30, 255, 0, 255);
    std::ofstream(root / "Index" / "vxIndex.html")
        << "<html><head><meta charset=\"gbk\"></head><body bgcolor=\"#fff8dc\">"
           "<h1><font color=\"#c00000\">今日要闻</font></h1>"
           "<table cellspacing=\"0\" cellpadding=\"6\"><tr><td width=\"160\" height=\"40\" bgcolor=\"#20c060\">"
           "沪铜走高</td></tr></table><p><a href=\"second.html\"><img src=\"go.bmp\"></a></p></body></html>";
    std::ofstream(root / "Index" / "second.html")
        << "<html><head><meta charset=\"gbk\"></head><body><table cellspacing=\"0\" cellpadding=\"6\"><tr>"
           "<td width=\"160\" height=\"40\" bgcolor=\"#3050e0\">第二页</td></tr></table></body></html>";
    std::string why;
    auto server = peers::StartNginx(root.string(), "", why);
    ASSERT_NE(server, nullptr) << why;
    const std::string site = "http://127.0.0.1:" + std::to_string(server->Port());
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "WebNews", "1");
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "News", "URL", site.c_str());
    ConfigureMgr::Instance()->WriteString(CFG_USERSETTING, "News", "OEM", "vx");

    TReport* board = ShowBoard({0, 9, 6});
    ASSERT_NE(board, nullptr);
    {
        MenuPath path({0, 5});
        Click(board->DrawGrid1->Handle, 100, 60, 2);
        ASSERT_TRUE(PumpUntil([&] { return path.Done(); }));
    }
    ASSERT_TRUE(PumpUntil([&] { return ActiveNews() != nullptr; }));
    TMsgForm* view = ActiveNews();
    ASSERT_TRUE(view->WebMode());
    TCppWebBrowser* browser = view->WebNewsBrowser;
    const auto at = [&](const char* page) {
        const std::string want = site + "/Index/" + page;
        return browser->GetLocationURL() == std::u16string(want.begin(), want.end()) && !browser->Busy;
    };
    ASSERT_TRUE(PumpUntil([&] { return at("vxIndex.html"); }, 60000));
    EXPECT_NE(std::string(AnsiString(browser->Document).c_str()).find("今日要闻"), std::string::npos);

    // The cell's own image, once the page is painted in it.
    WindowImage shot;
    const auto shows = [&](COLORREF color) {
        shot = GrabWindow(view->GetHandle());
        return shot.Valid() && BoxOf(shot.pixels, shot.width, color).count > 0;
    };
    EXPECT_TRUE(PumpUntil([&] { return shows(RGB(0x20, 0xc0, 0x60)); })) << "the page's table cell is not shown";
    ASSERT_TRUE(shot.Valid());
    packgrab::SavePng("news_web_index", shot.pixels, shot.width, shot.height);
    const Box green = BoxOf(shot.pixels, shot.width, RGB(0x20, 0xc0, 0x60));
    EXPECT_GE(green.right - green.left, 150);
    EXPECT_GE(green.bottom - green.top, 20);
    EXPECT_GT(BoxOf(shot.pixels, shot.width, RGB(0xff, 0xf8, 0xdc)).count, shot.width * shot.height / 2)
        << "the page's background";
    EXPECT_GT(BoxOf(shot.pixels, shot.width, RGB(0xc0, 0, 0)).count, 20) << "the heading's text";
    const Box link = BoxOf(shot.pixels, shot.width, RGB(255, 0, 255));
    ASSERT_GE(link.count, 60 * 30) << "the link's picture";

    // The picture's link clicked: the next page in the same cell.
    POINT click{(link.left + link.right) / 2, (link.top + link.bottom) / 2};
    ClientToScreen(view->GetHandle(), &click);
    ScreenToClient(browser->Handle, &click);
    Click(browser->Handle, click.x, click.y);
    ASSERT_TRUE(PumpUntil([&] { return at("second.html"); }, 60000));
    EXPECT_EQ(ActiveNews(), view);
    EXPECT_NE(HotKeysBlocked, 0);
    EXPECT_TRUE(PumpUntil([&] { return shows(RGB(0x30, 0x50, 0xe0)); })) << "the second page is not shown";
    packgrab::SavePng("news_web_second", shot.pixels, shot.width, shot.height);
    EXPECT_EQ(BoxOf(shot.pixels, shot.width, RGB(0x20, 0xc0, 0x60)).count, 0);

    // Esc in the page: the cell shows its board again.
    PressKey(browser->Handle, VK_ESCAPE);
    TMultiViewMain* page = FramePageView(frame_->Page);
    ASSERT_TRUE(PumpUntil([&] { return page->ActiveCell && dynamic_cast<TReport*>(page->ActiveCell) != nullptr; }));
    auto* again = dynamic_cast<TReport*>(page->ActiveCell);
    EXPECT_TRUE(PumpUntil([&] {
        shot = GrabWindow(page->GetHandle());
        return IsWindowVisible(again->DrawGrid1->Handle) != FALSE && shot.Valid() &&
               BoxOf(shot.pixels, shot.width, RGB(0x30, 0x50, 0xe0)).count == 0;
    })) << "the page stays in the cell";
    packgrab::SavePng("news_web_back_to_board", shot.pixels, shot.width, shot.height);
}

}  // namespace
