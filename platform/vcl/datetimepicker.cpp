// The date and time picker.
#include "vcl/datetimepicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vcl/monthcalendar.h"

namespace {
// Shows and edits a date or a time as three numeric fields. FieldValues splits value_ by kind_, a
// key changes one field, FromFields rebuilds the value, and Change stores it, repaints and fires
// OnChange. SetDateTime stores without the event, so setting the value from code does not notify.
// For dates, DropDown shows a popup calendar and CloseUp hides it, taking its date if accepted.
// The keys act on field_, while typed_ counts the digits entered there so far and goes back to 0
// whenever the field or value is changed by other means.
const int kButtonWidth = 17;
}

// The dropped calendar: a popup owned by the picker that never takes the focus; the picker keeps the keys and
// the calendar the pointer (captured, so a click anywhere else closes it).
class TDropDownCalendar : public TMonthCalendar {
  public:
    explicit TDropDownCalendar(TDateTimePicker* picker) : TMonthCalendar(picker), picker_(picker) {
        tabStop_ = false;
        visible_ = false;
        SetAutoSize(true);
    }

  protected:
    void CreateParams(TCreateParams& params) override {
        TMonthCalendar::CreateParams(params);
        // Assigned rather than or-ed, so the styles the base class chose are dropped: a window
        // cannot be both WS_CHILD and WS_POPUP.
        params.Style = WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS;
        params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    }
    void Dispatch(TMessage& message) override {
        if (message.Msg == WM_LBUTTONDOWN) {
            // While the mouse is captured, presses outside arrive here too, with coordinates
            // beyond the client area. The signed macros keep a point to the left or above
            // negative.
            POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
            RECT r;
            ::GetClientRect(handle_, &r);
            if (!PtInRect(&r, p)) {
                picker_->CloseUp(false);
                // The press that closes the calendar ends here and is not passed on to whatever
                // lies under the pointer.
                message.Result = 0;
                return;
            }
        }
        TMonthCalendar::Dispatch(message);
    }
    void DayPicked(bool byClick) override {
        // A pick made without a click leaves the calendar open, so keys forwarded by the picker
        // can keep moving the date until Enter accepts it.
        if (byClick) picker_->CloseUp(true);
    }

  private:
    TDateTimePicker* picker_;
};

TDateTimePicker::TDateTimePicker(TComponent* owner) : TCustomControl(owner) {
    width_ = 186;
    height_ = 21;
    tabStop_ = true;
    color_ = clWindow;
    // Writing color_ directly bypasses SetColor, so the brush has to be given the same colour by
    // hand.
    brush_->SetColor(color_);
    value_ = ::Now();
}

void TDateTimePicker::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

TDateTime TDateTimePicker::GetDate() const {
    return std::trunc(value_.Val());
}

TDateTime TDateTimePicker::GetTime() const {
    // The signed remainder, so that GetDate and GetTime always add up to value_: -1.25 splits into
    // -1 and -0.25.
    return value_.Val() - std::trunc(value_.Val());
}

void TDateTimePicker::SetDateTime(TDateTime value) {
    value_ = value;
    // A half-typed number belonged to the old value; without this the next digit would be appended
    // to it.
    typed_ = 0;
    Invalidate();
}

void TDateTimePicker::SetDate(TDateTime value) {
    // Only the whole days of the argument count. With a current time of 0.25, passing 45000.9
    // stores 45000.25.
    SetDateTime(std::trunc(value.Val()) + GetTime().Val());
}

void TDateTimePicker::SetTime(TDateTime value) {
    SetDateTime(GetDate().Val() + (value.Val() - std::trunc(value.Val())));
}

void TDateTimePicker::SetKind(TDateTimeKind kind) {
    kind_ = kind;
    // The same index means something else in the other kind, year against hour, so editing
    // restarts at the first field.
    field_ = 0;
    typed_ = 0;
    Invalidate();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat format) {
    dateFormat_ = format;
    Invalidate();
}

void TDateTimePicker::FieldValues(int v[3]) const {
    WORD a, b, c, ms;
    if (kind_ == dtkDate)
        DecodeDate(value_, a, b, c);
    else
        DecodeTime(value_, a, b, c, ms);
    // The order is year, month, day or hour, minute, second. It matches both the index in field_
    // and the order DisplayText prints.
    v[0] = a;
    v[1] = b;
    v[2] = c;
}

