// The main menu on a real display, on the terminal logged in to the quote simulator, clicked on the menu bar and
// in its drop-downs as a user clicks: a web menu with a direct address opens it and drops nothing down (an empty
// drop-down would wait for a row that is not there), one without drops its links down; 报价网格 draws the page's
// boards with and without their lines (grabs saved as PNG files when VX_GRAB_DIR names a folder); every shown item of
// the news, tools and help menus and of the toolbar's and quote strip's menus, clicked in turn, shows its dialog or
// message, hands its address to the opener or flips its check, and comes back to the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/report_form.h"
#include "controls/menu_bar.h"
#include "controls/msg_draw_grid.h"
#include "core/color_scheme.h"
#include "info/f10_form.h"
#include "info/news_view.h"
#include "core/config_manager.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "testing/harness.h"
#include "tests/shared/menu_path.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/recording_opener.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "vcl/application.h"
#include "vcl/grids.h"
#include "vcl/menus.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "win32/win32.h"

namespace {

using namespace vxtest;

constexpr const char* kWapAddress = "http://127.0.0.1:8088/wap.htm";
constexpr const char* kLinkAddress = "http://127.0.0.1:8088/shfe.htm";

class MenuTreeOnSimulator : public testing::Test {
  protected:
    MenuTreeOnSimulator() : markets_({}), user_(markets_.Tree().User()) {
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        std::filesystem::copy(
            VX_GENERATED_SKINS, std::filesystem::path(markets_.Tree().Program()) / "skin",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // Two web menus: the first with a direct address besides its link, the second with its link only.
        ConfigureMgr* settings = ConfigureMgr::Instance();
        settings->WriteString(CFG_USERSETTING, "Web", "MenuName1", "资讯");
        settings->WriteString(CFG_USERSETTING, "Web", "Wap1", kWapAddress);
        settings->WriteString(CFG_USERSETTING, "Web", "Web11", "首页:http://127.0.0.1:8088/index.htm");
        settings->WriteString(CFG_USERSETTING, "Web", "MenuName2", "交易所");
        settings->WriteString(CFG_USERSETTING, "Web", "Wap2", "");
        settings->WriteString(CFG_USERSETTING, "Web", "Web21", std::string("上期所:") + kLinkAddress);
        settings->WriteString(CFG_USERSETTING, "Web", "MenuName3", "网站");
        ESockWnd::CreateShared();
        feed_ = StartPausedSimulator(sim_, markets_);
        SetLoginFormEntry([](HWND, bool) { return 1; });
        // The page's views as the program registers them.
        RegisterQuoteBoard();
        RegisterF10View();
        RegisterNewsView();
        savedScheme_ = ColorScheme;
        LoadColorScheme(0);
        LoadFontScheme(0);
        frame_ = new TMFrame(nullptr);
        frame_->Show();
    }
    ~MenuTreeOnSimulator() override {
        VxSetPopupMenuChooser(nullptr);
        SetModalFormResponder(nullptr);
        CloseTestFrame(frame_, false);
        for (ViewKind kind : {ViewKind::QuoteBoard, ViewKind::F10Text, ViewKind::News})
            RegisterViewClass(kind, nullptr);
        ColorScheme = savedScheme_;
        LogOutOfSimulator();
        sim_.Stop();
        if (feed_) feed_->Stop();
        Application->OnMessage = nullptr;
        InstallDefaultModalFormResponder();
        InstallDefaultPopupMenuChooser();
        SetLoginFormEntry(nullptr);
        MainFrameEntries() = FrameEntries();
        MainFrameLaterEntries() = FrameLaterEntries();
        ESockWnd::DeleteShared();
    }
    void Connect() {
        ASSERT_TRUE(LogInToSimulator(sim_));
        ASSERT_TRUE(PumpUntil(
            [&] { return IsWindowVisible(frame_->GetHandle()) && frame_->MenuBar && frame_->MenuBar->hwnd; }));
    }
    // The place of a top menu on the bar (hidden menus take none), or -1.
    int BarPlace(TMenuItem* top) const {
        int place = 0;
        for (int i = 0; i < frame_->MainMenu1->Items->Count; ++i) {
            TMenuItem* it = frame_->MainMenu1->Items->Items[i];
            if (it == top) return it->Visible ? place : -1;
            if (it->Visible) ++place;
        }
        return -1;
    }
    void ClickOnBar(TMenuItem* top) {
        EMenuBar* bar = frame_->MenuBar.get();
        const int place = BarPlace(top);
        ASSERT_GE(place, 0);
        ASSERT_LT(place, bar->FittingItems());
        const RECT& r = bar->ItemRects()[size_t(place)];
        MouseMove(bar->hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Click(bar->hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The item's place among the shown items of its menu, lines included, as its drop-down lays them out.
    static UINT LaidOutPlace(TMenuItem* item) {
        UINT place = 0;
        for (int i = 0; i < item->Parent->Count && item->Parent->Items[i] != item; ++i)
            place += item->Parent->Items[i]->Visible ? 1 : 0;
        return place;
    }
    // The item's menu opened by a click on the bar, then each level down to the item clicked in its drop-down.
    void ClickMenuItem(TMenuItem* item) {
        std::vector<TMenuItem*> chain;
        for (TMenuItem* at = item; at->Parent && at->Parent != frame_->MainMenu1->Items; at = at->Parent)
            chain.insert(chain.begin(), at);
        ASSERT_FALSE(chain.empty());
        std::vector<UINT> places;
        for (TMenuItem* level : chain) places.push_back(LaidOutPlace(level));
        MenuPath path(places);
        ASSERT_NO_FATAL_FAILURE(ClickOnBar(chain.front()->Parent));
        ASSERT_TRUE(PumpUntil([&] { return path.Done(); })) << "menu level " << path.Step() << " of " << places.size();
    }
    TReport* Board() const {
        TMultiViewMain* page = FramePageView(frame_->Page);
        return page ? dynamic_cast<TReport*>(page->FindView(ViewKind::QuoteBoard, true)) : nullptr;
    }

    MarketTree markets_;
    nettest::ScopedUserPath user_;
    quotesim::QuoteSim sim_;
    std::unique_ptr<quotesim::RealtimeFeed> feed_;
    TMFrame* frame_ = nullptr;
    COLORSCHEME savedScheme_;
    RecordingOpener opener_{markets_.Tree().Root() + "/opener"};
};

}  // namespace

TEST_F(MenuTreeOnSimulator, AWebMenuWithADirectAddressOpensItAndOneWithoutDropsItsLinksDown) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(frame_->N92->Visible);
    ASSERT_TRUE(frame_->N91->Visible);
    EXPECT_FALSE(frame_->N90->Visible);
    std::vector<int> dropped;  // the items of each drop-down shown
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
        dropped.push_back(GetMenuItemCount(r.menu));
        command = 0;
        return true;
    });
    // Twice: the second click finds the links gone already.
    for (size_t n = 1; n <= 2; ++n) {
        ASSERT_NO_FATAL_FAILURE(ClickOnBar(frame_->N92));
        ASSERT_TRUE(opener_.WaitCalls(n));
        EXPECT_EQ(opener_.LastTarget(), kWapAddress);
        EXPECT_EQ(frame_->N92->Count, 0);
    }
    // A sentinel: the second web menu drops down (and is cancelled) only after the clicks before it were handled.
    ASSERT_NO_FATAL_FAILURE(ClickOnBar(frame_->N91));
    ASSERT_TRUE(PumpUntil([&] { return !dropped.empty(); }));
    EXPECT_EQ(dropped, std::vector<int>{1}) << "the direct address dropped nothing down";
    EXPECT_EQ(frame_->MenuBar->HotItem(), -1);
    VxSetPopupMenuChooser(nullptr);

    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N91->Items[0]));
    ASSERT_TRUE(opener_.WaitCalls(3));
    EXPECT_EQ(opener_.LastTarget(), kLinkAddress);
}

