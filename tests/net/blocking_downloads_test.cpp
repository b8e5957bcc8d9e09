// The synchronous exchanges of the login thread: the finance table of a stock market and the version check that
// starts the updater.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "testing/harness.h"
#include "tests/net/history_fixture.h"
#include "tools/quotesim/quote_sim.h"

namespace {

using quotesim::Channel;

// Copies the value as it lies in memory, so the bytes follow the host's order; on a little-endian
// machine 1235 (0x04D3) becomes D3 04 00 00.
std::string U32Bytes(uint32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// A finance record as the server sends it: the instrument index, then eight values.
std::string FinanceRecordBytes(uint16_t index, int32_t first) {
    // Two bytes of index and eight values of four bytes make a record of 34 bytes.
    // FinanceRecordBytes(1, 20) therefore carries the values 20 to 27.
    std::string r(reinterpret_cast<const char*>(&index), 2);
    for (int i = 0; i < 8; ++i) {
        int32_t v = first + i;
        r.append(reinterpret_cast<const char*>(&v), 4);
    }
    return r;
}

// Gives each test a running simulator and a client already connected to its Info channel. TearDown
// undoes the steps of SetUp in reverse, and gtest runs it even when an ASSERT in SetUp fails, so
// it may meet a client that never connected.
class BlockingDownloads : public nettest::MarketsFixture {
  protected:
    void SetUp() override {
        nettest::MarketsFixture::SetUp();
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
        ASSERT_TRUE(client_.Create());
        ASSERT_EQ(client_.ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
    }
    void TearDown() override {
        client_.Close();
        sim_.Stop();
        ESockWnd::DeleteShared();
        nettest::MarketsFixture::TearDown();
    }
    // The handler runs after this method has returned, so it captures the version by value. The
    // version test registers a new answer for each case and relies on the latest one being used.
    void AnswerVersion(uint32_t version) {
        sim_.OnRequest(Channel::Info, kFrameVersionCheck,
                       [version](quotesim::QuoteSim& sim, Channel channel, int client, const quotesim::Frame&) {
                           sim.SendReply(channel, kFrameVersionCheck, U32Bytes(version), false, client);
                       });
    }

    quotesim::QuoteSim sim_;
    TNormalClnt client_;
};

}  // namespace

TEST_F(BlockingDownloads, FinanceTableFillsTheRecordsOfKnownInstrumentsOnly) {
    sim_.OnRequest(
        Channel::Info, kFrameFinance, [](quotesim::QuoteSim& sim, Channel, int client, const quotesim::Frame&) {
            quotesim::FrameFields f;
            f.type = kFrameFinance;
            f.packetCount = 2;
            // Only the first packet starts with nine extra bytes, so its records begin at offset 9
            // and those of the second packet at 0. Record 999 lies between the two that are
            // checked, so the download must get past it.
            std::string first = std::string(9, '\0') + FinanceRecordBytes(0, 10) + FinanceRecordBytes(999, 50);
            f.packetIndex = 1;
            std::string second = FinanceRecordBytes(1, 20);
            quotesim::FrameFields f0 = f;
            f0.packetIndex = 0;
            // Both frames go out in one write, so the client may receive them together and has to
            // split them by their headers.
            sim.SendBytes(Channel::Info, quotesim::FrameBytes(f0, first) + quotesim::FrameBytes(f, second), client);
        });
    TMarketData* stocks = GetMarket(1);
    ASSERT_NE(stocks->finance, nullptr);
    EXPECT_EQ(client_.DownloadFinanceTable(1), 0);

    auto requests = sim_.Requests(Channel::Info);
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    ASSERT_EQ(body.size(), 9u);
    EXPECT_EQ(body[0], 1);
    uint16_t id;
    uint32_t date;
    // The fields lie at the odd offsets 1 and 3, so they are copied out instead of being read
    // through a cast pointer.
    memcpy(&id, body.data() + 1, 2);
    memcpy(&date, body.data() + 3, 4);
    EXPECT_EQ(id, 1000);
    EXPECT_EQ(date, stocks->sessionDate.ToPacked().Value());

    // Nine values are 36 bytes, one value more than the server sends for a record.
    int32_t values[9];
    memcpy(values, &stocks->finance[0], sizeof values);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[7], 17);
    memcpy(values, &stocks->finance[1], sizeof values);
    EXPECT_EQ(values[0], 20);
    EXPECT_EQ(values[8], 0);  // the ninth value is not the server's
}

TEST_F(BlockingDownloads, FinanceTableEndsAtAnotherReplyAndFailsOnAClosedStream) {
    // A reply of another type ends the download.
    sim_.OnRequest(Channel::Info, kFrameFinance,
                   [](quotesim::QuoteSim& sim, Channel channel, int client, const quotesim::Frame&) {
                       sim.SendReply(channel, kFrameVersionCheck, U32Bytes(1), false, client);
                   });
    EXPECT_EQ(client_.DownloadFinanceTable(1), 0);
    // This step comes last because it closes the connection that both downloads share.
    sim_.OnRequest(
        Channel::Info, kFrameFinance,
        [](quotesim::QuoteSim& sim, Channel channel, int, const quotesim::Frame&) { sim.CloseClients(channel); });
    EXPECT_EQ(client_.DownloadFinanceTable(1), -1);
}

// The result is 0 when nothing is to be done, 1 when the updater was started and 2 when it is
// needed but absent.
TEST_F(BlockingDownloads, VersionCheckStartsTheUpdaterOnlyForANewerServerVersion) {
    struct Case {
        const char* what;
        const char* localVersion;  // null: no version file
        uint32_t serverVersion;
        bool updaterPresent;
        int result;
    };
    const std::vector<Case> cases = {{"newer on the server", "1234", 1235, true, 1},
                                     {"same version", "1234", 1234, true, 0},
                                     {"no version file", nullptr, 1, true, 1},
                                     {"updater missing", "1234", 1235, false, 2}};
    const std::string program = markets_.Tree().Program();
    for (const Case& c : cases) {
        // Without this, the third case would pass on the marker left by the first, and the last
        // case would still find an updater.
        remove((program + "/version.txt").c_str());
        remove((program + "/DAVor").c_str());
        remove((program + "/updater-ran").c_str());
        if (c.localVersion) markets_.Tree().WriteFile("vexa/program/version.txt", c.localVersion);
        if (c.updaterPresent) {
            // The script writes its marker into its working directory, so the test also proves
            // that the updater is started in the program directory.
            markets_.Tree().WriteFile("vexa/program/DAVor", "#!/bin/sh\necho \"$@\" > updater-ran\n");
            chmod((program + "/DAVor").c_str(), 0755);
        }
        AnswerVersion(c.serverVersion);
        EXPECT_EQ(client_.CheckVersion(), c.result) << c.what;
        if (c.result == 1) {
            // The shell creates the file before echo fills it, so the file may be seen empty at
            // first; the second wait is for its content.
            ASSERT_TRUE(vxtest::PumpUntil([&] { return markets_.Tree().Exists("vexa/program/updater-ran"); }))
                << c.what;
            ASSERT_TRUE(vxtest::PumpUntil([&] {
                return markets_.Tree().ReadFile("vexa/program/updater-ran") == "-Silently -runbyvexa\n";
            })) << c.what;
        }
    }
}
