// The option filter's rules: the criteria's checks in their order, the first pass (strike levels around the
// underlying's price, calls or puts, in the money, the expiry window), the second pass on the options' quotes, the
// replies read between them and the run's stages with their requests, progress, time-out and outcome.
#include "options/option_filter.h"
#include "options/option_filter_progress.h"
#include "options/option_filter_run.h"
#include "testing/harness.h"
#include "vcl/progressbar.h"
#include "controls/xp_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analytics/options_calculator.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;

// 豆粕1707 with calls and puts at 2900, 3000, 3100 and 3200.
class OptionFilter : public OptionTable {
  protected:
    // The contract list must be written before Build reads it, and Index()->Init runs on the built
    // table. Four strikes with a call and a put each give 8 options, the count the run's tests
    // expect when nothing is filtered out. EXPECT is used since googletest's ASSERT macros can't
    // be used in a constructor.
    OptionFilter() : OptionTable(Markets()) {
        std::vector<Contract> dce = {{"m1707", "豆粕1707", 0, "m1707"}};
        for (int strike = 2900; strike <= 3200; strike += 100)
            for (const char* side : {"C", "P"}) {
                // The layout is fixed, as in m1707-C-2900: the side is the character at 6 and the
                // strike starts at 8. The strike levels' test cuts the codes at these places to
                // sort them.
                const std::string code = "m1707-" + std::string(side) + "-" + std::to_string(strike);
                dce.push_back({code, "", 1, code});
            }
        Contracts("dce", dce);
        EXPECT_TRUE(Build());
        Index()->Init(nullptr);
    }
    // Static because it is called for the base class's argument, before this object's own part
    // exists. The dce market comes second, which is why the tests reach it as Ref(1, ...), and its
    // id 2100 is the one the reply records carry.
    static std::vector<MarketSetup> Markets() {
        std::vector<SessionSetup> day = {{900, 1130}, {1300, 1500}};
        return {OptionMarket(1000, 0, "sse", {{1, "ZS", day}}),
                OptionMarket(2100, 1, "dce", {{100, "M", day}, {110, "MO", day}})};
    }
    // A reference to the live record, so what a test writes here is what the filter reads next.
    // The record outlives the test's statements: a value set for one case stays until it is
    // overwritten.
    static QuoteRecord& Quote(const char* code) {
        const STKPTR p = Ref(1, code);
        return GetMarket(p.market)->quotes[p.index];
    }
    // The codes that pass the first pass with the criteria, in their order.
    std::vector<std::string> FirstPass(const OptionFilterCriteria& c) {
        // BuildCandidates groups the options under their underlying; the groups are flattened here
        // and the underlyings themselves left out, so a test compares option codes only.
        OptionCandidates candidates;
        BuildCandidates(*Calculator(), c, Calculator()->GetProducts(), candidates);
        std::vector<std::string> codes;
        for (const auto& [underlying, options] : candidates)
            for (const STKPTR& p : options) codes.push_back(CodeOf(GetNameItem(p)));
        return codes;
    }
    // Runs both passes back to back with no request between them, so the quotes the second pass
    // compares must be set before the call.
    std::vector<std::string> BothPasses(const OptionFilterCriteria& c) {
        OptionCandidates candidates;
        BuildCandidates(*Calculator(), c, Calculator()->GetProducts(), candidates);
        std::vector<std::string> codes;
        for (const STKPTR& p : FilterAll(*Calculator(), c, candidates)) codes.push_back(CodeOf(GetNameItem(p)));
        return codes;
    }
};

