// The option contract index: its build from the market table, the option lists, the attributes taken from the
// codes, the lookups and the updates of its records.
#include "analytics/options_data_center.h"

#include <gtest/gtest.h>

#include "analytics/options_xml_parser.h"
#include "core/window_messages.h"
#include "marketdata/contract_expiry.h"
#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;
using Texts = std::vector<std::string>;

class OptionIndex : public OptionTable {
  protected:
    // The ASSERT leaves just this helper when Build fails; the calling test carries on with an
    // index that was not initialised.
    void Init() {
        ASSERT_TRUE(Build());
        Index()->Init(nullptr);
    }
    // Returns a copy, so a later update does not alter what a test has already taken. A missing
    // record is reported as a failure and replaced by a blank one, which lets the test go on
    // without a null pointer.
    static OptionsData Record(const STKPTR& p) {
        const OptionsData* record = Index()->FindOptionsData(p);
        EXPECT_NE(record, nullptr);
        return record ? *record : OptionsData::Blank();
    }
    // The dates sit at odd offsets of the record, so they are read through a copy.
    static uint32_t Day(PackedDateTime date) { return date.Value(); }
    // Goes from the option to its underlying through the index and gives the code alone, so two
    // contracts of different markets with the same code look equal here.
    static std::string UnderlyingCode(const STKPTR& option) { return CodeOf(Index()->GetUnderlyingNameItem(option)); }
};

TEST_F(OptionIndex, InitPostsItsStageFirstAndOnlyWithAWindow) {
    ASSERT_TRUE(Build());
    PostBox box;
    Index()->Init(box.Handle());
    std::vector<MSG> posted = box.Take();
    // Exactly one message is expected for a whole Init, and posted[0] is read next, so a wrong
    // count has to stop the test.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_DATACENTER_INIT);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(posted[0].lParam, 0);
    // A second Init on the same table is allowed. Without a window it posts nothing, and the box
    // is empty because the earlier Take removed the first message.
    Index()->Init(nullptr);
    EXPECT_TRUE(box.Take().empty());
}

TEST_F(OptionIndex, OptionsOfEveryFormFindTheirUnderlyings) {
    Init();
    struct Case {
        int market;
        const char* option;
        const char* underlying;  // empty: not indexed
        int ruleMarket;
        int32_t kind;
    };
    // The forms differ in where the side stands: in front (C2800SR707), between dashes
    // (m1707-P-2700) or inside (SR707C6000). A three-digit month such as SR707 has to find the
    // four-digit contract SR1707. Index options find an index instead: IO leads to 000300 and HO
    // to 000016. A code without strike, without month digits or without a side is left out.
    for (const auto& c : std::vector<Case>{{2, "C2800SR707", "SR1707", 2000, 110},
                                           {2, "p2800SR707", "SR1707", 2000, 110},
                                           {3, "m1707-P-2700", "m1707", 2100, 110},
                                           {3, "m1709-C-2900", "m1709", 2100, 110},
                                           {3, "m1707-P", "", 0, 0},
                                           {4, "SR707C6000", "SR1707", 2200, 110},
                                           {4, "CU1712P47000", "CU1712", 2200, 110},
                                           {5, "IO1705-C-3300", "000300", 2300, 112},
                                           {5, "HO1705-C-2500", "000016", 2300, 112},
                                           {5, "IOX-C-3300", "", 0, 0},
                                           {5, "IO1705", "", 0, 0},
                                           {5, "IF1705", "", 0, 0},
                                           {1, "10000001", "", 0, 0}}) {  // stock options are not indexed
        STKPTR option = Ref(c.market, c.option);
        // For a contract outside the index the lookups must give false, null or empty text, and
        // there is no record to look at, so the loop moves on.
        if (!*c.underlying) {
            EXPECT_FALSE(Index()->IsOption(option)) << c.option;
            EXPECT_EQ(Index()->GetUnderlyingNameItem(option), nullptr) << c.option;
            EXPECT_TRUE(Index()->GetSeriesOfOption(option).empty()) << c.option;
            continue;
        }
        EXPECT_TRUE(Index()->IsOption(option)) << c.option;
        EXPECT_EQ(UnderlyingCode(option), c.underlying) << c.option;
        OptionsData record = Record(option);
        EXPECT_EQ(record.ruleMarketId, c.ruleMarket) << c.option;
        EXPECT_EQ(record.kind, c.kind) << c.option;
        // A date worked out while building is not a pushed one, so the flag starts at 0.
        EXPECT_EQ(record.expiryPushed, 0) << c.option;
    }
    // SR1707 stands here twice because the contracts at positions 2 and 4 are separate underlyings
    // that share a code. The order of the list is compared too.
    EXPECT_EQ(Codes(Index()->GetUnderlyings()),
              (Texts{"SR1707", "m1707", "SR1707", "000300", "m1709", "CU1712", "000016", "X1"}));
    // Doubled dashes, as in m1707--C--2600, are still read as an option of m1707.
    EXPECT_EQ(Codes(Index()->GetOptionsOfUnderlying(Ref(3, "m1707"))),
              (Texts{"m1707-P-2700", "m1707-C-2800", "m1707--C--2600"}));
    // The underlying of an index option lives in another market: the options are at position 5,
    // the index at position 0. IF1705 shares the options' market, but no option refers to it.
    EXPECT_TRUE(Index()->IsUnderlying(Ref(0, "000300")));
    EXPECT_FALSE(Index()->IsUnderlying(Ref(5, "IF1705")));
    EXPECT_TRUE(Index()->GetOptionsOfUnderlying(Ref(5, "IF1705")).empty());
}

