// The board over bonds, treasury futures and options: ranking replies turned into yields, net bases, carry yields
// and option figures, and an underlying's quote update repainting the rows of its options.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analytics/options_data_center.h"
#include "board/board_rows.h"
#include "board/board_sorts.h"
#include "board/report_form.h"
#include "board/table_defs.h"
#include "controls/msg_draw_grid.h"
#include "core/login_result.h"
#include "marketdata/blocks.h"
#include "marketdata/bond_figures.h"
#include "marketdata/bond_records.h"
#include "marketdata/quote_record.h"
#include "marketdata/user_market_tree.h"
#include "net/ranking_delivery.h"
#include "report_fixture.h"
#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;

// Market numbers: they index the setup list below and are also the market part of a contract
// reference.
constexpr int kSse = 0, kCffex = 5, kCzce = 4;

// The next calendar month's treasury-future code (TFyymm), so that its last trading day lies ahead.
std::string NextMonthFuture(int& year, int& month) {
    // December rolls over to January of the next year: in December 2024 the result is TF2501, with
    // year 2025 and month 1 handed back to the caller.
    SYSTEMTIME now;
    GetLocalTime(&now);
    year = now.wYear + (now.wMonth == 12 ? 1 : 0);
    month = now.wMonth == 12 ? 1 : now.wMonth + 1;
    char code[16];
    snprintf(code, sizeof code, "TF%02d%02d", year % 100, month);
    return code;
}

// Days from today to the second Friday of the month, both ends counted.
int DaysToSecondFriday(int year, int month) {
    using namespace std::chrono;
    // Both dates are whole calendar days, so the time of day does not enter. From 1 March 2024 to
    // the second Friday of April, the 12th, is 42 days, and counting both ends gives 43.
    SYSTEMTIME now;
    GetLocalTime(&now);
    const sys_days today = year_month_day{std::chrono::year(now.wYear), std::chrono::month(now.wMonth), day(now.wDay)};
    const sys_days expiry =
        year_month_weekday{std::chrono::year(year), std::chrono::month(unsigned(month)), weekday_indexed{Friday, 2}};
    return int((expiry - today).count()) + 1;
}

// The bond and treasury-future varieties are appended, so those already in the two markets keep
// their positions.
std::vector<MarketSetup> FigureMarkets() {
    std::vector<MarketSetup> markets = OptionMarkets();
    const std::vector<SessionSetup> day = {{930, 1130}, {1300, 1500}};
    markets[kSse].varieties.push_back({202, "BD", day});
    markets[kCffex].varieties.push_back({102, "TF", day});
    return markets;
}

