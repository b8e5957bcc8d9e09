// The T-board's order: key sorts, local and server columns, ranking replies, change flashes and the contracts in
// view.
#include "options/tboard_sort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "analytics/options_data_center.h"
#include "chain_fixture.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"

namespace {

using namespace vxtest;

// Orders the T-board's rows by a column and checks what the order depends on. A sort request goes
// through SortRows, which applies strikes and local columns at once and, for a server column,
// fills a request whose reply file ApplySortResult later turns into keys. Rows without a value get
// a sentinel key that sorts last in either direction. The sorter, the chain and the layout are
// shared state: a sort reorders RowOrder and records itself in the layout. Change flashes, quote
// updates and the list of contracts in view are tested beside it.
TEST(KeySort, KeysOrderWithTheirRowsAndEqualKeysKeepTheirPlace) {
    struct Case {
        bool descending;
        std::vector<int> ids;
    };
    // The two keys of 7 belong to ids 1 and 3, which stay in that order both ways. The sentinel of
    // id 5 depends on the direction, so it ends up last in both.
    for (const Case& c : {Case{false, {4, 2, 1, 3, 5}}, Case{true, {1, 3, 2, 4, 5}}}) {
        std::vector<int> ids = {1, 2, 3, 4, 5};
        std::vector<double> keys = {7, 5, 7, 1, TBoardSentinel(c.descending)};
        ShellPass(ids.data(), keys.data(), 5, c.descending);
        EXPECT_EQ(ids, c.ids) << c.descending;
    }
}

TEST(KeySort, ALargeSeriesIsOrderedWithItsSentinelsLast) {
    // A fixed seed gives the same keys in each run.
    std::mt19937 random(7);
    for (bool descending : {false, true}) {
        std::vector<int> ids(7168);
        std::vector<double> keys(7168);
        for (int i = 0; i < 7168; ++i) {
            ids[i] = i;
            // Every ninth key is a sentinel, and the others share 5000 values, so equal keys are
            // common.
            keys[i] = i % 9 == 0 ? TBoardSentinel(descending) : double(random() % 5000);
        }
        ShellPass(ids.data(), keys.data(), 7168, descending);
        // Equal neighbours pass; only a step against the direction fails.
        for (int i = 1; i < 7168; ++i) ASSERT_FALSE(descending ? keys[i] > keys[i - 1] : keys[i] < keys[i - 1]) << i;
        EXPECT_EQ(keys.back(), TBoardSentinel(descending));
    }
}

class Sorting : public Chain {
  protected:
    // The sorter works on the chain of the base class and on the layout, which is declared before
    // it, so both exist when it is built.
    Sorting() : sorter(chain, layout) {
        STKPTR current = Ref(1, "m1707-C-3000");
        EXPECT_TRUE(chain.BuildChain(Calculator(), 0, current, lists));
        layout.ColumnCount = 2;
        layout.ColumnIds[0] = 6, layout.ColumnIds[1] = 10;
    }
    // The strikes shown, by hundreds, in display order.
    std::vector<std::string> Order() {
        // RowOrder holds strike keys, so each key is matched with one contract per strike; 3200 is
        // looked up by its put because it has no call. The strike text starts at offset 8 of the
        // code.
        std::vector<std::string> out;
        for (int key : chain.RowOrder)
            for (const char* code : {"m1707-C-3000", "m1707-C-3100", "m1707-P-3200", "m1707-C-3300"})
                if (Strike(code) == key) out.push_back(std::string(code).substr(8));
        return out;
    }
    // Puts the wish into the sorter's New fields and runs it. With client false a server column
    // has nowhere to send its request, which gives NotSent.
    TBoardSortResult Sort(int column, int side, bool descending, bool client = true) {
        sorter.NewSortColumn = column, sorter.NewSortSide = side, sorter.NewSortDescending = descending;
        return sorter.SortRows(client, &request);
    }

