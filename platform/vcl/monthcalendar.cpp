// The month calendar.
#include "vcl/monthcalendar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Draws one month as a 42-day grid and turns mouse and key input into changes of date_, which is
// kept as a whole day. Dispatch finds the part under a click with HitTest or maps a key to a step,
// and every move then ends in SetDate, which repaints and fires OnChange. Measure derives the
// layout from the font, and painting, hit testing and automatic sizing share it, so a drawn part
// and its clickable area stay in step. Clicks on a day or the today line also call DayPicked(true)
// and handled keys DayPicked(false), while the title arrows only move the date.
const char* const kDayNames[7] = {"一", "二", "三", "四", "五", "六", "日"};

// Gives 0 for Monday to 6 for Sunday. Day 0 yields 5, Saturday. The second "+ 7) % 7" is for days
// before 1899-12-30, where C++ leaves a negative remainder: day -6 gives -1, which becomes 6,
// Sunday.
int WeekdayFromMonday(TDateTime day) {
    // Day 0 (30 December 1899) was a Saturday.
    long long d = static_cast<long long>(std::floor(day.Val()));
    return static_cast<int>(((d + 5) % 7 + 7) % 7);
}

// Cuts off the time so the result can be compared with date_ and the grid's days by plain
// equality.
TDateTime Today() {
    return std::floor(::Date().Val());
}

}  // namespace

TMonthCalendar::TMonthCalendar(TComponent* owner) : TCustomControl(owner) {
    width_ = 191;
    height_ = 154;
    tabStop_ = true;
    color_ = clWindow;
    brush_->SetColor(color_);
    date_ = Today();
}

// Both sides of the comparison are whole days, so a new time on the same day counts as no change
// and fires nothing. date_ is stored before OnChange runs, so the handler already reads the new
// date.
void TMonthCalendar::SetDate(TDateTime value) {
    TDateTime day = std::floor(value.Val());
    if (day.Val() == date_.Val()) return;
    date_ = day;
    Invalidate();
    if (OnChange) OnChange(this);
}

void TMonthCalendar::SetAutoSize(bool v) {
    autoSize_ = v;
    AdjustSize();
}

void TMonthCalendar::CreateWnd() {
    TCustomControl::CreateWnd();
    // Sized again once the window exists, because ContentSize can add the window's border only
    // when there is a handle.
    AdjustSize();
}

void TMonthCalendar::AdjustSize() {
    if (!autoSize_) return;
    TPoint size = ContentSize();
    if (size.x != width_ || size.y != height_) SetBounds(left_, top_, size.x, size.y);
}

// The grid's measures follow the font: a cell holds three digits' width, a row the text height.
TMonthCalendar::Metrics TMonthCalendar::Measure() const {
    // The screen's device context serves here, so measuring works before the control has a window.
    // The old font goes back in before the context is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_->GetHandle());
    SIZE digits{}, name{};
    GetTextExtentPoint32A(dc, "000", 3, &digits);
    GetTextExtentPoint32A(dc, kDayNames[6], static_cast<int>(strlen(kDayNames[6])), &name);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // With text 13 high and "000" 18 wide (the day name narrower): cellW 24, cellH 17, titleH 26,
    // headerTop 30, gridTop 49, todayTop 153, width 180 and height 174.
    Metrics m{};
    int textH = std::max<int>(digits.cy, name.cy);
    m.cellW = std::max<int>(digits.cx, name.cx) + 6;
    m.cellH = textH + 4;
    m.margin = 6;
    m.titleH = textH * 2;
    m.headerTop = m.titleH + 4;
    m.gridTop = m.headerTop + m.cellH + 2;
    m.todayTop = m.gridTop + 6 * m.cellH + 2;
    m.width = 2 * m.margin + 7 * m.cellW;
    m.height = m.todayTop + m.cellH + 4;
    return m;
}

TPoint TMonthCalendar::ContentSize() const {
    Metrics m = Measure();
    int frame = 0;
    if (handle_) {
        RECT wr, cr;
        GetWindowRect(handle_, &wr);
        ::GetClientRect(handle_, &cr);
        // A client rectangle starts at 0, so cr.right is the client width and the difference is
        // both side borders together. A window 184 wide with a client width of 180 adds 4 to the
        // width and to the height.
        frame = (wr.right - wr.left) - cr.right;
    }
    return TPoint(m.width + frame, m.height + frame);
}

// The grid starts on the Monday of the week holding the 1st; a month that begins on a Monday shows the week
// before it, so every month has days of both neighbours for the eye to follow.
TDateTime TMonthCalendar::FirstShownDay() const {
    WORD y, mo, d;
    DecodeDate(date_, y, mo, d);
    TDateTime first = EncodeDate(y, mo, 1);
    int back = WeekdayFromMonday(first);
    // A 1st on a Wednesday goes back 2 days, one on a Monday 7. At most 7 leading days and 31 of
    // the month take 38 of the 42 cells, so the whole month fits.
    if (back == 0) back = 7;
    return first.Val() - back;
}

