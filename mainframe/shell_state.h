// The shell's area of the main frame: the two server connections (login, connect and disconnect, the end of a
// background reconnect), the fan-out of real-time quote events to the frame's areas, and the frame's one-second
// and 30-millisecond timers with their keep-alives, code-table countdowns, connection indicator, reconnects and
// news ticker.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "views/view_command.h"
#include "core/login_result.h"
#include "core/my_mutex.h"
#include "core/window_messages.h"
#include "mainframe/step_list.h"
#include "marketdata/stkptr.h"
#include "net/connection_control.h"
#include "win32/wintypes.h"

class ShellFrame;
class TDataIO;
class ReLoginThread;
struct QuoteRecord;

// One quote event as the areas see it: the instrument, its change flags, the event kind (5 a quote record, 6 the
// instrument's base fields), and its quote record and name entry in the market table (null when the instrument
// is no longer in the table).
struct QuoteUpdate {
    STKPTR instrument;
    uint32_t flags;
    WORD kind;
    const QuoteRecord* quote;
    const NAMEITEM* item;
};

// The stages of a quote's fan-out, in the order they run.
enum class QuoteStage { Views, StopMonitor, OrderPanel, Alarms, DataAgents, StatusBar, QuoteStrip, Count };
using QuoteSteps = StepList<QuoteStage, size_t(QuoteStage::Count), const QuoteUpdate&>;

// The one-second timer's stages, in the order they run. Online and Offline exclude each other.
enum class TimerStage {
    Clock,
    StuckWindow,
    TickCount,
    KeepAlive,
    CodeTableCountdown,
    Online,
    Offline,
    ViewCommands,
    CodeTableSchedule,
    Alarms,
    TradeStep,
    IdleRules,
    Count
};
// The step's argument: the tick count (milliseconds) taken at the start of the run.
using TimerSteps = StepList<TimerStage, size_t(TimerStage::Count), uint32_t>;

// Bit 0: the info client exists; bit 1: the real-time client exists (3: fully online).
unsigned GetConnectionState();

constexpr int kReconnectArmed = 12;
// A reconnected channel counts as a success only once it has held this long; a drop before that is one more
// failed attempt.
constexpr uint32_t kReconnectStableMs = 30000;
constexpr int kReconnectDisarmed = -1;
constexpr int kMarketSlots = 128;
constexpr uint32_t kBoardScrollSettleMs = 350;

// A news ticker entry: one guarded-heap block with the title behind the fixed fields.
struct TickerItem {
    TickerItem* next;
    int32_t width;  // of the title in pixels
    char title[1];  // zero-terminated
};

class ShellState : public ConnectionControl {
  public:
    explicit ShellState(ShellFrame& frame);
    ~ShellState() override;
    ShellState(const ShellState&) = delete;
    ShellState& operator=(const ShellState&) = delete;

    // The fan-out and timer stages the other areas fill.
    QuoteSteps QuoteFanOut;
    TimerSteps Timer1Steps;

    // Quote events (WM_QUOTE_EVENT); the view command to every cell that holds a view.
    void OnQuoteEvent(WPARAM wParam, LPARAM lParam);
    void NotifyViews(ViewCommand code, const STKPTR& instrument, int32_t a, int32_t b);
    // A market's new trading day: its tables, agents, boards and charts (m below the market count); quotes the
    // real-time client wrote under the clock day keepDay (yyyymmdd, 0 none) stay.
    void ResetMarketDay(int market, uint32_t keepDay = 0);

    // The timers: Timer1 every second, Timer2 every 30 ms; the view intervals from the settings.
    void Timer1Timer();
    void Timer2Timer();
    void LoadViewTimings();