// Market 0 (1000) holds bonds 019547 and 019548 (no bond record); market 5 (2300) the notional-bond futures of
// TF03 and TF06 (codes 040203 and 040206, both of next month) and a treasury future; market 4 (2200) sugar and
// copper options with their underlyings.
class Figures : public BoardOn<OptionTable> {
  protected:
    Figures() : BoardOn<OptionTable>(FigureMarkets()) {
        // Must come before the contracts are listed, since both notional futures carry this code;
        // it also sets the year and month from which the carry test counts its days.
        future = NextMonthFuture(futureYear, futureMonth);
        Contracts("sse", {{"000001", "上证指数", 0, ""}, {"019547", "国债1547", 1, ""}, {"019548", "国债1548", 1, ""}});
        Contracts("cffex", {{"IF1705", "沪深1705", 0, "IF1705"},
                            {"040203", "五债03", 2, future},
                            {"040206", "五债06", 2, future},
                            {"T2712", "十债2712", 2, "T2712"}});
        Contracts("czce", {{"SR1707", "白糖1707", 0, "SR707"},
                           {"SR707C6000", "", 1, "SR707C6000"},
                           {"CU1712", "铜1712", 0, "CU1712"},
                           {"CU1712P47000", "", 1, "CU1712P47000"},
                           {"SR707P6400", "", 1, "SR707P6400"}});
        EXPECT_TRUE(Build());
        Index()->Init(nullptr);
        BlockClearAll(true);
        FreeTableDefs();
        EXPECT_TRUE(SetPrivateTempFolder());
    }
    // The board goes first because it refers to blocks and table definitions freed below. The
    // pointer is cleared since the base destructor still runs after this one.
    ~Figures() override {
        delete board;
        board = nullptr;
        TempFolder[0] = '\0';
        FreeTableDefs();
        BlockClearAll(true);
        CUserMarketMgr::FreeInstance();
    }
    // A list block of the codes, shown on a board.
    void Show(std::vector<std::pair<int, const char*>> codes, std::vector<uint8_t> columns = {0, 9, 6}) {
        // Rows follow the order of the codes while the board is unsorted. The first code becomes
        // the current contract, so the list must not be empty.
        std::vector<STKPTR> list;
        for (const auto& [market, code] : codes) list.push_back(Ref(market, code));
        const int id = BlockMakeList("列表", list.data(), int(list.size()));
        Make({id}, id, list[0], columns);
    }
    // The value of the row showing the contract.
    double ValueOf(const STKPTR& p) const {
        // Searched by contract and not by position, because a ranking reply may reorder the rows;
        // values[i] belongs to rows[i].
        for (int i = 0; i < board->rowCount; ++i)
            if (RowIs(board->rows[i], p)) return board->values[i];
        // Records a failure but lets the test go on; the 0 is only a filler.
        ADD_FAILURE() << "no row";
        return 0;
    }
    // A reference into the market's own array, so a test can set up or check the live quote
    // directly.
    static QuoteRecord& Quote(const STKPTR& p) { return GetMarket(p.market)->quotes[p.index]; }
    // Fills the contract's record in place and returns it, so a test can change single terms
    // afterwards, as the basis test does with the coupon. The 1.25 of accrued interest is what
    // separates the full price from the plain one.
    static BondInfoRecord& Bond(const STKPTR& p) {
        BondInfoRecord& b = GetMarket(p.market)->bondInfo[p.index];
        strcpy(b.code, GetNameItem(p)->code);
        b.issueDate = 20200601;
        b.maturityDate = 20350601;
        b.term = 15;
        b.faceValue = 100;
        b.couponRate = 3.0f;
        b.paymentKind = kBondPeriodic;
        b.couponsPerYear = 1;
        b.accruedInterest = 1.25;
        return b;
    }

    std::string future;
    int futureYear = 0, futureMonth = 0;
};

TEST_F(Figures, BondYieldsAndFullPriceFromTheLastOrTheReference) {
    const STKPTR bond = Ref(kSse, "019547"), bare = Ref(kSse, "019548"), tf = Ref(kCffex, "T2712");
    const BondInfoRecord& record = Bond(bond);
    // The future gets the same terms as the bond, so one record yields the expected values for
    // both rows and only the formula differs.
    Bond(tf);
    Show({{kSse, "019547"}, {kSse, "019548"}, {kCffex, "T2712"}});
    struct Case {
        int column;
        int32_t a, b;
        double bondValue, futureValue;  // NAN: missing
    };
    // a is the last price and b the reference, both in thousandths: 101000 is 101.0. A last of 0
    // falls back to the reference, and with both 0 there is no figure. Column 64 adds the accrued
    // interest, 101 + 1.25 = 102.25 or 99 + 1.25 = 100.25. Column 65 is the yield at the last less
    // the yield at the reference, times 10000.
    const Case cases[] = {
        {62, 101000, 99000, BondYieldToMaturity(record, 101.0), TreasuryFutureYield(record, 101.0)},
        {62, 0, 99000, BondYieldToMaturity(record, 99.0), TreasuryFutureYield(record, 99.0)},
        {62, 0, 0, NAN, NAN},
        {64, 101000, 99000, 102.25, 102.25},
        {64, 0, 99000, 100.25, 100.25},
        {65, 101000, 99000, (BondYieldToMaturity(record, 101.0) - BondYieldToMaturity(record, 99.0)) * 10000,
         (TreasuryFutureYield(record, 101.0) - TreasuryFutureYield(record, 99.0)) * 10000},
    };
    for (const Case& c : cases) {
        const std::string numbers = Bytes(c.a) + Bytes(c.b);
        // Each entry is the contract's id followed by its two prices. The bond without a record
        // gets the same prices as the others, so its missing value can only come from the record.
        Reply(c.column, Id(bond) + numbers + Id(bare) + numbers + Id(tf) + numbers);
        const double missing = MissingValue(true);
        const SCOPED_TRACE(testing::Message() << c.column << " " << c.a << " " << c.b);
        EXPECT_EQ(ValueOf(bare), missing) << "no bond record";
        // NAN only marks the expectation in the case table; the board itself stores its missing
        // value, which is compared exactly.
        if (std::isnan(c.bondValue)) {
            EXPECT_EQ(ValueOf(bond), missing);
            EXPECT_EQ(ValueOf(tf), missing);
            continue;
        }
        EXPECT_NEAR(ValueOf(bond), c.bondValue, 1e-9);
        EXPECT_NEAR(ValueOf(tf), c.futureValue, 1e-9);
    }
    // If both formulas gave the same number, a row computed with the wrong one would pass
    // unnoticed.
    ASSERT_NE(BondYieldToMaturity(record, 101.0), TreasuryFutureYield(record, 101.0)) << "the cases tell them apart";
}

