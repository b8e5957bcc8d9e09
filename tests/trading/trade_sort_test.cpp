// The fixed orders of the trading stores: trades by time with the night session first, orders by number, positions,
// tradable contracts and transfer records, and the time helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/util_globals.h"
#include "trading/trade_records.h"
#include "trading/trade_sort.h"

namespace {

// Sorts small hand-made lists with the stores' qsort comparators and checks the result as one
// joined text. Records start zero-filled, so fields that a case leaves unset compare as equal. The
// trade comparator also depends on the globals ResortTrade and BeginMinute, so its fixture saves
// them and puts them back around each test. The time helpers are called directly with short, empty
// and malformed texts.
Trade_Lite Trade(const char* time, const char* id) {
    Trade_Lite t;
    memset(&t, 0, sizeof t);
    strcpy(t.tradeTime, time);
    strcpy(t.tradeId, id);
    return t;
}

// The vector comes in by value, so the caller's list keeps its order and can be sorted again under
// other settings. qsort moves raw bytes, so T must be trivially copyable, and it promises no order
// for records that compare equal.
template <typename T>
std::vector<T> Sorted(std::vector<T> records, int (*compare)(const void*, const void*)) {
    qsort(records.data(), records.size(), sizeof(T), compare);
    return records;
}

class NightTrades : public ::testing::Test {
  protected:
    void SetUp() override {
        savedResort_ = ResortTrade;
        savedBegin_ = BeginMinute;
    }
    void TearDown() override {
        ResortTrade = savedResort_;
        BeginMinute = savedBegin_;
    }
    static std::string Order(const std::vector<Trade_Lite>& trades) {
        std::string text;
        for (const Trade_Lite& t : Sorted(trades, CompareTradesByTime))
            text += std::string(t.tradeTime) + "#" + t.tradeId + " ";
        return text;
    }

