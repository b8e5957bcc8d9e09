// The simulator of the trading day its wall clock shows (China time): that day's market with its system files, its
// exchange blocks, the messages and the live feed. When the clock reaches a new trading day it starts again on the
// same ports, so it stands as a simulator started then would: the new day's contract list, the expired month gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"

namespace quotesim {

struct DaySetup {
    // The ports asked for the first start (0: ephemeral); later starts keep the ports the first one bound. The
    // trading date is the clock's.
    Options options;
    // The feed's date and time are the clock's at each start; its wall clock is the one below.
    FeedOptions feed;
    // The wall clock (unset: the system's).
    std::function<std::chrono::system_clock::time_point()> wallNow;
};

// China date (yyyymmdd) and time (HHMMSS) of a moment.
std::pair<uint32_t, uint32_t> ChinaClock(std::chrono::system_clock::time_point at);

class DayServing {
  public:
    explicit DayServing(DaySetup setup);
    ~DayServing();
    DayServing(const DayServing&) = delete;
    DayServing& operator=(const DayServing&) = delete;

    // Serves the clock's trading day; false when a port cannot be bound.
    bool Start();
    // Starts again when the clock's trading day is no longer the one served. Returns false only when that start
    // failed (a port taken meanwhile); the simulator then serves nothing.
    bool FollowClock();
    void Stop();

    int TradingDay() const { return day_; }
    QuoteSim& Sim() { return *sim_; }
    // The system files the last start found in the settings folder.
    const std::vector<std::string>& Served() const { return served_; }

  private:
    std::chrono::system_clock::time_point Now() const;

    DaySetup setup_;
    std::unique_ptr<QuoteSim> sim_;
    std::unique_ptr<RealtimeFeed> feed_;
    std::vector<std::string> served_;
    int day_ = 0;
};

}  // namespace quotesim
