// What the T-boards need of the main window beyond the views' services: telling every view of a changed block, the
// link item's check and the "报价" tool button. None set: the T-boards run without them (nothing told).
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
};

TBoardServices* GetTBoardServices();
void SetTBoardServices(TBoardServices* services);
