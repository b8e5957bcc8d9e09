// The month calendar and the date picker's drop-down calendar, driven by clicks and keys: the grid of weeks from
// Monday, picking a day, the month arrows with the day kept inside the month, the keys, today's line, painting,
// and the picker taking the day clicked or entered and keeping its date on Escape or a click elsewhere.
#include <gtest/gtest.h>

#include "testing/harness.h"
#include "vcl/datetimepicker.h"
#include "vcl/form.h"
#include "vcl/monthcalendar.h"

namespace {

// Drives a month calendar and a date picker on one borderless form, with the clock fixed at 12
// June 2024 so that today is known. Tests ask the calendar for the rectangle of a day or arrow,
// click its centre or press a key, and pump messages until the expected date shows. The clock is
// the first member, so it is set before the controls are built and outlives them. The handlers
// capture this to count events, so a CalendarForm must stay where it was built.
struct CalendarForm {
    vxtest::TestClock clock{2024, 6, 12, 10, 30};
    TForm* form = new TForm(nullptr);
    TMonthCalendar* calendar = new TMonthCalendar(form);
    TDateTimePicker* picker = new TDateTimePicker(form);
    int changes = 0, clicks = 0, pickerChanges = 0;
    CalendarForm() {
        form->BorderStyle = bsNone;
        form->SetBounds(100, 100, 400, 300);
        calendar->Parent = form;
        calendar->AutoSize = true;
        calendar->OnChange = [this](TObject*) { ++changes; };
        calendar->OnClick = [this](TObject*) { ++clicks; };
        picker->SetBounds(250, 10, 140, 21);
        picker->Parent = form;
        picker->DateFormat = dfLong;
        picker->OnChange = [this](TObject*) { ++pickerChanges; };
        form->Show();
    }
    ~CalendarForm() { delete form; }
    void ClickIn(HWND window, const TRect& r) { vxtest::Click(window, (r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // Input takes effect as messages are handled, so the date is polled, not read once. Exact
    // comparison of Val works because dates from EncodeDate are whole day numbers.
    bool Shows(TDateTime want) {
        return vxtest::PumpUntil([&] { return calendar->GetDate().Val() == want.Val(); });
    }
};

}  // namespace

TEST(VclMonthCalendar, TheGridStartsOnTheMondayBeforeTheFirst) {
    struct Case {
        WORD y, m;
        TDateTime first;
    };
    CalendarForm f;
    // June 2024 begins on a Saturday, April 2024 on a Monday (the week before shows), October 2023 on a Sunday.
    for (auto c : {Case{2024, 6, EncodeDate(2024, 5, 27)}, Case{2024, 4, EncodeDate(2024, 3, 25)},
                   Case{2023, 10, EncodeDate(2023, 9, 25)}}) {
        // The 15th only selects the month. It never equals c.first, so the check after the click
        // cannot pass before the click has worked.
        f.calendar->Date = EncodeDate(c.y, c.m, 15);
        // A day outside the grid has a rectangle of zero width. For June 2024, 27 May must have a
        // cell and 26 May none; 3 June then lies in the same column and 2 June in the same row.
        TRect r = f.calendar->DayRect(c.first);
        ASSERT_GT(r.Width(), 0) << c.m;
        EXPECT_EQ(f.calendar->DayRect(c.first.Val() - 1).Width(), 0) << c.m;
        EXPECT_EQ(f.calendar->DayRect(c.first.Val() + 7).left, r.left) << c.m;
        EXPECT_EQ(f.calendar->DayRect(c.first.Val() + 6).top, r.top) << c.m;
        // Clicking the top-left cell picks that day of the month before.
        f.ClickIn(f.calendar->Handle, r);
        EXPECT_TRUE(f.Shows(c.first)) << c.m;
    }
}

TEST(VclMonthCalendar, ClicksPickDaysAndTheArrowsStepMonthsKeepingTheDayInside) {
    CalendarForm f;
    HWND h = f.calendar->Handle;
    f.ClickIn(h, f.calendar->DayRect(EncodeDate(2024, 6, 20)));
    EXPECT_TRUE(f.Shows(EncodeDate(2024, 6, 20)));
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.clicks, 1);
    // A greyed day of the next month moves there.
    f.ClickIn(h, f.calendar->DayRect(EncodeDate(2024, 7, 3)));
    EXPECT_TRUE(f.Shows(EncodeDate(2024, 7, 3)));

    // 31 January becomes 29 February, the last day in leap year 2024. Later steps start from the
    // shortened day, so going back gives 29 January, not 31, and then 29 December of the year
    // before.
    f.calendar->Date = EncodeDate(2024, 1, 31);
    f.ClickIn(h, f.calendar->NextMonthRect());
    EXPECT_TRUE(f.Shows(EncodeDate(2024, 2, 29)));
    f.ClickIn(h, f.calendar->PrevMonthRect());
    EXPECT_TRUE(f.Shows(EncodeDate(2024, 1, 29)));
    f.ClickIn(h, f.calendar->PrevMonthRect());
    EXPECT_TRUE(f.Shows(EncodeDate(2023, 12, 29)));
    // The today line goes back to the clock's day.
    f.ClickIn(h, f.calendar->TodayRect());
    EXPECT_TRUE(f.Shows(EncodeDate(2024, 6, 12)));
}

TEST(VclMonthCalendar, KeysMoveByDaysWeeksAndMonths) {
    struct Case {
        int key;
        TDateTime from, to;
    };
    CalendarForm f;
    f.calendar->SetFocus();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.calendar->Focused(); }));
    // Most cases cross a month or year boundary: up from 3 June is seven days back, 27 May, and
    // Page Up from 31 March is cut to 29 February. Home and End stay in the month.
    for (auto c : {Case{VK_LEFT, EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 29)},
                   Case{VK_RIGHT, EncodeDate(2024, 12, 31), EncodeDate(2025, 1, 1)},
                   Case{VK_UP, EncodeDate(2024, 6, 3), EncodeDate(2024, 5, 27)},
                   Case{VK_DOWN, EncodeDate(2024, 6, 28), EncodeDate(2024, 7, 5)},
                   Case{VK_NEXT, EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29)},
                   Case{VK_PRIOR, EncodeDate(2024, 3, 31), EncodeDate(2024, 2, 29)},
                   Case{VK_HOME, EncodeDate(2024, 6, 18), EncodeDate(2024, 6, 1)},
                   Case{VK_END, EncodeDate(2023, 2, 3), EncodeDate(2023, 2, 28)}}) {
        // Setting the start date directly keeps each case independent of where the last key ended.
        f.calendar->Date = c.from;
        vxtest::PressKey(f.calendar->Handle, c.key);
        EXPECT_TRUE(f.Shows(c.to)) << c.key;
    }
}

