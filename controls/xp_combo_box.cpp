// TXPComboBox: the flat combo box with its drawn drop button.
#include "controls/xp_combo_box.h"

#include "controls/scoped_gdi.h"
#include "controls/control_pack.h"
#include "vcl/canvas.h"
#include "win32/sysinfo.h"
#include "win32/wingdi.h"

namespace {

// Keeps the native combo box working and paints a flat frame and button over it. WndProc tracks
// the pointer in hover_ and state_, hands each message on to the base, and after a WM_PAINT has
// OnPaint draw the button for the current state. CreateParams fills the shared versionCode_ when
// the first window is made, and both the frame style and the message handling depend on it.
// Owner-drawn items take a separate path through DrawItem, whatever the version.
constexpr COLORREF kButtonNormal = 0xFBCFB7;
constexpr COLORREF kButtonPressed = 0xF4A58A;
constexpr COLORREF kButtonHot = 0xFDEFDD;
// A COLORREF is laid out as 0x00BBGGRR, so this is red 4D, green 62, blue 85: a dark blue, not a
// brown.
constexpr COLORREF kChevron = 0x85624D;

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

}  // namespace

int TXPComboBox::versionCode_ = 0;

TXPComboBox::TXPComboBox(TComponent* owner) : TComboBox(owner), canvas_(new TCanvas) {}

TXPComboBox::~TXPComboBox() {
    // The window goes first, so a draw message arriving during its destruction still finds
    // canvas_.
    DestroyHandle();
    delete canvas_;
}

void DrawXPComboButton(HDC dc, RECT button, int height, COLORREF background, int state) {
    // The face starts two pixels above the reported button. A button of {100, 2, 117, 20} gives l
    // = 100, t = 0, r = 117, b = 20.
    int l = button.left, t = button.top - 2, r = button.right, b = button.bottom;
    RECT face{l, t, r, b};
    FillSolid(dc, face, state == 1 ? kButtonPressed : state == 2 ? kButtonHot : kButtonNormal);

    HPEN frame = CreatePen(PS_SOLID, 1, controlpack::kFlatFrameColour);
    HGDIOBJ oldPen = SelectObject(dc, frame);
    Line(dc, l, t, l, b);
    // The inner top and left edge in the combo's own colour, over what the sunken edge left there.
    HPEN inner = CreatePen(PS_SOLID, 1, background);
    SelectObject(dc, inner);
    // LineTo leaves out its end pixel. The two strokes cover rows 0 and 1 from the button back to
    // the left edge, then columns 0 and 1 down to the bottom.
    MoveToEx(dc, l - 1, 0, nullptr);
    LineTo(dc, 0, 0);
    LineTo(dc, 0, height);
    MoveToEx(dc, l - 1, 1, nullptr);
    LineTo(dc, 1, 1);
    LineTo(dc, 1, height);
    // Both pens must be out of the DC before they are deleted; oldPen is still the caller's, saved
    // before the first selection.
    SelectObject(dc, oldPen);
    DeleteObject(inner);
    DeleteObject(frame);

    struct Row {
        int dy;
        int from, to;  // a run of dx, both ends included
        int from2, to2;
    };
    // The first three rows are the two separate arms, the last three the closed tip. A second run
    // of {1, 0} is empty, because its loop starts past its end.
    static constexpr Row kRows[] = {
        {-2, -3, -3, 3, 3}, {-1, -4, -2, 2, 4}, {0, -3, -1, 1, 3}, {1, -2, 2, 1, 0}, {2, -1, 1, 1, 0}, {3, 0, 0, 1, 0},
    };
    // For l = 100, r = 117, t = 0, b = 20 the centre is (108, 10), so the chevron covers x 104 to
    // 112 and y 8 to 13.
    int cx = l + ((r - l - 1) >> 1);
    int cy = t + ((b - t) >> 1);
    for (const Row& row : kRows) {
        for (int dx = row.from; dx <= row.to; ++dx) SetPixelV(dc, cx + dx, cy + row.dy, kChevron);
        for (int dx = row.from2; dx <= row.to2; ++dx) SetPixelV(dc, cx + dx, cy + row.dy, kChevron);
    }
}

