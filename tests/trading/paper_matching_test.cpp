// Matching on the paper exchange against the quote of each second: marketable orders at the opposite best, a resting
// limit at its own price once reached, at most the best level's volume a second, market orders over five levels,
// and the refusals after acceptance.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/simtrader/sim_exchange.h"
#include "trading/trade_records.h"
#include "trading/trade_stores.h"

namespace {

using simtrader::Event;

constexpr int kTen = 10 * 3600;
constexpr double kFunds = 10000000;

class Matching : public ::testing::Test {
  protected:
    // Funds enough to sweep a cheap product's five levels, hundreds of lots deep.
    Matching() : ex_(20260105, 20260105, kFunds) {
        cu_ = ex_.Find("cu2601");
        m_ = ex_.Find("m2601");
    }
    double Ask(int contract, int second, int level = 0) {
        return ex_.PriceOf(contract, ex_.BookOf(contract, second).asks[size_t(level)].price);
    }
    double Bid(int contract, int second) { return ex_.PriceOf(contract, ex_.BookOf(contract, second).bids[0].price); }
    int Insert(const char* code, double price, int volume, char direction, char offset, int second,
               std::string* message = nullptr) {
        std::string ref, text;
        const int result = ex_.Insert(code, "", price, volume, direction, offset, '1', price == 0 ? '1' : '2', second,
                                      ref, text, out_);
        if (message) *message = text;
        return result;
    }
    std::vector<PackedTradeRecord> Trades() const {
        std::vector<PackedTradeRecord> trades;
        for (const Event& e : out_)
            if (e.code == TradeEventCode::TradePush) {
                PackedTradeRecord t;
                memcpy(&t, e.record.data(), sizeof t);
                trades.push_back(t);
            }
        return trades;
    }
    // The default flavour's orders come packed.
    CVexaOrderField LastOrder() const {
        CVexaOrderField o{};
        for (const Event& e : out_)
            if (e.code == TradeEventCode::OrderPush) {
                EXPECT_EQ(e.record.size(), sizeof(PackedOrderRecord));
                PackedOrderRecord p;
                memcpy(&p, e.record.data(), sizeof p);
                o = WidenPackedOrder(p);
            }
        return o;
    }

