// What a market's clock takes from the real-time channel.
#pragma once

class TMarketData;
struct DateTimeParts;

// Whether a pushed clock may replace the market's clock: it moves only forward, by at most a day beyond the time
// passed here since the server last set it (hours past 24 count into the next day). A clock the server has never
// set takes any.
bool AcceptsPushedClock(const TMarketData& market, const DateTimeParts& time);