// A date's day is kept inside its month; the other half of the value stays as it was.
bool TDateTimePicker::FromFields(const int v[3], TDateTime& out) const {
    TDateTime part;
    if (kind_ == dtkDate) {
        if (v[0] < 1 || v[0] > 9999 || v[1] < 1 || v[1] > 12) return false;
        // The month test above guarantees an upper limit of at least 28, which clamp needs to be
        // no less than 1. Moving from 31 January 2023 to February gives day 28.
        int day = std::clamp(v[2], 1, DaysInAMonth(static_cast<WORD>(v[0]), static_cast<WORD>(v[1])));
        if (!TryEncodeDate(static_cast<WORD>(v[0]), static_cast<WORD>(v[1]), static_cast<WORD>(day), part))
            return false;
        out = part.Val() + GetTime().Val();
    } else {
        WORD h, m, s, ms;
        // The fields show no milliseconds, so those of the current value are carried over.
        DecodeTime(value_, h, m, s, ms);
        if (!TryEncodeTime(static_cast<WORD>(v[0]), static_cast<WORD>(v[1]), static_cast<WORD>(v[2]), ms, part))
            return false;
        out = GetDate().Val() + part.Val();
    }
    return true;
}

AnsiString TDateTimePicker::DisplayText() const {
    int v[3];
    FieldValues(v);
    char text[64];
    if (kind_ == dtkTime)
        snprintf(text, sizeof text, "%d:%02d:%02d", v[0], v[1], v[2]);
    else if (dateFormat_ == dfLong)
        snprintf(text, sizeof text, "%d年%d月%d日", v[0], v[1], v[2]);
    else
        snprintf(text, sizeof text, "%d-%d-%d", v[0], v[1], v[2]);
    return AnsiString(text);
}

// The byte ranges of the three numbers in the text.
std::vector<TDateTimePicker::Field> TDateTimePicker::Fields(const AnsiString& text) const {
    std::vector<Field> fields;
    const std::string& s = text.Str();
    for (size_t i = 0; i < s.size();) {
        if (s[i] >= '0' && s[i] <= '9') {
            size_t j = i;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            // The end is exclusive: "2024-3-15" gives 0 to 4, 5 to 6 and 7 to 9.
            fields.push_back({i, j});
            i = j;
        } else {
            // A byte from 0x81 up is taken as the first half of a two-byte character, and its
            // partner is skipped without being tested as a digit. The length test keeps a lone
            // last byte from running past the end.
            i += (static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < s.size()) ? 2 : 1;
        }
    }
    return fields;
}

void TDateTimePicker::Change(TDateTime value) {
    // Setting the value it already has causes no repaint and no event.
    if (value.Val() == value_.Val()) return;
    value_ = value;
    Invalidate();
    if (OnChange) OnChange(this);
}

// Up and Down step the field, wrapping within its range as the native picker does.
void TDateTimePicker::Step(int delta) {
    int v[3];
    FieldValues(v);
    typed_ = 0;
    if (kind_ == dtkDate) {
        // The year stops at its limits; the other fields wrap.
        if (field_ == 0) v[0] = std::clamp(v[0] + delta, 1601, 9999);
        // Adding 12 keeps the dividend from going negative, since % keeps the sign in C++. January
        // stepped down gives (0 - 1 + 12) % 12 + 1 = 12, and the year stays as it was.
        if (field_ == 1) v[1] = (v[1] - 1 + delta + 12) % 12 + 1;
        if (field_ == 2) {
            int days = DaysInAMonth(static_cast<WORD>(v[0]), static_cast<WORD>(v[1]));
            // Wraps inside the month shown: in a month of 31 days, day 31 stepped up gives day 1
            // of the same month.
            v[2] = (v[2] - 1 + delta + days) % days + 1;
        }
    } else {
        // Nothing carries over: minute 59 stepped up becomes 0 and the hour is unchanged.
        int range = field_ == 0 ? 24 : 60;
        v[field_] = (v[field_] + delta + range) % range;
    }
    TDateTime next;
    if (FromFields(v, next)) Change(next);
}

