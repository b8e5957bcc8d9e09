// TWinControl: framework controls on layer windows.
#include "vcl/wincontrol.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "vcl/form.h"
#include "vcl/native_controls.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// The map is allocated once and never freed, so window messages that arrive while static objects
// are being destroyed at exit can still look up their control.
std::unordered_map<HWND, TWinControl*>& ControlMap() {
    static auto* map = new std::unordered_map<HWND, TWinControl*>;
    return *map;
}

// CreateWindowExA sends its first messages before it returns, on the calling thread, so the
// control being created is handed to InitWndProc through this per-thread slot.
thread_local TWinControl* tCreating = nullptr;
// Each child window gets its own number from here. WM_MEASUREITEM, WM_DELETEITEM and
// WM_COMPAREITEM find the child by this id, so siblings must not share one.
int gNextControlId = 100;
// The window whose Tab moved the focus on: the tab character queued with the key is no typing for it.
HWND gTabLeftFrom = nullptr;

// GetKeyState returns a negative value while a key is down, and reports the state as of the
// message being handled rather than of the keyboard right now.
TShiftState KeyShift() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

// Relies on the client mouse messages having consecutive numbers. The wheel and the WM_NC mouse
// messages lie outside the range and take the ordinary path in WndProc.
bool IsMouseMessage(UINT msg) {
    return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK;
}

// The split cursors share the plain sizing arrows, and a value without a case falls back to the
// arrow. WM_SETCURSOR filters out crDefault before calling this.
LPCSTR CursorResource(TCursor cursor) {
    switch (cursor) {
        case crArrow:
            return IDC_ARROW;
        case crCross:
            return IDC_CROSS;
        case crIBeam:
            return IDC_IBEAM;
        case crSizeNESW:
            return IDC_SIZENESW;
        case crSizeNS:
        case crVSplit:
            return IDC_SIZENS;
        case crSizeNWSE:
            return IDC_SIZENWSE;
        case crSizeWE:
        case crHSplit:
            return IDC_SIZEWE;
        case crUpArrow:
            return IDC_UPARROW;
        case crHourGlass:
            return IDC_WAIT;
        case crNo:
        case crNoDrop:
            return IDC_NO;
        case crAppStart:
            return IDC_APPSTARTING;
        case crHelp:
            return IDC_HELP;
        case crHandPoint:
            return IDC_HAND;
        case crSizeAll:
            return IDC_SIZEALL;
        default:
            return IDC_ARROW;
    }
}

}  // namespace

// ---- the window procedure of every framework window ----

TWinControl* TWinControl::FindControl(HWND hwnd) {
    // Null means the window was not bound to a control by InitWndProc. Focused and the
    // notification routing in Dispatch both depend on that answer.
    auto& map = ControlMap();
    auto it = map.find(hwnd);
    return it == map.end() ? nullptr : it->second;
}

LRESULT TWinControl::InitWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWinControl* control = FindControl(hwnd);
    if (!control && tCreating) {
        // The first message of a window being created binds it to its control.
        control = tCreating;
        // The slot is emptied before the message is handled, so a window created from inside this
        // handler cannot be bound to the same control.
        tCreating = nullptr;
        // The handle is stored here and not after CreateWindowExA returns, so handlers of the
        // creation messages can already use it.
        control->handle_ = hwnd;
        ControlMap()[hwnd] = control;
    }
    if (!control) return DefWindowProcA(hwnd, msg, wParam, lParam);
    TMessage m{msg, wParam, lParam, 0};
    // An assigned WindowProc takes precedence over the virtual WndProc, which lets a single
    // instance be hooked without deriving a class.
    if (control->WindowProc)
        control->WindowProc(m);
    else
        control->WndProc(m);
    // WM_NCDESTROY is the last message a window receives, so the binding is dropped only after the
    // control has handled it. The handle is cleared only if it still names this window.
    if (msg == WM_NCDESTROY) {
        ControlMap().erase(hwnd);
        if (control->handle_ == hwnd) control->handle_ = nullptr;
    }
    return m.Result;
}

// ---- construction ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner), brush_(new TBrush) {
    // The standard control classes exist before any control (or a CreateWindowEx of "EDIT") needs them.
    VclRegisterNativeControls();
    // The brush has to match color_ from the start, because later it is updated only when
    // CM_COLORCHANGED arrives.
    brush_->SetColor(color_);
}

TWinControl::~TWinControl() {
    // Children go first, as their windows live inside this one.
    while (!controls_.empty()) {
        // RemoveControl clears the child's parent_ before the delete, so the child's destructor
        // does not call back into this list. Each pass shortens controls_ by one, which ends the
        // loop.
        TControl* c = controls_.back();
        RemoveControl(c);
        delete c;
    }
    // Virtual calls made from a destructor reach the versions of this class, so overrides of
    // DestroyHandle or DestroyWnd in a derived class do not run here.
    DestroyHandle();
    if (parent_) parent_->RemoveControl(this);
    delete brush_;
}

