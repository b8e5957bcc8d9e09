// Saves of downloaded data killed half-way (a child process, SIGKILL at seeded points): the bar merge, the intraday
// trend and the login result leave the old file or the new one, never a torn one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/login_result.h"
#include "net/data_requests.h"
#include "net/normal_clnt.h"
#include "testing/crash_saves.h"
#include "tests/net/history_fixture.h"

namespace {

constexpr int kRounds = 30;
constexpr int kBars = 6000;

// The client's reply handlers, as one packet of a one-packet reply reaches them.
struct SavingClient : TNormalClnt {
    SavingClient() { header_.packetCount = 1; }
    using TNormalClnt::ReplyTrend;
    using TNormalClnt::SaveLoginResult;
};

// Bar n of a run of ten-hour days from 2 January.
std::string ReplyBar(uint32_t n, int32_t close) {
    std::string r(46, '\0');
    const uint32_t time = PackedDateTime::Make(2026, 1, 2 + n / 600, 9 + n % 600 / 60, n % 60).Value();
    memcpy(&r[2], &time, 4);
    memcpy(&r[6], &close, 4);
    return r;
}

class SavesKilledHalfWay : public nettest::MarketsFixture {};

}  // namespace

TEST_F(SavesKilledHalfWay, BarMergeLeavesTheOldBarsOrTheMerged) {
    // The same bars each time with another close: every merge gives one of two whole files, large enough that a
    // write of it is cut short by a kill.
    std::string replies[2];
    for (int v = 0; v < 2; ++v)
        for (uint32_t n = 0; n < kBars; ++n) replies[v] += ReplyBar(n, 100 + v);
    const std::string path = CopperPath("min1/cu2601.m12");
    WriteCopper("min1/cu2601.m12", "");
    std::string files[2];
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(MergeBarReply(path.c_str(), replies[v].data(), kBars, 1, 0));
        files[v] = CopperFile("min1/cu2601.m12");
    }
    auto failures = vxtest::KillDuringSaves(
        path, kRounds, 1, [&](uint32_t save) { MergeBarReply(path.c_str(), replies[save % 2].data(), kBars, 1, 0); },
        [&](const std::string& bytes) { return bytes == files[0] || bytes == files[1]; });
    EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(SavesKilledHalfWay, IntradayTrendLeavesWholePointsUnderItsHeader) {
    // A first packet keeps all stored points but the last and adds 200: whole files hold 200 + 199k points.
    std::string body(50, '\0');
    const uint16_t market = 2100;
    memcpy(&body[0], &market, 2);
    strcpy(&body[2], "cu2601");
    for (int i = 0; i < 200; ++i) {
        std::string record(44, '\0');
        const int32_t price = 3000 + i;
        memcpy(&record[0], &price, 4);
        body += record;
    }
    const std::string path = CopperPath("trend/cu2601.tr4");
    SavingClient client;
    client.ReplyTrend(body.data(), int(body.size()), true, true);
    const std::string header = CopperFile("trend/cu2601.tr4").substr(0, sizeof(TrendFileHeader));
    auto whole = [&](const std::string& bytes) {
        if (bytes.compare(0, header.size(), header) != 0 || (bytes.size() - header.size()) % sizeof(TrendPoint))
            return false;
        const size_t points = (bytes.size() - header.size()) / sizeof(TrendPoint);
        return points >= 200 && (points - 200) % 199 == 0;
    };
    ASSERT_TRUE(whole(CopperFile("trend/cu2601.tr4")));
    auto failures = vxtest::KillDuringSaves(
        path, kRounds, 2, [&](uint32_t) { client.ReplyTrend(body.data(), int(body.size()), true, true); }, whole);
    EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(SavesKilledHalfWay, LoginResultLeavesTheOldRightsOrTheNew) {
    LoginResult results[2];
    for (int v = 0; v < 2; ++v) memset(&results[v], 'a' + v, sizeof results[v]);
    const std::string path = markets_.Tree().Cfg() + "/dsinfo.dat";
    SavingClient client;
    client.SaveLoginResult(results[0]);
    auto failures = vxtest::KillDuringSaves(
        path, kRounds, 3, [&](uint32_t save) { client.SaveLoginResult(results[save % 2]); },
        [&](const std::string& bytes) {
            return bytes == std::string(sizeof(LoginResult), 'a') || bytes == std::string(sizeof(LoginResult), 'b');
        });
    EXPECT_TRUE(failures.empty()) << failures.front();
}
