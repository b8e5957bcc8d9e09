// The terminal's two clients logged in to a running quote simulator over loopback, as after a start-up: the server
// list pointed at it, the test account trader01/pw123 remembered, and the wait for the simulator to accept the
// real-time client (the connection is made before its thread accepts it; until then it has no client to send to).
// Returns false rather than asserting, so benchmarks use it too.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "marketdata/info_client.h"
#include "net/login_threads.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "net/stored_password.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "win32/profile.h"
#include "testing/harness.h"

namespace vxtest {

// The program's server list names the simulator's ports on 127.0.0.1.
inline void PointServerListAt(uint16_t infoPort, uint16_t realtimePort) {
    WritePrivateProfileStringA("Server", "Address", "127.0.0.1", ".\\server.ini");
    WritePrivateProfileStringA("Server", "dsAddr", "127.0.0.1", ".\\server.ini");
    WritePrivateProfileStringA("Server", "Port", std::to_string(infoPort).c_str(), ".\\server.ini");
    WritePrivateProfileStringA("Server", "Port2", std::to_string(realtimePort).c_str(), ".\\server.ini");
}

// The account the simulator knows, as the login form leaves it remembered.
inline void RememberTestAccount() {
    char userIni[260];
    UserServerIniPath(userIni, sizeof userIni);
    // The form moves the personal keys out of the program's server list once per shipped version, at its first
    // showing; a remembered account comes after that move.
    const UINT shipped = GetPrivateProfileIntA("Server", "Version", 0, ".\\SERVER.INI");
    WritePrivateProfileStringA("Server", "Version", std::to_string(shipped > 1 ? shipped : 1u).c_str(), userIni);
    WritePrivateProfileStringA("Server", "UserName", "trader01", userIni);
    StoreLoginPassword("pw123", false);
}

// Where a login goes next: the server list and the remembered account.
inline void PointAtSimulator(uint16_t infoPort, uint16_t realtimePort) {
    PointServerListAt(infoPort, realtimePort);
    RememberTestAccount();
}

// Logs both clients in to a started simulator.
inline bool LogInToSimulator(quotesim::QuoteSim& sim) {
    using quotesim::Channel;
    PointAtSimulator(sim.Port(Channel::Info), sim.Port(Channel::Realtime));
    auto* info = new TNormalClnt();
    SetInfoClient(info);
    if (info->ConnectAndLogin(nullptr) != 0) return false;
    ApplyLoginResult(info->Granted());
    if (!info->ArmEvents()) return false;
    auto* realtime = new TRealDataClnt();
    SetRealClient(realtime);
    const int accepted = sim.AcceptedClients(Channel::Realtime);
    if (!realtime->ConnectAndLogin("trader01", LoginToken)) return false;
    return sim.WaitForClients(Channel::Realtime, accepted + 1, vxtest::kWaitLimitMs);
}

// The information client connected to a running simulator and set as the process's client, its events armed.
inline void ConnectInfoClient(quotesim::QuoteSim& sim) {
    auto* client = new TNormalClnt;
    EXPECT_TRUE(client->Create());
    EXPECT_EQ(client->ConnectVia("127.0.0.1", sim.Port(quotesim::Channel::Info)), kPathOpen);
    EXPECT_TRUE(sim.WaitForClients(quotesim::Channel::Info, 1, vxtest::kWaitLimitMs));
    EXPECT_TRUE(client->ArmEvents());
    SetInfoClient(client);
}

// The fixture's markets built from a running simulator's market information as the start-up builds them, through a
// client of their own that is gone after.
template <class Markets>
bool BuildMarketsFromSimulator(quotesim::QuoteSim& sim, Markets& markets) {
    TNormalClnt startUp;
    if (!startUp.Create() || startUp.ConnectVia("127.0.0.1", sim.Port(quotesim::Channel::Info)) != kPathOpen)
        return false;
    const int served = startUp.DownloadMarketInfo();
    EXPECT_EQ(served, int(sim.Market().Markets().size()));
    SetInfoClient(&startUp);
    const bool built = markets.Init();
    SetInfoClient(nullptr);
    return served > 0 && built;
}

// The simulator started with a feed that moves only as the test pushes it, from 5 January 2026 10:00, and the
// fixture's markets built from the simulator's market information as the start-up builds them.
template <class Markets>
std::unique_ptr<quotesim::RealtimeFeed> StartPausedSimulator(quotesim::QuoteSim& sim, Markets& markets) {
    EXPECT_TRUE(sim.Start());
    quotesim::FeedOptions options;
    options.date = 20260105;
    options.time = 100000;
    options.timed = false;
    auto feed = std::make_unique<quotesim::RealtimeFeed>(sim.Market(), options);
    feed->Serve(sim);
    EXPECT_TRUE(BuildMarketsFromSimulator(sim, markets));
    return feed;
}

// Both clients gone and the session's password forgotten.
inline void LogOutOfSimulator() {
    DestroyInfoClient();
    delete GetRealClient();
    SetRealClient(nullptr);
    ClearSessionLoginPassword();
}

}  // namespace vxtest
