// The month calendar, the date picker's dropped calendar and an MDI frame with its page, on the display server:
// read back from the screen and saved as pictures when asked.
#include <gtest/gtest.h>

#include "tests/shared/png_grab.h"
#include "testing/harness.h"
#include "vcl/datetimepicker.h"
#include "vcl/form.h"
#include "vcl/monthcalendar.h"
#include "vcl/panel.h"

namespace {

// Each test builds borderless forms at fixed screen positions, shows them, and pumps messages
// until the display carries the expected state, because painting arrives some time after Show. A
// ScreenShot is made from the form's window with the form's own width and height, so the pixel at
// (x, y) is entry y * width + x of its buffer. Colours are compared as COLORREF values, with blue
// in the high byte and red in the low one. Components are owned by their form, and deleting the
// form at the end of a test takes them with it.
TForm* PlainForm(int x, int y, int w, int h) {
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(x, y, w, h);
    form->Font->Name = "宋体";
    form->Font->Height = -12;
    return form;
}

}  // namespace

// The clock is held at 12 June 2024 while 20 June is chosen, so the mark for today and the mark
// for the chosen day fall in different cells and can be told apart.
TEST(CalendarOnScreen, TheMonthGridShowsTheChosenDayAndToday) {
    vxtest::TestClock clock(2024, 6, 12, 10, 0);
    TForm* form = PlainForm(100, 100, 260, 220);
    auto* calendar = new TMonthCalendar(form);
    calendar->Parent = form;
    calendar->AutoSize = true;
    calendar->Date = EncodeDate(2024, 6, 20);
    form->Show();
    packgrab::ScreenShot shot(form->Handle, 260, 220);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shot.Shows(calendar); }));
    shot.Save("month_calendar");
    TRect chosen = calendar->DayRect(EncodeDate(2024, 6, 20));
    // Sampled just inside the cell's corner, where the selection's fill shows rather than the
    // digits of the day.
    EXPECT_EQ(shot.At(calendar, chosen.left + 2, chosen.top + 1), GetSysColor(COLOR_ACTIVECAPTION));
    TRect today = calendar->DayRect(EncodeDate(2024, 6, 12));
    // Red, taken on the left edge of today's cell: the mark is looked for on the cell's border,
    // not in its middle.
    EXPECT_EQ(shot.At(calendar, today.left, today.top + 4), 0x0000FFu);
    delete form;
}

TEST(CalendarOnScreen, ThePickersCalendarDropsBelowIt) {
    vxtest::TestClock clock(2024, 6, 12, 10, 0);
    TForm* form = PlainForm(100, 100, 300, 260);
    auto* picker = new TDateTimePicker(form);
    picker->SetBounds(10, 10, 160, 21);
    picker->Parent = form;
    picker->DateFormat = dfLong;
    picker->Date = EncodeDate(2024, 6, 3);
    form->Show();
    // Five pixels in from the right edge, which is where the press has to land to drop the
    // calendar.
    vxtest::Click(picker->Handle, picker->ClientWidth - 5, 8);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return picker->DroppedDown; }));
    TMonthCalendar* calendar = picker->GetCalendar();
    packgrab::ScreenShot shot(form->Handle, 300, 260);
    auto own = vxtest::GrabWindow(calendar->Handle);
    ASSERT_TRUE(own.Valid());
    RECT cr;
    GetWindowRect(calendar->Handle, &cr);
    // Both pictures are taken afresh on each round, so a repaint between the two grabs costs
    // another try, not a failure. Every third pixel in both directions is compared, with dx and dy
    // shifting a calendar point into the form's shot. The index holds only while the calendar lies
    // inside the 300 by 260 area.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        if (!shot.Grab()) return false;
        own = vxtest::GrabWindow(calendar->Handle);
        int dx = cr.left - shot.wr.left, dy = cr.top - shot.wr.top;
        for (int y = 0; y < own.height; y += 3)
            for (int x = 0; x < own.width; x += 3)
                if (shot.shot[static_cast<size_t>(dy + y) * 300 + dx + x] != own.At(x, y)) return false;
        return true;
    }));
    shot.Save("date_picker_dropped");
    vxtest::PressKey(picker->Handle, VK_ESCAPE);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !picker->DroppedDown; }));
    delete form;
}