TEST(OptionFilterCriteria, TheChecksFailInTheirOrderAndAFailureReadsNothing) {
    struct Case {
        OptionFilterInput input;
        const char* message;
    };
    // Each case starts from an input whose only filled field is a valid block name, so a message
    // can come only from what the case itself changes.
    auto with = [](auto change) {
        OptionFilterInput in;
        in.blockName = "期权";
        change(in);
        return in;
    };
    // Counted at two for each Chinese character, eight of them make 16 and are accepted; one
    // letter more makes 17 and is refused. The pair pins both sides of the limit.
    const std::string sixteen = "一二三四五六七八", seventeen = "A一二三四五六七八";
    const Case cases[] = {
        {with([](OptionFilterInput& in) {
             // Both the volume and the empty block name are wrong here; getting the volume's
             // message shows that the volume is checked before the name.
             in.volumeOn = true;
             in.volume = "-1";
             in.blockName = "";
         }),
         "成交量比较值输入错误！"},
        {with([](OptionFilterInput& in) {
             // Digits followed by other text are refused as a whole, not read as 12.
             in.volumeOn = true;
             in.volume = "12abc";
         }),
         "成交量比较值输入错误！"},
        {with([](OptionFilterInput& in) {
             // Levels are ticked without a number as well, which is an error of its own two cases
             // down; the open interest's message must win.
             in.openInterestOn = true;
             in.openInterest = "x";
             in.levelsOn = true;
         }),
         "持仓量比较值输入错误！"},
        {with([](OptionFilterInput& in) { in.levelsOn = true; }), "平直期权上下档位数输入错误！"},
        {with([](OptionFilterInput& in) { in.blockName = ""; }), "板块名称过长或为空！"},
        {with([&](OptionFilterInput& in) { in.blockName = seventeen; }), "板块名称过长或为空！"},
        {with([&](OptionFilterInput& in) { in.blockName = sixteen; }), ""},
        {with([](OptionFilterInput& in) {
             in.volume = "bad";  // not ticked: not read
         }),
         ""},
    };
    for (const Case& c : cases) {
        OptionFilterCriteria read;
        // 77 is a marker that none of the inputs contains, so finding it again after a failure
        // shows that the caller's criteria were left alone.
        read.AtmLevels = 77;
        EXPECT_EQ(ReadOptionFilterCriteria(c.input, PackedDateTime::Make(2017, 5, 10), read), c.message)
            << c.input.blockName << " " << c.input.volume;
        // An empty message means success, and then the marker may be overwritten, so it is checked
        // for the failing cases only.
        if (*c.message) {
            EXPECT_EQ(read.AtmLevels, 77) << "a failure reads nothing";
        }
    }
}

TEST(OptionFilterCriteria, TheValuesReadAsTheRunUsesThem) {
    OptionFilterInput in;
    in.blockName = "期权";
    in.volumeOn = true;
    // Typed as a percentage and kept as a ratio: 150 becomes 1.5. The premium limit below stays in
    // percent, so 7.5 remains 7.5; mixing up the two units would shift a filter by a factor of
    // 100.
    in.volume = "150";
    in.levelsOn = true;
    in.levels = "2";
    // With calls unticked and the puts left at their default, the mode reads as 2, puts only.
    in.calls = false;
    in.monthMode = 2;
    in.valueMode = 2;
    in.premium = "7.5";
    OptionFilterCriteria c;
    ASSERT_EQ(ReadOptionFilterCriteria(in, PackedDateTime::Make(2017, 11, 30), c), "");
    EXPECT_FLOAT_EQ(c.VolumeRatio, 1.5f);
    EXPECT_FLOAT_EQ(c.OpenInterestRatio, -2.0f) << "switched off";
    EXPECT_EQ(c.AtmLevels, 2);
    EXPECT_EQ(c.CallPutMode, 2);
    EXPECT_FLOAT_EQ(c.PremiumLimit, 7.5f);
    // Month mode 2 stands for three months ahead. From 30 November that leads to February, which
    // has no 30th; the expected date is stepped with NextMonth too, so the test pins the number of
    // steps and not how the day is carried over.
    PackedDateTime limit = PackedDateTime::Make(2017, 11, 30);
    for (int m = 0; m < 3; ++m) NextMonth(limit);
    EXPECT_EQ(c.ExpiryLimit.Value(), limit.Value());
}

// Adds nothing to the base; it gives these tests a suite of their own on the base's contracts
// instead of the 豆粕 options above.
class OptionFilterLists : public OptionTable {};

