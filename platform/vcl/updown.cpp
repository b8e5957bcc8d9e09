// TUpDown.
#include "vcl/updown.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "win32/wingdi.h"

namespace {

// One timer id serves both the first delay and the repeat, because setting a timer again under the
// same id replaces its interval.
constexpr UINT_PTR kRepeatTimer = 1;
// A press steps at once, again after 400 ms and then each 60 ms, so a button held for a second
// makes about a dozen steps.
constexpr UINT kRepeatDelayMs = 400;
constexpr UINT kRepeatMs = 60;

// Leads the static BuddyProc from a window back to its control. The map is allocated once and not
// destroyed at exit, so a control destroyed late can still remove its entry.
std::unordered_map<HWND, TUpDown*>& Buddies() {
    static auto* map = new std::unordered_map<HWND, TUpDown*>;
    return *map;
}

std::string WithThousands(int v) {
    // Widened to 64 bits before the sign changes, because the lowest int has no positive
    // counterpart in 32 bits.
    std::string digits = std::to_string(v < 0 ? -static_cast<int64_t>(v) : v);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left: in 1234567 before the
        // digits at index 1 and 4, giving 1,234,567.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

void DrawGlyph(HDC dc, const RECT& r, bool vertical, bool towardsStart, bool pressed, bool enabled) {
    int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
    // A third of the shorter side, held between 2 and 4 rows: a 16 by 12 button gives 13 / 3 = 4,
    // one 8 high gives 3.
    int size = std::clamp(static_cast<int>(std::min(r.right - r.left, r.bottom - r.top) + 1) / 3, 2, 4);
    COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < size; ++i) {
        // Row (or column) i of the triangle, widest at its base.
        int half = i;
        // With size 4 and towardsStart the rows lie at -2, -1, 0 and 1 and are 1, 3, 5 and 7
        // pixels wide, so the tip points up or left; otherwise the offsets are mirrored.
        int along = towardsStart ? -size / 2 + i : size / 2 - i;
        for (int k = -half; k <= half; ++k) {
            if (vertical)
                SetPixelV(dc, cx + k, cy + along, c);
            else
                SetPixelV(dc, cx + along, cy + k, c);
        }
    }
}

}  // namespace

TUpDown::TUpDown(TComponent* owner) : TCustomControl(owner) {
    width_ = 16;
    height_ = 24;
    controlStyle_ &= ~csAcceptsControls;
}

TUpDown::~TUpDown() {
    // The edit's window may outlive this control, so its procedure is put back before the pointer
    // that BuddyProc would follow goes away.
    HookBuddy(false);
    if (associate_) associate_->RemoveFreeNotification(this);
}

void TUpDown::SetMin(int v) {
    min_ = v;
    // Setting the position again pulls it into the new range and rewrites the edit: raising Min to
    // 20 with the position at 5 gives 20.
    SetPosition(position_);
}

void TUpDown::SetMax(int v) {
    max_ = v;
    SetPosition(position_);
}

int TUpDown::GetPosition() const {
    // Text typed into the edit counts at once, so even a read updates position_. The edit is not
    // rewritten: with Max 100 and "500" typed, this returns 100 and the text stays.
    const_cast<TUpDown*>(this)->ReadBuddy();
    return position_;
}

void TUpDown::SetPosition(int v) {
    // Min may be greater than Max, while std::clamp needs its bounds in order. Setting the
    // position this way raises none of the events that Step does.
    int lo = std::min(min_, max_), hi = std::max(min_, max_);
    position_ = std::clamp(v, lo, hi);
    WriteBuddy();
}

void TUpDown::SetThousands(bool v) {
    thousands_ = v;
    WriteBuddy();
}

void TUpDown::SetOrientation(TUDOrientation o) {
    orientation_ = o;
    Invalidate();
}

void TUpDown::SetAlignButton(TUDAlignButton a) {
    alignButton_ = a;
    PlaceBesideBuddy();
}

void TUpDown::SetAssociate(TWinControl* c) {
    if (c == associate_) return;
    // The old edit is released while associate_ still points to it. The new one is then narrowed,
    // given the current position as its text, and hooked.
    HookBuddy(false);
    if (associate_) associate_->RemoveFreeNotification(this);
    associate_ = c;
    if (!c) return;
    c->FreeNotification(this);
    PlaceBesideBuddy();
    WriteBuddy();
    HookBuddy(true);
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    // The edit is being destroyed, so the pointer is dropped; reading, writing and placing then do
    // nothing.
    if (operation == opRemove && component == associate_) {
        HookBuddy(false);
        associate_ = nullptr;
    }
}

