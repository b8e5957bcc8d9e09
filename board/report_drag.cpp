// The quote board's drag: moving the mouse with the left button held after a press on a data row drags the
// current contract out as its market's folder name, a comma and its code.
#include <cstdio>

#include "board/drag_drop.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"

void TReport::AttachDragEvents() {
    DrawGrid1->OnMouseMove = [this](TObject*, TShiftState shift, int, int) { DrawGrid1MouseMove(shift); };
}

void TReport::DrawGrid1MouseMove(TShiftState shift) {
    if (!(shift & ssLeft) || DrawGrid1->Tag != 1) return;
    DrawGrid1->Tag = 0;
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = rowCount > 0 ? GetNameItem(contract) : nullptr;
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (!market) return;
    char text[kDragTextSize] = {};
    if (snprintf(text, sizeof text, "%.*s,%.*s", int(sizeof market->info.folder), market->info.folder,
                 int(sizeof item->code), item->code) < 0)
        return;
    DragContractText(text);
}
