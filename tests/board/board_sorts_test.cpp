// The board's sorts: block order, code and name, values the terminal holds, rows with values, and the partial
// sort of the ranking board; each against the exchange of out-of-order neighbours it stands for.
#include "board/board_sorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "board/board_rows.h"
#include "board_fixture.h"
#include "marketdata/quote_record.h"

namespace {

using namespace vxtest;
using RowSorts = BoardTables;

// Runs the board's row sorts on small hand-made lists, on random values and on a full block, and
// compares the results with literal orders or with a plain neighbour-exchange sort. Rows are built
// from contracts, sorted in place and read back through their codes, index or position. Where
// values repeat, the order of equal rows is part of the expected result, so a sort that merely
// orders the values can still fail.
BLKSTKPTR Row(const STKPTR& p, int16_t position) {
    BLKSTKPTR r{};
    r.market = p.market;
    r.variety = p.variety;
    r.index = int16_t(p.index);
    r.position = position;
    return r;
}

// Needs a name entry for every row, because the code is read straight through the pointer.
std::vector<std::string> Codes(const std::vector<BLKSTKPTR>& rows) {
    std::vector<std::string> out;
    for (const BLKSTKPTR& r : rows) out.push_back(GetNameItem(RowContract(r))->code);
    return out;
}

// The shaker sort the board's sorts stand for: alternating passes exchanging neighbours where after(a, b).
template <typename T, typename After>
void Shaker(std::vector<T>& v, After after) {
    // Neighbours that compare equal are not exchanged, so ties keep their starting order. An empty
    // vector gives hi = -1 and skips the loop.
    int lo = 0, hi = int(v.size()) - 1;
    while (lo < hi) {
        int last = lo;
        for (int i = lo; i < hi; ++i)
            if (after(v[i], v[i + 1])) std::swap(v[i], v[i + 1]), last = i;
        // Beyond the last exchange everything is already in place, so the range shrinks to it.
        // Sorting 1, 3, 2 downwards, the forward pass gives 3, 2, 1 with its last exchange at 1;
        // the backward pass exchanges nothing, lo becomes 1 and the loop ends.
        hi = last;
        for (int i = hi; i > lo; --i)
            if (after(v[i - 1], v[i])) std::swap(v[i - 1], v[i]), last = i;
        lo = last;
    }
}

TEST_F(RowSorts, BlockOrderAndItsReverse) {
    std::vector<BLKSTKPTR> rows = {Row(Contract(0, 2), 2), Row(Contract(0, 0), 0), Row(Contract(0, 1), 1)};
    SortRowsByOrder(rows.data(), 3, true);
    EXPECT_EQ(Codes(rows), (std::vector<std::string>{"cu2405", "cu2406", "cu2407"}));
    SortRowsByOrder(rows.data(), 3, false);
    EXPECT_EQ(Codes(rows), (std::vector<std::string>{"cu2407", "cu2406", "cu2405"}));
}

TEST_F(RowSorts, CodeGoesByMarketThenCode) {
    // By bytes alone IF2401 would come before the cu codes, as capitals are lower than small
    // letters. It comes after them because its market index is 1 and theirs is 0.
    std::vector<BLKSTKPTR> rows = {Row(Contract(1, 0), 0), Row(Contract(0, 3), 1), Row(Contract(0, 0), 2),
                                   Row(Contract(1, 1), 3), Row(Contract(0, 1), 4)};
    SortRowsByCode(rows.data(), 5, true);
    EXPECT_EQ(Codes(rows), (std::vector<std::string>{"cu2405", "cu2406", "cu2409", "IF2401", "T2403"}));
    SortRowsByCode(rows.data(), 5, false);
    EXPECT_EQ(Codes(rows), (std::vector<std::string>{"T2403", "IF2401", "cu2409", "cu2406", "cu2405"}));
}

TEST_F(RowSorts, ARowWithoutANameEntryLeavesTheRowsAsTheyAre) {
    // The fixture has no market 90, so this row has no name entry. A sort that went ahead would
    // bring index 0 in front of index 2.
    BLKSTKPTR nowhere{};
    nowhere.market = 90;
    std::vector<BLKSTKPTR> rows = {Row(Contract(0, 2), 0), nowhere, Row(Contract(0, 0), 1)};
    SortRowsByCode(rows.data(), 3, true);
    EXPECT_EQ(int(rows[0].index), 2);
    EXPECT_EQ(int(rows[2].index), 0);
}

TEST_F(RowSorts, FinanceFieldMissingValuesSinkBothWays) {
    FinanceRecord* finance = GetMarket(2)->finance;
    ASSERT_NE(finance, nullptr);
    finance[1].earningsPerShare = 0.5f;
    // The third row is a futures contract without this finance value, so it stays last in both
    // directions while the two stocks change places.
    std::vector<BLKSTKPTR> rows = {Row(Contract(2, 0), 0), Row(Contract(2, 1), 1), Row(Contract(0, 0), 2)};
    finance[0].earningsPerShare = 0.7f;
    SortRowsByField(rows.data(), 3, true, 47);
    EXPECT_EQ(Codes(rows), (std::vector<std::string>{"600000", "600519", "cu2405"}));
    SortRowsByField(rows.data(), 3, false, 47);
    EXPECT_EQ(Codes(rows), (std::vector<std::string>{"600519", "600000", "cu2405"}));
}

TEST(ValueSorts, MatchTheShakerOnTiesAndMissingValues) {
    std::mt19937 draw(7);
    for (bool descending : {true, false}) {
        std::vector<BLKSTKPTR> rows(997);
        std::vector<double> values(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i] = {};
            rows[i].position = int16_t(i);
            const int pick = int(draw() % 12);
            // Zero gives the missing marker, one gives NaN, and the rest fall on 40 values, so 997
            // rows hold many ties. The position set above tells equal rows apart.
            values[i] = pick == 0 ? MissingValue(descending) : pick == 1 ? std::nan("") : double(draw() % 40);
        }
        struct Pair {
            BLKSTKPTR row;
            double value;
        };
        // NaN compares false with everything and would block the exchanges, so it is turned into
        // the missing marker first. The sort has to write the same marker into its values, or the
        // equality check below would fail on NaN.
        std::vector<Pair> expected;
        for (size_t i = 0; i < rows.size(); ++i)
            expected.push_back({rows[i], std::isnan(values[i]) ? MissingValue(descending) : values[i]});
        Shaker(expected, [descending](const Pair& a, const Pair& b) {
            return descending ? a.value < b.value : a.value > b.value;
        });
        ShakerSortByValue(rows.data(), values.data(), int(rows.size()), descending);
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(int(rows[i].position), int(expected[i].row.position)) << i;
            ASSERT_EQ(values[i], expected[i].value);
        }
        EXPECT_EQ(values.back(), MissingValue(descending)) << "missing values and NaN sink last";
    }
}

