// A stand-in for the market table's figures (folder, id, close minute, zone, trading date of the clock), registered
// while alive, for the calendar and time-zone tests.
#pragma once

#include <string>
#include <vector>

#include "core/market_figures.h"

namespace vxtest {

struct FakeMarket {
    std::string folder;
    int id = 0;
    int closeMinute = 900;
    int zoneHours = 8;
    DateTimeParts tradingDay;
};

class FakeMarkets : public MarketFigures {
  public:
    explicit FakeMarkets(std::vector<FakeMarket> markets) : markets_(std::move(markets)) {
        RegisterMarketFigures(this);
    }
    ~FakeMarkets() override { RegisterMarketFigures(nullptr); }
    int MarketCount() const override { return static_cast<int>(markets_.size()); }
    std::string FolderName(uint8_t m) const override { return markets_.at(m).folder; }
    int MarketId(uint8_t m) const override { return markets_.at(m).id; }
    int CloseMinute(uint8_t m) const override { return markets_.at(m).closeMinute; }
    int ZoneHours(uint8_t m) const override { return markets_.at(m).zoneHours; }
    DateTimeParts TradingDayOfNow(uint8_t m) const override { return markets_.at(m).tradingDay; }
    FakeMarket& operator[](size_t m) { return markets_.at(m); }

  private:
    std::vector<FakeMarket> markets_;
};

}  // namespace vxtest