void TXPComboBox::CreateParams(TCreateParams& params) {
    TComboBox::CreateParams(params);
    if (GetStyle() == csOwnerDrawFixed) params.Style |= CBS_OWNERDRAWFIXED;
    // Only 0 is replaced, so a code set through SetVersionCode beforehand stays. The low byte of
    // the version word is the major number: 5.1 becomes 5 * 10000 + 1 = 50001.
    if (versionCode_ == 0) {
        DWORD v = GetVersion();
        versionCode_ = static_cast<int>(LOBYTE(LOWORD(v))) * 10000 + HIBYTE(LOWORD(v));
    }
    if (versionCode_ >= 50001) controlpack::FlatCreateParams(params);
}

void TXPComboBox::DrawItem(const DRAWITEMSTRUCT& item) {
    const TOwnerDrawState state = static_cast<TOwnerDrawState>(item.itemState & 0x13FF);
    // An item ID of 0xFFFFFFFF, sent when there is no item, becomes -1: the handler is not called
    // and only the background is filled.
    const int index = static_cast<int>(item.itemID);
    canvas_->SetHandle(item.hDC);
    canvas_->Font->Assign(GetFont());
    canvas_->Brush->SetColor(GetColor());
    if (state & odSelected) {
        canvas_->Brush->SetColor(clHighlight);
        canvas_->Font->SetColor(clHighlightText);
    }
    const TRect r(item.rcItem);
    // A handler gets the rectangle unfilled, with the colours already set on the canvas, so
    // painting the background is its job.
    if (OnDrawItem && index >= 0) {
        OnDrawItem(this, index, r, state);
    } else {
        canvas_->FillRect(r);
        if (index >= 0 && index < Items->Count) canvas_->TextOut(r.left + 2, r.top, Items->Strings[index]);
    }
    // The DC belongs to the sender of the message, so the canvas must not hold on to it after the
    // item is drawn.
    canvas_->SetHandle(nullptr);
}

void TXPComboBox::WndProc(TMessage& message) {
    // Tested before the version, so owner drawing also works where the plain look is kept.
    if (message.Msg == CN_DRAWITEM && message.LParam) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam));
        message.Result = 1;
        return;
    }
    if (versionCode_ <= 50000) {
        TComboBox::WndProc(message);
        return;
    }
    // The second press of a double click arrives as its own message; rewriting it lets both the
    // switch below and the base treat it as an ordinary press.
    if (message.Msg == WM_LBUTTONDBLCLK) message.Msg = WM_LBUTTONDOWN;
    switch (message.Msg) {
        case WM_CREATE:
            // A recreated window starts without hover or press.
            hover_ = 0;
            state_ = 0;
            break;
        case WM_MOUSEMOVE:
            OnMouseMove(message.WParam, GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
            break;
        case WM_LBUTTONDOWN:
            state_ = 1;
            break;
        case WM_LBUTTONUP: {
            int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
            // No repaint here: a release outside shows the normal button at the next paint.
            state_ = (x >= 0 && x < width_ && y >= 0 && y < height_) ? 2 : 0;
            break;
        }
        case WM_MOUSELEAVE:
            OnMouseLeave();
            message.Result = 0;
            return;
        default:
            break;
    }
    // The base paints first; the button then goes on top through a fresh DC. Painting before the
    // base would let the native button cover it.
    TComboBox::WndProc(message);
    if (!handle_) return;
    if (message.Msg == WM_PAINT) {
        HDC dc = GetDC(handle_);
        if (dc) {
            OnPaint(dc);
            ReleaseDC(handle_, dc);
        }
    } else if (message.Msg == WM_NCPAINT) {
        controlpack::PaintFlatFrame(handle_);
    }
}

void TXPComboBox::OnPaint(HDC dc) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!SendMessageA(handle_, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info))) return;
    DrawXPComboButton(dc, info.rcButton, height_, ColorToRGB(GetColor()), state_);
}

void TXPComboBox::OnMouseMove(WPARAM keys, int, int) {
    // A leave request is used up by one WM_MOUSELEAVE, so hover_ makes sure it is placed once per
    // visit and again on the next.
    if (!hover_) {
        hover_ = 1;
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, handle_, HOVER_DEFAULT};
        _TrackMouseEvent(&track);
    }
    int state = (keys & MK_LBUTTON) ? 1 : 2;
    if (state != state_) {
        state_ = state;
        controlpack::Repaint(handle_);
    }
}

void TXPComboBox::OnMouseLeave() {
    if (!hover_) return;
    hover_ = 0;
    state_ = 0;
    controlpack::Repaint(handle_);
}