TEST_F(Figures, NetBasisAndCarryYieldAgainstEachNotionalFutureWithItsOwnFactor) {
    const STKPTR bond = Ref(kSse, "019547"), bare = Ref(kSse, "019548");
    Bond(bond).couponRate = 0;  // the basis is then free of the day count
    // Factors are stored in millionths: 980000 is 0.98. Entry 0 goes with future 040203 and entry
    // 1 with 040206.
    GetMarket(kSse)->bondValues[bond.index].conversionFactors[0] = 980000;
    GetMarket(kSse)->bondValues[bond.index].conversionFactors[1] = 1010000;
    // This bond has a factor but no record, which pins its missing basis on the record alone.
    GetMarket(kSse)->bondValues[bare.index].conversionFactors[0] = 980000;
    Quote(Ref(kCffex, "040203")).last = 100000;
    Quote(Ref(kCffex, "040206")).last = 98000;
    Show({{kSse, "019547"}, {kSse, "019548"}});
    const double missing = MissingValue(true);
    const std::string record = Bytes<int32_t>(101000) + Bytes<int32_t>(0);

    // Price less future times factor: 101 - 100 * 0.98 = 3.
    Reply(66, Id(bond) + record + Id(bare) + record);
    EXPECT_NEAR(ValueOf(bond), 101.0 - 100.0 * 0.98, 1e-9);
    EXPECT_EQ(ValueOf(bare), missing) << "a bond without its record has no basis";
    // The second future has its own price and factor: 101 - 98 * 1.01 = 2.02.
    Reply(67, Id(bond) + record);
    EXPECT_NEAR(ValueOf(bond), 101.0 - 98.0 * 1.01, 1e-9);
    Reply(68, Id(bond) + record);
    EXPECT_EQ(ValueOf(bond), missing) << "no factor for TF09";
    Reply(66, Id(bond) + Bytes<int32_t>(0) + Bytes<int32_t>(99500));
    EXPECT_NEAR(ValueOf(bond), 99.5 - 98.0, 1e-9) << "the reference when there is no last";
    Reply(66, Id(bond) + Bytes<int32_t>(0) + Bytes<int32_t>(0));
    EXPECT_EQ(ValueOf(bond), missing);

    // Carry: the basis given up over the days to the future's last trading day, a year's worth.
    const int days = DaysToSecondFriday(futureYear, futureMonth);
    // The basis of 3 enters with its sign turned: over 30 days it would give -3 / 30 * 365 =
    // -36.5.
    Reply(70, Id(bond) + record);
    EXPECT_NEAR(ValueOf(bond), -(101.0 - 98.0) / days * 365, 1e-6);
    Reply(71, Id(bond) + record);
    EXPECT_NEAR(ValueOf(bond), -(101.0 - 98.0 * 1.01) / days * 365, 1e-6);

    Quote(Ref(kCffex, "040203")).last = 0;
    Reply(66, Id(bond) + record);
    EXPECT_EQ(ValueOf(bond), missing) << "a future without a price";
}

