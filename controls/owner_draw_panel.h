// TOwnerDrawPanel: a panel painted by its form through OnDraw without background erase, which also hands its
// cursor, hit-test, size-limit and left-button messages to the form.
#pragma once

#include "vcl/panel.h"

typedef std::function<void(TObject* Sender, HDC DC, RECT* Rect)> TOwnerDrawEvent;
typedef std::function<void(TObject* Sender, int X, int Y)> TPanelButtonEvent;
typedef std::function<void(TObject* Sender, int HitTest, bool& Handled)> TSetCursorEvent;
typedef std::function<void(TObject* Sender, int X, int Y, int& Result)> TNcHittestEvent;
typedef std::function<void(TObject* Sender, MINMAXINFO* Info)> TGetMinMaxInfoEvent;

class TOwnerDrawPanel : public TPanel {
  public:
    explicit TOwnerDrawPanel(TComponent* owner) : TPanel(owner) {}
    void WndProc(TMessage& message) override;
    // Paints (0, 0, Width, Height) through OnDraw, or fills it flat in Color without bevel or caption.
    void OnPaint(HDC dc);

    TOwnerDrawEvent OnDraw;
    TPanelButtonEvent OnLButtonDown;
    TPanelButtonEvent OnLButtonUp;
    TSetCursorEvent OnSetCursor;
    TNcHittestEvent OnNcHittest;
    TGetMinMaxInfoEvent OnGetMinMaxInfo;
};
