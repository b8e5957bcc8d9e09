// The menu bar: items laid out from the margin and clipped at the right image, their drop-downs built from the
// main menu and clicked by id, the window buttons and command zones of the right image, the title-bar drag and
// double-click, and the painted face.
#include "controls/menu_bar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "menu_bar_fixture.h"
#include "pack_fixtures.h"

using bartest::BarOnFrame;
using packtest::MemorySurface;

namespace {

// A menu tree without window or main menu, whose items log their captions when clicked. The log
// shows both which handlers ran and in what order.
struct Tree {
    TMenuItem* root = new TMenuItem(nullptr);
    std::vector<std::string> clicked;
    ~Tree() { delete root; }
    TMenuItem* Add(TMenuItem* parent, const char* caption) {
        auto* it = new TMenuItem(nullptr);
        it->Caption = caption;
        // The handler stores the pointer and not a copy of the text, so captions must outlive the
        // tree, as string literals do.
        it->OnClick = [this, caption](TObject*) { clicked.push_back(caption); };
        parent->Add(it);
        return it;
    }
};

// Looks the item up by position, which the TRUE argument selects, not by id. The text goes into
// the caller's buffer; a null pointer with size 0 fetches the other fields without it.
MENUITEMINFOA InfoAt(HMENU menu, int position, char* text, int size) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING | MIIM_DATA;
    info.dwTypeData = text;
    info.cch = static_cast<UINT>(size);
    GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
    return info;
}

}  // namespace

TEST(MenuBarDropDown, CopiedWithParentsAfterTheirChildrenAndClickedById) {
    Tree t;
    t.Add(t.root, "行情");
    TMenuItem* sub = t.Add(t.root, "周期");
    t.Add(sub, "日线");
    t.Add(sub, "周线");
    t.Add(t.root, "-");
    TMenuItem* radio = t.Add(t.root, "单窗口");
    radio->RadioItem = true;
    radio->Checked = true;
    t.Add(t.root, "默认")->Default = true;
    t.Add(t.root, "不可用")->Enabled = false;
    t.Add(t.root, "隐藏")->Visible = false;
    t.Add(t.root, "第二栏")->Break = mbBarBreak;
    t.Add(t.root, "换列")->Break = mbBreak;
    t.root->GetItem(0)->Tag = 77;

    HMENU popup = CreatePopupMenu();
    // Ids count up from 1 and a submenu gets its own after its children: 行情 1, 日线 2, 周线 3, 周期 4,
    // the separator 5, and so on to 换列 with 10. The hidden item uses up no id and has no row,
    // which leaves eight rows at the top level and 11 as the next free id.
    EXPECT_EQ(CopyMenuToPopup(popup, t.root, 1), 11);
    EXPECT_EQ(t.clicked, std::vector<std::string>{"周期"}) << "a submenu's OnClick runs as it is built";
    ASSERT_EQ(GetMenuItemCount(popup), 8);
    struct Row {
        const char* text;
        UINT id, type, state;
    } rows[] = {
        {"行情", 1, 0, 0},
        {"周期", 4, 0, 0},
        {"", 5, MFT_SEPARATOR, 0},
        {"单窗口", 6, MFT_RADIOCHECK, MFS_CHECKED},
        {"默认", 7, 0, MFS_DEFAULT},
        {"不可用", 8, 0, MFS_GRAYED},
        {"第二栏", 9, MFT_MENUBARBREAK, 0},
        {"换列", 10, 0, 0},  // a plain break is not carried over
    };
    for (int i = 0; i < 8; ++i) {
        char text[64] = {};
        MENUITEMINFOA info = InfoAt(popup, i, text, sizeof text);
        EXPECT_EQ(info.wID, rows[i].id) << i;
        if (!(rows[i].type & MFT_SEPARATOR)) {
            EXPECT_STREQ(text, rows[i].text) << i;
        }
        // The masks keep just the bits under test, so other type or state bits that Windows
        // reports cannot fail the comparison.
        EXPECT_EQ(info.fType & (MFT_SEPARATOR | MFT_RADIOCHECK | MFT_MENUBARBREAK | MFT_MENUBREAK), rows[i].type) << i;
        EXPECT_EQ(info.fState & (MFS_CHECKED | MFS_DEFAULT | MFS_GRAYED), rows[i].state) << i;
    }
    // The item's Tag travels along as the item data of its row.
    EXPECT_EQ(InfoAt(popup, 0, nullptr, 0).dwItemData, 77u);
    HMENU days = GetSubMenu(popup, 1);
    ASSERT_TRUE(days);
    EXPECT_EQ(GetMenuItemID(days, 0), 2u);
    EXPECT_EQ(GetMenuItemID(days, 1), 3u);
    DestroyMenu(popup);

    struct Click {
        int id;
        const char* runs;
    } clicks[] = {{1, "行情"}, {2, "日线"}, {3, "周线"}, {4, "周期"}, {6, "单窗口"}, {10, "换列"}};
    for (const auto& c : clicks) {
        t.clicked.clear();
        // The popup is already destroyed: the click finds its item by counting through the tree
        // again in the same order. The start id must therefore match the one used for the copy,
        // and the visible items must not have changed in between. A result of 0 means that the
        // item was found and clicked.
        EXPECT_EQ(ClickMenuItemById(t.root, c.id, 1), 0) << c.id;
        EXPECT_EQ(t.clicked, std::vector<std::string>{c.runs}) << c.id;
    }
    t.clicked.clear();
    EXPECT_EQ(ClickMenuItemById(t.root, 99, 1), 11) << "not found: the next counter";
    EXPECT_TRUE(t.clicked.empty());
}

