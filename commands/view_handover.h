// How the main window's commands show a contract, a block or a period in the page: a view of a kind reused or made
// in the active cell, a zoomed page keeping the chosen cell in front, a trend view coming up as the tick chart or
// the minute trend as "闪电图优先(&T)" says, and a chart period switched in the active cell.
#pragma once

#include <cstdint>

#include "views/view_attr.h"
#include "views/view_command.h"

class CommandFrame;
class TMultiViewChild;
class TMultiViewMain;

// The active cell of the frame's page, or null.
TMultiViewChild* ActiveCellOf(CommandFrame& frame);
// The zoomed cell of the page, when there is one and it is not the chosen cell, is replaced by it.
void ZoomToCell(TMultiViewMain& page, TMultiViewChild* cell);
// A view of the kind (linked cells only unless any) takes the attributes when handed over, and is activated; else a
// view of the attributes replaces the active cell's. The view, or null.
TMultiViewChild* ShowOrCreateView(CommandFrame& frame, ViewKind kind, bool any, const VIEW_ATTR_15& attrs,
                                  bool handOver);
// A trend view shows the tick chart or the minute trend as the frame prefers (a new one is only switched off the
// tick chart).
void ApplyTickChartRule(CommandFrame& frame, TMultiViewChild* trend, bool reused);
// The attributes' contract goes to the linked cells, then a linked view of their kind is activated (a zoomed page
// keeping it in front) or one is made in the active cell; a trend view as the tick-chart rule says.
void ShowInLinkedView(CommandFrame& frame, const VIEW_ATTR_15& attrs);
// A command to a view (none: nothing done, answered 0) with no contract of its own, and the view's answer.
int32_t TellView(TMultiViewChild* view, ViewCommand code, int32_t a = 0);
// The attributes take the step list of the cell's view (a board's rows as a new list).
void TakeStepListOf(TMultiViewChild& cell, VIEW_ATTR_15& attrs);
// The active cell shows the chart period (0 the tick chart; 3 and 12 ask for N).
void SwitchChartPeriod(CommandFrame& frame, int period);
// The quote board showing the block (see Commands::ShowQuoteBoard).
TMultiViewChild* ShowQuoteBoard(CommandFrame& frame, int blockId);
// The hot-key commands on the page's charts and views; false when the code is not one of them.
bool RunViewHotkey(CommandFrame& frame, int code);
// "周期设置(&Y)": the period cycle dialog, modal.
void OpenCycleOrderDialog(CommandFrame& frame);
