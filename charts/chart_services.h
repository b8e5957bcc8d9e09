// What the chart views need of the main frame and of the subsystems above them (order panel, trading stores,
// contract picker), declared here and answered whole by the main frame. None set: the charts run on their
// own (nothing is linked, no position marks, no picker). The dialogs views share are in views/view_dialogs.h.
#pragma once

#include <cstdint>

#include "views/view_command.h"
#include "core/link_rows.h"
#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class TComponent;

class ChartServices {
  public:
    virtual ~ChartServices() = default;
    // The view command to every view of the page (block changes).
    virtual void NotifyViews(ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) = 0;
    // Fills at most the given rows of the contract's positions and working orders.
    virtual void GetContractPositionsAndOrders(const char* account, const char* tradeCode, const char* secondCode,
                                               LinkPositionRow* positions, int positionRoom, LinkOrderRow* orders,
                                               int orderRoom, const STKPTR& contract) = 0;
    // A price taken from a chart into the order panel; side 0 leaves the direction to the panel.
    virtual void LinkContractWithPrice(const STKPTR& contract, double price, int side) = 0;
    // The order panel's double-click order from a chart.
    virtual void ChartDoubleClickOrder(const STKPTR& contract) = 0;
    virtual bool HasMarketRight(int market, int variety) = 0;
    // Hides the main frame's tooltip.
    virtual void HideToolTip() = 0;
    // Shows the main frame's tooltip with the text at a screen point.
    virtual void ShowToolTip(int x, int y, const char* text) = 0;
    // Removes the check of the main frame's "联动(&S)" item.
    virtual void ClearLinkedMenuCheck() = 0;
    // The check of the main frame's "走势图优先(&M)": charts open as trend charts rather than candlesticks.
    virtual bool TrendFirst() = 0;
};

// What the picker's option panels say beyond the contract: 相对坐标 of the axis panel, the type (1 差价, 2 差价及
// 比价, 0 比价) and the data item (3 close, 0 open, 1 high, 2 low).
struct PickerChoices {
    bool relative = true;
    uint8_t arbitrageMode = 1;
    uint32_t priceField = 3;
};

// The contract picker (TSelStockDlg): one at a time, modal.
class ContractPicker {
  public:
    virtual ~ContractPicker() = default;
    virtual bool IsOpen() = 0;
    // Shows the picker owned by owner on the block with current selected; true with chosen on OK. layout 1 shows
    // the axis choice, 2 the data-item and type choices, 3 (a trend overlay) and 0 none.
    virtual bool Pick(TComponent* owner, int blockId, const STKPTR& current, STKPTR& chosen, int layout = 0) = 0;
    // As Pick, with the option panels' choices.
    virtual bool PickWithChoices(TComponent* owner, int blockId, const STKPTR& current, STKPTR& chosen, int layout,
                                 PickerChoices& choices) = 0;
};

ChartServices* GetChartServices();
void SetChartServices(ChartServices* services);
ContractPicker* GetContractPicker();
void SetContractPicker(ContractPicker* picker);