TEST(MenuBarLayout, ItemsFromTheMarginAndOnlyThoseLeftOfTheRightImageCount) {
    BarOnFrame f(400, 30, {"系统", "页面", "分析", "特色功能", "新闻", "板块"});
    const auto& rects = f.bar->ItemRects();
    ASSERT_EQ(rects.size(), 6u);
    HDC dc = GetDC(nullptr);
    // The caption is measured here with the same font settings the layout is expected to use, so
    // the expected width follows the fonts of the machine instead of a fixed number.
    HFONT font = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体");
    HGDIOBJ old = SelectObject(dc, font);
    RECT m{0, 0, 0, 0};
    DrawTextA(dc, "系统", -1, &m, DT_CALCRECT);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(rects[0].left, 0);
    // An item is its text plus 24 pixels wide. Items touch each other and keep 2 pixels free above
    // and below, hence 2 to 28 in a bar of height 30 and a bottom of 38 once it is 40 high.
    EXPECT_EQ(rects[0].right, m.right + 24);
    EXPECT_EQ(rects[1].left, rects[0].right);
    EXPECT_EQ(rects[0].top, 2);
    EXPECT_EQ(rects[0].bottom, 28);
    // The right image starts at 400 - 200 = 200. An item fits only if its right edge is strictly
    // less than that.
    int fitting = 0;
    for (const RECT& r : rects)
        if (r.right < 400 - bartest::kRightWidth) ++fitting;
    ASSERT_LT(fitting, 6) << "the fixture must leave items past the right image";
    EXPECT_EQ(f.bar->FittingItems(), fitting);
    // With a width of 800 the right image begins at 600, which leaves room for all six items.
    f.bar->Resize(800, 40);
    EXPECT_EQ(f.bar->FittingItems(), 6);
    EXPECT_EQ(f.bar->ItemRects()[2].bottom, 38);
}

TEST(MenuBarLayout, HarmlessBeforeTheWindowExists) {
    TMainMenu menu(nullptr);
    auto* top = new TMenuItem(&menu);
    top->Caption = "系统";
    menu.GetItems()->Add(top);
    // Create is never called on this bar, so there is no window to measure for or to repaint. The
    // calls must still update the stored state. Being declared after the menu, the bar is also
    // destroyed before it.
    EMenuBar bar(&menu);
    bar.LayoutItems();
    bar.Resize(300, 30);
    bar.SetCaption("衡舟");
    bar.Redraw();
    EXPECT_EQ(bar.ItemRects().size(), 1u);
    EXPECT_STREQ(bar.Caption(), "衡舟");
}