TEST(VclMonthCalendar, SizesToItsContentAndPaintsTheMonth) {
    CalendarForm f;
    TPoint size = f.calendar->ContentSize();
    EXPECT_EQ(f.calendar->Width, size.x);
    EXPECT_EQ(f.calendar->Height, size.y);
    EXPECT_GT(size.x, 7 * 14);
    f.calendar->Date = EncodeDate(2024, 6, 20);
    TRect chosen = f.calendar->DayRect(EncodeDate(2024, 6, 20));
    TRect today = f.calendar->DayRect(EncodeDate(2024, 6, 12));
    const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    // Painting follows the date change later, so the window is grabbed repeatedly until the chosen
    // cell, sampled just inside its corner, has the caption colour.
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        auto g = vxtest::GrabWindow(f.calendar->Handle);
        return g.Valid() && g.At(chosen.left + 2, chosen.top + 1) == caption;
    }));
    auto g = vxtest::GrabWindow(f.calendar->Handle);
    EXPECT_EQ(g.At(size.x / 2, 2), caption);                                 // the title
    // A COLORREF holds red in its lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(g.At(today.left, (today.top + today.bottom) / 2), 0x0000FFu);  // today's red frame
    // Today is framed but not chosen here, so the inside of its cell keeps the window background.
    EXPECT_EQ(g.At(today.left + 2, today.top + 1), GetSysColor(COLOR_WINDOW));
}

