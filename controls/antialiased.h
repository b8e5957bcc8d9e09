// Antialiased drawing: text and bitmap conversion through the optional companion library "aawrap.dll" (plain
// GDI without it), and the own antialiased line rasterizers for any DC and for an EDibBitmap.
#pragma once

#include "win32/wintypes.h"

class EDibBitmap;

bool IsAntialiasingBound();
// Binds the library's entries once it can be bound; gives up silently while it cannot.
void BindAntialiasing();
// TextOutA's placement and colours, antialiased when the library is bound.
BOOL TextOutAntialiased(HDC dc, int x, int y, const char* text, int length);
// Converts a bitmap file into the format the target's name asks for; false without the library.
bool ConvertBitmapFile(const char* sourceBitmapFile, const char* targetFile);

// Xiaolin Wu's line from (x0, y0) to (x1, y1), both ends included, blending each pixel with what lies under it.
void DrawLineAntialiased(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour);
void DrawLineAntialiasedDib(EDibBitmap& bitmap, int x0, int y0, int x1, int y1, COLORREF colour);
