// The login events: login complete (9), the session dropped by the library (30 with 0) and the end of the login
// queries (36).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "core/user_path.h"
#include "trading/auto_confirm.h"
#include "trading/trade_events.h"
#include "trading/trade_events_view.h"
#include "trading/trade_log.h"
#include "trading/trade_login.h"
#include "trading/trade_settle.h"
#include "trading/trade_shortcuts.h"
#include "trading/trader_api.h"
#include "trading/trade_stores.h"
#include "win32/fileapi.h"
#include "win32/layer.h"
#include "win32/process.h"
#include "win32/profile.h"

namespace fs = std::filesystem;

namespace {

// The bytes of the login record the dispatcher reads: two digits, then a zero-terminated path at 32.
constexpr size_t kStatementPathAt = 32;
// At most 259 characters are taken from this field, so a path without its zero still ends inside
// the record.
constexpr size_t kStatementPathSize = 260;

// A file of the account that lives one trading day: another day's is deleted and the day written into it.
void KeepForTradingDay(const std::string& file, const char* day) {
    char date[16] = {};
    // A missing file or entry gives an empty date, which differs from a filled day, so the file is
    // then created holding just that day.
    GetPrivateProfileStringA("General", "Date", "", date, sizeof date, file.c_str());
    if (strncmp(date, day, 8) == 0) return;
    DeleteFileA(file.c_str());
    WritePrivateProfileStringA("General", "Date", day, file.c_str());
}

}  // namespace

void TradeEvents::OnLoginComplete(unsigned status, LPARAM record) {
    if (status != 0 || record == 0) {
        // The failure text is copied out of the record, at most 1024 bytes, because the record is
        // handed back before CloseSession uses the text.
        const auto* failure = reinterpret_cast<const char*>(record);
        const std::string text = failure ? std::string(failure, strnlen(failure, 1024)) : "查询投资者信息失败。";
        HandBack(record);
        CloseSession(text.c_str());
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(record);
    char name[64] = {}, investor[16] = {};
    if (TraderApi.GetInvestor) TraderApi.GetInvestor(name, investor, nullptr);
    name[sizeof name - 1] = 0;
    investor[sizeof investor - 1] = 0;

    // The support client; whether it starts is not checked.
    char command[64];
    snprintf(command, sizeof command, "..\\aidclient\\aidclient.exe -HIDE-%s 2", investor);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, "..\\aidclient\\", &startup, &process)) {
        // Closing the two handles only lets go of them; the started process runs on.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }

    s_.InvestorName = name;
    s_.InvestorId = investor;
    LoadOptionShortcuts(stores_.optionShortcuts);
    view_.SetAppTitle(name);

    char day[16] = {};
    if (TraderApi.GetTradeDate) TraderApi.GetTradeDate(day);
    // Eight characters are kept, so 20240315 becomes the number 20240315; without GetTradeDate the
    // day is empty and the number 0.
    day[8] = 0;
    const int dayNumber = atoi(day);
    log_.PurgeOld(dayNumber);
    if (!log_.Open(investor, dayNumber)) {
        // Without its log the session cannot go on: it ends and the login page takes the controls back.
        HandBack(record);
        CloseSession("");
        return;
    }
    const bool quotes = view_.QuoteClientConnected();
    log_.Write(3072, quotes ? "1|1|" : "1|0|");
    log_.CheckDiskSpace();

    const std::string folder = std::string(UserPath) + investor + "\\";
    KeepForTradingDay(folder + "ordrtime.ini", day);
    KeepForTradingDay(folder + "scriptorder.ini", day);
    // Asked at most once per account and trading day: the day is stored before the query goes out,
    // so a second login that day skips it whatever the query returned.
    if (TraderApi.QueryCFMMC && GetPrivateProfileIntA("UI", "CFMMC", 1, "..\\cfg\\Consign.ini") != 0) {
        const std::string consign = folder + "consign.ini";
        char last[16] = {};
        GetPrivateProfileStringA("Config", "LASTCFMMC", "", last, sizeof last, consign.c_str());
        if (strncmp(last, day, 8) != 0) {
            WritePrivateProfileStringA("Config", "LASTCFMMC", day, consign.c_str());
            TraderApi.QueryCFMMC();
        }
    }
    char version[48];
    snprintf(version, sizeof version, "0|%u.%u.%u", unsigned(VX_VERSION_MAJOR), unsigned(VX_VERSION_MINOR),
             unsigned(VX_VERSION_BUILD));
    log_.Write(3002, version);

    s_.AutoOrdersArmed = false;
    for (int code : {3008, 3009, 3010}) log_.Write(code, "3|");
    view_.InitTradePanel(1);
    view_.SetupQuickOrderPanel();
    s_.TradingPage = TradingPage::LoginComplete;
    view_.LayOutTradePages();

    // Each digit is held in 16 bits, the first in the low half: '1','0' gives 1 and '0','1' gives
    // 65536. A byte below '0' wraps to a large value, a zero byte to 65488, and so counts as
    // non-zero below.
    const unsigned digitA = unsigned(uint8_t(bytes[0]) - '0') & 0xFFFF,
                   digitB = unsigned(uint8_t(bytes[1]) - '0') & 0xFFFF;
    s_.StatementDigits = int(digitA | digitB << 16);
    const std::string path(bytes + kStatementPathAt, strnlen(bytes + kStatementPathAt, kStatementPathSize - 1));
    fs::path file;
    std::string text;
    // The file is removed only after its text was read and shown; one outside the program folder
    // is neither read nor removed.
    if (!path.empty() && InProgramFolder(path, file) && ReadShownText(file, text)) {
        view_.ShowStatement(text);
        std::error_code ec;
        fs::remove(file, ec);
    }
    view_.FocusStatement();
    // The digits and the path are copies by now, so nothing below reads the record again.
    HandBack(record);

    int kind = TraderApi.GetShortNameOfTradeSystem ? TraderApi.GetShortNameOfTradeSystem(nullptr) : 0;
    // With kind 0 the page waits for the user only on digits '1','0'; '0','0' and '1','1' step on
    // at once, and so does an automatic login.
    if (s_.AutoRelogin || (kind == 0 && (digitA == 0 || digitB != 0))) {
        view_.StepStatementPage();
    }
}