// Index products first, then futures products; with neither ticked the list is empty and a run finds nothing.
TEST_F(OptionFilterLists, TheUnderlyingsListIndexThenFuturesProducts) {
    ASSERT_TRUE(Build());
    Index()->Init(nullptr);
    using Texts = std::vector<std::string>;
    struct Case {
        bool index, futures;
        Texts codes;
    };
    for (const Case& c : {Case{true, true, {"HO", "IO", "io", "白糖", "豆粕", "沪糖", "铜"}},
                          Case{false, true, {"白糖", "豆粕", "沪糖", "铜"}}, Case{true, false, {"HO", "IO", "io"}},
                          Case{false, false, {}}}) {
        // The order is compared as well as the contents, so a list that puts a futures product
        // before an index product fails.
        const Texts codes = OptionFilterUnderlyings(*Calculator(), c.index, c.futures);
        EXPECT_EQ(codes, c.codes) << c.index << c.futures;
        OptionCandidates candidates;
        const int total = BuildCandidates(*Calculator(), OptionFilterCriteria{}, codes, candidates);
        // An empty list of products must yield no candidates, and must not be taken as a wish for
        // all of them. For the other lists the total is not checked.
        if (c.codes.empty()) {
            EXPECT_EQ(total, 0);
        }
    }
}

TEST_F(OptionFilter, StrikeLevelsKeepTheStrikesAroundTheUnderlyingsPrice) {
    struct Case {
        // Raw prices are in thousandths: 3050000 is 3050, set against strikes written as 3000 or
        // 3100.
        int32_t last, prevSettlement;
        int levels;
        std::vector<std::string> kept;
    };
    // At 3050 the price lies between two strikes, so one level keeps the nearest strike on each
    // side, 3000 and 3100, each with its call and put.
    const std::vector<std::string> middle = {"m1707-C-3000", "m1707-P-3000", "m1707-C-3100", "m1707-P-3100"};
    // At 3100 the price sits on a strike, which is kept in addition to one level below and one
    // above: three strikes, six options.
    const std::vector<std::string> onStrike = {"m1707-C-3000", "m1707-P-3000", "m1707-C-3100",
                                               "m1707-P-3100", "m1707-C-3200", "m1707-P-3200"};
    // The third case has no last price and falls back to the previous settlement, giving the same
    // strikes as the first. With neither price there is no middle to count from and nothing is
    // kept.
    for (const Case& c :
         {Case{3050000, 0, 1, middle}, Case{3100000, 0, 1, onStrike}, Case{0, 3050000, 1, middle}, Case{0, 0, 1, {}}}) {
        // Both prices are written in each round because the record is shared; a price left from
        // the round before would hide the fallback.
        Quote("m1707").last = c.last;
        Quote("m1707").prevSettlement = c.prevSettlement;
        OptionFilterCriteria criteria;
        criteria.AtmLevels = c.levels;
        std::vector<std::string> kept = FirstPass(criteria);
        // Sorts by strike and then side, comparing keys such as 3000C and 3000P, so the check does
        // not depend on the order in which the first pass delivers them.
        std::sort(kept.begin(), kept.end(),
                  [](const std::string& a, const std::string& b) { return a.substr(8) + a[6] < b.substr(8) + b[6]; });
        EXPECT_EQ(kept, c.kept) << c.last << " " << c.prevSettlement;
    }
}

TEST_F(OptionFilter, CallsPutsAndTheMoneyChooseTheSides) {
    Quote("m1707").last = 3050000;
    struct Case {
        // Call/put mode 1 keeps calls, 2 puts and 3 neither; value mode 1 keeps what is in the
        // money and 0 does not look at it. At 3050 that means calls struck below the price and
        // puts struck above it.
        int callPut, value;
        std::vector<std::string> kept;
    };
    for (const Case& c :
         {Case{1, 1, {"m1707-C-2900", "m1707-C-3000"}}, Case{2, 1, {"m1707-P-3100", "m1707-P-3200"}}, Case{3, 0, {}}}) {
        OptionFilterCriteria criteria;
        criteria.CallPutMode = c.callPut;
        criteria.ValueMode = c.value;
        std::vector<std::string> kept = FirstPass(criteria);
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.kept) << c.callPut;
    }
    // The call/put mode stays at its default here, so the empty result comes from the missing
    // price and not from the choice of sides.
    OptionFilterCriteria inTheMoney;
    inTheMoney.ValueMode = 1;
    Quote("m1707").last = 0;
    EXPECT_TRUE(FirstPass(inTheMoney).empty()) << "no price, nothing is in the money";
}

