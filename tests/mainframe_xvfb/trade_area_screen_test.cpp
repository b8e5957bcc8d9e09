// The trading area on screen: docked under the board, floated with its frames, band and the red link warning,
// dragged by its title and sized by its right edge with the mouse, a tree selection, and the 交易 button, N37 on
// the menu bar and F12 hiding and showing it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_list_view.h"
#include "controls/xp_tree_view.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "tests/shared/trade_area_frame.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_window.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/application.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "vcl/screen_grab.h"
#include "vcl/toolbar.h"
#include "win32/winuser.h"

namespace {

class TradeAreaScreen : public vxtest::TradeAreaFrameTest {
  protected:
    TradeAreaScreen() {
        // The program's key hook over the frame and the built-in keys, as its start-up and creation set them.
        LoadHotKeys();
        frame_->InstallAppMessageHook();
        frame_->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(frame_->GetHandle()) != 0; }));
    }
    ~TradeAreaScreen() override { Application->OnMessage = nullptr; }
    HWND Area() const { return frame_->Panel7->GetHandle(); }
    void Click(TWinControl* c, const std::function<bool()>& done) {
        vxtest::Click(c->GetHandle(), c->Width / 2, c->Height / 2);
        ASSERT_TRUE(vxtest::PumpUntil(done));
    }
    // The area's own pixels as the screen shows them.
    packgrab::ScreenShot Shot() {
        packgrab::ScreenShot shot(frame_->GetHandle(), frame_->Width, frame_->Height);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return shot.Grab(); }));
        return shot;
    }
};

TEST_F(TradeAreaScreen, DockedThenFloatingWithItsFramesAndTheLinkWarningDraggedAndSizedByTheMouse) {
    // The area opens docked under the board at start-up; shown on the order page.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Panel7->Visible && IsWindowVisible(Area()); }));
    frame_->Trade->Events().Session().TradingPage = TradingPage::Trade;
    frame_->Panel7Resize(nullptr);
    EXPECT_EQ(frame_->Panel7->Align, alBottom);
    EXPECT_EQ(frame_->Panel7->Width, frame_->ClientWidth);
    packgrab::ScreenShot docked = Shot();
    docked.Save("trade_area_docked");
    EXPECT_TRUE(frame_->XPTreeView1->Visible);

    // Floated by its button: three frames from dark to light blue, the band, the red warning while the link is lost.
    frame_->Trade->Events().Session().TradeLinkState = -1;
    Click(frame_->XPButtonCmdFloat, [&] { return frame_->Panel7->Align == alNone; });
    Shot().Save("trade_area_floating");
    TOwnerDrawPanel* area = frame_->Panel7;
    // The area's own pixels, read from the screen where its window lies.
    std::vector<COLORREF> px;
    POINT origin{0, 0};
    ClientToScreen(Area(), &origin);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return VclGrabScreen(origin.x, origin.y, area->Width, area->Height, px) && px[40] == kTradeFrameColors[0];
    }));
    auto at = [&](int x, int y) { return px[size_t(y) * area->Width + x]; };
    EXPECT_EQ(at(40, 1), kTradeFrameColors[1]);
    EXPECT_EQ(at(40, 2), kTradeFrameColors[2]);
    EXPECT_EQ(at(0, 100), kTradeFrameColors[0]);
    EXPECT_EQ(at(area->Width - 1, 100), kTradeFrameColors[0]);
    int red = 0, band = 0;
    for (int y = 3; y < 24; ++y)
        for (int x = 3; x < 300; ++x) {
            COLORREF c = at(x, y);
            red += GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
            band += c == kTradeFrameColors[2];
        }
    EXPECT_GT(red, 40) << "the warning is written in red";
    EXPECT_GT(band, 3000) << "the title band";

    // Dragged by the title bar.
    const int left = area->Left, top = area->Top, width = area->Width;
    vxtest::MouseDown(Area(), 200, 10);
    vxtest::MouseMove(Area(), 260, 40, MK_LBUTTON);
    vxtest::MouseUp(Area(), 260, 40);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return area->Left == left + 60 && area->Top == top + 30; }));
    EXPECT_EQ(area->Width, width);

    // Sized by the right edge, never below 320 wide.
    vxtest::MouseDown(Area(), width - 2, 150);
    vxtest::MouseMove(Area(), width - 2 - 700, 150, MK_LBUTTON);
    vxtest::MouseUp(Area(), width - 2 - 700, 150);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return area->Width == kTradeMinWidth; }));
    EXPECT_EQ(area->Left, left + 60);
    EXPECT_GE(area->Height, kTradeMinHeight);
    Shot().Save("trade_area_sized");
}

