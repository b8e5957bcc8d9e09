// TXPRadioButton: the radio button of the dialogs, a 13 x 13 disc in the Windows XP look with a green dot when
// checked and the caption to its right. The base keeps the checked state and the group; all painting is ours.
#pragma once

#include "controls/control_pack.h"
#include "vcl/button.h"

enum class XPRadioFace { Normal, Hot, Pressed, Disabled };

// The closed 12-gon of radius r round (cx, cy) in antialiased lines.
void DrawRadioCircle(HDC dc, int cx, int cy, int r, COLORREF colour);
// The disc of one face in a control of the given height: outline, then the face's fill (none when disabled).
void DrawXPRadioDisc(HDC dc, XPRadioFace face, int height);
// The 5 x 5 dot: green when enabled, grey when not.
void DrawXPRadioDot(HDC dc, int height, bool enabled);

class TXPRadioButton : public TRadioButton {
  public:
    explicit TXPRadioButton(TComponent* owner) : TRadioButton(owner) {}
    void WndProc(TMessage& message) override;

    // The face choice, straight on dc.
    void OnPaint(HDC dc);
    void DrawNormal(HDC dc);
    void DrawHot(HDC dc);
    void DrawPressed(HDC dc);
    void DrawDisabled(HDC dc);
    void DrawCheckMarker(HDC dc);
    void DrawCaption(HDC dc);

    int HoverFlag() const { return mouse_.hover; }
    int PressedFlag() const { return mouse_.pressed; }

  private:
    void DrawFace(HDC dc, XPRadioFace face);

    controlpack::HoverPress mouse_;
};
