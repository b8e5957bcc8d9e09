// The 螺历 panel: the date table and its day arithmetic.
#include "charts/luoli_panel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "win32/win32.h"

namespace {

// The nine table rows; AddLuoliDays takes the square root of a factor and multiplies it by the
// column's days.
const double kRowFactors[9] = {1, 2, 3, 5, 8, 13, 21, 34, 55};
const double kColumnDays[4] = {25.2, 29.53, 87.97, 58.6};
const char* const kColumnTitles[4] = {"Sun", "Moon", "Mer2", "Mer1"};

int FebruaryDays(int year) {
    return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
}

}  // namespace

LuoliDays AddLuoliDays(double date, int row, int column) {
    if (row < 0 || row > 8) row = 0;
    if (column < 0 || column > 3) column = 0;
    const double b = std::sqrt(kRowFactors[row]) * kColumnDays[column];
    const double day = std::fmod(std::trunc(date), 100.0);
    LuoliDays out;
    // Days beyond 99 would spill into the month digits. Day 15 plus 652.4 days is 667.4, so 6
    // hundreds go to carry and 67 stays in the day field.
    out.carry = static_cast<int>(std::trunc((day + b) * 0.01));
    out.value = static_cast<int>(std::trunc(date + b - 100.0 * out.carry));
    return out;
}

void FormatLuoliDate(char* buffer, LuoliDays days) {
    int year = days.value / 10000 % 100;
    int month = days.value % 10000 / 100;
    int day = days.value % 100 + 100 * days.carry;
    // Wraps month fields above 12 into the year. December first becomes month 0 of the next year,
    // and the line after the remainder turns it back.
    year += month / 12;
    month %= 12;
    if (month == 0) month = 12, year -= 1;
    int lengths[12] = {31, FebruaryDays(year), 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A day stays within a few thousand, so the walk is short.
    while (day > lengths[month - 1]) {
        day -= lengths[month - 1];
        if (++month > 12) {
            month = 1;
            ++year;
            // February has to be measured again for the new year before the walk reaches it.
            lengths[1] = FebruaryDays(year);
        }
    }
    // Each field is two digits once the walk is done; the bounds keep a damaged date from overrunning the buffer.
    snprintf(buffer, 16, "%02u-%02u-%02u", static_cast<unsigned>(year) % 100u, static_cast<unsigned>(month) % 100u,
             static_cast<unsigned>(day) % 100u);
}

RECT DrawLuoliPanel(HDC dc, int left, int top, double date) {
    const FontSetting& setting = ColorScheme.fonts[kFontChartInfo];
    const int h = setting.height < 0 ? -setting.height : setting.height;
    // Every measure follows the font height: at 12 pixels a column is 53 wide and a row 13 high,
    // so the box is 210 by 143.
    const int w = 4 * h + 5, rowHeight = h + 1;
    // No family bits: the face alone picks the font here.
    ScopedFont font(dc, CreateFontA(-h, 0, 0, 0, (setting.style & 1) ? 700 : 400, (setting.style & 2) ? 1 : 0,
                                    (setting.style & 4) ? 1 : 0, (setting.style & 8) ? 1 : 0, DEFAULT_CHARSET, 0, 0, 0,
                                    0, setting.face));
    ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorIndicatorText));
    ScopedBrush brush(dc, SchemeColor(kColorBackground));
    const COLORREF oldText = SetTextColor(dc, SchemeColor(kColorChartTitle));
    const int oldMode = SetBkMode(dc, TRANSPARENT);

    // Eleven rows: the date itself, the column titles and the nine factors.
    const RECT box{left, top, left + 4 * w - 2, top + 11 * rowHeight};
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    char text[16];
    // Carry 0, since an unmoved date has its whole day in the day field.
    FormatLuoliDate(text, LuoliDays{static_cast<int>(std::trunc(date)), 0});
    TextOutA(dc, left + static_cast<int>(1.5 * w), top + 1, text, static_cast<int>(strlen(text)));
    for (int j = 0; j < 4; ++j)
        TextOutA(dc, left + h + j * w, top + rowHeight, kColumnTitles[j], static_cast<int>(strlen(kColumnTitles[j])));
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 4; ++j) {
            FormatLuoliDate(text, AddLuoliDays(date, i, j));
            TextOutA(dc, left + 2 + j * w, top + (2 + i) * rowHeight, text, static_cast<int>(strlen(text)));
        }
    }

    // The caller's device context gets back the background mode and text colour it came with.
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    return box;
}