TEST_F(OptionFilter, TheSecondPassComparesEachOptionWithItsUnderlying) {
    Quote("m1707").last = 3050000;
    Quote("m1707").totalVolume = 1000;
    Quote("m1707").openInterest = 2000;
    OptionFilterCriteria c;
    c.CallPutMode = 1;
    c.AtmLevels = 1;  // calls 3000 and 3100
    // Both ratios compare strictly. With a volume ratio of 0 the threshold is 0 x 1000 = 0, so a
    // volume of 0 is dropped and a volume of 1 passes.
    Quote("m1707-C-3000").totalVolume = 0;
    Quote("m1707-C-3100").totalVolume = 1;
    c.VolumeRatio = 0;
    EXPECT_EQ(BothPasses(c), std::vector<std::string>{"m1707-C-3100"}) << "volume 0 % wants a volume above 0";
    // -2 switches the volume criterion off again, so the open interest alone decides the next
    // result: 0.5 x 2000 = 1000 drops the option at exactly 1000 and keeps the one at 1001.
    c.VolumeRatio = -2.0f;
    c.OpenInterestRatio = 0.5f;
    Quote("m1707-C-3000").openInterest = 1000;
    Quote("m1707-C-3100").openInterest = 1001;
    EXPECT_EQ(BothPasses(c), std::vector<std::string>{"m1707-C-3100"}) << "strictly above half of 2000";
    c.OpenInterestRatio = -2.0f;
    // Premium (K + P) / S - 1 for a call: 3000 + 60 and 3100 + 10 over 3050.
    Quote("m1707-C-3000").last = 60000;
    Quote("m1707-C-3100").last = 10000;
    c.ValueMode = 2;
    // The limit is in percent. 3060 / 3050 - 1 is about 0.33 % and passes; 3110 / 3050 - 1 is
    // about 1.97 % and is dropped.
    c.PremiumLimit = 1.0f;
    EXPECT_EQ(BothPasses(c), std::vector<std::string>{"m1707-C-3000"});
    // The limit is put exactly at the 3000 call's own rate. The 3100 call is above it in any case,
    // so an empty result shows that the comparison is strict.
    c.PremiumLimit = float((3060.0 / 3050 - 1) * 100);
    EXPECT_TRUE(BothPasses(c).empty()) << "a rate at the limit is dropped";
}

// A reply record: market id, instrument index, then the column's fields.
template <typename... Fields>
std::string Record(uint16_t marketId, uint16_t index, Fields... fields) {
    // The argument types set the record's width, so callers must cast. The ids take 4 bytes; two
    // int32_t or one double make a record of 12 bytes, a single int32_t one of 8. Bytes are copied
    // in the machine's own order without padding.
    std::string r(reinterpret_cast<const char*>(&marketId), 2);
    r.append(reinterpret_cast<const char*>(&index), 2);
    (r.append(reinterpret_cast<const char*>(&fields), sizeof fields), ...);
    return r;
}