TEST_F(TradeAreaScreen, F12HidesAndShowsTheAreaThenATreeClickGoesToPositionsAndTheButtonHidesAndShowsIt) {
    // Shown at start-up; F12 hides it and shows it again, through the frame's key hook.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Panel7->Visible && IsWindowVisible(Area()); }));
    vxtest::PressKey(frame_->GetHandle(), VK_F12);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !IsWindowVisible(Area()); })) << "F12 did not hide the area";
    EXPECT_FALSE(frame_->N37->Checked);
    EXPECT_FALSE(frame_->ToolButton17->Down);
    Shot().Save("trade_area_hidden_by_f12");
    vxtest::PressKey(frame_->GetHandle(), VK_F12);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(Area()) != 0; })) << "F12 did not show the area";
    EXPECT_TRUE(frame_->N37->Checked);
    Shot().Save("trade_area_shown_by_f12");
    frame_->Trade->Events().Session().TradingPage = TradingPage::Trade;
    frame_->Panel7Resize(nullptr);
    // The fourth node, "持仓", clicked where the tree draws it.
    TTreeNode* node = frame_->XPTreeView1->Items->Roots()[3];
    const TRect r = node->DisplayRect(true);
    vxtest::Click(frame_->XPTreeView1->GetHandle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(
        vxtest::PumpUntil([&] { return frame_->Trade->Events().Session().TradingPage == TradingPage::Positions; }));
    Shot().Save("trade_area_positions");

    // 交易 on the tool bar hides and shows the area.
    TToolButton* trade = frame_->ToolButton17;
    vxtest::Click(frame_->ToolBar1->GetHandle(), trade->Left + trade->Width / 2, trade->Top + trade->Height / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !IsWindowVisible(Area()); }));
    EXPECT_FALSE(frame_->N37->Checked);
    vxtest::Click(frame_->ToolBar1->GetHandle(), trade->Left + trade->Width / 2, trade->Top + trade->Height / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(Area()) != 0; }));
    EXPECT_TRUE(frame_->N37->Checked);
}

// The frame made with the paper library in the program folder, so the creation binds it and the 交易 menu shows N37.
class TradeMenuScreen : public testing::Test {
  protected:
    TradeMenuScreen() : user_(tree_.User()) {
        namespace fs = std::filesystem;
        fs::copy(vxtest::ProjectRoot() + "/dist/cfg", tree_.Cfg(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy(VX_GENERATED_SKINS, fs::path(tree_.Program()) / "skin",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (auto [built, as] : {std::pair{VX_KCORE_SO, "kcore.so"}, std::pair{VX_DIZIDERE_SO, "dizidere.so"},
                                 std::pair{VX_SIMTRADER_SO, "simtrader.so"}})
            fs::copy_file(built, fs::path(tree_.Program()) / as, fs::copy_options::overwrite_existing);
        vxtest::AnswerLoginForm();
        LoadHotKeys();  // the program's start-up loads them before the frame shows their keys
        frame_ = new TMFrame(nullptr);
        frame_->Show();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(frame_->GetHandle()) != 0; }));
        // The toggle the creation posts has run.
        Application->ProcessMessages();
    }
    ~TradeMenuScreen() override {
        vxtest::InstallDefaultPopupMenuChooser();
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
        TraderApi = {};
        TradingOptions = {};
    }
    // The place among the shown items of a menu, as the bar and its drop-downs count them.
    static int ShownPlace(TMenuItem* parent, TMenuItem* item) {
        int place = 0;
        for (int i = 0; i < parent->Count; ++i) {
            TMenuItem* it = parent->Items[i];
            if (it == item) return place;
            if (it->Visible && !AnsiString(it->Caption).IsEmpty()) ++place;
        }
        return -1;
    }
    // 交易 clicked on the menu bar, then N37 clicked in its drop-down; the drop-down is grabbed once.
    void ClickN37(const char* grab) {
        EMenuBar* bar = frame_->MenuBar.get();
        const int top = ShownPlace(frame_->MainMenu1->Items, frame_->MenuItem142);
        ASSERT_GE(top, 0);
        ASSERT_LT(top, int(bar->ItemRects().size()));
        const int place = ShownPlace(frame_->MenuItem142, frame_->N37);
        ASSERT_GE(place, 0);
        bool clicked = false;
        std::string itemText;
        VxSetPopupMenuChooser([&, place](const VxPopupMenuRequest& r, UINT&) {
            if (clicked) return false;
            RECT menu{}, item{};
            GetWindowRect(r.menuWindow, &menu);
            if (!GetMenuItemRect(nullptr, r.menu, UINT(place), &item)) return false;
            if (grab) {
                // Grabbed once the display shows the drop-down as its window holds it.
                const vxtest::WindowImage own = vxtest::GrabWindow(r.menuWindow);
                std::vector<COLORREF> shown;
                if (!own.Valid() || !VclGrabScreen(menu.left, menu.top, own.width, own.height, shown) ||
                    shown != own.pixels)
                    return false;
                const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
                std::vector<COLORREF> screen;
                if (!VclGrabScreen(0, 0, w, h, screen)) return false;
                packgrab::SavePng(grab, screen, w, h);
            }
            char text[64] = {};
            GetMenuStringA(r.menu, UINT(place), text, sizeof text, MF_BYPOSITION);
            itemText = text;
            vxtest::Click(r.menuWindow, item.left - menu.left + 20, (item.top + item.bottom) / 2 - menu.top);
            clicked = true;
            return false;  // the click closes the menu
        });
        const RECT& r = bar->ItemRects()[size_t(top)];
        vxtest::Click(bar->hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return clicked; }));
        EXPECT_EQ(itemText, "衡舟交易  F12") << "the item clicked is N37, with its key";
    }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