// Digits fill the field; a year takes four, the others two, and a full field moves on to the next.
void TDateTimePicker::TypeDigit(int digit) {
    int v[3];
    FieldValues(v);
    int width = (kind_ == dtkDate && field_ == 0) ? 4 : 2;
    typedValue_ = typed_ ? typedValue_ * 10 + digit : digit;
    ++typed_;
    v[field_] = typedValue_;
    TDateTime next;
    // A year of fewer than four digits is accepted but not stored, so typing 2024 changes the
    // value once, on the last digit. The other fields are stored digit by digit: month 12 passes
    // through 1.
    bool valid = (kind_ == dtkDate && field_ == 0 && typed_ < 4) || FromFields(v, next);
    if (valid && !(kind_ == dtkDate && field_ == 0 && typed_ < 4)) Change(next);
    if (!valid) {
        // A digit that makes no valid field starts the field again.
        typed_ = 1;
        typedValue_ = digit;
        v[field_] = digit;
        // Month 1 then 3 makes 13, which fails, so the month becomes 3. A leading 0 fails here as
        // well and changes nothing, but it stays in typedValue_, so 0 then 5 gives month 5.
        if (FromFields(v, next)) Change(next);
    }
    if (typed_ >= width) {
        typed_ = 0;
        // The last field has no successor, so it stays current and the next digit starts it
        // afresh.
        if (field_ < 2) ++field_;
    }
    Invalidate();
}

void TDateTimePicker::DropDown() {
    if (droppedDown_ || kind_ != dtkDate || !handle_) return;
    // Created at the first drop and reused afterwards.
    if (!calendar_) calendar_ = new TDropDownCalendar(this);
    calendar_->SetParentWindow(handle_);
    calendar_->GetFont()->Assign(GetFont());
    calendar_->SetDate(GetDate());
    calendar_->HandleNeeded();
    TPoint size = calendar_->ContentSize();
    RECT rc;
    GetWindowRect(handle_, &rc);
    int top = rc.bottom;
    // If it would pass the bottom of the screen, the calendar opens above the picker. With the
    // picker from 700 to 721, a height of 160 and a screen of 768, 881 is too low, so top becomes
    // 540.
    if (top + size.y > GetSystemMetrics(SM_CYSCREEN)) top = rc.top - size.y;
    calendar_->SetBounds(rc.left, top, size.x, size.y);
    droppedDown_ = true;
    // SW_SHOWNA shows the window without activating it. If the picker lost the focus here,
    // WM_KILLFOCUS would close the calendar at once.
    ShowWindow(calendar_->GetHandle(), SW_SHOWNA);
    SetCapture(calendar_->GetHandle());
    Invalidate();
}

void TDateTimePicker::CloseUp(bool accept) {
    // WM_KILLFOCUS calls this whether or not the calendar is down. The flag is set only after
    // calendar_ exists, so this test also guards the pointer.
    if (!droppedDown_) return;
    // Cleared before the capture is released and the window hidden, so a nested call triggered by
    // either returns at the test above.
    droppedDown_ = false;
    if (GetCapture() == calendar_->GetHandle()) ReleaseCapture();
    ShowWindow(calendar_->GetHandle(), SW_HIDE);
    Invalidate();
    // Comes last, so an OnChange handler runs with the calendar already closed. The picker's time
    // of day is kept.
    if (accept) Change(std::trunc(calendar_->GetDate().Val()) + GetTime().Val());
}