    simtrader::Exchange ex_;
    int cu_, m_;
    std::vector<Event> out_;
};

TEST_F(Matching, AMarketableLimitFillsAtTheOppositeBestUpToItsVolume) {
    ASSERT_GE(cu_, 0);
    const double ask = Ask(cu_, kTen);
    const uint32_t best = ex_.BookOf(cu_, kTen).asks[0].volume;
    ASSERT_EQ(Insert("cu2601", ask + 50, int(best) + 7, '0', '0', kTen), 0);
    auto trades = Trades();
    ASSERT_EQ(trades.size(), 1u);
    EXPECT_DOUBLE_EQ(trades[0].price, ask) << "at the best ask, not the order's limit";
    EXPECT_EQ(trades[0].volume, int(best)) << "no more than the best level a second";
    EXPECT_EQ(LastOrder().orderStatus, '1');
    EXPECT_EQ(ex_.WorkingCount(), 1);
}

TEST_F(Matching, ARestingLimitFillsAtItsOwnPriceOnceTheMarketReachesIt) {
    // The lowest ask of the next half hour, below this second's: the order rests, then is reached. (The walk moves a
    // contract about 1 % a day, so a minute or two may not fall at all.)
    int reachedAt = -1;
    double low = Ask(cu_, kTen);
    for (int s = kTen + 1; s < kTen + 1800; ++s)
        if (Ask(cu_, s) < low) {
            low = Ask(cu_, s);
            reachedAt = s;
        }
    ASSERT_GT(reachedAt, 0) << "the walk never fell within half an hour";
    // A limit one tick above the lowest ask, still below the first ask.
    const double limit = low + 10 < Ask(cu_, kTen) ? low + 10 : low;
    ASSERT_EQ(Insert("cu2601", limit, 1, '0', '0', kTen), 0);
    EXPECT_TRUE(Trades().empty());
    int filledAt = -1;
    for (int s = kTen + 1; s <= reachedAt && filledAt < 0; ++s) {
        ex_.MatchSecond(s, out_);
        if (!Trades().empty()) filledAt = s;
    }
    ASSERT_GT(filledAt, 0);
    EXPECT_LE(Ask(cu_, filledAt), limit);
    for (int s = kTen + 1; s < filledAt; ++s) EXPECT_GT(Ask(cu_, s), limit) << s;
    EXPECT_DOUBLE_EQ(Trades()[0].price, limit);
}

TEST_F(Matching, AMarketOrderSweepsFiveLevelsAndTheRestIsCancelled) {
    uint32_t depth = 0;
    for (const auto& level : ex_.BookOf(m_, kTen).asks) depth += level.volume;
    ASSERT_EQ(Insert("m2601", 0, int(depth) + 5, '0', '0', kTen), 0);
    auto trades = Trades();
    ASSERT_EQ(trades.size(), 5u);
    for (size_t l = 0; l < 5; ++l) EXPECT_DOUBLE_EQ(trades[l].price, Ask(m_, kTen, int(l))) << l;
    const CVexaOrderField o = LastOrder();
    EXPECT_EQ(o.orderStatus, '5');
    EXPECT_EQ(o.tradedVolume, int(depth));
    EXPECT_STREQ(o.cancelTime, "10:00:00");
    EXPECT_EQ(ex_.WorkingCount(), 0);
}

TEST_F(Matching, MarginFeeAndCloseProfitPerContractAndTheSeparateTodayPart) {
    const double open = Ask(cu_, kTen);
    ASSERT_EQ(Insert("cu2601", open, 1, '0', '0', kTen), 0);
    EXPECT_DOUBLE_EQ(ex_.Margin(), open * 5 * 0.1);
    EXPECT_DOUBLE_EQ(ex_.Fees(), 2);
    // The Shanghai exchange keeps today's lot apart: a plain close finds nothing older to close.
    std::string why;
    ASSERT_EQ(Insert("cu2601", Bid(cu_, kTen + 1), 1, '1', '1', kTen + 1, &why), 0);
    ASSERT_GE(out_.size(), 2u);
    bool refused = false;
    for (const Event& e : out_)
        refused |= e.code == TradeEventCode::OrderInsertReply && e.record.find("超过可平数量") != std::string::npos;
    EXPECT_TRUE(refused);
    out_.clear();
    const double close = Bid(cu_, kTen + 1);
    ASSERT_EQ(Insert("cu2601", close, 1, '1', '3', kTen + 1), 0);
    ASSERT_EQ(Trades().size(), 1u);
    EXPECT_DOUBLE_EQ(ex_.Margin(), 0);
    EXPECT_DOUBLE_EQ(ex_.Fees(), 2 + 4) << "closing today's part pays twice";
    EXPECT_DOUBLE_EQ(ex_.Balance(), kFunds + (close - open) * 5 - 6);
    // Another exchange closes today's lot with a plain close.
    out_.clear();
    ASSERT_EQ(Insert("m2601", Ask(m_, kTen + 2), 2, '0', '0', kTen + 2), 0);
    ASSERT_EQ(Insert("m2601", Bid(m_, kTen + 2), 2, '1', '1', kTen + 2), 0);
    EXPECT_EQ(Trades().size(), 2u);
}

TEST_F(Matching, RefusalsBeforeAndAfterAcceptance) {
    struct Case {
        const char* code;
        double price;
        int volume;
        int second;
        int result;          // from the insert
        const char* reason;  // the message, or the text of event 6
    };
    const double upper = ex_.PriceOf(cu_, ex_.BookOf(cu_, kTen).upper);
    const Case cases[] = {
        {"cu2601", 70000, 0, kTen, 2, nullptr},
        {"cu2601", 70000, 1, 12 * 3600, 3, "未处于开盘状态"},
        {"cu2601", 70000, 1, 20 * 3600, 3, "不是交易时间"},
        {"xx9999", 70000, 1, kTen, 1, nullptr},
        {"cu2601", upper + 10, 1, kTen, 0, "委托价格超出涨跌停板范围"},
        {"cu2601", Ask(cu_, kTen), 100000, kTen, 0, "可用资金不足"},
    };
    for (const Case& c : cases) {
        out_.clear();
        std::string message;
        EXPECT_EQ(Insert(c.code, c.price, c.volume, '0', '0', c.second, &message), c.result) << c.price;
        if (c.result != 0) {
            EXPECT_FALSE(message.empty());
            if (c.reason) {
                EXPECT_EQ(message, c.reason);
            }
            EXPECT_TRUE(out_.empty());
            continue;
        }
        ASSERT_EQ(out_.size(), 2u);
        EXPECT_EQ(out_[0].code, TradeEventCode::OrderInsertReply);
        EXPECT_EQ(std::string(out_[0].record.c_str()), c.reason);
        const CVexaOrderField o = LastOrder();
        EXPECT_EQ(o.orderStatus, '4');
        EXPECT_EQ(o.submitStatus, '4');
        EXPECT_EQ(std::string(o.remark, strnlen(o.remark, sizeof o.remark)), c.reason) << "the list's 备注";
    }
}

// No night session on the evening before a holiday: the first trading day after New Year's Day 2027 has none, the
// day after it has its own.
TEST(PaperNight, NoNightSessionIsHeldOnTheEveningBeforeAHoliday) {
    for (const auto& [day, held] : std::vector<std::pair<int, bool>>{{20270104, false}, {20270105, true}}) {
        simtrader::Exchange ex(20260105, day, 1000000);
        const int cu = ex.Find("cu2702");
        ASSERT_GE(cu, 0) << day;
        std::string why;
        EXPECT_EQ(ex.InSession(cu, 21 * 3600 + 1800, why), held) << day;
        if (!held) {
            EXPECT_EQ(why, "不是交易时间");
        }
        EXPECT_TRUE(ex.InSession(cu, 10 * 3600, why)) << day;
    }
}

TEST_F(Matching, TheGnntFlavourCarriesCloseProfitAndFee) {
    ex_.SetFlavour(simtrader::Flavour::Gnnt);
    ASSERT_EQ(Insert("m2601", Ask(m_, kTen), 1, '0', '0', kTen), 0);
    ASSERT_EQ(Trades().size(), 1u);
    EXPECT_DOUBLE_EQ(Trades()[0].fee, 2);
    ex_.SetFlavour(simtrader::Flavour::Forlink);
    out_.clear();
    ASSERT_EQ(Insert("m2601", Ask(m_, kTen), 1, '0', '0', kTen), 0);
    for (const Event& e : out_)
        if (e.code == TradeEventCode::TradePush) {
            ASSERT_EQ(e.record.size(), sizeof(TradeLibTradeRecord));
            TradeLibTradeRecord t;
            memcpy(&t, e.record.data(), sizeof t);
            EXPECT_STREQ(t.code, "m2601");
            EXPECT_STREQ(t.tradeId, "2");
        }
}

}  // namespace
