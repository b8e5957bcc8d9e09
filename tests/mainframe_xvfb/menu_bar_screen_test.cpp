// The menu bar on a real display, in the shipped default skin: hovering frames an item, a click opens its
// drop-down skinned with the stripe and the flat frame, a click on an item of the drop-down runs it, and the
// tooltip shows and hides when the mouse moves over it. Grabbed from the screen (saved as PNG files when
// VX_GRAB_DIR names a folder, to be looked at).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/skin_menu.h"
#include "controls/tool_tip.h"
#include "mainframe/main_skin.h"
#include "testing/harness.h"
#include "tests/shared/main_skin_side_fake.h"
#include "tests/shared/png_grab.h"
#include "vcl/form.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/screen_grab.h"
#include "vcl/toolbar.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFormWidth = 1000, kFormHeight = 320;

struct Shot {
    int x, y, width, height;
    std::vector<COLORREF> pixels;
    Shot(int sx, int sy, int w, int h) : x(sx), y(sy), width(w), height(h) {}
    bool Grab() { return VclGrabScreen(x, y, width, height, pixels); }
    // Screen coordinates.
    COLORREF At(int sx, int sy) const { return pixels[static_cast<size_t>(sy - y) * width + (sx - x)]; }
    void Save(const char* name) const { packgrab::SavePng(name, pixels, width, height); }
};

