// A window's picture as pixels for printing: its client area copied out, turned black on white, and stretched onto
// a page.
#pragma once

#include <vector>

#include "win32/wintypes.h"

// The window's width x height client pixels as COLORREF values, top row first; false when they could not be copied.
bool CopyWindowPixels(HWND window, int width, int height, std::vector<COLORREF>& pixels);

// Every pixel white when it is one of the background colours (0x00BBGGRR), else black; turned, the result is
// height wide and width high with the window's top edge along its right edge.
std::vector<COLORREF> BlackAndWhite(const std::vector<COLORREF>& pixels, int width, int height,
                                    const std::vector<COLORREF>& background, bool turned);

// Draws the imageWidth x imageHeight pixels stretched into (x, y, width, height) of dc; false when nothing was drawn.
bool StretchPixels(HDC dc, int x, int y, int width, int height, const std::vector<COLORREF>& image, int imageWidth,
                   int imageHeight);
