// The tradable-contract list of the contracts reply: the contracts the quote side knows, with the account's
// defaults, loaded sorted at the list's end with their product groups; each failure closes the session and leaves
// no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/shared/table_fixture.h"
#include "tests/shared/trade_account.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "tests/trading/event_fixture.h"
#include "core/login_result.h"
#include "marketdata/quote_record.h"
#include "trading/condition_orders.h"
#include "trading/order_scripts.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/stop_monitor.h"
#include "trading/trade_lists.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_stores.h"

namespace {

using namespace eventtest;

// Feeds contract records to the trading area as broker events and checks the tables that come out.
// Records gather in a temporary file until a null record ends the list; then the known ones are
// sorted, given the account's defaults and grouped by product, and the order query follows. A
// failed list closes the session instead. The later tests renew a market's code table after the
// load, which changes the quote index behind a code, and check that contracts, positions and
// condition orders move to the new index together.
vxtest::MarketSetup Futures(int16_t id, const std::string& folder) {
    vxtest::MarketSetup m;
    m.id = id;
    m.kind = 1;
    m.folder = folder;
    return m;
}

// The trading codes of a market's instruments, 21 bytes each, in name-table order.
std::string TradingCodes(const std::vector<std::string>& codes) {
    std::string bytes;
    for (const std::string& c : codes) {
        // Zero-filled and fixed at 21 bytes, so code number i starts at i * 21. A code of 21
        // characters or more fills its field and leaves no zero at the end.
        std::string field(21, '\0');
        memcpy(&field[0], c.data(), std::min<size_t>(c.size(), 21));
        bytes += field;
    }
    return bytes;
}

// Kind 0 sets it apart from the futures markets of kind 1. It stands third in the fixture, so
// index 2 is a market whose renewal must leave the contracts alone.
vxtest::MarketSetup Stocks() {
    vxtest::MarketSetup m;
    m.id = 1000;
    m.kind = 0;
    m.folder = "sh";
    return m;
}

// Builds a tradable record with a tick of 0.5 unless told otherwise. The record is cleared first
// so that fields not set here read as zero.
CVexaInstrumentField Instrument(const char* code, const char* exchange, int multiple = 5, int tradable = 1) {
    CVexaInstrumentField r;
    memset(&r, 0, sizeof r);
    snprintf(r.code, sizeof r.code, "%s", code);
    snprintf(r.exchangeId, sizeof r.exchangeId, "%s", exchange);
    r.contractMultiple = multiple;
    r.priceTick = 0.5;
    r.tradable = tradable;
    return r;
}

// The session's close, the login page's stages and the contract boxes as the contracts' events reach the frame.
struct ContractSteps : vxtest::UnseenEventsView {
    bool closed = false;
    std::vector<int> stages;
    std::vector<std::string> boxes;
    void CloseTrading() override { closed = true; }
    void InitTradePanel(int stage) override { stages.push_back(stage); }
    void FillContractBoxes(const std::vector<std::string>& codes) override { boxes = codes; }
};

// Owns two futures markets and a stock market, a scripted broker library and the area under test.
// Tests send records with Send and finish with End, then read the tables, the frame's labels and
// the library's journal.
class ContractListing : public ::testing::Test {
  protected:
    // The order sets the market indices: shfe 0, dce 1, stocks 2. The expected quote contracts
    // such as "1.0" and the sorted order of the table rest on it.
    ContractListing() : markets_({Futures(2000, "shfe"), Futures(2100, "dce"), Stocks()}) {
        markets_.NameTable("shfe", {{"cu2601", "沪铜2601"}, {"cu2605", "沪铜2605"}});
        markets_.NameTable("dce", {{"m2601", "豆粕2601"}});
        // These codes must follow the order of the name table above, since a contract is found by
        // code here and then addressed by its index in the market.
        markets_.DataFile("shfe/nametble.vx", TradingCodes({"cu2601", "cu2605"}));
        markets_.DataFile("dce/nametble.vx", TradingCodes({"m2601"}));
        markets_.Tree().WriteFile("vexa/cfg/usersetting.ini", "[Parameter]\r\nSelectContractTwice=1\r\n");
        EXPECT_TRUE(markets_.Init());
        // The library's state is global. It is reset before the functions are bound so that a
        // journal, an account or blocks from an earlier test do not count in this one.
        Lib() = Library{};
        BindFake();
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        // Writing a file creates the account's folder, which has to exist before Contract.dat can
        // be written there.
        markets_.Tree().WriteFile("VexaUser/8001/.keep", "");
        frame_.events = &steps_;
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
        S().TradingPage = TradingPage::LoginComplete;
    }
    // The area goes first, while the library is still bound. Blocks still listed after that were
    // not taken over, and they are freed here so that a failing test does not leak them.
    ~ContractListing() override {
        area_.reset();
        TraderApi = {};
        strcpy(UserPath, savedUserPath_);
        for (void* b : Lib().blocks) free(b);
        Lib().blocks.clear();
    }
    TradeSession& S() { return area_->Events().Session(); }
    vxtest::ShownLabels& Shown() { return frame_.Labels(); }
    // The low word 8 names the contracts event, and a high word of 0 says it succeeded. The record
    // travels as a pointer in the event's value; a value of 0, as in End, closes the list.
    void Send(const CVexaInstrumentField& r) { area_->OnTradeEvent(MAKEWPARAM(8, 0), Record(r)); }
    void End() { area_->OnTradeEvent(MAKEWPARAM(8, 0), 0); }
    bool TempFileExists() const { return markets_.Tree().Exists("VexaUser/8001/Contract.dat"); }
    const EArray<CContractInfo>& Table() { return area_->Stores().contracts; }

