// TXPPushRadioButton: a radio button that looks like the pack's push button; the checked one shows the pressed
// face, so a column of them works as a set of toggle tabs. The form may draw the captions through
// OnDrawCaption.
#pragma once

#include "controls/control_pack.h"
#include "controls/xp_button.h"
#include "vcl/button.h"

class TXPPushRadioButton : public TRadioButton {
  public:
    explicit TXPPushRadioButton(TComponent* owner) : TRadioButton(owner) {}
    void WndProc(TMessage& message) override;

    // The face choice, composed off-screen and copied to dc (straight on dc when no bitmap can be made).
    void OnPaint(HDC dc);
    void DrawNormal(HDC dc);
    void DrawHot(HDC dc);
    void DrawPressed(HDC dc);
    void DrawDisabled(HDC dc);
    void DrawCaption(HDC dc);

    TDrawCaptionEvent OnDrawCaption;

    int HoverFlag() const { return mouse_.hover; }
    int PressedFlag() const { return mouse_.pressed; }

  private:
    void DrawFace(HDC dc);
    void DrawChrome(HDC dc, XPButtonFace face);

    controlpack::HoverPress mouse_;
};
