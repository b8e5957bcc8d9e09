// The candlestick chart's period menu at a screen point, its items' hot-key captions and the interval result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/line_object.h"
#include "charts/line_tool_host.h"
#include "charts/zone_stat.h"

#include "core/hot_key_text.h"
#include "core/hot_keys.h"
#include "core/window_messages.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"
#include "win32/vxgui.h"

namespace vxtest {
namespace {

using TechMenus = TechTest;

// The item chosen from the menu a right click at the client point opens; the menus shown are returned.
std::vector<VxPopupMenuRequest> ChooseFromPopup(TTechForm* chart, TMenuItem* item, POINT at = {200, 150}) {
    // The answer is set before the message is sent, because the menu opens and is answered inside
    // SendMessage. A null item answers 0, which chooses nothing and only lets the menu open.
    PopupMenus menus;
    menus.Choose(item ? item->GetCommand() : 0);
    // WM_CONTEXTMENU carries screen coordinates, so the client point is converted first.
    ClientToScreen(chart->GetHandle(), &at);
    SendMessageA(chart->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart->GetHandle()),
                 MAKELPARAM(at.x, at.y));
    return menus.Shown();
}

// A right click's menu answered by the chooser already set.
void ChooseOpened(TTechForm* chart) {
    // Unlike ChooseFromPopup this creates no PopupMenus, so a chooser the test has installed
    // itself stays in force.
    POINT at{200, 150};
    ClientToScreen(chart->GetHandle(), &at);
    SendMessageA(chart->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(chart->GetHandle()),
                 MAKELPARAM(at.x, at.y));
}

// Adds a level line of tool kind 24 with its anchors on bars 10, 15 and so on. It exists only in
// the chart's array until SaveLines is called.
TLine* PlaceLine(TTechForm* chart, int pane, float price) {
    TLine* line = CreateLineObject(24);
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

TEST_F(TechMenus, FewerPanesDropTheirIndicatorsAndLinesAndMorePanesTakeTheDefaults) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(3, {"K", "VOL", "RSI"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    ASSERT_EQ(chart->PaneCount(), 3);
    PlaceLine(chart, 2, 1.5f);
    PlaceLine(chart, 0, 10.5f);
    ASSERT_TRUE(chart->SaveLines());

    // Going down to two panes removes pane 2 and its line. That line was placed first, so the pane
    // 0 line moves from index 1 to index 0.
    ChooseFromPopup(chart, chart->N8);
    EXPECT_EQ(chart->PaneCount(), 2);
    EXPECT_EQ(chart->panes[2], nullptr);
    ASSERT_EQ(chart->lineCount, 1u);
    EXPECT_EQ(chart->lines[0]->context.paneIndex, 0);
    EXPECT_TRUE(chart->N8->GetChecked());
    EXPECT_LT(chart->paneRects[1].bottom - chart->paneRects[0].top, chart->plotRect.bottom);

    // The third pane returns with MACD, not the RSI it held before: a dropped pane's indicator is
    // not remembered.
    ChooseFromPopup(chart, chart->N9);
    ASSERT_EQ(chart->PaneCount(), 3);
    ASSERT_NE(chart->panes[2], nullptr);
    EXPECT_EQ(std::string(chart->panes[2]->name), "MACD");
    EXPECT_EQ(std::string(chart->attr.graphNames[2]), "MACD");
    EXPECT_GT(chart->panes[2]->computedCount, 0u);
    EXPECT_DOUBLE_EQ(chart->paneRatios[0], 0.6);
    EXPECT_DOUBLE_EQ(chart->paneRatios[1], 0.16);
    // The lowest pane ends above the row kept for the time axis, not at the bottom of the plot.
    EXPECT_EQ(chart->paneRects[2].bottom, chart->plotRect.bottom - kChartTimeAxisRow);

    // The file was rewritten without the third pane's line.
    chart = Open(Ref(kStock, 0), 8, &record);
    ASSERT_EQ(chart->lineCount, 1u);
    EXPECT_FLOAT_EQ(chart->lines[0]->anchors[0].price, 10.5f);
}

TEST_F(TechMenus, ThePaneCountMovesTheSelectedPane) {
    ASSERT_TRUE(ready);
    const struct {
        int panes, selected;
        // A pointer to member, because each case opens its own chart and the menu item has to be
        // looked up on that one.
        TMenuItem* TTechForm::*item;
        int after;
    } cases[] = {
        {3, 0, &TTechForm::N7, 0},   // pane 0 stays with one pane
        {3, 0, &TTechForm::N8, 1},   // pane 0 selected with two or more panes: the last
        {3, 1, &TTechForm::N10, 1},  // a selected sub pane below the count stays
        {4, 3, &TTechForm::N8, 1},   // one not below the count: the last
    };
    for (const auto& c : cases) {
        MVCDATA_16 record = Record(c.panes, {"K", "VOL", "MACD", "RSI"});
        TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
        // The selection is set directly before the item is chosen. For the last case, pane 3 of
        // four does not exist among two panes, so the selection falls to index 1.
        chart->activeSubPane = c.selected;
        ChooseFromPopup(chart, chart->*c.item);
        EXPECT_EQ(chart->activeSubPane, c.after) << c.panes << " panes, pane " << c.selected;
    }
}

TEST_F(TechMenus, TheExRightsItemsRebuildOnlyOnAChange) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ChooseFromPopup(chart, chart->N27);
    EXPECT_EQ(chart->ExRightsMode(), 1);
    // Counted after the first choice has taken effect, so choosing the same item again must leave
    // the number exactly as it is, while N28 must raise it.
    uint32_t renders = Renders(chart);
    ChooseFromPopup(chart, chart->N27);
    EXPECT_EQ(Renders(chart), renders);
    ChooseFromPopup(chart, chart->N28);
    EXPECT_EQ(chart->ExRightsMode(), 2);
    EXPECT_GT(Renders(chart), renders);
}

TEST_F(TechMenus, InvertingSubPanesAsksToTurnInversionOnAndNoRendersNothing) {
    ASSERT_TRUE(ready);
    // The flag is a global shared with other tests, so its value is kept and put back at the end.
    const bool saved = ChartReverseSub;
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ChartReverseSub = false;
    ASSERT_FALSE(chart->N37->GetChecked());
    {
        MessageBoxes boxes;
        boxes.Answer(IDNO);
        const uint32_t renders = Renders(chart);
        // Answering No still turns the feature on and stores the setting. What it withholds is the
        // inversion itself: N37 stays unchecked and nothing is rendered.
        ChooseFromPopup(chart, chart->N39);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Asked()[0].textGbk, "坐标反转尚未启用。是否现在启用？  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
        EXPECT_TRUE(ChartReverseSub);
        EXPECT_FALSE(chart->N37->GetChecked());
        EXPECT_EQ(Renders(chart), renders);
        EXPECT_EQ(ConfigureMgr::Instance()->GetInt(CFG_CLRFONT_CHART, "Parameter", "ReverseSub", 0), 1);
    }
    {
        // The first block left the flag true, so it is cleared again to start the Yes answer from
        // the same state.
        ChartReverseSub = false;
        MessageBoxes boxes;
        boxes.Answer(IDYES);
        ChooseFromPopup(chart, chart->N39);
        EXPECT_TRUE(chart->N37->GetChecked());
    }
    ChartReverseSub = saved;
}

TEST_F(TechMenus, TheRelativeItemWhileRelativeChangesNothing) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    chart->AddOverlay(Ref(kStock, 1), true, true);
    ASSERT_NE(chart->overlays, nullptr);
    // The overlay was added as relative, so R1 asks for what is already in force and must not
    // render. R2 then clears the overlay's flag and takes the check mark.
    const uint32_t renders = Renders(chart);
    ChooseFromPopup(chart, chart->R1);
    EXPECT_EQ(chart->overlays->flag, 1);
    EXPECT_EQ(Renders(chart), renders);
    ChooseFromPopup(chart, chart->R2);
    EXPECT_EQ(chart->overlays->flag, 0);
    EXPECT_TRUE(chart->R2->GetChecked());
}

TEST_F(TechMenus, TheDrawingToolsItemClicksTheFramesButton) {
    ASSERT_TRUE(ready);
    RecordingLineToolHost frame;
    SetLineToolHost(&frame);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ChooseFromPopup(chart, chart->NLine);
    // The host is a local object, so it is unregistered before it goes out of scope.
    SetLineToolHost(nullptr);
    EXPECT_EQ(frame.toggles, 1);
}

TEST_F(TechMenus, AnEntryWithoutAKeyShowsAnEmptyKeyColumn) {
    ASSERT_TRUE(ready);
    const HotKeyEntry saved[2] = {HotKeyTable[2], HotKeyTable[66]};
    // An empty entry stands for a command without a hot key. The caption keeps its padding after
    // the text, with no key behind it.
    HotKeyTable[2] = HotKeyEntry{};
    char overlay[] = "CTRL+O";
    ParseHotKeyText(HotKeyTable[66], overlay);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    chart->UpdateHotkeyCaptions();
    // The shared table is restored before the checks. The captions were already built by
    // UpdateHotkeyCaptions and keep the test's keys.
    HotKeyTable[2] = saved[0];
    HotKeyTable[66] = saved[1];
    EXPECT_EQ(AnsiString(chart->N31->GetCaption()), "3分钟     ");
    EXPECT_EQ(AnsiString(chart->N29->GetCaption()), "商品叠加      CTRL+O");
}

// The indicator items of the open menu whose caption starts with the name padded to 16 columns.
TMenuItem* IndicatorItem(TTechForm* chart, const std::string& name) {
    // Padding makes the prefix match cover the whole name: "K" followed by spaces does not match
    // an item for "KDJ".
    std::string padded = name;
    padded.resize(16, ' ');
    // Indicator groups follow the N15 separator. If the separator is not in the menu the index is
    // negative, the loop does not run and the result is null.
    const int separator = chart->Nanaly->IndexOf(chart->N15);
    for (int g = separator + 1; separator >= 0 && g < chart->Nanaly->GetCount(); ++g) {
        TMenuItem* group = chart->Nanaly->GetItem(g);
        for (int i = 0; i < group->GetCount(); ++i)
            if (std::string(group->GetItem(i)->GetCaption().c_str()).rfind(padded, 0) == 0) return group->GetItem(i);
    }
    return nullptr;
}

TEST_F(TechMenus, ThePopupListsTheIndicatorGroupsAndInstallsAChosenOne) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "VOL"});
    TTechForm* chart = Open(Ref(kStock, 0), 8, &record);
    // The chosen indicator goes into the selected sub pane, so pane 1 is expected to change from
    // VOL to RSI.
    chart->activeSubPane = 1;
    // The groups are listed afresh as the menu opens, so the item is found while it is open.
    int listed = -1;
    // Runs while the menu is open and looks the item up afresh each time, since a command taken
    // from an earlier listing could be out of date. If RSI is not found it answers 0.
    VxSetPopupMenuChooser([&](const VxPopupMenuRequest&, UINT& command) {
        TMenuItem* rsi = IndicatorItem(chart, "RSI");
        command = rsi ? rsi->GetCommand() : 0;
        listed = chart->Nanaly->GetCount();
        return true;
    });
    for (int i = 0; i < 2; ++i) ChooseOpened(chart);
    // The chooser holds references to this test's locals, so the default one is put back before
    // they go out of scope.
    InstallDefaultPopupMenuChooser();
    EXPECT_EQ(chart->Nanaly->GetCount(), listed);  // listed once however often it opens
    // The separator's index plus one is the number of items up to and including it, so a larger
    // count means at least one group follows.
    EXPECT_GT(listed, chart->Nanaly->IndexOf(chart->N15) + 1);
    EXPECT_EQ(std::string(chart->panes[1]->name), "RSI");
}

