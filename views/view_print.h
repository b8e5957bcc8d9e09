// A printed view (the quote board, the option T-board): where the view's picture goes on a page (margins of a
// twentieth, a quarter turn when page and view are oriented differently, the scale) and its black-and-white form.
#pragma once

#include <vector>

#include "win32/wintypes.h"

class TWinControl;

struct ViewPrintPlacement {
    int marginX = 0, marginY = 0;
    bool turned = false;
    int width = 0, height = 0;  // the printed picture at (marginX, marginY)
};

// A view W x H on a page PW x PH printer pixels.
ViewPrintPlacement PlaceViewPrint(int W, int H, int PW, int PH);

// White where a pixel is one of the views' background colours 16, 33, 62, 63 (and, turned, the button face), black
// elsewhere; turned, the picture is H wide and W high with the view's left edge along its top.
std::vector<COLORREF> ViewBlackAndWhite(const std::vector<COLORREF>& pixels, int W, int H, bool turned);

// Prints the window's W x H picture on one page of the printer; false when the picture did not reach the page.
bool PrintViewPicture(HWND window, int W, int H);

// The popup's print: the print dialog under the modal flag, then the view as it shows now on one page; a page the
// picture did not reach is told with "资源不足，无法打印。  ".
void PrintViewWithDialog(TWinControl* view);
