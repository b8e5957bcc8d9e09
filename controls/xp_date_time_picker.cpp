// TXPDateTimePicker: the flat date entry.
#include "controls/xp_date_time_picker.h"

#include "controls/control_pack.h"
#include "vcl/gditools.h"
#include "win32/wingdi.h"

// Hosts a native edit inside a flat frame and filters what is typed into it. WM_CREATE builds the
// edit and its font, WM_DESTROY takes both down, and focus and key messages reaching the frame are
// passed to the edit. The edit's window procedure is replaced by EditProcNew, which hands on what
// it accepts to the original kept in editProc_, shared by all instances.
WNDPROC TXPDateTimePicker::editProc_ = nullptr;

TXPDateTimePicker::TXPDateTimePicker(TComponent* owner) : TCustomControl(owner) {}

TXPDateTimePicker::~TXPDateTimePicker() {
    // The window may outlive the WM_DESTROY this object would have heard.
    if (font_handle_) DeleteObject(font_handle_);
}

void TXPDateTimePicker::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.Style &= ~static_cast<DWORD>(WS_BORDER);
    params.Style |= WS_TABSTOP;
    // The heavier edges are removed and a static edge is set, which leaves a non-client border for
    // the WM_NCPAINT step to paint.
    params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME);
    params.ExStyle |= WS_EX_STATICEDGE;
}

LRESULT CALLBACK TXPDateTimePicker::EditProcNew(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR) {
        switch (wParam) {
            case ',':
            case '-':
            case '.':
            case '/':
            case '\\':
                wParam = '-';
                break;
            default:
                // 8 is backspace. A typed '/' goes on as '-', a '7' unchanged, and an 'a' is
                // dropped here.
                if (wParam != 8 && (wParam < '0' || wParam > '9')) return 0;
                break;
        }
    }
    return CallWindowProcA(editProc_, hwnd, msg, wParam, lParam);
}

void TXPDateTimePicker::CreateEdit() {
    // A 100 x 24 control gets an 88 x 20 edit at (2, 2), leaving 10 pixels free on the right and 2
    // below.
    edit_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 2, 2, width_ - 12, height_ - 4, handle_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
    if (!edit_) return;
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TXPDateTimePicker::EditProcNew)));
    // Kept from the first edit only; later ones are of the same window class and start with the
    // same procedure.
    if (!editProc_) editProc_ = old;
    TFont* f = GetFont();
    TFontStyles style = f->GetStyle();
    font_handle_ =
        CreateFontA(f->GetHeight(), 0, 0, 0, (style & fsBold) ? FW_BOLD : FW_NORMAL, (style & fsItalic) ? 1 : 0,
                    (style & fsUnderline) ? 1 : 0, (style & fsStrikeOut) ? 1 : 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, f->GetName().c_str());
    // WM_SETFONT does not pass ownership: the font must outlive its use by the edit and be deleted
    // by this object.
    SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_handle_), TRUE);
}

void TXPDateTimePicker::DestroyEdit() {
    // The edit goes before the font it uses. Clearing both handles keeps a second call, or the
    // destructor, from deleting again.
    if (edit_) DestroyWindow(edit_);
    edit_ = nullptr;
    if (font_handle_) DeleteObject(font_handle_);
    font_handle_ = nullptr;
}

void TXPDateTimePicker::WndProc(TMessage& message) {
    if (message.Msg == WM_KEYDOWN || message.Msg == WM_KEYUP) {
        // The base never sees these keys; without an edit they are answered with 0.
        message.Result = edit_ ? SendMessageA(edit_, message.Msg, message.WParam, message.LParam) : 0;
        return;
    }
    TCustomControl::WndProc(message);
    switch (message.Msg) {
        case WM_CREATE:
            if (handle_) CreateEdit();
            break;
        case WM_DESTROY:
            DestroyEdit();
            break;
        case WM_SETFOCUS:
            if (edit_) {
                // Selecting from 0 to -1 marks the whole text, so the first typed character
                // replaces it.
                SendMessageA(edit_, EM_SETSEL, 0, -1);
                ::SetFocus(edit_);
            }
            break;
        case WM_NCPAINT:
            if (handle_) controlpack::PaintFlatFrame(handle_);
            break;
        default:
            break;
    }
}