TEST(ValueSorts, ShellOrdersLikeItsPassesThenTheShaker) {
    std::mt19937 draw(11);
    std::vector<BLKSTKPTR> rows(501);
    std::vector<double> values(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = {}, rows[i].position = int16_t(i), values[i] = draw() % 9;
    std::vector<std::pair<int, double>> expected;
    for (size_t i = 0; i < rows.size(); ++i) expected.push_back({int(i), values[i]});
    const int n = int(expected.size());
    // Gaps run 250, 125, 62, 31, 15, 7, 3, 1. Each chain gets a single exchange pass, not a full
    // insertion: 1, 2, 3 becomes 2, 3, 1, which is why the shaker has to finish. These long jumps
    // also reorder ties, so the same passes must be repeated here to predict the final positions.
    for (int gap = n / 2; gap >= 1; gap /= 2)
        for (int s = 0; s < gap; ++s)
            for (int i = s + gap; i < n; i += gap)
                if (expected[i].second > expected[i - gap].second) std::swap(expected[i], expected[i - gap]);
    Shaker(expected, [](auto& a, auto& b) { return a.second < b.second; });
    ShellSortByValue(rows.data(), values.data(), n, true);
    for (int i = 0; i < n; ++i) ASSERT_EQ(int(rows[i].position), expected[i].first) << i;
}

TEST(PartialSort, TopPairsBestFirstTiesInOrder) {
    std::vector<STKPTR> contracts;
    // The index sits in the upper 16 bits of the packed contract, so contract i has index i and
    // can be recognised after the sort.
    for (uint16_t i = 0; i < 6; ++i) contracts.push_back(STKPTR(uint32_t(i) << 16));
    std::vector<double> values = {1, 5, 3, 5, 9, 0};
    PartialSortTop(contracts.data(), values.data(), 6, 3, true);
    EXPECT_EQ(values[0], 9);
    EXPECT_EQ(int(contracts[1].index), 1) << "the earlier of two equal values stays first";
    EXPECT_EQ(int(contracts[2].index), 3);
    // Asking for 9 of 6 pairs sorts all six, here with the smallest value first.
    PartialSortTop(contracts.data(), values.data(), 6, 9, false);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[5], 9);
}

}  // namespace

