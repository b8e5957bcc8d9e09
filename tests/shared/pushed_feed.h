// The quote simulator's real-time feed moving only as a test pushes it, served to the program's own real-time
// client: the server file names the feed's port, the client logs in with an issued token and subscribes as a board
// subscribes its rows, and the set-up waits until the feed holds the subscription.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/login_result.h"
#include "marketdata/stkptr.h"
#include "net/real_clnt.h"
#include "testing/harness.h"
#include "tests/shared/table_fixture.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"

namespace vxtest {

// A feed of the simulator's market at 2026-01-05 10:00:00 that pushes only when told.
inline std::unique_ptr<quotesim::RealtimeFeed> PushedFeed(quotesim::QuoteSim& sim) {
    quotesim::FeedOptions options;
    options.date = 20260105;
    options.time = 100000;
    options.timed = false;
    return std::make_unique<quotesim::RealtimeFeed>(sim.Market(), options);
}

// The feed served and the client, made here and set as the program's, logged in to it and subscribed to contracts.
inline void ConnectRealClient(MarketTree& markets, quotesim::QuoteSim& sim, quotesim::RealtimeFeed& feed,
                              const std::vector<STKMS>& contracts, TRealDataClnt*& client) {
    feed.Serve(sim);
    markets.Tree().WriteFile(
        "vexa/program/server.ini",
        "[Server]\r\ndsAddr=127.0.0.1\r\nPort2=" + std::to_string(sim.Port(quotesim::Channel::Realtime)) + "\r\n");
    LoginToken = sim.IssueLoginToken();
    client = new TRealDataClnt();
    SetRealClient(client);
    ASSERT_TRUE(client->ConnectAndLogin("trader", LoginToken));
    auto* list = new EArray<STKMS>;
    for (const STKMS& c : contracts) list->Add(c);
    ASSERT_EQ(client->Subscribe(list, uint16_t(contracts.size())), 0);
    ASSERT_TRUE(PumpUntil([&] { return !feed.Subscription(0).empty(); }));
}

}  // namespace vxtest
