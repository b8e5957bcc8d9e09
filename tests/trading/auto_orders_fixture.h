// A trading area over one futures market with rb2510, a recording broker library, the account 8001's trade log and
// positions with stop lists: the ground of the stop monitor's, the quick operations' and the pending orders' tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/logger_library.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "tests/shared/table_fixture.h"
#include "tests/trading/trading_fixture.h"
#include "testing/harness.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/stop_orders.h"
#include "trading/trade_area.h"
#include "trading/order_scripts.h"
#include "trading/stop_monitor.h"
#include "trading/trade_events.h"
#include "trading/trade_log.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "tests/shared/trade_account.h"

namespace autotest {

// What the broker library was asked, and what it answers next.
struct Broker {
    std::vector<std::string> sent;   // "code dir offset volume price"
    std::vector<int> insertResults;  // taken in turn; 0 once used up
    // Read in step with insertResults: each queued result takes one text from here, even a queued
    // 0, whose text is then dropped. With this list empty, a nonzero result is given the text
    // "refused".
    std::vector<std::string> refusals;
    // The next order reference. It moves on accepted inserts alone, so after one refusal and one
    // success the success still gets reference 1.
    int next = 1;
    std::function<void()> onInsert;  // at each insert, before it answers
};
// A global because the API table holds plain function pointers, which cannot carry the fixture.
// SetUp points it at broker_ and TearDown clears it; Insert dereferences it unchecked, so it must
// not be called outside that span.
inline Broker* broker = nullptr;

// Answers the insert from the script in Broker. A buy-open of 2 at 3501 is noted as "rb2510@SHFE
// 00 2 3501.000", then onInsert runs, then the next queued result decides between a refusal with a
// text and a new reference.
inline int Insert(const char* code, const char* exchange, double price, int volume, char direction, char offset, char,
                  char, char* orderRef, char* message) {
    char text[160];
    snprintf(text, sizeof text, "%s@%s %c%c %d %.3f", code, exchange, direction, offset, volume, price);
    // Noted before the answer is chosen, so refused inserts appear in Sent() too, and onInsert
    // already finds its own request in the list.
    broker->sent.push_back(text);
    if (broker->onInsert) broker->onInsert();
    int result = 0;
    std::string refusal;
    if (!broker->insertResults.empty()) {
        result = broker->insertResults.front();
        broker->insertResults.erase(broker->insertResults.begin());
        refusal = broker->refusals.empty() ? "refused" : broker->refusals.front();
        if (!broker->refusals.empty()) broker->refusals.erase(broker->refusals.begin());
    }
    if (result != 0) {
        snprintf(message, 1024, "%s", refusal.c_str());
        return result;
    }
    snprintf(orderRef, 32, "%d", broker->next++);
    strcpy(message, "ok");
    return 0;
}

class AutoOrdersFixture : public ::testing::Test {
  protected:
    // Fills the market tree before Init, binds the broker before the area is built, and saves the
    // globals it overwrites so that TearDown can put them back. Tests start armed, on the
    // positions page, with an open log.
    void SetUp() override {
        shfe_.id = 2000;
        shfe_.folder = "shfe";
        shfe_.varieties = {{100, "RB", {{900, 1500}}}};
        market_ = std::make_unique<vxtest::MarketTree>(std::vector<vxtest::MarketSetup>{shfe_});
        market_->NameTable("shfe", {{"rb2510", "螺纹2510"}, {"rb2601", "螺纹2601"}});
        market_->Tree().WriteFile("vexa/cfg/holiday.ini", "");
        ASSERT_TRUE(market_->Init());
        ASSERT_NE(GetMarket(0)->extraCodes, nullptr);
        // The trading codes stand at the same indices as the names in NameTable, 0 for rb2510 and
        // 1 for rb2601. Rb(i) builds quote contracts from these indices, so the two orders must
        // agree.
        strcpy(GetMarket(0)->extraCodes[0], "rb2510");
        strcpy(GetMarket(0)->extraCodes[1], "rb2601");
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        broker = &broker_;
        TraderApi = {};
        TraderApi.OrderInsert = Insert;
        TraderApi.OrderAction = [](CVexaOrderField*, const char*) { return 0; };
        TraderApi.GetShortNameOfTradeSystem = [](char*) { return 1; };
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, "8001");
            return 0;
        };
        // The comparison is case-sensitive: "SHFE" gives 1, while "shfe" or another exchange gives
        // 0.
        TraderApi.ProcessCloseToday = [](const char* exchange) { return strcmp(exchange, "SHFE") == 0 ? 1 : 0; };
        TraderApi.GetTradeDate = [](char* day) {
            strcpy(day, "20240312");
            return 0;
        };
        tradingtest::Install(market_->Tree(), VX_DIZIDERE_SO, "dizidere.so");
        ASSERT_TRUE(LoadLoggerLibrary());
        frame_.events = &page_;
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
        ASSERT_EQ(area_->Log().Open("8001", 20240312), 1);
        AddContract("rb2510", "SHFE", 1, 0);
        // TradingOptions is global, so it is copied before the tests' values go in. With the price
        // offsets at 0, an order at the counter price goes out at the quoted price itself: ask
        // 3501 gives 3501.000.
        savedOptions_ = TradingOptions;
        TradingOptions.TimeOut = 5;
        TradingOptions.TimeOutS = 5;
        TradingOptions.PriceOffset = 0;
        TradingOptions.PriceOffsetS = 0;
        TradingOptions.PriceOffsetSSell = 0;
        TradingOptions.StopTrigger = 2;
        TradingOptions.StopTriggerP = 1;
        TradingOptions.StopTriggerMethodL = 0;
        TradingOptions.StopTriggerMethodP = 0;
        TradingOptions.StopLPrice = 0;
        TradingOptions.StopPPrice = 0;
        area_->Events().Session().TradingPage = TradingPage::Positions;
        area_->Events().Session().AutoOrdersArmed = true;
        savedRights_ = FeatureRightBytes[0];
        FeatureRightBytes[0] = 0x04 | 0x08;
    }
    // The stop lists are released first, while the positions that point to them still exist. The
    // area then goes before the API table, the broker pointer and the user path are reset, so its
    // destructor still finds them set.
    void TearDown() override {
        ReleasePositionStopOrders(area_->Stores().positions);
        FeatureRightBytes[0] = savedRights_;
        TradingOptions = savedOptions_;
        area_.reset();
        TraderApi = {};
        broker = nullptr;
        strcpy(UserPath, savedUserPath_);
    }

    STKPTR Rb(int i = 0) { return STKPTR(&GetMarket(0)->nameTable[i]); }
    // The instrument is an index into the market's name table and is not checked against the code.
    // A contract of another exchange can thus borrow a slot: m2601 of DCE with index 1 takes
    // rb2601's quotes.
    void AddContract(const char* code, const char* exchange, double tick, int instrument) {
        CContractInfo c;
        memset(&c, 0, sizeof c);
        strcpy(c.code, code);
        strcpy(c.exchangeId, exchange);
        c.priceTick = tick;
        c.contractMultiple = 10;
        c.stkptr = Rb(instrument).ToInt();
        area_->Stores().contracts.Add(c);
    }
    // A position line of rb2510 (index returned).
    int AddPosition(char direction, int volume, int frozen = 0, uint8_t kind = 0, const char* code = "rb2510",
                    int instrument = 0) {
        InvestorPosition_Lite p = tradetest::PositionLine(code, direction, volume, kind, '1', Rb(instrument).ToInt());
        p.frozenVolume = frozen;
        return area_->Stores().positions.Add(p);
    }
    // A condition order of rb2510: buy-open 2 at the counter price, last price ≥ trigger, made 2024-03-02 10:05:06.
    ConditionOrder Condition(int8_t kind, double trigger = 3500) {
        ConditionOrder o = tradetest::ConditionLine("rb2510", '0', '0', kind, trigger, Rb().ToInt());
        o.volume = 2;
        // The fields run year, month, weekday, day, hour, minute, second, millisecond. The 6 is
        // the weekday, since 2 March 2024 was a Saturday, and the 2 after it is the day.
        o.created = {2024, 3, 6, 2, 10, 5, 6, 0};
        return o;
    }
    // Returns the order's id, not its index, because indices shift when earlier orders are
    // deleted. A refused order fails the test and gives 0.
    uint32_t AddCondition(const ConditionOrder& o) {
        const int index = area_->Scripts().AddConditionOrder(o);
        EXPECT_GE(index, 0);
        return index < 0 ? 0 : area_->Scripts().Conditions().GetItems()[index].id;
    }
    InvestorPosition_Lite& At(int i) { return area_->Stores().positions.GetItems()[i]; }
    void AddStop(int position, int volume, double stop, double trail, double profit, double reference) {
        ASSERT_TRUE(AddStopOrder(area_->Stores().positions, At(position), volume, stop, trail, profit, reference, 0));
    }
    // The quote as the real-time client leaves it: the recent trades move back when the last price changed.
    void Tick(double last, double bid = 0, double ask = 0) {
        QuoteRecord& q = GetMarket(0)->quotes[0];
        RecentTrades& h = GetMarket(0)->recentTrades[0];
        // A last price of 0 marks a quote not yet filled, so the first tick moves nothing. A later
        // tick moves the previous quote even at an unchanged price, which lets a run of equal
        // prices build up.
        if (q.last != 0) {
            // Shifts four entries up one place and drops the fifth; memmove because source and
            // target overlap. With the current quote this gives six prices to look back on.
            memmove(&h.price[1], &h.price[0], 4 * sizeof(int32_t));
            memmove(&h.bid[1], &h.bid[0], 4 * sizeof(int32_t));
            memmove(&h.ask[1], &h.ask[0], 4 * sizeof(int32_t));
            h.price[0] = q.last;
            // A side without a price is remembered as the last price, so a run over bids or asks
            // compares a real price there rather than 0.
            h.bid[0] = q.bid[0].price != 0 ? q.bid[0].price : q.last;
            h.ask[0] = q.ask[0].price != 0 ? q.ask[0].price : q.last;
        }
        // Prices are held in thousandths, rounded half away from zero: 3456.5 becomes 3456500. The
        // cast truncates, so the half must carry the sign of the price.
        q.last = int32_t(last * 1000 + (last >= 0 ? 0.5 : -0.5));
        q.bid[0].price = int32_t(bid * 1000 + 0.5);
        q.ask[0].price = int32_t(ask * 1000 + 0.5);
        q.limitUp = 3300000;
        q.limitDown = 2200000;
        area_->Monitor().CheckStopOrders(Rb(), q);
    }
    std::string Sent() const {
        std::string text;
        for (const std::string& s : broker_.sent) text += s + ";";
        return text;
    }
    // Writes the stop list in link order, for example "v2 s3400.0 t5.0 p3600.0 r3500.0;". A
    // position without a list gives an empty text, the same as an empty list.
    std::string Nodes(int position) {
        const StopOrderPointer* list = At(position).stopList;
        std::string text;
        char one[96];
        for (const StopOrder* n = list ? list->Head() : nullptr; n; n = n->next) {
            snprintf(one, sizeof one, "v%d s%.1f t%.1f p%.1f r%.1f;", n->volume, n->stop, n->trail, n->profit,
                     n->reference);
            text += one;
        }
        return text;
    }
    // The texts of the log's records of one code, each closed by ';' (the log is closed: call it last).
    std::string Logged(int code) {
        area_->Log().Close();
        return tradingtest::LoggedTexts(market_->Tree().ReadFile("VexaUser/8001/tradelog/20240312.phl"), code);
    }

    vxtest::MarketSetup shfe_;
    std::unique_ptr<vxtest::MarketTree> market_;
    vxtest::TestClock clock_{2024, 3, 12, 9, 30, 0};
    Broker broker_;
    vxtest::ScriptPageView page_;
    vxtest::TradeFrameStandIn frame_;
    std::unique_ptr<TradeArea> area_;
    TradingSettings savedOptions_;
    std::vector<std::string>& lines_ = page_.lines;
    char savedUserPath_[260];
    uint8_t savedRights_ = 0;
};

}  // namespace autotest