    vxtest::MarketTree markets_;
    ContractSteps steps_;
    Frame frame_;
    Boxes boxes_;
    std::unique_ptr<TradeArea> area_;
    char savedUserPath_[260] = {};
};

TEST_F(ContractListing, KnownContractsAreLoadedSortedWithTheAccountsDefaultsAndTheLoginGoesOn) {
    CContractInfo m;
    memset(&m, 0, sizeof m);
    snprintf(m.code, sizeof m.code, "m2601");
    const std::string key = ContractSettingKey(m);
    // The three numbers are stop, profit and trailing distance in ticks. For buys "0,5,3" has no
    // stop, so the trail of 3 is dropped and 0,5,0 remains; for sells "4,0,2" keeps its trail of
    // 2.
    markets_.Tree().WriteFile("VexaUser/8001/Consign.ini", "[DefVol]\r\n" + key + "=3\r\n[AutoBuyStop]\r\n" + key +
                                                               "=0,5,3\r\n[AutoSellStop]\r\n" + key + "=4,0,2\r\n");
    Send(Instrument("m2601", "DCE", 10));
    Send(Instrument("zz9999", "XX"));          // no quote contract: kept, not tradable here
    Send(Instrument("cu2605", "SHFE", 5, 0));  // 0 at 88: ignored
    Send(Instrument("cu2601", "SHFE"));
    EXPECT_EQ(Shown().login, "更新商品列表...2");
    EXPECT_TRUE(TempFileExists());
    // Three of the four records are held: the untradable cu2605 is gone, while zz9999 stays
    // although no market knows it. It is kept past the end of the list, as a renewed code table
    // may make it known.
    EXPECT_EQ(area_->Events().Contracts().Loading().size(), 3u);
    End();
    EXPECT_FALSE(TempFileExists());
    EXPECT_TRUE(area_->Events().Contracts().Loading().empty());
    EXPECT_EQ(area_->Events().Contracts().Kept().size(), 3u);
    ASSERT_EQ(Table().GetCount(), 2);
    EXPECT_STREQ(Table().GetItems()[0].code, "cu2601") << "by quote contract: shfe before dce";
    const CContractInfo& meal = Table().GetItems()[1];
    EXPECT_STREQ(meal.code, "m2601");
    EXPECT_STREQ(meal.exchangeId, "DCE");
    EXPECT_EQ(meal.contractMultiple, 10);
    EXPECT_EQ(meal.DefVol, 3);
    // cu2601 has no entry in the file and so gets a default volume of 1.
    EXPECT_EQ(Table().GetItems()[0].DefVol, 1);
    EXPECT_EQ(meal.buyStopTicks, 0u);
    EXPECT_EQ(meal.buyProfitTicks, 5u);
    EXPECT_EQ(meal.buyTrailTicks, 0u) << "no floating stop without a stop-loss";
    EXPECT_EQ(meal.sellStopTicks, 4u);
    EXPECT_EQ(meal.sellTrailTicks, 2u);
    EXPECT_EQ(area_->Events().Contracts().BoxCodes(), (std::vector<std::string>{"cu2601", "m2601"}));
    EXPECT_EQ(S().TradingPage, TradingPage::OrdersAwaited);
    EXPECT_EQ(Lib().journal, std::vector<std::string>{"QueryOrder|1"});
    EXPECT_EQ(Shown().login, "正在查询当日委托...");
    // Each record was handed over as a block of memory. An empty list means the receiver gave them
    // back, the ignored and the unknown ones included.
    EXPECT_TRUE(Lib().blocks.empty());
}

// The copper contracts arrive with m2601 between them, so they form one group only because the
// table is sorted before the groups are made. First and last are table indices, both inclusive: 0
// to 1 and 2 to 2.
TEST_F(ContractListing, ConsecutiveContractsOfOneProductMakeOneGroup) {
    Send(Instrument("cu2601", "SHFE"));
    Send(Instrument("m2601", "DCE"));
    Send(Instrument("cu2605", "SHFE"));
    End();
    const EArray<ContractNameList>& groups = area_->Stores().productGroups;
    ASSERT_EQ(groups.GetCount(), 2);
    // Tests for a prefix: rfind from position 0 can match just at the start. The group's text may
    // go on after "cu".
    EXPECT_EQ(std::string(groups.GetItems()[0].group).rfind("cu", 0), 0u);
    EXPECT_EQ(groups.GetItems()[0].first, 0);
    EXPECT_EQ(groups.GetItems()[0].last, 1);
    EXPECT_EQ(groups.GetItems()[1].first, 2);
    EXPECT_EQ(groups.GetItems()[1].last, 2);
}

// The cases run one after another on the same area, so each also checks what the one before left
// behind. If the cu2601 of a failed list survived, the bare End of the "no contract" case would
// load it and succeed.
TEST_F(ContractListing, EachFailureClosesTheSessionWithItsTextAndLeavesNoTemporaryFile) {
    std::vector<int>& stages = steps_.stages;
    bool& closed = steps_.closed;
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* text;
    } cases[] = {
        {"failure event in the list",
         [&] {
             Send(Instrument("cu2601", "SHFE"));
             // The high word 1 reports a failure, and the value then points to a text instead of a
             // record. Without a text, as in the next case, a built-in message is shown.
             area_->OnTradeEvent(MAKEWPARAM(8, 1), Text("查询合约超时"));
         },
         "查询合约超时"},
        {"failure without a text",
         [&] {
             Send(Instrument("cu2601", "SHFE"));
             area_->OnTradeEvent(MAKEWPARAM(8, 1), 0);
         },
         "查询商品失败，系统内存不足。"},
        {"no contract", [&] { End(); }, "没有可以交易的商品。"},
        {"only unknown contracts",
         [&] {
             Send(Instrument("zz9999", "XX"));
             End();
         },
         "没有可以交易的商品。"},
        {"file cut short",
         [&] {
             Send(Instrument("cu2601", "SHFE"));
             Send(Instrument("m2601", "DCE"));
             // Shortens the temporary file behind the loader's back, after both contracts were
             // accepted. The end of the list must notice the missing bytes and not load a part of
             // the contracts.
             std::filesystem::resize_file(markets_.Tree().Root() + "/VexaUser/8001/Contract.dat", 96);
             End();
         },
         "写入临时文件失败。"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        closed = false;
        stages.clear();
        c.run();
        EXPECT_TRUE(closed);
        EXPECT_EQ(stages, std::vector<int>{0});
        EXPECT_EQ(Shown().login, c.text);
        EXPECT_FALSE(TempFileExists());
        EXPECT_TRUE(Lib().blocks.empty());
    }
    EXPECT_EQ(Table().GetCount(), 0);
}

// A quote contract as "market.instrument", or "none".
std::string Quote(uint32_t stkptr) {
    if (stkptr == kInvalidStkPtr) return "none";
    // The low byte is the market and the upper 16 bits the instrument, so instrument 2 of market 0
    // is 2 << 16 and prints as "0.2".
    return std::to_string(stkptr & 0xFF) + "." + std::to_string(stkptr >> 16);
}

TEST_F(ContractListing, ARenewedCodeTableRebuildsTheTableAndRemapsWhatTradesOnIt) {
    struct Case {
        const char* name;
        std::vector<std::string> shfe;  // the renewed code table of market 0
        int market;
        const char* investor;
        const char* table;      // code:quote, in table order
        const char* groups;     // first-last of each product group
        const char* positions;  // each line's quote contract
        const char* copper;     // cu2601's defaults: volume and buy stops
        const char* condition;  // a cu2601 condition order's quote contract; empty: nothing is rebuilt
    };
    // In the first case cu2601 moves from index 0 to 2, and cu2609, unknown when the list was
    // loaded, joins the table. In the second cu2605 is no longer listed, so its position keeps its
    // line but loses its quote. The last three cases must leave the tables as they were.
    const std::vector<Case> cases = {
        {"renumbered, a kept contract now known: three of one product make one group",
         {"cu2609", "cu2605", "cu2601"},
         0,
         "8001",
         "cu2609:0.0 cu2605:0.1 cu2601:0.2 m2601:1.0",
         "0-2 3-3",
         "0.2 0.1 1.0",
         "4 0,5,0",
         "0.2"},
        {"a contract the renewed table lacks drops out and its position loses its quote",
         {"cu2609", "cu2601"},
         0,
         "8001",
         "cu2609:0.0 cu2601:0.1 m2601:1.0",
         "0-1 2-2",
         "0.1 none 1.0",
         "4 0,5,0",
         "0.1"},
        {"not a futures market",
         {"cu2609", "cu2601"},
         2,
         "8001",
         "cu2601:0.0 cu2605:0.1 m2601:1.0",
         "0-1 2-2",
         "0.0 0.1 1.0",
         "1 0,0,0",
         ""},
        {"past the market table",
         {"cu2609", "cu2601"},
         7,
         "8001",
         "cu2601:0.0 cu2605:0.1 m2601:1.0",
         "0-1 2-2",
         "0.0 0.1 1.0",
         "1 0,0,0",
         ""},
        {"no trading login",
         {"cu2609", "cu2601"},
         0,
         "",
         "cu2601:0.0 cu2605:0.1 m2601:1.0",
         "0-1 2-2",
         "0.0 0.1 1.0",
         "1 0,0,0",
         ""},
    };
    // Renews market 0 as the quote side would: names and trading codes are both written in the
    // same new order, then read again. The trading tables do not follow until
    // ReloadContractDefaults is called.
    auto renew = [&](const std::vector<std::string>& codes) {
        std::vector<vxtest::InstrumentSetup> items;
        for (const std::string& c : codes) items.push_back({c, "沪铜" + c.substr(2)});
        markets_.NameTable("shfe", items);
        markets_.DataFile("shfe/nametble.vx", TradingCodes(codes));
        GetMarket(0)->LoadNameTable();
    };
    std::vector<std::string>& boxes = steps_.boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        renew({"cu2601", "cu2605"});
        // An empty settings file makes the list load with volume 1 and no stops. The real settings
        // are written after the list has ended, so "4 0,5,0" can only come from the rebuild.
        markets_.Tree().WriteFile("VexaUser/8001/Consign.ini", "");
        Lib().investor = "8001";
        area_->Stores().positions.Clear();
        Send(Instrument("m2601", "DCE"));
        Send(Instrument("cu2601", "SHFE"));
        Send(Instrument("cu2605", "SHFE"));
        Send(Instrument("cu2609", "SHFE"));  // not in the code table yet: kept, not tradable
        CVexaInstrumentField full = Instrument("", "SHFE");
        memset(full.code, 'x', sizeof full.code);  // a code filling its whole field
        Send(full);
        End();
        for (const char* code : {"cu2601", "cu2605", "m2601"}) {
            InvestorPosition_Lite p;
            memset(&p, 0, sizeof p);
            snprintf(p.code, sizeof p.code, "%s", code);
            // Taken from the code table before its renewal, so the position starts on the old
            // index and shows whether the rebuild moves it.
            p.stkptr = FuturesQuoteContract(code);
            area_->Stores().positions.Add(p);
        }
        CContractInfo copper;
        memset(&copper, 0, sizeof copper);
        snprintf(copper.code, sizeof copper.code, "cu2601");
        const std::string key = ContractSettingKey(copper);
        markets_.Tree().WriteFile("VexaUser/8001/Consign.ini",
                                  "[DefVol]\r\n" + key + "=4\r\n[AutoBuyStop]\r\n" + key + "=0,5,3\r\n");
        // The list's end fills the contract boxes in table order.
        EXPECT_EQ(boxes, (std::vector<std::string>{"cu2601", "cu2605", "m2601"}));
        boxes.clear();
        area_->Scripts().Conditions().SetCount(0);
        area_->Scripts().Conditions().Add(
            tradetest::ConditionLine("cu2601", '0', '0', 0, 71000, FuturesQuoteContract("cu2601")));
        renew(c.shfe);
        // Changed only now because the list above needed a logged-in account to load. An empty
        // account here stands for no trading login, and the renewal is then ignored.
        Lib().investor = c.investor;
        area_->ReloadContractDefaults(c.market);

        std::string table, groups, positions, copperDefaults;
        std::vector<std::string> codes;
        for (int i = 0; i < Table().GetCount(); ++i) {
            const CContractInfo& k = Table().GetItems()[i];
            table += std::string(i ? " " : "") + k.code + ":" + Quote(k.stkptr);
            codes.emplace_back(k.code);
            if (strcmp(k.code, "cu2601") == 0)
                copperDefaults = std::to_string(k.DefVol) + " " + std::to_string(k.buyStopTicks) + "," +
                                 std::to_string(k.buyProfitTicks) + "," + std::to_string(k.buyTrailTicks);
        }
        const EArray<ContractNameList>& g = area_->Stores().productGroups;
        for (int i = 0; i < g.GetCount(); ++i)
            groups +=
                (i ? " " : "") + std::to_string(g.GetItems()[i].first) + "-" + std::to_string(g.GetItems()[i].last);
        const EArray<InvestorPosition_Lite>& lines = area_->Stores().positions;
        for (int i = 0; i < lines.GetCount(); ++i) positions += (i ? " " : "") + Quote(lines.GetItems()[i].stkptr);
        EXPECT_EQ(table, c.table);
        EXPECT_EQ(area_->Events().Contracts().BoxCodes(), codes);
        // A rebuild fills the boxes again; a renewal it ignores leaves them alone.
        EXPECT_EQ(boxes, *c.condition ? codes : std::vector<std::string>{});
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(copperDefaults, c.copper);
        // Where nothing was rebuilt, the order must still stand on 0.0, the index cu2601 had when
        // the order was made.
        EXPECT_EQ(Quote(area_->Scripts().Conditions().GetItems()[0].stkptr), *c.condition ? c.condition : "0.0")
            << "a condition order follows its contract only when the table is rebuilt";
    }
}

