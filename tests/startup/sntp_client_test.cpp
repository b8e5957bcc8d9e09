// The SNTP client against a real NTP server on loopback and a scripted stub for the replies a server should never
// send.
#include "startup/sntp_client.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sntp_peers.h"
#include "testing/harness.h"

namespace {

using vxtest::ServerReply;
using vxtest::UdpStub;

// Runs SntpQuery against peers on loopback, either a chronyd process or a UdpStub whose script
// builds the reply from the request bytes. Each test hands the peer's port to the query, then
// checks the SntpResult on success or GetLastError on failure. The script runs on the stub's own
// thread. Peers and query both open sockets, so Winsock is started before each test body.
class SntpClient : public ::testing::Test {
  protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(0x0202, &wsa);
    }
};

TEST_F(SntpClient, RealServerAnswersWithOffsetOfTheLocalClock) {
    vxtest::ChronyServer server;
    VX_REQUIRE_CHRONY(server);
    SntpSettings settings;
    SntpResult r;
    ASSERT_TRUE(SntpQuery(settings, "127.0.0.1", r, server.Port())) << GetLastError();
    EXPECT_EQ(r.stratum, 8);  // its local reference
    EXPECT_EQ(r.leapIndicator, 0);
    EXPECT_LT(std::fabs(r.offset), 2.0);
    EXPECT_FALSE(r.transmit.IsZero());

    // Our clock ten minutes slow: the server's time is ahead by that much.
    VxSetClockOverride(VxNowUtcMillis() - 600000);
    // The outcome is kept and the override lifted before ASSERT_TRUE, which returns from the test
    // on failure and would leave the clock ten minutes slow for later tests.
    bool answered = SntpQuery(settings, "127.0.0.1", r, server.Port());
    VxSetClockOverride(std::nullopt);
    ASSERT_TRUE(answered);
    EXPECT_NEAR(r.offset, 600.0, 2.0);
}

TEST_F(SntpClient, OffsetComesFromTheFourStamps) {
    // The stub's clock is 42.5 s ahead; with our clock held still, T4 equals T1 and the offset is exact.
    UdpStub stub([](const std::string& request) { return ServerReply(request, 42.5); });
    vxtest::TestClock clock(2024, 3, 12, 9, 30);
    SntpSettings settings;
    SntpResult r;
    ASSERT_TRUE(SntpQuery(settings, "127.0.0.1", r, stub.Port()));
    // With T1 = T4 = t and T2 = T3 = t + 42.5, the offset is ((T2 - T1) + (T3 - T4)) / 2 = 42.5.
    EXPECT_NEAR(r.offset, 42.5, 1e-6);
    EXPECT_EQ(r.stratum, 2);
    EXPECT_TRUE(r.originate == r.destination);
    EXPECT_NEAR(NtpTimestamp::Diff(r.transmit, r.originate), 42.5, 1e-6);
}

TEST_F(SntpClient, RequestIsAClientModeVersion3PacketStampedNow) {
    std::string seen;
    UdpStub stub([&seen](const std::string& request) {
        seen = request;
        return ServerReply(request, 0);
    });
    vxtest::TestClock clock(2000, 1, 1, 8, 0, 0);  // China time: 00:00 UTC
    SntpResult r;
    ASSERT_TRUE(SntpQuery(SntpSettings{}, "127.0.0.1", r, stub.Port()));
    ASSERT_EQ(seen.size(), 48u);
    // 0x1B is 00 011 011 in bits: leap 0, version 3, mode 3 (client).
    EXPECT_EQ(static_cast<uint8_t>(seen[0]), 0x1B);
    EXPECT_EQ(seen.substr(1, 39), std::string(39, '\0'));
    NtpTimestamp stamp = NtpTimestamp::FromNetwork(reinterpret_cast<const uint8_t*>(&seen[40]));
    // NTP seconds count from 1900: 100 years with 24 leap days are 36524 days, times 86400 gives
    // 3155673600.
    EXPECT_EQ(stamp.Seconds(), 3155673600u);
}

TEST_F(SntpClient, RepliesThatAreNotAWholeValidAnswerAreRefused) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
    };
    // Each case spoils one thing in an otherwise valid reply. Byte 31 is the lowest byte of the
    // echoed originate stamp, bytes 40 to 47 are the transmit stamp, and 44 bytes cut that stamp
    // in half.
    std::vector<Case> cases = {
        {"client mode", [](std::string& r) { r[0] = 0x1B; }},
        {"version 2", [](std::string& r) { r[0] = 0x14; }},
        {"kiss of death (stratum 0)", [](std::string& r) { r[1] = 0; }},
        {"unsynchronised (stratum 16)", [](std::string& r) { r[1] = 16; }},
        {"originate not ours", [](std::string& r) { r[31] ^= 1; }},
        {"no transmit time", [](std::string& r) { memset(&r[40], 0, 8); }},
        {"short", [](std::string& r) { r.resize(44); }},
    };
    for (const Case& c : cases) {
        UdpStub stub([&c](const std::string& request) {
            std::string reply = ServerReply(request, 400);
            c.spoil(reply);
            return reply;
        });
        SntpResult r;
        // Cleared so that the code checked below comes from this query and not from the case
        // before.
        SetLastError(0);
        EXPECT_FALSE(SntpQuery(SntpSettings{}, "127.0.0.1", r, stub.Port())) << c.what;
        EXPECT_EQ(GetLastError(), kSntpBadReply) << c.what;
    }
}

TEST_F(SntpClient, VersionFourReplyIsAccepted) {
    UdpStub stub([](const std::string& request) {
        std::string reply = ServerReply(request, 1);
        // 0x24 is 00 100 100 in bits: version 4, mode 4 (server).
        reply[0] = 0x24;
        return reply;
    });
    SntpResult r;
    EXPECT_TRUE(SntpQuery(SntpSettings{}, "127.0.0.1", r, stub.Port()));
}

TEST_F(SntpClient, NoReplyWithinTheTimeOutIsWinsockTimeOut) {
    UdpStub stub([](const std::string&) { return std::string(); });
    SntpSettings settings;  // the real five seconds
    SntpResult r;
    EXPECT_FALSE(SntpQuery(settings, "127.0.0.1", r, stub.Port()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAETIMEDOUT));
    // One request in the whole wait: the query does not send again.
    EXPECT_EQ(stub.Requests(), 1);
}

TEST_F(SntpClient, PortUnreachableIsAFailedQuery) {
    uint16_t closed = vxtest::FreeUdpPort();
    SntpResult r;
    EXPECT_FALSE(SntpQuery(SntpSettings{}, "127.0.0.1", r, closed));
    // The exact error is left open; it only must not be reported as a bad reply, since none
    // arrived.
    EXPECT_NE(GetLastError(), static_cast<DWORD>(kSntpBadReply));
}

TEST_F(SntpClient, HostNamesGoThroughTheResolver) {
    UdpStub stub([](const std::string& request) { return ServerReply(request, 3); });
    vxtest::ScopedResolver resolver(std::map<std::string, std::string>{{"time.example.test", "127.0.0.1"}});
    SntpResult r;
    EXPECT_TRUE(SntpQuery(SntpSettings{}, "time.example.test", r, stub.Port()));
    EXPECT_FALSE(SntpQuery(SntpSettings{}, "nowhere.example.test", r, stub.Port()));
    // The unknown name fails before anything is sent, so only the first query reached the stub.
    EXPECT_EQ(stub.Requests(), 1);
}

}  // namespace
