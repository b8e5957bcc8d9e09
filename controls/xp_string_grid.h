// TXPStringGrid: the string grid with the pack's flat frame that paints its cells itself: a plain background,
// silver grid lines after the scrolling rows and columns, left-aligned single-line texts and the current cell
// (or, with goRowSelect, the current row) in the highlight colour.
#pragma once

#include "vcl/grids.h"

class TXPStringGrid : public TStringGrid {
  public:
    explicit TXPStringGrid(TComponent* owner) : TStringGrid(owner) {}
    void WndProc(TMessage& message) override;
    // The whole grid on dc; OnDrawCell is never raised.
    void OnPaint(HDC dc);

  protected:
    void CreateParams(TCreateParams& params) override;
};