TEST_F(OptionIndex, ProductsAndSeriesComeFromUnderlyingNamesAndIndexCodes) {
    Init();
    // Products of index options are the letters of their codes and are kept apart by case, so IO
    // and io are two products. Upper case sorts first by byte value.
    EXPECT_EQ(Index()->GetProductsOfKind(112), (Texts{"HO", "IO", "io"}));
    // GBK byte order; a name without digits ("无月份") gives no product.
    EXPECT_EQ(Index()->GetProductsOfKind(110), (Texts{"白糖", "豆粕", "沪糖", "铜"}));
    EXPECT_TRUE(Index()->GetProductsOfKind(111).empty());

    EXPECT_EQ(Index()->GetSeriesOfProduct("豆粕"), (Texts{"豆粕1707", "豆粕1709"}));
    EXPECT_EQ(Index()->GetSeriesOfProduct("IO"), (Texts{"IO1705"}));
    EXPECT_TRUE(Index()->GetSeriesOfProduct("无月份").empty());
    Texts products = Index()->GetProducts();
    // The three products of kind 112 and the four of kind 110 together.
    EXPECT_EQ(products.size(), 7u);

    // A series and its underlying must give the same options in the same order, since callers may
    // come from either side.
    EXPECT_EQ(Codes(Index()->GetOptionsOfSeries("豆粕", "豆粕1707")),
              Codes(Index()->GetOptionsOfUnderlying(Ref(3, "m1707"))));
    // The key joins product and series with a bar, the same text that GetSeriesOfOption returns,
    // so its result can be passed straight back in.
    EXPECT_EQ(Codes(Index()->GetOptionsOfSeriesKey("豆粕|豆粕1707")),
              Codes(Index()->GetOptionsOfSeries("豆粕", "豆粕1707")));
    EXPECT_EQ(Codes(Index()->GetOptionsOfSeries("IO", "IO1705")), (Texts{"IO1705-C-3300", "IO1705-P-3300"}));
    EXPECT_TRUE(Index()->GetOptionsOfSeries("豆粕", "豆粕1711").empty());

    EXPECT_EQ(Index()->GetSeriesOfOption(Ref(3, "m1709-C-2900")), "豆粕|豆粕1709");
    EXPECT_EQ(Index()->GetSeriesOfOption(Ref(5, "IO1705-P-3300")), "IO|IO1705");
    // X1C5000 is indexed and has a record, yet belongs to no series. An empty result here
    // therefore does not mean that the contract is not an option.
    EXPECT_TRUE(Index()->GetSeriesOfOption(Ref(4, "X1C5000")).empty());
    EXPECT_EQ(CodeOf(Index()->GetSeriesUnderlying("豆粕", "豆粕1709")), "m1709");
    EXPECT_EQ(CodeOf(Index()->GetSeriesUnderlyingByKey("IO|IO1705")), "000300");
    EXPECT_EQ(Index()->GetSeriesUnderlyingByKey("IO|IO1799"), nullptr);
}