// Asking for the handle can create the window and those of its parents. The result is still null
// when there is no parent to create it in, or when creation fails.
HWND TWinControl::GetHandle() const {
    if (!handle_) const_cast<TWinControl*>(this)->CreateHandle();
    return handle_;
}

// Fills in the state kept in the fields while there was no window: text, visibility, enabling, tab
// stop and bounds. That is how a recreated window gets them back.
void TWinControl::CreateParams(TCreateParams& params) {
    params = TCreateParams{};
    params.Caption = text_;
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (controlStyle_ & csAcceptsControls) params.Style |= WS_CLIPCHILDREN;
    if (visible_) params.Style |= WS_VISIBLE;
    if (!enabled_) params.Style |= WS_DISABLED;
    if (tabStop_) params.Style |= WS_TABSTOP;
    params.X = left_;
    params.Y = top_;
    params.Width = width_;
    params.Height = height_;
    // The parent's handle is read directly, without creating it. CreateHandle has made sure of the
    // parent's window before this runs.
    params.WndParent = parent_ ? parent_->handle_ : parentWindow_;
    params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    params.WindowClass.lpfnWndProc = DefWindowProcA;
    std::string name = ClassName().Str();
    // Class names are cut to 63 characters. The structure was zeroed above, so the last byte of
    // the 64 stays zero and ends the string.
    strncpy(params.WinClassName, name.c_str(), sizeof params.WinClassName - 1);
}

// Copies the native class's settings into params. The native procedure is not registered again:
// CreateWnd moves it to defWndProc_, and InitWndProc stays in front of it. An unknown class name
// leaves params as they were.
void TWinControl::CreateSubClass(TCreateParams& params, const char* controlClassName) {
    VclRegisterNativeControls();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExA(nullptr, controlClassName, &wc)) return;
    params.WindowClass.style = wc.style;
    params.WindowClass.lpfnWndProc = wc.lpfnWndProc;
    // The native procedure may keep its state in the window's extra bytes, so the new class has to
    // reserve as many.
    params.WindowClass.cbWndExtra = wc.cbWndExtra;
    params.WindowClass.hCursor = wc.hCursor;
    params.WindowClass.hbrBackground = wc.hbrBackground;
}

void TWinControl::CreateHandle() {
    if (handle_) return;
    if (!IsFormWindow() && !parent_ && !parentWindow_) return;  // a child without a parent has no window yet
    if (parent_) {
        // Creating the parent's window also creates its children's windows, possibly this one.
        // That is why handle_ is tested a second time below.
        parent_->HandleNeeded();
        if (!parent_->handle_) return;
        if (handle_) return;  // the parent made this window along with its own
    }
    CreateWnd();
    if (!handle_) return;
    // Child windows come last because each needs this window as its parent. Graphic children have
    // no window and are skipped.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->CreateHandle();
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    // The window class is registered by the first control of its kind and reused by later ones.
    // Class style, cursor and background therefore come from that first control, while the default
    // procedure below is kept per control.
    if (!GetClassInfoExA(nullptr, params.WinClassName, &existing)) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = params.WindowClass.style;
        wc.lpfnWndProc = InitWndProc;
        wc.cbWndExtra = params.WindowClass.cbWndExtra;
        wc.hCursor = params.WindowClass.hCursor;
        wc.hbrBackground = params.WindowClass.hbrBackground;
        wc.lpszClassName = params.WinClassName;
        RegisterClassExA(&wc);
    }
    // Must be set before the window is created, as the creation messages already reach
    // DefaultHandler.
    defWndProc_ = params.WindowClass.lpfnWndProc ? params.WindowClass.lpfnWndProc : DefWindowProcA;
    CreateWindowHandle(params);
    if (!handle_) return;
    // No real client size equals -1, so the next WM_SIZE is certain to lay out the children.
    lastClientWidth_ = lastClientHeight_ = -1;
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->GetHandle()), FALSE);
    // The window may not have taken exactly the requested bounds, so the fields are read back from
    // it.
    UpdateBounds();
}

