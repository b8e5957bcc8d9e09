// The chart's drop target.
#include "charts/drop_target.h"

#include "charts/draw_view.h"

CDrawViewDropTarget::CDrawViewDropTarget(HWND target) : ContractDropTarget(target, kChartDropLimit) {}
