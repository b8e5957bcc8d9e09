// TXPImgEdit: the picture-faced text field.
#include "controls/xp_img_edit.h"

#include <string>

#include "controls/self_paint.h"
#include "vcl/canvas.h"
#include "vcl/imagelist.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// Replaces the memo's painting with a picture and text drawn on top. WM_PAINT goes through
// HandleSelfPaint to OnPaint, which picks a face from enabled_, editing_ and hover_; the face
// draws its image and then the caption. The memo still owns the text and the selection, and
// DrawCaption reads both back at each paint. WndProc updates the hover and focus flags after the
// memo has handled the message, and a change of either asks for a new paint.
TXPImgEdit::TXPImgEdit(TComponent* owner)
    : TMemo(owner), images_(this, [this](TObject* sender) { ImageListChange(sender); }) {}

TXPImgEdit::~TXPImgEdit() = default;

void TXPImgEdit::CreateParams(TCreateParams& params) {
    params.ExStyle |= WS_EX_TRANSPARENT;
    params.ExStyle &= ~static_cast<DWORD>(WS_EX_WINDOWEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE);
    TMemo::CreateParams(params);
}

void TXPImgEdit::Change() {
    TMemo::Change();
    // The whole client area is invalidated on every edit, since picture and text are always drawn
    // together.
    if (handle_) RedrawWindow(handle_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TXPImgEdit::Notification(TComponent* component, TOperation operation) {
    TMemo::Notification(component, operation);
    if (operation == opRemove && images_.Forget(component)) Invalidate();
}

void TXPImgEdit::SetImages(TCustomImageList* list) {
    if (images_.Set(list)) Invalidate();
}

// Shared by the setters of the image indexes and text offsets; it asks for a repaint even when the
// value stays the same.
void TXPImgEdit::Store(int& field, int value) {
    field = value;
    controlpack::Repaint(handle_);
}

void TXPImgEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    controlpack::Repaint(handle_);
}

void TXPImgEdit::SetHighlightTextColor(TColor c) {
    highlightText_ = c;
    controlpack::Repaint(handle_);
}

void TXPImgEdit::SetHighlightBKColor(TColor c) {
    highlightBk_ = c;
    controlpack::Repaint(handle_);
}

// Acts only on a real change, so repeated calls from the focus messages and from painting raise
// each event once. The flag changes before the event, so a nested call with the same focus does
// nothing. The selection is cleared after OnExit, whose handler can still read it.
void TXPImgEdit::OnFocusChange(int focused) {
    if (focused && !editing_) {
        editing_ = 1;
        if (OnEnter) OnEnter(this);
        Invalidate();
    } else if (!focused && editing_) {
        editing_ = 0;
        if (OnExit) OnExit(this);
        SetSelLength(0);
        Invalidate();
    }
}

void TXPImgEdit::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_CREATE:
            // Runs for every window created, so a recreated one starts without a hover or editing
            // state left from the last.
            SetControlStyle(GetControlStyle() & ~static_cast<TControlStyle>(csOpaque));
            hover_ = 0;
            editing_ = 0;
            break;
        case WM_PAINT:
            // The erase stays the memo's: the picture edit is not opaque.
            if (HandleSelfPaint(handle_, message, true, [this](HDC dc) { OnPaint(dc); })) return;
            break;
        case WM_COPY:
        case WM_CUT:
            // The memo under the picture holds the clear password: it never reaches the clipboard.
            if (passwordChar_) {
                message.Result = 0;
                return;
            }
            break;
        default:
            break;
    }
    TMemo::WndProc(message);
    switch (message.Msg) {
        case WM_SETFOCUS:
            OnFocusChange(1);
            break;
        case WM_KILLFOCUS:
            OnFocusChange(0);
            break;
        case WM_MOUSEMOVE:
            // The leave request serves for one WM_MOUSELEAVE, so it is placed again on each new
            // entry.
            if (!hover_) {
                hover_ = 1;
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, handle_, HOVER_DEFAULT};
                _TrackMouseEvent(&track);
                controlpack::Repaint(handle_);
            }
            break;
        case WM_MOUSELEAVE:
            if (hover_) {
                hover_ = 0;
                controlpack::Repaint(handle_);
            }
            break;
        case CN_CTLCOLOREDIT:
        case CN_CTLCOLORSTATIC:
            // Text the native edit draws lands on the picture without a background.
            SetBkMode(reinterpret_cast<HDC>(message.WParam), TRANSPARENT);
            // The null brush keeps the native control from filling its background over the
            // picture.
            message.Result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            break;
        default:
            break;
    }
}

