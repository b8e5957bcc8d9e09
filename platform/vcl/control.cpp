// TControl.
#include "vcl/control.h"

#include <algorithm>

#include "vcl/application.h"
#include "vcl/menus.h"
#include "vcl/wincontrol.h"
#include "win32/winuser.h"

namespace {

// Holds the state and behaviour that controls share, with or without a window of their own.
// Messages enter through Perform, pass the replaceable WindowProc and then WndProc, and reach
// Dispatch, which turns them into methods such as MouseDown and Click that raise the events.
// Setters such as those for text, colour and cursor store the value first and then Perform a CM_
// message, so whoever handles it reads the new value. Painting and alignment go through the
// parent; without one a control just keeps its values.
TShiftState ShiftFromKeys(WPARAM keys) {
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

// Through the windows themselves where there are some, so that frames and captions count.
TPoint ScreenToWindowClient(const TControl& control, TPoint p) {
    auto* windowed = dynamic_cast<const TWinControl*>(&control);
    if (windowed && windowed->HandleAllocated()) {
        ::ScreenToClient(windowed->GetHandle(), &p);
        return p;
    }
    TWinControl* parent = control.GetParent();
    // With no window to ask, the position is worked out from the stored coordinates alone.
    if (!parent || !parent->HandleAllocated()) return control.ScreenToClient(p);
    ::ScreenToClient(parent->GetHandle(), &p);
    // From the parent's client area to the control's: the point (50, 40) with the control at (30,
    // 10) becomes (20, 30).
    return TPoint(p.x - control.GetLeft(), p.y - control.GetTop());
}

}  // namespace

TControl::TControl(TComponent* owner) : TComponent(owner), font_(new TFont) {
    // Holding WndProc in a function object lets code put its own handler in front and call the
    // earlier one.
    WindowProc = [this](TMessage& m) { WndProc(m); };
    font_->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
    if (parent_) parent_->RemoveControl(this);
    // Cut before the delete, so no late change notice reaches a control that is half destroyed.
    font_->OnChange = nullptr;
    delete font_;
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    // An emptied WindowProc falls back to the control's own handling, so messages are not lost.
    if (WindowProc)
        WindowProc(m);
    else
        WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message) {
    Dispatch(message);
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::Dispatch(TMessage& message) {
    // Read as signed halves of LParam, so a pointer left of the control gives a negative x. The
    // cases that carry no position ignore both values.
    int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
    switch (message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // As in the other mouse cases, default handling runs before the events, so handlers
            // see its effects.
            DefaultHandler(message);
            TMouseButton b =
                message.Msg == WM_LBUTTONDOWN ? mbLeft : (message.Msg == WM_RBUTTONDOWN ? mbRight : mbMiddle);
            // Remembers that the press began here; a release without it, as after a press
            // elsewhere, is no click.
            if (b == mbLeft && (controlStyle_ & csClickEvents)) clicking_ = true;
            MouseDown(b, ShiftFromKeys(message.WParam), x, y);
            return;
        }
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: {
            DefaultHandler(message);
            TMouseButton b =
                message.Msg == WM_LBUTTONDBLCLK ? mbLeft : (message.Msg == WM_RBUTTONDBLCLK ? mbRight : mbMiddle);
            if (b == mbLeft && (controlStyle_ & csDoubleClicks) && OnDblClick) OnDblClick(this);
            // A double click also counts as a press, marked with ssDouble. It leaves clicking_
            // unset, so the second release raises no further Click.
            MouseDown(b, static_cast<TShiftState>(ShiftFromKeys(message.WParam) | ssDouble), x, y);
            return;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            DefaultHandler(message);
            TMouseButton b = message.Msg == WM_LBUTTONUP ? mbLeft : (message.Msg == WM_RBUTTONUP ? mbRight : mbMiddle);
            if (b == mbLeft && clicking_) {
                // Reset before Click, so a handler that pumps messages does not meet a stale
                // press.
                clicking_ = false;
                // Letting go outside cancels the click: at x 80 on a control 75 wide Click is
                // skipped, yet MouseUp below still comes.
                if (GetClientRect().Contains(x, y)) Click();
            }
            MouseUp(b, ShiftFromKeys(message.WParam), x, y);
            return;
        }
        case WM_MOUSEMOVE:
            DefaultHandler(message);
            MouseMove(ShiftFromKeys(message.WParam), x, y);
            return;
        case CM_MOUSEENTER: {
            mouseInClient_ = true;
            // The application's hint follows the pointer: the long part of the hint, after '|'.
            int bar = hint_.Pos("|");
            // Positions count from 1 and 0 means no bar, in which case the whole hint is shown.
            // "Open|Opens a file" has its bar at 5 and a length of 17, so 12 characters from
            // position 6 are taken.
            Application->SetHint(bar ? hint_.SubString(bar + 1, hint_.Length() - bar) : hint_);
            if (OnMouseEnter) OnMouseEnter(this);
            return;
        }
        case CM_MOUSELEAVE:
            mouseInClient_ = false;
            // A control without a hint leaves the application's hint as it is.
            if (!hint_.IsEmpty()) Application->SetHint("");
            if (OnMouseLeave) OnMouseLeave(this);
            return;
        case CM_ENABLEDCHANGED:
        case CM_TEXTCHANGED:
        case CM_COLORCHANGED:
        case CM_FONTCHANGED:
            Invalidate();
            DefaultHandler(message);
            return;
        case CM_PARENTFONTCHANGED:
            if (parentFont_ && parent_) {
                // Assign fires the font's OnChange, and without this flag FontChanged would take
                // the copy for a font of the control's own and clear parentFont_.
                settingFont_ = true;
                font_->Assign(parent_->GetFont());
                settingFont_ = false;
            }
            return;
        case CM_PARENTCOLORCHANGED:
            if (parentColor_ && parent_) {
                // Written directly because SetColor would clear parentColor_ and end the
                // inheritance.
                color_ = parent_->GetColor();
                Perform(CM_COLORCHANGED, 0, 0);
            }
            return;
        case WM_CONTEXTMENU: {
            // The handler may take the request before the control's menu; what neither takes goes on to the
            // parent through the window's default.
            if (message.Result) return;
            // A request from the keyboard carries (-1, -1) in place of a pointer position.
            bool fromKeys = x == -1 && y == -1;
            bool handled = false;
            DoContextPopup(fromKeys ? TPoint(-1, -1) : ScreenToWindowClient(*this, TPoint(x, y)), handled);
            message.Result = handled;
            if (handled) return;
            if (popupMenu_) {
                TPoint at(x, y);
                if (fromKeys) {
                    auto* windowed = dynamic_cast<TWinControl*>(this);
                    // With no pointer position to use, the menu opens at the control's top left
                    // corner.
                    at = TPoint(0, 0);
                    if (windowed && windowed->HandleAllocated())
                        ::ClientToScreen(windowed->GetHandle(), &at);
                    else
                        at = ClientToScreen(at);
                }
                // Set before Popup so that the menu's handlers can tell which control it was
                // opened for.
                popupMenu_->SetPopupComponent(this);
                popupMenu_->Popup(at.x, at.y);
                // Marks the request as taken; the check at the top of this case then stops a
                // second menu.
                message.Result = 1;
                return;
            }
            DefaultHandler(message);
            return;
        }
        default:
            DefaultHandler(message);
    }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::DoContextPopup(const TPoint& mousePos, bool& handled) {
    if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::Changed() {
    // The control passes itself in LParam so that a receiver can tell who changed.
    Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
}

TRect TControl::GetClientRect() const {
    // Without a window there is no frame, so the client area is the whole box, moved to the
    // origin.
    return TRect(0, 0, width_, height_);
}

void TControl::SetClientWidth(int v) {
    // Adds what the frame takes up: at width 100 with a client width of 96, asking for 200 sets
    // 204.
    SetWidth(v + (width_ - GetClientWidth()));
}
void TControl::SetClientHeight(int v) {
    SetHeight(v + (height_ - GetClientHeight()));
}

bool TControl::HasHandleParent() const {
    return parent_ && parent_->HandleAllocated();
}

// A graphic control has no window: its area of the parent is repainted.
void TControl::SetBounds(int left, int top, int width, int height) {
    // Stopping on unchanged bounds also saves the repaint, the realignment and OnResize.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // Invalidated before and after the move, so that both the area left behind and the new one are
    // repainted.
    Invalidate();
    left_ = left;
    top_ = top;
    // Negative sizes become 0.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    Invalidate();
    // While the parent lays out its children, their moves must not overwrite the anchor distances
    // with values from a half-finished layout, nor start another alignment.
    if (parent_ && !parent_->aligning_) {
        UpdateAnchorRules();
        if (align_ != alNone) RequestAlign();
    }
    Resize();
}

void TControl::Invalidate() {
    // A hidden control has nothing to repaint, which is why SetVisible must time its calls around
    // the flag.
    if (!parent_ || !parent_->HandleAllocated() || !visible_) return;
    RECT r = GetBoundsRect();
    InvalidateRect(parent_->GetHandle(), &r, TRUE);
}

void TControl::Repaint() {
    Invalidate();
    // UpdateWindow has the parent paint now and not wait for its queued paint message.
    if (parent_ && parent_->HandleAllocated()) UpdateWindow(parent_->GetHandle());
}

void TControl::Update() {
    if (parent_) parent_->Update();
}

// A windowed control's window moves in its parent's stacking too: the list alone only orders the painting of
// graphic controls, so a window brought to the front would stay under the siblings made after it.
void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    std::erase(list, this);
    // The end of the list is the front, in line with HWND_TOP below.
    list.push_back(this);
    if (auto* windowed = dynamic_cast<TWinControl*>(this); windowed && windowed->HandleAllocated())
        SetWindowPos(windowed->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    std::erase(list, this);
    // The start of the list is the back, in line with HWND_BOTTOM below.
    list.insert(list.begin(), this);
    if (auto* windowed = dynamic_cast<TWinControl*>(this); windowed && windowed->HandleAllocated())
        SetWindowPos(windowed->GetHandle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

bool TControl::GetShowing() const {
    // Asks up the chain of parents, so one hidden ancestor is enough for false, as is having no
    // parent.
    return visible_ && parent_ && parent_->GetShowing();
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
    // Without a parent the control's own position is taken as screen coordinates.
    if (!parent_) return TPoint(p.x + left_, p.y + top_);
    return parent_->ClientToScreen(TPoint(p.x + left_, p.y + top_));
}

TPoint TControl::ScreenToClient(const TPoint& p) const {
    // The two systems differ by a shift only, so the origin's screen position is enough: with the
    // origin at (105, 55), the point (110, 60) becomes (5, 5).
    TPoint origin = ClientToScreen(TPoint(0, 0));
    return TPoint(p.x - origin.x, p.y - origin.y);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    if (parent == this) return;
    // Leaves the old parent before joining the new one, so it is not listed under both; a null
    // parent just detaches it.
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

void TControl::SetAlign(TAlign align) {
    if (align_ == align) return;
    align_ = align;
    // An aligned control is anchored to the edges it fills; alNone keeps the anchors it had.
    if (align_ == alLeft || align_ == alRight)
        anchors_ = akLeft | akTop | akBottom;
    else if (align_ == alTop || align_ == alBottom)
        anchors_ = akLeft | akTop | akRight;
    else if (align_ == alClient)
        anchors_ = akLeft | akTop | akRight | akBottom;
    // Asked for even when the alignment becomes alNone, since the siblings may take over the space
    // given up.
    RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors) {
    anchors_ = anchors;
    UpdateAnchorRules();
}

// The distances that right and bottom anchors keep, taken from the current layout.
void TControl::UpdateAnchorRules() {
    if (!parent_) return;
    TRect client = parent_->GetClientRect();
    anchorParentWidth_ = client.Width();
    anchorParentHeight_ = client.Height();
    // In a client area 400 wide, a control at 300 with width 80 keeps a distance of 20 to the
    // right edge.
    anchorRight_ = client.Width() - (left_ + width_);
    anchorBottom_ = client.Height() - (top_ + height_);
}

void TControl::RequestAlign() {
    if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    VisibleChanging();
    // Invalidate ignores hidden controls, so hiding has to call it before the flag changes and
    // showing after.
    if (!visible) Invalidate();
    visible_ = visible;
    if (visible) Invalidate();
    Perform(CM_VISIBLECHANGED, visible, 0);
    // Aligned siblings close the gap or make room.
    RequestAlign();
}

void TControl::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor color) {
    // While the colour is inherited, setting even the same value goes on, because it must turn
    // parentColor_ off.
    if (color_ == color && !parentColor_) return;
    color_ = color;
    parentColor_ = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    // Takes the parent's colour at once; switching it off keeps the present colour.
    if (v && parent_) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v && parent_) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::FontChanged() {
    // A change that was not copied from the parent makes the font the control's own and ends the
    // inheritance.
    if (!settingFont_) parentFont_ = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

AnsiString TControl::GetText() const {
    return text_;
}

void TControl::SetText(AnsiString text) {
    if (text_ == text) return;
    text_ = std::move(text);
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor cursor) {
    if (cursor_ == cursor) return;
    cursor_ = cursor;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    popupMenu_ = menu;
    // Asks to hear of the menu's end, so that Notification can drop the pointer before it dangles.
    if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Compares with the current menu, so the end of a menu replaced earlier changes nothing.
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}
