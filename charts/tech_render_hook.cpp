// TTechForm's rendering and composition steps: counted here, drawn by the chart's painting.
#include "charts/tech_form.h"

void TTechForm::RenderChart() {
    ++renderCount;
    // While the bar table is shown, rendering only refreshes it.
    if (DrawGrid1 && DrawGrid1->GetVisible()) RefreshBarGrid();
}

void TTechForm::RedrawChart(bool) {
    ++redrawCount;
}

void TTechForm::UpdateInfoWindow() {
    ++infoUpdates;
}

void TTechForm::DrawInfoLine() {}

void TTechForm::SetLoadPercent(uint32_t percent) {
    loadPercent = percent;
}