class OptionFiguresTest : public Figures {
  protected:
    OptionFiguresTest() {
        call = Ref(kCzce, "SR707C6000");
        put = Ref(kCzce, "SR707P6400");
        underlying = Ref(kCzce, "SR1707");
        // Prices are in thousandths here too: 6200000 is 6200.
        SetLast(underlying, 6200000);
        const OptionsData* c = Index()->FindOptionsData(call);
        const OptionsData* p = Index()->FindOptionsData(put);
        // EXPECT does not stop the constructor, so the record is tested again before it is read;
        // without it the ratio stays 0 and the check below fails too.
        EXPECT_TRUE(c && p);
        if (c) ratio = c->exerciseRatio;
        EXPECT_GT(ratio, 0);
    }
    STKPTR call, put, underlying;
    int32_t ratio = 0;
};

TEST_F(OptionFiguresTest, TheRepliedPricesBecomeTheQuotesThenTheCalculatorsFigures) {
    Show({{kCzce, "SR707C6000"}, {kCzce, "SR707P6400"}, {kCzce, "SR1707"}});
    const double missing = MissingValue(true);
    // At 6200 the call is worth 200 inside, the put 200.
    struct Case {
        int column;
        int32_t callLast, putLast;
        double callValue, putValue;  // NAN: missing
    };
    // Time value is the price less the inside value: 300 - 200 = 100 for the call, 250 - 200 = 50
    // for the put. With a ratio of 1, column 82 would give the call 6200 / 300, about 20.67.
    // Column 83 is the move to break-even in percent: the call needs 6300, about 1.61 up, and the
    // put 6150, about 0.81 down.
    const Case cases[] = {
        {75, 300000, 250000, 100.0, 50.0},
        {75, 150000, 200000, NAN, NAN},  // at or below the inside value: no time value
        {82, 300000, 250000, 6200.0 / (300.0 * ratio), 6200.0 / (250.0 * ratio)},
        {83, 300000, 250000, ((6000 + 300.0 / ratio) / 6200 - 1) * 100, (1 - (6400 - 250.0 / ratio) / 6200) * 100},
    };
    for (const Case& c : cases) {
        const SCOPED_TRACE(testing::Message() << c.column << " " << c.callLast);
        // The put's second price is 0, while the call's 280000 has to arrive in its quote. The
        // underlying comes last, with a price unlike the one it holds, so its replacement shows.
        Reply(c.column, Id(call) + Bytes(c.callLast) + Bytes<int32_t>(280000) + Id(put) + Bytes(c.putLast) +
                            Bytes<int32_t>(0) + Id(underlying) + Bytes<int32_t>(6300000) + Bytes<int32_t>(0));
        EXPECT_EQ(int32_t(Quote(call).last), c.callLast);
        EXPECT_EQ(int32_t(Quote(call).prevSettlement), 280000);
        EXPECT_EQ(int32_t(Quote(underlying).last), 6300000) << "every member's last is replaced, options or not";
        // The expected figures are those at 6200, not at the 6300 just replied, so the price is
        // put back before the next case.
        SetLast(underlying, 6200000);
        if (std::isnan(c.callValue)) {
            EXPECT_EQ(ValueOf(call), missing);
        } else {
            EXPECT_NEAR(ValueOf(call), c.callValue, 1e-9);
        }
        if (std::isnan(c.putValue)) {
            EXPECT_EQ(ValueOf(put), missing);
        } else {
            EXPECT_NEAR(ValueOf(put), c.putValue, 1e-9);
        }
    }
}

