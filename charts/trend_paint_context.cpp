// The back buffer and the shared pens and fonts of the trend chart's painters.
#include "charts/trend_paint_context.h"

#include "controls/scheme_font.h"
#include "core/color_scheme.h"
#include "win32/win32.h"

// The window's DC serves only as the model for the memory DC and is released at once. The bitmap
// still belongs to the caller and must outlive this object.
TrendBufferDc::TrendBufferDc(HWND window, HBITMAP buffer) {
    HDC screen = GetDC(window);
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(window, screen);
    oldBitmap_ = SelectObject(dc_, buffer);
}

// The bitmap is deselected first, which frees it for the next paint, as a bitmap can be selected
// into only one DC at a time.
TrendBufferDc::~TrendBufferDc() {
    SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
}

TrendPaintTools::TrendPaintTools(HDC paintDc)
    : dc(paintDc),
      gridPen(CreatePen(PS_SOLID, 1, SchemeColor(kColorChartPen))),
      framePen(CreatePen(PS_SOLID, 1, SchemeColor(kColorAxis))),
      frame2Pen(CreatePen(PS_SOLID, 2, SchemeColor(kColorAxis))),
      titleFont(MakeSchemeFont(kFontChartTitle)),
      sideFont(MakeSchemeFont(kFontViewBidAsk)),
      trendFont(MakeSchemeFont(kFontTrend)) {
    SetBkMode(dc, TRANSPARENT);
    oldPen_ = SelectObject(dc, gridPen);
    oldFont_ = SelectObject(dc, titleFont);
    SetTextColor(dc, SchemeColor(kColorUp));
}

// The old pen and font go back first, because GDI objects must not be deleted while selected. The
// DC itself stays with the caller.
TrendPaintTools::~TrendPaintTools() {
    SelectObject(dc, oldPen_);
    SelectObject(dc, oldFont_);
    DeleteObject(gridPen), DeleteObject(framePen), DeleteObject(frame2Pen);
    DeleteObject(titleFont), DeleteObject(sideFont), DeleteObject(trendFont);
}

// The caller owns the pen and deletes it.
HPEN MakeDotPen(COLORREF colour) {
    LOGBRUSH dot{BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT, 1, &dot, 0, nullptr);
}
