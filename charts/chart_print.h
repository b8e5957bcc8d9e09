// The printed chart: where a window's image goes on a page (margins, a quarter turn when the page and the window
// are oriented differently, the scale and the frame); its black-and-white form is the views' window-pixel helper.
#pragma once

#include <cstdint>
#include <vector>

#include "views/window_pixels.h"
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
