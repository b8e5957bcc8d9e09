// What the drawn controls ask of the layer's windows: a combo box's parts through CB_GETCOMBOBOXINFO, and a
// raw "EDIT" child made with CreateWindowEx whose window procedure is replaced and called on.
#include <gtest/gtest.h>

#include <string>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/listbox.h"
#include "win32/winuser.h"

namespace {

// Checks the geometry a combo box reports about itself, and typing into a raw edit window with a
// replaced procedure. UpperCaseProc receives the edit's messages first, changes or drops
// characters, and hands the rest to the procedure saved in g_editProc. Both variables are global
// because a window procedure gets no context argument, so this serves one edit at a time.
WNDPROC g_editProc = nullptr;
int g_charsSeen = 0;

LRESULT CALLBACK UpperCaseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR) {
        // Counted before the filter, so a dropped "#" counts too.
        ++g_charsSeen;
        // The difference is 32: 'a' (97) becomes 'A' (65).
        if (wParam >= 'a' && wParam <= 'z') wParam -= 'a' - 'A';
        if (wParam == '#') return 0;
    }
    return CallWindowProcA(g_editProc, hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(ComboBoxInfo, ButtonAtTheRightEdgeAndItemBesideIt) {
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 100);
    auto* combo = new TComboBox(&form);
    combo->SetBounds(10, 10, 150, 22);
    combo->Parent = &form;
    form.Show();
    COMBOBOXINFO info{};
    // The size must be set before the message is sent, as it tells the receiver which structure it
    // was given.
    info.cbSize = sizeof info;
    ASSERT_TRUE(SendMessageA(combo->Handle, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)));
    RECT client{};
    GetClientRect(combo->Handle, &client);
    EXPECT_EQ(info.hwndCombo, combo->Handle);
    EXPECT_LE(info.rcButton.right, client.right);
    EXPECT_GE(info.rcButton.right, client.right - 3) << "at the right edge";
    EXPECT_GT(info.rcButton.right - info.rcButton.left, 10);
    EXPECT_LE(info.rcItem.right, info.rcButton.left);
    EXPECT_GT(info.rcButton.bottom, info.rcButton.top);
    EXPECT_FALSE(SendMessageA(combo->Handle, CB_GETCOMBOBOXINFO, 0, 0)) << "no structure, no answer";
}

TEST(EditChild, CreatedRawAndSubclassedFiltersTypedCharacters) {
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 100);
    form.Show();
    // For a child window the menu argument carries the control identifier, which is why 1001 comes
    // back from GetDlgCtrlID.
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 2, 2, 100, 20, form.Handle,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(1001)), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetDlgCtrlID(edit), 1001);
    g_charsSeen = 0;
    g_editProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UpperCaseProc)));
    ASSERT_NE(g_editProc, nullptr);
    SetFocus(edit);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit; }));
    vxtest::PressKey(edit, 'A', "a");
    vxtest::PressKey(edit, '3', "#", MK_SHIFT);
    vxtest::PressKey(edit, 'B', "b");
    // Three characters are seen, but only two reach the edit, giving "AB".
    EXPECT_TRUE(vxtest::PumpUntil([&] { return g_charsSeen == 3; }));
    char text[16] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "AB");
    DestroyWindow(edit);
}