TEST_F(MenuTreeOnSimulator, TheGridLinesItemDrawsThePagesBoardsWithAndWithoutLines) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    TReport* board = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (board = Board()) != nullptr && board->rowCount >= 4; }));
    auto* grid = board->DrawGrid1;
    const bool before = board->gridLines != 0;
    // The lower edge of the first columns of some rows the cursor is not on, just inside the cell's left side.
    std::vector<POINT> edges;
    for (int row = 1; row <= 4; ++row) {
        if (row == grid->Row) continue;
        for (int col = 1; col <= 3 && col < grid->ColCount; ++col) {
            const TRect r = grid->CellRect(col, row);
            if (r.Width() > 4) edges.push_back(POINT{r.left + 2, r.bottom - 1});
        }
    }
    ASSERT_GE(edges.size(), 6u);
    auto grab = [&](const char* name, bool lines) {
        WindowImage image;
        EXPECT_TRUE(PumpUntil([&] {
            if ((board->gridLines != 0) != lines) return false;
            image = GrabWindow(grid->Handle);
            return image.Valid();
        })) << name;
        packgrab::SavePng(name, image.pixels, image.width, image.height);
        return image;
    };
    const WindowImage first = grab(before ? "board_grid_lines_on" : "board_grid_lines_off", before);
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N51));
    EXPECT_EQ(frame_->N51->Checked, !before);
    EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "ReportGridding", -1), before ? 0 : 1);
    const WindowImage second = grab(before ? "board_grid_lines_off" : "board_grid_lines_on", !before);
    const WindowImage& on = before ? first : second;
    const WindowImage& off = before ? second : first;
    ASSERT_TRUE(on.Valid() && off.Valid());
    // With the lines every lower edge is drawn in one colour, which without them the cells' fill takes.
    const COLORREF line = on.At(edges[0].x, edges[0].y);
    int differing = 0;
    for (const POINT& p : edges) {
        EXPECT_EQ(on.At(p.x, p.y), line) << p.x << "," << p.y;
        differing += off.At(p.x, p.y) != line;
    }
    EXPECT_EQ(differing, int(edges.size()));
    ASSERT_NO_FATAL_FAILURE(ClickMenuItem(frame_->N51));
    EXPECT_EQ(frame_->N51->Checked, before);
    grab("board_grid_lines_back", before);
}

