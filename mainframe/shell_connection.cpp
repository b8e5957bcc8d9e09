// The main frame's side of connecting: the login form, the two login steps run on the login thread, the connect /
// disconnect command, the end of a background reconnect and the connection state.
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "analytics/data_center.h"
#include "core/config_manager.h"
#include "core/login_result.h"
#include "core/guarded_heap.h"
#include "core/dialog_hold.h"
#include "core/gui_thread.h"
#include "core/util_globals.h"
#include "mainframe/change_password.h"
#include "mainframe/change_psd.h"
#include "mainframe/client_right.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_io.h"
#include "marketdata/market_table.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "net/login_threads.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "net/stored_password.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

TNormalClnt* InfoClient() {
    return dynamic_cast<TNormalClnt*>(GetInfoClient());
}

// Login failures reach the form with a text it frees.
void PostLoginFailed(HWND window, const char* text, int code) {
    const size_t length = strlen(text);
    auto* copy = static_cast<char*>(GuardedAlloc(length + 1));
    if (copy) memcpy(copy, text, length + 1);
    PostMessageA(window, WM_LOGIN_FAILED, reinterpret_cast<WPARAM>(copy), code);
}

void DestroyRealClient() {
    MyLock lock(LiveClientsMutex(), 1);
    TRealDataClnt* client = GetRealClient();
    if (!client) return;
    SetRealClient(nullptr);
    client->ESock::Close();
    delete client;
}

void DestroyInfo() {
    MyLock lock(LiveClientsMutex(), 1);
    if (TNormalClnt* info = InfoClient()) info->ESock::Close();
    DestroyInfoClient();
}

// Quote boards sorted locally; any other column is ranked by the server.
bool IsLocalSortColumn(int column) {
    return column == 0 || column == 1 || column == 9 || column == 30 || column == 31;
}

}  // namespace

unsigned GetConnectionState() {
    return (GetInfoClient() ? 1u : 0u) | (GetRealClient() ? 2u : 0u);
}

int ShellState::ShowLoginForm(bool relogin) {
    if (relogin) ReconnectCountdown = kReconnectDisarmed;
    loginFormRelogin_ = relogin;
    int result = 0;
    {
        DialogHold hold;
        loginFormShown_ = true;
        result = ShowClientRight(frame_.Handle(), relogin);
        loginFormShown_ = false;
    }
    ApplyLoginGrant();
    if (relogin) ApplyReLogin();
    if (result == 0) {
        // A form whose loop the program's quit ended leaves the terminal as a cancel would: at start-up the frame
        // must not go on half built.
        result = 2;
    } else {
        char userIni[260];
        UserServerIniPath(userIni, sizeof userIni);
        GetPrivateProfileStringA("Server", "UserName", "", LoginUserName, sizeof LoginUserName, userIni);
        ReadLoginPassword(LoginPassword, sizeof LoginPassword);
    }

    if (result == 2) {
        if (!relogin) {
            SkipCloseConfirm = true;
            PostMessageA(frame_.Handle(), WM_CLOSE, 0, 0);
        }
        return 0;
    }
    if (result == 3) {
        MessageBoxA(frame_.Handle(), "脱机浏览时不会显示即时数据。  ", "警告", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        if (!DataIO) DataIO = new (std::nothrow) TDataIO(nullptr);
        if (!DataIO || TDataIO::errorCode != 0) {
            MessageBoxA(frame_.Handle(), "初始化数据失败。  ", "提示", MB_OK | MB_ICONSTOP | MB_TOPMOST);
            SkipCloseConfirm = true;
            PostMessageA(frame_.Handle(), WM_CLOSE, 0, 0);
            return 0;
        }
        GetDataCenter()->Reload(nullptr);
    }
    frame_.StartLocalLink();
    return 1;
}

void ShellState::ChangePassword() {
    ChangeLoginPassword(frame_.Handle(), LoginUserName, LoginPassword, AskPasswordChangeDialog);
}

int ShellState::LoginServer(HWND loginWindow, bool relogin) {
    {
        MyLock lock(reloginMutex_, 1);
        reloginHeads_.clear();
        reloginArmPending_ = false;
        loginGrant_.reset();
    }
    // A re-login runs while the screens use the live clients on the GUI thread: its client is built aside and put
    // in place there (ApplyReLogin).
    if (relogin)
        DropReLoginClients();
    else
        DestroyInfo();
    auto* client = new (std::nothrow) TNormalClnt();
    if (!client) {
        PostLoginFailed(loginWindow, "系统初始化失败", 1);
        return 1;
    }
    {
        MyLock lock(LiveClientsMutex(), 1);
        if (relogin)
            reloginInfo_ = client;
        else
            SetInfoClient(client);
    }
    int code = client->ConnectAndLogin(loginWindow);
    if (code != 0) {
        PostLoginFailed(loginWindow, client->ErrorText(), code);
        if (relogin)
            DropReLoginClients();
        else
            DestroyInfo();
        return code;
    }
    {
        // The screens read the rights on the GUI thread meanwhile: they are applied there once the form has closed.
        MyLock lock(reloginMutex_, 1);
        loginGrant_ = client->Granted();
    }
    PostMessageA(loginWindow, WM_LOGIN_PROGRESS_CONNECTED, 0, 0);
    if (!relogin && ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "EnableUpdate", 1) > 0) {
        PostMessageA(loginWindow, WM_LOGIN_PROGRESS_VERSION, 0, 0);
        const int offered = client->CheckVersion();
        if (offered == 1 || offered == 2) PostMessageA(loginWindow, WM_LOGIN_PROGRESS_VERSION, offered, 0);
    }
    if (relogin) {
        // This is the login thread: the heads set the markets' state and the server clock, which the screens and
        // the one-second timer read meanwhile, so they are only fetched here and applied by ApplyReLogin.
        std::string heads;
        if (client->FetchNameTableHeads(heads) < 0) heads.clear();
        MyLock lock(reloginMutex_, 1);
        reloginHeads_ = std::move(heads);
        return 0;
    }
    PostMessageA(loginWindow, WM_LOGIN_PROGRESS_CONFIG, 0, 0);
    code = client->DownloadSystemFiles(loginWindow);
    if (code != 0) {
        PostLoginFailed(loginWindow, client->ErrorText(), code);
        DestroyInfo();
        return code;
    }
    return 0;
}

