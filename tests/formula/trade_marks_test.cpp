/*
 * Checks the words, numbers and pixels of the marks that positions and orders leave on a chart
 * pane. The text cases call the formatting functions directly. The drawing cases pass rows to a
 * MarkChart, ask it which screen row a price falls on, and count a mark's colour there. Each chart
 * is drawn once, so a second scene needs a second chart and no pixels of an earlier one are
 * counted.
 */
#include "formula/trade_marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/guarded_heap.h"
#include "core/link_rows.h"
#include "core/price_text.h"
#include "tests/shared/png_grab.h"
#include "tests/formula/draw_fixture.h"
#include "tests/shared/index_fixture.h"

using namespace drawtest;

namespace {

// Builds a row with its price in thousandths, so 3500 is stored as 3500000. The direction is the
// character '0' or '1', not the number.
LinkPositionRow Position(char direction, int volume, double average, int multiple) {
    LinkPositionRow row{};
    std::strcpy(row.code, "cu2501");
    row.direction = static_cast<uint8_t>(direction);
    row.volume = volume;
    row.averagePrice = static_cast<int32_t>(average * 1000);
    row.multiple = multiple;
    return row;
}

LinkOrderRow Order(char direction, char offset, int volume, double price) {
    LinkOrderRow row{};
    std::strcpy(row.code, "cu2501");
    row.direction = static_cast<uint8_t>(direction);
    row.offset = static_cast<uint8_t>(offset);
    row.volume = volume;
    // The cast cuts off the fraction, so 0.1 is added first: a product that lands just under a
    // whole number would otherwise lose one thousandth.
    row.limitPrice = static_cast<int32_t>(price * 1000 + 0.1);
    return row;
}

// A main pane over 3400..3600 with a flat price line of the indicator in it.
struct MarkChart : Chart {
    MarkChart() : Chart(400, 240, RECT{0, 0, 400, 217}) {
        // The range is set by hand so that tests can pick prices inside it, such as 3450, and
        // above it, such as 3700.
        min = 3400;
        max = 3600;
        SetBars(MakeOhlcBars(std::vector<Ohlc>(4, Ohlc{3500, 3500, 3500, 3500})));
        // A fatal assertion cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(Compile(index, "A:C,LINETHICK0;"));
    }
    CVxIndex index;
};

int RowCount(const Chart& chart, COLORREF colour, int y) {
    return chart.Count(colour, RECT{0, y, 400, y + 1});
}

}  // namespace

TEST(TradeMarks, PositionTextsAndProfit) {
    struct Case {
        LinkPositionRow row;
        double last;
        const char* price;
        const char* profit;
        bool loss;
    };
    // Three sold at 3500 with the last price 3480 and multiple 10 gain 20 * 3 * 10 = 600; two
    // bought lose 20 * 2 * 10 = 400. A last price of 0 gives profit 0 and no loss, not a result
    // counted against zero.
    for (const Case& c : std::vector<Case>{
             {Position('1', 3, 3500, 10), 3480, "3500.0 卖3手", "盈600", false},
             {Position('0', 2, 3500, 10), 3480, "3500.0 买2手", "亏400", true},
             {Position('0', 2, 3500, 10), 0, "3500.0 买2手", "盈0", false},
             {Position('1', 3, 3500, 10), 0, "3500.0 卖3手", "盈0", false},
         }) {
        std::string price, profit;
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails.
        bool loss = !c.loss;
        PositionMarkTexts(c.row, 1, c.last, &price, &profit, &loss);
        EXPECT_EQ(price, c.price);
        EXPECT_EQ(profit, c.profit) << c.last;
        EXPECT_EQ(loss, c.loss);
    }
}

TEST(TradeMarks, OrderTextsBySideAndOffset) {
    struct Case {
        LinkOrderRow row;
        const char* text;
    };
    // The direction picks 买 or 卖 and the offset the word after it: '0' gives 订, '1' 转, '3' 转今.
    for (const Case& c : std::vector<Case>{{Order('0', '0', 2, 3520), "3520.0 买订2手"},
                                           {Order('1', '1', 1, 3520), "3520.0 卖转1手"},
                                           {Order('0', '3', 4, 3520), "3520.0 买转今4手"}})
        EXPECT_EQ(OrderMarkText(c.row, 1), c.text);
}