TEST(MdiOnScreen, ThePageFillsTheClientBetweenTheBars) {
    TForm* frame = PlainForm(50, 50, 480, 320);
    frame->FormStyle = fsMDIForm;
    auto* bar = new TPanel(frame);
    bar->Parent = frame;
    bar->Height = 28;
    bar->Align = alTop;
    bar->Caption = "工具栏";
    auto* status = new TPanel(frame);
    status->Parent = frame;
    status->Height = 20;
    status->Align = alBottom;
    frame->Show();
    auto* page = new TForm(frame);
    page->FormStyle = fsMDIChild;
    page->BorderStyle = bsNone;
    page->BorderIcons = 0;
    page->WindowState = wsMaximized;
    page->OnPaint = [page](TObject*) {
        page->Canvas->Brush->Color = clBlack;
        page->Canvas->FillRect(TRect(0, 0, page->ClientWidth, page->ClientHeight));
        page->Canvas->Pen->Color = clRed;
        // A clear brush makes Rectangle draw the outline alone; with the black brush still solid
        // it would paint the inside again.
        page->Canvas->Brush->Style = bsClear;
        page->Canvas->Rectangle(2, 2, page->ClientWidth - 2, page->ClientHeight - 2);
    };
    page->Show();
    packgrab::ScreenShot shot(frame->Handle, 480, 320);
    // Column 240 of row 160 is the middle of the black page. The red line is drawn at x = 2 of the
    // page and expected at x = 4 of the frame, so the page begins two pixels in from the frame's
    // left side.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return shot.Grab() && shot.shot[static_cast<size_t>(160) * 480 + 240] == 0x000000u &&
               shot.shot[static_cast<size_t>(160) * 480 + 4] == 0x0000FFu;
    }));
    shot.Save("mdi_frame");
    RECT client;
    GetWindowRect(frame->ClientHandle, &client);
    EXPECT_EQ(client.top - shot.wr.top, 28);
    // The frame's 320 rows less the 20 of the status panel.
    EXPECT_EQ(client.bottom - shot.wr.top, 300);
    delete frame;
}

// A cell of the page: a form made a child window of another, shown inside it on the display and clicked there.
TEST(MdiOnScreen, AFormMadeAChildShowsInsideItsHostAndTakesClicks) {
    TForm* host = PlainForm(60, 60, 400, 300);
    host->Color = clWhite;
    host->Show();
    TForm* cell = PlainForm(700, 500, 200, 150);
    int clicks = 0;
    cell->OnPaint = [cell](TObject*) {
        cell->Canvas->Brush->Color = clNavy;
        cell->Canvas->FillRect(TRect(0, 0, cell->ClientWidth, cell->ClientHeight));
    };
    // The counter is captured by reference, which holds because the cell is deleted before the
    // test returns.
    cell->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++clicks; };
    cell->Show();
    // The style turns to WS_CHILD before SetParent, since SetParent does not change it itself.
    // MoveWindow comes last because its coordinates count from the host's client area only once
    // the host is the parent.
    SetWindowLongA(cell->Handle, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    SetParent(cell->Handle, host->Handle);
    MoveWindow(cell->Handle, 100, 80, 200, 150, TRUE);
    packgrab::ScreenShot shot(host->Handle, 400, 300);
    // The cell covers x 100 to 300 and y 80 to 230 of the host, so (200, 150) is inside it and
    // navy, while (40, 40) is still the host's white.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        return shot.Grab() && shot.shot[static_cast<size_t>(150) * 400 + 200] == 0x800000u &&
               shot.shot[static_cast<size_t>(40) * 400 + 40] == 0xFFFFFFu;
    }));
    shot.Save("child_form");
    vxtest::Click(cell->Handle, 20, 20);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return clicks == 1; }));
    // The cell has no owner and its window now lives inside the host's, so it goes first, before
    // the host's window takes its children down.
    delete cell;
    delete host;
}