namespace {

// What an item did, as a user sees it: the dialogs it opened (their captions), the message boxes (their texts), the
// addresses handed to the desktop opener, whether its check flipped.
std::string Effect(const std::vector<std::string>& dialogs, const std::vector<std::string>& boxes,
                   const std::vector<std::string>& opened, bool checkFlipped) {
    std::string effect;
    for (const std::string& d : dialogs) effect += "dialog:" + d + ";";
    for (const std::string& b : boxes) effect += "box:" + b + ";";
    for (const std::string& o : opened) effect += "open:" + o + ";";
    if (checkFlipped) effect += "check;";
    return effect.empty() ? "none" : effect;
}

// The shown, enabled items without sub-menus below a menu, as paths of child indices: menus rebuilt as they open
// (the schemes, the time zones) make new items, so an item is found again before each use.
void Leaves(TMenuItem* menu, std::vector<int> path, std::vector<std::vector<int>>& leaves) {
    for (int i = 0; i < menu->Count; ++i) {
        TMenuItem* item = menu->Items[i];
        if (!item->Visible || !item->Enabled || item->IsLine()) continue;
        path.push_back(i);
        if (item->Count > 0)
            Leaves(item, path, leaves);
        else
            leaves.push_back(path);
        path.pop_back();
    }
}

TMenuItem* Resolve(TMenuItem* menu, const std::vector<int>& path) {
    for (int i : path) {
        if (!menu || i >= menu->Count) return nullptr;
        menu = menu->Items[i];
    }
    return menu;
}

}  // namespace

