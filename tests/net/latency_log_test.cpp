// The quote handlers' text log and latency log: the "/latency" switch decided once per kind, the CSV rows of the
// book-level kinds, the in-memory measurements of kinds 5 and 6 and their save, which replaces the day's file.
#include "net/latency_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/real_clnt.h"
#include "net/real_records.h"
#include "testing/harness.h"
#include "tests/shared/table_fixture.h"
#include "win32/layer.h"
#include "win32/systime.h"

namespace {

// Per kind: body size, offsets of the total volume, the code, the best bid and the best ask.
struct Layout {
    // Body() indexes the table with kind - 1, so the rows must stay in order from kind 1 without
    // gaps.
    int kind;
    size_t size, volume, code, bid, ask;
};
// A price and its volume take 8 bytes, so the gap from bid to ask gives the pairs per side: kind 2
// has (107 - 67) / 8 = 5, and its size is 67 + 2 * 40 = 147. In kinds 5 and 6 everything from the
// total volume on sits 4 bytes later.
const std::vector<Layout> kLayouts = {
    {1, 83, 18, 42, 67, 75},  {2, 147, 18, 42, 67, 107}, {3, 227, 18, 42, 67, 147},
    {4, 115, 18, 42, 67, 91}, {5, 87, 22, 46, 71, 79},   {6, 151, 22, 46, 71, 111},
};

// The defaults suit the latency row, which reads the ask as a time and the ask volume as
// milliseconds: 93015 with 250 becomes 09, 30, 15, 250.
struct Quote {
    std::string code = "GOTZ";
    int32_t last = 381250;
    double volume = 12345.0;
    uint32_t bid = 3812, ask = 93015;
    int32_t bidVolume = 7;
    uint32_t askVolume = 250;
};

std::vector<uint8_t> Body(int kind, const Quote& q) {
    const Layout& l = kLayouts[kind - 1];
    // The zero fill also ends the code, which is copied below without a terminator.
    std::vector<uint8_t> b(l.size, 0);
    uint16_t market = 7000;
    memcpy(&b[0], &market, 2);
    memcpy(&b[14], &q.last, 4);
    memcpy(&b[l.volume], &q.volume, 8);
    memcpy(&b[l.code], q.code.data(), q.code.size());
    memcpy(&b[l.bid], &q.bid, 4);
    memcpy(&b[l.bid + 4], &q.bidVolume, 4);
    memcpy(&b[l.ask], &q.ask, 4);
    memcpy(&b[l.ask + 4], &q.askVolume, 4);
    return b;
}

// The command line and LatencySwitch are process-wide, so each test starts with undecided switches
// and an empty log, and the destructor puts the saved values back.
class LatencyLogTest : public testing::Test {
  protected:
    LatencyLogTest()
        : tree_({[] {
              vxtest::MarketSetup m;
              m.id = 7000;
              m.folder = "gold";
              return m;
          }()}) {
        tree_.NameTable("gold", {{"GOTZ", "测试金"}, {"AU2406", "黄金2406"}});
        savedCommandLine_ = VxCommandLine();
        memcpy(savedSwitch_, LatencySwitch, sizeof savedSwitch_);
        // -1 means undecided: the next matching record of that kind looks at the command line.
        for (int& s : LatencySwitch) s = -1;
        ClearLatencyLog();
    }
    // ASSERT_TRUE returns from its function, which a constructor does not allow, so the tree is
    // initialised here.
    void SetUp() override { ASSERT_TRUE(tree_.Init()); }
    ~LatencyLogTest() override {
        VxSetCommandLine(savedCommandLine_);
        memcpy(LatencySwitch, savedSwitch_, sizeof savedSwitch_);
        ClearLatencyLog();
    }

    // The record as the client hands it over: its own settings, market 0 of the table.
    void Feed(int kind, const Quote& q = Quote(), const char* logCode = "", int16_t testMarket = 7000) {
        std::vector<uint8_t> b = Body(kind, q);
        LogQuoteRecord(logCode, testMarket, "GOTZ", kind, b.data(), b.size(), 0);
    }
    std::string Program(const std::string& name) const { return "vexa/program/" + name; }
    std::string Read(const std::string& name) const { return tree_.Tree().ReadFile(Program(name)); }
    bool Exists(const std::string& name) const { return tree_.Tree().Exists(Program(name)); }