TEST(VclDateTimePickerDropDown, AClickedDayBecomesThePickersDateKeepingItsTime) {
    CalendarForm f;
    // A TDateTime is a day number plus a fraction of a day; 9:15 adds 9.25 / 24, about 0.385.
    // Picking a day must replace the whole part and keep this fraction.
    f.picker->DateTime = EncodeDate(2024, 6, 12).Val() + EncodeTime(9, 15, 0, 0).Val();
    vxtest::Click(f.picker->Handle, f.picker->ClientWidth - 5, 8);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return f.picker->DroppedDown; }));
    TMonthCalendar* cal = f.picker->GetCalendar();
    ASSERT_TRUE(IsWindowVisible(cal->Handle));
    RECT pr, cr;
    GetWindowRect(f.picker->Handle, &pr);
    GetWindowRect(cal->Handle, &cr);
    // Both rectangles are in screen coordinates: the calendar opens flush with the picker's left
    // edge, directly below it.
    EXPECT_EQ(cr.left, pr.left);
    EXPECT_EQ(cr.top, pr.bottom);
    EXPECT_EQ(cal->GetDate().Val(), EncodeDate(2024, 6, 12).Val());
    f.ClickIn(cal->Handle, cal->DayRect(EncodeDate(2024, 6, 4)));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.picker->DroppedDown; }));
    EXPECT_FALSE(IsWindowVisible(cal->Handle));
    EXPECT_DOUBLE_EQ(f.picker->GetDateTime().Val(), EncodeDate(2024, 6, 4).Val() + EncodeTime(9, 15, 0, 0).Val());
    // Exactly one change is expected, so neither the assignment from code nor the opening of the
    // calendar may count.
    EXPECT_EQ(f.pickerChanges, 1);
    EXPECT_TRUE(f.picker->Focused());
}

TEST(VclDateTimePickerDropDown, EnterTakesTheCalendarsDateEscapeAndClicksElsewhereKeepThePickers) {
    struct Case {
        const char* what;
        std::function<void(CalendarForm&)> close;
        bool taken;
    };
    const TDateTime start = EncodeDate(2024, 6, 12);
    for (const auto& c : std::vector<Case>{
             {"Enter", [](CalendarForm& f) { vxtest::PressKey(f.picker->Handle, VK_RETURN); }, true},
             {"Alt+Down", [](CalendarForm& f) { vxtest::PressKey(f.picker->Handle, VK_DOWN, "", 0, true); }, true},
             {"Escape", [](CalendarForm& f) { vxtest::PressKey(f.picker->Handle, VK_ESCAPE); }, false},
             {"click elsewhere", [](CalendarForm& f) { vxtest::Click(f.form->Handle, 380, 280); }, false}}) {
        // A new form for each case starts pickerChanges at 0 and leaves no open calendar behind.
        CalendarForm f;
        f.picker->Date = start;
        f.picker->SetFocus();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return f.picker->Focused(); }));
        vxtest::PressKey(f.picker->Handle, VK_F4);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return f.picker->DroppedDown; })) << c.what;
        vxtest::PressKey(f.picker->Handle, VK_DOWN);  // a week on, in the calendar only
        // Waiting for the calendar to reach 19 June first gives the next check its meaning: the
        // key has been handled and the picker still holds 12 June.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return f.picker->GetCalendar()->GetDate().Val() == start.Val() + 7; }))
            << c.what;
        EXPECT_EQ(f.picker->GetDate().Val(), start.Val()) << c.what;
        c.close(f);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !f.picker->DroppedDown; })) << c.what;
        // Enter and Alt+Down give 19 June with one change; Escape and the click outside leave 12
        // June with none.
        EXPECT_EQ(f.picker->GetDate().Val(), c.taken ? start.Val() + 7 : start.Val()) << c.what;
        EXPECT_EQ(f.pickerChanges, c.taken ? 1 : 0) << c.what;
    }
}