// Logs in again by itself: investor and password are fetched before the session is closed, put
// into the login page and sent off. Outside a logged-in session the event is ignored.
void TradeEvents::OnSessionDropped() {
    if (!TradingLoggedIn(s_.TradingPage)) return;
    log_.Write(3016, "0|");
    char investor[16] = {}, password[64] = {};
    if (TraderApi.GetInvestor) TraderApi.GetInvestor(nullptr, investor, password);
    investor[sizeof investor - 1] = 0;
    password[sizeof password - 1] = 0;
    s_.AutoRelogin = true;
    view_.CloseByCloseButton();
    view_.FillLoginPage(investor, password);
    WipeSecret(password, sizeof password);
    // Set once more after the close and the filling, so the flag holds when the login is pressed
    // whatever those calls did to it.
    s_.AutoRelogin = true;
    view_.PressLogin();
}

// Ends the login. The floor stays 0 unless the event succeeds with a record; OnFunds later turns a
// non-zero one into the bank notice.
void TradeEvents::OnLoginSequenceDone(unsigned status, LPARAM record) {
    s_.WithdrawalFloor = 0;
    if (status == 0 && record) s_.WithdrawalFloor = *reinterpret_cast<const int*>(record);
    HandBack(record);
    // An automatic login has nobody to tick the list, so it confirms at once, as does a login
    // without active automatic orders; otherwise the list page is shown first.
    if (s_.AutoRelogin || !confirm_.HasActiveAutoOrders()) {
        view_.ConfirmAutoOrders();
        return;
    }
    confirm_.FillAutoOrderConfirmList();
    view_.ShowAutoOrderConfirmList();
    s_.TradingPage = TradingPage::AutoOrderConfirm;
    view_.LayOutTradePages();
}
