// The few figures of the market table that the calendar and the time zones read: count, folder name, id, close
// minute, zone hours and the trading date of the market's clock. The market table implements and registers it;
// until one is registered there are no markets.
#pragma once

#include <cstdint>
#include <string>

#include "core/date_time_parts.h"

class MarketFigures {
  public:
    virtual ~MarketFigures() = default;
    virtual int MarketCount() const = 0;
    virtual std::string FolderName(uint8_t market) const = 0;
    virtual int MarketId(uint8_t market) const = 0;
    // End of the trading day in minutes from the session date's midnight; 1440 or more means a night session.
    virtual int CloseMinute(uint8_t market) const = 0;
    virtual int ZoneHours(uint8_t market) const = 0;
    virtual DateTimeParts TradingDayOfNow(uint8_t market) const = 0;
};

// The registered figures; the caller keeps the object alive while it is registered. Null unregisters.
void RegisterMarketFigures(MarketFigures* figures);
MarketFigures* GetMarketFigures();
// The market count of the registered figures, 0 when none are registered.
int RegisteredMarketCount();