// On success handle_ has already been set by InitWndProc during the call; the returned handle
// serves only to detect failure.
void TWinControl::CreateWindowHandle(const TCreateParams& params) {
    TWinControl* previous = tCreating;
    tCreating = this;
    HMENU id = nullptr;
    // For a window that is not a child this argument is a menu handle, so only children pass an id
    // in it.
    if (params.Style & WS_CHILD) id = reinterpret_cast<HMENU>(static_cast<intptr_t>(gNextControlId++));
    HWND hwnd = CreateWindowExA(params.ExStyle, params.WinClassName, params.Caption.c_str(), params.Style, params.X,
                                params.Y, params.Width, params.Height, params.WndParent, id, nullptr, params.Param);
    // If the slot still holds this control, no message arrived to claim it. Putting back the
    // earlier value keeps a later window from being bound to this control by mistake.
    if (tCreating == this) tCreating = previous;
    if (!hwnd) handle_ = nullptr;
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    // Destroying a window destroys its child windows too, without calling DestroyWnd on their
    // controls. Their text is saved first, so CreateParams can use it as the caption of a new
    // window.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->handle_) w->text_ = w->GetText();
    DestroyWnd();
}

void TWinControl::DestroyWnd() {
    // The text must be read while the window still exists, since afterwards GetText can only
    // return text_.
    text_ = GetText();
    HWND h = handle_;
    if (h) DestroyWindow(h);
    handle_ = nullptr;
}

// Settings that a window takes only at creation are applied by building it anew. Destroying it
// loses the keyboard focus, so that is noted first and given back at the end. A control without a
// window needs nothing.
void TWinControl::RecreateWnd() {
    if (!handle_) return;
    bool hadFocus = Focused();
    DestroyHandle();
    CreateHandle();
    if (hadFocus && handle_) ::SetFocus(handle_);
}

// ---- children ----

TControl* TWinControl::GetControl(int index) const {
    if (index < 0 || index >= static_cast<int>(controls_.size())) return nullptr;
    return controls_[static_cast<size_t>(index)];
}

// A new child goes to the end of controls_, which is the top of the z-order, and a windowed one
// also to the end of the tab order. parent_ is set before the notifications so that their handlers
// can reach the parent.
void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(control)) tabList_.push_back(w);
    control->Perform(CM_PARENTFONTCHANGED, 0, 0);
    control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    control->UpdateAnchorRules();
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        // If this control has no window yet, the child waits: CreateHandle creates the windows of
        // the children later.
        if (handle_) w->CreateHandle();
    } else {
        control->Invalidate();
    }
    if (control->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
    // A control that belongs to another parent is left alone, so a repeated removal does nothing.
    if (control->parent_ != this) return;
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        w->DestroyHandle();
        std::erase(tabList_, w);
    } else {
        // A graphic child is drawn on this window, so its area is invalidated while parent_ still
        // leads here.
        control->Invalidate();
    }
    // These pointers do not own the child. Left in place, they would send later mouse messages to
    // a control that may have been deleted.
    if (mouseControl_ == control) mouseControl_ = nullptr;
    if (captureControl_ == control) captureControl_ = nullptr;
    std::erase(controls_, control);
    control->parent_ = nullptr;
    if (control->align_ != alNone && !(GetComponentState() & csDestroying)) Realign();
}

// Climbs the parents from the given control. A control contains itself, and null gives false.
bool TWinControl::ContainsControl(TControl* control) const {
    while (control && control != this) control = control->parent_;
    return control == this;
}

// Searches from the end of the list, so the topmost of overlapping children wins. Hidden children,
// and disabled ones unless allowed, are passed over and the child beneath them can be found. The
// position is in this control's client coordinates.
TControl* TWinControl::ControlAtPos(const TPoint& pos, bool allowDisabled) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!c->visible_ || (!c->enabled_ && !allowDisabled)) continue;
        if (c->GetBoundsRect().Contains(pos.x, pos.y)) return c;
    }
    return nullptr;
}

void TWinControl::Broadcast(TMessage& message) {
    // Runs over a copy, because a handler may add or remove children. The first child that sets a
    // nonzero Result ends the round.
    for (TControl* c : std::vector<TControl*>(controls_)) {
        c->WindowProc(message);
        if (message.Result) return;
    }
}

bool TWinControl::HasGraphicChildren() const {
    for (TControl* c : controls_)
        if (!dynamic_cast<TWinControl*>(c)) return true;
    return false;
}

// ---- geometry and layout ----

TRect TWinControl::GetClientRect() const {
    if (handle_) {
        RECT r{};
        ::GetClientRect(handle_, &r);
        return TRect(r);
    }
    // Without a window there is no frame to subtract, so the full size of the control stands in
    // for the client area.
    return TRect(0, 0, width_, height_);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Stopping on unchanged bounds also ends the chain of calls when a layout settles.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (handle_) {
        // SetWindowPos delivers WM_MOVE and WM_SIZE before it returns. The flag keeps them from
        // reading the bounds back, and WM_SIZE lays out the children, so only the windowless
        // branch calls Realign itself.
        settingBounds_ = true;
        SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        settingBounds_ = false;
    } else {
        Realign();
    }
    // While the parent is laying out its children, the anchor distances must stay as recorded.
    // Measuring them again at that moment would replace the distances the layout is trying to
    // preserve.
    if (parent_ && !parent_->aligning_) {
        UpdateAnchorRules();
        if (align_ != alNone) RequestAlign();
    }
}

