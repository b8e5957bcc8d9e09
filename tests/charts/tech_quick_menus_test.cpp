// The candlestick chart's small popups: the zone menu after a rubber band (zoom to the range or its statistics) and
// the quick overlay menu (an index-futures chart offers the index and the index futures and options, overlays are
// checked and choosing one removes it; any other chart lists its overlays), and the drawn-line menu of a right click
// on a line. Each is also opened by real presses, drags and releases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charts/line_object.h"
#include "charts/line_property_dialog.h"
#include "charts/zone_stat.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"
#include "win32/vxgui.h"

namespace vxtest {
namespace {

// Drives the chart's popup menus without a user. Record swaps in a chooser that copies the items
// of the menu shown and answers with the wanted one, runs whatever opens the menu, then puts the
// default chooser back. Some tests call the chart's functions directly, others send mouse messages
// and pump until the chart has reacted. Dialogs opened by a choice are met by a modal responder
// that notes what it needs and cancels them.
constexpr int kOptions = 3;

// Extends the fixture's markets: IC becomes a further variety of the index futures, and the
// options market goes last so that the positions of the existing markets do not shift.
std::vector<MarketSetup> OverlayMarkets() {
    std::vector<MarketSetup> setups = TechMarketSetups();
    setups[kIndexFutures].varieties.push_back({100, "IC", {{930, 1130}, {1300, 1500}}});
    MarketSetup options;
    options.id = 21004, options.kind = 1, options.folder = "cfeopt";
    options.open = 930;
    options.varieties = {{100, "IO", {{930, 1130}, {1300, 1500}}}};
    setups.push_back(options);
    return setups;
}

class TechOverlayMenu : public TechTest {
  protected:
    TechOverlayMenu()
        : TechTest(OverlayMarkets(), [](MarketTree& m) {
              m.NameTable("shfe", {{"au2406", "黄金2406", 0}, {"au2408", "黄金2408", 0}, {"000300", "沪深300", 0}});
              // The last number is the variety: IC2406 belongs to the added IC, and the menu tests
              // expect it to be missing from an IF chart's list. IF2409 gets day bars below
              // because it is the contract chosen as overlay.
              m.NameTable("cffex", {{"IF2406", "沪深2406", 0}, {"IC2406", "中证2406", 1}, {"IF2409", "沪深2409", 0}});
              m.NameTable("cfeopt", {{"IO2406C3500", "沪深购3500", 0}, {"IO2406P3500", "沪深沽3500", 0}});
              m.DataFile("cffex/day/IF2409.da2", DayBars(300, 3600));
          }) {}
    // Record's chooser refers to that call's local variables, so it must not outlive the call;
    // this restores the default even if Record was left early.
    ~TechOverlayMenu() override { InstallDefaultPopupMenuChooser(); }

  public:
    struct Item {
        std::string text;
        bool checked = false, grayed = false;
        UINT id = 0;
    };