// Every shown item of the news, tools and help menus, opened from the bar and clicked in its drop-down: each shows
// its dialog, its message, hands its address to the opener or flips its check, and comes back to the terminal.
TEST_F(MenuTreeOnSimulator, EveryShownItemOfTheNewsToolsAndHelpMenusDoesItsWorkAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    std::vector<std::string> dialogs;
    SetModalFormResponder([&](TCustomForm* form) {
        dialogs.push_back(AnsiString(form->Caption).c_str());
        return mrCancel;
    });
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDCANCEL);
    std::vector<std::vector<int>> paths;
    for (TMenuItem* top : {frame_->N18, frame_->MenuItem143, frame_->MenuItem166}) {
        const int index = frame_->MainMenu1->Items->IndexOf(top);
        ASSERT_GE(index, 0);
        Leaves(top, {index}, paths);
    }
    ASSERT_GE(paths.size(), 20u);
    // A look into a menu, closed again: its opening sets up what it shows (报价栏目 only over a board), and, through
    // the same queue, it comes only after the work of an item clicked before.
    auto peek = [&](TMenuItem* top) {
        bool shown = false;
        VxSetPopupMenuChooser([&](const VxPopupMenuRequest&, UINT& command) {
            shown = true;
            command = 0;
            return true;
        });
        ClickOnBar(top);
        const bool done = PumpUntil([&] { return shown; });
        VxSetPopupMenuChooser(nullptr);
        PumpFor(50);  // an opener started is a process of its own
        return done;
    };
    std::string seen, previous;
    for (const std::vector<int>& path : paths) {
        ASSERT_TRUE(peek(frame_->MainMenu1->Items->Items[path[0]])) << "after " << previous;
        TMenuItem* item = Resolve(frame_->MainMenu1->Items, path);
        ASSERT_NE(item, nullptr);
        const std::string name =
            AnsiString(item->Name).IsEmpty() ? AnsiString(item->Caption).c_str() : AnsiString(item->Name).c_str();
        // What the menu's opening hid (报价栏目 once the active view is no board) cannot be clicked.
        if (!item->Visible) {
            seen += name + "=hidden\n";
            continue;
        }
        dialogs.clear();
        const size_t boxesBefore = boxes.Count();
        const size_t openedBefore = opener_.Calls().size();
        const bool checked = item->Checked;
        ASSERT_NO_FATAL_FAILURE(ClickMenuItem(item)) << name;
        ASSERT_TRUE(peek(frame_->MenuItem166)) << name;
        previous = name;
        std::vector<std::string> texts;
        const std::vector<VxMessageBoxRequest> asked = boxes.Asked();
        for (size_t i = boxesBefore; i < asked.size(); ++i) texts.push_back(asked[i].textGbk);
        std::vector<std::string> calls = opener_.Calls();
        calls.erase(calls.begin(), calls.begin() + std::min(openedBefore, calls.size()));
        TMenuItem* after = Resolve(frame_->MainMenu1->Items, path);
        seen += name + "=" + Effect(dialogs, texts, calls, after == item && after->Checked != checked) + "\n";
    }
    // The user folder stands as "USER"; the program folder holds no updater, calculator, probe or colour tool.
    for (size_t at; (at = seen.find(markets_.Tree().User())) != std::string::npos;)
        seen.replace(at, markets_.Tree().User().size(), "USER");
    EXPECT_EQ(seen,
              "N26=none\nF101=none\nN52=none\n"
              "N24=box:无法启动更新程序，升级失败。  ;\n"
              "N21=box:无法启动计算器。   ;\n"
              "MenuItemNetDetect=box:无法启动网络诊断工具。   ;\n"
              "Y1=dialog:周期循环次序;\nN35=dialog:设置快捷键;\n"
              "经典黑=none\n明亮白=check;\n交易所=none\n"
              "O1=check;\nS1=box:预警功能已禁用。要启用吗?  ;\nL1=box:预警功能已禁用。要启用吗?  ;\n"
              "O2=dialog:参数设置;\nN67=box:启动配置程序失败。  ;\n"
              "N30=open:1|USER/;\nN55=dialog:循环报价时间设定;\nOptionFilt=none\n"
              "MenuItem145=hidden\nN22=none\nMenuItem144=dialog:编辑板块;\n"
              "MenuItem167=open:1|http://127.0.0.1:8088/help/manual.htm;\nN47=none\nN63=none\n"
              "MenuItem170=dialog:用户信息;\nF1=open:1|mailto:support@localhost;\nN72=dialog:关于;\n");
}