// The reply is applied whole or not at all, and goes in every case.
TEST_F(OptionFilter, AReplyIsAppliedOnlyWhenEveryRecordIsWholeAndKnown) {
    const uint16_t und = Ref(1, "m1707").index, call = Ref(1, "m1707-C-3000").index;
    struct Case {
        const char* what;
        int column;
        std::string bytes;
        bool applied;
        int32_t last, prevSettlement;
        double volume;
        uint32_t openInterest;
    };
    // Column 10 carries the last price and the settlement, 6 the last price alone, 7 the volume as
    // a double and 59 the open interest. In the failing cases for 7 and 59 the first record is
    // good by itself, so its value must not show up: the whole reply has to be checked before any
    // of it is written.
    const Case cases[] = {
        {"last 0 keeps the last, sets the settlement", 10,
         Record(2100, und, int32_t(0), int32_t(3100000)) + Record(2100, call, int32_t(52000), int32_t(0)), true,
         3000000, 3100000, 10, 40},
        {"a volume record cut short", 7, Record(2100, und, 99.0) + std::string(8, '\x01'), false, 3000000, 0, 10, 40},
        {"volume", 7, Record(2100, und, 99.0), true, 3000000, 0, 99, 40},
        {"open interest", 59, Record(2100, und, int32_t(777)), true, 3000000, 0, 10, 777},
        {"last price", 6, Record(2100, und, int32_t(3010000)), true, 3010000, 0, 10, 40},
        {"an unknown market spoils the reply", 59, Record(2100, und, int32_t(5)) + Record(9999, 0, int32_t(6)), false,
         3000000, 0, 10, 40},
        {"an index past the market", 59, Record(2100, und, int32_t(5)) + Record(2100, 60000, int32_t(6)), false,
         3000000, 0, 10, 40},
        {"a column without a record layout", 8, Record(2100, und, int32_t(5), int32_t(5)), false, 3000000, 0, 10, 40},
    };
    for (const Case& c : cases) {
        QuoteRecord& q = Quote("m1707");
        // The starting values are set again for each case and differ from what the replies carry,
        // so an unwanted write is seen.
        q.last = 3000000;
        q.prevSettlement = 0;
        q.totalVolume = 10;
        q.openInterest = 40;
        tree.Tree().WriteFile("VexaUser/temp/5.tmp", c.bytes);
        const std::string path = tree.Tree().User() + "/temp/5.tmp";
        EXPECT_EQ(ApplyOptionFilterReply(path, c.column), c.applied) << c.what;
        // The file is gone after a refused reply too; otherwise a later reply with the same number
        // could find old bytes at its path.
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
        // Copies: the record's fields are packed.
        EXPECT_EQ(int32_t(q.last), c.last) << c.what;
        EXPECT_EQ(int32_t(q.prevSettlement), c.prevSettlement) << c.what;
        EXPECT_EQ(double(q.totalVolume), c.volume) << c.what;
        EXPECT_EQ(uint32_t(q.openInterest), c.openInterest) << c.what;
    }
    // Written by the second record of the first case; no later case has a good record for the
    // call, so the value is still there. It shows that the records after the first are applied as
    // well.
    EXPECT_EQ(int32_t(Quote("m1707-C-3000").last), 52000);
    // A folder at the reply's path is neither read nor removed.
    std::filesystem::create_directories(tree.Tree().User() + "/temp/6.tmp");
    EXPECT_FALSE(ApplyOptionFilterReply(tree.Tree().User() + "/temp/6.tmp", 59));
    EXPECT_TRUE(std::filesystem::is_directory(tree.Tree().User() + "/temp/6.tmp"));
}

// The run's side recorded: requests, progress positions, what was stored, whether the dialog closed.
class FilterRun : public OptionFilter, public OptionFilterRunSide {
  protected:
    struct Request {
        int number, column;
        std::vector<STKMS> entries;
    };
    // Without a client the request is refused and not recorded, so the list holds only requests
    // that went out.
    bool SendQuoteRequest(int number, int column, const std::vector<STKMS>& entries) override {
        if (!client) return false;
        requests.push_back({number, column, entries});
        return true;
    }
    std::string ReplyPath(int reply) override { return tree.Tree().User() + "/temp/" + std::to_string(reply) + ".tmp"; }
    void ShowProgress(int position) override { positions.push_back(position); }
    // The results are kept even when the storing is made to fail, so a test can look at them
    // whatever answer the run gets.
    bool StoreResults(const std::vector<STKPTR>& results) override {
        stored = results;
        return storable;
    }
    void CloseProgress() override { closed = true; }
    // The reply to the last request, as the info client writes and posts it.
    void Answer(OptionFilterRun& run, const std::string& bytes) {
        tree.Tree().WriteFile("VexaUser/temp/9.tmp", bytes);
        // The first argument names the reply's file, the second the request it answers. The number
        // is taken from the last recorded request, so at least one must have been sent.
        run.OnSortResult(9, requests.back().number);
    }
    bool client = true, storable = true, closed = false;
    std::vector<Request> requests;
    std::vector<int> positions;
    std::vector<STKPTR> stored;
};