    // Opens the link's menu, records its items and chooses the one whose text pick names ("" cancels).
    std::vector<Item> OpenMenu(TTechForm* chart, const std::string& pick) {
        return Record([&] { chart->OverlayPickMenu(); }, pick);
    }
    // Runs open, recording the items of the menu it shows (none: empty) and choosing the one named pick.
    std::vector<Item> Record(const std::function<void()>& open, const std::string& pick) {
        std::vector<Item> items;
        VxSetPopupMenuChooser([&](const VxPopupMenuRequest& r, UINT& command) {
            // Counts over the whole test and is not reset here, so callers compare it with an
            // earlier value.
            ++menusShown;
            // If open shows several menus, the items of the last one are returned.
            items.clear();
            // Zero cancels, and it stands when no item has the wanted text.
            command = 0;
            for (int i = 0; i < GetMenuItemCount(r.menu); ++i) {
                char text[128] = {};
                // Read by position, because a separator has no command id of its own to look it up
                // by.
                GetMenuStringA(r.menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                const UINT state = GetMenuState(r.menu, static_cast<UINT>(i), MF_BYPOSITION);
                Item item{text, (state & MF_CHECKED) != 0, (state & MF_GRAYED) != 0, GetMenuItemID(r.menu, i)};
                // Separators have an empty text too, so without the check for an empty pick a
                // cancel would match one and take its id.
                if (!pick.empty() && item.text == pick) command = item.id;
                items.push_back(item);
            }
            return true;
        });
        open();
        InstallDefaultPopupMenuChooser();
        return items;
    }
    // A real click (button 1 left, 2 right) at a client point of the chart, recording the menu it opens.
    std::vector<Item> ClickForMenu(TTechForm* chart, int x, int y, int button, const std::string& pick) {
        return Record(
            [&] {
                // Taken before the click, so the pump waits for this click's menu and not an
                // earlier one. If none comes the expectation fails, but Record still restores the
                // chooser.
                const int before = menusShown;
                Click(chart->GetHandle(), x, y, button);
                EXPECT_TRUE(PumpUntil([&] { return menusShown > before; }));
            },
            pick);
    }
    static std::vector<std::string> Texts(const std::vector<Item>& items) {
        std::vector<std::string> texts;
        for (const Item& i : items) texts.push_back(i.text);
        return texts;
    }
    int menusShown = 0;
};

TEST_F(TechOverlayMenu, AnIndexFuturesChartOffersTheIndexThenOptionsThenFutures) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kIndexFutures, 0), 8);
    std::vector<Item> items = OpenMenu(chart, "");
    // The empty text is the separator. Positions matter below: 3 is IF2406, 4 is IF2409 and 7 is
    // the cancel item, grayed while there is no overlay.
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"沪深300", "沪深购3500", "沪深沽3500", "沪深2406", "沪深2409", "",
                                                      "选择商品 (&S)", "取消叠加 (&C)"}));
    ASSERT_EQ(items.size(), 8u);
    EXPECT_TRUE(items[7].grayed);
    EXPECT_FALSE(items[4].checked);

    // Chosen, a contract becomes an overlay and is then checked; chosen again, it goes.
    OpenMenu(chart, "沪深2409");
    ASSERT_NE(chart->overlays, nullptr);
    // The index counts rows of the cffex name table, IC2406 included, so IF2409 is 2 there
    // although it stands at 4 in the menu.
    EXPECT_EQ(chart->overlays->contract.index, 2);
    items = OpenMenu(chart, "");
    EXPECT_TRUE(items[4].checked);
    EXPECT_FALSE(items[3].checked);
    EXPECT_FALSE(items[7].grayed);
    OpenMenu(chart, "沪深2409");
    EXPECT_EQ(chart->overlays, nullptr);
    EXPECT_GT(chart->barCount, 0u);
}

TEST_F(TechOverlayMenu, AClickOnTheOverlayLinkOpensTheMenuAndItsChoicesAddAndRemove) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kIndexFutures, 0), 8);
    auto clickLink = [&](const std::string& pick) {
        // Read again for every click, since a redraw after a choice may move the link. The width
        // check catches a link left out of the title row, whose empty rectangle would give a
        // meaningless click point.
        const RECT link = chart->linkRects[0];
        EXPECT_GT(link.right, link.left);
        return ClickForMenu(chart, (link.left + link.right) / 2, (link.top + link.bottom) / 2, 1, pick);
    };
    std::vector<Item> items = clickLink("");
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"沪深300", "沪深购3500", "沪深沽3500", "沪深2406", "沪深2409", "",
                                                      "选择商品 (&S)", "取消叠加 (&C)"}));
    clickLink("沪深2409");
    ASSERT_NE(chart->overlays, nullptr);
    items = clickLink("");
    ASSERT_EQ(items.size(), 8u);
    EXPECT_TRUE(items[4].checked);
    EXPECT_FALSE(items[7].grayed);
    clickLink("沪深2409");
    EXPECT_EQ(chart->overlays, nullptr);
}

TEST_F(TechOverlayMenu, AnyOtherChartListsItsOverlaysAndCancelRemovesThemAll) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    EXPECT_EQ(Texts(OpenMenu(chart, "")), (std::vector<std::string>{"选择商品 (&S)", "取消叠加 (&C)"}));
    // Added directly, because this chart's menu lists overlays it already has and offers no
    // contracts to add.
    chart->AddOverlay(Ref(kStock, 1), true, true);
    std::vector<Item> items = OpenMenu(chart, "");
    ASSERT_EQ(Texts(items), (std::vector<std::string>{"邯郸钢铁", "", "选择商品 (&S)", "取消叠加 (&C)"}));
    EXPECT_TRUE(items[0].checked);
    OpenMenu(chart, "取消叠加 (&C)");
    EXPECT_EQ(chart->overlays, nullptr);
}

