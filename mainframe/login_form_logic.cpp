/*
 * Holds the state of a login dialog and drives its attempts to log in, leaving the window to
 * follow the results. Load fills the stored account and the server rows, Login saves the settings,
 * checks the account through the library if there is one, and starts a LoginThread. That thread is
 * given the window, whose messages reach OnMessage; a failure there can lead to NextServer, which
 * takes a row from queue_ and calls Login again until the queue runs out. The methods share rows_,
 * count_ and selected_, so Load must come before the others, and modalResult_ carries the outcome.
 */
#include "mainframe/login_form_logic.h"

#include <cstdio>
#include <cstring>

#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "info/f10_option.h"
#include "info/web_news_thread.h"
#include "mainframe/account_library.h"
#include "mainframe/account_relay.h"
#include "mainframe/server_list.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/login_threads.h"
#include "net/speed_test.h"
#include "net/stored_password.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

constexpr const char* kNoServerText = "请先添加并选择服务器。  ";
constexpr const char* kAllFailedStatus = "所有服务器的连接尝试均已失败";
constexpr const char* kAllFailedText = "无法连接服务器，请检查网络。如需使用交易系统，请点击“脱机浏览”。  ";
// The name and the password each take at most 31 characters of their edits.
constexpr size_t kFieldLimit = 31;

std::string Clipped(const std::string& text) {
    return text.size() > kFieldLimit ? text.substr(0, kFieldLimit) : text;
}

// The name field may fill its whole array with no closing zero, so the length is bounded by the
// array. A position without a market gives an empty name. OnMessage passes this function on for
// the progress texts.
std::string MarketName(int position) {
    TMarketData* market = GetMarket(position);
    if (!market) return "";
    return std::string(market->info.name, strnlen(market->info.name, sizeof market->info.name));
}

void WriteProgramKey(const char* key, const char* value) {
    WritePrivateProfileStringA("Server", key, value, kProgramServerIni);
}

void WriteProgramNumber(const char* key, int value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    WriteProgramKey(key, text);
}

}  // namespace

LoginFormLogic::LoginFormLogic(bool relogin) : relogin_(relogin) {}

LoginFormLogic::~LoginFormLogic() {
    Close();
}

void LoginFormLogic::Load() {
    // The library decides how the rest works: with one, no stored password is read and
    // CheckAccount runs at login. If it loads but the verify call cannot be bound, verifyBound_ is
    // false and Login refuses to start.
    library_ = LoadAccountLibrary();
    if (library_) {
        char ignored[kAccountTextSize];
        verifyBound_ = BindVerifyAccount(library_, ignored, sizeof ignored) != nullptr;
    }
    MigratePersonalKeys();

    char userIni[300];
    UserServerIniPath(userIni, sizeof userIni);
    char name[kFieldLimit + 2] = {};
    GetPrivateProfileStringA("Server", "UserName", "", name, sizeof name, userIni);
    storedUser_ = name;
    storedPassword_.clear();
    if (!library_) {
        char password[kFieldLimit + 2] = {};
        ReadLoginPassword(password, sizeof password);
        storedPassword_ = password;
        memset(password, 0, sizeof password);
    }
    storedSavePass_ = GetPrivateProfileIntA("Server", "SavePass", 1, userIni) != 0;

    ReadRows();
    // The saved row may come from a longer list: 5 with only 3 rows falls back to 0. With no rows
    // at all, SelectServer ignores the 0 and selects nothing.
    int row = static_cast<int>(GetPrivateProfileIntA("RIGHT", "lastindex", 0, kProgramServerIni));
    if (row >= count_ || row < 0) row = 0;
    SelectServer(row);
    LoadSpeeds();
}

// Lines past the count are emptied too, so a list that has become shorter leaves no old names
// behind. The lines hold plain names until LoadSpeeds replaces them with speed rows.
int LoginFormLogic::ReadRows() {
    count_ = ReadServerList(rows_);
    for (int i = 0; i < kMaxServerRows; ++i) lines_[i] = i < count_ ? rows_[i].name : "";
    return count_;
}

// An empty list leaves selected_ as it was, which is why Login checks it against count_ again.
void LoginFormLogic::ReloadRows(int selectRow) {
    ReadRows();
    if (count_ > 0) SelectServer(selectRow);
    LoadSpeeds();
}