void TDateTimePicker::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_GETDLGCODE:
            // While the calendar is down, Enter and Escape are the picker's.
            message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (droppedDown_ ? DLGC_WANTALLKEYS : 0);
            return;
        // Alt+Down arrives as a system key because Alt is held. Other system keys must reach the
        // base class, or Alt combinations would stop working.
        case WM_SYSKEYDOWN:
            if (message.WParam == VK_DOWN && kind_ == dtkDate) {
                droppedDown_ ? CloseUp(true) : DropDown();
                message.Result = 0;
                return;
            }
            TCustomControl::Dispatch(message);
            return;
        case WM_KEYDOWN: {
            if (DoKeyDown(message)) return;
            if (message.WParam == VK_F4 && kind_ == dtkDate) {
                droppedDown_ ? CloseUp(true) : DropDown();
                return;
            }
            // The calendar never has the focus, so its keys are forwarded from here. Enter closes
            // it and takes the date, Escape closes it and keeps the old one.
            if (droppedDown_) {
                if (message.WParam == VK_ESCAPE || message.WParam == VK_RETURN)
                    CloseUp(message.WParam == VK_RETURN);
                else
                    calendar_->Perform(WM_KEYDOWN, message.WParam, message.LParam);
                message.Result = 0;
                return;
            }
            switch (message.WParam) {
                case VK_LEFT:
                    field_ = std::max(field_ - 1, 0);
                    typed_ = 0;
                    Invalidate();
                    return;
                case VK_RIGHT:
                    field_ = std::min(field_ + 1, 2);
                    typed_ = 0;
                    Invalidate();
                    return;
                case VK_UP:
                    Step(1);
                    return;
                case VK_DOWN:
                    Step(-1);
                    return;
                default:
                    TCustomControl::Dispatch(message);
                    return;
            }
        }
        case WM_CHAR:
            if (DoKeyPress(message)) return;
            // A digit key also produces WM_CHAR after its key-down went to the calendar; without
            // this test it would edit the field as well.
            if (droppedDown_) return;
            if (message.WParam >= '0' && message.WParam <= '9') TypeDigit(static_cast<int>(message.WParam - '0'));
            return;
        case WM_LBUTTONDOWN: {
            if (CanFocus() && !Focused()) SetFocus();
            int x = GET_X_LPARAM(message.LParam);
            // This is the same strip at the right edge that Paint fills with the button, so both
            // must use kButtonWidth.
            if (kind_ == dtkDate && x >= GetClientWidth() - kButtonWidth) {
                DropDown();
                message.Result = 0;
                return;
            }
            AnsiString text = DisplayText();
            auto fields = Fields(text);
            HDC dc = GetDC(handle_);
            HGDIOBJ oldFont = SelectObject(dc, GetFont()->GetHandle());
            for (size_t i = 0; i < fields.size(); ++i) {
                SIZE size{};
                GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(fields[i].to), &size);
                // Measures the text up to the end of each field; the 3 is the left margin used in
                // Paint. A separator counts with the field after it, and a click past the text
                // picks the last field.
                if (x < 3 + size.cx || i + 1 == fields.size()) {
                    field_ = static_cast<int>(i);
                    break;
                }
            }
            SelectObject(dc, oldFont);
            ReleaseDC(handle_, dc);
            typed_ = 0;
            Invalidate();
            TCustomControl::Dispatch(message);
            return;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (message.Msg == WM_KILLFOCUS) CloseUp(false);
            typed_ = 0;
            Invalidate();
            TCustomControl::Dispatch(message);
            return;
        default:
            TCustomControl::Dispatch(message);
    }
}

void TDateTimePicker::Paint() {
    TCanvas* canvas = GetCanvas();
    TRect r = GetClientRect();
    canvas->Brush->Color = GetColor();
    canvas->FillRect(r);
    canvas->Font->Assign(GetFont());
    canvas->Brush->Style = bsClear;
    AnsiString text = DisplayText();
    int th = canvas->TextHeight(text);
    int y = (r.Height() - th) / 2;
    int x = 3;
    canvas->TextOut(x, y, text);
    // The field the keys act on shows selected while the picker has the focus.
    if (Focused()) {
        auto fields = Fields(text);
        if (field_ < static_cast<int>(fields.size())) {
            const Field& f = fields[static_cast<size_t>(field_)];
            // SubString counts from 1 and Field from 0. For the month in "2024-3-15", from is 5:
            // the first five characters give the offset, and the field itself starts at character
            // 6.
            int fx = x + canvas->TextWidth(text.SubString(1, static_cast<int>(f.from)));
            AnsiString part = text.SubString(static_cast<int>(f.from) + 1, static_cast<int>(f.to - f.from));
            canvas->Brush->Style = bsSolid;
            canvas->Brush->Color = clHighlight;
            canvas->FillRect(TRect(fx, y, fx + canvas->TextWidth(part), y + th));
            canvas->Font->Color = clHighlightText;
            canvas->Brush->Style = bsClear;
            canvas->TextOut(fx, y, part);
        }
    }
    // A date shows its drop-down arrow, a time its up and down arrows.
    HDC dc = canvas->Handle;
    // Drawn after the text, so the button covers any text that reaches under it.
    RECT b{r.right - kButtonWidth, r.top, r.right, r.bottom};
    FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
    HBRUSH arrow = GetSysColorBrush(COLOR_BTNTEXT);
    HGDIOBJ oldBrush = SelectObject(dc, arrow);
    // The null pen leaves the arrows filled without an outline.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    if (kind_ == dtkDate) {
        POINT down[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
        Polygon(dc, down, 3);
    } else {
        POINT up[3] = {{cx - 3, cy - 2}, {cx + 4, cy - 2}, {cx, cy - 6}};
        POINT down[3] = {{cx - 3, cy + 2}, {cx + 4, cy + 2}, {cx, cy + 6}};
        Polygon(dc, up, 3);
        Polygon(dc, down, 3);
    }
    // The old objects go back into the context before it is returned. System colour brushes and
    // stock pens belong to Windows, so neither is deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}
