// The market definitions dist/ ships: mkinfo.cfg is what the generator makes of the synthetic market, a client that
// downloads the simulator's market information writes the same bytes, and every market has its trading calendar.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "marketdata/market_info.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "tests/shared/table_fixture.h"
#include "tools/marketgen/market_table.h"
#include "tools/quotesim/quote_sim.h"

namespace {

// Opens the file in binary mode so its bytes compare exactly with generated ones. A file that
// can't be opened gives an empty string, not an error, so callers find out from the size, the load
// or the comparison.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(vxtest::ProjectRoot() + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char kStale[] = "dist/cfg/mkinfo.cfg is stale: rebuild it with `mkinfogen dist/cfg/mkinfo.cfg`";

TEST(ShippedMarkets, TableIsTheGeneratorsOutputForAnySeedAndDate) {
    const std::string shipped = ReadSource("dist/cfg/mkinfo.cfg");
    // An assertion, so a missing or cut-off file stops here with its size reported before any
    // bytes are compared.
    ASSERT_EQ(shipped.size(), kMarketTableFileSize);
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both binary tables on a
    // mismatch; the rebuild hint is the useful output.
    EXPECT_TRUE(shipped == marketgen::MarketTableFile(marketgen::SyntheticMarket(20260105, 20260105))) << kStale;
    // The table holds no prices or contract months, so one shipped file serves every simulator run.
    EXPECT_TRUE(shipped == marketgen::MarketTableFile(marketgen::SyntheticMarket(99, 20271130))) << kStale;
}

TEST(ShippedMarkets, ClientDownloadingTheSimulatorsMarketInformationWritesTheShippedTable) {
    vxtest::MarketTree tree{{}};
    ESockWnd::CreateShared();
    {
        // The inner block destroys the client, then the simulator, before DeleteShared runs below.
        quotesim::QuoteSim sim;
        ASSERT_TRUE(sim.Start());
        TNormalClnt client;
        ASSERT_TRUE(client.Create());
        ASSERT_EQ(client.ConnectVia("127.0.0.1", sim.Port(quotesim::Channel::Info)), kPathOpen);
        // The download has to come before the next check, since it writes the table that check
        // reads from the temporary tree.
        EXPECT_EQ(client.DownloadMarketInfo(), int(sim.Market().Markets().size()));
        EXPECT_TRUE(tree.Tree().ReadFile("vexa/cfg/mkinfo.cfg") == ReadSource("dist/cfg/mkinfo.cfg")) << kStale;
    }
    ESockWnd::DeleteShared();
}

TEST(ShippedMarkets, CrudeOilTradesThroughTheNightPastMidnight) {
    const std::string shipped = ReadSource("dist/cfg/mkinfo.cfg");
    // Loading fills the global MarketDefinitions and MarketCount, which the rest of the test
    // reads.
    ASSERT_TRUE(MarketTableLoadFrom(reinterpret_cast<const uint8_t*>(shipped.data()), shipped.size()));
    int position = -1;
    for (int m = 0; m < MarketCount; ++m)
        if (MarketDefinitions[m].id == 2400) position = m;
    // Position stays -1 when no market has the id, so this must stop the test before the array is
    // indexed.
    ASSERT_GE(position, 0);
    const MKTINFO& info = MarketDefinitions[position];
    EXPECT_EQ(int(info.openMinute), 21 * 60);
    // Minutes keep counting past midnight instead of wrapping to 0: 02:30 is held as 26 * 60 + 30
    // = 1590, so a close of 1440 or more lies on the next calendar day.
    EXPECT_GE(int(info.closeMinute), 1440);  // a night market
    const VARIETYINFO& oil = info.varieties[0];
    ASSERT_EQ(int(oil.sessionCount), 4);
    EXPECT_EQ(int(oil.sessionStart[0]), 21 * 60);
    EXPECT_EQ(int(oil.sessionEnd[0]), 26 * 60 + 30);
    // Sessions stand in trading order, not by clock minute: the night's 1260 to 1590 comes first,
    // then the morning's 540. Code that walks them can't assume rising starts.
    EXPECT_EQ(int(oil.sessionStart[1]), 9 * 60);
}

TEST(ShippedMarkets, EveryMarketHasItsFolderVarietiesAndTradingCalendar) {
    const std::string shipped = ReadSource("dist/cfg/mkinfo.cfg");
    ASSERT_TRUE(MarketTableLoadFrom(reinterpret_cast<const uint8_t*>(shipped.data()), shipped.size()));
    const std::string holidays = ReadSource("dist/cfg/holiday.ini");
    const marketgen::SyntheticMarket market(1, 20260105);
    // The loop uses one index for both lists, so the counts must agree first; the table must also
    // keep the generator's market order.
    ASSERT_EQ(size_t(MarketCount), market.Markets().size());
    for (int m = 0; m < MarketCount; ++m) {
        const MKTINFO& info = MarketDefinitions[m];
        const marketgen::MarketDef& def = market.Markets()[size_t(m)];
        SCOPED_TRACE(def.folder);
        EXPECT_EQ(int(info.id), int(def.id));
        EXPECT_STREQ(info.folder, def.folder.c_str());
        // The table reserves 100 places beyond the generated instruments, so 40 instruments would
        // need a capacity of 140.
        EXPECT_EQ(size_t(info.capacity), def.instruments.size() + 100);
        // Loaded times are minutes of the extended clock, each variety in its own sessions.
        EXPECT_EQ(int(info.openMinute), def.open / 100 * 60 + def.open % 100);
        // The generator writes times as hhmm and the table holds minutes: 2630 becomes 26 * 60 +
        // 30 = 1590.
        EXPECT_EQ(int(info.closeMinute), def.close / 100 * 60 + def.close % 100);
        ASSERT_EQ(size_t(info.varietyCount), def.varieties.size());
        for (size_t v = 0; v < def.varieties.size(); ++v) {
            EXPECT_EQ(int(info.varieties[v].kind), int(def.varieties[v].kind));
            // Asserted, because the loop below indexes the loaded session arrays by the
            // generator's count.
            ASSERT_EQ(size_t(info.varieties[v].sessionCount), def.varieties[v].sessions.size());
            for (size_t k = 0; k < def.varieties[v].sessions.size(); ++k) {
                const auto [start, end] = def.varieties[v].sessions[k];
                EXPECT_EQ(int(info.varieties[v].sessionStart[k]), start / 100 * 60 + start % 100);
                EXPECT_EQ(int(info.varieties[v].sessionEnd[k]), end / 100 * 60 + end % 100);
            }
            // The lookup must lead back to the same index, which also fails if two varieties of
            // one market share a code.
            EXPECT_EQ(FindVarietyByCode(m, def.varieties[v].code.c_str()), int(v));
        }
        // Looks for the section heading of 2025 alone; the dates listed under it aren't examined.
        EXPECT_NE(holidays.find("[" + def.folder + "-2025]"), std::string::npos) << "no holidays for " << def.folder;
    }
}

}  // namespace

