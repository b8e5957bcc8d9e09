// What the quote boards, the T-boards and the option filter need of the main window beyond the views' services:
// telling every view of a changed block, the "走势图优先" check, the block editor, the user block menu, the link
// item, the "报价" tool button and the T-board's column editor. None set (a board without a main window): the
// K-line chart preferred, nothing told. The market rights the boards test are the network layer's own.
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"
#include "views/view_command.h"

class TComponent;
struct OptionTableDefsBlock;

class QuoteBoardServices {
  public:
    virtual ~QuoteBoardServices() = default;
    virtual void NotifyViews(ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) = 0;
    // The check of "走势图优先(&M)": Enter opens the trend chart instead of the K-line chart.
    virtual bool TrendChartFirst() = 0;
    // The main window's block editor command.
    virtual void EditBlocks() = 0;
    // The main menu's user block menu, made again after a user block was created, deleted or filled by the option
    // filter.
    virtual void BuildUserBlockMenu() = 0;
    virtual void ClearLinkedMenuCheck() = 0;
    // The main toolbar's "报价" button pressed while a board or a T-board is the active cell.
    virtual void PressReportButton() = 0;
    // The T-board's 编辑栏目: the boards' column editor in its T-board mode on the T-board's tables, written back when
    // the user confirms; true then.
    virtual bool EditTBoardColumns(TComponent* owner, OptionTableDefsBlock* defs) = 0;
};

QuoteBoardServices* GetQuoteBoardServices();
void SetQuoteBoardServices(QuoteBoardServices* services);