TEST_F(OptionIndex, FuturesOptionsTakeSideStrikeAndListAttributes) {
    // The list is written before Init, which reads it while building the records. T3003 supplies
    // the exercise style and T3006 the ratio; X1 and CU1712 leave the ratio out to show its
    // default of 1.
    OptionList("czce", reinterpret_cast<const char*>(
                           u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Class Market=\"郑商所\"/><List>"
                           u8"<Item Code=\"SR707\" T3003=\"0\" T3006=\"10\"/><Item Code=\"X1\" T3003=\"2\"/>"
                           u8"<Item Code=\"CU1712\" T3003=\"x\"/></List></Root>"));
    Init();
    struct Case {
        int market;
        const char* option;
        const char* head;
        const char* letters;
        const char* sidePrefix;
        int32_t sign, strike, style, ratio;
    };
    // Strikes are stored times 1000, so 2800 becomes 2800000. Without a list the style is 1 and
    // the ratio 1, while index options get style 0. The side prefix is head, dash and side letter:
    // SR707c and io1706-c keep their lower case, but p2800SR707 gives SR707-P. The strike expected
    // for SR707c cannot come from that code, which has no digits after the side.
    for (const auto& c :
         std::vector<Case>{{2, "C2800SR707", "SR707", "SR", "SR707-C", -1, 2800000, 1, 1},  // no list for shfe
                           {2, "p2800SR707", "SR707", "SR", "SR707-P", 1, 2800000, 1, 1},
                           {3, "m1707-P-2700", "m1707", "m", "m1707-P", 1, 2700000, 1, 1},
                           {4, "SR707C6000", "SR707", "SR", "SR707-C", -1, 6000000, 0, 10},
                           {4, "SR707c", "SR707", "SR", "SR707-c", -1, 6000000, 0, 10},
                           {4, "CU1712P47000", "CU1712", "CU", "CU1712-P", 1, 47000000, 0, 1},  // "x" reads as 0
                           {4, "X1C5000", "X1", "X", "X1-C", -1, 5000000, 2, 1},
                           {5, "IO1705-C-3300", "IO1705", "IO", "IO1705-C", -1, 3300000, 0, 1},
                           {5, "io1706-c-3400", "io1706", "io", "io1706-c", -1, 3400000, 0, 1}}) {
        OptionsData r = Record(Ref(c.market, c.option));
        EXPECT_EQ(r.codeHead.Get(), c.head) << c.option;
        EXPECT_EQ(r.productLetters.Get(), c.letters) << c.option;
        EXPECT_EQ(r.sidePrefix.Get(), c.sidePrefix) << c.option;
        EXPECT_EQ(r.callPut, c.sign) << c.option;
        EXPECT_EQ(r.strike, c.strike) << c.option;
        EXPECT_EQ(r.exerciseStyle, c.style) << c.option;
        EXPECT_EQ(r.exerciseRatio, c.ratio) << c.option;
    }
    // One list per folder, shared by the underlyings of that market.
    auto* parser = Index()->GetXMLParser(Ref(4, "SR1707"));
    // The parser is used through its pointer below, so a missing one must end the test.
    ASSERT_NE(parser, nullptr);
    // The same pointer, not just equal content, shows that the list is held once per market. The
    // dce market has no list file here, hence the null for m1707.
    EXPECT_EQ(Index()->GetXMLParser(Ref(4, "CU1712")), parser);
    EXPECT_EQ(parser->GetMarketName(), "郑商所");
    EXPECT_EQ(Index()->GetXMLParser(Ref(3, "m1707")), nullptr);
}

