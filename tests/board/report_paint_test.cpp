// The quote board's columns and cells: widths and row heights from fixed font metrics, titles in a market of the
// order-book kind with the sort arrow and overrides, cell texts and colours by column, the limit highlight, the
// change flash and its wrap, and the row backgrounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/board_cells.h"
#include "board/board_rows.h"
#include "board/report_form.h"
#include "board/table_defs.h"
#include "controls/msg_draw_grid.h"
#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "marketdata/quote_record.h"
#include "report_fixture.h"
#include "tests/shared/scoped_color_scheme.h"
#include "views/quote_fields.h"
#include "views/view_command.h"
#include "win32/profile_reads.h"

namespace {

using namespace vxtest;

// "字" 12 wide in every font; a digit 7 wide, 9 in a font taller than 12 pixels (the enlarged bid/ask font).
SIZE FixedMetrics(HDC, HFONT font, const char* text) {
    LOGFONTA lf{};
    GetObjectA(font, sizeof lf, &lf);
    const bool large = std::abs(lf.lfHeight) > 12;
    if (strcmp(text, "字") == 0) return SIZE{12, 12};
    return large ? SIZE{9, 16} : SIZE{7, 11};
}

class BoardPaint : public ReportTest {
  protected:
    BoardPaint() {
        for (int f : {11, 12, 13}) ColorScheme.fonts[f].height = 12;
        BoardTextMeasure = FixedMetrics;
        savedStyle = BoardRowStyle;
        savedZoom = BoardZoomLevel;
    }
    ~BoardPaint() override {
        BoardTextMeasure = nullptr;
        BoardRowStyle = savedStyle;
        BoardZoomLevel = savedZoom;
        BoardZoomFactor = 1.0f;
    }
    // The shown block's table set to these ids and widths, then laid out again.
    void Columns(std::vector<std::pair<int, int>> columns, int fixed = 0) {
        const int t = QuoteTableIndex(board->block);
        QuoteTableDefs->count[t] = int(columns.size());
        for (size_t j = 0; j < columns.size(); ++j) {
            QuoteTableDefs->id[t][j] = columns[j].first;
            QuoteTableDefs->width[t][j] = columns[j].second;
        }
        QuoteTableDefs->fixed[t] = fixed;
        QuoteTableDefs->sortColumn[t] = 0;
        board->BuildColumns();
    }
    QuoteRecord& Quote(int market, int index) { return GetMarket(market)->quotes[index]; }
    BoardCellLook Look(int col, int row) {
        BoardCellLook look;
        board->LookOfCell(col, row, look);
        return look;
    }
    ScopedColorScheme saved;
    int savedStyle, savedZoom;
};

TEST_F(BoardPaint, ColumnWidthsTakeTheWiderOfContentAndTitle) {
    const int copper = ListBlock("铜", 0, {0, 1});
    Make({copper}, copper, Contract(0, 0));
    // Name: (8 + 1) / 2 x 12 = 48 over "名称" (4 + 3) / 2 x 12 = 36; last price 8 digits of 7 = 56; the row
    // number's 1 digit loses to its title "序" (2 + 3) / 2 x 12 = 24; bid 6 digits of the large font, 9 wide.
    BoardZoomLevel = 2;
    board->ApplyStyle();
    Columns({{1, 8}, {6, 8}, {0, 1}, {25, 6}});
    EXPECT_EQ(board->DrawGrid1->ColWidths[0], 54);
    EXPECT_EQ(board->DrawGrid1->ColWidths[1], 62);
    EXPECT_EQ(board->DrawGrid1->ColWidths[2], 30);
    EXPECT_EQ(board->DrawGrid1->ColWidths[3], 60);
    EXPECT_EQ(board->DrawGrid1->DefaultRowHeight, 18);
}

TEST_F(BoardPaint, TheCurrentRowGrowsByTheBidAskFontOnlyWithItsZoomSet) {
    const int copper = ListBlock("铜", 0, {0, 1, 2});
    Make({copper}, copper, Contract(0, 1));
    BoardZoomLevel = 0;
    board->ApplyStyle();
    EXPECT_FLOAT_EQ(BoardZoomFactor, 1.0f);
    EXPECT_EQ(board->DrawGrid1->RowHeights[board->DrawGrid1->Row], board->DrawGrid1->DefaultRowHeight);
    // (large digit 16 + 8) / (tallest of 12, 12, 11 + 6)
    BoardZoomLevel = 2;
    board->ApplyStyle();
    EXPECT_FLOAT_EQ(BoardZoomFactor, 24.0f / 18.0f);
    EXPECT_EQ(board->DrawGrid1->RowHeights[board->DrawGrid1->Row], 24);
}

TEST_F(BoardPaint, TitlesOfAnOrderBookMarketTheSortArrowAndAnOverride) {
    const int fx = ListBlock("外汇", 4, {0});
    GetMarket(4)->info.kind = 5;
    Make({fx}, fx, Contract(4, 0));
    Columns({{6, 8}, {59, 8}, {7, 8}});
    EXPECT_STREQ(Look(0, 0).text, "现价");
    EXPECT_STREQ(Look(1, 0).text, "订货量");
    board->attr.sortColumn = 7;
    board->sortDescending = 1;
    EXPECT_STREQ(Look(2, 0).text, "成交量↓");
    EXPECT_EQ(Look(2, 0).color, 22);
    EXPECT_EQ(Look(0, 0).color, 21);
    board->sortDescending = 0;
    EXPECT_STREQ(Look(2, 0).text, "成交量↑");
    // An override is read when the board lays out its columns.
    Cfg("usersetting.ini", "[MARKET]\n5000_7=手数\n");
    Columns({{6, 8}, {59, 8}, {7, 8}});
    board->attr.sortColumn = 7;
    EXPECT_STREQ(Look(2, 0).text, "手数");
    EXPECT_EQ(Look(2, 0).color, 22);
    GetMarket(4)->info.kind = 4;
}

TEST_F(BoardPaint, ARepaintReadsNoSettingsFile) {
    const int copper = ListBlock("铜", 0, {0, 1});
    Make({copper}, copper, Contract(0, 0));
    Cfg("usersetting.ini", "[MARKET]\n3100_6=最新\n");
    Cfg("CustomColumn.ini", "[TAXRATE]\ncu2405=0.5\n");
    // Titles, prices, the tax-rated settlement and close columns.
    Columns({{0, 4}, {1, 8}, {6, 8}, {89, 8}, {88, 8}, {7, 8}});
    HWND grid = board->DrawGrid1->GetHandle();
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const uint64_t before = VxProfileReadCount();
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(VxProfileReadCount(), before);
    // What the files said is what the cells show.
    EXPECT_STREQ(Look(2, 0).text, "最新");
}

TEST_F(BoardPaint, AmountsInStockMarketsInTenThousandsOthersByVolumeUnit) {
    const int stocks = ListBlock("股票", 2, {0});
    Make({stocks}, stocks, Contract(2, 0));
    Columns({{8, 10}, {14, 8}});
    Quote(2, 0).amount = 123456789;
    EXPECT_STREQ(Look(0, 1).text, "1.23亿");
    EXPECT_EQ(Look(0, 1).color, 48);
    delete board;
    board = nullptr;

    const int copper = ListBlock("铜", 0, {0});
    Make({copper}, copper, Contract(0, 0));
    Columns({{8, 10}});
    Quote(0, 0).amount = 123456789;
    GetMarket(0)->nameTable[0].volumeUnit = 10;
    EXPECT_STREQ(Look(0, 1).text, "12345679");
}

// The feed sends a bond's volume in sheets, ten to the lot, and its money as sheets x price per sheet: the board
// shows the lots and the money as sent, lots x 10 x price.
TEST_F(BoardPaint, ABondsAmountIsItsLotsTimesTenSheetsTimesItsPrice) {
    const int bonds = ListBlock("国债", 2, {0});
    Make({bonds}, bonds, Contract(2, 0));
    Columns({{7, 8}, {8, 10}});
    GetMarket(2)->nameTable[0].volumeUnit = 10;
    struct Case {
        const char* what;
        double sheets, amount;
        const char *lots, *shown;
    };
    for (const Case& c : std::vector<Case>{{"5 lots at 100.250", 50, 5012.5, "5", "5012.50"},
                                           {"1200 lots at 99.800", 12000, 1197600, "1200", "119.76万"}}) {
        Quote(2, 0).totalVolume = c.sheets;
        Quote(2, 0).amount = c.amount;
        EXPECT_STREQ(Look(0, 1).text, c.lots) << c.what;
        EXPECT_STREQ(Look(1, 1).text, c.shown) << c.what;
    }
}

TEST_F(BoardPaint, LargeAmountSteps) {
    struct Case {
        double v;
        const char* text;
    };
    for (auto c : std::vector<Case>{{2.5e12, "2.50万亿"}, {-3e8, "-3.00亿"}, {12345, "1.23万"}, {9999, "9999.00"}}) {
        char out[32];
        FormatLargeAmount(c.v, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.v;
    }
}

// Prices and changes are printed as printf prints them, halfway values and the sign of a zero included.
TEST_F(BoardPaint, PricesAndChangesReadAsPrintfPrintsThem) {
    const int copper = ListBlock("铜", 0, {0});
    Make({copper}, copper, Contract(0, 0));
    Columns({{kFieldLast, 10}, {kFieldChange, 10}, {kFieldVolume, 10}});
    QuoteRecord& q = Quote(0, 0);
    NAMEITEM& item = GetMarket(0)->nameTable[0];
    for (int decimals : {0, 1, 2, 3, 4}) {
        item.decimals = uint8_t(decimals);
        for (int32_t last : {0, 1, 5, 15, 125, 7005, 70000, 69995, 1234567, 2147483647}) {
            for (int32_t prevClose : {0, 70000, last}) {
                q.last = last;
                q.prevClose = prevClose;
                q.totalVolume = uint32_t(last) * 3u + 5u;
                for (int col : {0, 1, 2}) {
                    const int field = col == 0 ? kFieldLast : col == 1 ? kFieldChange : kFieldVolume;
                    double v = std::nan("");
                    GetStockFieldValue(Contract(0, 0), field, &v);
                    if (!std::isfinite(v)) continue;
                    char expected[64];
                    if (field == kFieldVolume)
                        snprintf(expected, sizeof expected, "%.0f", v);
                    else
                        snprintf(expected, sizeof expected, "%.*f", decimals, v);
                    EXPECT_STREQ(Look(col, 1).text, expected) << field << " " << decimals << " " << last << " " << v;
                }
            }
        }
    }
}

TEST_F(BoardPaint, ZeroStrengthShowsSignedInTheUnchangedColour) {
    const int stocks = ListBlock("股票", 2, {0});
    Make({stocks}, stocks, Contract(2, 0));
    Columns({{14, 8}});
    const BoardCellLook look = Look(0, 1);
    EXPECT_STREQ(look.text, "+0.00");
    EXPECT_EQ(look.color, 19);
}

TEST_F(BoardPaint, ALimitUpLastOutshinesItsFlash) {
    const int copper = ListBlock("铜", 0, {0, 1});
    Make({copper}, copper, Contract(0, 1));
    Columns({{9, 8}, {6, 8}, {5, 8}});
    QuoteRecord& q = Quote(0, 0);
    q.limitUp = q.last = 71000;
    q.limitDown = q.low = 60000;
    SetRowMask(board->rows[0], 1);
    SetRowStamp(board->rows[0], board->flashCounter);
    BoardRowStyle = 1;
    EXPECT_EQ(Look(1, 1).fill, 24) << "flashing without the highlight bit";
    BoardRowStyle = 1 | 4;
    EXPECT_EQ(Look(1, 1).fill, 20);
    EXPECT_EQ(Look(1, 1).color, 41);
    EXPECT_EQ(Look(2, 1).fill, 18) << "a low at the limit-down price";
    EXPECT_EQ(Look(2, 1).color, 41);
}

TEST_F(BoardPaint, AChangeFlashesFifteenTicksAndItsMaskIsThenCleared) {
    const int copper = ListBlock("铜", 0, {0, 1});
    Make({copper}, copper, Contract(0, 1));
    Columns({{9, 8}, {6, 8}, {25, 8}});
    board->flashCounter = 100;
    SetRowMask(board->rows[0], 1 | 8);
    SetRowStamp(board->rows[0], 85);
    EXPECT_EQ(Look(1, 1).fill, 24);
    EXPECT_EQ(Look(1, 1).color, 41);
    EXPECT_EQ(Look(2, 1).fill, 16) << "a bid flashes in its text alone";
    EXPECT_EQ(Look(2, 1).color, 36);
    board->flashCounter = 101;
    EXPECT_NE(Look(1, 1).fill, 24);
    EXPECT_EQ(RowMask(board->rows[0]), 0u);
}

TEST_F(BoardPaint, FlashAgeAcrossTheCounterWrap) {
    // A row stamped 10 ticks before the counter wraps to 0 stops flashing at 6.
    struct Case {
        uint16_t counter, stamp;
        int age;
    };
    for (auto c : std::vector<Case>{{5, 64990, 15}, {6, 64990, 16}, {64999, 64990, 9}, {100, 100, 0}})
        EXPECT_EQ(FlashAge(c.counter, c.stamp), c.age) << c.counter;
}

TEST_F(BoardPaint, BackgroundsOfTitleCurrentEvenAndOddRows) {
    const int copper = ListBlock("铜", 0, {0, 1, 2, 3});
    Make({copper}, copper, Contract(0, 2));
    Columns({{9, 8}, {6, 8}}, 1);
    ASSERT_EQ(board->DrawGrid1->Row, 3);
    BoardRowStyle = 1;
    EXPECT_EQ(Look(1, 0).fill, 33);
    EXPECT_EQ(Look(1, 3).fill, 63);
    EXPECT_EQ(Look(0, 3).fill, 16) << "the fixed cell of the current row keeps its odd-row colour";
    EXPECT_EQ(Look(1, 2).fill, 62);
    EXPECT_EQ(Look(1, 1).fill, 16);
    BoardRowStyle = 0;
    EXPECT_EQ(Look(1, 3).fill, 16);
}

}  // namespace

namespace {

// The columns of a row a call leaves to be repainted, each cell checked with the rest of the grid validated around
// it. Validating paints nothing, so every call meets the board as it was last painted.
std::vector<int> CellsRepaintedBy(TReport* board, int row, const std::function<void()>& act) {
    std::vector<int> out;
    HWND grid = board->DrawGrid1->GetHandle();
    RECT client;
    GetClientRect(grid, &client);
    for (int col = 0; col < board->DrawGrid1->ColCount; ++col) {
        ValidateRect(grid, nullptr);
        act();
        const TRect cell = board->DrawGrid1->CellRect(col, row);
        const RECT around[4] = {{client.left, client.top, client.right, cell.top},
                                {client.left, cell.bottom, client.right, client.bottom},
                                {client.left, cell.top, cell.left, cell.bottom},
                                {cell.right, cell.top, client.right, cell.bottom}};
        for (const RECT& r : around) ValidateRect(grid, &r);
        RECT left;
        if (GetUpdateRect(grid, &left, FALSE)) out.push_back(col);
    }
    ValidateRect(grid, nullptr);
    return out;
}

TEST_F(BoardPaint, AQuoteRepaintsOnlyTheCellsWhoseTextOrColourItChanges) {
    const int copper = ListBlock("铜", 0, {0, 1});
    Make({copper}, copper, Contract(0, 1));
    Columns({{kFieldName, 8}, {kFieldLast, 8}, {kFieldChange, 8}, {kFieldPrevClose, 8}, {kFieldBid, 8}});
    QuoteRecord& q = Quote(0, 0);
    q.prevClose = q.last = q.bid[0].price = 70000;
    HWND grid = board->DrawGrid1->GetHandle();
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const STKPTR contract = Contract(0, 0);
    const int row = board->FindRow(contract) + 1;
    ASSERT_GE(row, 1);
    const int other = row == 1 ? 2 : 1;
    auto quote = [&](uint32_t mask) {
        return [this, contract, mask] { board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, int32_t(mask)); };
    };