void LoginFormLogic::LoadSpeeds() {
    ReadServerSpeeds(rows_, count_);
    for (int i = 0; i < count_; ++i)
        lines_[i] = FormatSpeedRow(rows_[i].name, rows_[i].speed, count_, SpeedLineStyle::LoginForm);
}

// Selecting a server also refills the edits from the stored values, so text typed since then is
// lost. Callers that must keep it set selected_ directly, as NextServer does. With SavePass off
// both edits become empty; with the library the password edit is empty in either case. A row out
// of range changes nothing.
void LoginFormLogic::SelectServer(int row) {
    if (row < 0 || row >= count_ || row >= kMaxServerRows) return;
    selected_ = row;
    SavePass = storedSavePass_;
    UserText = SavePass ? storedUser_ : "";
    PasswordText = library_ || !SavePass ? "" : storedPassword_;
    ++EditsFilled;
}

// Changes the row without touching the edits. A row out of range becomes -1, which Login answers
// with the box asking for a server.
void LoginFormLogic::SetSelected(int row) {
    selected_ = row >= 0 && row < count_ ? row : -1;
}

void LoginFormLogic::SetStatus(std::string text) {
    status_.Set(std::move(text));
}

// The dots run while the inputs are off, so each path that gives up an attempt must come back here
// with true. InputChanges rises on every call, even when the state stays the same.
void LoginFormLogic::EnableInput(bool enabled) {
    status_.ResetDots();
    dotsRunning_ = !enabled;
    inputsEnabled_ = enabled;
    ++InputChanges;
}

std::string LoginFormLogic::DotsTick() {
    return status_.Tick();
}

// Called before the outcome is known, so the settings of a failed attempt are saved as well. The
// stored members are updated along with the files, so a later SelectServer refills the edits with
// what was just used.
void LoginFormLogic::WriteLoginSettings(const SpeedServerRow& row) {
    char userIni[300];
    UserServerIniPath(userIni, sizeof userIni);
    WritePrivateProfileStringA("Server", "SavePass", SavePass ? "1" : "0", userIni);
    storedUser_ = Clipped(UserText);
    WritePrivateProfileStringA("Server", "UserName", storedUser_.c_str(), userIni);
    storedSavePass_ = SavePass;
    if (library_) {
        // The library checks the account; its password is never stored.
        StoreLoginPassword("", false);
    } else {
        storedPassword_ = Clipped(PasswordText);
        StoreLoginPassword(storedPassword_.c_str(), SavePass);
    }

    // The server's addresses go to the program's ini, while the name and SavePass go to the
    // user's. LoginThread is handed only the window and the relogin flag, not this row.
    WriteProgramKey("Address", row.quoteAddress);
    WriteProgramNumber("Port", row.quotePort);
    WriteProgramKey("LoginServer", row.loginAddress);
    WriteProgramNumber("LoginPort", row.loginPort);
    WriteProgramKey("GC", row.relayAddress);
    WriteProgramNumber("GCPort", row.relayPort);
}

