// The mouse wheel over a quote board, turned by the main window into key presses of the board's grid.
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "win32/win32.h"

namespace {

// Display-property bits of the wheel choices "滚动一页" and "滚动至下一品种".
constexpr uint32_t kWheelPagesBits = 0x80 | 0x100;

}  // namespace

void TReport::WheelAsKeys(int delta) {
    if (delta == 0 || !DrawGrid1->HandleAllocated()) return;
    // Towards the user (a negative turn) moves down; the subscription waits until the wheel has rested.
    const bool pages = (attr.property & kWheelPagesBits) != 0;
    const WPARAM key = delta < 0 ? (pages ? VK_NEXT : VK_DOWN) : (pages ? VK_PRIOR : VK_UP);
    wheelScrolling = 1;
    const HWND grid = DrawGrid1->GetHandle();
    PostMessageA(grid, WM_KEYDOWN, key, 1);
    PostMessageA(grid, WM_KEYUP, key, LPARAM(0xC0000001u));
}