    vxtest::TestClock clock_{2024, 3, 12, 9, 30, 16};
    vxtest::MarketTree tree_;
    std::string savedCommandLine_;
    int savedSwitch_[6];
};

TEST_F(LatencyLogTest, TextLogWritesTheLogCodesRecordsOnly) {
    Quote q;
    q.code = "AU2406";
    q.last = -5;
    Feed(1, q, "AU2406");
    Feed(5, q, "AU2406");
    Feed(1, Quote(), "AU2406");  // another instrument
    // The tick count can be read after the records because the test clock stands still until
    // advanced.
    std::string tick = std::to_string(GetTickCount());
    std::string line = "<09:30:16:000> -5 12345 " + tick + "\r\n";
    EXPECT_EQ(Read("AU2406-20240312.txt"), line + line);
}

TEST_F(LatencyLogTest, TextLogNeedsALogCode) {
    Quote q;
    // The record's code equals the empty log code, so a comparison of codes alone would let it
    // through.
    q.code = "";
    Feed(1, q, "");
    EXPECT_FALSE(Exists("-20240312.txt"));
}

TEST_F(LatencyLogTest, TextLogRefusesALogCodeThatLeavesTheFolder) {
    Quote q;
    q.code = "../AU";
    Feed(1, q, "../AU");
    // Joined to vexa/program, the log code would lead one folder up, to this path.
    EXPECT_FALSE(tree_.Tree().Exists("vexa/AU-20240312.txt"));
}

TEST_F(LatencyLogTest, BookKindsAppendOneRowEachWithTheAskAsExchangeTime) {
    VxSetCommandLine("/latency");
    for (int kind = 1; kind <= 4; ++kind) Feed(kind);
    std::string row = "09, 30, 16, 000, 3812, 0007, 09, 30, 15, 250\r\n";
    EXPECT_EQ(Read("Lt20240312.csv"), row + row + row + row);
    EXPECT_TRUE(LatencyLog.empty());
}

TEST_F(LatencyLogTest, WithoutTheSwitchNothingIsLoggedAndTheKindStaysOff) {
    VxSetCommandLine("vexan /d 0");
    Feed(1);
    Feed(5);
    // Kinds 1 and 5 were decided by their first record, so the later command line no longer
    // reaches them.
    VxSetCommandLine("vexan /latency");
    Feed(1);
    Feed(5);
    EXPECT_FALSE(Exists("Lt20240312.csv"));
    EXPECT_TRUE(LatencyLog.empty());
    Feed(2);  // first seen now
    EXPECT_TRUE(Exists("Lt20240312.csv"));
}

TEST_F(LatencyLogTest, SwitchInsideALongerArgumentCounts) {
    VxSetCommandLine("vexan C:/x/latency/y.ini/latency2");
    Feed(6);
    EXPECT_EQ(LatencyLog.size(), 1u);
}

TEST_F(LatencyLogTest, OnlyTheTestInstrumentOfTheTestMarketDecidesTheSwitch) {
    VxSetCommandLine("/latency");
    Quote other;
    other.code = "AU2406";
    Feed(1, other);
    // The record carries market 7000, so a test market of 7001 does not match.
    Feed(1, Quote(), "", 7001);
    EXPECT_EQ(LatencySwitch[0], -1);
    EXPECT_FALSE(Exists("Lt20240312.csv"));
}

TEST_F(LatencyLogTest, ShortRecordIsNotRead) {
    VxSetCommandLine("/latency");
    std::vector<uint8_t> b = Body(5, Quote());
    // Both codes match and the record is one byte short of 87, so its length alone must stop the
    // text log and the switch decision.
    LogQuoteRecord("GOTZ", 7000, "GOTZ", 5, b.data(), b.size() - 1, 0);
    EXPECT_TRUE(LatencyLog.empty());
    EXPECT_EQ(LatencySwitch[4], -1);
    EXPECT_FALSE(Exists("GOTZ-20240312.txt"));
}

TEST_F(LatencyLogTest, SavingTwiceReplacesTheFileWithTheLog) {
    VxSetCommandLine("/latency");
    Quote q;
    q.ask = 211500;
    q.askVolume = 9;
    Feed(5, q);
    // 1234 ms move the local time from 09:30:16.000 to 09:30:17.234.
    clock_.Advance(1234);
    Feed(6, q);
    WriteLatencyCsv();
    std::string first = "09, 30, 16, 000, 3812, 0007, 21, 15, 00, 009\r\n";
    std::string second = "09, 30, 17, 234, 3812, 0007, 21, 15, 00, 009\r\n";
    EXPECT_EQ(Read("Lt20240312.csv"), first + second);

    Feed(1);  // appends to the same file in between
    Feed(6, q);
    WriteLatencyCsv();
    // The save rewrites the file from memory, which drops the row kind 1 appended. The log is kept
    // after a save, so the earlier two rows come again.
    EXPECT_EQ(Read("Lt20240312.csv"), first + second + second);
    EXPECT_EQ(LatencyLog.size(), 3u);
}

TEST_F(LatencyLogTest, ClearingThenSavingWritesAnEmptyFile) {
    VxSetCommandLine("/latency");
    Feed(5);
    WriteLatencyCsv();
    ClearLatencyLog();
    // An empty log still replaces the file, so the row of the first save is gone.
    WriteLatencyCsv();
    EXPECT_TRUE(Exists("Lt20240312.csv"));
    EXPECT_EQ(Read("Lt20240312.csv"), "");
}

TEST_F(LatencyLogTest, QuoteHandlerLogsWithTheClientsSettings) {
    VxSetCommandLine("/latency");
    TRealDataClnt client;  // [Log] defaults: test market 7000, test code "GOTZ"
    std::vector<uint8_t> b = Body(6, Quote());
    // The handler gets no length and returns the size of the body it consumed, 151 for kind 6.
    EXPECT_EQ(OnQuoteRecord(&client, 6, reinterpret_cast<const char*>(b.data())), 151);
    EXPECT_EQ(LatencyLog.size(), 1u);
}

}  // namespace
