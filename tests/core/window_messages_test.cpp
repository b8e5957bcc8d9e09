// The custom message table: every number in the user range, one number per name.
#include "core/window_messages.h"

#include <gtest/gtest.h>

#include <set>

#include "win32/winuser.h"

namespace {

// Guards a table of window message numbers against collisions. Each listed number must be at least
// WM_USER and must differ from those before it, which a set checks as the loop goes through the
// array. Two numbers below that limit and the width of one notification range are then pinned by
// value.
TEST(WindowMessages, NumbersAreDistinctAndAboveWmUser) {
    // The list is written by hand, so a new message is checked only once its name is added here.
    const UINT numbers[] = {WM_NEWS_OPEN_ITEM,
                            WM_PEER_CLOSE,
                            WM_QUOTE_EVENT,
                            WM_INDEX_RELOAD,
                            WM_KLINE_SYNC,
                            WM_CHART_PANEL_RESIZED,
                            WM_THEME_CHANGED,
                            WM_TOGGLE_TRADE_PANEL,
                            WM_AFTER_SHOW,
                            WM_CONNECTION_LOST,
                            WM_SORT_RESULT,
                            WM_ALARM_FIRED,
                            WM_MENUBAR_COMMAND,
                            WM_BOARD_SORT,
                            WM_SERVER_NOTICE,
                            WM_CELL_ZOOM,
                            WM_CELL_RESTORE,
                            WM_CELL_SPLIT_H,
                            WM_CELL_SPLIT_V,
                            WM_CELL_CLOSE,
                            WM_CELL_SHOW_BOARD,
                            WM_CELL_SHOW_TICK,
                            WM_CELL_SHOW_TREND,
                            WM_CELL_SHOW_KLINE,
                            WM_CELL_SHOW_F10,
                            WM_CELL_SHOW_NEWS,
                            WM_CELL_SHOW_WEB,
                            WM_CELL_TOGGLE_VIEW,
                            WM_CELL_FIRST_SHOW,
                            WM_NEWS_FLASH,
                            WM_CELL_ARROW_LEFT,
                            WM_CELL_ARROW_RIGHT,
                            WM_LINKED_STOCK,
                            WM_DROP_STOCK,
                            WM_TOGGLE_INFO_PANEL,
                            WM_INDEX_MENU,
                            WM_ZONE_STAT_RESULT,
                            WM_OVERLAY_ERROR,
                            WM_DATA_AGENT,
                            WM_LINK_EVENT,
                            WM_TRADE_EVENT,
                            WM_TRADE_FOCUS_OUT,
                            WM_SERVER_PUSH,
                            WM_CODE_TABLE_RENEWED,
                            WM_UPDATE_SUBSCRIPTION,
                            WM_BLOCK_CHANGED,
                            WM_REFRESH_ACTIVE_CHART,
                            WM_OPTIONS_CHANGED,
                            WM_LOGIN_FAILED,
                            WM_LOGIN_PROGRESS_SYNC,
                            WM_LOGIN_PROGRESS_DONE,
                            WM_LOGIN_PROGRESS_ARM_TIMEOUT,
                            WM_LOGIN_PROGRESS_CONNECTING,
                            WM_LOGIN_PROGRESS_VERSION,
                            WM_LOGIN_PROGRESS_CONFIG,
                            WM_SPEED_RESULT,
                            WM_LOGIN_PROGRESS_CONNECTED,
                            WM_LOGIN_PROGRESS_NEXT_SERVER,
                            WM_DATACENTER_INIT,
                            WM_CELL_SHOW_TBOARD,
                            WM_STATS_READY,
                            WM_STATS_FAILED,
                            WM_EDITEX_NOTIFY,
                            WM_EDITEX_NOTIFY_LAST};
    std::set<UINT> seen;
    for (UINT n : numbers) {
        // Windows keeps the numbers below WM_USER, which is 1024, for system messages. The cast
        // keeps both sides of the comparison unsigned.
        EXPECT_GE(n, static_cast<UINT>(WM_USER)) << n;
        // insert reports false in second when the number is already in the set, so the later of
        // two equal entries fails and its number is printed. EXPECT lets the loop go on, so one
        // run shows every clash in the list.
        EXPECT_TRUE(seen.insert(n).second) << n;
    }
    // 883 and 884 would fail the loop's lower limit, so they stay out of the array and are fixed
    // by exact value instead.
    EXPECT_EQ(WM_SOCKET_EVENT, 883u);  // below WM_USER: the socket window's own numbers
    EXPECT_EQ(WM_RELOGIN_HANDOVER, 884u);
    // A difference of 3 means a run of four numbers. The array names only its two ends, so a new
    // message must also keep off the two numbers between them.
    EXPECT_EQ(WM_EDITEX_NOTIFY_LAST - WM_EDITEX_NOTIFY, 3u);
}

}  // namespace