TEST_F(FilterRun, WithoutACriterionNeedingQuotesTheFirstMessageEndsTheRun) {
    Quote("m1707").last = 3050000;
    OptionFilterRun run(*Calculator(), *this);
    run.Start(OptionFilterCriteria{}, Calculator()->GetProducts());
    // Start alone does not carry the run forward; this message does, with the run's current number
    // in both arguments. As no criterion needs quotes, there is nothing to wait for and the run
    // ends within this call.
    run.OnSortResult(run.RequestSeq, run.RequestSeq);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(closed);
    EXPECT_EQ(positions.back(), 1000);
    EXPECT_EQ(stored.size(), 8u);
    EXPECT_EQ(run.Finish("期权"), "筛选到8个期权品种\r\n并成功存储到期权板块");
    storable = false;
    run.Start(OptionFilterCriteria{}, Calculator()->GetProducts());
    run.OnSortResult(run.RequestSeq, run.RequestSeq);
    EXPECT_EQ(run.Finish("期权"), "筛选到8个期权品种\r\n添加到期权板块失败！");
    run.Start(OptionFilterCriteria{}, Calculator()->GetProducts());
    run.OnSortResult(run.RequestSeq, run.RequestSeq);
    // 板块 is appended to the block name only if the name does not end with it already: 期权 becomes
    // 期权板块, 我的板块 stays as it is.
    EXPECT_EQ(run.Finish("我的板块"), "筛选到8个期权品种\r\n添加到我的板块失败！") << "never 我的板块板块";
    storable = true;
    run.Start(OptionFilterCriteria{}, Calculator()->GetProducts());
    run.OnSortResult(run.RequestSeq, run.RequestSeq);
    EXPECT_EQ(run.Finish("我的板块"), "筛选到8个期权品种\r\n并成功存储到我的板块");
    storable = false;
    OptionFilterCriteria none;
    // Neither calls nor puts leaves no candidate. Storing would fail here too, yet the message
    // reports the empty result and not a failed store.
    none.CallPutMode = 3;
    run.Start(none, Calculator()->GetProducts());
    run.OnSortResult(run.RequestSeq, run.RequestSeq);
    EXPECT_EQ(run.Finish("期权"), "筛选到的期权个数为0！");
}

// Levels and all three ratios on: the underlyings' prices first, then the candidates' prices, volumes and open
// interest, each read into the quotes before the pass that needs it; a stale reply changes nothing.
TEST_F(FilterRun, EachStageAsksItsColumnAndReadsTheReplyBeforeThePassThatNeedsIt) {
    const STKPTR und = Ref(1, "m1707");
    // With no price at the start, the strike levels can only come out right if the first reply is
    // in the quotes before the first pass runs.
    Quote("m1707").last = 0;
    Quote("m1707").totalVolume = 100;
    OptionFilterCriteria c;
    c.AtmLevels = 1;
    c.VolumeRatio = 0;
    c.OpenInterestRatio = 0;
    c.ValueMode = 2;
    // At 100 % the premium criterion drops nothing: with the prices below, each option's rate is
    // far under it. It is on only to make the run ask for the candidates' prices.
    c.PremiumLimit = 100;
    OptionFilterRun run(*Calculator(), *this);
    run.Start(c, Calculator()->GetProducts());
    run.OnSortResult(run.RequestSeq, run.RequestSeq);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].column, 10);
    EXPECT_EQ(requests[0].entries, (std::vector<STKMS>{STKMS(und)}));
    // A reply carrying an older request number is dropped, and its file with it.
    tree.Tree().WriteFile("VexaUser/temp/8.tmp", Record(2100, und.index, int32_t(9), int32_t(0)));
    // If this reply were accepted, the underlying's last price would become 9; the check below
    // finds it still at 0.
    run.OnSortResult(8, requests.back().number - 1);
    EXPECT_FALSE(std::filesystem::exists(tree.Tree().User() + "/temp/8.tmp"));
    EXPECT_EQ(int32_t(Quote("m1707").last), 0);
    // The underlying at 3050 by its reply: levels keep 3000 and 3100, four candidates under it.
    Answer(run, Record(2100, und.index, int32_t(3050000), int32_t(0)));
    // The total counts the underlying along with its options: 1 + 2 strikes x 2 sides = 5, the
    // same number as the entries of the next request.
    EXPECT_EQ(run.CandidateTotal, 5);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].column, 10) << "the candidates' prices for the premium";
    EXPECT_EQ(requests[1].entries.size(), 5u);
    EXPECT_EQ(requests[1].entries[0], STKMS(und)) << "each underlying before its options";
    std::string prices, volumes, interest;
    // The three replies are built from the entries of one request, so they cover the underlying
    // and its four options. Only the 3000 call gets volume 0 and only the 3100 put open interest
    // 0, so each of these two criteria removes one known option.
    for (const STKMS& e : requests[1].entries) {
        prices += Record(2100, e.index, int32_t(e.index == und.index ? 3050000 : 20000), int32_t(0));
        volumes += Record(2100, e.index, e.index == Ref(1, "m1707-C-3000").index ? 0.0 : 50.0);
        interest += Record(2100, e.index, int32_t(e.index == Ref(1, "m1707-P-3100").index ? 0 : 7));
    }
    Answer(run, prices);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].column, 7);
    Answer(run, volumes);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].column, 59);
    Quote("m1707").openInterest = 0;
    Answer(run, interest);
    EXPECT_TRUE(closed);
    std::vector<std::string> codes;
    for (const STKPTR& p : stored) codes.push_back(CodeOf(GetNameItem(p)));
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"m1707-C-3100", "m1707-P-3000"}))
        << "no volume for the 3000 call, no open interest for the 3100 put";
    // Each of the four requests covers a quarter of the bar, ending at 250, 500, 750 and 1000. The
    // position never goes back, and 1000 is reported only after the last reply.
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 250, 250, 500, 500, 600, 750, 750, 1000, 1000}));
}