TEST(MenuBarLayout, CaptionCutAtACharacterBoundary) {
    TMainMenu menu(nullptr);
    EMenuBar bar(&menu);
    std::string text(62, 'a');
    bar.SetCaption((text + "中").c_str());
    // The text is 62 single-byte letters and one multi-byte character. What remains is exactly the
    // letters: the character that does not fit is dropped whole, not split into a stray lead byte.
    EXPECT_EQ(std::strlen(bar.Caption()), 62u);
    bar.SetCaption(nullptr);
    EXPECT_STREQ(bar.Caption(), "");
}

TEST(MenuBarClicks, RightImageButtonsAndCommandZones) {
    BarOnFrame f;  // 600 wide, right image 200: its zone starts at 406
    vxtest::PopupMenus none;
    // The buttons are 20 pixels wide and end 2 pixels before the right edge: close spans 578 to
    // 598, maximize 558 to 578 and minimize 538 to 558. So 537 is just left of minimize and
    // already belongs to command zone 0. The clickable height differs from the painted one: the
    // images cover 7 to 23, yet a click on close counts at y 5 and does not at y 20.
    struct Case {
        int x, y;
        UINT message;
        WPARAM wParam;
    } cases[] = {
        {580, 5, WM_SYSCOMMAND, SC_CLOSE},
        {580, 20, 0, 0},
        {560, 5, WM_SYSCOMMAND, SC_MAXIMIZE},
        {540, 15, WM_SYSCOMMAND, SC_MINIMIZE},
        {500, 20, WM_MENUBAR_COMMAND, 0},
        {483, 5, WM_MENUBAR_COMMAND, 0},
        {420, 20, WM_MENUBAR_COMMAND, 1},
        {406, 5, WM_MENUBAR_COMMAND, 1},
        {480, 5, 0, 0},
        {537, 20, WM_MENUBAR_COMMAND, 0},
    };
    for (const auto& c : cases) {
        f.frame.posted.clear();
        vxtest::Click(f.bar->hwnd, c.x, c.y);
        vxtest::Click(f.bar->hwnd, 416, 5);  // a sentinel after it: command zone 1
        // A click that posts nothing gives no message to wait for. Once the sentinel's command has
        // arrived, the click before it has been handled too, and the exact count below shows
        // whether it posted anything.
        ASSERT_TRUE(vxtest::PumpUntil([&] {
            return f.frame.posted.size() >= (c.message ? 2u : 1u) &&
                   f.frame.posted.back().message == WM_MENUBAR_COMMAND && f.frame.posted.back().wParam == 1;
        }));
        ASSERT_EQ(f.frame.posted.size(), c.message ? 2u : 1u) << c.x << "," << c.y;
        if (c.message) {
            EXPECT_EQ(f.frame.posted[0].message, c.message) << c.x << "," << c.y;
            EXPECT_EQ(f.frame.posted[0].wParam, c.wParam) << c.x << "," << c.y;
        }
    }
    // The recorder swallows the system commands, so the frame has to be maximized directly. The
    // same button must now ask for a restore.
    ShowWindow(f.frame.hwnd, SW_MAXIMIZE);
    f.frame.posted.clear();
    vxtest::Click(f.bar->hwnd, 560, 5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.frame.posted.empty(); }));
    EXPECT_EQ(f.frame.posted[0].wParam, static_cast<WPARAM>(SC_RESTORE));
}

TEST(MenuBarClicks, AnItemOpensItsDropDownAndRunsTheChosenItem) {
    BarOnFrame f;
    int opened = 0;
    f.Top(1)->OnClick = [&](TObject*) { ++opened; };
    vxtest::PopupMenus menus;
    // One answer for each drop-down to come: id 2 is the second item, because ids start at 1, and
    // 0 stands for closing the menu without a choice.
    menus.Choose(2).Choose(0);
    RECT r = f.bar->ItemRects()[1];
    vxtest::Click(f.bar->hwnd, r.left + 3, r.top + 3);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.clicks[1] == 1; }));
    EXPECT_EQ(f.clicks[0], 0);
    EXPECT_EQ(opened, 1) << "the top item's OnClick runs before its drop-down";
    ASSERT_EQ(menus.Shown().size(), 1u);
    POINT bottomLeft{r.left, r.bottom};
    ClientToScreen(f.bar->hwnd, &bottomLeft);
    EXPECT_EQ(menus.Shown()[0].x, bottomLeft.x);
    EXPECT_EQ(menus.Shown()[0].y, bottomLeft.y);
    // With TPM_RETURNCMD the menu call returns the chosen id instead of sending WM_COMMAND, so it
    // is up to the bar to run the item. No alignment flag is set, which puts the menu's top left
    // corner at the given point, right under the item.
    EXPECT_EQ(menus.Shown()[0].flags, static_cast<UINT>(TPM_RETURNCMD));
    EXPECT_EQ(f.bar->HotItem(), -1);

    vxtest::Click(f.bar->hwnd, r.left + 3, r.top + 3);  // cancelled
    ASSERT_TRUE(vxtest::PumpUntil([&] { return menus.Shown().size() == 2; }));
    // Handles whatever is still queued, so that an item click wrongly run after the cancel would
    // show in the counts.
    vxtest::Drain(f.bar->hwnd);
    EXPECT_EQ(f.clicks[0] + f.clicks[1], 1);
}

