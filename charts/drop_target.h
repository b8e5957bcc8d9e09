// CDrawViewDropTarget: the OLE drop target of a chart view. A dropped "market folder,code" text goes into a
// hand-over file whose number is posted to the view as WM_DROP_STOCK; the view changes later, from its queue.
#pragma once

#include "views/contract_drag.h"

class CDrawViewDropTarget : public ContractDropTarget {
  public:
    explicit CDrawViewDropTarget(HWND window);
};
