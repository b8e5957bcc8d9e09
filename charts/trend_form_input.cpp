// The trend chart's keyboard and mouse: the handlers the view attaches at its first show. Until the key table and
// the mouse gestures are in, a mouse move keeps the cursor readouts and the divider cursor up to date.
#include "charts/trend_form.h"

void TRendForm::FormKeyDown(TObject*, WORD& key, TShiftState) {
    if ((attr.modeBits & kTrendDealPage) && DealPageKey(key)) key = 0;
}

void TRendForm::FormKeyUp(TObject*, WORD&, TShiftState) {}

void TRendForm::FormMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Activate();
}

void TRendForm::FormMouseMove(TObject*, TShiftState, int x, int y) {
    if (SkipNextMouseMove) {
        SkipNextMouseMove = false;
        return;
    }
    if (!inputAttached || ChartRect.right <= ChartRect.left) return;
    LastMouseX = x, LastMouseY = y;
    if (attr.modeBits == 0) {
        uint8_t history = 0;
        TrendPointGeom* point = MultiTrend.PointAt(x, history);
        ShowTrendReadout(x, y, point, history);
    } else if ((attr.modeBits & (kTrendDealPage | kTrendPriceVolumePage)) == 0) {
        ShowTickReadout(x, y, nullptr, false);
    }
}

void TRendForm::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) {}

void TRendForm::FormDblClick(TObject*) {}
