// The printed quote board: where the board's picture goes on a page (margins of a twentieth, a quarter turn when
// page and board are oriented differently, the scale) and its black-and-white form.
#pragma once

#include <vector>

#include "win32/wintypes.h"

struct BoardPrintPlacement {
    int marginX = 0, marginY = 0;
    bool turned = false;
    int width = 0, height = 0;  // the printed picture at (marginX, marginY)
};

// A board W x H on a page PW x PH printer pixels.
BoardPrintPlacement PlaceBoardPrint(int W, int H, int PW, int PH);

// White where a pixel is one of the board's background colours (and, turned, the button face), black elsewhere;
// turned, the picture is H wide and W high with the board's left edge along its top.
std::vector<COLORREF> BoardBlackAndWhite(const std::vector<COLORREF>& pixels, int W, int H, bool turned);

// Prints the window's W x H picture on one page of the printer; false when the picture did not reach the page.
bool PrintBoardPicture(HWND window, int W, int H);
