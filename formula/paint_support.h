// Drawing helpers of the indicator painters: lines cut to the bitmap before GDI sees them (a saturated value lies
// a billion pixels away), spans and frames written straight into the chart's DIB, the XOR marker, and the colour
// of a statement without one. Pens are controls/scoped_gdi.h's.
#pragma once

#include <cstdint>

#include "controls/scoped_gdi.h"
#include "win32/wintypes.h"

class EDibBitmap;

// The chart background (scheme colour 0) with its 24 colour bits inverted.
COLORREF InvertedBackground();

// A GDI line from (x0, y0) to (x1, y1), end excluded, in the DC's pen; the part farther than margin pixels off
// the bitmap is cut away first.
void PaintLine(const EDibBitmap& dib, HDC dc, int x0, int y0, int x1, int y1, int margin = 8);

// Rectangles with the right and bottom edges excluded, clipped to the bitmap.
void FillPixels(EDibBitmap& dib, int left, int top, int right, int bottom, COLORREF colour);
void FramePixels(EDibBitmap& dib, int left, int top, int right, int bottom, COLORREF colour);
// A vertical run from y0 to y1, both included, in either order.
void VerticalPixels(EDibBitmap& dib, int x, int y0, int y1, COLORREF colour);
// A horizontal run from x0 to x1, both included, in either order.
void HorizontalPixels(EDibBitmap& dib, int x0, int x1, int y, COLORREF colour);
// Inverts every pixel of the rectangle (a white pen in XOR mode).
void InvertPixels(EDibBitmap& dib, int left, int top, int right, int bottom);

// A new font of the scheme's font slot; the caller deletes it.
HFONT SchemeFont(int slot);

// A value given to the painters as a pixel count: truncated, saturated far inside int.
int SaturatedPixels(double value);
