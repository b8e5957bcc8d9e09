// The main frame's timers: the one-second housekeeping (keep-alives, code-table countdowns, the connection
// indicator, reconnects, periodic view commands) as an ordered list of steps, and the 30-millisecond board-scroll
// follow-up and news ticker.
#include <cstdlib>
#include <cstring>

#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/string_helpers.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "marketdata/market_table.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "net/login_threads.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

constexpr uint32_t kInfoHeartbeatTicks = 57;
constexpr uint32_t kReconnectStepTicks = 5;
constexpr uint32_t kCodeTableTicks = 60;
constexpr int32_t kFastCodeTableDelay = 3;
constexpr int32_t kCodeTableSpread = 300;

const char kOnlineNormal[] = "已联机，网络正常";
const char kOnlineCongested[] = "已联机，行情堵塞";

TNormalClnt* InfoClient() {
    return dynamic_cast<TNormalClnt*>(GetInfoClient());
}

}  // namespace

void ShellState::AddShellTimerSteps() {
    Timer1Steps.Add(TimerStage::Clock, [this](uint32_t) { frame_.InvalidateClock(); });
    Timer1Steps.Add(TimerStage::StuckWindow, [this](uint32_t) { RepairStuckWindow(); });
    Timer1Steps.Add(TimerStage::TickCount, [this](uint32_t) { ++TickCount; });
    // The client steps wait while the login form's thread is logging the clients in: a heartbeat or a request
    // sent meanwhile would land amid the login's own exchange, and the live pointers are the thread's until then.
    Timer1Steps.Add(TimerStage::KeepAlive, [this](uint32_t now) {
        if (!loginFormShown_) SendKeepAlives(now);
    });
    Timer1Steps.Add(TimerStage::CodeTableCountdown, [this](uint32_t) {
        if (!loginFormShown_) CountDownCodeTables();
    });
    Timer1Steps.Add(TimerStage::Online, [this](uint32_t now) {
        if (loginFormShown_ || GetConnectionState() != 3) return;
        AnimateIndicator();
        EndReconnectTrial(now);
    });
    Timer1Steps.Add(TimerStage::Offline, [this](uint32_t) {
        if (!loginFormShown_ && GetConnectionState() != 3) WhileOffline();
    });
    Timer1Steps.Add(TimerStage::ViewCommands, [this](uint32_t) { RunViewCommands(); });
    Timer1Steps.Add(TimerStage::CodeTableSchedule, [this](uint32_t now) { ScheduleCodeTables(now); });
}

void ShellState::LoadViewTimings() {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    SortTime = uint32_t(settings->GetInt(CFG_SETTING, "Parameter", "SortTime", 30));
    PageTime = uint32_t(settings->GetInt(CFG_SETTING, "Parameter", "PageTime", 15));
    RefreshTime = uint32_t(settings->GetInt(CFG_SETTING, "Parameter", "RefreshTime", 30));
}

void ShellState::Timer1Timer() {
    Timer1Steps.RunAll(GetTickCount());
}

void ShellState::RepairStuckWindow() {
    HWND active = GetActiveWindow();
    if (!active || IsWindowEnabled(active)) return;
    char text[8] = {};
    char className[16] = {};
    GetWindowTextA(active, text, sizeof text);
    GetClassNameA(active, className, sizeof className);
    // A property sheet left disabled by its own closed child dialog would block the terminal; anything else that
    // is disabled and active hands the activation on.
    if (memcmp(text, "属性", 5) == 0 && strcmp(className, "#32770") == 0)
        EnableWindow(active, TRUE);
    else if (HWND next = GetWindow(active, GW_HWNDNEXT))
        SetActiveWindow(next);
}

void ShellState::SendKeepAlives(uint32_t now) {
    // A stream that stopped with its socket open is closed here, so the reconnection takes over; the close tells
    // the frame at once.
    if (TRealDataClnt* stalled = GetRealClient(); stalled && stalled->ReceiveStalled(now, kRealtimeStallMs))
        stalled->OnClose(0);
    if (TNormalClnt* stalled = InfoClient(); stalled && stalled->ReceiveStalled(now, kInfoStallMs)) stalled->OnClose(0);
    bool realtimeSent = false;
    TRealDataClnt* realtime = GetRealClient();
    if (realtime && TicksElapsed(realtime->LastActiveTick, now, kHeartbeatIdleMs)) {
        realtime->SendHeartbeat();
        realtimeSent = true;
    }
    if (TickCount % kInfoHeartbeatTicks != 0) return;
    if (TNormalClnt* info = InfoClient()) info->SendHeartbeat();
    if (!realtimeSent && (realtime = GetRealClient())) realtime->SendHeartbeat();
}

void ShellState::CountDownCodeTables() {
    for (int m = 0; m < kMarketSlots; ++m) {
        if (CodeTableCountdown[m] == 0) continue;
        if (--CodeTableCountdown[m] != 0) continue;
        TNormalClnt* info = InfoClient();
        if (info && m < MarketCount) info->RequestNameTableUpdate(m, nullptr);
    }
}

void ShellState::AnimateIndicator() {
    const bool blocked = GetRealClient()->SlowNetwork != 0;
    int32_t tag = frame_.IndicatorTag();
    if (tag == 0) {
        frame_.SetIndicatorHint(blocked ? kOnlineCongested : kOnlineNormal);
        tag = blocked ? -1 : 1;
    } else if (tag > 0) {
        if (blocked) {
            frame_.SetIndicatorHint(kOnlineCongested);
            tag = -(tag + 1);
        } else {
            tag += 1;
        }
    } else {
        if (blocked) {
            tag -= 1;
        } else {
            frame_.SetIndicatorHint(kOnlineNormal);
            tag = -(tag - 1);
        }
    }
    // One red letter runs along the title, so the index wraps within its characters (a GBK one takes two bytes).
    int32_t n = 0;
    for (size_t at = 0; at < TitleText.size(); ++n)
        at += static_cast<unsigned char>(TitleText[at]) >= 0x81 && at + 1 < TitleText.size() ? 2 : 1;
    if (tag == n + 1) tag = 1;
    if (tag == -(n + 1)) tag = -1;
    frame_.SetIndicatorTag(tag);
    frame_.RepaintIndicator();
}

