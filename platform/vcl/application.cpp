// TApplication.
#include "vcl/application.h"

#include "vcl/form.h"
#include "vcl/graphic.h"
#include "vcl/native_controls.h"
#include "vcl/sysutils.h"
#include "win32/layer.h"
#include "win32/winuser.h"

namespace {

// Wraps the program's message loop, main form and message boxes in one process-wide object.
// Initialize, Run, ProcessMessages and HandleMessage first make sure that the message filter is
// installed, and the filter hands each message to OnMessage and returns its handled flag to the
// layer. The window handle and the icon are made on first request, so they are mutable state
// behind const getters.
LRESULT ApplicationWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// Never freed: forms owned by the application must not outlive the event loop in a static destructor.
TApplication* Application = new TApplication(nullptr);

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() {
    // The filter's lambda captures this, so it has to be gone before the object is.
    if (hooked_) VxSetMessageFilter(nullptr);
    delete icon_;
}

void TApplication::HookMessages() {
    // Without an application in the layer hooked_ stays false, so that a later call can still
    // install the filter.
    if (hooked_ || !VxHasApplication()) return;
    hooked_ = true;
    VxSetMessageFilter([this](MSG& msg) { return FilterMessage(msg); });
}

bool TApplication::FilterMessage(MSG& msg) {
    if (!OnMessage) return false;
    bool handled = false;
    // Runs a copy, so a handler that reassigns OnMessage does not destroy the function it is
    // executing in.
    auto handler = OnMessage;
    handler(msg, handled);
    return handled;
}

void TApplication::Initialize() {
    VclRegisterNativeControls();
    HookMessages();
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::ProcessMessages() {
    HookMessages();
    VxProcessEvents();
}

void TApplication::HandleMessage() {
    HookMessages();
    WaitMessage();
    VxProcessEvents();
}

void TApplication::SetTitle(AnsiString title) {
    title_ = std::move(title);
    // With no window yet the title is only stored; GetHandle passes it on when it creates the
    // window.
    if (handle_) SetWindowTextA(handle_, title_.c_str());
}

void TApplication::SetHint(AnsiString hint) {
    if (hint_ == hint) return;
    hint_ = std::move(hint);
    if (OnHint) OnHint(this);
}

AnsiString TApplication::GetExeName() const {
    return AnsiString(VxModuleFileName());
}

HWND TApplication::GetHandle() const {
    // A window destroyed behind the object's back fails IsWindow, and a new one is made below.
    if (handle_ && IsWindow(handle_)) return handle_;
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ApplicationWindowProc;
        wc.lpszClassName = "TApplication";
        RegisterClassExA(&wc);
        registered = true;
    }
    handle_ =
        CreateWindowExA(0, "TApplication", title_.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return handle_;
}

int TApplication::MessageBox(const char* text, const char* caption, int flags) {
    return ::MessageBoxA(nullptr, text, caption ? caption : title_.c_str(), static_cast<UINT>(flags));
}

void TApplication::ShowException(Exception* e) {
    if (!e) return;
    AnsiString text = e->Message;
    // The framework ends the text with a full stop, as its own exception box does.
    if (!text.IsEmpty() && static_cast<unsigned char>(text[text.Length()]) > '.') text += ".";
    ::MessageBoxA(nullptr, text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
}

TIcon* TApplication::GetIcon() const {
    if (!icon_) icon_ = new TIcon;
    return icon_;
}

void TApplication::Run() {
    HookMessages();
    terminated_ = false;
    ShowMainFormHook();
    VxRunMessageLoop();
    // Set here too, so that Terminated reads true however the loop ended.
    terminated_ = true;
}

void TApplication::ShowMainFormHook() {
    if (mainForm_ && !mainForm_->GetVisible()) mainForm_->Show();
}
