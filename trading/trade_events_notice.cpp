// The statement, notice and message events: the settlement statement (4) on the statement page, the query page or
// in the statistics dialog, its confirmation (5) that moves the login on to the contracts, the broker's notice (28)
// and the trading system's messages (29).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/window_messages.h"
#include "trading/account_pages.h"
#include "trading/trade_events.h"
#include "trading/trade_events_view.h"
#include "trading/trade_frame.h"
#include "trading/trade_login.h"
#include "trading/trade_settle.h"
#include "trading/trade_stores.h"
#include "trading/trader_api.h"
#include "win32/layer.h"
#include "win32/winuser.h"

namespace fs = std::filesystem;

namespace {

constexpr COLORREF kRed = 0x0000FF;
constexpr size_t kTextLimit = 4096;

// A text of the library, read no further than its zero or the limit.
std::string LibraryText(LPARAM record, const char* otherwise) {
    if (!record) return otherwise;
    const auto* text = reinterpret_cast<const char*>(record);
    return std::string(text, strnlen(text, kTextLimit));
}

// The statement file the library wrote, read and deleted; a file outside the program folder is left alone and
// shows nothing.
std::string TakeStatementFile(LPARAM record) {
    std::string text;
    fs::path file;
    if (InProgramFolder(LibraryText(record, ""), file)) {
        ReadShownText(file, text);
        std::error_code ec;
        fs::remove(file, ec);
    }
    return text;
}

}  // namespace

void TradeEvents::OnSettlementInfo(unsigned status, LPARAM record) {
    const bool failed = status != 0 || !record;
    HWND dialog = view_.StatisticsDialog();
    if (!dialog && s_.TradingPage == TradingPage::Login) {
        if (failed) {
            // The login goes on as after a confirmation; the failure stays in view.
            ShowLabel10(LibraryText(record, "查询结算单失败，系统内存不足。"));
            HandBack(record);
            if (HWND w = frame_.FrameWindow())
                PostMessageA(w, WM_TRADE_EVENT, TradeEventParam(TradeEventCode::SettlementConfirmed, 0), 0);
            return;
        }
        s_.TradingPage = TradingPage::StatementShown;
        view_.LayOutTradePages();
        view_.ShowStatement("");
        view_.StatementFontSize(12);
        const std::string text = TakeStatementFile(record);
        view_.ShowStatement(text);
        view_.FocusStatement();
        HandBack(record);
        return;
    }
    if (!dialog && s_.TradingPage == TradingPage::Query) {
        if (failed) {
            labels_.ShowQueryStatus({LibraryText(record, "查询结算单失败，系统内存不足。"), kRed, true});
            HandBack(record);
            return;
        }
        const std::string text = TakeStatementFile(record);
        account_.View().ShowQueryAnswer(text);
        HandBack(record);
        // The statement's own dates only: the money history's and the statistics' answers come the same way and
        // leave their start and end as the user typed them.
        if (s_.AccountQueryKind == 2) account_.View().DailyStatementLabels();
        return;
    }
    if (dialog) {
        const std::string text = LibraryText(record, "");
        if (!failed || text.find("未发布") != std::string::npos || text.find("未生成") != std::string::npos) {
            view_.StatementToStatistics(text.c_str());
            HandBack(record);
            return;
        }
        // The dialog shows the failure and hands its text back itself.
        if (!PostMessageA(dialog, WM_STATS_FAILED, WPARAM(record), 0)) HandBack(record);
        return;
    }
    HandBack(record);
}

void TradeEvents::OnSettlementConfirmed(unsigned status, LPARAM record) {
    if (status != 0) {
        const std::string text = LibraryText(record, "确认结算单失败，系统内存不足。");
        HandBack(record);
        CloseSession(text.c_str());
        return;
    }
    HandBack(record);
    stores_.contracts.Clear();
    view_.ClearContractBoxes();
    const int r = TraderApi.QueryContract ? TraderApi.QueryContract() : -1;
    if (r != 0) {
        char text[64];
        snprintf(text, sizeof text, "查询商品失败 (%i) ", r);
        CloseSession(text);
        return;
    }
    ShowLabel10("更新商品列表...");
    s_.TradingPage = TradingPage::Login;
    view_.LayOutTradePages();
    view_.ShowStatement("");
}

void TradeEvents::OnBrokerNotice(unsigned status, LPARAM record) {
    std::string text;
    if (status != 0 || !ReadShownText(VxResolvePath(".\\BrokerNote.txt"), text)) {
        // An unreadable notice is passed over.
        HandBack(record);
        s_.TradingPage = TradingPage::SystemNotice;
        view_.StepStatementPage();
        return;
    }
    view_.ShowStatement(text);
    view_.NoticeStatement();
    HandBack(record);
    s_.TradingPage = TradingPage::SystemNotice;
    view_.LayOutTradePages();
    view_.FocusStatement();
    if (s_.AutoRelogin) view_.StepStatementPage();
}

void TradeEvents::OnSystemMessage(LPARAM record) {
    if (!record) return;
    Box(LibraryText(record, "").c_str(), "交易系统提示", MB_ICONINFORMATION);
    HandBack(record);
}

void TradeEvents::OnCfmmcReply(unsigned status, LPARAM record) {
    if (status != 0) {
        const int tab = view_.QueryPageTab();
        if (s_.TradingPage == TradingPage::Query && tab == 1)
            labels_.ShowQueryStatus({LibraryText(record, "系统内存不足。"), kRed, true});
        HandBack(record);
        return;
    }
    if (!record) return;
    // The login to the monitoring centre's site: company, user, key and password as thirteen 4-byte values. The copy
    // holding the password is wiped once the form has it.
    uint8_t values[52];
    memcpy(values, reinterpret_cast<const void*>(record), sizeof values);
    HandBack(record);
    account_.View().ShowCfmmcForm(values);
    WipeSecret(values, sizeof values);
}