TEST_F(TradeMenuScreen, TheMenuItemOfABoundLibraryHidesAndShowsTheArea) {
    ASSERT_TRUE(frame_->Trade->Bound());
    ASSERT_TRUE(frame_->N37->Visible) << "shown once a library is bound";
    ASSERT_TRUE(frame_->MenuBar->hwnd);
    HWND area = frame_->Panel7->GetHandle();
    const bool shown = frame_->N37->Checked;
    ASSERT_EQ(frame_->Panel7->Visible, shown);

    ASSERT_NO_FATAL_FAILURE(ClickN37("trade_menu_drop_down"));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->N37->Checked != shown; }));
    EXPECT_EQ(frame_->Panel7->Visible, !shown);
    EXPECT_EQ(frame_->ToolButton17->Down, !shown);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return (IsWindowVisible(area) != 0) == !shown; }));
    packgrab::ScreenShot first(frame_->GetHandle(), frame_->Width, frame_->Height);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return first.Grab(); }));
    first.Save("trade_menu_first_click");

    ASSERT_NO_FATAL_FAILURE(ClickN37(nullptr));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->N37->Checked == shown; }));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return (IsWindowVisible(area) != 0) == shown; }));
    EXPECT_EQ(frame_->ToolButton17->Down, shown);
}

// The confirmation page's notice, on one line in a wide area and on two in a narrow one, shows each line whole: the
// screen holds the pixels of the text drawn with the label's font where nothing cuts it.
TEST_F(TradeAreaScreen, TheConfirmationPagesNoticeShowsItsLinesWhole) {
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Panel7->Visible && IsWindowVisible(Area()); }));
    TLabel* notice = frame_->Label47;
    for (const int width : {1300, 600}) {
        SCOPED_TRACE(width);
        frame_->Width = width;
        frame_->Trade->Events().Session().TradingPage = TradingPage::AutoOrderConfirm;
        frame_->Panel7Resize(nullptr);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(frame_->Panel21->GetHandle()) != 0; }));
        const vxtest::WindowImage page = vxtest::GrabWindow(frame_->Panel21->GetHandle());
        ASSERT_TRUE(page.Valid());
        packgrab::SavePng(width >= 842 ? "trade_confirm_notice_wide" : "trade_confirm_notice_narrow", page.pixels,
                          page.width, page.height);
        // The text drawn alone, on the page's colour, with room below it.
        const int w = notice->Width, h = frame_->XPListView5->Top - notice->Top;
        ASSERT_GT(h, 0);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HBRUSH face = CreateSolidBrush(ColorToRGB(frame_->Panel21->Color));
        RECT all{0, 0, w, h};
        FillRect(dc, &all, face);
        DeleteObject(face);
        HGDIOBJ oldFont = SelectObject(dc, notice->Font->GetHandle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(notice->Font->Color));
        const AnsiString text = notice->Caption;
        DrawTextA(dc, text.c_str(), text.Length(), &all, DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT | DT_WORDBREAK);
        int lines = 0;
        bool inked = false;
        for (int y = 0; y < h; ++y) {
            bool ink = false;
            for (int x = 0; x < w; ++x) {
                const COLORREF drawn = GetPixel(dc, x, y);
                ink = ink || drawn != ColorToRGB(frame_->Panel21->Color);
                EXPECT_EQ(page.At(notice->Left + x, notice->Top + y), drawn) << x << "," << y;
                if (HasFailure()) break;
            }
            if (HasFailure()) break;
            if (ink && !inked) ++lines;
            inked = ink;
        }
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        EXPECT_EQ(lines, width >= 842 ? 1 : 2);
        if (HasFailure()) return;
    }
}

}  // namespace
