// Page placement and the black-and-white image of a printed chart.
#include "charts/chart_print.h"

#include <algorithm>

PrintPlacement PlacePrintedChart(int w, int h, int pw, int ph) {
    PrintPlacement p;
    p.marginX = pw / 20;
    p.marginY = ph / 20;
    pw -= 2 * p.marginX;
    ph -= 2 * p.marginY;
    p.turned = pw != ph && w != h && (pw > ph) != (w > h);
    // The scale is single precision and the products, taken in double precision, are truncated: a scale just below
    // a round number loses a pixel, as printed charts always have.
    if (w <= 0 || h <= 0) return p;
    if (p.turned) {
        p.scale = std::min(static_cast<float>(ph) / w, static_cast<float>(pw) / h);
        p.imageWidth = static_cast<int>(h * static_cast<double>(p.scale)) - 1;
        p.imageHeight = static_cast<int>(w * static_cast<double>(p.scale)) - 1;
    } else {
        p.scale = std::min(static_cast<float>(pw) / w, static_cast<float>(ph) / h);
        p.imageWidth = static_cast<int>(w * static_cast<double>(p.scale)) - 1;
        p.imageHeight = static_cast<int>(h * static_cast<double>(p.scale)) - 1;
    }
    p.frame = RECT{p.marginX - 1, p.marginY - 1, p.marginX + p.imageWidth + 2, p.marginY + p.imageHeight + 2};
    return p;
}