int ShellState::StartRealtimeClient(HWND loginForm) {
    if (!loginFormRelogin_) {
        // The table of an earlier attempt goes first: a new table replaces the markets in place.
        delete DataIO;
        DataIO = new (std::nothrow) TDataIO(loginForm);
        if (!DataIO || TDataIO::errorCode != 0 || !GetInfoClient()) return 0;
        GetDataCenter()->Reload(loginForm);
    }
    if (loginFormRelogin_) {
        // Built aside like the info client; both are put in place, and the info client armed after its heads are
        // applied, on the GUI thread (ApplyReLogin).
        auto* realtime = new (std::nothrow) TRealDataClnt();
        if (!realtime) return 0;
        TRealDataClnt* earlier = nullptr;
        bool infoBuilt = false;
        {
            MyLock lock(LiveClientsMutex(), 1);
            earlier = std::exchange(reloginRealtime_, realtime);
            infoBuilt = reloginInfo_ != nullptr;
        }
        delete earlier;
        if (infoBuilt) {
            MyLock lock(reloginMutex_, 1);
            reloginArmPending_ = true;
        }
        return 1;
    }
    DestroyRealClient();
    auto* realtime = new (std::nothrow) TRealDataClnt();
    if (!realtime) return 0;
    {
        MyLock lock(LiveClientsMutex(), 1);
        SetRealClient(realtime);
    }
    if (TNormalClnt* info = InfoClient()) info->ArmEvents();
    return 1;
}

void ShellState::DropClients() {
    DestroyInfo();
    if (GetRealClient()) {
        frame_.WriteTradeLog(3072, "1|0|");
        DestroyRealClient();
    }
}