// The window moved or was sized by the layer or the user: the control takes its new bounds.
void TWinControl::UpdateBounds() {
    if (!handle_) return;
    RECT r{};
    GetWindowRect(handle_, &r);
    // GetWindowRect gives screen coordinates, but a child's bounds count from its parent's client
    // area. With the parent's client origin at screen (100, 200), a window from (130, 250) to
    // (230, 290) becomes left 30, top 50, width 100, height 40.
    if (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD) {
        HWND parentWnd = ::GetParent(handle_);
        POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(nullptr, parentWnd, pts, 2);
        r = RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
    }
    left_ = r.left;
    top_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
}

void TWinControl::Realign() {
    // While alignment is disabled, any number of requests collapse into the one that EnableAlign
    // carries out.
    if (alignDisabled_ > 0) {
        alignPending_ = true;
        return;
    }
    TRect r = GetClientRect();
    AdjustClientRect(r);
    AlignControls(nullptr, r);
}

void TWinControl::EnableAlign() {
    // Calls nest: after two DisableAlign calls only the second EnableAlign lays out, and only if a
    // request came in between. Surplus calls do not push the counter below zero.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0 && alignPending_) {
        alignPending_ = false;
        Realign();
    }
}

void TWinControl::AdjustClientRect(TRect& rect) {
    // A negative inflation shrinks the rectangle on all four sides: a border of 5 turns a client
    // area of 200 by 100 into 190 by 90.
    InflateRect(&rect, -borderWidth_, -borderWidth_);
}

// Aligned children take the edges in the VCL's order (top, bottom, left, right, client); anchored children
// keep their distances to the right and bottom edges.
void TWinControl::AlignControls(TControl*, TRect& rect) {
    // Sizing a child can ask this parent to align again, and the flag stops that recursion.
    if (aligning_) return;
    aligning_ = true;
    // Anchors are measured against the whole client area, not against what the aligned children
    // leave in rect.
    TRect full = GetClientRect();
    // In an area of 200 by 100, a top child 20 high takes the full width, a left child 50 wide
    // then gets the remaining height of 80, and a client child gets 150 by 80 at (50, 20).
    // Children with the same alignment follow the order of controls_.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : std::vector<TControl*>(controls_)) {
            if (c->align_ != a || !c->visible_) continue;
            int w = c->width_, h = c->height_;
            switch (a) {
                case alTop:
                    c->SetBounds(rect.left, rect.top, rect.Width(), h);
                    // The height is read again after SetBounds, since the child may have settled
                    // on another size than requested. The other edges do the same.
                    rect.top += c->height_;
                    break;
                case alBottom:
                    c->SetBounds(rect.left, rect.bottom - h, rect.Width(), h);
                    rect.bottom -= c->height_;
                    break;
                case alLeft:
                    c->SetBounds(rect.left, rect.top, w, rect.Height());
                    rect.left += c->width_;
                    break;
                case alRight:
                    c->SetBounds(rect.right - w, rect.top, w, rect.Height());
                    rect.right -= c->width_;
                    break;
                default:
                    // Only alClient gets here. The rectangle is not reduced, so several such
                    // children cover the same area.
                    c->SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
                    break;
            }
        }
    }
    for (TControl* c : std::vector<TControl*>(controls_)) {
        if (c->align_ != alNone || c->anchorParentWidth_ < 0) continue;
        // Children without a right or bottom anchor keep their position and size when the parent
        // is resized, so they need no call.
        if (!(c->anchors_ & (akRight | akBottom))) continue;
        int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
        // Anchored on both sides, the child stretches; anchored only on the right, it moves. In a
        // parent 300 wide with anchorRight_ 20, a child at left 10 becomes 270 wide in the first
        // case, while one 80 wide moves to left 200 in the second.
        if (c->anchors_ & akRight) {
            if (c->anchors_ & akLeft)
                w = full.Width() - l - c->anchorRight_;
            else
                l = full.Width() - c->anchorRight_ - w;
        }
        if (c->anchors_ & akBottom) {
            if (c->anchors_ & akTop)
                h = full.Height() - t - c->anchorBottom_;
            else
                t = full.Height() - c->anchorBottom_ - h;
        }
        c->SetBounds(l, t, w, h);
    }
    aligning_ = false;
}