TEST_F(TechMenus, AChosenIndicatorGetsTheIndicatorMenuAndOverlaysHideTheStatistics) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    ASSERT_GE(chart->PaneCount(), 2);
    // A selected indicator makes the right click open PopupMenu2. Nothing is chosen from it, as
    // only the menu's handle matters here.
    chart->panes[1]->selected = 1;
    const std::vector<VxPopupMenuRequest> shown = ChooseFromPopup(chart, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].menu, chart->PopupMenu2->GetHandle());
    // Deselected again so that the chart's general menu opens. Item visibility is read after each
    // opening because it is set for the chart's state at that time.
    chart->panes[1]->selected = 0;
    ChooseFromPopup(chart, nullptr);
    EXPECT_TRUE(chart->NZoneStat->GetVisible());
    chart->AddOverlay(Ref(kStock, 1), true, true);
    ChooseFromPopup(chart, nullptr);
    EXPECT_FALSE(chart->NZoneStat->GetVisible());
    EXPECT_TRUE(chart->D1->GetVisible());
}

TEST_F(TechMenus, TheStatisticsItemCoversTheFirstShownBarToTheLast) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    int32_t first = -1, last = -1, opened = 0;
    // Answers the modal form in place of a user. The range is copied out here, while the dialog
    // exists, and every form is counted, so an unexpected second one would fail the test.
    SetModalFormResponder([&](TCustomForm* form) {
        if (auto* dialog = dynamic_cast<TZoneStatDlg*>(form)) first = dialog->firstBar, last = dialog->lastBar;
        ++opened;
        return mrCancel;
    });
    const uint32_t infos = chart->infoUpdates;
    ChooseFromPopup(chart, chart->NZoneStat);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(first, static_cast<int32_t>(chart->GetFirstVisibleBar()));
    EXPECT_EQ(last, static_cast<int32_t>(chart->barCount) - 1);
    // The dialog was cancelled, so no interval may be left set.
    EXPECT_FALSE(chart->intervalSet);
    // Forces the drawing to happen now, so the info counter is not read before it.
    chart->RenderNow();
    EXPECT_GT(chart->infoUpdates, infos);
}

