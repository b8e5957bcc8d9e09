// The price alarms' windows on a real display: the list window's status pictures, the edit dialog's play glyph and
// the triggered-alarm window, each grabbed as the user sees it (saved as PNG when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "info/alarm_list_form.h"
#include "info/alarm_modify.h"
#include "info/alarm_window.h"
#include "info/alarm_windows.h"
#include "tests/info/alarm_fixture.h"
#include "tests/shared/png_grab.h"
#include "testing/harness.h"
#include "tests/shared/posted_messages.h"

using vxtest::kUnset;

namespace {

class AlarmScreens : public vxtest::AlarmTable {
  protected:
    AlarmScreens() : alarm(&frame, &clock), windows(alarm, frame) {}
    ~AlarmScreens() override { SetModalFormResponder(nullptr); }
    void Add(const STKPTR& p, std::vector<float> limits) {
        AlarmData item = Item(p, limits);
        ASSERT_GE(alarm.AddItem(item), 0);
    }
    // The window's picture once it is shown and painted.
    static vxtest::WindowImage Shown(TWinControl* form, const char* name) {
        vxtest::WindowImage image;
        EXPECT_TRUE(vxtest::PumpUntil([&] {
            if (!form->HandleAllocated() || !form->Visible) return false;
            image = vxtest::GrabWindow(form->Handle);
            return image.Valid();
        }));
        if (image.Valid()) packgrab::SavePng(name, image.pixels, image.width, image.height);
        return image;
    }

    TAlarm alarm;
    AlarmWindows windows;
};

TEST_F(AlarmScreens, TheListDrawsAGreenDiscForAnArmedItemAndARedOneForAFiredItem) {
    const STKPTR armed = Ref(0, "cu1705"), fired = Ref(1, "600000");
    Add(armed, {10.5f, kUnset, 5});
    Add(fired, {kUnset, 8});
    Quote(fired).last = 7000;
    alarm.CheckQuote(fired, &Quote(fired));
    windows.ShowList();
    TAlartfm* list = windows.ListForm();
    Shown(list, "alarm_list");
    const int w = AlarmTextSize(list->BaseGrid->Font, "商").cx;
    EXPECT_EQ(list->Width, 33 * w + 118);
    const vxtest::WindowImage grid = Shown(list->BaseGrid, "alarm_list_grid");
    ASSERT_TRUE(grid.Valid());
    // The state cell of each row holds its own picture's colour and not the other's.
    for (int row : {1, 2}) {
        const TRect cell = list->BaseGrid->CellRect(7, row);
        int green = 0, red = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x) {
                green += grid.At(x, y) == RGB(0, 160, 0);
                red += grid.At(x, y) == RGB(220, 0, 0);
            }
        EXPECT_EQ(green > 40, row == 1) << row;
        EXPECT_EQ(red > 40, row == 2) << row;
    }
    // Hiding the tool bar through 显示 → 工具栏 gives its height to the grid.
    const int top = list->BaseGrid->Top;
    list->N8->Click();
    EXPECT_FALSE(list->ToolBar1->Visible);
    EXPECT_LT(list->BaseGrid->Top, top);
}

// A name longer than four characters' width, as the futures' names run, is shown whole in its column; the column
// keeps its width for short names.
TEST_F(AlarmScreens, TheNameColumnShowsALongNameWhole) {
    const STKPTR cu = Ref(0, "cu1705");
    windows.ShowList();
    TAlartfm* list = windows.ListForm();
    Shown(list, "alarm_list_empty");
    const int narrow = list->BaseGrid->ColWidths[1];
    snprintf(const_cast<NAMEITEM*>(GetNameItem(cu))->name, sizeof(NAMEITEM::name), "%s", "螺纹钢2601");
    Add(cu, {3500, kUnset});
    list->FillGrid();
    Shown(list, "alarm_list_long_name");
    EXPECT_GE(list->BaseGrid->ColWidths[1], AlarmTextSize(list->BaseGrid->Font, "螺纹钢2601").cx + 4);
    EXPECT_GT(list->BaseGrid->ColWidths[1], narrow);
}