void TXPImgEdit::OnPaint(HDC dc) {
    // Disabled wins over editing, and editing over hover: a focused field under the pointer shows
    // index_[3], not index_[1].
    if (!enabled_)
        DrawDisabled(dc);
    else if (editing_)
        DrawEditting(dc);
    else if (hover_)
        DrawHot(dc);
    else
        DrawNormal(dc);
}

void TXPImgEdit::DrawNormal(HDC dc) {
    // Without a list the text is left out too, not only the picture.
    if (!images_.List()) return;
    DrawImage(dc, index_[0]);
    DrawCaption(dc);
}
void TXPImgEdit::DrawHot(HDC dc) {
    if (!images_.List()) return;
    DrawImage(dc, index_[1]);
    DrawCaption(dc);
}
void TXPImgEdit::DrawDisabled(HDC dc) {
    if (!images_.List()) return;
    DrawImage(dc, index_[2]);
    DrawCaption(dc);
}
void TXPImgEdit::DrawEditting(HDC dc) {
    if (!images_.List()) return;
    DrawImage(dc, index_[3]);
    DrawCaption(dc);
}

void TXPImgEdit::DrawImage(HDC dc, int index) {
    TCustomImageList* list = images_.List();
    if (!list) return;
    TCanvas canvas;
    canvas.SetHandle(dc);
    list->Draw(&canvas, 0, 0, index, true);
    // The DC is the caller's, so it is detached before the local canvas goes out of scope.
    canvas.SetHandle(nullptr);
}

void TXPImgEdit::DrawCaption(HDC dc) {
    RECT r{};
    ::GetClientRect(handle_, &r);
    // The offset moves the whole rectangle, not just its corner: a 200 x 20 client area with
    // offsets 5 and 3 becomes {5, 3, 205, 23}, and the text starts at x = 7.
    OffsetRect(&r, clientLeft_, clientTop_);
    if (!IsRectEmpty(&r)) {
        // Asks the memo for the font it uses, so the drawn text matches it; on null the font
        // already in the DC stays.
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(handle_, WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldColour =
            SetTextColor(dc, enabled_ ? ColorToRGB(font_->GetColor()) : controlpack::kDisabledCaptionColour);
        RECT t{r.left + 2, r.top, r.right, r.bottom};
        AnsiString text = GetText();
        std::string buffer(text.c_str(), static_cast<size_t>(text.Length()));
        // Every byte masked: a GBK character shows as two.
        if (passwordChar_) buffer.assign(buffer.size(), passwordChar_);
        // Masking keeps the byte count, so the selection offsets below fit the masked text as well
        // as the clear one.
        int n = static_cast<int>(buffer.size());
        DrawTextA(dc, buffer.data(), n, &t, DT_WORDBREAK);
        int selStart = GetSelStart(), selLength = GetSelLength();
        if (selLength > 0 && selStart >= 0 && selStart <= n) {
            // The text may be shorter than the selection claims: with n = 5, a start of 3 and a
            // length of 10 are cut to 2.
            if (selStart + selLength > n) selLength = n - selStart;
            SIZE prefix{};
            // The width of the text before the selection gives its x position: a prefix 18 pixels
            // wide moves the left edge from 7 to 25.
            GetTextExtentPoint32A(dc, buffer.data(), selStart, &prefix);
            DrawTextA(dc, buffer.data(), selStart, &t, DT_WORDBREAK);
            // The background colour shows behind the glyphs only in opaque mode, so the selected
            // part is drawn again over the plain text.
            SetBkMode(dc, OPAQUE);
            SetTextColor(dc, ColorToRGB(highlightText_));
            COLORREF oldBk = SetBkColor(dc, ColorToRGB(highlightBk_));
            OffsetRect(&t, prefix.cx, 0);
            DrawTextA(dc, buffer.data() + selStart, selLength, &t, DT_WORDBREAK);
            SetBkColor(dc, oldBk);
        }
        // The caller's DC gets its colour, mode and font back.
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
        if (oldFont) SelectObject(dc, oldFont);
    }
    // A paint brings the editing state in line with the real focus.
    OnFocusChange(Focused() ? 1 : 0);
}