  private:
    bool savedResort_;
    int savedBegin_;
};

TEST_F(NightTrades, TheNightSessionOpensTheDayAndTradeNumbersBreakTies) {
    const std::vector<Trade_Lite> trades = {Trade("21:00:05", "3"), Trade("09:01:00", "10"), Trade("20:59:59", "1"),
                                            Trade("09:01:00", "9")};
    ResortTrade = true;
    // Minute 1200 is 20:00. 20:59:59 is minute 1259, so it counts as night and comes before 09:01.
    // The two trades at 09:01:00 follow by number, 9 before 10, where a text compare would put 10
    // first.
    BeginMinute = 1200;
    EXPECT_EQ(Order(trades), "20:59:59#1 21:00:05#3 09:01:00#9 09:01:00#10 ");
    // From 1260 (21:00) on, minute 1259 is no longer night, so 20:59:59 moves behind the morning
    // trades.
    BeginMinute = 1260;
    EXPECT_EQ(Order(trades), "21:00:05#3 09:01:00#9 09:01:00#10 20:59:59#1 ");
    ResortTrade = false;
    EXPECT_EQ(Order(trades), "09:01:00#9 09:01:00#10 20:59:59#1 21:00:05#3 ");
}

TEST_F(NightTrades, ATimeFillingItsFieldIsReadToTheFieldsEnd) {
    ResortTrade = true;
    BeginMinute = 1200;
    Trade_Lite a = Trade("", "1"), b = Trade("", "2");
    // Both times lack a terminator and are equal, so the trade numbers decide.
    memset(a.tradeTime, '9', sizeof a.tradeTime);
    memset(b.tradeTime, '9', sizeof b.tradeTime);
    memset(a.tradeId, '9', sizeof a.tradeId);
    EXPECT_GT(CompareTradesByTime(&a, &b), 0) << "32 nines outrank 2 without wrapping";
}

TEST(TimeText, MinutesOfTheDay) {
    struct Case {
        const char* text;
        int minutes;
    };
    // 21:05:33 gives 21 * 60 + 5 = 1265; the seconds drop out. An hour without leading digits
    // counts as 0, so x5:10 leaves the 10 minutes.
    for (const Case& c : std::vector<Case>{{"21:05:33", 1265},
                                           {"9:30", 570},
                                           {"09:01:00", 541},
                                           {"21", 1260},
                                           {"", 0},
                                           {"ab", 0},
                                           {"x5:10", 10},
                                           {"12:", 720}}) {
        EXPECT_EQ(TimeTextToMinutes(c.text), c.minutes) << c.text;
    }
    EXPECT_EQ(TimeTextToMinutes(nullptr), 0);
    char text[] = "21:00:05";
    // '2' is 50, and 50 + 253 = 303 wraps to 47, the character '/'.
    ShiftFirstDigit(text, 253);
    EXPECT_STREQ(text, "/1:00:05");
    char high[] = "\xFF";
    ShiftFirstDigit(high, 2);
    EXPECT_EQ(high[0], 1) << "modulo 256";
}

TEST(StoreOrders, OrdersByTheValueOfTheirReferences) {
    auto order = [](const char* ref) {
        CVexaOrderField o;
        memset(&o, 0, sizeof o);
        strcpy(o.orderRef, ref);
        return o;
    };
    std::string text;
    for (const CVexaOrderField& o :
         Sorted(std::vector<CVexaOrderField>{order("10"), order("9"), order("  100"), order("99999999999999999999"),
                                             order("x"), order("2")},
                CompareOrderNumber))
        text += std::string(o.orderRef) + ",";
    // Twenty nines are more than 64 bits hold, yet must sort last.
    EXPECT_EQ(text, "x,2,9,10,  100,99999999999999999999,") << "long references keep their order, never wrap";
}

TEST(StoreOrders, PositionsByCodeBlindToCaseThenDirectionThenKind) {
    auto line = [](const char* code, char direction, uint8_t kind) {
        InvestorPosition_Lite p;
        memset(&p, 0, sizeof p);
        strcpy(p.code, code);
        p.direction = direction;
        p.positionKind = kind;
        return p;
    };
    std::string text;
    for (const InvestorPosition_Lite& p : Sorted(
             std::vector<InvestorPosition_Lite>{line("CU2405", '3', 0), line("zn2405", '2', 0), line("cu2405", '2', 2),
                                                line("cu2405", '2', 1), line("al2405", '3', 0)},
             ComparePositions))
        text += std::string(p.code) + p.direction + char('0' + p.positionKind) + ",";
    // A case-sensitive compare would put CU2405 first, as capitals precede small letters in ASCII.
    EXPECT_EQ(text, "al240530,cu240521,cu240522,CU240530,zn240520,");
}

TEST(StoreOrders, ContractsByUnsignedMarketVarietyAndInstrument) {
    auto contract = [](uint8_t market, uint8_t variety, uint16_t index) {
        CContractInfo c;
        memset(&c, 0, sizeof c);
        c.stkptr = market | uint32_t(variety) << 8 | uint32_t(index) << 16;
        return c;
    };
    std::string text;
    for (const CContractInfo& c : Sorted(std::vector<CContractInfo>{contract(200, 0, 0), contract(1, 9, 0),
                                                                    contract(1, 2, 0x8000), contract(1, 2, 1)},
                                         CompareContractsByStock)) {
        text += std::to_string(c.stkptr & 0xFF) + "/" + std::to_string((c.stkptr >> 8) & 0xFF) + "/" +
                std::to_string(c.stkptr >> 16) + ",";
    }
    // The packed number cannot be compared whole: 200/0/0 is just 200 and would come first. Read
    // as signed bytes, market 200 would be -56 and also lead.
    EXPECT_EQ(text, "1/2/1,1/2/32768,1/9/0,200/0/0,");
}

TEST(StoreOrders, TransferRecordsByApplicationTimeBlindToCase) {
    auto record = [](const char* time) {
        CVexaTransferDetailField r;
        memset(&r, 0, sizeof r);
        // strnlen stops at the field's width, so a text that fills it is stored without a
        // terminator and does not run into the next field.
        memcpy(r.applyTime, time, strnlen(time, sizeof r.applyTime));
        return r;
    };
    CVexaTransferDetailField a = record("2024-03-12 09:30 b"), b = record("2024-03-12 09:30 A");
    EXPECT_GT(CompareTransferRecords(&a, &b), 0);
    a = record("2024-03-12 09:30 a");
    EXPECT_EQ(CompareTransferRecords(&a, &b), 0);
    CVexaTransferDetailField full = record("2024-03-12 09:30:00.000"), other = full;
    other.remark[0] = 'Z';  // past the field: never compared
    EXPECT_EQ(CompareTransferRecords(&full, &other), 0);
}

}  // namespace
