// Forms and the screen.
#include "vcl/form.h"

#include <algorithm>

#include "vcl/application.h"
#include "vcl/button.h"
#include "vcl/menus.h"
#include "win32/layer.h"
#include "win32/window_internal.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

TModalFormResponder& ModalResponder() {
    static auto* responder = new TModalFormResponder;
    return *responder;
}

// A button of the form that answers Enter (Default) or Esc (Cancel).
TButton* FindDialogButton(TWinControl* parent, bool wantDefault, bool shownOnly = true) {
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* c = parent->GetControl(i);
        if (auto* b = dynamic_cast<TButton*>(c)) {
            if ((wantDefault ? b->GetDefault() : b->GetCancel()) && (!shownOnly || b->CanFocus())) return b;
        }
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            if (TButton* inner = FindDialogButton(w, wantDefault, shownOnly)) return inner;
        }
    }
    return nullptr;
}

constexpr char kMdiClientClass[] = "MDICLIENT";

// The MDI client keeps its maximised children filling it as the frame's bars and size change.
LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SIZE) {
        RECT r;
        GetClientRect(hwnd, &r);
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsZoomed(child)) SetWindowPos(child, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterMdiClientClass() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExA(nullptr, kMdiClientClass, &wc)) return;
    wc.lpfnWndProc = MdiClientProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kMdiClientClass;
    RegisterClassExA(&wc);
}

// The MDI form an MDI child lives in: its owner when that is one, else the main form.
TCustomForm* MdiFrameFor(TCustomForm* child) {
    if (auto* owner = dynamic_cast<TCustomForm*>(child->GetOwner()); owner && owner->GetFormStyle() == fsMDIForm)
        return owner;
    TCustomForm* main = Application->GetMainForm();
    return main && main != child && main->GetFormStyle() == fsMDIForm ? main : nullptr;
}

// Whether the focus lies in a window inside the form's window (a view hosted in one of its cells counts).
bool FocusWithin(HWND form) {
    HWND focus = GetFocus();
    return form && focus && IsChild(form, focus);
}

// The window that had the focus before a modal run gets it back when it can still take it: a view's control hosted
// in a cell of the owner is no control of the owner's, so the owner's reactivation alone would not give it back.
void RestoreFocusAfterModal(HWND previous, HWND modal) {
    if (!previous || !IsWindow(previous) || previous == modal || (modal && IsChild(modal, previous))) return;
    for (HWND h = previous; h; h = GetParent(h))
        if (!IsWindowVisible(h) || !IsWindowEnabled(h)) return;
    SetFocus(previous);
}

}  // namespace

TScreen* Screen = new TScreen(nullptr);

void SetModalFormResponder(TModalFormResponder responder) {
    ModalResponder() = std::move(responder);
}

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner) {
    visible_ = false;
    parentFont_ = false;
    parentColor_ = false;
    color_ = clBtnFace;
    brush_->SetColor(color_);
    width_ = 320;
    height_ = 240;
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    if (OnDestroy) OnDestroy(this);
    Screen->RemoveForm(this);
    if (Application->GetMainForm() == this) Application->SetMainForm(nullptr);
}

void TCustomForm::DoCreate() {
    if (created_) return;
    created_ = true;
    if (OnCreate) OnCreate(this);
}

