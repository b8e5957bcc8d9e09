// TTechForm: the picture of a live feed. Every appended record takes its bars and indicators at once. The first of a
// turn of the message queue is drawn at once too; those behind it in the same turn are drawn once, together, when the
// turn ends. A burst of deals (one packet of the real-time feed, or a backlog on a loaded machine) costs two renders
// instead of one each, so input and painting keep their turn.
#include "charts/tech_form.h"
#include "charts/tech_live_render.h"

void TTechForm::ShowLiveData(bool barAgentData) {
    if (liveTurnPosted) {
        liveRenderDue = true;
        liveInfoDue = liveInfoDue || barAgentData;
        return;
    }
    RenderChart();
    RedrawChart(true);
    if (barAgentData) UpdateInfoWindow();
    liveTurnPosted = HandleAllocated() && PostMessageA(GetHandle(), WM_CHART_LIVE_TURN, 0, 0);
}

void TTechForm::EndLiveTurn() {
    liveTurnPosted = false;
    // A render since (the one-second pass, a command) has drawn the data already.
    if (liveRenderDue) {
        RenderChart();
        RedrawChart(true);
    }
    if (liveInfoDue) UpdateInfoWindow();
    liveInfoDue = false;
}