TEST_F(OptionIndex, DatesFollowTheStyleAndTheExchangeRule) {
    // One underlying for each style: SR707 with 0, CU1712 with 1 and X1 with 2.
    OptionList("czce",
               "<Root><List><Item Code=\"SR707\" T3003=\"0\" T3006=\"10\"/>"
               "<Item Code=\"CU1712\" T3003=\"1\"/><Item Code=\"X1\" T3003=\"2\"/></List></Root>");
    Init();
    // Expected days come from the exchange rule itself, so the test holds no calendar of its own
    // for futures options. A rule that sets nothing leaves 0.
    auto rule = [](int marketId, const char* code) {
        PackedDateTime d = PackedDateTime::FromValue(0);
        GetContractExpiryDate(d, static_cast<uint16_t>(marketId), code, true);
        return d.Value();
    };
    uint32_t sugar = rule(2200, "SR707"), copper = rule(2200, "CU1712"), shfe = rule(2000, "SR707");
    // Unset dates are 0 as well, so a rule that gave nothing would make the comparisons below pass
    // without proving anything.
    ASSERT_NE(sugar, 0u);
    ASSERT_NE(copper, 0u);
    struct Case {
        int market;
        const char* option;
        uint32_t expiry, start, end;
    };
    // Style 0 can be exercised on the last day alone, so start, end and expiry agree. Style 1 has
    // no start day, stored as 0. For the index option the day is the third Friday of the month: in
    // May 2017 the Fridays are 5, 12 and 19.
    for (const auto& c :
         std::vector<Case>{{4, "SR707C6000", sugar, sugar, sugar},  // European
                           {4, "CU1712P47000", copper, 0, copper},  // American
                           {2, "C2800SR707", shfe, 0, shfe},        // no list: American
                           {4, "X1C5000", 0, 0, 0},                 // Bermudan: left unset
                           {5, "IO1705-C-3300", PackedDateTime::Make(2017, 5, 19).Value(),
                            PackedDateTime::Make(2017, 5, 19).Value(), PackedDateTime::Make(2017, 5, 19).Value()}}) {
        OptionsData r = Record(Ref(c.market, c.option));
        EXPECT_EQ(Day(r.expiryDate), c.expiry) << c.option;
        EXPECT_EQ(Day(r.exerciseStart), c.start) << c.option;
        EXPECT_EQ(Day(r.exerciseEnd), c.end) << c.option;
    }
}

TEST_F(OptionIndex, MalformedListLeavesNoParserAndIsReadAgainAtTheNextInit) {
    // The Item is opened but not closed before the end of the List, so the whole file is rejected.
    // The option is still indexed, with the default ratio of 1 in place of the 10 in the file.
    OptionList("czce", "<Root><List><Item Code=\"SR707\" T3003=\"0\" T3006=\"10\"></List></Root>");
    Init();
    EXPECT_EQ(Index()->GetXMLParser(Ref(4, "SR1707")), nullptr);
    EXPECT_EQ(Record(Ref(4, "SR707C6000")).exerciseRatio, 1);

    OptionList("czce", "<Root><List><Item Code=\"SR707\" T3003=\"0\" T3006=\"10\"/></List></Root>");
    // A second Init without a new Build is enough: the failed read is not remembered, and the
    // repaired list brings the ratio of 10.
    Index()->Init(nullptr);
    EXPECT_NE(Index()->GetXMLParser(Ref(4, "SR1707")), nullptr);
    EXPECT_EQ(Record(Ref(4, "SR707C6000")).exerciseRatio, 10);
}

