// A combo box's scroll bar styles belong to its dropped list: the box itself keeps its whole width for the
// text and the drop button.
#include <gtest/gtest.h>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/listbox.h"
#include "win32/winuser.h"

TEST(ComboBoxFrame, NoScrollBarOnTheBoxItself) {
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 100);
    auto* combo = new TComboBox(&form);
    combo->SetBounds(10, 10, 150, 22);
    combo->Parent = &form;
    for (int i = 0; i < 30; ++i) combo->Items->Add(AnsiString("合约 ") + AnsiString(i));
    form.Show();
    HWND h = combo->Handle;
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
    RECT client{};
    GetClientRect(h, &client);
    EXPECT_GT(client.right, 150 - GetSystemMetrics(SM_CXVSCROLL)) << "no bar beside the client area";
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SendMessageA(h, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_GE(info.rcButton.right, client.right - 3) << "the drop button at the right edge";
    // The dropped list still scrolls.
    combo->DroppedDown = true;
    ASSERT_TRUE(vxtest::PumpUntil([&] { return info.hwndList || combo->DroppedDown; }));
    SendMessageA(h, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.hwndList, nullptr);
    EXPECT_TRUE(GetWindowLongA(info.hwndList, GWL_STYLE) & WS_VSCROLL);
    combo->DroppedDown = false;
}
