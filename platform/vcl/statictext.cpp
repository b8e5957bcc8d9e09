// The static text control.
#include "vcl/statictext.h"

#include "vcl/native_controls.h"

// Wraps the system "STATIC" window class. Alignment, border and '&' handling are window styles
// that CreateParams reads from the fields, so each setter stores its value first and then calls
// RecreateWnd.
TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) {
    width_ = 65;
    height_ = 17;
    controlStyle_ = csClickEvents | csSetCaption | csDoubleClicks;
}

void TStaticText::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, "STATIC");
    params.Style |= alignment_ == taCenter ? SS_CENTER : alignment_ == taRightJustify ? SS_RIGHT : SS_LEFT;
    if (!showAccelChar_) params.Style |= SS_NOPREFIX;
    if (borderStyle_ == sbsSingle) params.Style |= WS_BORDER;
    // The sunken edge is an extended style, so it goes into ExStyle, unlike the single border.
    if (borderStyle_ == sbsSunken) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TStaticText::SetAlignment(TAlignment a) {
    // Setting the same value again returns here and spares the window from being rebuilt.
    if (alignment_ == a) return;
    alignment_ = a;
    RecreateWnd();
}

void TStaticText::SetBorderStyle(TStaticBorderStyle s) {
    if (borderStyle_ == s) return;
    borderStyle_ = s;
    RecreateWnd();
}

void TStaticText::SetShowAccelChar(bool v) {
    if (showAccelChar_ == v) return;
    showAccelChar_ = v;
    RecreateWnd();
}