    EXPECT_EQ(CellsRepaintedBy(board, row, quote(0)), std::vector<int>{}) << "nothing changed";
    // The last price moves: its cell flashes and the change follows it; the name, the previous close and the bid
    // stay as painted, and so does the other row.
    q.last = 70100;
    EXPECT_EQ(CellsRepaintedBy(board, row, quote(1)), (std::vector<int>{1, 2}));
    EXPECT_EQ(CellsRepaintedBy(board, other, quote(1)), std::vector<int>{});
    // A change the mask does not name still reaches its cell.
    EXPECT_EQ(CellsRepaintedBy(board, row, quote(0)), (std::vector<int>{1, 2}));
    // Once painted, the same quote again repaints nothing.
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(CellsRepaintedBy(board, row, quote(0)), std::vector<int>{});
    // A cell painted through a clip that cut it may show part of an older look: the next quote repaints it.
    q.bid[0].price = 69900;
    RECT half = board->DrawGrid1->CellRect(4, row);
    half.right = (half.left + half.right) / 2;
    RedrawWindow(grid, &half, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(CellsRepaintedBy(board, row, quote(0)), std::vector<int>{4});
}

// Quotes of a row between two paints: the first works its looks out and repaints the cells it changed; the later ones
// leave the looks to the paint, which works them out once and repaints whatever they changed as well.
TEST_F(BoardPaint, LaterQuotesOfARowBeforeItsPaintLeaveTheirLooksToThatPaint) {
    const int copper = ListBlock("铜", 0, {0, 1});
    Make({copper}, copper, Contract(0, 1));
    Columns({{kFieldName, 8}, {kFieldLast, 8}, {kFieldChange, 8}, {kFieldPrevClose, 8}, {kFieldBid, 8}});
    QuoteRecord& q = Quote(0, 0);
    q.prevClose = q.last = q.bid[0].price = 70000;
    HWND grid = board->DrawGrid1->GetHandle();
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const STKPTR contract = Contract(0, 0);
    const int row = board->FindRow(contract) + 1;
    ASSERT_GE(row, 1);
    const TRect bid = board->DrawGrid1->CellRect(4, row);

    q.last = 70100;
    board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, 1);
    q.bid[0].price = 69900;
    board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, 8);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(grid, &update, FALSE));
    EXPECT_LE(update.right, bid.left) << "the second quote's bid waits for the paint";
    RedrawWindow(grid, nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_FALSE(GetUpdateRect(grid, &update, FALSE));
    // The paint drew the bid as it is now: the same quote again finds every cell as painted.
    EXPECT_EQ(CellsRepaintedBy(board, row, [&] { board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, 0); }),
              std::vector<int>{});
    // A paint that never came (the update validated unpainted) leaves the next quote to work its row out itself.
    q.last = 70200;
    board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, 1);
    ValidateRect(grid, nullptr);
    q.bid[0].price = 69800;
    EXPECT_EQ(CellsRepaintedBy(board, row, [&] { board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, 8); }),
              (std::vector<int>{1, 2, 4}));
}

}  // namespace

