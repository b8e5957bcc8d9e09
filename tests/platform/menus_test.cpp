// Native menus: building and querying items, popup menus that return or post the chosen command while timers keep
// firing, clicks on a shown menu's items, and the skin hook that paints the frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

// Exercises menus through their handles and through the modal loop of TrackPopupMenu. BuildMenu
// makes the tree that many of the tests share, and Owner is the window a menu reports to: from
// WM_NCCREATE on, its procedure logs each message and counts timer ticks. A shown menu is steered
// by a scripted vxtest::PopupMenus or by a test's own chooser, which is called again and again
// while the menu is up and returns true to end it or false to let it run on. Chooser and skin are
// process-wide settings, so tests that set them directly put them back before their locals go.
struct Owner {
    HWND hwnd = nullptr;
    std::vector<MSG> log;
    int timerTicks = 0;

    static LRESULT Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Owner*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        // WM_NCCREATE carries the pointer given to CreateWindowExA. Keeping it in the window's
        // user data lets later messages find their Owner.
        if (msg == WM_NCCREATE) {
            self = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
            SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        // A message that arrives before WM_NCCREATE finds no Owner and goes straight to the
        // default procedure.
        if (self) {
            self->log.push_back(MSG{h, msg, wParam, lParam, 0, {}});
            if (msg == WM_TIMER) ++self->timerTicks;
        }
        return DefWindowProcA(h, msg, wParam, lParam);
    }
    Owner() {
        // The class outlives any one Owner, and registering the same name a second time would
        // fail.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "VxMenuOwner";
            RegisterClassExA(&wc);
            registered = true;
        }
        // Messages reach Proc before this call returns. That works because log and timerTicks are
        // already constructed when the constructor's body runs.
        hwnd = CreateWindowExA(0, "VxMenuOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                               this);
    }
    // Destroying the window sends further messages to Proc, which still finds the members alive
    // because they are destroyed only after this body.
    ~Owner() { DestroyWindow(hwnd); }
    int Count(UINT msg) const {
        int n = 0;
        for (auto& m : log) n += m.message == msg;
        return n;
    }
};

// File menu: 打开 (101), a separator, a submenu 最近 with 201 and 202, 退出 (102).
HMENU BuildMenu(HMENU* recent = nullptr) {
    // The caller must destroy the returned menu. The submenu goes with it, so the handle passed
    // out through recent is only borrowed.
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 101, "打开\tCtrl+O");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 201, "一");
    AppendMenuA(sub, MF_STRING, 202, "二");
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_SUBMENU | MIIM_ID;
    info.dwTypeData = const_cast<char*>("最近");
    info.hSubMenu = sub;
    // Position 2 is the end of the menu at this moment, so the item appended next lands at index
    // 3.
    InsertMenuItemA(menu, 2, TRUE, &info);
    AppendMenuA(menu, MF_STRING, 102, "退出");
    if (recent) *recent = sub;
    return menu;
}

}  // namespace