// A menu whose click leaves it nothing to show (a web link clears its items, or all are hidden) runs its click and
// drops nothing down, so no empty drop-down waits for a row that is not there.
TEST(MenuBarClicks, AMenuLeftWithoutItemsRunsItsClickAndDropsNothingDown) {
    BarOnFrame f;
    int opened = 0;
    // The handler empties its own menu while the bar is opening it, so whether there is anything
    // to show can only be decided after the click has run.
    f.Top(0)->OnClick = [&](TObject*) {
        ++opened;
        f.Top(0)->Clear();
    };
    f.Top(1)->GetItem(0)->Visible = false;
    f.Top(1)->GetItem(1)->Visible = false;
    vxtest::PopupMenus menus;
    menus.Choose(0);  // for the last menu only, which still drops down
    for (int top : {0, 1, 2}) {
        RECT r = f.bar->ItemRects()[top];
        // The move makes the item hot first; without it the check for -1 at the end would prove
        // little.
        vxtest::MouseMove(f.bar->hwnd, r.left + 3, r.top + 3);
        vxtest::Click(f.bar->hwnd, r.left + 3, r.top + 3);
    }
    // The third menu is the only one that still drops down. Its appearance also shows that the two
    // clicks before it have been dealt with.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return menus.Shown().size() == 1; }));
    vxtest::Drain(f.bar->hwnd);
    EXPECT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f.bar->HotItem(), -1);
    EXPECT_EQ(f.clicks[0] + f.clicks[1], 0);
}

namespace {

// Counts exact matches, so blended pixels at the edges of glyphs are left out. Callers ask for
// more than some small number instead of an exact one, because the glyph shapes depend on the
// font. The right and bottom edges of the rectangle are excluded.
int CountColour(const MemorySurface& m, const RECT& r, COLORREF c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (m.At(x, y) == c) ++n;
    return n;
}

}  // namespace

TEST(MenuBarClicks, AnItemPastTheRightImageIsNeitherDrawnNorClickable) {
    BarOnFrame f(400, 30, {"系统(&S)", "页面(&Y)", "分析(&A)", "新闻(&N)", "板块(&B)", "帮助(&H)"});
    vxtest::PopupMenus none;  // any drop-down fails the test
    ASSERT_LT(f.bar->FittingItems(), 6);
    RECT past = f.bar->ItemRects()[f.bar->FittingItems()];
    // The command zones start 6 pixels into the right image, here at 206. The click has to land
    // left of that, on the overhanging item itself, or it would post a command and test something
    // else.
    ASSERT_LT(past.left + 2, 400 - bartest::kRightWidth + 6);
    vxtest::Click(f.bar->hwnd, past.left + 2, 10);
    vxtest::MouseMove(f.bar->hwnd, past.left + 2, 10);
    vxtest::Drain(f.bar->hwnd);
    EXPECT_EQ(f.bar->HotItem(), -1);
    EXPECT_TRUE(none.Shown().empty());

    MemorySurface m(400, 30);
    f.bar->Paint(m.dc, 400, 30);
    RECT lastFitting = f.bar->ItemRects()[f.bar->FittingItems() - 1];
    // Without this check a paint that draws no text at all would satisfy the loop below.
    EXPECT_GT(CountColour(m, lastFitting, RGB(10, 10, 10)), 10) << "the last item that fits is drawn";
    for (size_t i = f.bar->FittingItems(); i < f.bar->ItemRects().size(); ++i) {
        RECT r = f.bar->ItemRects()[i];
        // Items may reach beyond the 400-pixel surface: the part outside is cut off, and an item
        // that lies wholly outside is skipped.
        r.right = std::min<LONG>(r.right, 400);
        if (r.left >= r.right) continue;
        EXPECT_EQ(CountColour(m, r, RGB(10, 10, 10)), 0) << "item " << i;
    }
}

