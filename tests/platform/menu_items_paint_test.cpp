// Popup-menu items as painted: the default item in bold, a checked radio item with a dot instead of a tick, and a
// selection change repainting only the two items it concerns.
#include <gtest/gtest.h>

#include <functional>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

// Checks popup menus by the pixels they paint and by the rectangles they mark for repainting. Each
// test builds a menu and hands WhileShown a callback, which runs on the live menu window from
// inside TrackPopupMenu, after which the menu is cancelled. The callback copies what it measures
// into the test's locals, and the pixel and rectangle checks are made once the menu is gone. Owner
// supplies the window that TrackPopupMenu works for and registers its class once, on first use.
struct Owner {
    HWND hwnd = nullptr;
    Owner() {
        static const bool registered = [] {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "VxMenuPaintOwner";
            return RegisterClassExA(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        hwnd = CreateWindowExA(0, "VxMenuPaintOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    }
    ~Owner() { DestroyWindow(hwnd); }
};

// Shows the menu and runs look on its window before cancelling it.
void WhileShown(HMENU menu, const std::function<void(HWND)>& look) {
    Owner owner;
    bool shown = false;
    // look has to run before the return, while the menu window is still up; true with command 0
    // then ends the menu with nothing chosen.
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
        shown = true;
        look(r.menuWindow);
        command = 0;
        return true;
    });
    TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner.hwnd, nullptr);
    // The chooser above refers to this function's locals, so it must be replaced before they go
    // out of scope.
    vxtest::InstallDefaultPopupMenuChooser();
    EXPECT_TRUE(shown);
}

// An item's rectangle in the menu window's own coordinates (as a grab shows it).
RECT ItemInWindow(HWND window, HMENU menu, int index) {
    RECT item, wr;
    // The item comes in screen coordinates. Subtracting the window's corner, not the client
    // area's, matches a grab that includes the frame: an item at x 13 in a window at x 10 becomes
    // 3.
    GetMenuItemRect(nullptr, menu, static_cast<UINT>(index), &item);
    GetWindowRect(window, &wr);
    OffsetRect(&item, -wr.left, -wr.top);
    return item;
}

// Counts the pixels in r that differ from the background; the right and bottom edges are excluded,
// as is usual for a RECT.
int Ink(const vxtest::WindowImage& image, const RECT& r, COLORREF background) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += image.At(x, y) != background;
    return n;
}

}  // namespace

TEST(MenuItemsPaint, DefaultItemBoldAndRadioCheckADot) {
    HMENU menu = CreatePopupMenu();
    // The first two items share one text, so a difference in ink can only come from how the
    // default item is drawn.
    AppendMenuA(menu, MF_STRING, 1, "默认命令");
    AppendMenuA(menu, MF_STRING | MF_DEFAULT, 2, "默认命令");
    AppendMenuA(menu, MF_STRING | MF_CHECKED, 3, "勾选");
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.fType = MFT_RADIOCHECK;
    info.fState = MFS_CHECKED;
    info.wID = 4;
    info.dwTypeData = const_cast<char*>("单选");
    InsertMenuItemA(menu, 3, TRUE, &info);
    vxtest::WindowImage image;
    RECT items[4];
    WhileShown(menu, [&](HWND w) {
        UpdateWindow(w);
        image = vxtest::GrabWindow(w);
        for (int i = 0; i < 4; ++i) items[i] = ItemInWindow(w, menu, i);
    });
    ASSERT_TRUE(image.Valid());
    COLORREF bg = GetSysColor(COLOR_MENU);
    int plain = Ink(image, items[0], bg), bold = Ink(image, items[1], bg);
    EXPECT_GT(plain, 20);
    // With 100 pixels of plain ink the bold item needs more than 120.
    EXPECT_GT(bold, plain + plain / 5) << "the default item is drawn in bold";
    // Below the tick's lowest stroke the radio dot still has ink.
    auto dotPixel = [&](const RECT& r) {
        int cy = (r.top + r.bottom) / 2;
        return image.At(r.left + 10, cy + 2);
    };
    EXPECT_EQ(dotPixel(items[2]), bg) << "a tick";
    EXPECT_NE(dotPixel(items[3]), bg) << "a dot";
    DestroyMenu(menu);
}

TEST(MenuItemsPaint, ASelectionChangeRepaintsOnlyItsTwoItems) {
    HMENU menu = CreatePopupMenu();
    for (UINT id = 1; id <= 5; ++id) AppendMenuA(menu, MF_STRING, id, "项目");
    RECT first{}, second{}, both{}, i1{}, i2{}, i3{};
    WhileShown(menu, [&](HWND w) {
        // Painting empties the update region, so each GetUpdateRect below reports only what the
        // selection just before it invalidated.
        UpdateWindow(w);
        SendMessageA(w, MN_SELECTITEM, 1, 0);
        GetUpdateRect(w, &first, FALSE);
        UpdateWindow(w);
        SendMessageA(w, MN_SELECTITEM, 3, 0);
        GetUpdateRect(w, &second, FALSE);
        UpdateWindow(w);
        SendMessageA(w, MN_SELECTITEM, 3, 0);
        GetUpdateRect(w, &both, FALSE);
        RECT c{};
        GetClientRect(w, &c);
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        auto client = [&](int i) {
            RECT r;
            GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &r);
            OffsetRect(&r, -origin.x, -origin.y);
            return r;
        };
        i1 = client(1);
        i2 = client(2);
        i3 = client(3);
    });
    // Two empty rectangles would compare equal, so the item's own rectangle must be known to hold
    // something first.
    ASSERT_FALSE(IsRectEmpty(&i1));
    EXPECT_TRUE(EqualRect(&first, &i1)) << first.top << " " << first.bottom;
    RECT expected;
    // GetUpdateRect gives one bounding box, so the item left (1) and the item entered (3) are
    // compared as a single rectangle that also spans item 2.
    UnionRect(&expected, &i1, &i3);
    EXPECT_TRUE(EqualRect(&second, &expected)) << second.top << " " << second.bottom;
    EXPECT_TRUE(IsRectEmpty(&both)) << "re-selecting the same item repaints nothing";
    (void)i2;
    DestroyMenu(menu);
}
