// The painted controls.
#include "vcl/customcontrol.h"

#include "win32/wingdi.h"

// Lends a device context to a canvas for the length of one Paint call. A windowless control takes
// the context from WParam of WM_PAINT, while a windowed one is handed it or gets it from
// BeginPaint. The control's font is copied to the canvas before each Paint, and the handle is
// cleared afterwards.
TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(new TCanvas) {}

TGraphicControl::~TGraphicControl() {
    delete canvas_;
}

void TGraphicControl::Dispatch(TMessage& message) {
    if (message.Msg == WM_PAINT && message.WParam) {
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        canvas_->SetHandle(dc);
        canvas_->Font->Assign(font_);
        Paint();
        canvas_->SetHandle(nullptr);
        return;
    }
    TControl::Dispatch(message);
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(new TCanvas) {
    controlStyle_ |= csAcceptsControls;
}

TCustomControl::~TCustomControl() {
    delete canvas_;
}

void TCustomControl::PaintWindow(HDC dc) {
    // RestoreDC below undoes whatever Paint selected, so PaintControls starts from an unaltered
    // context.
    int saved = SaveDC(dc);
    canvas_->SetHandle(dc);
    canvas_->Font->Assign(font_);
    canvas_->Brush->SetColor(color_);
    Paint();
    canvas_->SetHandle(nullptr);
    RestoreDC(dc, saved);
}

void TCustomControl::PaintHandler(TMessage& message) {
    if (message.WParam) {
        TWinControl::PaintHandler(message);
        return;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(handle_, &ps);
    PaintWindow(dc);
    PaintControls(dc, nullptr);
    EndPaint(handle_, &ps);
}
