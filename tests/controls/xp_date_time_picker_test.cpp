// TXPDateTimePicker: the EDIT child it hosts, the characters the child takes, the focus that selects all and
// the keys the frame hands on.
#include "controls/xp_date_time_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/control_pack.h"
#include "pack_fixtures.h"

using packtest::ShownForm;

namespace {

// Reads at most 127 bytes plus the terminator, ample for a date. The zeroed buffer makes an empty
// child give an empty string.
std::string ChildText(HWND edit) {
    char buf[128] = {};
    GetWindowTextA(edit, buf, sizeof buf);
    return buf;
}

}  // namespace

// For a 120 by 24 picker the child is 108 by 20 at (2, 2). That leaves 2 pixels on the left, top
// and bottom and 10 on the right.
TEST(XPDateTimePicker, ChildEditPlacedInsideTheFlatFrame) {
    ShownForm f;
    auto* picker = f.Add<TXPDateTimePicker>(20, 20, 120, 24);
    f.Show();
    HWND edit = picker->EditHandle();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetParent(edit), picker->Handle);
    EXPECT_EQ(GetDlgCtrlID(edit), 1001);
    char cls[16] = {};
    GetClassNameA(edit, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, "EDIT");
    RECT r{};
    GetWindowRect(edit, &r);
    // GetWindowRect answers in screen coordinates. Subtracting the picker's client origin turns
    // them into positions inside the picker.
    POINT origin{0, 0};
    ClientToScreen(picker->Handle, &origin);
    EXPECT_EQ(r.left - origin.x, 2);
    EXPECT_EQ(r.top - origin.y, 2);
    EXPECT_EQ(r.right - r.left, 120 - 12);
    EXPECT_EQ(r.bottom - r.top, 24 - 4);
    EXPECT_EQ(packtest::WaitForPixel(picker->Handle, 60, 0, controlpack::kFlatFrameColour),
              controlpack::kFlatFrameColour);
    EXPECT_TRUE(GetWindowLongA(picker->Handle, GWL_STYLE) & WS_TABSTOP);
}

TEST(XPDateTimePicker, SeparatorsEnterAHyphenLettersNothing) {
    struct Case {
        char typed;
        // The key code that goes with the character, since a key press consists of both a key
        // message and a character message.
        int vk;
        const char* text;
    };
    for (auto c : std::vector<Case>{{'7', '7', "7"},
                                    {'/', VK_OEM_2, "-"},
                                    {'.', VK_OEM_PERIOD, "-"},
                                    {',', VK_OEM_COMMA, "-"},
                                    {'\\', VK_OEM_5, "-"},
                                    {'-', VK_OEM_MINUS, "-"},
                                    {'a', 'A', ""},
                                    {' ', VK_SPACE, ""}}) {
        // A new form for each case starts with an empty child, so the text afterwards comes from
        // this one key.
        ShownForm f;
        auto* picker = f.Add<TXPDateTimePicker>(20, 20, 120, 24);
        f.Show();
        picker->SetFocus();
        HWND edit = picker->EditHandle();
        // The focus is given to the picker but must arrive at the child, which is where the typing
        // goes.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit; }));
        vxtest::PressKey(edit, c.vk, std::string(1, c.typed));
        vxtest::Drain(edit);
        EXPECT_EQ(ChildText(edit), c.text) << c.typed;
    }
}

TEST(XPDateTimePicker, FocusSelectsAllAndBackspaceAndKeysReachTheChild) {
    ShownForm f;
    auto* picker = f.Add<TXPDateTimePicker>(20, 20, 120, 24);
    f.Show();
    HWND edit = picker->EditHandle();
    // Ten characters, so a selection of everything runs from 0 to 10.
    SetWindowTextA(edit, "2026-12-13");
    picker->SetFocus();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit; }));
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 10u);
    // A key sent to the frame is handed to the child: End moves the child's caret.
    SendMessageA(picker->Handle, WM_KEYDOWN, VK_END, 0);
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 10u);
    // End has collapsed the selection to a caret at 10, so Backspace removes just the final 3. Had
    // the whole text still been selected, all of it would have gone.
    vxtest::PressKey(edit, VK_BACK, "\b");
    vxtest::Drain(edit);
    EXPECT_EQ(ChildText(edit), "2026-12-1");
}

TEST(XPDateTimePicker, RecreatedWindowGetsANewChild) {
    ShownForm f;
    auto* picker = f.Add<TXPDateTimePicker>(20, 20, 120, 24);
    f.Show();
    HWND first = picker->EditHandle();
    ASSERT_TRUE(IsWindow(first));
    // The picker lives on while its window and the child are replaced. A handle taken before this
    // call is dead, so EditHandle() has to be asked again.
    picker->RecreateWnd();
    HWND second = picker->EditHandle();
    EXPECT_FALSE(IsWindow(first)) << "the old child goes with its window";
    ASSERT_TRUE(IsWindow(second));
    EXPECT_EQ(GetParent(second), picker->Handle);
}