TEST_F(OptionIndex, UpdatesReachOnlyRecordsAndStayInsideThem) {
    Init();
    STKPTR option = Ref(4, "SR707C6000");
    double delta = 0.25, pushed = 0.75;
    // The arguments are the contract, the source bytes, the offset in the record and the size. The
    // size has to match the field, 8 for a double and 4 for an int32_t, because the bytes are
    // taken as they are.
    Index()->SetOptionsField(option, &delta, kOptionsFieldDelta, 8);
    Index()->SetOptionsField(option, &pushed, kOptionsFieldDelta, 8);
    EXPECT_EQ(Record(option).delta, 0.75);  // the last one written
    int32_t style = 2;
    Index()->SetOptionsField(option, &style, kOptionsFieldExerciseStyle, 4);
    EXPECT_EQ(Record(option).exerciseStyle, 2);

    // Past the end of the 144-byte record, or backwards: refused, and the record keeps what it had.
    char junk[16];
    // A byte pattern unlike the record's content, so that even a partial write would show in the
    // comparison.
    memset(junk, 0x5A, sizeof junk);
    OptionsData before = Record(option);
    // The range would end at 136 + 16 = 152, beyond 144. The write is refused whole, though its
    // first 8 bytes would fit.
    Index()->SetOptionsField(option, junk, 136, 16);
    // Offset 144 is the first byte after the record, so even a single byte is too many.
    Index()->SetOptionsField(option, junk, 144, 1);
    // The end, -4 + 8 = 4, lies inside the record, so checking the end alone would let this
    // through; the start has to be checked as well.
    Index()->SetOptionsField(option, junk, -4, 8);
    Index()->SetOptionsField(option, junk, 0, -1);
    // Offset and size are valid here, which leaves the null source as the reason for refusing.
    Index()->SetOptionsField(option, nullptr, 104, 8);
    OptionsData after = Record(option);
    // Compares all bytes of the two copies, so a change in a field that no test names is noticed
    // too.
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);

    // A contract without a record changes nothing and gains no entry.
    STKPTR future = Ref(4, "SR1707");
    Index()->SetOptionsField(future, &delta, kOptionsFieldDelta, 8);
    PackedDateTime date = PackedDateTime::Make(2017, 6, 7);
    Index()->SetExpiryDate(future, &date);
    // Creating an entry on update would turn the future into an option for the other lookups.
    EXPECT_FALSE(Index()->IsOption(future));

    // A lookup whose variety byte differs from the stored key is another key.
    STKPTR other = option;
    // The key includes the variety byte besides market and code, so a reference put together by
    // hand has to carry the right one.
    other.variety = 255;
    EXPECT_EQ(Index()->FindOptionsData(other), nullptr);
}

TEST_F(OptionIndex, ExpiryDateFollowsTheExerciseStyle) {
    Init();
    STKPTR option = Ref(4, "SR707C6000");
    PackedDateTime start = PackedDateTime::Make(2017, 1, 3), date = PackedDateTime::Make(2017, 6, 7);
    struct Case {
        int32_t style;
        uint32_t expiry, start, end;
    };
    uint32_t old = PackedDateTime::Make(2016, 12, 30).Value();
    // The pushed day becomes expiry and end for styles 0, 1 and 2. They differ in the start: style
    // 0 takes the same day, style 1 clears it to 0 and style 2 keeps 3 January. The unknown style
    // 5 leaves all three dates as they were.
    for (const auto& c : std::vector<Case>{{0, date.Value(), date.Value(), date.Value()},
                                           {1, date.Value(), 0, date.Value()},
                                           {2, date.Value(), start.Value(), date.Value()},
                                           {5, old, start.Value(), old}}) {
        // The record is set back on each turn, as the previous style has already overwritten its
        // dates.
        OptionsData* r = Index()->FindOptionsData(option);
        r->exerciseStyle = c.style;
        r->expiryDate = PackedDateTime::FromValue(old);
        r->exerciseStart = start;
        r->exerciseEnd = PackedDateTime::FromValue(old);
        Index()->SetExpiryDate(option, &date);
        OptionsData after = Record(option);
        EXPECT_EQ(Day(after.expiryDate), c.expiry) << c.style;
        EXPECT_EQ(Day(after.exerciseStart), c.start) << c.style;
        EXPECT_EQ(Day(after.exerciseEnd), c.end) << c.style;
    }
}