void TCustomForm::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    params.ExStyle = 0;
    switch (borderStyle_) {
        case bsNone:
            params.Style |= WS_POPUP;
            break;
        case bsSingle:
        case bsToolWindow:
            params.Style |= WS_CAPTION | WS_BORDER;
            break;
        case bsSizeable:
        case bsSizeToolWin:
            params.Style |= WS_CAPTION | WS_THICKFRAME;
            break;
        case bsDialog:
            params.Style |= WS_POPUP | WS_CAPTION | WS_DLGFRAME;
            params.ExStyle |= WS_EX_DLGMODALFRAME;
            break;
    }
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
    if (borderStyle_ != bsNone && (borderIcons_ & biSystemMenu)) {
        params.Style |= WS_SYSMENU;
        if (borderStyle_ != bsDialog) {
            if (borderIcons_ & biMinimize) params.Style |= WS_MINIMIZEBOX;
            if (borderIcons_ & biMaximize) params.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (formStyle_ == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
    if (formStyle_ == fsMDIChild) {
        if (TCustomForm* frame = MdiFrameFor(this)) {
            frame->HandleNeeded();
            if (frame->clientHandle_) {
                params.Style = (params.Style & ~WS_POPUP) | WS_CHILD;
                params.WndParent = frame->clientHandle_;
                return;
            }
        }
    }
    params.WndParent = nullptr;
    if (auto* ownerForm = dynamic_cast<TCustomForm*>(GetOwner()); ownerForm && ownerForm->HandleAllocated())
        params.WndParent = ownerForm->GetHandle();
    else if (TCustomForm* main = Application->GetMainForm(); main && main != this && main->HandleAllocated())
        params.WndParent = main->GetHandle();
}

int TCustomForm::GetClientWidth() const {
    if (!handle_ && wantClientWidth_ >= 0) return wantClientWidth_;
    return TCustomControl::GetClientWidth();
}

int TCustomForm::GetClientHeight() const {
    if (!handle_ && wantClientHeight_ >= 0) return wantClientHeight_;
    return TCustomControl::GetClientHeight();
}

void TCustomForm::SetClientWidth(int v) {
    if (handle_) {
        TCustomControl::SetClientWidth(v);
        return;
    }
    wantClientWidth_ = v;
    SetBounds(left_, top_, v, height_);
}

void TCustomForm::SetClientHeight(int v) {
    if (handle_) {
        TCustomControl::SetClientHeight(v);
        return;
    }
    wantClientHeight_ = v;
    SetBounds(left_, top_, width_, v);
}

void TCustomForm::CreateWnd() {
    TCustomControl::CreateWnd();
    if (menu_) ShowMenuBar();
    if (handle_ && formStyle_ == fsMDIForm) {
        RegisterMdiClientClass();
        clientHandle_ = CreateWindowExA(WS_EX_CLIENTEDGE, kMdiClientClass, "",
                                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, handle_,
                                        nullptr, nullptr, nullptr);
        Realign();
    }
    if (handle_ && (wantClientWidth_ >= 0 || wantClientHeight_ >= 0)) {
        // The frame the layer gives this style is known only now: the window grows by it.
        TRect client = GetClientRect();
        int w = wantClientWidth_ >= 0 ? wantClientWidth_ + (width_ - client.Width()) : width_;
        int h = wantClientHeight_ >= 0 ? wantClientHeight_ + (height_ - client.Height()) : height_;
        wantClientWidth_ = wantClientHeight_ = -1;
        SetBounds(left_, top_, w, h);
    }
}

void TCustomForm::DestroyWnd() {
    // The MDI children go with the client window; their forms keep living without a window.
    for (int i = GetMDIChildCount() - 1; i >= 0; --i) GetMDIChild(i)->DestroyHandle();
    clientHandle_ = nullptr;
    TCustomControl::DestroyWnd();
}

void TCustomForm::AlignControls(TControl* control, TRect& rect) {
    TCustomControl::AlignControls(control, rect);
    if (clientHandle_)
        SetWindowPos(clientHandle_, HWND_BOTTOM, rect.left, rect.top, std::max(0, rect.Width()),
                     std::max(0, rect.Height()), SWP_NOACTIVATE);
}

int TCustomForm::GetMDIChildCount() const {
    int n = 0;
    if (clientHandle_)
        for (HWND c = GetWindow(clientHandle_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (dynamic_cast<TCustomForm*>(TWinControl::FindControl(c))) ++n;
    return n;
}

TCustomForm* TCustomForm::GetMDIChild(int index) const {
    if (!clientHandle_ || index < 0) return nullptr;
    for (HWND c = GetWindow(clientHandle_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (auto* f = dynamic_cast<TCustomForm*>(TWinControl::FindControl(c)); f && index-- == 0) return f;
    return nullptr;
}

TCustomForm* TCustomForm::GetActiveMDIChild() const {
    for (int i = 0; i < GetMDIChildCount(); ++i)
        if (TCustomForm* f = GetMDIChild(i); f->GetVisible()) return f;
    return nullptr;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s) {
    if (borderStyle_ == s) return;
    borderStyle_ = s;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
    if (borderIcons_ == icons) return;
    borderIcons_ = icons;
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle s) {
    if (formStyle_ == s) return;
    formStyle_ = s;
    if (handle_)
        SetWindowPos(handle_, s == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::GetWindowState() const {
    if (handle_) {
        if (IsIconic(handle_)) return wsMinimized;
        if (IsZoomed(handle_)) return wsMaximized;
        return wsNormal;
    }
    return windowState_;
}

void TCustomForm::SetWindowState(TWindowState s) {
    windowState_ = s;
    if (handle_ && visible_)
        ShowWindow(handle_, s == wsMaximized ? SW_MAXIMIZE : (s == wsMinimized ? SW_MINIMIZE : SW_RESTORE));
}

void TCustomForm::SetActiveControl(TWinControl* c) {
    activeControl_ = c;
    if (c && handle_ && visible_ && c->CanFocus())
        c->SetFocus();
    else
        lastFocus_ = nullptr;  // the control named is the one the next activation focuses
}

void TCustomForm::FocusChanged(TWinControl* control) {
    if (control != this) activeControl_ = control;
}

void TCustomForm::NoteFocus(HWND window) {
    lastFocus_ = window;
}

// The window that had the focus last, when it can take it again.
HWND TCustomForm::FocusToGiveBack() const {
    HWND h = lastFocus_;
    if (!h || !handle_ || !IsWindow(h) || (h != handle_ && !IsChild(handle_, h))) return nullptr;
    for (HWND w = h; w && w != handle_; w = ::GetParent(w))
        if (!IsWindowVisible(w) || !IsWindowEnabled(w)) return nullptr;
    return h;
}

void TCustomForm::SetFocusedControl(TWinControl* control) {
    FocusChanged(control);
}

bool TCustomForm::GetActive() const {
    return handle_ && GetActiveWindow() == handle_;
}

void TCustomForm::SetMenu(TMainMenu* menu) {
    if (menu_ && menu_ != menu && menu_->GetWindow() == handle_) menu_->SetWindow(nullptr);
    menu_ = menu;
    if (menu) menu->FreeNotification(this);
    if (!handle_) return;
    // The bar takes its rows from the window, and the form keeps the client size it was given.
    int clientWidth = GetClientWidth(), clientHeight = GetClientHeight();
    ShowMenuBar();
    SetClientWidth(clientWidth);
    SetClientHeight(clientHeight);
}

void TCustomForm::ShowMenuBar() {
    if (!handle_ || (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD)) return;
    if (menu_) menu_->SetWindow(handle_);
    ::SetMenu(handle_, menu_ ? menu_->GetHandle() : nullptr);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == menu_) {
        menu_ = nullptr;
        if (handle_) ::SetMenu(handle_, nullptr);
    }
    if (component == activeControl_) activeControl_ = nullptr;
}

TPoint TCustomForm::ClientOrigin() const {
    POINT p{0, 0};
    if (handle_) ::ClientToScreen(handle_, &p);
    return TPoint(p);
}

void TCustomForm::SetText(AnsiString text) {
    TWinControl::SetText(std::move(text));
}

void TCustomForm::PlaceOnFirstShow() {
    if (placed_) return;
    placed_ = true;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    TCustomForm* around = nullptr;
    if (position_ == poMainFormCenter) around = Application->GetMainForm();
    if (position_ == poOwnerFormCenter) around = dynamic_cast<TCustomForm*>(GetOwner());
    if (around == this || (around && !around->GetVisible())) around = nullptr;
    if (around) {
        SetBounds(around->left_ + (around->width_ - width_) / 2, around->top_ + (around->height_ - height_) / 2, width_,
                  height_);
    } else if (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter ||
               position_ == poOwnerFormCenter) {
        SetBounds((sw - width_) / 2, (sh - height_) / 2, width_, height_);
    }
}

void TCustomForm::SetVisible(bool visible) {
    if (visible_ == visible && (!visible || (handle_ && IsWindowVisible(handle_)))) return;
    if (visible) {
        Application->HookMessages();
        DoCreate();
        PlaceOnFirstShow();
        HandleNeeded();
        visible_ = true;
        DoShow();
        int cmd = windowState_ == wsMaximized ? SW_SHOWMAXIMIZED
                                              : (windowState_ == wsMinimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
        // A window that never activates (a notice shown while the user works) leaves the keyboard where it is.
        if (handle_ && (GetWindowLongA(handle_, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) {
            ShowWindow(handle_, SW_SHOWNOACTIVATE);
        } else if (handle_) {
            ShowWindow(handle_, cmd);
            SetForegroundWindow(handle_);
            if (activeControl_ && activeControl_->CanFocus())
                activeControl_->SetFocus();
            else if (TWinControl* first = FindNextControl(nullptr, true, true))
                first->SetFocus();
            else
                ::SetFocus(handle_);
        }
    } else {
        DoHide();
        visible_ = false;
        if (handle_) ShowWindow(handle_, SW_HIDE);
    }
    Perform(CM_VISIBLECHANGED, visible, 0);
}

void TCustomForm::Show() {
    SetVisible(true);
    if (handle_) BringWindowToTop(handle_);
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = Application->GetMainForm() == this ? caFree : caHide;
    if (formStyle_ == fsMDIChild) action = (borderIcons_ & biMinimize) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone) return;
    if (Application->GetMainForm() == this) {
        SetVisible(false);
        Application->Terminate();
        return;
    }
    if (action == caHide)
        SetVisible(false);
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else if (action == caFree)
        Release();
}

void TCustomForm::Release() {
    if (handle_) PostMessageA(handle_, CM_RELEASE, 0, 0);
}

// A modal form runs its own loop; the windows that were usable stay disabled until it closes, so only the
// modal form takes input, while timers and posted messages keep flowing.
int TCustomForm::ShowModal() {
    if (visible_ || !enabled_ || modal_) return mrNone;
    Application->HookMessages();
    HWND previousActive = GetActiveWindow();
    // Disabling the owner below takes the focus from it; the window that had it gets it back at the close.
    HWND previousFocus = GetFocus();
    std::vector<HWND> disabled;
    for (int i = 0; i < Screen->GetFormCount(); ++i) {
        TCustomForm* f = Screen->GetForm(i);
        if (f == this || !f->HandleAllocated()) continue;
        HWND h = f->GetHandle();
        if (IsWindowVisible(h) && IsWindowEnabled(h)) {
            EnableWindow(h, FALSE);
            disabled.push_back(h);
        }
    }
    modal_ = true;
    modalResult_ = mrNone;
    SetVisible(true);
    VxStackOverOpener(handle_, previousActive);
    // A copy runs, so a responder that installs another while it answers does not destroy itself mid-call.
    if (const TModalFormResponder responder = ModalResponder()) {
        TModalResult answer = responder(this);
        if (modalResult_ == mrNone && answer != mrRunModalLoop) modalResult_ = answer == mrNone ? mrCancel : answer;
    }
    for (;;) {
        VxRunModalLoop([this] { return modalResult_ != mrNone || !visible_; });
        if (!visible_ && modalResult_ == mrNone) modalResult_ = mrCancel;
        if (modalResult_ == mrNone) break;  // WM_QUIT ended the loop
        // The form may refuse to close; then it stays up with no result.
        if (CloseQuery()) {
            TCloseAction action = caHide;
            DoClose(action);
            if (action != caNone) break;
        }
        modalResult_ = mrNone;
    }
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    SetVisible(false);
    modal_ = false;
    VxStackOverOpener(handle_, nullptr);
    if (previousActive && IsWindow(previousActive)) SetActiveWindow(previousActive);
    RestoreFocusAfterModal(previousFocus, handle_);
    return modalResult_;
}

bool TCustomForm::DoKeyDown(TMessage& message) {
    if (OnKeyDown) {
        WORD key = static_cast<WORD>(message.WParam);
        TShiftState shift = 0;
        if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
        if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
        if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
        OnKeyDown(this, key, shift);
        message.WParam = key;
        if (key == 0) {
            message.Result = 0;
            return true;
        }
    }
    return false;
}

bool TCustomForm::DoKeyUp(TMessage& message) {
    if (OnKeyUp) {
        WORD key = static_cast<WORD>(message.WParam);
        OnKeyUp(this, key, 0);
        message.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

bool TCustomForm::DoKeyPress(TMessage& message) {
    if (OnKeyPress) {
        char key = static_cast<char>(message.WParam);
        OnKeyPress(this, key);
        message.WParam = static_cast<unsigned char>(key);
        if (key == 0) return true;
    }
    return false;
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TCustomForm::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_CLOSE:
            Close();
            message.Result = 0;
            return;
        case CM_RELEASE:
            delete this;
            return;
        case WM_MOUSEACTIVATE:
            // A click on an MDI child brings it over its siblings in the client.
            if (formStyle_ == fsMDIChild && (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD))
                SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            TCustomControl::Dispatch(message);
            return;
        case WM_ACTIVATE:
            // A form activated again while the focus lies inside it leaves the focus there, so a control's
            // drop-down (which closes when its control loses the focus) survives the round trip. Otherwise the
            // window that last had the focus inside it gets it back, a view's hosted in one of its cells too: the
            // active control names only the form's own controls. An activation may come late, after the focus
            // went elsewhere and came back (a modal form's close), or while it is away for a moment.
            if (LOWORD(message.WParam) != WA_INACTIVE) {
                if (!FocusWithin(handle_)) {
                    if (HWND back = FocusToGiveBack(); back && back != handle_) {
                        ::SetFocus(back);
                    } else {
                        DefaultHandler(message);
                        if (activeControl_ && activeControl_->CanFocus() && !activeControl_->Focused() &&
                            !FocusWithin(handle_))
                            activeControl_->SetFocus();
                    }
                }
                if (OnActivate) OnActivate(this);
            } else {
                DefaultHandler(message);
                if (OnDeactivate) OnDeactivate(this);
            }
            return;
        case CM_DIALOGKEY: {
            WORD key = static_cast<WORD>(message.WParam);
            if (key == VK_TAB) {
                SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
                message.Result = 1;
                return;
            }
            if (key == VK_RETURN) {
                // A focused button takes Enter itself, before the default button, as a push button does.
                auto* focused = dynamic_cast<TButton*>(TWinControl::FindControl(GetFocus()));
                if (focused && GetParentForm(focused) == this && focused->CanFocus()) {
                    focused->Click();
                    message.Result = 1;
                    return;
                }
            }
            if (key == VK_RETURN || key == VK_ESCAPE) {
                if (TButton* b = FindDialogButton(this, key == VK_RETURN)) {
                    b->Click();
                    message.Result = 1;
                    return;
                }
                // A modal dialog whose cancel button is hidden still cancels on Esc; the hidden button is not run.
                if (key == VK_ESCAPE && modal_ && FindDialogButton(this, false, false)) {
                    SetModalResult(mrCancel);
                    message.Result = 1;
                    return;
                }
            }
            message.Result = 0;
            return;
        }
        case WM_COMMAND:
            // Menu commands of the form's main menu.
            if (message.LParam == 0 && HIWORD(message.WParam) == 0 && menu_ &&
                menu_->DispatchCommand(LOWORD(message.WParam))) {
                message.Result = 0;
                return;
            }
            TCustomControl::Dispatch(message);
            return;
        default:
            TCustomControl::Dispatch(message);
    }
}

// ---- TScreen ----

TCustomForm* TScreen::GetForm(int index) const {
    if (index < 0 || index >= static_cast<int>(forms_.size())) return nullptr;
    return forms_[static_cast<size_t>(index)];
}

void TScreen::RemoveForm(TCustomForm* form) {
    std::erase(forms_, form);
}

TCustomForm* TScreen::GetActiveForm() const {
    HWND active = GetActiveWindow();
    for (TCustomForm* f : forms_)
        if (f->HandleAllocated() && f->GetHandle() == active) return f;
    return nullptr;
}

TWinControl* TScreen::GetActiveControl() const {
    HWND focus = GetFocus();
    return focus ? TWinControl::FindControl(focus) : nullptr;
}

void TScreen::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    ::SetCursor(LoadCursorA(nullptr, cursor == crHourGlass ? IDC_WAIT : IDC_ARROW));
}

int TScreen::GetWidth() const {
    return GetSystemMetrics(SM_CXSCREEN);
}
int TScreen::GetHeight() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

TRect TScreen::GetWorkAreaRect() const {
    RECT r{0, 0, GetWidth(), GetHeight()};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return TRect(r);
}
