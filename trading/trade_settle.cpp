// The statement page's step engine.
#include "trading/trade_settle.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "core/window_messages.h"
#include "trading/order_scripts.h"
#include "trading/trade_event_codes.h"
#include "trading/trade_events_view.h"
#include "trading/trade_frame.h"
#include "trading/trade_log.h"
#include "trading/trade_session.h"
#include "trading/trader_api.h"
#include "win32/layer.h"
#include "win32/winuser.h"

namespace {

// Drives the statement page as a state machine: the session's page tag picks a step, which either
// moves the tag on and loops at once, or shows something and returns to wait for the next call. A
// step whose query or confirmation was accepted leaves the tag at Login, so a further call reaches
// the default case and sends nothing twice. A refused statement query or confirmation ends the
// session through Fail, while a refused broker notice is passed over.
constexpr std::streamsize kShownLimit = 4 << 20;

void ShowMessage(const SettlementParts& area, const std::string& text) {
    area.labels.ShowLoginMessage(text);
}

// A refused call of the sequence: the session ends and the login page tells why.
void Fail(const SettlementParts& area, const char* format, int result) {
    // The session is torn down before the message is written, so nothing these calls show can
    // replace the reason.
    TradeEventsView& view = area.view;
    view.CloseTrading();
    view.InitTradePanel(0);
    char text[64];
    // The format must hold exactly one int conversion. A library function that is not bound
    // arrives here as -1, so the text then ends in "(-1)".
    snprintf(text, sizeof text, format, result);
    ShowMessage(area, text);
}

}  // namespace

bool ReadShownText(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // The full 4 MiB is reserved first, then cut to the bytes really read; a longer file is
    // shortened without an error and still returns true.
    text.assign(size_t(kShownLimit), '\0');
    in.read(text.data(), kShownLimit);
    text.resize(size_t(in.gcount()));
    text.resize(strnlen(text.c_str(), text.size()));
    return true;
}

bool InProgramFolder(const std::string& path, std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Resolving ".." and links first makes the folder comparison below one of real places, not of
    // spellings. The out parameter is overwritten even when the answer is false.
    file = fs::weakly_canonical(fs::path(VxResolvePath(path.c_str())), ec);
    if (ec) return false;
    const fs::path program = fs::weakly_canonical(fs::path(VxResolvePath(".")), ec);
    // Only a direct child passes: a file in a subfolder has that subfolder as its parent and is
    // refused, as is a folder or a name that does not exist.
    return !ec && file.parent_path() == program && fs::is_regular_file(file, ec);
}

void SettlementPageStep(const SettlementParts& area) {
    TradeSession& s = area.session;
    TradeEventsView& view = area.view;
    for (;;) {
        switch (s.TradingPage) {
            case TradingPage::LoginComplete: {
                std::string text;
                // The tag moves before the file is tried, so the next step is BrokerNote whether
                // the text was shown or not. An automatic relogin goes on without waiting for the
                // trader.
                s.TradingPage = TradingPage::BrokerNote;
                if (s.AutoRelogin || !ReadShownText(VxResolvePath("..\\cfg\\brokernote.txt"), text)) continue;
                view.ShowStatement("");
                view.ShowStatement(text);
                view.SetStatementButtons("认可", "不认可");
                view.LayOutTradePages();
                view.FocusStatement();
                return;
            }
            case TradingPage::BrokerNote: {
                view.SetStatementButtons("确认", "退出");
                const int r = TraderApi.QueryBrokerNotice ? TraderApi.QueryBrokerNotice() : -1;
                if (r != 0) {
                    s.TradingPage = TradingPage::SystemNotice;
                    continue;
                }
                ShowMessage(area, "正在查询系统通知...");
                s.TradingPage = TradingPage::Login;
                view.LayOutTradePages();
                view.ShowStatement("");
                return;
            }
            case TradingPage::SystemNotice: {
                view.ShowStatement("");
                view.PlainStatement();
                // With digits 0x00000001 the first is 1 and the second 0, so the statement is
                // queried; 0 or 0x00010001 goes straight to the confirmed event.
                const unsigned first = unsigned(s.StatementDigits) & 0xFFFF, second = unsigned(s.StatementDigits) >> 16;
                if (s.AutoRelogin || first == 0 || second != 0) {
                    // Posted rather than called, so the event is handled after this step has
                    // returned.
                    if (HWND w = area.frame.FrameWindow())
                        PostMessageA(w, WM_TRADE_EVENT, TradeEventParam(TradeEventCode::SettlementConfirmed), 0);
                    return;
                }
                const int r = TraderApi.QuerySettlementInfo ? TraderApi.QuerySettlementInfo("", 1, 1) : -1;
                if (r != 0) return Fail(area, "查询结算单失败 (%i) ", r);
                ShowMessage(area, "正在查询结算单...");
                s.TradingPage = TradingPage::Login;
                view.LayOutTradePages();
                view.ShowStatement("");
                return;
            }
            case TradingPage::StatementShown: {
                view.ShowStatement("");
                view.StatementFontSize(11);
                const int r = TraderApi.SettlementInfoConfirm ? TraderApi.SettlementInfoConfirm() : -1;
                if (r != 0) return Fail(area, "确认结算单失败 (%i) ", r);
                ShowMessage(area, "确认结算单...");
                s.TradingPage = TradingPage::Login;
                view.LayOutTradePages();
                return;
            }
            case TradingPage::ScriptLog: {
                // Answering no leaves both the scripts and the page as they are.
                if (area.scripts.Running()) {
                    if (MessageBoxA(area.frame.FrameWindow(), "中止所有的任务吗？  ", "确认",
                                    MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES)
                        return;
                    area.scripts.Clear();
                    area.log.Write(3015, "0||1|用户中止了所有任务");
                }
                view.ShowStatement("");
                view.SetStatementButtons("确认", nullptr);
                // Under the trading lock the page stays, though scripts stopped above remain
                // stopped.
                if (area.tradingLocked) return;
                s.TradingPage = s.ScriptReturnPage == TradingPage::Trade || s.ScriptReturnPage == TradingPage::Positions
                                    ? s.ScriptReturnPage
                                    : TradingPage::Trade;
                // The return page serves once; unless it is set again, the next leave goes to
                // Trade.
                s.ScriptReturnPage = TradingPage::Login;
                view.LayOutTradePages();
                return;
            }
            default:
                return;
        }
    }
}