namespace {

// The foreign-futures contracts the simulator lists, on any date of the shipped years, have their price conversion
// in forfur.ini with a currency that forex.ini rates; the spot market trades a spot variety.
TEST(ShippedMarkets, ForeignFuturesConvertAndTheSpotMarketTradesSpot) {
    const std::string conversions = ReadSource("dist/cfg/forfur.ini");
    ASSERT_NE(ReadSource("dist/cfg/forex.ini").find("USD="), std::string::npos);
    bool foreign = false, spot = false;
    // Several dates are tried because the contracts listed, and so the codes looked up, depend on
    // the date.
    for (int date : {20260105, 20271130, 20290601}) {
        const marketgen::SyntheticMarket market(7, date);
        for (const marketgen::MarketDef& def : market.Markets()) {
            if (def.kind == marketgen::MarketKind::ForeignFutures) {
                foreign = true;
                // The newline and equals sign around the code make it match a whole key: a code
                // "AB" isn't found in a line "XAB=". The key therefore needs a line before it in
                // the file.
                for (const marketgen::InstrumentDef& i : def.instruments)
                    EXPECT_NE(conversions.find("\n" + i.code + "="), std::string::npos) << i.code << " " << date;
            }
            if (def.kind == marketgen::MarketKind::Spot) {
                spot = true;
                EXPECT_EQ(int(def.varieties[0].kind), int(marketgen::kVarietySpot));
                EXPECT_FALSE(def.instruments.empty());
            }
        }
    }
    // Without these two flags the test would pass with no such market generated, since the checks
    // above would never run.
    EXPECT_TRUE(foreign);
    EXPECT_TRUE(spot);
}

}  // namespace
