// TVexaScrollBar: a scroll bar whose painting the form takes over through OnDraw; it keeps the base's range,
// arrows, page clicks and thumb drags.
#pragma once

#include "vcl/scrollbar.h"

typedef std::function<void(TObject* Sender, HDC DC, RECT* Rect)> TVexaDrawEvent;

class TVexaScrollBar : public TScrollBar {
  public:
    explicit TVexaScrollBar(TComponent* owner) : TScrollBar(owner) {}
    void WndProc(TMessage& message) override;
    // Hands (0, 0, Width, Height) on dc to OnDraw.
    void OnPaint(HDC dc);

    TVexaDrawEvent OnDraw;
};
