// The candlestick chart's drawn lines: kept per contract and period with their panes, deleted all at once or by
// pane, gone with the closed chart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/line_object.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

using TechLines = TechTest;

// Appends a finished line straight to the chart's array, with no mouse input. Anchor i sits on bar
// 10 + 5 * i, so a two-anchor line spans bars 10 and 15, and one shared price makes it level. The
// chart needs that many bars on its time axis, and nothing reaches the file until the test saves.
TLine* Place(TTechForm* chart, unsigned kind, int pane, float price) {
    TLine* line = CreateLineObject(kind);
    for (uint16_t i = 0; i < line->anchorCount; ++i) {
        line->anchors[i].time = chart->timeAxis[10 + 5 * i];
        line->anchors[i].price = price;
        line->anchors[i].flag = 1;
    }
    line->context.paneIndex = pane;
    line->state = 1;
    chart->lines[chart->lineCount++] = line;
    return line;
}

// Pane numbers come back in array order, so one comparison checks both which lines remain and how
// they are ordered.
std::vector<int> Panes(const TTechForm* chart) {
    std::vector<int> panes;
    for (uint32_t i = 0; i < chart->lineCount; ++i) panes.push_back(chart->lines[i]->context.paneIndex);
    return panes;
}

TEST_F(TechLines, KeptPerContractAndPeriodWithTheirPanes) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    EXPECT_EQ(chart->lineCount, 0u);
    Place(chart, 24, 0, 10.5f);
    Place(chart, 2, 1, 0.25f);
    Place(chart, 25, 0, 10.1f);
    ASSERT_TRUE(chart->SaveLines());

    // The pointer now names a newly opened chart, so the lines checked below come from what
    // SaveLines stored, not from Place.
    chart = Open(Ref(kStock, 0), 8, &record);
    ASSERT_EQ(chart->lineCount, 3u);
    // With indices 0 to 2 in use, 3 is one past the end and names no line.
    EXPECT_EQ(chart->currentLine, 3u);
    EXPECT_EQ(Panes(chart), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(chart->lines[1]->toolKind, 2);
    EXPECT_EQ(chart->lines[1]->anchors[1].time, chart->timeAxis[15]);
    EXPECT_FLOAT_EQ(chart->lines[0]->anchors[0].price, 10.5f);

    // Another period and another contract hold none of them.
    chart->SetPeriod(9);
    EXPECT_EQ(chart->lineCount, 0u);
    chart = Open(Ref(kStock, 1), 8, &record);
    EXPECT_EQ(chart->lineCount, 0u);
}

TEST_F(TechLines, DeletedByPaneInOrderOrAllAtOnce) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(3, {"K", "MACD", "VOL"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    Place(chart, 24, 1, 1);
    Place(chart, 24, 0, 2);
    Place(chart, 24, 1, 3);
    Place(chart, 24, 2, 4);
    // The lines lie in panes 1, 0, 1, 2 with prices 1 to 4. Removing the first and third moves
    // prices 2 and 4 down to indices 0 and 1, and the slot after them must be null.
    chart->DeletePaneLines(1);
    ASSERT_EQ(Panes(chart), (std::vector<int>{0, 2}));
    EXPECT_FLOAT_EQ(chart->lines[1]->anchors[0].price, 4);
    EXPECT_EQ(chart->currentLine, 2u);
    EXPECT_EQ(chart->lines[2], nullptr);
    // Puts the two survivors in the file first. Without this the reopened chart below would be
    // empty even if DeleteAllLines left the file alone.
    chart->SaveLines();

    const uint32_t redraws = chart->redrawCount;
    chart->DeleteAllLines();
    EXPECT_EQ(chart->lineCount, 0u);
    EXPECT_GT(chart->redrawCount, redraws);
    chart = Open(Ref(kStock, 0), 8, &record);
    EXPECT_EQ(chart->lineCount, 0u);  // the file lost them too
}

TEST_F(TechLines, ClosingLeavesNoLineCountBehind) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    Place(chart, 24, 0, 1);
    TCloseAction action = caNone;
    // The handler is called directly, so the chart object can still be read afterwards.
    chart->FormClose(chart, action);
    EXPECT_EQ(chart->lineCount, 0u);
    EXPECT_EQ(chart->lines[0], nullptr);
}

}  // namespace
}  // namespace vxtest