TEST_F(OptionFiguresTest, NoPricesLeaveTheQuoteAndGiveNoFigure) {
    Show({{kCzce, "SR707C6000"}, {kCzce, "SR1707"}});
    // Values other than 0, so that zeros copied from the reply would show in the checks below.
    Quote(call).last = 310000;
    Quote(call).prevSettlement = 290000;
    Reply(82, Id(call) + Bytes<int32_t>(0) + Bytes<int32_t>(0));
    EXPECT_EQ(ValueOf(call), MissingValue(true));
    EXPECT_EQ(int32_t(Quote(call).last), 310000);
    EXPECT_EQ(int32_t(Quote(call).prevSettlement), 290000);
}

TEST_F(OptionFiguresTest, RealLeverageStoresTheRepliedDeltaFirst) {
    Show({{kCzce, "SR707C6000"}, {kCzce, "SR1707"}});
    // Entries for this column are longer: a double with the delta follows the two prices. The
    // underlying gets one as well, to show that it is ignored.
    Reply(87, Id(call) + Bytes<int32_t>(300000) + Bytes<int32_t>(0) + Bytes(0.625) + Id(underlying) +
                  Bytes<int32_t>(6200000) + Bytes<int32_t>(0) + Bytes(0.5));
    EXPECT_DOUBLE_EQ(Index()->FindOptionsData(call)->delta, 0.625);
    // The leverage of column 82 times the delta: with a ratio of 1, 6200 / 300 * 0.625 is about
    // 12.92.
    EXPECT_NEAR(ValueOf(call), 6200.0 / (300.0 * ratio) * 0.625, 1e-9);
    EXPECT_EQ(ValueOf(underlying), MissingValue(true)) << "no option, no figure";
    EXPECT_EQ(Index()->FindOptionsData(underlying), nullptr) << "and no record made for it";
}

// The rows a call leaves to be repainted, each row checked with the rest of the grid validated around it.
class UnderlyingRepaint : public OptionFiguresTest {
  protected:
    // GetUpdateRect reports only the bounding rectangle: with rows 1 and 3 invalid it would cover
    // row 2 as well. So the action is run afresh for each row and everything above and below that
    // row is validated, leaving an update area only if the row itself was invalidated. The action
    // must therefore be repeatable.
    std::vector<int> RowsRepaintedBy(const std::function<void()>& act) {
        std::vector<int> out;
        HWND grid = board->DrawGrid1->GetHandle();
        RECT client;
        GetClientRect(grid, &client);
        for (int r = 1; r < board->DrawGrid1->RowCount; ++r) {
            ValidateRect(grid, nullptr);
            act();
            const TRect cell = board->DrawGrid1->CellRect(0, r);
            // A row scrolled out of view has no rectangle to examine and is left out of the
            // result.
            if (cell.Height() <= 0) continue;
            const RECT above{client.left, client.top, client.right, cell.top};
            const RECT below{client.left, cell.bottom, client.right, client.bottom};
            ValidateRect(grid, &above);
            ValidateRect(grid, &below);
            RECT left;
            if (GetUpdateRect(grid, &left, FALSE)) out.push_back(r);
        }
        return out;
    }
    // Grid row 0 is the title row, so grid row r shows rows[r - 1].
    std::string CodeOfRow(int r) const { return CodeOf(GetNameItem(RowContract(board->rows[r - 1]))); }
};

TEST_F(UnderlyingRepaint, AnUnderlyingsPriceRepaintsItsOptionsRowsOnly) {
    // Unsorted, the rows keep the list's order: the sugar call, the copper put, the sugar put.
    Show({{kCzce, "SR707C6000"}, {kCzce, "CU1712P47000"}, {kCzce, "SR707P6400"}});
    // The copper put must lie between the two sugar options, so that a repaint of the whole span
    // from row 1 to row 3 would be caught.
    ASSERT_EQ(CodeOfRow(2), "CU1712P47000");
    // The last argument is the mask of changed fields; bit 0x01 stands for the last price.
    EXPECT_EQ(RowsRepaintedBy([&] { board->ViewCommand(ViewCommand::QuoteChanged, underlying, 0, 0x01); }),
              (std::vector<int>{1, 3}));
    EXPECT_EQ(RowsRepaintedBy([&] { board->ViewCommand(ViewCommand::QuoteChanged, underlying, 0, 0x80); }),
              std::vector<int>{})
        << "without the last price's bit no option row";
    EXPECT_EQ(RowsRepaintedBy([&] { board->ViewCommand(ViewCommand::QuoteChanged, Ref(kCzce, "CU1712"), 0, 0x01); }),
              std::vector<int>{2});
    EXPECT_EQ(RowsRepaintedBy([&] { board->ViewCommand(ViewCommand::QuoteChanged, put, 0, 0x01); }),
              std::vector<int>{3})
        << "an option's own update repaints its row";
}