int Luma(COLORREF c) {
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The main window's top strip as the frame builds it: Panel9 on a borderless form, the bar on Panel9, the skin
// loaded from the program folder.
struct FrameWithBar {
    vxtest::RuntimeTree tree;
    TForm form{nullptr};
    TMainMenu* menu = new TMainMenu(&form);
    TPanel* panel9 = new TPanel(&form);
    std::unique_ptr<EMenuBar> bar;
    vxtest::RecordingSkinSide side;
    MainSkin skin{side};
    MainSkinParts parts;
    std::vector<std::string> clicked;

    FrameWithBar() {
        fs::copy(VX_GENERATED_SKINS, fs::path(tree.Program()) / "skin",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        struct Entry {
            const char* caption;
            bool radio, checked, isDefault;
        };
        const std::vector<std::pair<const char*, std::vector<Entry>>> menus = {
            {"系统(&S)",
             {{"连接行情(&C)", false, false, true},
              {"断开连接(&D)", false, false, false},
              {"-", false, false, false},
              {"退出(&X)", false, false, false}}},
            {"页面(&Y)",
             {{"单窗口(&1)", true, true, false},
              {"四窗口(&4)", true, false, false},
              {"全屏显示(&F)", false, true, false}}},
            {"特色功能", {{"期权T型报价(&T)", false, false, false}}},
        };
        for (const auto& [caption, entries] : menus) {
            auto* top = new TMenuItem(menu);
            top->Caption = caption;
            for (const Entry& e : entries) {
                auto* it = new TMenuItem(menu);
                it->Caption = e.caption;
                it->RadioItem = e.radio;
                it->Checked = e.checked;
                it->Default = e.isDefault;
                std::string name = e.caption;
                it->OnClick = [this, name](TObject*) { clicked.push_back(name); };
                top->Add(it);
            }
            menu->GetItems()->Add(top);
        }
        form.BorderStyle = bsNone;
        form.SetBounds(60, 60, kFormWidth, kFormHeight);
        form.Color = static_cast<TColor>(0x402010);
        panel9->Parent = &form;
        panel9->Align = alTop;
        panel9->Height = 42;
        bar = std::make_unique<EMenuBar>(menu);  // picks skin 1\1, which the program folder holds
        parts.Panel9 = panel9;
        parts.MenuBar = bar.get();
        form.Show();
        bar->Create(0, WS_CHILD | WS_VISIBLE, 0, 0, panel9->Width, panel9->Height, panel9->Handle);
        skin.LoadSkin(parts);
        skin.Panel9Resize(parts);
        bar->LayoutItems();
        bar->Resize(panel9->Width, panel9->Height);
        bar->SetCaption("衡舟期货交易终端");
        CSkinMenu::InstallHook();
    }
    ~FrameWithBar() {
        VxSetMenuSkin(nullptr);
        vxtest::InstallDefaultPopupMenuChooser();
        bar.reset();
    }
    RECT ItemOnScreen(int i) const {
        RECT r = bar->ItemRects()[i];
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ClientToScreen(bar->hwnd, &tl);
        ClientToScreen(bar->hwnd, &br);
        return RECT{tl.x, tl.y, br.x, br.y};
    }
};

}  // namespace

TEST(MenuBarOnScreen, HotFrameSkinnedDropDownClickedItemAndTooltip) {
    FrameWithBar f;
    ASSERT_EQ(SkinLayout, 1);
    ASSERT_EQ(SkinNumber, 1);
    ASSERT_EQ(f.panel9->Height, 42) << "the skin's lefttop.bmp sizes the bar";
    ASSERT_EQ(f.bar->FittingItems(), 3);
    RECT wr{};
    GetWindowRect(f.form.Handle, &wr);

    // Hovering the second item frames it in the hot colours.
    RECT page = f.ItemOnScreen(1);
    vxtest::MouseMove(f.bar->hwnd, f.bar->ItemRects()[1].left + 6, 12);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.bar->HotItem() == 1; }));
    Shot bar{wr.left, wr.top, kFormWidth, 42};
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return bar.Grab() && bar.At(page.left + 3, (page.top + page.bottom) / 2) == f.bar->hotBackgroundColour &&
               bar.At(page.left + 12, page.top) == f.bar->ctrlBorderColour;
    })) << "hot frame: RoundRect in HotBackground with a CtrlBorder pen";
    EXPECT_NE(bar.At(page.left, page.top), f.bar->ctrlBorderColour) << "rounded corner";
    bar.Save("menu_bar_hot");

    // A click on the first item opens its drop-down; the grab shows stripe, frame and the underlined mnemonic; a
    // click on an item of it runs that item.
    RECT system = f.ItemOnScreen(0);
    Shot drop{wr.left, wr.top, 400, 200};
    int step = 0;
    HWND menuWindow = nullptr;
    RECT menuRect{};
    RECT firstItem{}, quitItem{};
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT&) {
        menuWindow = r.menuWindow;
        if (step == 0) {
            GetWindowRect(menuWindow, &menuRect);
            HMENU m = r.menu;
            GetMenuItemRect(nullptr, m, 0, &firstItem);
            GetMenuItemRect(nullptr, m, 3, &quitItem);
            int h = menuRect.bottom - menuRect.top;
            if (drop.Grab() && drop.At(menuRect.left, menuRect.top + h / 2) == MenuDarkColor &&
                Near(drop.At(menuRect.left + 5, menuRect.top + 3), MenuDarkColor, 8) &&
                Near(drop.At(menuRect.left + 5, menuRect.bottom - 4), MenuLightColor, 8) &&
                drop.At(firstItem.left + 4, firstItem.top + 2) == RGB(255, 255, 255))
                step = 1;
        } else if (step == 1) {
            vxtest::Click(menuWindow, firstItem.left - menuRect.left + 20, firstItem.top - menuRect.top + 5);
            step = 2;
        }
        return false;  // the click closes the menu
    });
    vxtest::Click(f.bar->hwnd, f.bar->ItemRects()[0].left + 6, 12);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.clicked.empty(); }));
    EXPECT_EQ(f.clicked, std::vector<std::string>{"连接行情(&C)"});
    EXPECT_EQ(f.bar->HotItem(), -1);
    drop.Save("menu_bar_drop_down");

    ASSERT_GE(step, 1) << "the drop-down was seen skinned";
    EXPECT_EQ(menuRect.left, system.left) << "opened at the item's bottom-left";
    EXPECT_EQ(menuRect.top, system.bottom);
    int h = menuRect.bottom - menuRect.top;
    // Stripe: columns 3..7, rows 3..H-4, dark at the top and light at the bottom; frame 1 px MenuDark; white
    // between frame and stripe.
    for (int x = 3; x <= 7; ++x) {
        EXPECT_TRUE(Near(drop.At(menuRect.left + x, menuRect.top + 3), MenuDarkColor, 8)) << x;
        EXPECT_TRUE(Near(drop.At(menuRect.left + x, menuRect.bottom - 4), MenuLightColor, 8)) << x;
    }
    EXPECT_EQ(drop.At(menuRect.left + 2, menuRect.top + h / 2), RGB(255, 255, 255));
    EXPECT_EQ(drop.At(menuRect.left + 8, menuRect.top + h / 2), RGB(255, 255, 255));
    EXPECT_EQ(drop.At(menuRect.left, menuRect.top), MenuDarkColor);
    EXPECT_EQ(drop.At(menuRect.right - 1, menuRect.bottom - 1), MenuDarkColor);
    // The mnemonic of 退出(&X): a horizontal run under the X, which itself has none, right of the two
    // characters before it.
    int longest = 0, underlineRow = -1;
    for (int y = (quitItem.top + quitItem.bottom) / 2; y < quitItem.bottom; ++y) {
        int run = 0;
        for (int x = quitItem.left + 20 + 24; x < quitItem.left + 20 + 60; ++x) {
            run = Luma(drop.At(x, y)) < 100 ? run + 1 : 0;
            if (run > longest) longest = run, underlineRow = y;
        }
    }
    EXPECT_GE(longest, 5) << "the X is underlined";
    EXPECT_GT(underlineRow, (quitItem.top + quitItem.bottom) / 2 + 3);

    // The tooltip appears at its point in light yellow with a black frame, and a mouse move over it hides it.
    EToolTip tip(f.form.Handle);
    tip.Show(POINT{300, 120}, "最新价 3521.0\r\n涨跌 +12.0", nullptr);
    Shot hint{wr.left + 300, wr.top + 120, 4, 4};
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return IsWindowVisible(tip.hwnd) && hint.Grab() && hint.At(wr.left + 300, wr.top + 120) == RGB(0, 0, 0) &&
               hint.At(wr.left + 302, wr.top + 121) == 0x00E7FFFF;
    }));
    Shot whole{wr.left, wr.top, kFormWidth, 200};
    ASSERT_TRUE(whole.Grab());
    whole.Save("menu_bar_tooltip");
    vxtest::MouseMove(tip.hwnd, 10, 6);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !IsWindowVisible(tip.hwnd); }));
}

