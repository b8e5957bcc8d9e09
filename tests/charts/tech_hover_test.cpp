// The candlestick chart's resting-pointer tips: the ex-rights events of the bars near the pointer in the strip
// above pane 0's bottom, shown below the pointer, and hidden again where there is nothing to tell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tech_fixture.h"

namespace vxtest {
namespace {

class TipServices : public ChartServices {
  public:
    void ShowToolTip(int x, int y, const char* text) override { shown.push_back({x, y, text}); }
    void HideToolTip() override { ++hidden; }
    struct Tip {
        int x, y;
        std::string text;
    };
    std::vector<Tip> shown;
    int hidden = 0;
};

class TechHover : public TechTest {
  protected:
    TechHover() { SetChartServices(&tips); }
    // The page's charts close after this fixture's services are gone.
    ~TechHover() override { SetChartServices(&chartServices); }
    void Hover(TTechForm* chart, int x, int y) {
        chart->hoverArmed = true;
        SendMessageA(chart->GetHandle(), WM_MOUSEHOVER, 0, MAKELPARAM(x, y));
    }
    TipServices tips;
};

TEST_F(TechHover, TheExRightsStripTellsTheEventsOfTheBarsNearThePointer) {
    ASSERT_TRUE(ready);
    WeightRecord w{};
    w.date = PackedDateTime::Make(2023, 10, 20).Value();  // bar 292
    w.bonus = 10000;
    markets.DataFile("sh/weight/600000.wgt", std::string(reinterpret_cast<const char*>(&w), sizeof w));
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_EQ(chart->weights.count, 1u);
    const int x = chart->Strip().SlotCentre(292), bottom = chart->paneRects[0].bottom;
    ASSERT_GT(x, chart->plotRect.left);

    Hover(chart, x, bottom - 5);
    ASSERT_EQ(tips.shown.size(), 1u);
    EXPECT_EQ(tips.shown[0].text, "除权日 2023-10-20\r\n每10股送1.000股");
    POINT below{x, bottom - 5 + 21};
    ClientToScreen(chart->GetHandle(), &below);
    EXPECT_EQ(tips.shown[0].x, below.x);
    EXPECT_EQ(tips.shown[0].y, below.y);
    EXPECT_EQ(chart->tipAnchor.x, x);
    EXPECT_FALSE(chart->hoverArmed);

    // Not armed: nothing; above the strip or over a bar without events: the tip goes.
    SendMessageA(chart->GetHandle(), WM_MOUSEHOVER, 0, MAKELPARAM(x, bottom - 5));
    EXPECT_EQ(tips.shown.size(), 1u);
    Hover(chart, x, bottom - 9);
    EXPECT_EQ(tips.hidden, 1);
    EXPECT_EQ(chart->tipAnchor.x, -1);
    Hover(chart, chart->Strip().SlotCentre(200), bottom - 3);
    EXPECT_EQ(tips.shown.size(), 1u);
    EXPECT_EQ(tips.hidden, 1);  // no tip was showing
}

}  // namespace
}  // namespace vxtest
