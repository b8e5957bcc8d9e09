// The trading area's focus click on a real display: it reaches the window under its point and leaves the display's
// pointer where the user has it, also when the program has not yet handled the user's last move (a loaded machine).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/harness.h"
#include "trading/trade_focus.h"
#include "vcl/form.h"
#include "vcl/panel.h"
#include "win32/win32.h"

namespace {

// The display server's pointer moved, and clicked there when asked.
void MovePointer(int x, int y, bool click = false) {
    const std::string command =
        "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + (click ? " click 1" : "");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Where the display server has its pointer.
POINT DisplayPointer() {
    int x = -1, y = -1;
    if (FILE* out = popen("xdotool getmouselocation", "r")) {
        if (fscanf(out, "x:%d y:%d", &x, &y) != 2) x = y = -1;
        pclose(out);
    }
    return POINT{x, y};
}

TEST(FocusClick, ReachesTheWindowUnderItsPointAndLeavesTheDisplaysPointerWhereTheUserMovedIt) {
    TForm* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(600, 400, 300, 200);
    auto* panel = new TPanel(form);
    panel->Parent = form;
    panel->SetBounds(0, 0, 150, 200);
    int clicks = 0, formClicks = 0;
    panel->OnClick = [&](TObject*) { ++clicks; };
    form->OnClick = [&](TObject*) { ++formClicks; };
    form->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(panel->Handle) != 0; }));

    // The user clicks the form's right half, and the program handles it.
    ASSERT_NO_FATAL_FAILURE(MovePointer(850, 500, true));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return formClicks == 1; }));
    // A move the program has not handled yet, then the focus click into the panel's corner.
    ASSERT_NO_FATAL_FAILURE(MovePointer(820, 560));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(panel->Handle, &r));
    POINT at{};
    ASSERT_TRUE(FocusClickPoint(r, 1, at));
    ClickAtScreenPoint(at);
    const POINT after = DisplayPointer();
    EXPECT_EQ(after.x, 820);
    EXPECT_EQ(after.y, 560);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return clicks == 1; })) << "the panel got no click";
    ASSERT_TRUE(vxtest::Drain(form->Handle));
    EXPECT_EQ(clicks, 1);
    const POINT seen = DisplayPointer();
    EXPECT_EQ(seen.x, 820);
    EXPECT_EQ(seen.y, 560);
    delete form;
}

}  // namespace
