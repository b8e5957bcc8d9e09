// Bar agents: history from the bar files with the bars of the current trading day on top.
#include "marketdata/data_agent.h"

bool CDataAgent::BuildBars(bool, bool, bool) {
    count = 0;
    return false;
}

void CDataAgent::RequestMoreHistory() {}

int BuildMinuteBarsFromTrend(int, int, const TrendPoint*, int, BarRecord*) {
    return 0;
}