void TWinControl::SetBorderWidth(int w) {
    if (borderWidth_ == w) return;
    borderWidth_ = w;
    Realign();
    Invalidate();
}

// ---- visibility, focus, text ----

bool TWinControl::HasHandleParent() const {
    return parent_ ? parent_->HandleAllocated() : parentWindow_ != nullptr;
}

void TWinControl::SetParent(TWinControl* parent) {
    TControl::SetParent(parent);
}

void TWinControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    TControl::SetVisible(visible);
    // SW_SHOWNA shows the window without activating it, so making a control visible does not take
    // activation from another window.
    if (handle_) ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetEnabled(bool enabled) {
    TControl::SetEnabled(enabled);
}

void TWinControl::Invalidate() {
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Repaint() {
    if (!handle_) return;
    InvalidateRect(handle_, nullptr, TRUE);
    // UpdateWindow has the pending paint carried out before this returns, whereas Invalidate
    // leaves it to the message loop.
    UpdateWindow(handle_);
}

void TWinControl::SetFocus() {
    HandleNeeded();
    if (handle_) ::SetFocus(handle_);
}

// An inner window the layer made for the control (a combo box's edit) holds the control's focus.
bool TWinControl::Focused() const {
    HWND focus = GetFocus();
    // Focus in a child window that has a control of its own does not count as this control's
    // focus.
    return handle_ && focus && (focus == handle_ || (::GetParent(focus) == handle_ && !FindControl(focus)));
}

bool TWinControl::CanFocus() const {
    // One hidden or disabled ancestor is enough to rule out the focus, so the whole chain is
    // checked.
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_ || !c->enabled_) return false;
    return true;
}