TEST(Menus, ItemsAreBuiltQueriedAndChanged) {
    HMENU recent = nullptr;
    HMENU menu = BuildMenu(&recent);
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(GetSubMenu(menu, 2), recent);
    EXPECT_EQ(GetMenuItemID(menu, 0), 101u);
    // An item that opens a submenu has no command to give, so the answer is -1 whatever id it was
    // built with.
    EXPECT_EQ(GetMenuItemID(menu, 2), static_cast<UINT>(-1));
    char text[32];
    GetMenuStringA(menu, 102, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "退出");
    // By command, items of submenus are found too.
    EXPECT_EQ(CheckMenuItem(menu, 202, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    // The check mark was set through the parent by command, but is read from the submenu itself,
    // where 202 sits at position 1.
    EXPECT_TRUE(GetMenuState(recent, 1, MF_BYPOSITION) & MF_CHECKED);
    // CheckMenuItem returns the state before the call, so this expects the mark set above while it
    // removes it.
    EXPECT_EQ(CheckMenuItem(menu, 202, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(menu, 101, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    // No item has the id 999, and -1 tells that apart from any previous state.
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_BYCOMMAND), -1);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING;
    char buffer[16];
    info.dwTypeData = buffer;
    // On input cch is the room in the buffer, terminator included; the call uses it to limit what
    // it copies.
    info.cch = sizeof buffer;
    ASSERT_TRUE(GetMenuItemInfoA(menu, 3, TRUE, &info));
    EXPECT_EQ(info.wID, 102u);
    EXPECT_STREQ(buffer, "退出");
    EXPECT_TRUE(DeleteMenu(menu, 2, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(recent));  // deleting a submenu item destroys the submenu
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
}

TEST(Menus, ReturnCmdGivesTheChosenCommandWhileTimersKeepFiring) {
    Owner owner;
    HMENU menu = BuildMenu();
    SetTimer(owner.hwnd, 5, 10, nullptr);
    vxtest::PopupMenus menus;
    // The choice is held back until the owner has counted three ticks. They can only arrive if the
    // menu's own loop dispatches WM_TIMER, so a loop that blocked timers would never finish here.
    menus.Choose(102, [&] { return owner.timerTicks >= 3; });
    BOOL result = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, 20, 30, 0, owner.hwnd, nullptr);
    KillTimer(owner.hwnd, 5);
    EXPECT_EQ(result, 102);
    EXPECT_GE(owner.timerTicks, 3);
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(menus.Shown()[0].menu, menu);
    EXPECT_EQ(owner.Count(WM_ENTERMENULOOP), 1);
    // One popup was opened and the submenu was not, so there is a single WM_INITMENUPOPUP.
    EXPECT_EQ(owner.Count(WM_INITMENUPOPUP), 1);
    EXPECT_EQ(owner.Count(WM_EXITMENULOOP), 1);
    // With TPM_RETURNCMD the command comes back as the result and must not be reported a second
    // time as a message.
    EXPECT_EQ(owner.Count(WM_COMMAND), 0);
    EXPECT_FALSE(IsWindow(menus.Shown()[0].menuWindow));  // the menu window is gone with the menu
    DestroyMenu(menu);
}

TEST(Menus, WithoutReturnCmdTheCommandArrivesAsWmCommand) {
    Owner owner;
    HMENU menu = BuildMenu();
    {
        vxtest::PopupMenus menus;
        // The two answers are used in order: the first menu shown takes 101, the second takes 0,
        // which cancels it.
        menus.Choose(101).Choose(0);
        EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 0, 0, 0, owner.hwnd, nullptr));
        // The command is posted, not sent, so it is not in the log until messages have been
        // pumped.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return owner.Count(WM_COMMAND) == 1; }));
        // Cancelled: nothing arrives.
        TrackPopupMenu(menu, TPM_LEFTALIGN, 0, 0, 0, owner.hwnd, nullptr);
        // Draining gives a command posted by mistake the chance to arrive before the count is
        // checked below.
        vxtest::Drain(owner.hwnd);
    }
    EXPECT_EQ(owner.Count(WM_COMMAND), 1);
    for (auto& m : owner.log)
        if (m.message == WM_COMMAND) {
            EXPECT_EQ(LOWORD(m.wParam), 101);
        }
    DestroyMenu(menu);
}

TEST(Menus, ClickOnAShownItemChoosesItAndOpensSubmenusOnHover) {
    Owner owner;
    HMENU recent = nullptr;
    HMENU menu = BuildMenu(&recent);
    int step = 0;
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT&) {
        RECT item;
        POINT origin{0, 0};
        if (step == 0) {
            // Hover over the submenu item opens the submenu; then a click on its second item.
            EXPECT_TRUE(GetMenuItemRect(nullptr, r.menu, 2, &item));
            // Item rectangles are in screen coordinates, while the mouse helpers take positions
            // relative to the window. With the client area at x 53 and the item's left edge there
            // too, the pointer goes to x 5.
            ClientToScreen(r.menuWindow, &origin);
            vxtest::MouseMove(r.menuWindow, item.left - origin.x + 5, item.top - origin.y + 3);
            // From now on the chooser waits: the item rectangle of the submenu can be had only
            // once it is shown, so step 1 may take several calls.
            step = 1;
        } else if (step == 1 && GetMenuItemRect(nullptr, recent, 1, &item)) {
            ClientToScreen(r.menuWindow, &origin);
            // The point is given relative to r.menuWindow although the item belongs to the
            // submenu, so it may lie outside that window's client area.
            vxtest::Click(r.menuWindow, item.left - origin.x + 5, item.top - origin.y + 3);
            step = 2;
        }
        // Returning false leaves the choice to the menu, so 202 can only come from the click
        // itself.
        return false;
    });
    BOOL result = TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner.hwnd, nullptr);
    vxtest::InstallDefaultPopupMenuChooser();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(result, 202);
    EXPECT_EQ(owner.Count(WM_INITMENUPOPUP), 2);  // the popup, then its submenu
    DestroyMenu(menu);
}