TEST(TradeMarks, PriceTextDecimalsAreBounded) {
    char text[16];
    struct Case {
        double price;
        int decimals;
        const char* out;
    };
    // Decimals are held to 0..9: -3 prints none and 40 prints nine. The huge price is cut to 15
    // digits, which with the terminator fill the 16 bytes of the buffer.
    for (Case c : std::vector<Case>{
             {3520, 1, "3520.0"}, {3520, -3, "3520"}, {1.5, 40, "1.500000000"}, {1e300, 2, "100000000000000"}}) {
        FormatPriceText(text, sizeof text, c.price, c.decimals);
        EXPECT_STREQ(text, c.out) << c.price << " " << c.decimals;
    }
}

TEST(TradeMarks, RowsEndAtTheFirstEmptyVolume) {
    MarkChart chart;
    // The count passed is 3, yet the zero volume in the middle must hide the third row.
    const LinkOrderRow orders[3] = {Order('0', '0', 2, 3450), Order('0', '0', 0, 3500), Order('0', '0', 3, 3550)};
    chart.Draw(chart.index, nullptr, 0, orders, 3, 0);
    EXPECT_GT(RowCount(chart, kOrder, chart.Y(3450)), 100) << "a dotted line across the pane";
    EXPECT_EQ(RowCount(chart, kOrder, chart.Y(3550)), 0) << "after the empty row nothing";
    // The capacity stops the list too.
    MarkChart capped;
    // Both rows have a volume, so only the count of 1 can keep the second one off the pane.
    const LinkOrderRow full[2] = {Order('0', '0', 2, 3450), Order('0', '0', 3, 3550)};
    capped.Draw(capped.index, nullptr, 0, full, 1, 0);
    EXPECT_EQ(RowCount(capped, kOrder, capped.Y(3550)), 0);
}

TEST(TradeMarks, OrderAboveTheRangeHangsBelowTheTopLine) {
    MarkChart chart;
    const LinkOrderRow order = Order('1', '3', 1, 3700);
    chart.Draw(chart.index, nullptr, 0, &order, 1, 0);
    const int y = chart.Y(3600);
    EXPECT_EQ(y, 17);
    EXPECT_GT(RowCount(chart, kOrder, y), 100);
    // The line is at 17, so rows 25 and 32 are still in the box and row 34 is already past it.
    EXPECT_EQ(chart.At(0, y + 8), kOrder) << "the box's left edge below the line";
    EXPECT_EQ(chart.At(0, y + 15), kOrder);
    EXPECT_EQ(chart.At(0, y + 17), kBackground);
    // A mark far from the title strip sits on its line.
    MarkChart low;
    const LinkOrderRow mid = Order('1', '3', 1, 3450);
    low.Draw(low.index, nullptr, 0, &mid, 1, 0);
    const int y2 = low.Y(3450);
    // Here the box stands above its line: colour 8 pixels up, background 3 pixels down.
    EXPECT_EQ(low.At(0, y2 - 8), kOrder);
    EXPECT_EQ(low.At(0, y2 + 3), kBackground);
}

TEST(TradeMarks, PositionsAreDrawnOverOrdersWithTheirProfitColour) {
    MarkChart chart;
    const LinkOrderRow order = Order('0', '0', 2, 3500);
    const LinkPositionRow position = Position('1', 3, 3500, 10);
    const LinkOrderRow high = Order('1', '3', 1, 3700);
    const LinkPositionRow low[2] = {position, Position('0', 2, 3420, 10)};
    // Order and position share the price 3500, so both lines fall on one screen row and the one
    // drawn later shows.
    chart.Draw(chart.index, &position, 1, &order, 1, 3480);
    // This second chart, with marks at further prices, is only for the saved picture; the checks
    // below read the first one.
    MarkChart shown;
    const LinkOrderRow orders[2] = {order, high};
    shown.Draw(shown.index, low, 2, orders, 2, 3480);
    packgrab::SavePng("formula_trade_marks", shown.Pixels(), 400, 240);
    const int y = chart.Y(3500);
    EXPECT_EQ(chart.At(300, y), kPosition) << "the position's line over the order's";
    EXPECT_GT(RowCount(chart, kPosition, y), 300);
    // The profit text of a gain is in the rising colour, inside the box.
    EXPECT_GT(chart.Count(kRising, RECT{4, y - 15, 200, y}), 0);
    EXPECT_EQ(chart.Count(kFalling, RECT{4, y - 15, 200, y}), 0);
}