namespace {

// The largest block, 7168 shuffled rows over two varieties, sorted by code and by a finance field, against the
// neighbour-exchange sort they stand for.
class LargestBlock : public ::testing::Test {
  protected:
    LargestBlock() : tree({BoardMarket(1000, 0, "sh", {10, 1})}) {
        std::vector<InstrumentSetup> items;
        std::mt19937 draw(21);
        for (int i = 0; i < kMaxBlockMembers; ++i) {
            char code[16];
            // Codes of unequal length and shared heads, so byte order matters.
            snprintf(code, sizeof code, i % 7 ? "6%05u" : "6%03u", unsigned(draw() % 100000));
            // The variety alternates exactly as in the rows built below; the two must agree, since
            // a row finds its contract by market, variety and index.
            items.push_back({code, code, uint8_t(i % 2)});
        }
        tree.NameTable("sh", items);
        EXPECT_TRUE(tree.Init());
        for (int i = 0; i < kMaxBlockMembers; ++i) {
            BLKSTKPTR r{};
            r.market = 0;
            r.variety = uint8_t(i % 2);
            r.index = int16_t(i);
            r.position = int16_t(i);
            rows.push_back(r);
        }
        // Shuffling comes after the indexes are set, so a row's place in the list no longer tells
        // its contract. Equal codes must later keep this shuffled order.
        std::shuffle(rows.begin(), rows.end(), draw);
    }
    MarketTree tree;
    std::vector<BLKSTKPTR> rows;
};

TEST_F(LargestBlock, CodeAndFinanceOrdersEqualTheShakers) {
    auto key = [](const BLKSTKPTR& r) { return GetNameItem(RowContract(r)); };
    for (bool descending : {true, false}) {
        std::vector<BLKSTKPTR> expected = rows, sorted = rows;
        Shaker(expected, [&](const BLKSTKPTR& a, const BLKSTKPTR& b) {
            const NAMEITEM *ia = key(a), *ib = key(b);
            int c = 0;
            // Stops at the first differing byte or at the end of a's code. For 6123 against 61234
            // the fifth byte gives c = 52, so the shorter code is the smaller one.
            for (size_t i = 0; i < sizeof ia->code && c == 0; ++i) {
                c = int(uint8_t(ib->code[i])) - int(uint8_t(ia->code[i]));
                if (ia->code[i] == '\0') break;
            }
            // Market outweighs variety, and variety outweighs the code. With equal market and
            // variety the keys differ by c alone; the 128 keeps the sum from wrapping below zero,
            // as these digit codes differ by at most 57. For 6123 against 61234 in variety 0 of
            // market 0 that is 128 against 180, so with the flag true the pair stays as it is.
            const uint32_t ka = uint32_t(ia->market) * 65536u + ia->variety * 255u + 128u;
            const uint32_t kb = uint32_t(ib->market) * 65536u + ib->variety * 255u + 128u + uint32_t(c);
            return descending ? ka > kb : ka < kb;
        });
        SortRowsByCode(sorted.data(), int(sorted.size()), descending);
        for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(int(sorted[i].index), int(expected[i].index)) << i;
    }
    FinanceRecord* finance = GetMarket(0)->finance;
    ASSERT_NE(finance, nullptr);
    std::mt19937 draw(4);
    // Only 300 different values over 7168 rows, so the comparison depends heavily on how ties are
    // ordered.
    for (int i = 0; i < kMaxBlockMembers; ++i) finance[i].totalShares = float(draw() % 300);
    std::vector<BLKSTKPTR> expected = rows, sorted = rows;
    Shaker(expected, [&](const BLKSTKPTR& a, const BLKSTKPTR& b) {
        return finance[a.index].totalShares < finance[b.index].totalShares;
    });
    SortRowsByField(sorted.data(), int(sorted.size()), true, 50);
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(int(sorted[i].index), int(expected[i].index)) << i;
}

}  // namespace