// Esc pressed where the keyboard is once the list comes up hides it, as 关闭 does, and the main window takes the
// keyboard back; so does Esc after a click on a row of the grid.
TEST_F(AlarmScreens, EscHidesTheListWhereverTheKeyboardIs) {
    Add(Ref(0, "cu1705"), {3500, kUnset});
    for (bool clickRow : {false, true}) {
        windows.ShowList();
        TAlartfm* list = windows.ListForm();
        Shown(list, "alarm_list_esc");
        if (clickRow) {
            const TRect cell = list->BaseGrid->CellRect(1, 1);
            vxtest::Click(list->BaseGrid->Handle, cell.left + 4, (cell.top + cell.bottom) / 2);
        }
        HWND focus = nullptr;
        ASSERT_TRUE(vxtest::PumpUntil([&] { return (focus = GetFocus()) != nullptr; })) << clickRow;
        vxtest::PressKey(focus, VK_ESCAPE, "\x1b");
        EXPECT_TRUE(vxtest::PumpUntil([&] { return !list->Visible; })) << clickRow << ": the keyboard was at " << focus;
        EXPECT_EQ(frame.keyboardTaken, clickRow ? 2 : 1) << "the main window takes the keyboard back";
    }
}

TEST_F(AlarmScreens, TheEditDialogShowsThePlayGlyphAndItsRows) {
    const STKPTR cu = Ref(0, "cu1705");
    bool looked = false;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* dialog = dynamic_cast<TModifyAlert*>(form);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        const vxtest::WindowImage image = Shown(dialog, "alarm_edit");
        if (!image.Valid()) return mrCancel;
        // The play button's own pixels, where it lies on the dialog.
        auto play = [&](int x, int y) { return image.At(dialog->XPButton2->Left + x, dialog->XPButton2->Top + y); };
        const int ends[] = {9, 11, 13, 15, 16, 15, 13, 11, 9};
        for (int y = 7; y <= 15; ++y) {
            for (int x = 6; x <= ends[y - 7]; ++x) EXPECT_EQ(play(x, y), RGB(0, 0, 0)) << x << "," << y;
            EXPECT_NE(play(ends[y - 7] + 1, y), RGB(0, 0, 0)) << "the line ends at " << ends[y - 7];
            EXPECT_NE(play(5, y), RGB(0, 0, 0)) << "lines start at 6";
        }
        EXPECT_EQ(play(6, 6), RGB(0, 0, 0));
        EXPECT_EQ(play(6, 16), RGB(0, 0, 0));
        EXPECT_NE(play(7, 6), RGB(0, 0, 0));
        EXPECT_EQ(std::string(AnsiString(dialog->Label5->Caption).c_str()), "沪铜1705(cu1705)");
        EXPECT_FALSE(dialog->Edit_Up->Enabled);
        looked = true;
        return mrCancel;
    });
    EXPECT_FALSE(windows.AddNewAlarm(nullptr, cu, nullptr));
    EXPECT_TRUE(looked);
    EXPECT_EQ(alarm.Count(), 0);
}

TEST_F(AlarmScreens, TheTriggeredWindowShowsTheFiredItemWithItsReasonAndPrice) {
    const STKPTR cu = Ref(0, "cu1705");
    Add(cu, {10.5f});
    GetNameItem(cu)->divisor = 100;
    Quote(cu).last = 1050;
    alarm.CheckQuote(cu, &Quote(cu));
    windows.AlarmFired();
    TAlarmWin* win = windows.TriggeredForm();
    ASSERT_NE(win, nullptr);
    Shown(win, "alarm_triggered");
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[2][1]).c_str()), "10.50");
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[3][1]).c_str()), "超过价格上限");
    int sum = 0;
    for (int c = 0; c < 4; ++c) sum += win->AlarmGrid->ColWidths[c];
    EXPECT_EQ(win->Width, sum + 30);
}