// After a renewal renumbers the market, a position's profit on the list and a condition order's trigger follow
// their own contract's quotes, never those of the instrument now at the old index.
TEST_F(ContractListing, AfterARenumberingProfitAndTriggerFollowTheirOwnContract) {
    Lib().investor = "8001";
    markets_.Tree().WriteFile("VexaUser/8001/Consign.ini", "");
    Send(Instrument("cu2601", "SHFE"));
    Send(Instrument("cu2605", "SHFE"));
    End();
    const uint32_t before = FuturesQuoteContract("cu2601");
    ASSERT_EQ(Quote(before), "0.0");
    InvestorPosition_Lite p;
    memset(&p, 0, sizeof p);
    strcpy(p.code, "cu2601");
    p.direction = '2';
    p.hedgeFlag = '1';
    p.volume = 2;
    p.openAvgPrice = p.positionAvgPrice = 70000;
    p.stkptr = before;
    area_->Stores().positions.Add(p);
    // The list is built before the renumbering, so its row starts out tied to the old index and
    // has to be moved along with the position.
    area_->TradingLists().RebuildPositions();
    ConditionOrder o = tradetest::ConditionLine("cu2601", '1', '1', 0, 71000, before);  // last at or above
    o.priceKind = 2;
    o.orderPrice = 71000;
    area_->Scripts().Conditions().Add(o);
    S().AutoOrdersArmed = true;
    const uint8_t rights = FeatureRightBytes[0];
    // A condition order fires when the session is armed and bit 0x08 is set. Both are given here,
    // so that the missing firing on cu2605's quote below is due to the contract alone.
    FeatureRightBytes[0] = 0x08;

    // Overnight the two copper contracts swapped places.
    markets_.NameTable("shfe", {{"cu2605", "沪铜2605"}, {"cu2601", "沪铜2601"}});
    markets_.DataFile("shfe/nametble.vx", TradingCodes({"cu2605", "cu2601"}));
    GetMarket(0)->LoadNameTable();
    area_->ReloadContractDefaults(0);
    ASSERT_EQ(Quote(area_->Stores().positions.GetItems()[0].stkptr), "0.1");
    ASSERT_EQ(Quote(area_->Scripts().Conditions().GetItems()[0].stkptr), "0.1");

    const NAMEITEM* item = GetNameItem(STKPTR(0, 0, 1));
    ASSERT_NE(item, nullptr);
    // Quotes are whole numbers scaled by the instrument's divisor, with 1000 used when the divisor
    // is 0. At that scale 72000 becomes 72,000,000, which still fits 32 bits.
    const int32_t scale = int32_t(item->divisor ? item->divisor : 1000);
    QuoteRecord q;
    memset(&q, 0, sizeof q);
    q.last = 72000 * scale;
    q.prevClose = q.prevSettlement = 70000 * scale;
    // The profit shown before any quote arrives. It serves as the reference for the quote of the
    // other contract, which must leave the column unchanged.
    const std::string shown = area_->TradingLists().PositionRows()[0].columns[7];
    // cu2605, now at cu2601's old index, crosses the trigger: nothing moves.
    area_->Monitor().CheckStopOrders(STKPTR(0, 0, 0), q);
    EXPECT_EQ(area_->TradingLists().PositionRows()[0].columns[7], shown);
    EXPECT_EQ(frame_.conditionFirings, 0);
    EXPECT_EQ(area_->Scripts().Conditions().GetCount(), 1);
    // cu2601's own quote: the profit of two lots of five tonnes 2000 up, and the order fires.
    area_->Monitor().CheckStopOrders(STKPTR(0, 0, 1), q);
    // (72000 - 70000) * 2 lots * a multiple of 5 gives 20000. Only the start of the text is
    // compared, so decimals after it do not matter.
    EXPECT_EQ(area_->TradingLists().PositionRows()[0].columns[7].rfind("20000", 0), 0u)
        << area_->TradingLists().PositionRows()[0].columns[7];
    EXPECT_EQ(frame_.conditionFirings, 1);
    FeatureRightBytes[0] = rights;
    // Empties the step queue so that nothing left by the firing is still waiting when the area is
    // taken down.
    area_->Scripts().Queue().SetCount(0);
}

}  // namespace