TEST_F(TechMenus, DisplayPropertiesRenderOrRelayoutByTheBitsThatChanged) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    // The panel has to be showing, as the plot's left edge is later compared with the panel's
    // width.
    if (!chart->Panel1->GetVisible()) chart->N5Click(chart->N5);
    ASSERT_TRUE(chart->Panel1->GetVisible());
    const uint32_t base = chart->attr.property;
    // Stores the property first and then announces the change, since the chart takes the new value
    // from the configuration when the message arrives.
    auto apply = [&](uint32_t property) {
        ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "Property", static_cast<int32_t>(property));
        SendMessageA(chart->GetHandle(), WM_OPTIONS_CHANGED, 0, 0);
    };
    EDibBitmap* before = chart->offscreen;
    uint32_t renders = Renders(chart);
    // The exclusive or flips the bit whatever its starting value, so this is a change in either
    // case. It needs one render and keeps the same offscreen bitmap.
    apply(base ^ 0x4000);
    EXPECT_EQ(chart->attr.property, base ^ 0x4000);
    EXPECT_EQ(Renders(chart), renders + 1);
    EXPECT_EQ(chart->offscreen, before);

    renders = Renders(chart);
    // Bit 0x4000 stays flipped, so the panel side is the only difference from the property now in
    // force.
    apply(base ^ 0x4000 ^ kPropertyPanelLeft);
    const bool left = (chart->attr.property & kPropertyPanelLeft) != 0;
    EXPECT_EQ(chart->Panel1->GetAlign(), left ? alLeft : alRight);
    // A panel on the left pushes the plot right by its own width; on the right it leaves the plot
    // starting at 0.
    EXPECT_EQ(chart->plotRect.left, left ? chart->Panel1->GetWidth() : 0);
    EXPECT_GT(Renders(chart), renders);
    // Stores the starting property again, so the changed configuration does not outlast the test.
    apply(base);
}

