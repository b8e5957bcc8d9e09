// Condition orders: DEALLIST.SET and Dealed.dat as stored and loaded, the price, opening and time triggers on quote
// paths and the test clock, what a firing orders, logs and records, the refusal of a manual firing, and the texts
// the page and the confirmation list show.
#include "trading/auto_confirm.h"
#include "trading/condition_orders.h"

#include <algorithm>
#include <array>
#include <functional>

#include "tests/trading/auto_orders_fixture.h"

namespace {

using namespace autotest;

// Drives condition orders through their life: put in the store, saved and loaded, fired by a
// quote, an opening, the clock or by hand, then recorded in Dealed.dat and turned into an order
// step. Tests fill the store with AddCondition, cause a trigger and read the outcome from what is
// left in the store, the step queue, the files and the broker's list. A firing removes its order
// from the store, so a falling count is the usual sign that one happened. Tests that reuse the
// area over several cases empty the store between them.
class ConditionOrdersTest : public AutoOrdersFixture {
  protected:
    void SetUp() override {
        AutoOrdersFixture::SetUp();
        // The texts format prices with the contract's decimals, so the firing's description reads
        // ">= 3500" and not ">= 3500.0".
        GetMarket(0)->nameTable[0].decimals = 0;  // rb2510 shows whole yuan
    }
    AutoOrders& Scripts() { return area_->Scripts(); }
    EArray<ConditionOrder>& Store() { return area_->Scripts().Conditions(); }
    std::string File(const char* name) { return market_->Tree().ReadFile(std::string("VexaUser/8001/") + name); }
    void Write(const char* name, const std::string& bytes) {
        market_->Tree().WriteFile(std::string("VexaUser/8001/") + name, bytes);
    }
    // Copies the leading kConditionRecordSize bytes straight out of memory. It matches the file
    // only as long as the stored fields come first in ConditionOrder and keep their layout.
    static std::string Record(const ConditionOrder& o) {
        return std::string(reinterpret_cast<const char*>(&o), kConditionRecordSize);
    }
    std::string Codes() {
        std::string text;
        for (int i = 0; i < Store().GetCount(); ++i) text += std::string(Store().GetItems()[i].code) + ";";
        return text;
    }
    // A quote of rb2510 straight to the monitor, the previous one moved into the recent trades.
    void Quote(double last, double bid, double ask) { Tick(last, bid, ask); }
};

// The store and its file -------------------------------------------------------------------------------------------

TEST_F(ConditionOrdersTest, TheFileIsTheMagicThenEachOrdersFirst128BytesAtTheirOffsets) {
    // Gives the fields distinct values where it can, so that a field stored at the wrong offset
    // shows. The second order differs in its trigger kind and proves the step from one record to
    // the next.
    ConditionOrder o = Condition(1, 3456.5);
    o.priceSource = 2;
    o.consecutive = 3;
    o.priceKind = 2;
    o.orderPrice = 3460;
    o.seconds = 7;
    o.stopPrice = 3400;
    o.trailStop = 5;
    o.profitPrice = 3600;
    o.expiry = 20240312;
    o.reenter = 1;
    o.state = kConditionPaused;
    AddCondition(o);
    AddCondition(Condition(2));
    Scripts().SaveConditionOrders();
    const std::string bytes = File("DEALLIST.SET");
    ASSERT_EQ(bytes.size(), 6u + 2 * 128);
    EXPECT_EQ(bytes.substr(0, 6), "VXDL30");
    const char* r = bytes.data() + 6;
    // The records start at byte 6, so their numbers are not aligned in the buffer. Copying them
    // out avoids a misaligned read through a cast pointer.
    auto i32 = [&](int at) {
        int32_t v;
        memcpy(&v, r + at, 4);
        return v;
    };
    auto f64 = [&](int at) {
        double v;
        memcpy(&v, r + at, 8);
        return v;
    };
    EXPECT_STREQ(r, "rb2510");
    // Seven one-byte fields from offset 32: three characters, then four small numbers. Offset 36
    // is the run length 3 and offset 37 the trigger kind, 1 here and 2 in the second record.
    EXPECT_EQ(std::string(r + 32, 7), std::string("001\x02\x03\x01\x02", 7));
    EXPECT_EQ(i32(40), 2);
    EXPECT_EQ(i32(48), 7);
    EXPECT_EQ(f64(56), 3456.5);
    EXPECT_EQ(f64(64), 3460);
    EXPECT_EQ(f64(72), 3400);
    EXPECT_EQ(f64(80), 3600);
    EXPECT_EQ(f64(88), 5);
    EXPECT_EQ(i32(96), 20240312);
    EXPECT_EQ(r[104], 1);
    EXPECT_EQ(r[105], 1);
    uint16_t created[8];
    // The creation time is eight 16-bit numbers, 16 bytes from offset 112, and so ends the record
    // exactly at 128. Index 3 is the day and index 6 the second; index 2 would be the weekday.
    memcpy(created, r + 112, 16);
    EXPECT_EQ(created[0], 2024);
    EXPECT_EQ(created[3], 2);
    EXPECT_EQ(created[6], 6);
    // The second record begins at 6 + 128, so its trigger kind is at byte 171.
    EXPECT_EQ(uint8_t(bytes[6 + 128 + 37]), 2);
}

// The store is empty while the file holds one order, so a save that went through would shrink the
// file to the 6 bytes of the magic. The kept 134 bytes show that an unloaded contract table cannot
// wipe the user's orders.
TEST_F(ConditionOrdersTest, NothingIsWrittenWhileNoContractTableIsLoaded) {
    Write("DEALLIST.SET", "VXDL30" + Record(Condition(0)));
    area_->Stores().contracts.SetCount(0);
    Scripts().SaveConditionOrders();
    EXPECT_EQ(File("DEALLIST.SET").size(), 6u + 128);
}

TEST_F(ConditionOrdersTest, LoadingDropsExpiredAndUntradableOrdersButLeavesTheFileAlone) {
    struct Case {
        const char* name;
        int expiry;
        const char* code;
        int loadedOn;
        bool kept;
    };
    // The expiry day itself still counts: 20240315 is kept when loaded on that date and dropped on
    // 20240318. An expiry of 0 means none, and contract codes are matched without regard to case.
    const Case cases[] = {
        {"a Friday's expiry on that Friday", 20240315, "rb2510", 20240315, true},
        {"a Friday's expiry on the Monday", 20240315, "rb2510", 20240318, false},
        {"no expiry", 0, "rb2510", 20991231, true},
        {"a contract that is not tradable", 0, "cu2601", 20240312, false},
        {"a code in other case", 0, "RB2510", 20240312, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConditionOrder o = Condition(0);
        snprintf(o.code, sizeof o.code, "%s", c.code);
        o.expiry = c.expiry;
        o.stkptr = 0;
        // The 100 extra bytes are fewer than the 128 of a record, so they cannot be read as an
        // order.
        const std::string file = "VXDL30" + Record(o) + std::string(100, 'x');  // a torn tail is ignored
        Write("DEALLIST.SET", file);
        Scripts().LoadConditionOrders(c.loadedOn);
        ASSERT_EQ(Store().GetCount(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(Store().GetItems()[0].stkptr, Rb().ToInt()) << "the quote contract is rebuilt";
        }
        // Compared whole, tail included: loading does not write back what it dropped, so an order
        // whose contract is missing today is still in the file for a later load.
        EXPECT_EQ(File("DEALLIST.SET"), file);
    }
}

TEST_F(ConditionOrdersTest, RecordsOutsideTheirSetsAreSkippedAndLoggedAndTextsEndInTheirField) {
    std::string file = "VXDL30";
    ConditionOrder good = Condition(3);
    memset(good.code, 'r', sizeof good.code);
    memcpy(good.code, "rb2510", 6);
    // Ends the code after six characters and leaves stray letters behind the zero. They must not
    // become part of the code when the record is read.
    good.code[6] = 0;
    file += Record(good);
    // One field is spoiled per record, each just outside its range, and the good record stands
    // before them. A bad record costs only itself and a log line that names the field.
    const struct {
        const char* field;
        std::function<void(ConditionOrder&)> spoil;
    } bad[] = {
        {"触发方式", [](ConditionOrder& o) { o.triggerKind = 4; }},
        {"价格来源", [](ConditionOrder& o) { o.priceSource = 3; }},
        {"下单价格方式", [](ConditionOrder& o) { o.priceKind = 4; }},
        {"数量", [](ConditionOrder& o) { o.volume = 0; }},
    };
    for (const auto& b : bad) {
        ConditionOrder o = Condition(0);
        b.spoil(o);
        file += Record(o);
    }
    ConditionOrder unterminated = Condition(0);
    memset(unterminated.code, 'z', sizeof unterminated.code);
    // The temporary string lives until the end of this statement, so its data may be passed here.
    // The code fills its 32-byte field without a zero; the reader gives up the last byte to one,
    // which leaves 31 characters.
    const ConditionReadResult read = ReadConditionRecords(Record(unterminated).data(), 128);
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(strlen(read.records[0].code), 31u);

    Write("DEALLIST.SET", file);
    Scripts().LoadConditionOrders(20240312);
    EXPECT_EQ(Codes(), "rb2510;");
    const std::string log = Logged(0);
    for (const auto& b : bad)
        EXPECT_NE(log.find(std::string("2|条件单rb2510的") + b.field + "无效，未读入"), std::string::npos) << b.field;
}

// The old bytes go to DEALLIST.old before a file holding just the magic takes their place. An
// order in another format is thus neither read as if it fitted nor lost.
TEST_F(ConditionOrdersTest, AFileWithAnotherMagicIsMovedAsideAndWrittenEmpty) {
    Write("DEALLIST.SET", "VXDL29" + Record(Condition(0)));
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    Scripts().LoadConditionOrders(20240312);
    EXPECT_EQ(Store().GetCount(), 0);
    EXPECT_EQ(File("DEALLIST.SET"), "VXDL30");
    EXPECT_EQ(File("DEALLIST.old").substr(0, 6), "VXDL29");
}

// Triggers ---------------------------------------------------------------------------------------------------------

struct PriceCase {
    const char* name;
    int8_t kind;
    // The source selects the compared price: 0 the last, 1 the bid, 2 the ask. The count is how
    // many quotes in a row must meet the trigger, the current one included.
    uint8_t source, count;
    std::vector<std::array<double, 3>> path;  // last, bid, ask
    int firesAt;                              // the quote after which the order is gone; -1 never
};

TEST_F(ConditionOrdersTest, PriceOrdersFireAtTheirExactQuote) {
    // In the first case the asks run 3499, 3500, 3501, 3502. At index 2 the three newest still
    // include 3499, so the order waits until index 3. In the second case 3499 comes between,
    // leaving a run of two at the end.
    const std::vector<PriceCase> cases = {
        {"ask ≥ 3500 three in a row",
         0,
         2,
         3,
         {{3490, 3489, 3499}, {3495, 3494, 3500}, {3496, 3495, 3501}, {3497, 3496, 3502}},
         3},
        {"an ask below between breaks the run",
         0,
         2,
         3,
         {{3495, 3494, 3500}, {3490, 3489, 3499}, {3496, 3495, 3501}, {3497, 3496, 3502}},
         -1},
        {"no previous ask (0) breaks the run", 0, 2, 2, {{3501, 3500, 3501}}, -1},
        {"bid 0 compares the last, which is above", 1, 1, 1, {{3520, 3519, 3521}, {3520, 0, 3521}}, -1},
        {"bid 0 compares the last, which reaches it", 0, 1, 1, {{3501, 0, 3502}}, 0},
        {"last ≤ with one quote", 1, 0, 1, {{3501, 3500, 3502}, {3500, 3499, 3501}}, 1},
        {"a count above 6 acts as 6",
         0,
         0,
         9,
         {{3499, 0, 0}, {3500, 0, 0}, {3500, 0, 0}, {3500, 0, 0}, {3500, 0, 0}, {3500, 0, 0}, {3500, 0, 0}},
         6},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store().SetCount(0);
        Scripts().Clear();
        // The quote and its history are emptied for each case. Otherwise the first tick would push
        // the previous case's last price into the recent trades and could complete a run that this
        // path does not have.
        GetMarket(0)->quotes[0] = QuoteRecord{};
        GetMarket(0)->recentTrades[0] = RecentTrades{};
        ConditionOrder o = Condition(c.kind);
        o.priceSource = c.source;
        o.consecutive = c.count;
        AddCondition(o);
        int gone = -1;
        for (size_t i = 0; i < c.path.size(); ++i) {
            Quote(c.path[i][0], c.path[i][1], c.path[i][2]);
            // Keeps the first index at which the store is empty. It stays empty for the rest of
            // the path, so without the check on gone a later quote would overwrite the answer.
            if (gone < 0 && Store().GetCount() == 0) gone = int(i);
        }
        EXPECT_EQ(gone, c.firesAt);
    }
}

// The second quote meets the 3500 trigger as well, so a single sent order proves that the fired
// one left the store. The order buys, so its counter price is the ask of the first quote, 3501.
TEST_F(ConditionOrdersTest, AFiredOrderFiresOnceAndOthersWaitTheirTurn) {
    ConditionOrder paused = Condition(0);
    paused.state = kConditionPaused;
    AddCondition(paused);
    AddCondition(Condition(-1));
    AddCondition(Condition(0, 3500));
    AddCondition(Condition(0, 3600));
    Quote(3500, 3499, 3501);
    Quote(3510, 3509, 3511);
    EXPECT_EQ(Store().GetCount(), 3) << "the paused, the parked and the one at 3600 stay";
    EXPECT_EQ(Sent(), "rb2510@SHFE 00 2 3501.000;") << "once, at the counter price";
}

TEST_F(ConditionOrdersTest, NothingFiresBeforeConfirmationOrWithoutTheRight) {
    // Each case takes away one condition and leaves the other: the first has both right bits but
    // is not armed, the second is armed but lacks bit 0x08.
    const struct {
        const char* name;
        bool armed;
        uint8_t rights;
    } cases[] = {{"not armed", false, 0x0C}, {"no condition right", true, 0x04}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store().SetCount(0);
        area_->Events().Session().AutoOrdersArmed = c.armed;
        FeatureRightBytes[0] = c.rights;
        AddCondition(Condition(0));
        ConditionOrder open = Condition(2);
        AddCondition(open);
        ConditionOrder timed = Condition(3);
        CTime32 t;
        t.hour = 9;
        t.minute = 30;
        // 09:30 is the minute the fixture's clock stands at, so the timed order is due and nothing
        // but the missing condition holds it back. The quote and the opening below do the same for
        // the other two kinds.
        SetConditionTriggerTime(timed, t);
        AddCondition(timed);
        Quote(3600, 3599, 3601);
        Scripts().FireOpenConditionOrders("SHFE");
        Scripts().FireTimedConditionOrders();
        EXPECT_EQ(Store().GetCount(), 3);
    }
    EXPECT_EQ(Sent(), "");
}

TEST_F(ConditionOrdersTest, TimedOrdersFireInTheMinuteOfTheirTime) {
    // A trigger at 09:00:00 fires at 09:00:59 but not at 08:59:59 or 09:01:00. A missed minute is
    // not made up for, and 23:59:50 does not carry over midnight to 00:00:20.
    const struct {
        int hour, minute, second;  // trigger
        int nowHour, nowMinute, nowSecond;
        bool fires;
    } cases[] = {
        {9, 0, 0, 9, 0, 0, true},  {9, 0, 0, 9, 0, 59, true},  {9, 0, 0, 8, 59, 59, false},
        {9, 0, 0, 9, 2, 0, false}, {0, 0, 10, 0, 0, 20, true}, {23, 59, 50, 0, 0, 20, false},
        {9, 0, 0, 9, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second << " at " << c.nowHour << ":"
                                        << c.nowMinute << ":" << c.nowSecond);
        Store().SetCount(0);
        ConditionOrder o = Condition(3);
        CTime32 t;
        t.hour = c.hour;
        t.minute = c.minute;
        t.second = c.second;
        SetConditionTriggerTime(o, t);
        AddCondition(o);
        clock_.SetLocal(2024, 3, 12, c.nowHour, c.nowMinute, c.nowSecond);
        Scripts().FireTimedConditionOrders();
        EXPECT_EQ(Store().GetCount(), c.fires ? 0 : 1);
    }
}

TEST_F(ConditionOrdersTest, AnOpeningFiresItsExchangesOpeningOrdersOnly) {
    // m2601 borrows the second rb slot for its quotes. What matters here is its exchange, which
    // must keep it from firing on an opening of SHFE.
    AddContract("m2601", "DCE", 1, 1);
    ConditionOrder dce = Condition(2);
    strcpy(dce.code, "m2601");
    AddCondition(dce);
    AddCondition(Condition(0, 9999));
    AddCondition(Condition(2));
    Quote(3490, 3489, 3491);
    // The exchange is given in lower case while the contract holds "SHFE", so the match must
    // ignore case. Of the two rb2510 orders the opening one fires, and the price order at 9999
    // stays.
    Scripts().FireOpenConditionOrders("shfe");
    EXPECT_EQ(Codes(), "m2601;rb2510;");
    EXPECT_EQ(Store().GetItems()[1].triggerKind, 0);
    EXPECT_EQ(Sent(), "rb2510@SHFE 00 2 3491.000;");
}

// The broker's session-state event: an exchange told open fires that exchange's opening orders, a closing or an
// exchange the library cannot name fires nothing.
TEST_F(ConditionOrdersTest, TheBrokersOpenStatusFiresTheOpeningOrdersOfThatExchange) {
    TraderApi.GetTraderDllVersion = [] { return TRADER_DLL_VERSION; };  // a bound library's events are read
    TraderApi.GetExchangeID = [](int index, char* id) {
        snprintf(id, 8, "%s", index == 1 ? "SHFE" : "DCE");
        return 0;
    };
    AddCondition(Condition(2));
    Quote(3490, 3489, 3491);
    // Event 30 packs two numbers into its value: the low word is the state, 1 for open, and the
    // high word the exchange's index. MAKELONG(2, 1) is therefore a closing of SHFE and
    // MAKELONG(1, 0) an opening of DCE.
    const auto state = [&](int value) { area_->OnTradeEvent(MAKEWPARAM(30, 0), value); };
    state(MAKELONG(2, 1));
    state(MAKELONG(1, 0));
    EXPECT_EQ(Store().GetCount(), 1) << "a closing, or another exchange's opening, fires nothing";
    const auto id = TraderApi.GetExchangeID;
    // Without this function the index cannot be turned into a name. The same event fires nothing
    // now and fires the order once the function is back, so the name alone makes the difference.
    TraderApi.GetExchangeID = nullptr;
    state(MAKELONG(1, 1));
    EXPECT_EQ(Store().GetCount(), 1) << "an exchange not named is not opened";
    TraderApi.GetExchangeID = id;
    state(MAKELONG(1, 1));
    EXPECT_EQ(Store().GetCount(), 0);
    EXPECT_EQ(Sent(), "rb2510@SHFE 00 2 3491.000;");
}

// Firing -----------------------------------------------------------------------------------------------------------

TEST_F(ConditionOrdersTest, AFiringLogsQueuesAStepAndRecordsItInDealed) {
    Quote(3490, 3489, 3491);
    ConditionOrder o = Condition(0, 3500);
    o.stopPrice = 3400;
    o.trailStop = 5;
    o.profitPrice = 3600;
    o.seconds = 8;
    o.reenter = 1;
    AddCondition(o);
    ConditionOrder closing = Condition(-1);
    closing.offsetFlag = '1';
    closing.direction = '1';
    closing.priceKind = 2;
    closing.orderPrice = 3520;
    closing.stopPrice = 3400;
    AddCondition(closing);
    Scripts().Queue().SetCount(0);
    area_->Events().Session().AutoOrdersArmed = false;  // the queue stays as the firing left it
    clock_.SetLocal(2024, 3, 12, 9, 31, 7);
    // Both calls name index 0: the first firing removes its order and the closing order moves up
    // into its place. Passing the contract makes it an automatic firing; a null contract stands
    // for one by hand.
    ASSERT_TRUE(Scripts().FireConditionOrder(0, &area_->Stores().contracts.GetItems()[0]));
    ASSERT_TRUE(Scripts().FireConditionOrder(0, &area_->Stores().contracts.GetItems()[0]));
    EXPECT_EQ(Store().GetCount(), 0);
    ASSERT_EQ(Scripts().Queue().GetCount(), 2);
    const OrderScript& s = Scripts().Queue().GetItems()[0];
    EXPECT_STREQ(s.description, "条件单: rb2510(最新价) >= 3500, 止损 3400 浮动 5 止盈 3600");
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.priceMode, 1);
    EXPECT_EQ(s.waitSeconds, 8);
    EXPECT_EQ(s.reenter, 1);
    EXPECT_EQ(s.stopPrice, 3400);
    EXPECT_EQ(s.profitPrice, 3600);
    EXPECT_EQ(s.trailStop, 5);
    const OrderScript& c = Scripts().Queue().GetItems()[1];
    EXPECT_STREQ(c.description, "条件单: rb2510(预埋), 止损 3400 浮动 0 止盈 0");
    EXPECT_EQ(c.waitSeconds, -1) << "a fixed price waits for nothing";
    EXPECT_EQ(c.priceValue, 3520);
    EXPECT_EQ(c.stopPrice, 0) << "a closing order takes no stops";

    const std::string dealed = File("Dealed.dat");
    ASSERT_EQ(dealed.size(), 6u + 2 * 128);
    EXPECT_EQ(dealed.substr(0, 6), "VXDD13");
    // The first 112 bytes of the record are the order as it was. The last 16, its creation time,
    // are replaced by the time of firing, which is 09:31:07 from the test clock and so 93107 in
    // the sum below.
    EXPECT_EQ(dealed.substr(6, 112), Record(o).substr(0, 112));
    uint16_t fired[8];
    memcpy(fired, dealed.data() + 6 + 112, 16);
    EXPECT_EQ(fired[4] * 10000 + fired[5] * 100 + fired[6], 93107);
    EXPECT_EQ(File("DEALLIST.SET"), "VXDL30");

    const std::string log = Logged(3010);
    EXPECT_NE(
        log.find("7|自动|rb2510|0|0|1|3500.000|0|1|0|0.000|0|0|2|0|0|3400.000|5.000|3600.000|8|1|0|2024|3|2|10|5|6;"),
        std::string::npos)
        << log;
    // Cuts the first record at its closing ';'. Its 28 fields are separated by 27 bars, so a field
    // added or lost at either end is noticed even where the search above would still match.
    const std::string first = log.substr(0, log.find(';'));
    EXPECT_EQ(std::count(first.begin(), first.end(), '|'), 27);
}

TEST_F(ConditionOrdersTest, AManualFiringIsRefusedWhenTheLastPricePassedItsStops) {
    Quote(3390, 3389, 3391);
    const struct {
        const char* name;
        char direction;
        double stop, profit;
        bool fires;
        const char* logged;
        const char* box;
    } cases[] = {
        {"buy with stop 3400 at 3390", '0', 3400, 0, false, "2|最新价已超过条件单的止损价",
         "最新价已达到或超过止损价，请先修改止损价。  "},
        {"buy with profit 3390 at 3390", '0', 0, 3390, false, "2|最新价已超过条件单的止盈价",
         "最新价已达到或超过止盈价，请先修改止盈价。  "},
        {"sell with stop 3400 at 3390", '1', 3400, 0, true, nullptr, nullptr},
        {"buy with stop 3380 at 3390", '0', 3380, 0, true, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store().SetCount(0);
        ConditionOrder o = Condition(-1);
        o.direction = c.direction;
        o.stopPrice = c.stop;
        o.profitPrice = c.profit;
        AddCondition(o);
        vxtest::MessageBoxes boxes;
        boxes.AnswerAllWith(IDOK);
        // The null contract marks a firing by hand, and only then are the stops checked against
        // the last price here. A refusal returns false and keeps the order so that the user can
        // correct it.
        EXPECT_EQ(Scripts().FireConditionOrder(0, nullptr), c.fires);
        EXPECT_EQ(Store().GetCount(), c.fires ? 0 : 1);
        if (c.box) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Asked()[0].textGbk, c.box);
        }
    }
    const std::string dealed = File("Dealed.dat");
    // Just the two accepted firings are recorded. The state byte at offset 105 carries the by-hand
    // bit, which tells them from automatic ones.
    ASSERT_EQ(dealed.size(), 6u + 2 * 128);
    EXPECT_EQ(dealed[6 + 105] & kConditionByHand, kConditionByHand);
    const std::string log = Logged(0);
    EXPECT_NE(log.find("2|最新价已超过条件单的止损价"), std::string::npos);
}

TEST_F(ConditionOrdersTest, AManualFiringOfAnUntradableContractDeletesIt) {
    ConditionOrder o = Condition(-1);
    strcpy(o.code, "cu2601");
    AddCondition(o);
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    // True although nothing is ordered: the order was dealt with by deleting it. A caller must not
    // take the result as proof that a step was queued.
    EXPECT_TRUE(Scripts().FireConditionOrder(0, nullptr));
    EXPECT_EQ(Store().GetCount(), 0);
    EXPECT_EQ(boxes.Asked().at(0).textGbk, "商品 cu2601 不可交易。  ");
    EXPECT_EQ(Scripts().Queue().GetCount(), 0);
}

// Dealed.dat -------------------------------------------------------------------------------------------------------

TEST_F(ConditionOrdersTest, TheFiredViewShowsTheLast100AndTrimsOnlyPast150) {
    for (int total : {160, 120}) {
        SCOPED_TRACE(total);
        std::string bytes = "VXDD13";
        for (int i = 0; i < total; ++i) {
            ConditionOrder o = Condition(0);
            // The volume serves as a serial number, so the ends of the view tell which records it
            // holds: 60 to 159 of 160, and 20 to 119 of 120.
            o.volume = i;
            bytes = AppendDealed(bytes, o);
        }
        const DealedView v = ReadDealed(bytes);
        ASSERT_EQ(v.shown.size(), 100u);
        EXPECT_EQ(v.shown.front().volume, total - 100);
        EXPECT_EQ(v.shown.back().volume, total - 1);
        EXPECT_EQ(v.trim, total > 150);
        if (v.trim) {
            EXPECT_EQ(v.trimmed.size(), 6u + 100 * 128);
            // Trimming 160 records to 100 drops the oldest 60, so what remains must equal the old
            // bytes from 6 + 60 * 128 onwards.
            EXPECT_EQ(v.trimmed.substr(6), bytes.substr(6 + 60 * 128));
        }
    }
    EXPECT_FALSE(ReadDealed("VXDD12" + std::string(128, 0)).magic);
}

// Checks the pure append first, then the same through a real firing. On disk the unreadable file
// is kept as Dealed.old, while the pure function simply starts again with the magic and one
// record.
TEST_F(ConditionOrdersTest, AnAppendCutsATornTailAndStartsAnotherKindOfFileAnew) {
    ConditionOrder o = Condition(0);
    const std::string one = AppendDealed("", o);
    EXPECT_EQ(one.size(), 6u + 128);
    EXPECT_EQ(AppendDealed(one + "torn", o).size(), 6u + 2 * 128);
    EXPECT_EQ(AppendDealed("XXXXXX" + std::string(128, 1), o), one);

    Write("Dealed.dat", "garbage!");
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    AddCondition(Condition(0));
    Scripts().FireConditionOrder(0, &area_->Stores().contracts.GetItems()[0]);
    EXPECT_EQ(File("Dealed.dat").size(), 6u + 128);
    EXPECT_EQ(File("Dealed.old"), "garbage!");
}

// Texts ------------------------------------------------------------------------------------------------------------

TEST_F(ConditionOrdersTest, ThePageTextsFollowTheOrdersFields) {
    ConditionOrder a = Condition(0, 3500);
    a.consecutive = 3;
    a.adjustTicks = 2;
    a.seconds = 5;
    a.reenter = 1;
    a.stopPrice = 3400;
    a.expiry = 20240312;
    EXPECT_EQ(ConditionText(a, 0), "rb2510 最新价 连续3笔 >= 3500");
    EXPECT_EQ(ConditionPriceText(a, 0), "对手价 向上调整2个价位");
    EXPECT_EQ(ConditionVolumeText(a), "买订立 2手");
    // The second argument is the number of decimals, and a stop that is not set is still written
    // as 0.0. An order without stops gives an empty text instead, as b shows below.
    EXPECT_EQ(ConditionStopsText(a, 1), "3400.0 / 0.0 / 0.0");
    EXPECT_EQ(ConditionCancelText(a) + ConditionReenterText(a) + ConditionExpiryText(a), "5秒√当日");

    ConditionOrder b = Condition(1, 3480);
    b.priceSource = 1;
    b.direction = '1';
    b.offsetFlag = '1';
    b.priceKind = 2;
    b.orderPrice = 3479;
    b.seconds = 0;
    EXPECT_EQ(ConditionText(b, 0), "rb2510 买一价<= 3480") << "no run words for a count of 1";
    EXPECT_EQ(ConditionPriceText(b, 1), "3479.0");
    EXPECT_EQ(ConditionStopsText(b, 0), "");
    // With a wait of 0 seconds the cancel and re-enter texts are both empty, which leaves the word
    // for an order without expiry. The cross for "no" appears further down because c has a wait of
    // 4.
    EXPECT_EQ(ConditionCancelText(b) + ConditionReenterText(b) + ConditionExpiryText(b), "永久");

    ConditionOrder c = Condition(3);
    CTime32 t;
    t.hour = 9;
    t.minute = 5;
    t.second = 7;
    SetConditionTriggerTime(c, t);
    EXPECT_EQ(ConditionText(c, 0), "rb2510 时间到达 09:05:07");
    EXPECT_EQ(ConditionText(Condition(2), 0), "rb2510 开盘时");
    EXPECT_EQ(ConditionText(Condition(-1), 0), "rb2510 预埋");
    c.seconds = 4;
    c.reenter = 0;
    EXPECT_EQ(ConditionReenterText(c), "×");
}

TEST_F(ConditionOrdersTest, TheConfirmationListShowsActiveOrdersNewestFirstAndDeletesByIdentity) {
    AddCondition(Condition(0, 3500));
    ConditionOrder open = Condition(2);
    open.priceKind = 3;
    open.direction = '1';
    const uint32_t openId = AddCondition(open);
    AddCondition(Condition(-1));
    // The rows are taken from the store as it is now: the parked order is left out, and the
    // opening order, added later, comes before the price order.
    area_->Confirm().FillAutoOrderConfirmList();
    std::string rows;
    for (const ConfirmRow& r : area_->Confirm().Rows()) rows += r.caption + "|" + r.condition + "\n";
    EXPECT_EQ(rows, "开盘触发|当开盘时以 挂单价 卖订立\n价格触发|当 最新价>=3500 时以 对手价 买订立\n");
    EXPECT_EQ(area_->Confirm().Rows()[0].data, 300010000u);
    // Deletes the price order, so the opening order moves from index 1 to 0 and the parked one to
    // index 1. A row that remembered its index would now delete the parked order; the id still
    // finds the right one.
    Store().Delete(0, 1);  // the store moves under the page
    EXPECT_TRUE(area_->Confirm().DeleteRow(0));
    ASSERT_EQ(Store().GetCount(), 1);
    EXPECT_EQ(Store().GetItems()[0].triggerKind, -1);
    EXPECT_EQ(Scripts().FindConditionOrder(openId), -1);
}

}  // namespace
