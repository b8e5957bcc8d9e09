/*
 * Runs a simulator and its live feed for one trading day, which is worked out from the wall clock
 * in China time. Start brings up the simulator first, then fills a fresh catalog from its market,
 * registers the handlers and attaches the feed. FollowClock, called repeatedly, does the whole
 * start again once the day differs. The simulator object stays the same across days, while the
 * feed is replaced.
 */
#include "tools/quotesim/day_serving.h"

#include <ctime>

#include "tools/marketgen/trading_day.h"
#include "tools/quotesim/served_blocks.h"

namespace quotesim {

std::pair<uint32_t, uint32_t> ChinaClock(std::chrono::system_clock::time_point at) {
    // Shifted by eight hours and then read as UTC, so the host's time zone plays no part: 16:30:00
    // UTC gives the next day's date and the time 3000.
    const time_t china = std::chrono::system_clock::to_time_t(at) + 8 * 3600;
    tm parts{};
    gmtime_r(&china, &parts);
    return {uint32_t((parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday),
            uint32_t(parts.tm_hour * 10000 + parts.tm_min * 100 + parts.tm_sec)};
}

namespace {

int TradingDayAt(std::pair<uint32_t, uint32_t> clock) {
    const uint32_t t = clock.second;
    // HHMMSS becomes seconds of the day: 213005 gives 21 * 3600 + 30 * 60 + 5 = 77405.
    return marketgen::TradingDayOf(int(clock.first), int(t / 10000 * 3600 + t / 100 % 100 * 60 + t % 100));
}

}  // namespace

DayServing::DayServing(DaySetup setup) : setup_(std::move(setup)), sim_(std::make_unique<QuoteSim>()) {}

DayServing::~DayServing() {
    Stop();
}

std::chrono::system_clock::time_point DayServing::Now() const {
    return setup_.wallNow ? setup_.wallNow() : std::chrono::system_clock::now();
}

bool DayServing::Start() {
    Stop();
    const auto clock = ChinaClock(Now());
    const int day = TradingDayAt(clock);
    Options options = setup_.options;
    options.tradingDate = day;
    if (!sim_->Start(options)) return false;
    // A start for a new day stands on the ports the first one bound, where the terminals reconnect.
    setup_.options.infoPort = sim_->Port(Channel::Info);
    setup_.options.realtimePort = sim_->Port(Channel::Realtime);
    auto catalog = std::make_shared<DownloadCatalog>();
    served_ = AddSystemFiles(*catalog, sim_->Market(), options.serveDir);
    AddExchangeBlocks(*catalog, sim_->Market());
    ServeDownloads(*sim_, catalog);
    if (setup_.feed.messages) ServeMessages(*sim_, setup_.feed.messages);
    FeedOptions feed = setup_.feed;
    feed.date = clock.first;
    feed.time = clock.second;
    if (setup_.wallNow) feed.wallNow = setup_.wallNow;
    feed_ = std::make_unique<RealtimeFeed>(sim_->Market(), feed);
    feed_->Serve(*sim_);
    day_ = day;
    return true;
}

bool DayServing::FollowClock() {
    // Day 0 means nothing is being served, after Stop or a failed start; only Start leaves that
    // state.
    if (day_ == 0 || TradingDayAt(ChinaClock(Now())) == day_) return true;
    return Start();
}

void DayServing::Stop() {
    // The feed reads the simulator's market: it ends first.
    if (feed_) feed_->Stop();
    feed_.reset();
    sim_->Stop();
    day_ = 0;
}

}  // namespace quotesim