namespace {

// A flash that ends repaints the cells it lit, a pair column when either side flashed, and no other cell of the row.
TEST_F(BoardPaint, AnEndingFlashRepaintsOnlyTheCellsItLit) {
    const int copper = ListBlock("铜", 0, {0, 1});
    Make({copper}, copper, Contract(0, 1));
    Columns(
        {{kFieldName, 8}, {kFieldLast, 8}, {kFieldChange, 8}, {kFieldBid, 8}, {kFieldBidAsk, 12}, {kFieldVolume, 8}});
    board->Timer1->Enabled = false;
    HWND grid = board->DrawGrid1->GetHandle();
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const STKPTR contract = Contract(0, 0);
    const int row = board->FindRow(contract) + 1;
    ASSERT_GE(row, 1);
    struct Case {
        uint32_t mask;
        std::vector<int> repainted;
    };
    for (const Case& c : std::vector<Case>{{1 | 8, {1, 3, 4}}, {16, {4}}, {1u << 7, {5}}, {1u << 2, {}}}) {
        // The quote flashes the row; what it repaints itself is left out, and the ticks while it flashes paint
        // nothing, so what remains is the tick that ends the flash.
        auto flashThenEnd = [&] {
            board->ViewCommand(ViewCommand::QuoteChanged, contract, 0, int32_t(c.mask));
            ValidateRect(grid, nullptr);
            for (int tick = 0; tick < 16; ++tick) board->Timer1Timer();
        };
        EXPECT_EQ(CellsRepaintedBy(board, row, flashThenEnd), c.repainted) << c.mask;
        EXPECT_EQ(RowMask(board->rows[row - 1]), 0u) << c.mask;
        EXPECT_EQ(CellsRepaintedBy(board, row, [&] { board->Timer1Timer(); }), std::vector<int>{})
            << "a flash that is over repaints nothing more: " << c.mask;
    }
}

}  // namespace
