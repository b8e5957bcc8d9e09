// The custom window messages of the terminal: one number per message, with its receiver, senders, parameters and
// who frees a carried block. Posted messages carry pointers that stay valid until the receiver frees them; a block
// carried by a posted message is allocated and freed with the same allocator.
#pragma once

#include "win32/wintypes.h"

// Socket window <- Winsock readiness. WParam socket; LParam event in LOWORD, error in HIWORD. Posted.
constexpr UINT WM_SOCKET_EVENT = 0x373;
// Socket window <- re-login thread: the clients it built, to be put in place on the main thread. WParam 0; LParam
// the hand-over (net/login_threads.h), freed by the receiver. Posted.
constexpr UINT WM_RELOGIN_HANDOVER = 0x374;
// News list view <- news ticker double click, pop-up message window. WParam news category; LParam news item. Posted.
constexpr UINT WM_NEWS_OPEN_ITEM = 0x401;
// Every top-level window of the running support client <- main frame's shutdown. 0, 0. Posted to another program,
// whose number it expects.
constexpr UINT WM_PEER_CLOSE = 0x602;
// Main frame <- real-time client, views, quote strip, main menu. WParam HIWORD kind, LOWORD detail:
//   HIWORD 1, LOWORD 5 quote record / 6 base fields: LParam the quote-event ring entry {STKPTR, change flags}; sent.
//   HIWORD 0, LOWORD 2 server clock: LParam minutes of the day in UTC; posted.
//   HIWORD 0, LOWORD 3 market state: LParam byte 0 new state (2 new trading day), byte 1 market index, byte 2 the
//     previous state; posted.
//   HIWORD 2, LOWORD 12230 forced restart: LParam 0; posted.
//   WParam 0: LParam a VIEW_ATTR_15 page record to open, a guarded-heap copy the frame frees with a step list no
//     view took; posted (the quote strip sends).
constexpr UINT WM_QUOTE_EVENT = 0x7EA;
// The kinds (WParam's HIWORD).
constexpr WORD kQuoteKindNotice = 0;
constexpr WORD kQuoteKindRecord = 1;
constexpr WORD kQuoteKindCommand = 2;
// The details (WParam's LOWORD) of each kind.
constexpr WORD kQuoteEventPageRecord = 0;
constexpr WORD kQuoteEventRecord = 5;
constexpr WORD kQuoteEventBaseFields = 6;
constexpr WORD kQuoteEventServerClock = 2;
constexpr WORD kQuoteEventMarketState = 3;
constexpr WORD kQuoteEventForcedRestart = 12230;
constexpr WPARAM QuoteEventParam(WORD kind, WORD detail) {
    return WPARAM(kind) << 16 | detail;
}
// Main frame, sent on to every K-line cell <- K-line formula edit, indicator manager. WParam a text buffer owned by
// the sender's module with the indicator name; LParam 0. Posted to the main frame, sent on.
constexpr UINT WM_INDEX_RELOAD = 0x84D;
// Main frame, sent on to every K-line cell <- K-line view after its parameter dialog. WParam the sending view;
// LParam the sender's period code or 0. Posted to the main frame, sent on.
constexpr UINT WM_KLINE_SYNC = 0x84E;
// The chart view itself <- its side panel on resize. 0, 0. Posted.
constexpr UINT WM_CHART_PANEL_RESIZED = 0x84F;
// Main frame <- sibling colour tool (told this number on its command line), display options dialog. WParam 0;
// LParam 0/1 colours and fonts, 2/4 K-line restyle, 3 K-line zoom level, 5 tick-chart zoom level. Posted.
constexpr UINT WM_THEME_CHANGED = 0x850;
// Main frame <- main frame's creation when a trading library is bound. 0, 0. Posted.
constexpr UINT WM_TOGGLE_TRADE_PANEL = 0x851;
// Main frame <- its FormShow, once. 0, 0. Posted.
constexpr UINT WM_AFTER_SHOW = 0x9DE;
// Main frame <- info client (0, 0) and real-time client (0, 1) on socket close; one-second timer when reconnects
// are used up (1); info and real-time clients on a same-account login elsewhere (2). WParam 2: LParam 0 or a
// guarded-heap copy of the first 148 bytes of the notice body (text at byte 20), freed by the receiver. Posted.
constexpr UINT WM_CONNECTION_LOST = 0x9DF;
// Requester of a server ranking (boards, option T-board, option filter, or its page cell) <- info client; option
// filter to itself. WParam number n of the result file "%s%d.tmp", which the requester reads and deletes; LParam
// the request id. Posted.
constexpr UINT WM_SORT_RESULT = 0x9E1;
// Main frame <- price-alarm engine after a trigger. 0, 0. Posted. The stop-order dialog uses the same number
// privately for its own warnings (LParam warning 1..8); the two uses are separate.
constexpr UINT WM_ALARM_FIRED = 0x9E2;
// Main frame <- menu bar; main frame's creation. WParam 0 online support, 1 trading panel; LParam 0. Posted.
constexpr UINT WM_MENUBAR_COMMAND = 0x9E3;
// Quote board or option T-board <- hot-key commands. WParam column id to sort by; LParam 0. Posted.
constexpr UINT WM_BOARD_SORT = 0x9E4;
// Main frame <- info client on a server notice or password-change confirmation (text held by the client). 0, 0.
constexpr UINT WM_SERVER_NOTICE = 0x9E5;
// Page <- cell command box, menus, hot keys, alarm and message windows. WParam 0; LParam the cell. Posted.
constexpr UINT WM_CELL_ZOOM = 0x9E6;
constexpr UINT WM_CELL_RESTORE = 0x9E7;
constexpr UINT WM_CELL_SPLIT_H = 0x9E8;
constexpr UINT WM_CELL_SPLIT_V = 0x9E9;
constexpr UINT WM_CELL_CLOSE = 0x9EA;
constexpr UINT WM_CELL_SHOW_BOARD = 0x9EB;
constexpr UINT WM_CELL_SHOW_TICK = 0x9EC;
// WParam 0, or non-zero for a history recall of the day the sender gives.
constexpr UINT WM_CELL_SHOW_TREND = 0x9ED;
constexpr UINT WM_CELL_SHOW_KLINE = 0x9EE;
constexpr UINT WM_CELL_SHOW_F10 = 0x9EF;
constexpr UINT WM_CELL_SHOW_NEWS = 0x9F0;
constexpr UINT WM_CELL_SHOW_WEB = 0x9F1;
// Page <- key handlers of views. WParam 0; LParam the view. Posted.
constexpr UINT WM_CELL_TOGGLE_VIEW = 0x9F2;
// The new cell <- page after creating or changing it. 0, 0. Posted.
constexpr UINT WM_CELL_FIRST_SHOW = 0x9F3;
// Main frame. WParam 0; LParam a news record valid while the handler runs, neither stored nor freed. Posted.
constexpr UINT WM_NEWS_FLASH = 0x9F4;
// Page <- cell command box buttons 5 and 6. WParam 0; LParam the view. Posted.
constexpr UINT WM_CELL_ARROW_LEFT = 0x9F5;
constexpr UINT WM_CELL_ARROW_RIGHT = 0x9F6;
// Main frame <- trend and K-line views, keyboard handler. WParam 0; LParam the sending view. Sent.
constexpr UINT WM_LINKED_STOCK = 0x9F7;
// The view under a drop <- drop targets of boards and charts. WParam number of the drop file "%s\%u.txt", which the
// view reads and deletes; LParam drop position. Posted.
constexpr UINT WM_DROP_STOCK = 0x9F8;
// The chart view <- cell command box button 7. 0, 0. Posted.
constexpr UINT WM_TOGGLE_INFO_PANEL = 0x9F9;
// The K-line view <- cell command box button 8: its menu pops up there. WParam 0; LParam screen position
// (x low 16 bits, y high 16 bits). Posted.
constexpr UINT WM_INDEX_MENU = 0x9FA;
// The K-line view <- interval statistics dialog. WParam result text; LParam source. Posted.
constexpr UINT WM_ZONE_STAT_RESULT = 0x9FB;
// Main frame <- trend data model when an overlay cannot be aligned. 0, 0. Posted.
constexpr UINT WM_OVERLAY_ERROR = 0x9FC;
// Every window subscribed to a data agent <- CDataAgent. WParam notification code (load percentage, 100 when
// complete); LParam agent index. Sent.
constexpr UINT WM_DATA_AGENT = 0x9FF;
// Main frame <- local link receive thread, trading area. WParam 0 tables complete or link lost, 1 code selection
// (LParam the received code body), 2 SSB table received. Posted.
constexpr UINT WM_LINK_EVENT = 0xA05;
// Main frame <- broker trading library (told this number at its initialisation), the trading area itself.
// WParam LOWORD event code, HIWORD status or index; LParam record, text or number, freed through the library. Posted.
constexpr UINT WM_TRADE_EVENT = 0xA06;
// Main frame <- trading login edit (sends), order panel button (posts). WParam 0; LParam the control.
constexpr UINT WM_TRADE_FOCUS_OUT = 0xA07;
// Main frame <- info client reply dispatcher, request queue. WParam HIWORD kind (the reply's frame type), LOWORD
// per kind; LParam per kind:
//   10 minute trend, 11 second tick series: LOWORD progress percent; LParam STKPTR.
//   12 bars: LOBYTE period code (1, 4, 7, else day), HIBYTE progress (0xFF after the last packet of a 500-bar
//     request); LParam STKPTR.
//   18 weight data: LParam STKPTR.
//   20 ticks: LOBYTE progress (at most 100), HIBYTE a request flag; LParam STKPTR.
//   31 a day's history trend: LParam pointer to {STKPTR, PackedDateTime}; sent.
//   51 market reload: LParam LOBYTE market index.
//   120 system messages: LOWORD 1 version notice, 2 and 3 pop-ups.
//   121 bond information complete: no action.
// Posted, kind 31 sent.
constexpr UINT WM_SERVER_PUSH = 0xA40;
constexpr WORD kServerPushTrend = 10;
constexpr WORD kServerPushSecondTicks = 11;
constexpr WORD kServerPushBars = 12;
constexpr WORD kServerPushWeights = 18;
constexpr WORD kServerPushTicks = 20;
constexpr WORD kServerPushHistoryTrend = 31;
constexpr WORD kServerPushMarketReload = 51;
constexpr WORD kServerPushSystemMessage = 120;
constexpr WORD kServerPushBondInfo = 121;
// Main frame <- info client on name-table and bond replies. WParam LOWORD 1 name table incomplete, 2 ask for the
// extra codes, 3 ask for the bond values; HIWORD market index. LParam for LOWORD 1: a copy of the 14-byte name-table
// head on the ordinary heap (malloc), freed by the receiver with free; else 0. Posted.
constexpr UINT WM_CODE_TABLE_RENEWED = 0xA41;
// Main frame <- boards, charts, page, alarms, order panel, timers. WParam 0 incremental, 1 complete resubscription;
// LParam 0. Posted; the board-scroll timer sends.
constexpr UINT WM_UPDATE_SUBSCRIPTION = 0xA42;
// Main frame <- block editor after deleting a block. WParam LOWORD block id; LParam 0. Sent.
constexpr UINT WM_BLOCK_CHANGED = 0xA43;
// Main frame <- chart view's message page. 0, 0. Posted.
constexpr UINT WM_REFRESH_ACTIVE_CHART = 0xA45;
// Main frame <- display-property menu items, options command. 0, 0. Sent.
constexpr UINT WM_OPTIONS_CHANGED = 0xA46;
// Login window (or the main frame after a failed background reconnect) <- login, login thread, market
// initialisation, re-login thread (0, 0). WParam a text allocated by the sender and freed by the receiver
// (the guarded heap), or 0; LParam code (2 data start-up failed, try the next server). Posted.
constexpr UINT WM_LOGIN_FAILED = 0xAA5;
// Login window progress stages, all posted:
// sync <- market initialisation: WParam market count, LParam position of the market whose name table loads next.
constexpr UINT WM_LOGIN_PROGRESS_SYNC = 0xAA6;
// done <- login thread. 0, 0.
constexpr UINT WM_LOGIN_PROGRESS_DONE = 0xAA7;
// arm the login time-out timer <- info login. WParam 0 or 1; LParam 0.
constexpr UINT WM_LOGIN_PROGRESS_ARM_TIMEOUT = 0xAA8;
// connecting <- info login with redirects. 0, 0.
constexpr UINT WM_LOGIN_PROGRESS_CONNECTING = 0xAA9;
// version check <- login. WParam 0 current, 1 or 2 upgrade available; LParam 0.
constexpr UINT WM_LOGIN_PROGRESS_VERSION = 0xAAA;
// configuration step <- login, start-up downloads. WParam 0; LParam step 0..13, 14 and above.
constexpr UINT WM_LOGIN_PROGRESS_CONFIG = 0xAAB;
// Server lists of the network and speed-test dialogs <- speed-test thread. WParam milliseconds; LParam row. Posted.
constexpr UINT WM_SPEED_RESULT = 0xAAC;
// connected <- login; also to the main frame from the re-login thread after a reconnect. 0, 0.
constexpr UINT WM_LOGIN_PROGRESS_CONNECTED = 0xAAD;
// time-out off and the login's connections closed <- no sender yet. 0, 0.
constexpr UINT WM_LOGIN_PROGRESS_ABORT = 0xAAE;
// next server <- the login window itself. 0, 0.
constexpr UINT WM_LOGIN_PROGRESS_NEXT_SERVER = 0xAAF;
// Login window <- data center reload. WParam 0 registry reload, 1 option index, 2 status-bar stock rows; LParam 0.
constexpr UINT WM_DATACENTER_INIT = 0xAB0;
// Page <- board, chart and cell menus; main-frame menu. WParam 0; LParam the cell. Posted.
constexpr UINT WM_CELL_SHOW_TBOARD = 0xB21;
// Settlement statistics dialog <- itself after loading statements. 0, 0. Posted.
constexpr UINT WM_STATS_READY = 0xDC4;
// Settlement statistics dialog <- trading-event dispatcher on a failed statement query. WParam the trader library's
// error text, handed back by the dialog with TraderDllFree, or 0; LParam 0. Posted.
constexpr UINT WM_STATS_FAILED = 0xDC5;
// The window named by a stepping edit <- the edit's keys and wheel. WParam the edit; LParam 0. Posted.
// +0 up, +1 down, +2 right or wheel away, +3 left or wheel towards the user.
constexpr UINT WM_EDITEX_NOTIFY = 0xFB8;
constexpr UINT WM_EDITEX_NOTIFY_LAST = 0xFBB;