// The underlying's own row above its options: its quote repaints its row and the option rows below it.
TEST_F(UnderlyingRepaint, AnUnderlyingsRowAboveItsOptionsLeavesThemRepaintedToo) {
    Show({{kCzce, "SR1707"}, {kCzce, "SR707C6000"}, {kCzce, "CU1712P47000"}, {kCzce, "SR707P6400"}});
    ASSERT_EQ(CodeOfRow(1), "SR1707");
    // Row 3, the copper put, is left out although rows on both sides of it are repainted.
    EXPECT_EQ(RowsRepaintedBy([&] { board->ViewCommand(ViewCommand::QuoteChanged, underlying, 0, 0x01); }),
              (std::vector<int>{1, 2, 4}));
}

// The subscription takes the visible rows, then every futures option's underlying once, in the order of its packed
// reference, even past the 256 entries where the visible rows stop.
TEST_F(Figures, TheSubscriptionAddsTheOptionsUnderlyingsOnceAfterTheVisibleRows) {
    // The rights table is global, so it is copied here and put back at the end; the test uses no
    // ASSERT, so a failed check still reaches the restore.
    MarketRight saved[96];
    memcpy(saved, MarketRightTable, sizeof saved);
    // Grants the options' market only.
    MarketRightTable[0] = {2200, 0xFFFFFFFFu};
    const STKMS sugar(Ref(kCzce, "SR1707")), copper(Ref(kCzce, "CU1712"));
    const STKMS copperPut(Ref(kCzce, "CU1712P47000")), sugarCall(Ref(kCzce, "SR707C6000")),
        sugarPut(Ref(kCzce, "SR707P6400"));
    // Packs each entry from position from onwards as market << 16 | index, the same form key
    // gives, so lists compare as numbers.
    auto entries = [](EArray<STKMS>& list, int from) {
        std::vector<uint32_t> out;
        for (int i = from; i < list.GetCount(); ++i)
            out.push_back(uint32_t(list.GetAt(i).market) << 16 | list.GetAt(i).index);
        return out;
    };
    auto key = [](const STKMS& s) { return uint32_t(s.market) << 16 | s.index; };

    // Copper's own row is visible: only sugar is added.
    Show({{kCzce, "CU1712P47000"}, {kCzce, "SR707C6000"}, {kCzce, "CU1712"}, {kCzce, "SR707P6400"}});
    EArray<STKMS> list(16);
    board->CollectStocks(&list);
    // Visible rows come in row order. Sugar underlies two of the options but is added once.
    EXPECT_EQ(entries(list, 0),
              (std::vector<uint32_t>{key(copperPut), key(sugarCall), key(copper), key(sugarPut), key(sugar)}));

    // A list the other cells already filled to 256 takes no visible row but still every underlying.
    delete board;
    board = nullptr;
    Show({{kCzce, "CU1712P47000"}, {kCzce, "SR707C6000"}, {kCzce, "SR707P6400"}});
    EArray<STKMS> full(16);
    // The fillers are entries of another market, so none of them can pass for an underlying
    // already in the list.
    for (uint16_t i = 0; i < 256; ++i) full.Add(STKMS(uint16_t(kSse), uint16_t(1000 + i)));
    board->CollectStocks(&full);
    // Sugar precedes copper although copper's put is the first row: the underlyings follow their
    // packed references, not the rows.
    EXPECT_EQ(entries(full, 256), (std::vector<uint32_t>{key(sugar), key(copper)}));
    memcpy(MarketRightTable, saved, sizeof saved);
}

}  // namespace
