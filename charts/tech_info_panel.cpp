// The candlestick chart's side panel (信息窗口): toggled by its menu item, Ctrl+L and the command box, with the plot
// taking the width the panel gives up or needs.
#include "charts/tech_form.h"

void TTechForm::OnInfoPanelToggled() {
    const int panelWidth = Panel1->GetVisible() ? Panel1->GetWidth() : 0;
    if (plotRect.right - plotRect.left == GetClientWidth() - panelWidth) return;
    RelayoutPlot();
    Invalidate(ChartDirty::Picture);
}