// A square with 4 pixels free above and below it in the title: a titleH of 26 gives a side of 18.
TRect TMonthCalendar::PrevMonthRect() const {
    Metrics m = Measure();
    int side = m.titleH - 8;
    return TRect(m.margin, 4, m.margin + side, 4 + side);
}

// Placed from the measured width, not the client's, so the arrow stays over the grid when the
// control is wider than its content.
TRect TMonthCalendar::NextMonthRect() const {
    Metrics m = Measure();
    int side = m.titleH - 8;
    return TRect(m.width - m.margin - side, 4, m.width - m.margin, 4 + side);
}

TRect TMonthCalendar::TodayRect() const {
    Metrics m = Measure();
    return TRect(m.margin, m.todayTop, m.width - m.margin, m.todayTop + m.cellH);
}

TRect TMonthCalendar::DayRect(TDateTime day) const {
    Metrics m = Measure();
    // Cells count row by row from the first shown day: index 16 is column 2, row 2, both from 0.
    int index = static_cast<int>(std::floor(day.Val()) - FirstShownDay().Val());
    if (index < 0 || index >= 42) return TRect(0, 0, 0, 0);
    int x = m.margin + (index % 7) * m.cellW, y = m.gridTop + (index / 7) * m.cellH;
    return TRect(x, y, x + m.cellW, y + m.cellH);
}

// Writes *day only when it returns hpDay; callers must not read it for another part.
TMonthCalendar::THitPart TMonthCalendar::HitTest(int x, int y, TDateTime* day) const {
    POINT p{x, y};
    RECT prev = PrevMonthRect(), next = NextMonthRect(), today = TodayRect();
    if (PtInRect(&prev, p)) return hpPrevMonth;
    if (PtInRect(&next, p)) return hpNextMonth;
    if (PtInRect(&today, p)) return hpToday;
    Metrics m = Measure();
    // The bounds are tested before dividing because integer division rounds toward zero, and a
    // point just left of or above the grid would otherwise land in column or row 0. With cells of
    // 24 by 17, margin 6 and gridTop 49, the point (60, 90) gives row 2, column 2, index 16, the
    // inverse of DayRect.
    if (x >= m.margin && x < m.margin + 7 * m.cellW && y >= m.gridTop && y < m.gridTop + 6 * m.cellH) {
        int index = ((y - m.gridTop) / m.cellH) * 7 + (x - m.margin) / m.cellW;
        if (day) *day = FirstShownDay().Val() + index;
        return hpDay;
    }
    return hpNone;
}

void TMonthCalendar::MoveTo(TDateTime day) {
    SetDate(day);
}

// A month step keeps the day of the month where the new month has it, else takes its last day.
void TMonthCalendar::AddMonths(int months) {
    WORD y, mo, d;
    DecodeDate(date_, y, mo, d);
    // Counting months from year 0 lets a step cross a year without a special case: January 2024
    // less one is 24287, which splits into year 2023 and month 12. A result outside years 1 to
    // 9999 leaves the date as it is.
    int index = y * 12 + (mo - 1) + months;
    int ny = index / 12, nm = index % 12 + 1;
    if (ny < 1 || ny > 9999) return;
    // The earlier day is not remembered: 31 January 2024 steps to 29 February and then to 29
    // March.
    int nd = std::min<int>(d, DaysInAMonth(static_cast<WORD>(ny), static_cast<WORD>(nm)));
    MoveTo(EncodeDate(static_cast<WORD>(ny), static_cast<WORD>(nm), static_cast<WORD>(nd)));
}

// An empty hook for derived classes. It runs after the date is set, and also when the picked day
// was already the chosen one and OnChange stayed silent.
void TMonthCalendar::DayPicked(bool) {}

void TMonthCalendar::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_GETDLGCODE:
            // Asks a dialog's keyboard handling to leave the arrow keys to the calendar instead of
            // moving the focus with them.
            message.Result = DLGC_WANTARROWS;
            return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // Only a child window takes the focus on a click; as a popup the calendar leaves it
            // where it is.
            if (handle_ && (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD) && CanFocus() && !Focused()) SetFocus();
            TDateTime day;
            switch (HitTest(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam), &day)) {
                case hpPrevMonth:
                    AddMonths(-1);
                    break;
                case hpNextMonth:
                    AddMonths(1);
                    break;
                case hpDay:
                    MoveTo(day);
                    DayPicked(true);
                    break;
                case hpToday:
                    MoveTo(Today());
                    DayPicked(true);
                    break;
                default:
                    break;
            }
            Click();
            message.Result = 0;
            return;
        }
        case WM_KEYDOWN: {
            // DoKeyDown goes first and a true result ends the message, so the calendar's own key
            // steps are skipped.
            if (DoKeyDown(message)) return;
            switch (message.WParam) {
                case VK_LEFT:
                    MoveTo(date_.Val() - 1);
                    break;
                case VK_RIGHT:
                    MoveTo(date_.Val() + 1);
                    break;
                case VK_UP:
                    MoveTo(date_.Val() - 7);
                    break;
                case VK_DOWN:
                    MoveTo(date_.Val() + 7);
                    break;
                case VK_PRIOR:
                    AddMonths(-1);
                    break;
                case VK_NEXT:
                    AddMonths(1);
                    break;
                case VK_HOME:
                case VK_END: {
                    WORD y, mo, d;
                    DecodeDate(date_, y, mo, d);
                    MoveTo(EncodeDate(y, mo, message.WParam == VK_HOME ? 1 : static_cast<WORD>(DaysInAMonth(y, mo))));
                    break;
                }
                default:
                    TCustomControl::Dispatch(message);
                    // Returns here so that keys the calendar does not use never reach DayPicked.
                    return;
            }
            DayPicked(false);
            message.Result = 0;
            return;
        }
        case CM_FONTCHANGED:
            // The base class handles the change first, then the size follows, since Measure reads
            // the font.
            TCustomControl::Dispatch(message);
            AdjustSize();
            return;
        default:
            TCustomControl::Dispatch(message);
    }
}