TEST(MenuBarTitle, DoubleClicksCloseAtTheLeftEdgeAndMaximizeElsewhere) {
    BarOnFrame f;
    vxtest::PopupMenus none;
    RECT item = f.bar->ItemRects()[0];
    struct Case {
        int x, y;
        WPARAM command;  // 0: nothing
    } cases[] = {
        {1, 1, SC_CLOSE}, {19, 28, SC_CLOSE}, {300, 10, SC_MAXIMIZE}, {406, 10, SC_MAXIMIZE}, {407, 10, 0},
    };
    // The cases sit on the borders of the zones: the left edge closes up to x 19, and the stretch
    // that maximizes includes 406 but not 407.
    for (const auto& c : cases) {
        f.frame.posted.clear();
        vxtest::DoubleClick(f.bar->hwnd, c.x, c.y);
        vxtest::Click(f.bar->hwnd, 416, 5);  // a sentinel after it: command zone 1
        ASSERT_TRUE(vxtest::PumpUntil(
            [&] { return !f.frame.posted.empty() && f.frame.posted.back().message == WM_MENUBAR_COMMAND; }));
        // Only system commands are compared, since at 406 and 407 a plain click belongs to command
        // zone 1 and may add a message of its own.
        std::vector<WPARAM> commands;
        for (auto& p : f.frame.posted)
            if (p.message == WM_SYSCOMMAND) commands.push_back(p.wParam);
        if (c.command) {
            EXPECT_EQ(commands, std::vector<WPARAM>{c.command}) << c.x;
        } else {
            EXPECT_TRUE(commands.empty()) << c.x;
        }
    }
    // On an item (past the left 19 pixels): no window command.
    ASSERT_GT(item.right, 25);
    f.frame.posted.clear();
    // The double-click message is sent on its own, because a plain click before it would open the
    // item's drop-down.
    SendMessageA(f.bar->hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(item.right - 2, 10));
    vxtest::Drain(f.bar->hwnd);
    EXPECT_TRUE(f.frame.posted.empty());
}

TEST(MenuBarTitle, DraggingMovesTheFrameUnlessMaximized) {
    BarOnFrame f;
    vxtest::PopupMenus none;
    RECT before;
    GetWindowRect(f.frame.hwnd, &before);
    // The frame should move by as much as the mouse does: from 300 to 330 is 30 to the right, from
    // 10 to 17 is 7 down.
    vxtest::MouseDown(f.bar->hwnd, 300, 10);
    vxtest::MouseMove(f.bar->hwnd, 330, 17, MK_LBUTTON);
    vxtest::MouseUp(f.bar->hwnd, 330, 17);
    RECT after;
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        GetWindowRect(f.frame.hwnd, &after);
        return after.left != before.left;
    }));
    EXPECT_EQ(after.left - before.left, 30);
    EXPECT_EQ(after.top - before.top, 7);

    ShowWindow(f.frame.hwnd, SW_MAXIMIZE);
    vxtest::PumpUntil([&] { return IsZoomed(f.frame.hwnd) != FALSE; });
    GetWindowRect(f.frame.hwnd, &before);
    vxtest::MouseDown(f.bar->hwnd, 300, 10);
    vxtest::MouseMove(f.bar->hwnd, 340, 20, MK_LBUTTON);
    vxtest::MouseUp(f.bar->hwnd, 340, 20);
    // A frame that must stay put gives nothing to wait for, so all pending messages are handled
    // before its position is compared.
    vxtest::Drain(f.bar->hwnd);
    GetWindowRect(f.frame.hwnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
}