void ShellState::EndReconnectTrial(uint32_t now) {
    if (!ReconnectOnTrial || !TicksElapsed(ReconnectedTick, now, kReconnectStableMs)) return;
    ReconnectOnTrial = false;
    if (ReconnectCountdown >= 0) ReconnectCountdown = kReconnectArmed;
}

void ShellState::WhileOffline() {
    // Lost before the stable period ended: that reconnect was a failed attempt, and the next waits its turn.
    ReconnectOnTrial = false;
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    ServerClockMinutes = utc.wHour * 60 + utc.wMinute;
    frame_.InvalidateClock();
    if (ReconnectCountdown == kReconnectArmed) {
        --ReconnectCountdown;
        StartReconnect();
        return;
    }
    if (TickCount % kReconnectStepTicks != 0 || ReconnectCountdown < 0) return;
    if (ReconnectCountdown > 0) {
        --ReconnectCountdown;
        StartReconnect();
        return;
    }
    // The attempts are used up: the user is asked whether to go on.
    frame_.SetReconnectWatchdog(false);
    StopReLogin();
    ReconnectCountdown = kReconnectDisarmed;
    PostMessageA(frame_.Handle(), WM_CONNECTION_LOST, 1, 0);
}

void ShellState::StopReLogin() {
    if (!ReLogin) return;
    ReLogin->Cancel();
    delete ReLogin;
    ReLogin = nullptr;
}

void ShellState::StartReconnect() {
    // Never two re-logins at once: a run still busy is cancelled before the next starts.
    StopReLogin();
    ReLogin = new ReLoginThread();
    ReLogin->Start();
    frame_.SetReconnectWatchdog(true);
}

void ShellState::RunViewCommands() {
    const STKPTR none(255, 255, 0xFFFF);
    if (TickCount - LastSortTick >= SortTime) {
        LastSortTick = TickCount;
        NotifyViews(ViewCommand::Periodic, none, int32_t(PeriodicTask::Rerank), 0);
    }
    if (PageRotation && TickCount - LastPageTick >= PageTime) {
        LastPageTick = TickCount;
        NotifyViews(ViewCommand::Periodic, none, int32_t(PeriodicTask::NextPage), 0);
    }
    if (TickCount - LastRefreshTick >= RefreshTime) {
        LastRefreshTick = TickCount;
        NotifyViews(ViewCommand::Periodic, none, int32_t(PeriodicTask::Speeds), 0);
    }
    ShellPage* page = frame_.Page();
    if (!page) return;
    const int cells = page->CellCount();
    for (int i = 0; i < cells; ++i) {
        const ViewKind kind = page->CellViewKind(i);
        if (kind == ViewKind::Trend || kind == ViewKind::KLine)
            page->ViewCommand(i, ViewCommand::Periodic, none, int32_t(PeriodicTask::Recompute), 0);
    }
}

void ShellState::ScheduleCodeTables(uint32_t now) {
    if (TickCount % kCodeTableTicks != 0 && !CodeTableRefreshSoon) return;
    // Spread over five minutes so that the terminals of a market do not ask the server all at once.
    srand(now);
    const bool soon = CodeTableRefreshSoon != 0;
    for (int m = 0; m < MarketCount && m < kMarketSlots; ++m) {
        TMarketData* market = GetMarket(m);
        if (!market || !market->codeTableRefresh) continue;
        CodeTableCountdown[m] = soon ? kFastCodeTableDelay : rand() % kCodeTableSpread + 1;
        market->codeTableRefresh = 0;
    }
    CodeTableRefreshSoon = 0;
}

bool ShellState::AppendTicker(const char* title, int32_t width) {
    const size_t length = strlen(title);
    auto* item = static_cast<TickerItem*>(GuardedAlloc(offsetof(TickerItem, title) + length + 1));
    if (!item) return false;
    item->next = nullptr;
    item->width = width;
    memcpy(item->title, title, length + 1);
    TickerItem** tail = &NewsTicker;
    while (*tail) tail = &(*tail)->next;
    *tail = item;
    return true;
}

void ShellState::Timer2Timer() {
    if (BoardScrollTick != 0 && TicksElapsed(BoardScrollTick, GetTickCount(), kBoardScrollSettleMs)) {
        BoardScrollTick = 0;
        if (ShellPage* page = frame_.Page()) {
            const int cells = page->CellCount();
            for (int i = 0; i < cells; ++i)
                if (page->CellViewKind(i) == ViewKind::QuoteBoard) page->BoardClearScrolling(i);
        }
        SendMessageA(frame_.Handle(), WM_UPDATE_SUBSCRIPTION, 0, 0);
    }
    if (!NewsTicker) return;
    ++TickerOffset;
    const int panelWidth = frame_.TickerPanelWidth();
    if (TickerOffset >= NewsTicker->width + panelWidth) {
        TickerOffset = 0;
        // The last entry keeps cycling until a new one arrives.
        if (TickerItem* next = NewsTicker->next) {
            GuardedFree(NewsTicker);
            NewsTicker = next;
            TickerOffset = panelWidth - 30;
        }
    }
    frame_.RepaintTicker();
}