// The buttons sit against the edit's right (or left) edge; the edit gives up their width.
void TUpDown::PlaceBesideBuddy() {
    // Bounds are relative to the parent, so the two can be lined up only when they share one.
    if (!associate_ || associate_->GetParent() != GetParent()) return;
    TRect b = associate_->GetBoundsRect();
    int w = width_;
    if (alignButton_ == udRight) {
        // An edit at 10, 100 wide, with buttons 16 wide becomes 84 wide and the buttons start at
        // 94. The limit of 0 keeps a narrow edit from getting a negative width.
        associate_->SetBounds(b.left, b.top, std::max<int>(b.Width() - w, 0), b.Height());
        SetBounds(b.left + std::max<int>(b.Width() - w, 0), b.top, w, b.Height());
    } else {
        associate_->SetBounds(b.left + w, b.top, std::max<int>(b.Width() - w, 0), b.Height());
        SetBounds(b.left, b.top, w, b.Height());
    }
}

void TUpDown::ReadBuddy() {
    if (!associate_) return;
    std::string text = associate_->GetText().c_str();
    std::string digits;
    for (char ch : text)
        if (ch != ',') digits += ch;
    // An emptied edit leaves the position as it was, just as text that is not a number does.
    if (digits.empty()) return;
    char* end = nullptr;
    long v = strtol(digits.c_str(), &end, 10);
    if (!end || *end) return;  // not a number: the position stays
    int lo = std::min(min_, max_), hi = std::max(min_, max_);
    // Clamped while still a long, so a number too large for an int ends at the range's limit
    // instead of wrapping.
    position_ = static_cast<int>(std::clamp<long>(v, lo, hi));
}

void TUpDown::WriteBuddy() {
    if (!associate_) return;
    std::string text = thousands_ ? WithThousands(position_) : std::to_string(position_);
    // The text is set only when it differs, so writing the same value back does not disturb the
    // edit.
    if (associate_->GetText() != AnsiString(text.c_str())) associate_->SetText(text.c_str());
}

bool TUpDown::Step(TUDBtnType button) {
    ReadBuddy();
    int lo = std::min(min_, max_), hi = std::max(min_, max_);
    // The next button moves toward Max, whichever way the range runs.
    int delta = (button == btNext) == (max_ >= min_) ? increment_ : -increment_;
    // From 98 with Increment 5 in 0 to 100, next would be 103: it stops at 100, or with wrap_
    // starts again at exactly 0, the excess being dropped.
    int next = position_ + delta;
    if (next > hi)
        next = wrap_ ? lo : hi;
    else if (next < lo)
        next = wrap_ ? hi : lo;
    // Already at the end without wrapping: no event is raised.
    if (next == position_) return false;
    bool allow = true;
    // Both handlers are asked before anything changes, and a refusal from this one means
    // OnChanging is not called. OnClick follows once the position and the edit are updated.
    if (OnChangingEx) OnChangingEx(this, allow, static_cast<short>(next), button == btNext ? updUp : updDown);
    if (allow && OnChanging) OnChanging(this, allow);
    if (!allow) return false;
    position_ = next;
    WriteBuddy();
    if (OnClick) OnClick(this, button);
    return true;
}

int TUpDown::ButtonAt(int x, int y) const {
    TRect r = GetClientRect();
    if (!r.Contains(x, y)) return -1;
    // The second half takes the odd pixel: at height 25, rows 0 to 11 are next and 12 to 24 are
    // prev. Horizontally the right half is next.
    if (orientation_ == udVertical) return y < r.Height() / 2 ? 0 : 1;
    return x < r.Width() / 2 ? 1 : 0;
}

void TUpDown::HookBuddy(bool hook) {
    if (!hook) {
        // The old procedure is put back only while BuddyProc is still the window's current one;
        // otherwise a procedure installed on top of it would be cut out.
        if (hookedBuddy_ && IsWindow(hookedBuddy_) &&
            GetWindowLongPtrA(hookedBuddy_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(BuddyProc))
            SetWindowLongPtrA(hookedBuddy_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buddyOldProc_));
        if (hookedBuddy_) Buddies().erase(hookedBuddy_);
        hookedBuddy_ = nullptr;
        buddyOldProc_ = nullptr;
        return;
    }
    if (!associate_ || hookedBuddy_) return;
    HWND h = associate_->GetHandle();
    if (!h) return;
    hookedBuddy_ = h;
    Buddies()[h] = this;
    buddyOldProc_ =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc)));
}