// A rubber band over the price pane from x to x + dx, released there.
std::vector<TechOverlayMenu::Item> ReleaseBand(TechOverlayMenu& test, TTechForm* chart, int x, int dx,
                                               const std::string& pick) {
    const int y = chart->paneRects[0].top + 40;
    // Sets by hand the state a drag would have built up; the corners are the start x and y, then
    // the current x and y. The band is drawn before the release, so that FinishZoneSelection meets
    // one that is on the screen.
    chart->zoneSelecting = true;
    chart->zoneDrawn = false;
    chart->zoneCorners[0] = x, chart->zoneCorners[1] = y, chart->zoneCorners[2] = x + dx,
    chart->zoneCorners[3] = y + 50;
    chart->DrawZoomRect(nullptr);
    return test.Record([&] { chart->FinishZoneSelection(x + dx, y + 50); }, pick);
}

TEST_F(TechOverlayMenu, TheZoneMenuWantsMoreThanFourBarsAndOffersStatisticsWithoutOverlays) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    // The pixel widths below rest on this pitch: 24 pixels are 4 bars, which is not enough, and 25
    // are just over 4.
    ASSERT_DOUBLE_EQ(chart->Strip().Pitch(), 6.0);
    const int x = chart->BarAreaLeft(chart->paneRects[0]) + 60;
    EXPECT_TRUE(ReleaseBand(*this, chart, x, 24, "").empty());  // exactly 4 bars
    EXPECT_FALSE(chart->zoneSelecting || chart->zoneDrawn);
    EXPECT_EQ(Texts(ReleaseBand(*this, chart, x, 25, "")),
              (std::vector<std::string>{"区间放大 (&Z)", "区间统计 (&S)"}));
    // The same stretch dragged from right to left must offer the same menu.
    EXPECT_EQ(Texts(ReleaseBand(*this, chart, x + 25, -25, "")),
              (std::vector<std::string>{"区间放大 (&Z)", "区间统计 (&S)"}));
    chart->AddOverlay(Ref(kStock, 1), true, true);
    EXPECT_EQ(Texts(ReleaseBand(*this, chart, x, 25, "")), (std::vector<std::string>{"区间放大 (&Z)"}));
}

TEST_F(TechOverlayMenu, TheZoneZoomFitsTheBandAndStartsAtItsFirstBar) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    const BarStrip strip = chart->Strip();
    const int x = strip.BarsLeft() + 6 * 10;
    // Worked out with the strip from before the zoom, since the zoom changes which bar lies under
    // x.
    const int first = strip.SlotAt(x);
    ReleaseBand(*this, chart, x, 6 * 20, "区间放大 (&Z)");
    // Twenty bars of pitch 6 spread over the usable width: the widest level whose pitch fits.
    const double step = strip.UsableWidth() / 20.0;
    const ZoomStep chosen = ZoomStepOf(chart->zoomLevel), wider = ZoomStepOf(chart->zoomLevel + 1);
    // The chosen level fits into the step and the next one does not, which together make it the
    // widest that fits. At the highest level there is no next one to compare.
    EXPECT_LE(chosen.width + chosen.gap, step);
    if (chart->zoomLevel < kMaxZoomLevel) {
        EXPECT_GT(wider.width + wider.gap, step);
    }
    EXPECT_EQ(static_cast<int>(chart->GetFirstVisibleBar()), first);
}

TEST_F(TechOverlayMenu, TheZoneStatisticsCoverTheBarsUnderTheBandAndClearTheMark) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    const BarStrip strip = chart->Strip();
    // Two pixels into a slot, so that x does not sit on the border between two bars.
    const int x = strip.BarsLeft() + 6 * 10 + 2;
    int32_t first = -1, last = -1;
    SetModalFormResponder([&](TCustomForm* form) {
        // The range is read while the dialog is open. Should another form or none appear, both
        // stay -1 and the expectations fail.
        if (auto* dialog = dynamic_cast<TZoneStatDlg*>(form)) first = dialog->firstBar, last = dialog->lastBar;
        return mrCancel;
    });
    // Dragged leftwards over 48 pixels, or eight bars of pitch 6, yet first must still be the left
    // bar and last the right one.
    ReleaseBand(*this, chart, x + 6 * 8, -6 * 8, "区间统计 (&S)");
    EXPECT_EQ(first, strip.SlotAt(x));
    EXPECT_EQ(last, strip.SlotAt(x + 6 * 8));
    EXPECT_FALSE(chart->intervalSet);
}