TEST(Menus, EscapeAndAClickOutsideCancel) {
    Owner owner;
    HMENU menu = BuildMenu();
    bool sent = false;
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT&) {
        // The chooser may be called again before the menu closes; sent keeps the key to a single
        // press.
        if (!sent) vxtest::PressKey(r.menuWindow, VK_ESCAPE);
        sent = true;
        return false;
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner.hwnd, nullptr), 0);
    sent = false;
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT&) {
        // The point (400, 400) is meant to fall outside the menu, which is far smaller than that.
        if (!sent) vxtest::Click(r.menuWindow, 400, 400);
        sent = true;
        return false;
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner.hwnd, nullptr), 0);
    vxtest::InstallDefaultPopupMenuChooser();
    DestroyMenu(menu);
}

// A letter two items share only steps the selection between them, so neither runs by mistake, and Enter runs the
// one selected; a letter of one item alone runs it at once.
TEST(Menus, ALetterTwoItemsShareSelectsInTurnAndALetterOfOneRunsIt) {
    Owner owner;
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 301, "状态栏(&S)");
    AppendMenuA(menu, MF_STRING, 302, "报价排(&Q)");
    AppendMenuA(menu, MF_STRING, 303, "联动(&S)");
    struct Case {
        std::vector<std::pair<int, const char*>> keys;
        UINT chosen;
    };
    // In the second case the first S selects 301, the next S moves on to 303 and Enter runs it. Q
    // belongs to 302 alone, so that case needs no Enter.
    const Case cases[] = {
        {{{'S', "s"}, {VK_RETURN, "\r"}}, 301},
        {{{'S', "s"}, {'S', "s"}, {VK_RETURN, "\r"}}, 303},
        {{{'S', "s"}, {'S', "s"}, {'S', "s"}, {VK_RETURN, "\r"}}, 301},  // round to the first again
        {{{'Q', "q"}}, 302},
    };
    for (const Case& c : cases) {
        bool sent = false;
        VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT&) {
            if (!sent)
                for (const auto& [key, text] : c.keys) vxtest::PressKey(r.menuWindow, key, text);
            sent = true;
            return false;
        });
        // The cases have 2, 3, 4 and 1 keys, so the number printed on failure tells which one it
        // was.
        EXPECT_EQ(UINT(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner.hwnd, nullptr)), c.chosen) << c.keys.size();
    }
    vxtest::InstallDefaultPopupMenuChooser();
    DestroyMenu(menu);
}