// The edit's up and down keys step the buttons.
LRESULT CALLBACK TUpDown::BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Buddies().find(hwnd);
    if (it == Buddies().end()) return DefWindowProcA(hwnd, msg, wParam, lParam);
    TUpDown* ud = it->second;
    WNDPROC old = ud->buddyOldProc_;
    // The key is consumed here, so it does not move the caret in the edit as well.
    if (msg == WM_KEYDOWN && ud->arrowKeys_ && (wParam == VK_UP || wParam == VK_DOWN)) {
        ud->Step(wParam == VK_UP ? btNext : btPrev);
        return 0;
    }
    // The last message the window gets. Its handle may later be reused, so the entry goes now, and
    // the message still travels on to the old procedure.
    if (msg == WM_NCDESTROY) {
        Buddies().erase(hwnd);
        ud->hookedBuddy_ = nullptr;
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    }
    return CallWindowProcA(old, hwnd, msg, wParam, lParam);
}

void TUpDown::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // A quick second click is a second press.
            int b = ButtonAt(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
            if (b >= 0 && enabled_) {
                pressed_ = b;
                // Capture brings the button's release here even when the pointer has left the
                // control.
                SetCapture(GetHandle());
                Invalidate();
                Step(b == 0 ? btNext : btPrev);
                repeating_ = false;
                SetTimer(GetHandle(), kRepeatTimer, kRepeatDelayMs, nullptr);
            }
            message.Result = 0;
            return;
        }
        case WM_LBUTTONUP:
            if (pressed_ >= 0) {
                // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; that case then
                // finds no press left to end.
                pressed_ = -1;
                KillTimer(GetHandle(), kRepeatTimer);
                ReleaseCapture();
                Invalidate();
            }
            break;
        case WM_CAPTURECHANGED:
            if (pressed_ >= 0 && reinterpret_cast<HWND>(message.LParam) != GetHandle()) {
                pressed_ = -1;
                KillTimer(GetHandle(), kRepeatTimer);
                Invalidate();
            }
            break;
        case WM_TIMER:
            if (message.WParam == kRepeatTimer) {
                // A WM_TIMER already queued when the timer was killed can still arrive after the
                // release.
                if (pressed_ < 0) {
                    KillTimer(GetHandle(), kRepeatTimer);
                    return;
                }
                if (!repeating_) {
                    repeating_ = true;
                    SetTimer(GetHandle(), kRepeatTimer, kRepeatMs, nullptr);
                }
                // Held buttons repeat while the pointer stays on them.
                POINT p;
                GetCursorPos(&p);
                ::ScreenToClient(GetHandle(), &p);
                if (ButtonAt(p.x, p.y) == pressed_) Step(pressed_ == 0 ? btNext : btPrev);
                return;
            }
            break;
        case WM_ERASEBKGND:
            // Paint fills both halves and so the whole client area; erasing first would only
            // flicker.
            message.Result = 1;
            return;
        default:
            break;
    }
    TCustomControl::Dispatch(message);
}

void TUpDown::Paint() {
    HDC dc = GetCanvas()->GetHandle();
    TRect r = GetClientRect();
    bool vertical = orientation_ == udVertical;
    RECT first = vertical ? RECT{0, 0, r.right, r.bottom / 2} : RECT{0, 0, r.right / 2, r.bottom};
    RECT second = vertical ? RECT{0, r.bottom / 2, r.right, r.bottom} : RECT{r.right / 2, 0, r.right, r.bottom};
    // Vertical: next on top; horizontal: next on the right.
    RECT next = vertical ? first : second, prev = vertical ? second : first;
    int lo = std::min(min_, max_), hi = std::max(min_, max_);
    for (int b = 0; b < 2; ++b) {
        RECT br = b == 0 ? next : prev;
        bool down = pressed_ == b;
        FillRect(dc, &br, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &br, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // With wrapping both arrows stay live. Without it, a position of 100 in 0 to 100 greys the
        // next arrow.
        bool can = enabled_ && (wrap_ || (b == 0 ? position_ < hi : position_ > lo));
        DrawGlyph(dc, br, vertical, vertical ? b == 0 : b == 1, down, can);
    }
}