void TMonthCalendar::Paint() {
    TCanvas* c = GetCanvas();
    Metrics m = Measure();
    TRect client = GetClientRect();
    HDC dc = c->Handle;
    c->Brush->Style = bsSolid;
    c->Brush->Color = color_;
    c->FillRect(client);
    c->Font->Assign(GetFont());

    // Title: the month on the caption colour between its arrows.
    TRect title(0, 0, std::max<int>(client.right, m.width), m.titleH);
    c->Brush->Color = clActiveCaption;
    c->FillRect(title);
    WORD y, mo, d;
    DecodeDate(date_, y, mo, d);
    char text[32];
    snprintf(text, sizeof text, "%u年%u月", y, mo);
    c->Font->Color = clCaptionText;
    c->Brush->Style = bsClear;
    c->TextOut((m.width - c->TextWidth(text)) / 2, (m.titleH - c->TextHeight(text)) / 2, text);
    for (bool next : {false, true}) {
        RECT b = next ? NextMonthRect() : PrevMonthRect();
        FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
        int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        POINT tri[3] = {{cx + (next ? -2 : 2), cy - 4}, {cx + (next ? -2 : 2), cy + 4}, {cx + (next ? 2 : -2), cy}};
        // System colour brushes and stock objects are shared, so they are selected and put back
        // but not deleted. The null pen leaves the triangle without an outline.
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, tri, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
    // The arrows were drawn straight on dc, so the canvas is refreshed before it draws again.
    c->Refresh();

    // The weekday names over a rule.
    c->Font->Color = clActiveCaption;
    for (int i = 0; i < 7; ++i) {
        int x = m.margin + i * m.cellW;
        c->TextOut(x + (m.cellW - c->TextWidth(kDayNames[i])) / 2, m.headerTop + 2, kDayNames[i]);
    }
    c->Pen->Color = clWindowText;
    c->MoveTo(m.margin, m.gridTop - 2);
    c->LineTo(m.width - m.margin, m.gridTop - 2);

    // Six weeks of days; the chosen day filled, today framed in red.
    TDateTime first = FirstShownDay(), today = Today();
    for (int i = 0; i < 42; ++i) {
        TDateTime day = first.Val() + i;
        WORD dy, dm, dd;
        DecodeDate(day, dy, dm, dd);
        TRect r = DayRect(day);
        snprintf(text, sizeof text, "%u", dd);
        bool chosen = day.Val() == date_.Val();
        if (chosen) {
            c->Brush->Style = bsSolid;
            c->Brush->Color = clActiveCaption;
            c->FillRect(TRect(r.left + 1, r.top, r.right - 1, r.bottom));
            c->Brush->Style = bsClear;
        }
        // The chosen colour wins over the month test, so a number stays readable on the filled
        // cell.
        c->Font->Color = chosen ? clCaptionText : (dm == mo ? clWindowText : clGrayText);
        c->TextOut(r.right - 4 - c->TextWidth(text), r.top + 2, text);
        if (day.Val() == today.Val()) {
            c->Pen->Color = clRed;
            // A clear brush makes Rectangle draw only the frame; a solid one would cover the
            // number just written.
            c->Brush->Style = bsClear;
            c->Rectangle(r.left, r.top, r.right, r.bottom);
        }
    }

    // Today, with its red mark, on the last line.
    TRect t = TodayRect();
    c->Pen->Color = clRed;
    c->Brush->Style = bsClear;
    c->Rectangle(t.left + 2, t.top + 2, t.left + 2 + m.cellW - 4, t.bottom - 2);
    WORD ty, tm, td;
    DecodeDate(today, ty, tm, td);
    snprintf(text, sizeof text, "今天: %u-%u-%u", ty, tm, td);
    c->Font->Color = clWindowText;
    c->TextOut(t.left + m.cellW + 2, t.top + 2, text);
}
