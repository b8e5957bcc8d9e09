// The candlestick chart's bar table: titles and cell texts by market kind, price colours, the newest row selected
// as bars arrive, and its popup.
#include "charts/tech_bar_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "tech_fixture.h"
#include "win32/vxgui.h"

namespace vxtest {
namespace {

BarRecord Bar(int day, int32_t open, int32_t close, uint32_t interest, float amount) {
    BarRecord b = DayBar(2024, 3, day, close);
    b.open = open;
    b.volume = 1234;
    b.openInterest = interest;
    b.amount = amount;
    return b;
}

TEST(BarGridCells, TextsAndColoursByMarketKind) {
    const BarRecord bars[2] = {Bar(11, 10400, 10500, 0, 123456789.0f), Bar(12, 10600, 10450, 88000, 5e6f)};
    NAMEITEM item{};
    item.decimals = 2;
    item.divisor = 1000;
    BarGridSource source;
    source.bars = bars;
    source.count = 2;
    source.item = &item;
    struct Case {
        int kind, col, row;
        const char* text;
        int colour;
    };
    for (const Case& c : std::vector<Case>{
             {1, 6, 0, "持仓量", 21},
             {4, 6, 0, "持仓量", 21},
             {5, 6, 0, "订货量", 21},
             {0, 6, 0, "成交额(万)", 21},
             {0, 0, 0, "时间", 21},
             {1, 0, 1, "2024-03-11", 30},
             {1, 4, 1, "10.50   ", kColorUnchanged},  // the first bar has nothing to compare with
             {1, 1, 2, "10.60   ", kColorUp},         // against the previous close
             {1, 4, 2, "10.45   ", kColorDown},
             {1, 5, 2, "    1234", 30},
             {1, 6, 1, "0", 30},  // futures show open interest even when 0
             {1, 6, 2, "88000", 30},
             {0, 6, 1, "12345.68", 30},   // a stock's amount in 10,000s
             {3, 6, 1, "123456792", 30},  // other kinds: the amount whole while there is no open interest
             {3, 6, 2, "88000", 30},
             {1, 1, 3, "", 30},  // past the bars
         }) {
        source.marketKind = c.kind;
        const BarGridCell cell = BarGridCellOf(source, c.col, c.row);
        EXPECT_EQ(std::string(cell.text), c.text) << c.kind << " " << c.col << "," << c.row;
        EXPECT_EQ(cell.colour, c.colour) << c.kind << " " << c.col << "," << c.row;
    }
    // Day periods print the date; a price scale of 0 divides by 1.
    item.divisor = 0;
    source.marketKind = 1;
    EXPECT_STREQ(BarGridCellOf(source, 4, 1).text, "10500.00");
}

using TechBarGrid = TechTest;

TEST_F(TechBarGrid, ANewBarSelectsTheNewestRowEvenAfterTheUserChoseAnother) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kNight, 0), 8, nullptr, 2);
    ASSERT_TRUE(chart->DrawGrid1->GetVisible());
    EXPECT_EQ(chart->DrawGrid1->GetRowCount(), 301);
    EXPECT_EQ(chart->DrawGrid1->GetFixedRows(), 1);
    EXPECT_EQ(chart->DrawGrid1->GetRow(), 300);

    chart->DrawGrid1->SetRow(5);
    chart->ViewCommand(ViewCommand::RedrawContract, chart->attr.contract.Get(), 0, 0);  // a refresh without a new bar
    EXPECT_EQ(chart->DrawGrid1->GetRow(), 5);

    CDataAgent* agent = GetDataAgent(chart->barAgent);
    ASSERT_NE(agent, nullptr);
    static_cast<BarRecord*>(agent->records)[agent->count] = DayBar(2023, 10, 28, 4600);
    agent->count += 1;
    SendMessageA(chart->GetHandle(), WM_DATA_AGENT, kAgentUpdated, chart->barAgent);
    ASSERT_TRUE(PumpUntil([&] { return !chart->RenderPosted(); }));
    EXPECT_EQ(chart->DrawGrid1->GetRowCount(), 302);
    EXPECT_EQ(chart->DrawGrid1->GetRow(), 301);
}

TEST_F(TechBarGrid, ARightClickOpensTheChartsPopupThere) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8, nullptr, 2);
    PopupMenus menus;
    menus.Choose(0);
    HWND grid = chart->DrawGrid1->GetHandle();
    SendMessageA(grid, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 30));
    vxtest::Drain(grid);
    ASSERT_GE(menus.Shown().size(), 1u);
    POINT p{40, 30};
    ClientToScreen(grid, &p);
    EXPECT_EQ(menus.Shown()[0].x, p.x);
    EXPECT_EQ(menus.Shown()[0].y, p.y);
}

}  // namespace
}  // namespace vxtest