// No reply for 1000 ticks of the timer, or no client to ask: the run fails with the request message; a cancelled
// run says nothing and a reply that comes later changes nothing.
TEST_F(FilterRun, ATimeOutOrNoClientFailsTheRunAndACancelSaysNothing) {
    OptionFilterCriteria c;
    // Strike levels need the underlying's price, so the run sends a request and then waits, which
    // the time-out needs in order to happen.
    c.AtmLevels = 1;
    Quote("m1707").last = 3050000;
    {
        OptionFilterRun run(*Calculator(), *this);
        run.Start(c, Calculator()->GetProducts());
        run.OnSortResult(run.RequestSeq, run.RequestSeq);
        // The limit is checked from both sides: 999 ticks leave the run open and the next one ends
        // it.
        for (int tick = 0; tick < 999; ++tick) run.Tick();
        EXPECT_FALSE(closed);
        run.Tick();
        EXPECT_TRUE(closed);
        EXPECT_EQ(run.Finish("期权"), "行情数据请求失败，筛选失败");
    }
    closed = false;
    client = false;
    {
        OptionFilterRun run(*Calculator(), *this);
        run.Start(c, Calculator()->GetProducts());
        run.OnSortResult(run.RequestSeq, run.RequestSeq);
        EXPECT_TRUE(closed) << "at once, not left to 取消";
        EXPECT_EQ(run.Finish("期权"), "行情数据请求失败，筛选失败");
    }
    client = true;
    closed = false;
    // The first run's request is still in the list; without clearing it, the count of one at the
    // end would not hold.
    requests.clear();
    {
        OptionFilterRun run(*Calculator(), *this);
        run.Start(c, Calculator()->GetProducts());
        run.OnSortResult(run.RequestSeq, run.RequestSeq);
        // Finish is called while the reply is still outstanding, which makes it a cancel. The late
        // reply carries the right request number and a price of 0.001, so only the run's cancelled
        // state can keep it out of the quotes.
        EXPECT_EQ(run.Finish("期权"), "") << "cancelled";
        Answer(run, Record(2100, Ref(1, "m1707").index, int32_t(1), int32_t(0)));
        EXPECT_EQ(int32_t(Quote("m1707").last), 3050000);
        EXPECT_EQ(requests.size(), 1u);
        EXPECT_FALSE(closed);
    }
}

// 1,200 series of one product, each with a call: the underlyings' request goes out in batches of 500.
class ManyUnderlyings : public OptionTable {
  protected:
    // Codes run from m3000 to m4199, each followed by its one call, so the market holds 2,400
    // contracts.
    ManyUnderlyings() : OptionTable(Markets()) {
        std::vector<Contract> dce;
        for (int i = 0; i < 1200; ++i) {
            const std::string code = "m" + std::to_string(3000 + i);
            dce.push_back({code, "豆粕" + std::to_string(3000 + i), 0, code});
            dce.push_back({code + "-C-3000", "", 1, code + "-C-3000"});
        }
        Contracts("dce", dce);
        EXPECT_TRUE(Build());
        Index()->Init(nullptr);
    }
    static std::vector<MarketSetup> Markets() {
        std::vector<SessionSetup> day = {{900, 1130}, {1300, 1500}};
        MarketSetup dce = OptionMarket(2100, 1, "dce", {{100, "M", day}, {110, "MO", day}});
        // The 2,400 contracts have to fit into the market, hence a capacity set above that number.
        dce.capacity = 2500;
        return {OptionMarket(1000, 0, "sse", {{1, "ZS", day}}), dce};
    }
};