    TBoardLayout layout;
    TBoardSorter sorter;
    TBoardSortRequest request;
};

TEST_F(Sorting, ColumnsThatCannotBeSortedChangeNothing) {
    // A descending order to start from, so that a sort wrongly carried out would show.
    ASSERT_EQ(Sort(2, kStrikeSide, true), TBoardSortResult::Applied);
    const std::vector<std::string> before = Order();
    struct Case {
        int column;
        bool client;
        TBoardSortResult result;
    };
    for (const Case& c : std::vector<Case>{{31, true, TBoardSortResult::Refused},
                                           {-3, true, TBoardSortResult::Refused},
                                           {95, true, TBoardSortResult::Refused},
                                           {59, true, TBoardSortResult::NotSent},  // not among the table's ids
                                           {6, false, TBoardSortResult::NotSent}}) {
        EXPECT_EQ(Sort(c.column, kCallSide, false, c.client), c.result) << c.column;
        EXPECT_EQ(Order(), before) << c.column;
    }
}

TEST_F(Sorting, StrikesSortByAnyColumnIdAndLocalColumnsSortUnseen) {
    // Column 31 is refused on the calls side but accepted here, since the strike side sorts by the
    // strike whatever the column.
    ASSERT_EQ(Sort(31, kStrikeSide, true), TBoardSortResult::Applied);
    EXPECT_EQ(Order(), (std::vector<std::string>{"3300", "3200", "3100", "3000"}));
    EXPECT_EQ(layout.SortSide, kStrikeSide);
    // 序 on the puts: the series order of the puts, the strikes without a put last either way.
    for (bool descending : {false, true}) {
        // Only 3000 and 3200 have a put and change places with the direction. The other two follow
        // as 3100, 3300, although 3300 stood first before this sort. Column 0 is not among the
        // layout's ids, which a local column does not need.
        ASSERT_EQ(Sort(0, kPutSide, descending), TBoardSortResult::Applied);
        const std::vector<std::string> order = Order();
        EXPECT_EQ(order[0], descending ? "3200" : "3000");
        EXPECT_EQ(order[2], "3100");
        EXPECT_EQ(order[3], "3300");
    }
    EXPECT_EQ(Sort(74, kCallSide, false), TBoardSortResult::Applied) << "intrinsic value is the terminal's own";
}

// The flag works the other way round for codes: set, it gives 3000, 3100, 3300, and cleared, the
// reverse. 3200 has no call and stays last in both.
TEST_F(Sorting, CodesOrderAscendingWithTheDescendingFlag) {
    ASSERT_EQ(Sort(9, kCallSide, true), TBoardSortResult::Applied);
    EXPECT_EQ(Order(), (std::vector<std::string>{"3000", "3100", "3300", "3200"}));
    ASSERT_EQ(Sort(1, kCallSide, false), TBoardSortResult::Applied);
    EXPECT_EQ(Order(), (std::vector<std::string>{"3300", "3100", "3000", "3200"}));
}

TEST_F(Sorting, AServerColumnAsksForTheSidesContractsOnly) {
    const int32_t before = sorter.RequestId;
    ASSERT_EQ(Sort(6, kCallSide, true), TBoardSortResult::Requested);
    // The id grows by one with the request.
    EXPECT_EQ(request.requestId, before + 1);
    EXPECT_EQ(request.column, 6);
    std::vector<STKMS> calls;
    for (const char* code : {"m1707-C-3000", "m1707-C-3100", "m1707-C-3300"}) calls.push_back(STKMS(Ref(1, code)));
    // Three contracts for four rows: the strike without a call is left out.
    EXPECT_EQ(request.contracts, calls);
}

class Replies : public Sorting {
  protected:
    std::string Reply(const std::string& bytes) {
        const std::string path = tree.Tree().Root() + "/reply1.tmp";
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is handed on.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A record is the market and the index in two bytes each, then its values in four bytes each,
    // without padding.
    static std::string Record(uint16_t market, uint16_t index, std::vector<int32_t> ints) {
        std::string r(reinterpret_cast<const char*>(&market), 2);
        r.append(reinterpret_cast<const char*>(&index), 2);
        for (int32_t v : ints) r.append(reinterpret_cast<const char*>(&v), 4);
        return r;
    }
    std::string Of(const char* code, std::vector<int32_t> ints) { return Record(2100, Ref(1, code).index, ints); }
};

TEST_F(Replies, PricesRankTheSideAndAShortReplyLeavesTheSentinel) {
    ASSERT_EQ(Sort(6, kCallSide, true), TBoardSortResult::Requested);
    // Three contracts were requested and two are answered, so 3300 keeps its sentinel like 3200,
    // which has no call.
    ASSERT_TRUE(sorter.ApplySortResult(Reply(Of("m1707-C-3000", {100}) + Of("m1707-C-3100", {300}))));
    EXPECT_EQ(Order(), (std::vector<std::string>{"3100", "3000", "3200", "3300"})) << "3300 unread, 3200 no call";
    EXPECT_EQ(layout.SortColumn, 6);
    EXPECT_TRUE(layout.SortDescending);
}

TEST_F(Replies, ARecordOutsideTheMarketTableWritesNothing) {
    ASSERT_EQ(Sort(75, kCallSide, false), TBoardSortResult::NotSent);
    // A server column has to be among the layout's ids to be requested; 75 above is not, 87 now
    // is.
    layout.ColumnIds[1] = 87;
    ASSERT_EQ(Sort(87, kCallSide, false), TBoardSortResult::Requested);
    const STKPTR call = Ref(1, "m1707-C-3000");
    TMarketData* dce = GetMarket(1);
    // A value unlike the reply's 2000, so that the check below proves the write.
    dce->quotes[call.index].last = 11;
    const double delta = 0.25;
    std::string good = Of("m1707-C-3000", {2000, 1900});
    good.append(reinterpret_cast<const char*>(&delta), 8);
    // Four integers give the same 20 bytes as the good record's two integers and a double, so the
    // records stay aligned; only the index 60000 is out of range.
    std::string bad = Record(2100, 60000, {2000, 1900, 0, 0});
    ASSERT_TRUE(sorter.ApplySortResult(Reply(good + bad + bad)));
    EXPECT_EQ(int32_t{dce->quotes[call.index].last}, 2000);
    EXPECT_EQ(int32_t{dce->quotes[call.index].prevSettlement}, 1900);
    const OptionsData* record = Index()->FindOptionsData(call);
    ASSERT_NE(record, nullptr);
    double stored;
    // The double from the reply lands at byte 104 of the option's record and is copied out
    // bytewise.
    memcpy(&stored, reinterpret_cast<const char*>(record) + 104, 8);
    EXPECT_EQ(stored, 0.25);
}

TEST_F(Replies, RepliesThatCannotBeReadAreIgnored) {
    ASSERT_EQ(Sort(6, kCallSide, true), TBoardSortResult::Requested);
    const std::vector<std::string> before = Order();
    const std::string folder = tree.Tree().Root() + "/folder.tmp";
    std::filesystem::create_directory(folder);
    // A folder exists but cannot be read as a reply, which is a different case from the missing
    // file below.
    EXPECT_FALSE(sorter.ApplySortResult(folder));
    EXPECT_FALSE(sorter.ApplySortResult(tree.Tree().Root() + "/absent.tmp"));
    // The reply is taken for the column now wished; 31 cannot be ranked on the calls side, so even
    // a well-formed record is turned down.
    sorter.NewSortColumn = 31;
    EXPECT_FALSE(sorter.ApplySortResult(Reply(Of("m1707-C-3000", {1}))));
    EXPECT_EQ(Order(), before);
}

TEST(ChangeFlash, AFlashLastsSixteenTicksAcrossTheWrap) {
    TBoardFlash flash;
    flash.FlashTick = 64999;
    // The tick runs from 0 to 64999 and then starts over.
    flash.Tick();
    EXPECT_EQ(flash.FlashTick, 0);
    struct Case {
        uint16_t tick;
        bool on;
    };
    // From stamp 64990 the tick needs 10 steps to wrap, so at 5 the flash is 15 old and still on,
    // and at 6 it is 16 old and over.
    for (const Case& c : std::vector<Case>{{5, true}, {6, false}}) {
        BLKSTKPTR record = {};
        SetFlash(record, 64990, 0x01);
        flash.FlashTick = c.tick;
        // The question also clears an ended flash, so the mask has to be read after it.
        EXPECT_EQ(flash.IsFieldFlashing(6, record), c.on) << c.tick;
        EXPECT_EQ(ChangeMaskOf(record) != 0, c.on) << "an ended flash clears its bits";
    }
    BLKSTKPTR record = {};
    SetFlash(record, 5, 0x10000);
    flash.FlashTick = 5;
    EXPECT_FALSE(flash.IsFieldFlashing(6, record)) << "only the low byte names columns";
}

TEST_F(Sorting, AQuoteUpdateOutOfViewRecordsNothing) {
    const STKPTR call = Ref(1, "m1707-C-3300");
    // Row 0 means no hit. From top row 1 the view ends before row 4; from top row 2 it reaches it,
    // and only then are mask and tick stored.
    EXPECT_EQ(RecordQuoteUpdate(chain, call, 0x01, 9, 1, 2).row, 0);
    EXPECT_EQ(ChangeMaskOf(chain.GridRow(4)->Call), 0);
    const TBoardQuoteHit hit = RecordQuoteUpdate(chain, call, 0x01, 9, 2, 2);
    EXPECT_EQ(hit.row, 4);
    EXPECT_EQ(hit.side, kCallSide);
    EXPECT_EQ(FlashStampOf(chain.GridRow(4)->Call), 9);
}

TEST_F(Sorting, VisibleContractsThenTheUnderlyingOnce) {
    std::vector<STKMS> list;
    // Row by row, call before put, and the underlying once at the end rather than after each row.
    CollectVisibleStocks(chain, 1, 2, list);
    std::vector<STKMS> expected;
    for (const char* code : {"m1707-C-3000", "m1707-P-3000", "m1707-C-3100", "m1707"})
        expected.push_back(STKMS(Ref(1, code)));
    EXPECT_EQ(list, expected);
    std::vector<STKMS> full(255, STKMS(0, 0));
    // Distinct contracts of another market, so none of them equals a contract of the board.
    for (int i = 0; i < 255; ++i) full[i] = STKMS(0, uint16_t(1000 + i));
    CollectVisibleStocks(chain, 1, 4, full);
    // At 255 there is still room, so row 1 adds both its sides, 257. The following rows are then
    // left out, but the underlying is still added.
    EXPECT_EQ(full.size(), 258u) << "a row's two sides, then the underlying";
}

}  // namespace

namespace {

// Rows whose calls are index contracts of markets 1000 and 1001 (no option index needed to read a reply).
class Strength : public OptionTable {
  protected:
    Strength()
        : OptionTable({OptionMarket(1000, 0, "sse", {{1, "ZS", {{900, 1500}}}}),
                       OptionMarket(1001, 0, "szse", {{1, "ZS", {{900, 1500}}}})}) {
        EXPECT_TRUE(Build());
        Put(100, Ref(0, "000001"));
        Put(200, Ref(1, "399001"));
        Put(300, Ref(0, "000300"));
        layout.ColumnCount = 1;
        layout.ColumnIds[0] = 14;
    }
    // Adds a row with a call and no put. The strike goes into both Rows and RowOrder, since the
    // order refers to the rows by that key.
    void Put(int strike, const STKPTR& call) {
        TStlStk row = {};
        SetSideContract(row.Call, call);
        row.CallPresent = 1;
        chain.Rows[strike] = row;
        chain.RowOrder.push_back(strike);
    }
    static std::string Ints(std::vector<int32_t> ints) {
        std::string r;
        for (int32_t v : ints) r.append(reinterpret_cast<const char*>(&v), 4);
        return r;
    }
    static std::string Record(uint16_t market, uint16_t index, int32_t a, int32_t b) {
        std::string r(reinterpret_cast<const char*>(&market), 2);
        r.append(reinterpret_cast<const char*>(&index), 2);
        return r + Ints({a, b});
    }

