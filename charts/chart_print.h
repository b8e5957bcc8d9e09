// The printed chart: where a window's image goes on a page (margins, a quarter turn when the page and the window
// are oriented differently, the scale and the frame) and its black-and-white form.
#pragma once

#include <cstdint>
#include <vector>

#include "win32/wintypes.h"

struct PrintPlacement {
    int marginX = 0, marginY = 0;
    bool turned = false;
    float scale = 0;
    int imageWidth = 0, imageHeight = 0;  // the stretched image, placed at (marginX, marginY)
    RECT frame{};                         // the black frame around it
};

// Window W x H on a page PW x PH.
PrintPlacement PlacePrintedChart(int windowWidth, int windowHeight, int pageWidth, int pageHeight);

// Every pixel white when it is a background colour of the chart (0x00BBGGRR values in background), else black;
// turned, the result is height wide and width high with the window's top edge along its right edge.
std::vector<COLORREF> BlackAndWhite(const std::vector<COLORREF>& pixels, int width, int height,
                                    const std::vector<COLORREF>& background, bool turned);