// The toolbar across the top in the same skin: its icons on the ToolBarTop-to-ToolBarBottom gradient with the
// mask colour left out, the button under the mouse framed, and the status background below.
TEST(SkinnedToolBarOnScreen, IconsOnTheGradientAHotFrameAndTheStatusBackground) {
    FrameWithBar f;
    f.parts.ToolBar1 = new TToolBar(&f.form);
    TToolBar* bar = f.parts.ToolBar1;
    bar->Parent = &f.form;
    for (int i = 0; i < 15; ++i) {
        auto* b = new TToolButton(&f.form);
        b->Parent = bar;
        b->ImageIndex = i;
        f.parts.wrapList.push_back(b);
    }
    f.parts.ToolButton2 = f.parts.wrapList[1];
    f.parts.ToolButton3 = f.parts.wrapList[2];
    auto* status = new TPanel(&f.form);
    status->Parent = &f.form;
    status->Align = alBottom;
    status->Height = 30;
    auto* panel2 = new TOwnerDrawPanel(&f.form);
    panel2->Parent = status;
    panel2->Align = alLeft;
    f.parts.StatusBar = status;
    f.parts.Panel2 = panel2;
    status->OnResize = [&](TObject*) { f.skin.StatusBarResize(f.parts); };
    panel2->OnDraw = [&](TObject*, HDC dc, RECT* r) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, f.skin.StatusBackground());
        BitBlt(dc, r->left, r->top, r->right - r->left, r->bottom - r->top, mem, panel2->Left, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    };
    bar->OnAdvancedCustomDraw = [&](TToolBar* s, const TRect& r, TCustomDrawStage st, bool& d) {
        f.skin.ToolBar1AdvancedCustomDraw(s, r, st, d);
    };
    bar->OnAdvancedCustomDrawButton = [&](TToolBar* s, TToolButton* b, TCustomDrawState state, TCustomDrawStage st,
                                          bool& d) { f.skin.ToolBar1AdvancedCustomDrawButton(s, b, state, st, d); };
    f.skin.ApplyLayout(f.parts);
    f.skin.LoadSkin(f.parts);
    ASSERT_EQ(bar->Height, 26);
    ASSERT_EQ(status->Height, 22);
    ASSERT_NE(f.skin.StatusBackground(), nullptr);
    TToolButton* hot = f.parts.wrapList[4];  // the news button, third on top where 2 and 3 are hidden
    ASSERT_FALSE(f.parts.ToolButton2->Visible);
    vxtest::MouseMove(bar->Handle, hot->Left + hot->Width / 2, hot->Top + hot->Height / 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(bar->Handle, &p);
        return p.x == hot->Left + hot->Width / 2;
    }));
    InvalidateRect(bar->Handle, nullptr, FALSE);
    RECT wr{};
    GetWindowRect(f.form.Handle, &wr);
    Shot shot(wr.left, wr.top, kFormWidth, kFormHeight);
    POINT barAt{0, 0}, statusAt{0, 0};
    ClientToScreen(bar->Handle, &barAt);
    ClientToScreen(panel2->Handle, &statusAt);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return shot.Grab() &&
               shot.At(barAt.x + hot->Left + 3, barAt.y + hot->Top + hot->Height / 2) == f.skin.HotBackground;
    })) << "the button under the mouse is framed in HotBackground";
    shot.Save("skinned_toolbar");
    EXPECT_EQ(shot.At(barAt.x + hot->Left + hot->Width / 2, barAt.y + hot->Top), f.skin.CtrlBorder);
    // The gradient runs from ToolBarTop in the first row to ToolBarBottom in the last, between the buttons' icons;
    // no pixel of the toolbar shows the strip's mask colour.
    int right = barAt.x + bar->Width - 1;
    EXPECT_EQ(shot.At(right, barAt.y), f.skin.ToolBarTop);
    EXPECT_EQ(shot.At(right, barAt.y + bar->Height - 1), f.skin.ToolBarBottom);
    int ink = 0;
    for (int y = barAt.y; y < barAt.y + bar->Height; ++y)
        for (int x = barAt.x; x < barAt.x + 28 * 12; ++x) {
            COLORREF c = shot.At(x, y);
            ASSERT_NE(c, f.skin.ToolBarMask) << x - barAt.x << ", " << y - barAt.y;
            ink += Luma(c) > 150;
        }
    EXPECT_GT(ink, 12 * 20) << "every shown button has its icon";
    // The status background under Panel2: the left end's top gloss over its gradient.
    EXPECT_GT(Luma(shot.At(statusAt.x + 5, statusAt.y)), Luma(shot.At(statusAt.x + 5, statusAt.y + 15)));
}