TEST(MenuBarHover, HotItemFollowsTheMouseAndClearsOnLeave) {
    BarOnFrame f;
    RECT r = f.bar->ItemRects()[1];
    vxtest::MouseMove(f.bar->hwnd, r.left + 2, 10);
    // HotItem is the index of the item under the mouse, or -1 if there is none.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.bar->HotItem() == 1; }));
    vxtest::MouseLeave(f.bar->hwnd);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return f.bar->HotItem() == -1; }));
}

TEST(MenuBarPainting, BackgroundImagesGradientButtonsAndItems) {
    BarOnFrame f;
    MemorySurface m(600, 30);
    f.bar->Paint(m.dc, 600, 30);
    // The left image covers x 0 to 39 and the right one 400 to 599, so the gradient fills columns
    // 40 to 399. The 16-pixel buttons are centred in 30 rows and start at (30 - 16) / 2 = 7.
    struct Pixel {
        int x, y;
        COLORREF colour;
        const char* what;
    } table[] = {
        {0, 0, bartest::kLeft, "left image"},
        {40, 29, bartest::kLeft, "first gradient column takes the left colour"},
        {399, 5, RGB(0, 0, 200), "right image"},
        {520, 0, RGB(0, 0, 200), "right image above the buttons"},
        {600 - 2 - 20, 7, RGB(0, 255, 0), "close button, vertically centred"},
        {600 - 2 - 40, 7, RGB(0, 220, 0), "maximize button"},
        {600 - 2 - 60, 7, RGB(0, 200, 0), "minimize button"},
        {600 - 2 - 20, 6, RGB(0, 0, 200), "above the centred button"},
    };
    for (const auto& p : table) EXPECT_EQ(m.At(p.x, p.y), p.colour) << p.what;
    COLORREF last = m.At(399, 15);
    // Column 220 is step 180 of 359, just about halfway: red has fallen from 200 to about 100 and
    // blue has risen to about 100.
    COLORREF mid = m.At(220, 15);
    EXPECT_EQ(last, RGB(0, 0, 200));
    EXPECT_GT(GetRValue(mid), 80);
    EXPECT_LT(GetRValue(mid), 120);
    EXPECT_GT(GetBValue(mid), 80);
    EXPECT_LT(GetBValue(mid), 120);
    // Items: menu text colour on the plain items, highlight colour on 特色功能.
    const auto& rects = f.bar->ItemRects();
    EXPECT_GT(CountColour(m, rects[0], RGB(10, 10, 10)), 10);
    EXPECT_GT(CountColour(m, rects[2], RGB(255, 0, 255)), 10);
    EXPECT_EQ(CountColour(m, rects[2], RGB(10, 10, 10)), 0);
}

TEST(MenuBarPainting, HotItemRoundFramedWithFeatureMenuKeepingItsColour) {
    BarOnFrame f;
    RECT r0 = f.bar->ItemRects()[0], r2 = f.bar->ItemRects()[2];
    // Paint draws the hot item from the bar's state, so the mouse move must have been handled
    // before the bar is painted.
    vxtest::MouseMove(f.bar->hwnd, r0.left + 2, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.bar->HotItem() == 0; }));
    MemorySurface m(600, 30);
    f.bar->Paint(m.dc, 600, 30);
    EXPECT_EQ(m.At(r0.left, r0.top), bartest::kLeft) << "rounded corner";
    EXPECT_EQ(m.At(r0.left + 10, r0.top), RGB(0, 120, 0)) << "border pen";
    EXPECT_EQ(m.At(r0.left + 2, (r0.top + r0.bottom) / 2), RGB(215, 253, 198)) << "hot background";
    EXPECT_GT(CountColour(m, r0, RGB(0, 120, 0)), 60) << "frame and hot text";
    vxtest::MouseMove(f.bar->hwnd, r2.left + 2, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.bar->HotItem() == 2; }));
    MemorySurface h(600, 30);
    f.bar->Paint(h.dc, 600, 30);
    // Two pixels are taken off each side to leave out the frame, which is drawn in the very colour
    // that must not appear in the text.
    RECT inner{r2.left + 2, r2.top + 2, r2.right - 2, r2.bottom - 2};
    EXPECT_GT(CountColour(h, inner, RGB(255, 0, 255)), 10);
    EXPECT_EQ(CountColour(h, inner, RGB(0, 120, 0)), 0) << "特色功能 never in the hot text colour";
}

