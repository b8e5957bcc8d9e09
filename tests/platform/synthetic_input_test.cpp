// Synthesized input: mouse_event and SendInput at the cursor give a window what a real click gives it (activation,
// focus, capture, button messages with the buttons held), and keypad keys follow NumLock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "win32/win32.h"

namespace {

// Feeds mouse and keyboard input in at the system level and follows it to the messages and control
// state it leads to. The fixture shows two forms and leaves the foreground with the one that is
// not under test, so a click has an activation to bring about. A message filter copies the queued
// messages of interest into a list, which the tests search with Find. Input takes effect as
// messages are pumped, so a test waits with PumpUntil before it checks the outcome. Where old
// records could mislead, the list is cleared first.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
};

// A form with a button and an edit, shown behind another form that holds the activation; every queued mouse
// button and key message is recorded.
class SyntheticInput : public ::testing::Test {
  protected:
    void SetUp() override {
        other->BorderStyle = bsNone;
        // The forms do not overlap: form ends before x 360 and y 220, other starts at 420, 300. A
        // click on the controls of form cannot land on other.
        other->SetBounds(420, 300, 120, 80);
        form->BorderStyle = bsNone;
        form->SetBounds(60, 60, 300, 160);
        button->SetBounds(10, 10, 100, 30);
        button->Parent = form;
        button->OnClick = [this](TObject*) { ++clicks; };
        edit->SetBounds(10, 60, 200, 24);
        edit->Parent = form;
        edit->Text = "3850.2";
        form->Show();
        other->Show();
        SetForegroundWindow(other->Handle);
        // The activation must have settled, or it could still arrive during a test and undo the
        // one caused by the click.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return GetForegroundWindow() == other->Handle; }));
        previousFilter = VxGetMessageFilter();
        VxSetMessageFilter([this](MSG& m) {
            // The range from WM_LBUTTONDOWN to WM_RBUTTONUP covers left press, release and
            // double-click, and right press and release. Mouse moves lie outside it.
            if ((m.message >= WM_LBUTTONDOWN && m.message <= WM_RBUTTONUP) || m.message == WM_KEYDOWN ||
                m.message == WM_CHAR)
                seen.push_back({m.hwnd, m.message, m.wParam});
            // Recording does not swallow a message: the earlier filter still decides, and without
            // one the message goes on.
            return previousFilter && previousFilter(m);
        });
    }
    void TearDown() override {
        // The installed filter holds a pointer to this fixture, so it has to be replaced before
        // the fixture goes away.
        VxSetMessageFilter(previousFilter);  // the application's own filter stays
        delete other;
        // The button and the edit were created with form as their owner and are destroyed along
        // with it.
        delete form;
    }
    POINT ScreenPoint(HWND hwnd, int x, int y) {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        return p;
    }
    // Gives the first match, or null if there is none. The pointer leads into the vector, so it
    // must be used before more messages are pumped or the list is cleared.
    const Seen* Find(HWND hwnd, UINT msg) const {
        for (const Seen& s : seen)
            if (s.hwnd == hwnd && s.msg == msg) return &s;
        return nullptr;
    }

    // The order of these members matters: form is passed as the owner of button and edit and so
    // must be created before them.
    TForm* form = new TForm(nullptr);
    TForm* other = new TForm(nullptr);
    TButton* button = new TButton(form);
    TEdit* edit = new TEdit(form);
    int clicks = 0;
    std::vector<Seen> seen;
    std::function<bool(MSG&)> previousFilter;
};

}  // namespace

TEST_F(SyntheticInput, MouseEventClickActivatesFocusesCapturesAndClicksTheButton) {
    // The button is 100 by 30, so this is its centre.
    POINT at = ScreenPoint(button->Handle, 50, 15);
    SetCursorPos(at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    // Capture is the sign that the press has been handled. The checks that follow rely on it.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == button->Handle; }));
    EXPECT_EQ(GetForegroundWindow(), form->Handle);
    EXPECT_EQ(GetFocus(), button->Handle);
    const Seen* down = Find(button->Handle, WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    // The press reports its own button as held, while the release further down reports none.
    EXPECT_EQ(down->wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(clicks, 0) << "a button clicks on release";

    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return clicks == 1; }));
    EXPECT_EQ(GetCapture(), nullptr);
    // The list has grown since the press, so it is searched anew.
    const Seen* up = Find(button->Handle, WM_LBUTTONUP);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->wParam, 0u) << "no button held after the release";
}

