// Registration of the market figures the calendar and the time zones read.
#include "core/market_figures.h"

#include <atomic>

namespace {

std::atomic<MarketFigures*> gFigures{nullptr};

}  // namespace

void RegisterMarketFigures(MarketFigures* figures) {
    gFigures.store(figures);
}

MarketFigures* GetMarketFigures() {
    return gFigures.load();
}

int RegisteredMarketCount() {
    MarketFigures* figures = gFigures.load();
    return figures != nullptr ? figures->MarketCount() : 0;
}