TEST(MenuBarPainting, CaptionCentredInTheFreeSpaceOrNotAtAll) {
    BarOnFrame f;
    f.bar->captionFontStyle = 1;
    f.bar->SetCaption("衡舟");
    MemorySurface m(600, 30);
    f.bar->Paint(m.dc, 600, 30);
    // The caption may use the strip between the last item and the right image, which starts at 600
    // - 200 = 400.
    int lastRight = f.bar->ItemRects()[2].right;
    RECT free{lastRight, 0, 400, 30};
    int red = 0, minX = 600, maxX = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = free.left; x < free.right; ++x) {
            COLORREF c = m.At(x, y);
            // Accepts reddish pixels and not just the pure caption colour, so that blended glyph
            // edges count towards the extent of the text.
            if (GetRValue(c) > 150 && GetGValue(c) < 100) {
                ++red;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    ASSERT_GT(red, 10);
    int centre = (minX + maxX) / 2, expected = (lastRight + 400) / 2;
    // The tolerance allows for glyphs that do not fill their cells evenly on both sides.
    EXPECT_NEAR(centre, expected, 4);

    // Twenty full-width characters need more room than the strip has. The caption must then be
    // left out whole, not cut off at the edge.
    std::string wide;
    for (int i = 0; i < 20; ++i) wide += "宽";
    f.bar->SetCaption(wide.c_str());
    MemorySurface n(600, 30);
    f.bar->Paint(n.dc, 600, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = free.left; x < free.right; ++x) {
            COLORREF c = n.At(x, y);
            ASSERT_FALSE(GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100) << "no clipped caption";
        }
}

TEST(MenuBarPainting, BackgroundRecomposedOnlyWhenTheSizeChanges) {
    BarOnFrame f;
    // Large enough for the widest paint below, so one surface serves for all of them.
    MemorySurface m(800, 40);
    int before = f.bar->BackgroundCompositions();
    f.bar->Paint(m.dc, 600, 30);
    f.bar->Paint(m.dc, 600, 30);
    int once = f.bar->BackgroundCompositions();
    f.bar->Paint(m.dc, 700, 30);
    EXPECT_EQ(f.bar->BackgroundCompositions(), once + 1);
    // May be 0 as well as 1: the bar may already have been painted at this size while the fixture
    // was pumping messages.
    EXPECT_LE(once - before, 1);
    EXPECT_EQ(m.At(699, 5), RGB(0, 0, 200)) << "the right image moved with the width";
    // The size stays at 700 by 30, so the next paint would reuse the stored background if it had
    // not been dropped here.
    f.bar->ForgetBackground();
    f.bar->Paint(m.dc, 700, 30);
    EXPECT_EQ(f.bar->BackgroundCompositions(), once + 2);
}

TEST(MenuBarPainting, GradientRuleBetweenTwoImages) {
    // One row: left colour at 0, right at 5; columns 1..4 blend, the first taking the left colour.
    uint32_t row[6] = {0x00C80000, 0, 0, 0, 0, 0x000000C8};
    // The last two arguments are the columns the colours are read from, and only the columns
    // strictly between them are written. Pixels are 0x00RRGGBB here, with red on top, unlike a
    // COLORREF. Four columns make three steps, so t runs 0, 1/3, 2/3, 1 and the last column takes
    // the full right colour.
    FillGradientBetween(row, 6, 1, 0, 5);
    EXPECT_EQ(row[1], 0x00C80000u);
    EXPECT_EQ(row[4], 0x000000C8u);
    EXPECT_EQ(row[2], 0x00860042u) << "t = 1/3: 200 - 66, 0 + 66";
    uint32_t one[3] = {0x00112233, 7, 0x00445566};
    // With one column there are no steps to divide by, so this case needs a rule of its own.
    FillGradientBetween(one, 3, 1, 0, 2);
    EXPECT_EQ(one[1], 0x00112233u) << "a single column takes the left colour";
    uint32_t none[2] = {1, 2};
    // Columns 0 and 1 are neighbours with nothing between them, so both source pixels must stay as
    // they are.
    FillGradientBetween(none, 2, 1, 0, 1);
    EXPECT_EQ(none[1], 2u);
}
