// The candlestick chart's period menu at a screen point, its items' hot-key captions and the interval result.
#include <gtest/gtest.h>

#include "core/hot_key_text.h"
#include "core/hot_keys.h"
#include "core/window_messages.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"
#include "win32/vxgui.h"

namespace vxtest {
namespace {

using TechMenus = TechTest;

TEST_F(TechMenus, ThePeriodMenuAtAScreenPoint) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    PopupMenus menus;
    menus.Choose(2);  // the second period item: 周线
    SendMessageA(chart->GetHandle(), WM_INDEX_MENU, 0, MAKELPARAM(300, 200));
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(menus.Shown()[0].x, 300);
    EXPECT_EQ(menus.Shown()[0].y, 200);
    EXPECT_EQ(chart->attr.period, 9);
    menus.Choose(0);
    SendMessageA(chart->GetHandle(), WM_INDEX_MENU, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(chart->attr.period, 9);
}

TEST_F(TechMenus, PeriodAndExRightsItemsShowTheirHotKeys) {
    ASSERT_TRUE(ready);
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
    chart->zoneSelecting = chart->zoneDrawn = true;
    const uint32_t renders = chart->renderCount, infos = chart->infoUpdates;
    {
        uint32_t dialogTimes[2] = {PackedDateTime::Make(2023, 3, 1).Value(), PackedDateTime::Make(2023, 4, 1).Value()};
        SendMessageA(chart->GetHandle(), WM_ZONE_STAT_RESULT, reinterpret_cast<WPARAM>(&dialogTimes[0]),
                     reinterpret_cast<LPARAM>(&dialogTimes[1]));
        dialogTimes[0] = dialogTimes[1] = 0;  // the dialog goes; the chart keeps what it was told
    }
    EXPECT_TRUE(chart->intervalSet);
    EXPECT_EQ(chart->intervalStart, PackedDateTime::Make(2023, 3, 1).Value());
    EXPECT_EQ(chart->intervalEnd, PackedDateTime::Make(2023, 4, 1).Value());
    EXPECT_FALSE(chart->zoneSelecting);
    EXPECT_FALSE(chart->zoneDrawn);
    EXPECT_GT(chart->renderCount, renders);
    EXPECT_GT(chart->infoUpdates, infos);

    SendMessageA(chart->GetHandle(), WM_ZONE_STAT_RESULT, 0, 0);
    EXPECT_FALSE(chart->intervalSet);
}

}  // namespace
}  // namespace vxtest