TEST_F(TechMenus, ThePeriodMenuAtAScreenPoint) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    PopupMenus menus;
    menus.Choose(2);  // the second period item: 周线
    // The point in the message is already in screen coordinates and must reach the menu unchanged,
    // with no client conversion.
    SendMessageA(chart->GetHandle(), WM_INDEX_MENU, 0, MAKELPARAM(300, 200));
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(menus.Shown()[0].x, 300);
    EXPECT_EQ(menus.Shown()[0].y, 200);
    EXPECT_EQ(chart->attr.period, 9);
    // A choice of 0 dismisses the menu, so the period stays at the 9 chosen before.
    menus.Choose(0);
    SendMessageA(chart->GetHandle(), WM_INDEX_MENU, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(chart->attr.period, 9);
}

TEST_F(TechMenus, PeriodAndExRightsItemsShowTheirHotKeys) {
    ASSERT_TRUE(ready);
    // Entry 9 supplies the key shown on N12 and entry 69 the one on N27. Both are put back once
    // the captions are built.
    const HotKeyEntry saved[2] = {HotKeyTable[9], HotKeyTable[69]};
    char day[] = "F6", forward[] = "CTRL+V";
    ParseHotKeyText(HotKeyTable[9], day);
    ParseHotKeyText(HotKeyTable[69], forward);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    chart->UpdateHotkeyCaptions();
    HotKeyTable[9] = saved[0];
    HotKeyTable[69] = saved[1];
    EXPECT_EQ(AnsiString(chart->N12->GetCaption()), "日线      F6");
    EXPECT_EQ(AnsiString(chart->N27->GetCaption()), "前复权      CTRL+V");
}

TEST_F(TechMenus, TheIntervalResultKeepsItsTimesByValue) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    // Puts the chart in the middle of a range selection by hand, so that the result message has
    // something to end.
    chart->zoneSelecting = chart->zoneDrawn = true;
    const uint32_t renders = Renders(chart), infos = chart->infoUpdates;
    // The two parameters carry the packed times themselves, not addresses, so the chart's copies
    // hold after these temporaries are gone.
    SendMessageA(chart->GetHandle(), WM_ZONE_STAT_RESULT, PackedDateTime::Make(2023, 3, 1).Value(),
                 PackedDateTime::Make(2023, 4, 1).Value());
    EXPECT_TRUE(chart->intervalSet);
    EXPECT_EQ(chart->intervalStart, PackedDateTime::Make(2023, 3, 1).Value());
    EXPECT_EQ(chart->intervalEnd, PackedDateTime::Make(2023, 4, 1).Value());
    EXPECT_FALSE(chart->zoneSelecting);
    EXPECT_FALSE(chart->zoneDrawn);
    EXPECT_GT(Renders(chart), renders);
    EXPECT_GT(chart->infoUpdates, infos);

    // Two zero times clear the interval.
    SendMessageA(chart->GetHandle(), WM_ZONE_STAT_RESULT, 0, 0);
    EXPECT_FALSE(chart->intervalSet);
}

}  // namespace
}  // namespace vxtest