void ShellState::C1Click() {
    if (GetConnectionState() == 3) {
        if (MessageBoxA(frame_.Handle(), "断开与服务器的连接？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) !=
            IDYES)
            return;
        ReconnectCountdown = kReconnectDisarmed;
        DropClients();
        frame_.SetIndicatorTag(0);
        frame_.SetIndicatorHint("未联机");
        frame_.RepaintIndicator();
        return;
    }
    // A background reconnect still running would put its own clients over the ones the user logs in with.
    frame_.SetReconnectWatchdog(false);
    StopReLogin();
    DropClients();
    SetNowFromSystemClock();
    ShowLoginForm(true);
    if (GetConnectionState() != 3) return;
    if (!GetRealClient()->ConnectAndLogin(LoginUserName, LoginToken)) {
        MessageBoxA(frame_.Handle(), "连接服务器失败，无法取得即时数据。  ", "网络错误",
                    MB_OK | MB_ICONSTOP | MB_TOPMOST);
        DestroyRealClient();
        return;
    }
    frame_.WriteTradeLog(3072, "1|1|");
    ReconnectCountdown = kReconnectArmed;
    ReconnectOnTrial = false;
    ResumeData();
}

void ShellState::ApplyReLogin() {
    AssertGuiThread();
    std::string heads;
    bool arm = false;
    {
        MyLock lock(reloginMutex_, 1);
        heads.swap(reloginHeads_);
        std::swap(arm, reloginArmPending_);
    }
    {
        MyLock lock(LiveClientsMutex(), 1);
        if (TNormalClnt* built = std::exchange(reloginInfo_, nullptr)) {
            DestroyInfo();
            SetInfoClient(built);
        }
        if (TRealDataClnt* built = std::exchange(reloginRealtime_, nullptr)) {
            DestroyRealClient();
            SetRealClient(built);
        }
    }
    TNormalClnt* info = InfoClient();
    if (!info) return;
    if (!heads.empty()) info->ApplyNameTableHeads(heads, 0);
    if (arm) info->ArmEvents();
}

void ShellState::ApplyLoginGrant() {
    AssertGuiThread();
    std::optional<LoginResult> granted;
    {
        MyLock lock(reloginMutex_, 1);
        granted.swap(loginGrant_);
    }
    if (granted) ApplyLoginResult(*granted);
}

void ShellState::DropReLoginClients() {
    TNormalClnt* info = nullptr;
    TRealDataClnt* realtime = nullptr;
    {
        MyLock lock(LiveClientsMutex(), 1);
        info = std::exchange(reloginInfo_, nullptr);
        realtime = std::exchange(reloginRealtime_, nullptr);
    }
    // Never anybody's connection: closed quietly, not reported as lost.
    if (info) info->ESock::Close();
    if (realtime) realtime->ESock::Close();
    delete info;
    delete realtime;
}

void ShellState::FinishReconnect() {
    frame_.WriteTradeLog(3072, "1|1|");
    if (ReconnectCountdown >= 0 && ReconnectCountdown < kReconnectArmed) {
        // A server that takes every login and then drops the channel must not re-arm the countdown each time:
        // the attempts left stay as they are until the connection has held for the stable period.
        ReconnectOnTrial = true;
        ReconnectedTick = GetTickCount();
    } else {
        ReconnectCountdown = kReconnectArmed;
        ReconnectOnTrial = false;
    }
    ResumeData();
}

void ShellState::ResumeData() {
    for (int m = 0; m < MarketCount; ++m)
        if (TMarketData* market = GetMarket(m)) market->ResetForNewDay(false);
    DataAgentReloadMarket(255, 255);
    bool resorted = false;
    if (ShellPage* page = frame_.Page()) {
        const int cells = page->CellCount();
        for (int i = 0; i < cells; ++i) {
            const ViewKind kind = page->CellViewKind(i);
            if (kind == ViewKind::QuoteBoard && !IsLocalSortColumn(page->BoardSortColumn(i))) {
                page->BoardSortRows(i);
                resorted = true;
            } else if (kind == ViewKind::Trend || kind == ViewKind::KLine) {
                page->ChartAfterMarketReload(i);
            }
        }
    }
    // A re-sorting board posts the subscription update itself.
    if (!resorted) frame_.UpdateSubscription(false);
}

ShellState::ShellState(ShellFrame& frame) : frame_(frame) {
    AddShellQuoteSteps();
    AddShellTimerSteps();
    SetConnectionControl(this);
}

ShellState::~ShellState() {
    StopReLogin();
    DropReLoginClients();
    delete DataIO;
    if (GetConnectionControl() == this) SetConnectionControl(nullptr);
    while (NewsTicker) {
        TickerItem* next = NewsTicker->next;
        GuardedFree(NewsTicker);
        NewsTicker = next;
    }
}
