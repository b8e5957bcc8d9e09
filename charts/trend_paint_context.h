// What the trend chart's layered painters share: the back buffer opened for one paint, and the pens and fonts the
// layers draw with.
#pragma once

#include "win32/wintypes.h"

// The back buffer selected into a memory DC for the life of the object.
class TrendBufferDc {
  public:
    TrendBufferDc(HWND window, HBITMAP buffer);
    ~TrendBufferDc();
    TrendBufferDc(const TrendBufferDc&) = delete;
    TrendBufferDc& operator=(const TrendBufferDc&) = delete;
    HDC Handle() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ oldBitmap_;
};

// The grid and frame pens and the three fonts of one paint. Between layers the grid pen and the title font are
// selected, and text draws transparent; what was selected before comes back when the tools go.
struct TrendPaintTools {
    explicit TrendPaintTools(HDC dc);
    ~TrendPaintTools();
    TrendPaintTools(const TrendPaintTools&) = delete;
    TrendPaintTools& operator=(const TrendPaintTools&) = delete;

    HDC dc;
    HPEN gridPen, framePen, frame2Pen;
    HFONT titleFont;  // titles, captions and buttons
    HFONT sideFont;   // the axis labels at the sides
    HFONT trendFont;  // the time labels

  private:
    HGDIOBJ oldPen_, oldFont_;
};

// A dotted one-pixel pen, as the dotted ticks and the mark lines draw.
HPEN MakeDotPen(COLORREF colour);