    // Connection control. ShowLoginForm: 1 when the terminal may go on, else 0.
    int ShowLoginForm(bool relogin);
    int LoginServer(HWND loginWindow, bool relogin) override;
    int StartRealtimeClient(HWND loginForm) override;
    const char* LoginUser() override { return LoginUserName; }
    TNormalClnt* PendingInfoClient() override { return reloginInfo_; }
    TRealDataClnt* PendingRealtimeClient() override { return reloginRealtime_; }
    // The connect / disconnect command.
    void C1Click();
    // The password command: the dialog for the logged-in user, then the change through the account library or
    // the info client.
    void ChangePassword();
    // After a background reconnect put the new clients in place.
    void FinishReconnect();
    // Closes and destroys both clients (logging the disconnect to the trade log when the real-time client
    // existed).
    void DropClients();
    // Cancels a background reconnect still running.
    void StopReLogin();

    // Appends a news title to the ticker; false when the heap refuses.
    bool AppendTicker(const char* title, int32_t width);

    // Frame state.
    int32_t ReconnectCountdown = kReconnectDisarmed;
    // A background reconnect finished at ReconnectedTick and has not yet held for kReconnectStableMs.
    bool ReconnectOnTrial = false;
    uint32_t ReconnectedTick = 0;
    bool SkipCloseConfirm = false;
    bool RestartRequested = false;
    bool PageRotation = false;
    std::string TitleText = "衡舟";
    char LoginUserName[16] = {};
    char LoginPassword[16] = {};
    int32_t ServerClockMinutes = 0;
    TDataIO* DataIO = nullptr;
    ReLoginThread* ReLogin = nullptr;
    uint32_t BoardScrollTick = 0;
    TickerItem* NewsTicker = nullptr;
    int32_t TickerOffset = 0;

    // Timer state, one frame per process.
    uint32_t TickCount = 0;
    int32_t CodeTableCountdown[kMarketSlots] = {};
    uint8_t CodeTableRefreshSoon = 0;
    uint32_t SortTime = 30, PageTime = 15, RefreshTime = 30;
    uint32_t LastSortTick = 0, LastPageTick = 0, LastRefreshTick = 0;
    int32_t PreviousServerClock = 0;

  private:
    void OnQuoteRecord(WPARAM wParam, LPARAM lParam);
    void OnOpenPageRecord(LPARAM record);
    void OpenPageRecord(LPARAM record);
    void OnServerClock(int32_t minutes);
    void OnMarketState(LPARAM lParam);
    void OnForcedRestart();

    void AddShellQuoteSteps();
    void AddShellTimerSteps();
    void RepairStuckWindow();
    void SendKeepAlives(uint32_t now);
    void CountDownCodeTables();
    void AnimateIndicator();
    void EndReconnectTrial(uint32_t now);
    void WhileOffline();
    void StartReconnect();
    void RunViewCommands();
    void ScheduleCodeTables(uint32_t now);
    void ResumeData();
    // Once a re-login form has closed: puts the clients its login thread built in place, applies the name-table
    // heads it fetched and arms the info client, on the GUI thread, which owns the live clients and the markets'
    // state and clock.
    void ApplyReLogin();
    // Once a login form has closed: applies what its login thread's info login was granted, before the screens or
    // the first real-time login read it.
    void ApplyLoginGrant();
    // Closes and deletes the clients a re-login built aside and never put in place.
    void DropReLoginClients();

    ShellFrame& frame_;
    // The relogin flag of the login form being shown, which the login thread's second step reads.
    bool loginFormRelogin_ = false;
    // While the login form is up its thread builds the live clients: the one-second timer leaves them alone.
    bool loginFormShown_ = false;
    // What a re-login's thread leaves for ApplyReLogin: the clients under LiveClientsMutex, the rest under
    // reloginMutex_.
    TNormalClnt* reloginInfo_ = nullptr;
    TRealDataClnt* reloginRealtime_ = nullptr;
    MyMutex reloginMutex_;
    std::string reloginHeads_;
    bool reloginArmPending_ = false;
    // The grant of the login form's info login, left by its thread for ApplyLoginGrant under reloginMutex_.
    std::optional<LoginResult> loginGrant_;
};