TEST_F(OptionIndex, RebuildStartsFromEmpty) {
    Init();
    STKPTR option = Ref(3, "m1707-C-2800");
    double vega = 3.5;
    Index()->SetOptionsField(option, &vega, kOptionsFieldVega, 8);
    // The option is withdrawn from the name table and the index is rebuilt.
    Contracts("dce", {{"m1707", "豆粕1707", 0, "m1707"}, {"m1707-P-2700", "", 1, "m1707-P-2700"}});
    // Init reads the contracts from the market's loaded name table, so the table has to be
    // reloaded first; otherwise the withdrawn options would be indexed again.
    GetMarket(3)->LoadNameTable();
    Index()->Init(nullptr);
    // Both calls of m1707 are gone and just the put is left. Entries of the earlier build must not
    // remain in the lists, and with m1709 gone its series disappears as well.
    EXPECT_EQ(Codes(Index()->GetOptionsOfUnderlying(Ref(3, "m1707"))), (Texts{"m1707-P-2700"}));
    EXPECT_EQ(Index()->GetSeriesOfProduct("豆粕"), (Texts{"豆粕1707"}));
    EXPECT_EQ(Record(Ref(3, "m1707-P-2700")).vega, 0.0);
}

// A table without futures or index option varieties leaves every map empty.
class NoOptions : public OptionTable {
  protected:
    // Replaces the fixture's usual markets with two that hold no futures or index options. Kind
    // 111 is present on purpose, as stock options are not indexed.
    NoOptions()
        : OptionTable({OptionMarket(1000, 0, "sse", {{1, "ZS", {{900, 1500}}}}),
                       OptionMarket(1001, 0, "szse", {{1, "ZS", {{900, 1500}}}, {111, "QQ", {{900, 1500}}}})}) {}
};

TEST_F(NoOptions, IndexStaysEmpty) {
    ASSERT_TRUE(Build());
    // Init must also cope with finding nothing to index. The lookups then answer with empty lists,
    // false or null.
    Index()->Init(nullptr);
    EXPECT_TRUE(Index()->GetUnderlyings().empty());
    EXPECT_TRUE(Index()->GetProducts().empty());
    EXPECT_TRUE(Index()->GetProductsOfKind(111).empty());
    EXPECT_FALSE(Index()->IsOption(Ref(1, "10000001")));
    EXPECT_EQ(Index()->GetXMLParser(Ref(0, "000300")), nullptr);
}

TEST(OptionTextSlot, LongTextsKeepTheirWholeLength) {
    OptionsData record = OptionsData::Blank();
    EXPECT_EQ(record.codeHead.Get(), "");
    record.codeHead.Set("SR707");
    // The text has 24 characters, more than the 16 bytes that are written over a slot further
    // down, so its full length has to survive both storing and copying the record.
    record.sidePrefix.Set("ABCDEFGHIJKLMNOPQRSTUV-C");
    OptionsData copy = record;
    EXPECT_EQ(copy.codeHead.Get(), "SR707");
    EXPECT_EQ(copy.sidePrefix.Get(), "ABCDEFGHIJKLMNOPQRSTUV-C");
    // The literal is split because a hex escape takes in every hex digit that follows, and A is
    // one. The first byte, 0xFF, checks that text beginning with the highest byte value is still
    // read as text.
    record.sidePrefix.Set(
        "\xFF"
        "A");
    EXPECT_EQ(record.sidePrefix.Get(),
              "\xFF"
              "A");
    // A slot written over byte by byte never reads outside the table.
    char bogus[16];
    memset(bogus, 0xFF, sizeof bogus);
    // Offset 2 is where the codeHead slot starts. Filling it with 0xFF gives a slot that refers to
    // no stored text, and Get has to answer with an empty string.
    memcpy(reinterpret_cast<char*>(&record) + 2, bogus, sizeof bogus);
    EXPECT_EQ(record.codeHead.Get(), "");
}

}  // namespace