AnsiString TWinControl::GetText() const {
    // While a window exists it holds the current text, including what the user typed, and text_
    // may be out of date.
    if (!handle_) return text_;
    int n = GetWindowTextLengthA(handle_);
    // The extra byte is for the terminator. The buffer is then cut to the count actually copied,
    // as the reported length may be larger than the text.
    std::string buf(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    int got = GetWindowTextA(handle_, buf.data(), n + 1);
    buf.resize(static_cast<size_t>(std::max(got, 0)));
    return AnsiString(std::move(buf));
}

void TWinControl::SetText(AnsiString text) {
    // Setting the same text again sends no CM_TEXTCHANGED.
    if (GetText() == text) return;
    text_ = text;
    if (handle_) SetWindowTextA(handle_, text.c_str());
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TWinControl::SetTabStop(bool v) {
    if (tabStop_ == v) return;
    tabStop_ = v;
    if (handle_) {
        // An existing window has its style bit changed in place; a window created later takes the
        // bit from tabStop_ in CreateParams.
        LONG style = GetWindowLongA(handle_, GWL_STYLE);
        SetWindowLongA(handle_, GWL_STYLE, v ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

int TWinControl::GetTabOrder() const {
    if (!parent_) return -1;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
    if (!parent_) return;
    auto& list = parent_->tabList_;
    // The control is taken out before the index is clamped, so the limit fits the shortened list.
    // In A, B, C, moving A to 5 clamps to 2 and gives B, C, A.
    std::erase(list, this);
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
}

// Lists each control before its own descendants, so tabbing goes through a container's contents
// before moving to its next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* w : tabList_) {
        list.push_back(w);
        w->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<size_t>(i)] == current) start = i;
    for (int k = 1; k <= n; ++k) {
        // Without a current control the search starts at the first entry, or at the last when
        // going backward. Otherwise it wraps round: with n = 4, start = 0 and one step back, -1 %
        // 4 is -1, and adding 4 gives index 3.
        int i = start < 0 ? (forward ? k - 1 : n - k) : ((start + (forward ? k : -k)) % n + n) % n;
        TWinControl* w = list[static_cast<size_t>(i)];
        if (w == current) continue;
        if (!w->CanFocus() || (checkTabStop && !w->tabStop_)) continue;
        // Only the leaves take the focus: a container with focusable children passes it on.
        return w;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
    if (TWinControl* next = FindNextControl(current, forward, checkTabStop)) next->SetFocus();
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// ---- keys ----

bool TWinControl::DoKeyDown(TMessage& message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->GetKeyPreview() && form->DoKeyDown(message)) return true;
    if (OnKeyDown) {
        WORD key = static_cast<WORD>(message.WParam);
        OnKeyDown(this, key, KeyShift());
        message.WParam = key;
        if (key == 0) {
            message.Result = 0;
            return true;
        }
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage& message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->GetKeyPreview() && form->DoKeyUp(message)) return true;
    if (OnKeyUp) {
        WORD key = static_cast<WORD>(message.WParam);
        OnKeyUp(this, key, KeyShift());
        message.WParam = key;
        if (key == 0) {
            message.Result = 0;
            return true;
        }
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage& message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->GetKeyPreview() && form->DoKeyPress(message)) return true;
    if (OnKeyPress) {
        char key = static_cast<char>(message.WParam);
        OnKeyPress(this, key);
        // Going through unsigned char prevents sign extension: where char is signed, character
        // 0xE9 would otherwise come back as a huge WParam instead of 233.
        message.WParam = static_cast<unsigned char>(key);
        if (key == 0) {
            message.Result = 0;
            return true;
        }
    }
    return false;
}

// ---- messages ----

TControl* TWinControl::MouseControl(const TMessage& message, TPoint& local) const {
    TPoint p(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
    // The child that took the button keeps receiving the mouse even when the pointer is outside
    // it, so coordinates may be negative. Without a capture, a windowed child under the pointer
    // gives null, as it has messages of its own.
    TControl* c = captureControl_;
    if (!c) {
        c = ControlAtPos(p, false);
        if (c && dynamic_cast<TWinControl*>(c)) c = nullptr;
    }
    // Converts to the child's own coordinates: (120, 45) on this window is (20, 5) in a child
    // placed at (100, 40).
    if (c) local = TPoint(p.x - c->left_, p.y - c->top_);
    return c;
}

// Handles mouse routing, hover tracking and keys before the ordinary dispatch. Messages consumed
// by a graphic child, a key handler or the form return early; the rest goes on to
// TControl::WndProc.
void TWinControl::WndProc(TMessage& message) {
    UINT msg = message.Msg;
    if (IsMouseMessage(msg)) {
        if (msg == WM_MOUSEMOVE && !mouseInClient_ && handle_) {
            // A leave request is used up when WM_MOUSELEAVE is delivered, so it is made again each
            // time the pointer enters.
            TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, handle_, HOVER_DEFAULT};
            TrackMouseEvent(&tme);
            Perform(CM_MOUSEENTER, 0, 0);
        }
        TPoint local;
        TControl* c = MouseControl(message, local);
        // The hovered child does not change during a capture, so dragging across siblings sends
        // them no enter or leave.
        if (msg == WM_MOUSEMOVE && c != mouseControl_ && !captureControl_) {
            if (mouseControl_) mouseControl_->Perform(CM_MOUSELEAVE, 0, 0);
            mouseControl_ = c;
            if (c) c->Perform(CM_MOUSEENTER, 0, 0);
        }
        if (c) {
            if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
                captureControl_ = c;
                // Capturing the mouse for the window makes the button release arrive even if it
                // happens outside.
                SetCapture(handle_);
            } else if ((msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP) && captureControl_) {
                // The capture is dropped before the child handles the release. The local pointer
                // still leads the message to the child that took the press.
                captureControl_ = nullptr;
                ReleaseCapture();
            }
            message.Result = c->Perform(msg, message.WParam, MAKELPARAM(local.x, local.y));
            // A control without a window still gets its context menu: the release makes the request here, and
            // the request finds the control under the pointer.
            if (msg == WM_RBUTTONUP && message.Result == 0 && handle_)
                DefWindowProcA(handle_, msg, message.WParam, message.LParam);
            return;
        }
    } else if (msg == WM_MOUSELEAVE) {
        if (mouseControl_) {
            mouseControl_->Perform(CM_MOUSELEAVE, 0, 0);
            mouseControl_ = nullptr;
        }
        if (mouseInClient_) Perform(CM_MOUSELEAVE, 0, 0);
    } else if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
        // Each new key press forgets an earlier Tab, so the mark can only affect the character of
        // the latest key.
        gTabLeftFrom = nullptr;
        if (DoKeyDown(message)) return;
        // Read after DoKeyDown, because a handler may have replaced the key.
        WORD key = static_cast<WORD>(message.WParam);
        if (msg == WM_KEYDOWN && (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE)) {
            // Asks the control, as dialogs do, whether it wants Tab, Return or Escape for itself.
            // Only if not is the key offered to the form.
            LRESULT code = Perform(WM_GETDLGCODE, key, 0);
            bool wants = (code & DLGC_WANTALLKEYS) || (key == VK_TAB && (code & DLGC_WANTTAB));
            if (!wants) {
                TCustomForm* form = GetParentForm(this);
                // Marked before the form acts, since handling the key can move the focus. If the
                // form declines, the mark is removed below and the tab character counts as typing.
                if (key == VK_TAB) gTabLeftFrom = handle_;
                if (form && form->Perform(CM_DIALOGKEY, key, message.LParam)) {
                    message.Result = 0;
                    return;
                }
                gTabLeftFrom = nullptr;
            }
        }
    } else if (msg == WM_KEYUP || msg == WM_SYSKEYUP) {
        if (DoKeyUp(message)) return;
    } else if (msg == WM_CHAR) {
        if (message.WParam == '\t' && handle_ && gTabLeftFrom == handle_) {
            gTabLeftFrom = nullptr;
            message.Result = 0;
            return;
        }
        if (DoKeyPress(message)) return;
    }
    TControl::WndProc(message);
}

void TWinControl::PaintWindow(HDC dc) {
    // Native window procedures commonly accept a device context in WParam and draw on it instead
    // of starting a paint of their own.
    TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(m);
}

void TWinControl::PaintHandler(TMessage& message) {
    // A context supplied by the caller is drawn on directly. BeginPaint and EndPaint belong only
    // to a paint the system requested.
    if (message.WParam) {
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        PaintWindow(dc);
        PaintControls(dc, nullptr);
        return;
    }
    // A native control with no graphic children can run its whole paint cycle itself. With such
    // children, both must draw within one BeginPaint, because it validates the update region and a
    // second one would find nothing left to paint.
    if (defWndProc_ != DefWindowProcA && !HasGraphicChildren()) {
        DefaultHandler(message);
        return;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(handle_, &ps);
    PaintWindow(dc);
    PaintControls(dc, nullptr);
    EndPaint(handle_, &ps);
}

// Graphic children paint on this window's DC, in z-order, each in its own rectangle.
void TWinControl::PaintControls(HDC dc, TControl* first) {
    // With a null first every graphic child is painted; otherwise painting starts at that child
    // and includes the ones above it.
    bool started = first == nullptr;
    for (TControl* c : std::vector<TControl*>(controls_)) {
        if (!started) {
            started = c == first;
            if (!started) continue;
        }
        if (dynamic_cast<TWinControl*>(c) || !c->visible_) continue;
        RECT r = c->GetBoundsRect();
        if (!RectVisible(dc, &r)) continue;
        int saved = SaveDC(dc);
        // The origin moves first because the clip rectangle is given in the child's coordinates.
        // For a child of 50 by 20 at (30, 10), it covers x from 30 to 80 and y from 10 to 30 on
        // the window. RestoreDC undoes both for the next child.
        OffsetViewportOrgEx(dc, c->left_, c->top_, nullptr);
        IntersectClipRect(dc, 0, 0, c->width_, c->height_);
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, saved);
    }
}

void TWinControl::Dispatch(TMessage& message) {
    UINT msg = message.Msg;
    switch (msg) {
        case WM_PAINT:
            PaintHandler(message);
            return;
        case WM_ERASEBKGND: {
            RECT r{};
            ::GetClientRect(handle_, &r);
            ::FillRect(reinterpret_cast<HDC>(message.WParam), &r, brush_->GetHandle());
            // A nonzero result tells the system that the background has been erased.
            message.Result = 1;
            return;
        }
        case WM_SIZE: {
            DefaultHandler(message);
            if (!settingBounds_) UpdateBounds();
            TRect client = GetClientRect();
            // Children are laid out only when the client size really changed, while Resize below
            // runs for each WM_SIZE.
            if (client.Width() != lastClientWidth_ || client.Height() != lastClientHeight_) {
                lastClientWidth_ = client.Width();
                lastClientHeight_ = client.Height();
                Realign();
            }
            Resize();
            return;
        }
        case WM_MOVE:
            DefaultHandler(message);
            if (!settingBounds_) UpdateBounds();
            return;
        case WM_SETFOCUS:
            DefaultHandler(message);
            if (TCustomForm* form = GetParentForm(this)) form->FocusChanged(this);
            // A view hosted in a cell of another form's window is no control of that form's: the top-level form
            // notes the window too, so its next activation gives the focus back here.
            if (auto* top = handle_ ? dynamic_cast<TCustomForm*>(FindControl(GetAncestor(handle_, GA_ROOT))) : nullptr)
                top->NoteFocus(handle_);
            DoEnter();
            return;
        case WM_KILLFOCUS:
            DefaultHandler(message);
            DoExit();
            return;
        case WM_SETCURSOR: {
            // A graphic child has no window to receive this message, so the cursor of the hovered
            // one is used. WParam is compared because child windows pass the message up to their
            // parent, and their cursor is not to be replaced here.
            TControl* under = mouseControl_ ? mouseControl_ : this;
            if (LOWORD(message.LParam) == HTCLIENT && under->cursor_ != crDefault &&
                reinterpret_cast<HWND>(message.WParam) == handle_) {
                ::SetCursor(LoadCursorA(nullptr, CursorResource(under->cursor_)));
                message.Result = 1;
                return;
            }
            DefaultHandler(message);
            return;
        }
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_DELETEITEM:
        case WM_COMPAREITEM:
        case WM_CHARTOITEM:
        case WM_VKEYTOITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            // A child's notification goes back to the child as CN_ + message.
            HWND child = nullptr;
            if (msg == WM_NOTIFY && message.LParam)
                child = reinterpret_cast<NMHDR*>(message.LParam)->hwndFrom;
            else if (msg == WM_DRAWITEM && message.LParam) {
                auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
                // For a menu item hwndItem holds a menu handle, not a window, so it must not be
                // looked up as a child.
                if (dis->CtlType != ODT_MENU) child = dis->hwndItem;
            } else if (msg == WM_MEASUREITEM && message.LParam) {
                auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
                // This message carries only the control's id, so the child is found by the number
                // assigned in CreateWindowHandle.
                if (mis->CtlType != ODT_MENU) child = GetDlgItem(handle_, static_cast<int>(mis->CtlID));
            } else if (msg == WM_DELETEITEM || msg == WM_COMPAREITEM) {
                child = GetDlgItem(handle_, static_cast<int>(message.WParam));
            } else {
                // A standard scroll bar of the window itself sends null here, and then the default
                // procedure handles the message.
                child = reinterpret_cast<HWND>(message.LParam);
            }
            TWinControl* c = child ? FindControl(child) : nullptr;
            if (c && c != this) {
                // The CN_BASE offset lets the child tell a notification about itself from the same
                // message sent by one of its own children.
                message.Result = c->Perform(CN_BASE + msg, message.WParam, message.LParam);
                return;
            }
            DefaultHandler(message);
            return;
        }
        case CN_CTLCOLORMSGBOX:
        case CN_CTLCOLOREDIT:
        case CN_CTLCOLORLISTBOX:
        case CN_CTLCOLORBTN:
        case CN_CTLCOLORDLG:
        case CN_CTLCOLORSCROLLBAR:
        case CN_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(message.WParam);
            SetTextColor(dc, ColorToRGB(font_->GetColor()));
            // The text background uses the same colour as the returned brush, so text does not
            // stand out in a differently coloured box. The brush stays owned by the control.
            SetBkColor(dc, ColorToRGB(color_));
            message.Result = reinterpret_cast<LRESULT>(brush_->GetHandle());
            return;
        }
        case CM_COLORCHANGED: {
            // The brush is updated before children are told and the repaint is requested, so the
            // next erase uses the new colour.
            brush_->SetColor(color_);
            TMessage notify{CM_PARENTCOLORCHANGED, 0, 0, 0};
            Broadcast(notify);
            Invalidate();
            return;
        }
        case CM_FONTCHANGED: {
            if (handle_) SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->GetHandle()), FALSE);
            TMessage notify{CM_PARENTFONTCHANGED, 0, 0, 0};
            Broadcast(notify);
            Invalidate();
            return;
        }
        case WM_CONTEXTMENU: {
            int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
            // The position is in screen coordinates, and (-1, -1) means the menu was requested
            // from the keyboard. With no pointer position to test, that request goes straight to
            // this control.
            if (!message.Result && handle_ && !(x == -1 && y == -1)) {
                POINT p{x, y};
                ::ScreenToClient(handle_, &p);
                TControl* c = ControlAtPos(TPoint(p.x, p.y), false);
                if (c && !dynamic_cast<TWinControl*>(c))
                    message.Result = c->Perform(msg, message.WParam, message.LParam);
                // A nonzero result from the graphic child ends the request; otherwise this control
                // handles it in turn.
                if (message.Result) return;
            }
            TControl::Dispatch(message);
            return;
        }
        case CM_ENABLEDCHANGED:
            if (handle_) EnableWindow(handle_, enabled_);
            Invalidate();
            return;
        default:
            TControl::Dispatch(message);
    }
}

void TWinControl::DefaultHandler(TMessage& message) {
    // Without a window there is no procedure to call, and Result keeps its value. Otherwise the
    // message goes to the native procedure stored by CreateWnd, or to DefWindowProcA.
    if (!handle_) return;
    message.Result = CallWindowProcA(defWndProc_ ? defWndProc_ : DefWindowProcA, handle_, message.Msg, message.WParam,
                                     message.LParam);
}

TCustomForm* GetParentForm(TControl* control) {
    while (control && control->GetParent()) control = control->GetParent();
    // Only the topmost control of the chain is tested, so a form placed inside another control is
    // not the one returned. A null control, or a top that is no form, gives null.
    return dynamic_cast<TCustomForm*>(control);
}