// The toolbar's and the status bar's menu (right button on the toolbar) and the quote strip's menu (right button on
// the strip), each item chosen in the menu as it drops down: each does its work and comes back to the terminal.
TEST_F(MenuTreeOnSimulator, ThePopupMenusItemsDoTheirWorkAndComeBack) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    std::vector<std::string> dialogs;
    SetModalFormResponder([&](TCustomForm* form) {
        dialogs.push_back(AnsiString(form->Caption).c_str());
        return mrCancel;
    });
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDCANCEL);
    auto peek = [&] {
        bool shown = false;
        VxSetPopupMenuChooser([&](const VxPopupMenuRequest&, UINT& command) {
            shown = true;
            command = 0;
            return true;
        });
        ClickOnBar(frame_->MenuItem166);
        const bool done = PumpUntil([&] { return shown; });
        VxSetPopupMenuChooser(nullptr);
        PumpFor(50);
        return done;
    };
    std::string seen;
    auto run = [&](const std::string& name, const std::function<void()>& click, TMenuItem* item) {
        dialogs.clear();
        const size_t boxesBefore = boxes.Count();
        const size_t openedBefore = opener_.Calls().size();
        const bool checked = item && item->Checked;
        click();
        ASSERT_TRUE(peek()) << name;
        std::vector<std::string> texts;
        const std::vector<VxMessageBoxRequest> asked = boxes.Asked();
        for (size_t i = boxesBefore; i < asked.size(); ++i) texts.push_back(asked[i].textGbk);
        std::vector<std::string> calls = opener_.Calls();
        calls.erase(calls.begin(), calls.begin() + std::min(openedBefore, calls.size()));
        seen += name + "=" + Effect(dialogs, texts, calls, item && item->Checked != checked) + "\n";
    };
    // The menu of a right click at the middle of a window, its item at a place.
    auto popupItem = [&](TWinControl* on, TMenuItem* item) {
        return [&, on, item] {
            MenuPath path({LaidOutPlace(item)});
            Click(on->Handle, on->Width / 2, on->Height / 2, 2);
            ASSERT_TRUE(PumpUntil([&] { return path.Done(); })) << AnsiString(item->Name).c_str();
        };
    };
    // 工具栏 last: it hides the toolbar the menu is opened on.
    for (TMenuItem* item : {frame_->N4, frame_->N4, frame_->N6, frame_->N6, frame_->C3, frame_->N5})
        ASSERT_NO_FATAL_FAILURE(run(AnsiString(item->Name).c_str(), popupItem(frame_->ToolBar1, item), item));
    for (TMenuItem* item : {frame_->N210, frame_->N310, frame_->N110, frame_->N34})
        ASSERT_NO_FATAL_FAILURE(run(AnsiString(item->Name).c_str(), popupItem(frame_->DrawGrid1, item), item));
    EXPECT_EQ(seen,
              "N4=check;\nN4=check;\nN6=check;\nN6=check;\nC3=dialog:参数设置;\nN5=check;\n"
              "N210=check;\nN310=none\nN110=none\nN34=dialog:选择报价排板块;\n");
}