// A real press, drag and release over the price pane from x to x + dx.
std::vector<TechOverlayMenu::Item> DragBand(TechOverlayMenu& test, TTechForm* chart, int x, int dx,
                                            const std::string& pick) {
    const HWND window = chart->GetHandle();
    const int y = chart->paneRects[0].top + 40;
    MouseDown(window, x, y);
    // Waits for each step before sending the next, so that the release finds the band started and
    // its moving corner already at x + dx.
    EXPECT_TRUE(PumpUntil([&] { return chart->zoneSelecting; }));
    MouseMove(window, x + dx, y + 50);
    EXPECT_TRUE(PumpUntil([&] { return chart->zoneCorners[2] == x + dx; }));
    return test.Record(
        [&] {
            MouseUp(window, x + dx, y + 50);
            // Waits for the selection to end and not for a menu, because a band of four bars or
            // fewer opens none.
            EXPECT_TRUE(PumpUntil([&] { return !chart->zoneSelecting; }));
        },
        pick);
}

TEST_F(TechOverlayMenu, ADraggedBandOverMoreThanFourBarsOpensTheZoneMenuAndItsStatistics) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    const BarStrip strip = chart->Strip();
    ASSERT_DOUBLE_EQ(strip.Pitch(), 6.0);
    const int x = strip.BarsLeft() + 6 * 10 + 2;
    EXPECT_TRUE(DragBand(*this, chart, x, 24, "").empty());
    EXPECT_EQ(menusShown, 0);

    int32_t first = -1, last = -1;
    SetModalFormResponder([&](TCustomForm* form) {
        if (auto* dialog = dynamic_cast<TZoneStatDlg*>(form)) first = dialog->firstBar, last = dialog->lastBar;
        return mrCancel;
    });
    // Thirty pixels are five bars, one more than the limit. Starting at x + 30 and going left ends
    // the band at x.
    EXPECT_EQ(Texts(DragBand(*this, chart, x + 30, -30, "区间统计 (&S)")),
              (std::vector<std::string>{"区间放大 (&Z)", "区间统计 (&S)"}));
    EXPECT_EQ(first, strip.SlotAt(x));
    EXPECT_EQ(last, strip.SlotAt(x + 30));
}

// A line of two anchors on the price pane, placed by hand: what is tested is the menu, not the drawing.
TLine* PlaceSegment(TTechForm* chart) {
    TLine* line = CreateLineObject(2);
    // Halfway up the pane's range, so the line is in view and well away from the pane's top, where
    // the test later clicks beside it.
    const double middle = (chart->paneRanges[0][0] + chart->paneRanges[0][1]) / 2;
    for (uint16_t i = 0; i < line->anchorCount; ++i) {
        // The two anchors take the times of bars 250 and 270, so the axis must hold at least 271
        // bars.
        line->anchors[i].time = chart->timeAxis[250 + 20 * i];
        line->anchors[i].price = static_cast<float>(middle);
        line->anchors[i].flag = 1;
    }
    line->state = LINE_PLACED;
    chart->lines[chart->lineCount++] = line;
    // Counts from one: after the first line is stored in lines[0], currentLine is 1.
    chart->currentLine = chart->lineCount;
    // The context must be current before ToScreen, which turns time and price into the pixel
    // position that the test clicks.
    chart->UpdateLineContexts();
    EXPECT_TRUE(line->anchors[0].ToScreen(line->context));
    return line;
}

TEST_F(TechOverlayMenu, ARightClickOnADrawnLineOpensItsMenuWhoseItemsEditAndDeleteIt) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    TLine* line = PlaceSegment(chart);
    // Copied now, because the line is deleted at the end and must not be read after that.
    const int x = line->anchors[0].x, y = line->anchors[0].y;
    int properties = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        // Counts property dialogs and cancels them, so opening the dialog leaves the line in
        // place.
        properties += dynamic_cast<TLinePropertyDlg*>(form) != nullptr;
        return mrCancel;
    });
    EXPECT_EQ(Texts(ClickForMenu(chart, x, y, 2, "画线属性(&P)")),
              (std::vector<std::string>{"删除画线(&E)", "全部删除(&A)", "画线属性(&P)"}));
    EXPECT_EQ(properties, 1);
    EXPECT_EQ(chart->lineCount, 1u);

    // Away from the line the pane's own menu comes instead.
    const std::vector<Item> pane = ClickForMenu(chart, x, chart->paneRects[0].top + 30, 2, "");
    ASSERT_FALSE(pane.empty());
    EXPECT_NE(pane[0].text, "删除画线(&E)");

    ClickForMenu(chart, x, y, 2, "删除画线(&E)");
    EXPECT_EQ(chart->lineCount, 0u);
    // Deleting must also empty the slot, not just lower the count, or the chart would keep a stale
    // pointer.
    EXPECT_EQ(chart->lines[0], nullptr);
}

}  // namespace
}  // namespace vxtest