bool LoginFormLogic::CheckAccount(const SpeedServerRow& row) {
    // The request keeps only pointers into these strings, so they must live until
    // RunAccountRequest returns.
    const std::string user = Clipped(UserText), password = Clipped(PasswordText);
    AccountRequest request;
    request.call = AccountCall::Verify;
    request.user = user.c_str();
    request.password = password.c_str();
    request.relayAddress = row.relayAddress;
    request.relayPort = row.relayPort;
    AccountAnswer answer;
    if (!RunAccountRequest(library_, request, answer)) {
        EnableInput(true);
        return false;
    }
    // A negative code refuses the login with its text, a positive one shows its text and lets the
    // login go on, and 0 passes silently. Each false return has already enabled the inputs again.
    if (answer.code < 0) {
        MessageBoxA(window_, answer.text, "登录失败", MB_OK | MB_ICONERROR | MB_TOPMOST);
        EnableInput(true);
        return false;
    }
    if (answer.code > 0) MessageBoxA(window_, answer.text, "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    return true;
}

void LoginFormLogic::Login(bool fromUser) {
    if (selected_ < 0 || selected_ >= kMaxServerRows || selected_ >= count_) {
        MessageBoxA(window_, kNoServerText, "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    if (library_ && !verifyBound_) {
        MessageBoxA(window_, "文件 acctbridge.dll 不正确。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    EnableInput(false);
    // Only a login started by the user rebuilds the queue. Retries from NextServer pass false and
    // go on with the same queue; rebuilding it there would start the round again.
    if (fromUser) {
        chosen_ = selected_;
        queue_.Build(rows_, count_, chosen_);
    }
    SpeedServerRow& row = rows_[selected_];
    ++row.tried;
    char index[16];
    // The row is saved at each attempt, retries included, so the next Load preselects the last
    // server tried, not the last that worked.
    snprintf(index, sizeof index, "%d", selected_);
    WritePrivateProfileStringA("RIGHT", "lastindex", index, kProgramServerIni);
    StartWebNewsThread();
    WriteLoginSettings(row);
    LoadF10Config(row.network);
    if (library_ && !CheckAccount(row)) return;

    dotsRunning_ = true;
    // The previous attempt's thread is ended before thread_ is overwritten, so its object is not
    // lost.
    EndThread(false);
    thread_ = new LoginThread(window_, relogin_);
    if (!thread_->Start()) {
        delete thread_;
        thread_ = nullptr;
        SetStatus("提示: 系统初始化失败");
        EnableInput(true);
    }
}

// With close set the thread is told to stop, otherwise it is only waited for, both within
// kThreadStopLimitMs. thread_ is null afterwards in either case, so a second call does nothing.
void LoginFormLogic::EndThread(bool close) {
    if (!thread_) return;
    const bool ended = close ? thread_->StopWithin(kThreadStopLimitMs) : thread_->JoinWithin(kThreadStopLimitMs);
    // A thread stuck past the limit still uses its object: it is left to end on its own rather than waited for.
    if (ended) delete thread_;
    thread_ = nullptr;
}

// Returns true when the message was handled. Cases that break, rather than return, go on to the
// status text below, and a message without such a text gives false.
bool LoginFormLogic::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LOGIN_FAILED: {
            EndThread(false);
            dotsRunning_ = false;
            // The failure's text stays: the connection time-out no longer applies to this attempt.
            timeoutMs_ = 0;
            // The message hands over ownership of the text. It is freed here, so both uses must
            // come before that; a null text empties timedOutStep_.
            auto* text = reinterpret_cast<char*>(wParam);
            timedOutStep_ = text ? text : "";
            SetStatus(LoginFailedStatus(text));
            if (text) GuardedFree(text);
            EnableInput(true);
            if (window_) {
                BringWindowToTop(window_);
                // The retry is posted rather than called, so this failure is finished, with its
                // thread ended and the inputs enabled, before NextServer starts another Login.
                if (lParam == 2) PostMessageA(window_, WM_LOGIN_PROGRESS_NEXT_SERVER, 0, 0);
            }
            return true;
        }
        case WM_LOGIN_PROGRESS_DONE:
            dotsRunning_ = false;
            modalResult_ = 1;
            return true;
        // Arms the limit, 5000 ms unless the ini says otherwise, and still shows its status text.
        // The connected, abort and failed messages set it back to 0.
        case WM_LOGIN_PROGRESS_ARM_TIMEOUT:
            timeoutMs_ = GetPrivateProfileIntA("Option", "LoginTimeout", 5000, kProgramServerIni);
            break;
        case WM_LOGIN_PROGRESS_CONNECTED:
            timeoutMs_ = 0;
            return true;
        case WM_LOGIN_PROGRESS_ABORT:
            timeoutMs_ = 0;
            LoginThread::CloseClients();
            return true;
        case WM_LOGIN_PROGRESS_NEXT_SERVER:
            NextServer();
            return true;
        case WM_LOGIN_PROGRESS_VERSION:
            if (wParam == 2)
                MessageBoxA(GetParent(window_), "客户端软件已更新，但无法启动自动升级程序。请稍后手动下载更新。  ",
                            "提示", MB_OK | MB_ICONERROR | MB_TOPMOST);
            break;
        default:
            break;
    }
    const char* name = selected_ >= 0 && selected_ < count_ ? rows_[selected_].name : "";
    auto text = LoginProgressStatus(message, wParam, lParam, name, MarketName);
    if (!text) return false;
    SetStatus(*text);
    return true;
}

// The limit is cleared first so that it applies once. The inputs stay off here; the
// WM_LOGIN_FAILED case enables them and ends the thread.
void LoginFormLogic::LoginTimedOut() {
    timeoutMs_ = 0;
    if (thread_) LoginThread::CloseClients();
    SetStatus("连接服务器超时");
}

std::string LoginFormLogic::AllFailedText() const {
    // A server that answered and then stopped at a download is no network fault of the user's: the box names the
    // step, as the status line did.
    if (timedOutStep_.empty()) return kAllFailedText;
    return timedOutStep_ + "。如需使用交易系统，请点击“脱机浏览”。  ";
}

void LoginFormLogic::NextServer() {
    // With AutoChangeServer at 0 the user is asked before each further server, and any answer but
    // yes ends the round as if all had failed.
    if (GetPrivateProfileIntA("Option", "AutoChangeServer", 1, kProgramServerIni) == 0 &&
        MessageBoxA(window_, "登录失败，是否尝试其它服务器？", "错误", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        SetStatus(kAllFailedStatus);
        MessageBoxA(window_, AllFailedText().c_str(), "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        EnableInput(true);
        return;
    }
    const int row = queue_.Next();
    // The queue is used up: the selection returns to the server the user started from, with the
    // edits refilled from the stored values.
    if (row < 0) {
        SelectServer(chosen_);
        SetStatus(kAllFailedStatus);
        MessageBoxA(window_, AllFailedText().c_str(), "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        EnableInput(true);
        return;
    }
    // The name and password typed stay: only the server changes.
    selected_ = row;
    char text[96];
    snprintf(text, sizeof text, "尝试连接服务器 %s", rows_[row].name);
    SetStatus(text);
    Login(false);
}

// Each click moves to the queue's next server. When none is left, the selection returns to chosen_
// and queueUsedUp_ is set; the click after that builds a new queue from the row selected then.
// Unlike NextServer, this refills the edits and starts no login.
void LoginFormLogic::ChangeServerLink() {
    if (queue_.Empty() && queueUsedUp_) {
        chosen_ = selected_;
        queue_.Build(rows_, count_, chosen_);
        queueUsedUp_ = false;
    }
    const int row = queue_.Next();
    if (row >= 0) {
        SelectServer(row);
        return;
    }
    SelectServer(chosen_);
    queueUsedUp_ = true;
    MessageBoxA(window_, "最后一台服务器", "信息", MB_OK);
}

void LoginFormLogic::OfflineClick() {
    modalResult_ = OfflineModalResult(relogin_, inputsEnabled_);
}

void LoginFormLogic::QuitClick() {
    modalResult_ = 2;
}

// The list itself is not read again, only the speeds, so the row must belong to the rows already
// loaded.
void LoginFormLogic::AfterSpeedTest(int row) {
    if (count_ > 0) SelectServer(row);
    LoadSpeeds();
}

namespace {

// Packs the local date into one number: year 2000, month 3, day 5 gives 20000305. Such numbers
// sort by date, but their difference is not a count of days.
int32_t Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

}  // namespace

// Without saved values the last test is 0, asking is on and the interval is 30 days.
bool LoginFormLogic::AutoSpeedTestDue() const {
    const int32_t last =
        static_cast<int32_t>(GetPrivateProfileIntA("SpeedTest", "LastSpeedTestData", 0, kProgramServerIni));
    const int ask = static_cast<int>(GetPrivateProfileIntA("SpeedTest", "AskSpeedTest", 1, kProgramServerIni));
    const int interval =
        static_cast<int>(GetPrivateProfileIntA("SpeedTest", "TestIntervalDays", 30, kProgramServerIni));
    return SpeedTestDue(ask, last, Today(), interval);
}

// A cancelled test leaves the saved date alone, so it does not count as done.
void LoginFormLogic::SpeedTestClosed(bool ok, int row) {
    if (!ok) return;
    AfterSpeedTest(row);
    char today[16];
    snprintf(today, sizeof today, "%08d", Today());
    WritePrivateProfileStringA("SpeedTest", "LastSpeedTestData", today, kProgramServerIni);
}

int LoginFormLogic::RunInnerDialog(const std::function<int()>& show) {
    // The hold must last until show returns, so it is a local of this function. An empty function
    // gives 0.
    DialogHold hold(DialogHold::ModalOnly);
    return show ? show() : 0;
}

// A missing setting counts as on; a stored number other than 1 counts as off.
bool LoginFormLogic::DownEach() {
    return ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "DownEach", 1) == 1;
}

void LoginFormLogic::SetDownEach(bool on) {
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "DownEach", on ? 1 : 0);
}

// A dialog that was quit (2) or has no result (0) stops its thread; after a finished login (1) the
// thread is only waited for. The destructor calls this again, which does nothing once thread_ is
// null.
void LoginFormLogic::Close() {
    EndThread(modalResult_ == 2 || modalResult_ == 0);
}