    OptionChain chain;
    TBoardLayout layout;
    TBoardSorter sorter{chain, layout};
};

TEST_F(Strength, EachMarketRanksAgainstItsOwnIndex) {
    sorter.NewSortColumn = 14, sorter.NewSortSide = kCallSide, sorter.NewSortDescending = 1;
    TBoardSortRequest request;
    ASSERT_EQ(sorter.SortRows(true, &request), TBoardSortResult::Requested);
    // Index changes: market 1000 +10%, market 1001 -20%. Contract changes: +12%, +5%, +11%.
    const std::string reply =
        Ints({0, 110, 100}) + Ints({0, 80, 100}) + Record(1000, Ref(0, "000001").index, 112, 100) +
        Record(1001, Ref(1, "399001").index, 105, 100) + Record(1000, Ref(0, "000300").index, 111, 100);
    const std::string path = tree.Tree().Root() + "/strength.tmp";
    std::ofstream(path, std::ios::binary) << reply;
    ASSERT_TRUE(sorter.ApplySortResult(path));
    // By their own changes alone the rows would stand 100, 300, 200. Less the index they are 12 -
    // 10 = 2, 11 - 10 = 1 and 5 + 20 = 25, which puts 200 first.
    EXPECT_EQ(chain.RowOrder, (std::vector<int>{200, 100, 300})) << "+25, +2, +1 against their indexes";
    // The keys are moved together with the rows, so the first one belongs to row 200.
    EXPECT_DOUBLE_EQ(sorter.SortKeys[0], 25.0);
}

}  // namespace
