// The trend chart's trading marks on a real display: the positions and orders the trading side reports for the
// contract's trade code are read when the chart opens and drawn across the live day's price pane, a position as a
// two-pixel line in colour 44 at its average price, an order as a dotted line in colour 43 at its limit price, each
// with its framed label (saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/charts/trend_form_fixture.h"
#include "tests/shared/png_grab.h"

namespace {

using namespace vxtest;

COLORREF Colour(int slot) {
    return static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF;
}

class TrendMarksOnScreen : public TrendFormTest {
  protected:
    TrendMarksOnScreen() {
        SetSidePanelMeasure(nullptr);
        ColorScheme.colors[0] = static_cast<int32_t>(RGB(0, 0, 0));
        ColorScheme.colors[43] = static_cast<int32_t>(RGB(255, 255, 255));
        ColorScheme.colors[44] = static_cast<int32_t>(RGB(255, 255, 0));
        strcpy(extra_[0], "cu2405");
        // The market's own table comes back at the end, for the market to free.
        own_ = GetMarket(kFutures)->extraCodes;
        GetMarket(kFutures)->extraCodes = extra_;
    }
    ~TrendMarksOnScreen() override { GetMarket(kFutures)->extraCodes = own_; }
    char extra_[3][21] = {};
    char (*own_)[21] = nullptr;
};

TEST_F(TrendMarksOnScreen, PositionsAndOrdersOfTheTradeCodeAreDrawnAtTheirPrices) {
    ASSERT_TRUE(ready);
    LinkPositionRow position{};
    position.direction = '0';
    position.volume = 3;
    position.averagePrice = 50050000;  // 50050 in thousandths
    position.multiple = 5;
    chartServices.positionRows = {position};
    LinkOrderRow order{};
    order.direction = '1';
    order.offset = '0';
    order.volume = 2;
    order.limitPrice = 50150000;
    chartServices.orderRows = {order};
    SeedRunningDay(30);
    TRendForm* chart = OpenTrend(Ref(kFutures, 0));
    ASSERT_TRUE(chart);
    ASSERT_FALSE(chartServices.asked.empty());
    EXPECT_EQ(chartServices.asked.back(), (std::pair<std::string, std::string>{"cu2405", ""}));
    if (chart->Panel1->GetVisible()) chart->N5Click(nullptr);
    chart->LayoutAndPaint(true);
    const int separator = chart->MultiTrend.GetSeparatorY();
    ASSERT_GT(separator, 0);

    packgrab::ScreenShot shot(chart->GetHandle(), chart->GetClientWidth(), chart->GetClientHeight());
    // The rows of the price pane where a colour runs over more than half the width (a line, its label's box
    // standing on it), and those where it covers a third to a half of it (dots).
    auto rows = [&](COLORREF c, bool dotted) {
        std::vector<int> found;
        for (int y = 20; y < separator; ++y) {
            int n = 0;
            for (int x = 0; x < shot.width; ++x) n += shot.shot[static_cast<size_t>(y) * shot.width + x] == c;
            if (dotted ? n > shot.width / 3 && n < shot.width / 2 : n > shot.width / 2) found.push_back(y);
        }
        return found;
    };
    std::vector<int> positionRows, orderRows;
    ASSERT_TRUE(PumpUntil([&] {
        if (!shot.Grab()) return false;
        positionRows = rows(Colour(44), false);
        orderRows = rows(Colour(43), true);
        return !positionRows.empty() && !orderRows.empty();
    }));
    shot.Save("trend_marks");
    ASSERT_EQ(positionRows.size(), 2u);
    EXPECT_EQ(positionRows[1], positionRows[0] + 1);
    ASSERT_EQ(orderRows.size(), 1u);
    // The order's limit lies above the position's average price.
    EXPECT_LT(orderRows[0], positionRows[0]);
    // Each has its label framed in its colour: short runs of it in the rows just above or below the line.
    auto framed = [&](int y, COLORREF c) {
        for (int dy = -17; dy <= 17; ++dy) {
            const int row = y + dy;
            if (dy == 0 || row < 0 || row >= shot.height) continue;
            int n = 0;
            for (int x = 0; x < shot.width; ++x) n += shot.shot[static_cast<size_t>(row) * shot.width + x] == c;
            if (n > 20 && n < shot.width / 2) return true;
        }
        return false;
    };
    EXPECT_TRUE(framed(positionRows[0], Colour(44)));
    EXPECT_TRUE(framed(orderRows[0], Colour(43)));

    // Marks switched off in the display properties: neither is drawn.
    chart->attr.property |= kPropertyNoMarks;
    chart->LayoutAndPaint(true);
    ASSERT_TRUE(PumpUntil([&] { return shot.Grab() && rows(Colour(44), false).empty(); }));
    EXPECT_TRUE(rows(Colour(43), true).empty());
}

}  // namespace
