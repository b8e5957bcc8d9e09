// The information client connected to a running simulator and set as the process's client, its events armed.
#pragma once

#include <gtest/gtest.h>

#include "marketdata/info_client.h"
#include "net/normal_clnt.h"
#include "tools/quotesim/quote_sim.h"

inline void ConnectInfoClient(quotesim::QuoteSim& sim) {
    auto* client = new TNormalClnt;
    EXPECT_TRUE(client->Create());
    EXPECT_EQ(client->ConnectVia("127.0.0.1", sim.Port(quotesim::Channel::Info)), kPathOpen);
    EXPECT_TRUE(sim.WaitForClients(quotesim::Channel::Info, 1, 20000));
    EXPECT_TRUE(client->ArmEvents());
    SetInfoClient(client);
}
