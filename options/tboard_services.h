// What the T-boards and the option filter need of the main window beyond the views' services: telling every view of a
// changed block, the link item's check, the "报价" tool button and the user block menu. None set: they run without
// them (nothing told).
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"
#include "views/view_command.h"

class TBoardServices {
  public:
    virtual ~TBoardServices() = default;
    virtual void NotifyViews(ViewCommand /*code*/, const STKPTR& /*contract*/, int32_t /*a*/, int32_t /*b*/) {}
    virtual void ClearLinkedMenuCheck() {}
    // The main toolbar's "报价" button pressed while a T-board is the active cell.
    virtual void PressReportButton() {}
    // The main menu's user block menu, made again after the option filter made or filled a user block.
    virtual void BuildUserBlockMenu() {}
};

TBoardServices* GetTBoardServices();
void SetTBoardServices(TBoardServices* services);