TEST(Menus, SkinPaintsTheFrameAndWidensTheMenu) {
    Owner owner;
    HMENU menu = BuildMenu();
    // Shows the menu once, notes its outer width, takes a picture if one is asked for and ends the
    // menu. Calling it without and then with the skin gives two widths that differ by the skin
    // alone.
    auto measure = [&](vxtest::WindowImage* image) {
        int width = 0;
        VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT&) {
            RECT wr;
            GetWindowRect(r.menuWindow, &wr);
            width = wr.right - wr.left;
            // Forces the pending paint to happen now; otherwise the grab could show a menu not yet
            // drawn.
            UpdateWindow(r.menuWindow);
            if (image) *image = vxtest::GrabWindow(r.menuWindow);
            return true;
        });
        TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner.hwnd, nullptr);
        return width;
    };
    int plain = measure(nullptr);
    VxMenuSkin skin;
    skin.widenLeft = 5;
    int frames = 0;
    skin.paintFrame = [&](HWND, HMENU m, HDC dc, const RECT& window, const RECT& client) {
        EXPECT_EQ(m, menu);
        ++frames;
        HBRUSH stripe = CreateSolidBrush(RGB(0x0D, 0x60, 0x88));
        // The band fills x 3 to 7, the five pixels added between the 3-pixel border and the client
        // area, which therefore starts at 8. The pixel tested later at (5, 10) lies inside it.
        RECT band{3, 3, 8, window.bottom - 3};
        FillRect(dc, &band, stripe);
        DeleteObject(stripe);
        EXPECT_EQ(client.left, 8);
    };
    VxSetMenuSkin(&skin);
    vxtest::WindowImage image;
    int skinned = measure(&image);
    // Without this reset the skin would stay set for later menus, with its paintFrame still
    // referring to this test's locals.
    VxSetMenuSkin(nullptr);
    vxtest::InstallDefaultPopupMenuChooser();
    EXPECT_EQ(skinned, plain + 5);
    EXPECT_GE(frames, 1);
    ASSERT_TRUE(image.Valid());
    EXPECT_EQ(image.At(5, 10), RGB(0x0D, 0x60, 0x88));
    // The items were painted in the client area: some ink on the menu's background.
    int ink = 0;
    // Starting at x 8 and leaving out 3 pixels at the other edges keeps the stripe and the border
    // from being counted as ink.
    for (int y = 3; y < image.height - 3; ++y)
        for (int x = 8; x < image.width - 3; ++x) ink += image.At(x, y) != GetSysColor(COLOR_MENU);
    EXPECT_GT(ink, 20);
    DestroyMenu(menu);
}

TEST(Menus, BreaksStartColumnsAndABarBreakDrawsItsLine) {
    Owner owner;
    HMENU menu = CreatePopupMenu();
    for (UINT i = 0; i < 6; ++i) {
        // Items 2 and 4 each begin a new column, which gives the pairs 0 and 1, 2 and 3, 4 and 5.
        UINT flags = MF_STRING | (i == 2 ? MF_MENUBREAK : 0) | (i == 4 ? MF_MENUBARBREAK : 0);
        AppendMenuA(menu, flags, 300 + i, ("品种" + std::to_string(i)).c_str());
    }
    RECT items[6] = {}, frame{};
    vxtest::WindowImage image;
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
        // The window's rectangle is kept because the items are in screen coordinates and the
        // picture is not; the search for the line needs both.
        GetWindowRect(r.menuWindow, &frame);
        for (int i = 0; i < 6; ++i) GetMenuItemRect(owner.hwnd, menu, static_cast<UINT>(i), &items[i]);
        UpdateWindow(r.menuWindow);
        image = vxtest::GrabWindow(r.menuWindow);
        command = 0;
        return true;
    });
    TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner.hwnd, nullptr);
    vxtest::InstallDefaultPopupMenuChooser();
    // Three columns of two, side by side, each starting at the top.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(items[2 * c].top, items[0].top) << c;
        EXPECT_GT(items[2 * c + 1].top, items[2 * c].top) << c;
        EXPECT_EQ(items[2 * c + 1].left, items[2 * c].left) << c;
    }
    EXPECT_GE(items[2].left, items[1].right);
    EXPECT_GT(items[4].left, items[3].right);  // the bar break leaves room for its line
    ASSERT_TRUE(image.Valid());
    int barX = -1;
    // Searches only the gap between the second and third columns, moved into picture coordinates,
    // and stops after the first column of pixels with the shadow colour. Four rows at the top and
    // bottom are left out so that the frame is not taken for the line.
    for (int x = items[3].right - frame.left; x < items[4].left - frame.left && barX < 0; ++x)
        for (int y = 4; y < image.height - 4; ++y)
            if (image.At(x, y) == GetSysColor(COLOR_BTNSHADOW)) barX = x;
    EXPECT_GE(barX, 0);
    DestroyMenu(menu);
}

