// What the quote boards, the T-boards and the option filter need of the main window beyond the views' services:
// telling every view of a changed block, market rights, the "走势图优先" check, the block editor, the user block
// menu, the link item and the "报价" tool button. None set: they run without them (every right granted, the K-line
// chart preferred, nothing told).
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"
#include "views/view_command.h"

class QuoteBoardServices {
  public:
    virtual ~QuoteBoardServices() = default;
    virtual void NotifyViews(ViewCommand /*code*/, const STKPTR& /*contract*/, int32_t /*a*/, int32_t /*b*/) {}
    virtual bool HasMarketRight(int /*market*/, int /*variety*/) { return true; }
    // The check of "走势图优先(&M)": Enter opens the trend chart instead of the K-line chart.
    virtual bool TrendChartFirst() { return false; }
    // The main window's block editor command.
    virtual void EditBlocks() {}
    // The main menu's user block menu, made again after a user block was created, deleted or filled by the option
    // filter.
    virtual void BuildUserBlockMenu() {}
    virtual void ClearLinkedMenuCheck() {}
    // The main toolbar's "报价" button pressed while a board or a T-board is the active cell.
    virtual void PressReportButton() {}
};

QuoteBoardServices* GetQuoteBoardServices();
void SetQuoteBoardServices(QuoteBoardServices* services);