// The tip under the grid breaks at its spaces: the first sentence alone on the first line, the whole second
// sentence on the second (not its last characters wrapped off on their own).
TEST_F(AlarmScreens, TheTriggeredWindowsTipKeepsEachSentenceOnALineOfItsOwn) {
    windows.AlarmFired();
    TAlarmWin* win = windows.TriggeredForm();
    ASSERT_NE(win, nullptr);
    Shown(win, "alarm_triggered_tip");
    const vxtest::WindowImage panel = Shown(win->Panel2, "alarm_triggered_tip_panel");
    ASSERT_TRUE(panel.Valid());
    TLabel* tip = win->Label1;
    // Per line of the label's font, the rightmost inked column in the label's place (-1: nothing drawn).
    const int lineHeight = AlarmTextSize(tip->Font, "商").cy;
    std::vector<int> lineEnds(3, -1);
    // The text is dark on the panel's light face.
    auto inked = [&](int x, int y) {
        const COLORREF c = panel.At(x, y);
        return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
    };
    for (int y = tip->Top; y < std::min(tip->Top + 3 * lineHeight, panel.height); ++y)
        for (int x = tip->Left; x < std::min(tip->Left + tip->Width, panel.width); ++x)
            if (inked(x, y)) lineEnds[(y - tip->Top) / lineHeight] = x - tip->Left;
    EXPECT_EQ(lineEnds[2], -1) << "two lines";
    const int first = AlarmTextSize(tip->Font, "提示: 已经报警过的项目，不会继续报警。").cx;
    const int second = AlarmTextSize(tip->Font, "除非再次对其进行设置。").cx;
    const int glyph = AlarmTextSize(tip->Font, "设").cx;
    EXPECT_LT(lineEnds[0], first) << "nothing of the second sentence on the first line";
    EXPECT_GT(lineEnds[0], first - 3 * glyph);
    EXPECT_GT(lineEnds[1], second - 2 * glyph) << "the second sentence whole on the second line";
}

// The frame as the alarms meet it: its window opens the triggered-alarm window on WM_ALARM_FIRED, as the main
// frame's handler does.
AlarmWindows* gFiredWindows = nullptr;
int gFired = 0;
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_ALARM_FIRED && gFiredWindows) {
        ++gFired;
        gFiredWindows->AlarmFired();
    }
    return DefWindowProcA(hwnd, msg, w, l);
}

class OpeningFrame : public vxtest::RecordingAlarmFrame {
  public:
    OpeningFrame() : own(nettest::MakeTestWindow("VxAlarmOpeningFrame", FrameProc)) {}
    ~OpeningFrame() override { DestroyWindow(own); }
    HWND FrameWindow() const override { return own; }
    HWND own;
};

TEST_F(AlarmScreens, AQuoteReachingTheLimitBringsTheTriggeredWindowUpOnThatTickAndALaterOneChangesNothing) {
    OpeningFrame opening;
    TAlarm engine(&opening, &clock);
    AlarmWindows shown(engine, opening);
    gFiredWindows = &shown;
    gFired = 0;
    const STKPTR cu = Ref(0, "cu1709");
    AlarmData item = Item(cu, {10.5f});
    ASSERT_EQ(engine.AddItem(item), 0);
    shown.ShowList();
    TAlartfm* list = shown.ListForm();
    Shown(list, "alarm_road_list_armed");
    EXPECT_EQ(std::string(AnsiString(list->BaseGrid->Cells[7][1]).c_str()), " ");

    Quote(cu).last = 10490;
    engine.CheckQuote(cu, &Quote(cu));
    vxtest::PumpFor(50);
    EXPECT_EQ(shown.TriggeredForm(), nullptr) << "10.49 stays below the limit";

    Quote(cu).last = 10500;
    engine.CheckQuote(cu, &Quote(cu));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shown.TriggeredForm() && shown.TriggeredForm()->Visible; }));
    TAlarmWin* win = shown.TriggeredForm();
    Shown(win, "alarm_road_triggered");
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[3][1]).c_str()), "超过价格上限");
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[2][1]).c_str()), "10.50");
    EXPECT_EQ(std::string(AnsiString(list->BaseGrid->Cells[7][1]).c_str()), "  ");

    Quote(cu).last = 11000;
    engine.CheckQuote(cu, &Quote(cu));
    vxtest::PumpFor(50);
    EXPECT_EQ(gFired, 1);
    EXPECT_EQ(win->AlarmGrid->RowCount, 2);
    EXPECT_EQ(std::string(AnsiString(win->AlarmGrid->Cells[2][1]).c_str()), "10.50") << "nothing refreshed it";
    gFiredWindows = nullptr;
}

}  // namespace