// Draws each text into an off-screen bitmap and decides whether it was underlined by counting
// black pixels in one row just below the letters.
TEST(DrawTextPrefix, AnAmpersandUnderlinesTheNextCharacterAndADoubledOneIsLiteral) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 120, 30);
    // The former bitmap is kept so that it can be selected back at the end: a bitmap still
    // selected into a device context cannot be deleted.
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    struct Case {
        const char* text;
        UINT format;
        bool underline;
    };
    for (auto c : std::vector<Case>{{"V&X", 0, true},
                                    {"V&&X", 0, false},
                                    {"VX&", 0, false},
                                    {"V&X", DT_NOPREFIX, false},
                                    {"V&X", DT_HIDEPREFIX, false}}) {
        RECT all{0, 0, 120, 30};
        // Wipes the previous case's drawing; an underline left over from it would count for the
        // next.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, c.text, -1, &all, DT_SINGLELINE | c.format);
        int ink = 0;
        // The text starts at the top of the bitmap, so with an ascent of 11 this reads row 12. V
        // and X do not reach below the baseline, which leaves the underline as the only source of
        // ink there.
        for (int x = 0; x < 120; ++x) ink += GetPixel(dc, x, tm.tmAscent + 1) == RGB(0, 0, 0);
        EXPECT_EQ(ink > 2, c.underline) << c.text << " " << c.format;
    }
    SelectObject(dc, oldBmp);
    DeleteObject(bmp);
    DeleteDC(dc);
}

TEST(Menus, ASubmenuWithoutRoomOnTheRightOpensLeftOfItsSkinnedParent) {
    Owner owner;
    HMENU recent = nullptr;
    HMENU menu = BuildMenu(&recent);
    VxMenuSkin skin;
    skin.widenLeft = 5;
    VxSetMenuSkin(&skin);
    int step = 0;
    RECT parent{}, first{};
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
        RECT item;
        POINT origin{0, 0};
        if (step == 0) {
            GetWindowRect(r.menuWindow, &parent);
            EXPECT_TRUE(GetMenuItemRect(nullptr, r.menu, 2, &item));
            ClientToScreen(r.menuWindow, &origin);
            vxtest::MouseMove(r.menuWindow, item.left - origin.x + 5, item.top - origin.y + 3);
            step = 1;
        } else if (step == 1 && GetMenuItemRect(nullptr, recent, 0, &first)) {
            // Reached once the submenu is up and its first item's rectangle is stored in first;
            // the menu is then cancelled, as nothing needs choosing.
            step = 2;
            command = 0;
            return true;
        }
        return false;
    });
    int sw = GetSystemMetrics(SM_CXSCREEN);
    // Only 10 pixels remain to the right of the requested place, so the popup must move left until
    // it ends at the screen's edge, and a submenu then has no room on its right.
    TrackPopupMenu(menu, TPM_RETURNCMD, sw - 10, 50, 0, owner.hwnd, nullptr);
    VxSetMenuSkin(nullptr);
    vxtest::InstallDefaultPopupMenuChooser();
    ASSERT_EQ(step, 2);
    EXPECT_EQ(parent.right, sw) << "the popup itself kept on the screen";
    // The submenu's window ends where its parent's begins: its items' right edge plus its border.
    EXPECT_EQ(first.right + 3, parent.left);
    DestroyMenu(menu);
}
