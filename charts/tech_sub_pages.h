// The candlestick chart's indicator paging over the indicator store: the sub-chart indicator before or after the
// one a pane shows, in store order (groups in order, each group's indicators in order).
#pragma once

class CVxIndexGroup;

// The indicator "指标上翻" installs: the last sub-chart indicator with another name before the first one named
// current; when there is none before it, or current is not a sub-chart indicator of the store, the last one with
// another name in the whole store. Null when the store holds no other sub-chart indicator.
const char* PreviousSubChartIndicator(const CVxIndexGroup* firstGroup, const char* current);
// The indicator "指标下翻" installs: the first sub-chart indicator with another name after the first one named
// current, wrapping to the first with another name in the store. Null when current is not in the store, or no
// other sub-chart indicator is.
const char* NextSubChartIndicator(const CVxIndexGroup* firstGroup, const char* current);