TEST_F(SyntheticInput, SendInputMovesToTheEditAndClicksTheCaretIntoPlace) {
    // The cursor starts on the button, so only the move inside SendInput can take the click to the
    // edit. The button's click count must stay 0.
    SetCursorPos(ScreenPoint(button->Handle, 50, 15).x, ScreenPoint(button->Handle, 50, 15).y);
    POINT target = ScreenPoint(edit->Handle, 1, 12);  // left of the first character
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // Absolute positions spread 65536 units over the screen. Rounding up makes the way back land
    // on the same pixel: at width 1000, x 71 becomes 4654, which gives 71 again, where 4653 would
    // give 70. The 64-bit product avoids an overflow from x 32768 on.
    inputs[0].mi.dx = static_cast<LONG>((static_cast<int64_t>(target.x) * 65536 + w - 1) / w);
    inputs[0].mi.dy = static_cast<LONG>((static_cast<int64_t>(target.y) * 65536 + h - 1) / h);
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[2].type = INPUT_MOUSE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(3, inputs, sizeof(INPUT)), 3u);
    POINT cursor{};
    // The cursor has moved by the time SendInput returns, before any message is pumped.
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, target.x);
    EXPECT_EQ(cursor.y, target.y);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Find(edit->Handle, WM_LBUTTONUP) != nullptr; }));
    vxtest::Drain(edit->Handle);
    EXPECT_EQ(GetForegroundWindow(), form->Handle);
    EXPECT_EQ(GetFocus(), edit->Handle);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(edit->SelStart, 0) << "the caret went where the click was";
    EXPECT_EQ(edit->SelLength, 0);
    EXPECT_EQ(clicks, 0);

    // A relative move and a right click on the same edit open its context menu.
    vxtest::PopupMenus menus;
    // The choice is set before the right click, so it is ready when the menu opens.
    menus.Choose(0);
    // Without MOUSEEVENTF_ABSOLUTE the distances count from the current position, so the cursor
    // moves 20 px to the right. The records keep their type from above, and only the flags and
    // distances change.
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE;
    inputs[0].mi.dx = 20;
    inputs[0].mi.dy = 0;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[2].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ASSERT_EQ(SendInput(3, inputs, sizeof(INPUT)), 3u);
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, target.x + 20);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return menus.Shown().size() == 1; }));
    const Seen* rdown = Find(edit->Handle, WM_RBUTTONDOWN);
    ASSERT_NE(rdown, nullptr);
    EXPECT_EQ(rdown->wParam, static_cast<WPARAM>(MK_RBUTTON));
    EXPECT_EQ(SendInput(1, inputs, sizeof(INPUT) - 1), 0u) << "a record of another size";
}

// A press on the edit's frame, 2 px inside its top-right corner, takes the focus from the button as a press on the
// text would: the trading login page gives the password edit the focus that way after a refused login.
TEST_F(SyntheticInput, APressOnTheEditsFrameFocusesIt) {
    SetForegroundWindow(form->Handle);
    // The focus starts on the button, so its arrival at the edit must come from the press.
    button->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == button->Handle; }));
    RECT r{};
    GetWindowRect(edit->Handle, &r);
    const POINT at{r.right - 2, r.top + 2};
    // WM_NCHITTEST takes screen coordinates. This makes sure the point really lies on the frame,
    // since a hit on the text would prove nothing about it.
    ASSERT_EQ(SendMessageA(edit->Handle, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTBORDER);
    SetCursorPos(at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == edit->Handle; }));
    EXPECT_EQ(edit->Text, AnsiString("3850.2"));
    EXPECT_EQ(clicks, 0);
}

TEST_F(SyntheticInput, KeypadKeysAreDigitsWithNumLockOnAndNavigationWithItOff) {
    SetForegroundWindow(form->Handle);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetForegroundWindow() == form->Handle; }));
    edit->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return edit->Focused(); }));
    // The NumLock press itself is let through before the keys that follow it are recorded.
    auto setNumLock = [&](bool on) {
        if (((GetKeyState(VK_NUMLOCK) & 1) != 0) != on) {
            vxtest::PressKey(edit->Handle, VK_NUMLOCK);
            ASSERT_TRUE(vxtest::PumpUntil([&] {
                for (const Seen& s : seen)
                    if (s.msg == WM_KEYDOWN && s.wParam == VK_NUMLOCK) return true;
                return false;
            }));
        }
        ASSERT_EQ((GetKeyState(VK_NUMLOCK) & 1) != 0, on);
    };
    setNumLock(true);
    // Find returns the first match, and a recorded NumLock press would be found ahead of the
    // digit.
    seen.clear();
    vxtest::PressKey(edit->Handle, VK_NUMPAD7, "7");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Find(edit->Handle, WM_CHAR) != nullptr; }));
    EXPECT_NE(Find(edit->Handle, WM_KEYDOWN), nullptr);
    EXPECT_EQ(Find(edit->Handle, WM_KEYDOWN)->wParam, static_cast<WPARAM>(VK_NUMPAD7));
    EXPECT_EQ(Find(edit->Handle, WM_CHAR)->wParam, static_cast<WPARAM>('7'));

    setNumLock(false);
    // The characters passed with the keys below must not turn up, and the one typed before would
    // be mistaken for them.
    seen.clear();
    vxtest::PressKey(edit->Handle, VK_NUMPAD7, "7");
    vxtest::PressKey(edit->Handle, VK_NUMPAD5, "5");
    vxtest::PressKey(edit->Handle, VK_DECIMAL, ".");
    // Three key presses are expected, but a stray character would count too. Draining afterwards
    // brings in the rest before the list is examined.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return seen.size() >= 3; }));
    vxtest::Drain(edit->Handle);
    std::vector<WPARAM> keys;
    for (const Seen& s : seen) {
        EXPECT_NE(s.msg, static_cast<UINT>(WM_CHAR)) << "a navigation key types nothing";
        if (s.msg == WM_KEYDOWN) keys.push_back(s.wParam);
    }
    // With NumLock off, keypad 7 acts as Home, 5 as Clear and the decimal key as Delete, in the
    // order pressed.
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_HOME, VK_CLEAR, VK_DELETE}));
    setNumLock(true);
}