TEST_F(ManyUnderlyings, TwelveHundredUnderlyingsGoOutInThreeBatchesWithTheBarAtItsThirds) {
    // The batches' sizes and the bar's positions; no reply file, so every batch comes back empty.
    class Batches : public OptionFilterRunSide {
      public:
        bool SendQuoteRequest(int request, int, const std::vector<STKMS>& entries) override {
            sizes.push_back(entries.size());
            number = request;
            return true;
        }
        // A path with no file behind it: the run gets its answers but no price ever reaches the
        // quotes.
        std::string ReplyPath(int) override { return "/nonexistent/reply.tmp"; }
        void ShowProgress(int position) override { positions.push_back(position); }
        bool StoreResults(const std::vector<STKPTR>&) override { return true; }
        void CloseProgress() override {}
        std::vector<size_t> sizes;
        std::vector<int> positions;
        int number = 0;
    } side;
    std::vector<size_t>& sizes = side.sizes;
    std::vector<int>& positions = side.positions;
    // A reference and not a copy: each reply makes the run send the next batch under a new number,
    // and the loop below must answer with the latest one.
    const int& number = side.number;
    OptionFilterRun run(*Calculator(), side);
    OptionFilterCriteria c;
    c.AtmLevels = 1;
    run.Start(c, Calculator()->GetProducts());
    run.OnSortResult(run.RequestSeq, run.RequestSeq);
    ASSERT_EQ(run.Underlyings.size(), 1200u);
    // The reply number 1 is arbitrary, as ReplyPath ignores it; only the request number decides
    // whether the run goes on.
    for (int reply = 0; reply < 3; ++reply) run.OnSortResult(1, number);
    EXPECT_EQ(sizes, (std::vector<size_t>{500, 500, 200}));
    ASSERT_GE(positions.size(), 6u);
    // The first stage owns 0 to 250 and moves by finished batches: 250 x 1 / 3 = 83, 250 x 2 / 3 =
    // 166, then 250. The size check above keeps the range of six within the vector.
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 6), (std::vector<int>{0, 0, 83, 166, 250, 250}));
    // Without prices the strike levels keep no option, so there are no candidates to ask about and
    // the run finishes after its first stage.
    EXPECT_TRUE(run.Done) << "no later stage asks anything";
}

// The bar's end marks the run done; 取消 clicked ends the modal loop, as Esc does.
TEST(FilterProgress, TheEndMarksTheRunDoneAndCancelEndsTheDialog) {
    // 0 stands for the mouse click and VK_ESCAPE for the key; both must end in the same result.
    for (const UINT how : {UINT(0), UINT(VK_ESCAPE)}) {
        TVXProgressForm form(nullptr);
        form.SetPosition(999);
        EXPECT_FALSE(form.Done);
        form.SetPosition(1000);
        EXPECT_TRUE(form.Done);
        form.Reset();
        EXPECT_FALSE(form.Done);
        EXPECT_EQ(form.ProgressBar1->Position, 0);
        bool shown = false;
        // The responder acts as the user while ShowModal is running. It waits for the button's
        // window to be visible before sending input to it, then for the form to set its own
        // ModalResult.
        SetModalFormResponder([&](TCustomForm* f) {
            EXPECT_EQ(f, &form);
            shown = true;
            EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(form.XPButton1->Handle); }));
            if (how == VK_ESCAPE)
                PressKey(form.XPButton1->Handle, VK_ESCAPE);
            else
                Click(form.XPButton1->Handle, 30, 12);
            EXPECT_TRUE(PumpUntil([&] { return form.ModalResult != mrNone; }));
            // Returning mrNone leaves the outcome to the form, so the mrCancel checked below comes
            // from the button or the key and not from the responder.
            return mrNone;
        });
        EXPECT_EQ(form.ShowModal(), mrCancel) << how;
        // The responder holds references to this round's form and flag, so it is removed before
        // they go out of scope.
        SetModalFormResponder(nullptr);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(form.Done) << "cancelled, not done";
    }
}

}  // namespace
