// Input on the display server: NumLock's state is the server's, and a synthesized click activates and clicks as a
// real one does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/harness.h"
#include "vcl/button.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "win32/win32.h"

namespace {

// These tests drive input through the display server and then wait for the toolkit's own state to
// follow. Key presses come from the xdotool program, and the click is made with SetCursorPos and
// mouse_event, so each step is followed by pumping before its result is read. The low bit of
// GetKeyState is the toggle state, which is what tells NumLock on from off; the high bit would
// only say whether the key is held down.
bool NumLockOn() {
    return (GetKeyState(VK_NUMLOCK) & 1) != 0;
}

// Types keys on the display server, as a keyboard would.
void ServerKeys(const std::string& keys) {
    // A failed assertion leaves only this helper; the calling test goes on and fails at its own
    // wait.
    ASSERT_EQ(std::system(("xdotool key --delay 20 " + keys).c_str()), 0) << keys;
}

// The form is declared first because the button and the edit are constructed with it as owner, and
// deleting it frees them. The click handler captures this, so an object must stay where it was
// built.
struct Form {
    TForm* form = new TForm(nullptr);
    TButton* button = new TButton(form);
    TEdit* edit = new TEdit(form);
    int clicks = 0;
    Form(int left, int top) {
        form->BorderStyle = bsNone;
        form->SetBounds(left, top, 260, 120);
        button->SetBounds(10, 10, 100, 30);
        button->Parent = form;
        button->OnClick = [this](TObject*) { ++clicks; };
        edit->SetBounds(10, 60, 200, 24);
        edit->Parent = form;
        form->Show();
    }
    ~Form() { delete form; }
};

}  // namespace

TEST(ServerInput, NumLockIsTheServersKeyboardState) {
    Form f(80, 80);
    const bool before = NumLockOn();
    ServerKeys("Num_Lock");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return NumLockOn() != before; })) << "read from the server's keyboard";
    // The second press puts NumLock back as it was found, since the server's state outlives the
    // test.
    ServerKeys("Num_Lock");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return NumLockOn() == before; }));
}

TEST(ServerInput, SynthesizedClickActivatesTheFormAndClicksItsButton) {
    // The forms span x 80 to 340 and 400 to 660, so they do not overlap and the click reaches the
    // button of the inactive one.
    Form behind(80, 80), front(400, 80);
    SetForegroundWindow(front.form->Handle);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetForegroundWindow() == front.form->Handle; }));
    POINT at{50, 15};
    ClientToScreen(behind.button->Handle, &at);
    SetCursorPos(at.x, at.y);
    vxtest::PumpFor(50);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    // Capture shows that the button has taken the press. Activation and focus are checked while it
    // is still held, before the release makes the click.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetCapture() == behind.button->Handle; }));
    EXPECT_EQ(GetForegroundWindow(), behind.form->Handle);
    EXPECT_EQ(GetFocus(), behind.button->Handle);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return behind.clicks == 1; }));
    // The wait above ends at the first click, so this extra time lets a doubled one show up.
    vxtest::PumpFor(100);
    EXPECT_EQ(behind.clicks, 1) << "one click, however the server reports the activation";
    EXPECT_EQ(GetForegroundWindow(), behind.form->Handle);
    EXPECT_EQ(front.clicks, 0);
}
