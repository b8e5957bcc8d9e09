// The account pages' rules: the openable-volume query, the query page's requests, the password forms and the bank
// and funds in/out requests, each sending at most one request to the broker library.
#include "trading/account_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/common_calculator.h"
#include "core/date_time_parts.h"
#include "core/order_codes.h"
#include "core/string_helpers.h"
#include "core/text_case.h"
#include "core/whole_number.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "trading/order_entry.h"
#include "trading/trade_frame.h"
#include "trading/trade_login.h"
#include "trading/trade_session.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "win32/profile.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

constexpr const char* kUserSettings = "..\\cfg\\usersetting.ini";
// What the library is handed of a typed text: at most 63 bytes.
constexpr size_t kLibraryText = 63;

StatusText Red(const std::string& text) {
    return {text, kAccountRed, true};
}
StatusText Blue(const std::string& text) {
    return {text, kAccountBlue, true};
}

// Takes one int for a format with one integer conversion, so callers hand unsigned seconds over as
// int even for %u. Text beyond 159 bytes is cut.
std::string Format(const char* format, int value) {
    char text[160];
    snprintf(text, sizeof text, format, value);
    return text;
}

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

// Turns the feed's no-value mark into 0, so the fallback in QuotedWordPrice can test for a missing
// price with one comparison.
int32_t Zeroed(int32_t value) {
    return value == InvalidQuoteValue ? 0 : value;
}

// The price a word stands for, from the contract's quote; 0 when the word is none of them or the quote is empty.
double QuotedWordPrice(const std::string& word, char direction, const PanelQuote& q) {
    // The 0 returned here makes QueryMaxVolume refuse the price.
    if (!q.quote) return 0;
    const bool buy = direction == kDirectionBuy;
    int32_t value = 0;
    bool matched = true;
    // A word counts by its first six bytes: three GBK characters.
    const std::string head = word.substr(0, std::min<size_t>(word.size(), 6));
    // A buyer meets the ask and queues at the bid; a seller the reverse. A direction other than
    // kDirectionBuy is treated as a sell.
    if (head == "对手价")
        value = Zeroed(buy ? q.quote->ask[0].price : q.quote->bid[0].price);
    else if (head == "挂单价")
        value = Zeroed(buy ? q.quote->bid[0].price : q.quote->ask[0].price);
    else if (head == "最新价")
        value = Zeroed(q.quote->last);
    else if (head == "涨停价")
        value = Zeroed(q.quote->limitUp);
    else if (head == "跌停价")
        value = Zeroed(q.quote->limitDown);
    else
        matched = false;
    // The previous close stands in only for a recognised word whose price is missing or 0. An
    // unknown word stays at 0, so mistyped text isn't priced.
    if (matched && value == 0 && TradingOptions.UseLastClose) value = Zeroed(q.quote->prevClose);
    // Quotes hold scaled integers: 35125 with divisor 10 gives 3512.5. A divisor of 0 counts as 1,
    // which avoids a division by zero.
    return double(value) / double(q.divisor ? q.divisor : 1);
}

template <size_t N>
std::string FieldText(const char (&text)[N]) {
    // A field filled to its last byte has no terminating zero, so the length is bounded by the
    // array size.
    return std::string(text, strnlen(text, N));
}

}  // namespace

int AccountQueryKind(const std::string& tabText) {
    for (int i = 1; i <= 7; ++i) {
        char key[16], value[128] = {};
        snprintf(key, sizeof key, "Item%i", i);
        GetPrivateProfileStringA("chaxun", key, "", value, sizeof value, kUserSettings);
        // A missing key reads as an empty value and is skipped, so an empty tab text matches
        // nothing. When two keys hold the same text, the lower number wins.
        if (value[0] && tabText == value) return i;
    }
    return 0;
}

std::string DaysBefore(const std::string& tradingDay, int days) {
    const int value = atoi(tradingDay.c_str());
    if (tradingDay.size() != 8 || value <= 0) return tradingDay;
    // The digits are split by division: 20240301 gives 2024, 3 and 1, and one step back from there
    // prints as 20240229.
    DateTimeParts day(value / 10000, value / 100 % 100, value % 100);
    for (int i = 0; i < days; ++i) day.PrevDay();
    char text[16];
    snprintf(text, sizeof text, "%u%02u%02u", unsigned(day.year), unsigned(day.month), unsigned(day.day));
    return text;
}

bool IsMarketInSession(int marketId) {
    const uint8_t index = FindMarketByCode(marketId);
    // 255 is the lookup's not-found index and must not reach GetMarket. An unknown market counts
    // as closed.
    if (index == 255) return false;
    const TMarketData* market = GetMarket(index);
    return market && market->IsInSession();
}

bool IsInTradingSession() {
    // The exchanges the broker trades on, the night market's among them.
    for (int id : {2000, 2001, 2100, 2200, 2300, 2400})
        if (IsMarketInSession(id)) return true;
    return false;
}

std::vector<PrintedLine> LayOutPrintedLines(const std::vector<int>& widths, const std::vector<int>& heights,
                                            int pageWidth, int pageHeight, int margin) {
    std::vector<PrintedLine> lines;
    // At least 1, because the line widths are divided by it below.
    const int usable = std::max(pageWidth - margin, 1);
    int page = 0, y = margin;
    for (size_t i = 0; i < widths.size() && i < heights.size(); ++i) {
        const int wraps = widths[i] / usable;
        // A line takes its wraps plus 1.2 line heights. With a page width of 2200 and margin 200,
        // a width of 4500 wraps twice; at height 100 and y 200 it needs 3.2 * 100 + 200 = 520,
        // which becomes the next line's top.
        double needed = (wraps + 1.2) * heights[i] + y;
        // A line already at the top margin stays there even if it is too tall for a page; moving
        // it on would only leave an empty page behind. After a break the need is worked out again
        // from the new top.
        if (pageHeight - margin < needed && y != margin) {
            ++page;
            y = margin;
            needed = (wraps + 1.2) * heights[i] + y;
        }
        lines.push_back({page, y});
        y = int(needed);
    }
    return lines;
}

AccountPages::AccountPages(TradeStores& stores, TradeSession& session, TradeFrame& frame, OrderEntry& entry,
                           TradeLabelsView& labels, PositionDetailQuery& positionDetail, AccountPagesView& view)
    : stores_(stores),
      session_(session),
      frame_(frame),
      entry_(entry),
      labels_(labels),
      positionDetail_(positionDetail),
      view_(view) {}

std::string AccountPages::FloorNotice() const {
    const int floor = session_.WithdrawalFloor;
    return floor != 0 ? Format("交易期间，出金下限为%i元。", floor) : std::string();
}

// Passes through the panel's state, the interval, the contract and the price before the library is
// called. An unsuitable panel, an unknown contract or a missing library function ends it silently;
// the interval and the price are refused with a message.
void AccountPages::QueryMaxVolume(bool button, char direction) {
    AccountPagesView& view = View();
    const MaxVolumePanel panel = view.MaxVolumeState();
    if (!panel.queryEnabled) return;
    // Panel A must show the open word, while panel B needs just a contract. Other modes ask for
    // nothing.
    if (panel.mode == 0) {
        if (!panel.openChosen || panel.contract.empty()) return;
    } else if (panel.mode != 1 || panel.contract.empty()) {
        return;
    }
    TradeSession& s = session_;
    OrderEntry& entry = entry_;
    const bool panelA = panel.mode == 0;
    // Panel A gets its refusals in the order panel's label, panel B in a modal box. For a bad
    // price, panel B's edit is remembered before the focus is restored, since the restoring relies
    // on what was remembered.
    auto refuse = [&](const std::string& text, bool priceEdit) {
        if (panelA) {
            labels_.ShowOrderPanelMessage({text, kAccountRed, true});
            return;
        }
        MessageBoxA(frame_.FrameWindow(), (text + "  ").c_str(), "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        if (priceEdit) view.RememberPanelBPrice();
        view.RestoreTradeAreaFocus();
    };
    uint32_t now = GetTickCount();
    // A stored tick of 0 means no query yet, so a clock reading of exactly 0 is moved to 1.
    if (now == 0) now = 1;
    const std::string code = Cut(panel.contract, 31);
    // The wait applies to button presses for the same contract, compared without case; another
    // contract may be asked for at once. The code was cut to 31 bytes first, so the stored and the
    // new text compare alike.
    if (button && entry.LastVolumeQueryTick != 0 && !TicksElapsed(entry.LastVolumeQueryTick, now, s.QueryIntervalMs) &&
        EqualsNoCase(code, entry.LastVolumeQueryCode)) {
        const unsigned seconds = s.QueryIntervalMs / 1000;
        refuse(panelA ? Format("两次查询之间应间隔 %u 秒。", int(seconds))
                      : Format("为减轻对交易服务器的压力，两次查询之间应间隔 %u 秒。", int(seconds)),
               false);
        return;
    }
    // Recorded before the contract and price checks, so a query refused by those still starts the
    // interval. Calls without the button skip the wait but restart it as well.
    entry.LastVolumeQueryTick = now;
    entry.LastVolumeQueryCode = code;
    const CContractInfo* contract = entry.FindContract(code.c_str());
    if (!contract) return;
    double price = 0;
    // With a market price the price box isn't read and 0 goes to the library.
    if (!panel.marketPrice) {
        double typed = 0;
        // A number above 0.0001 is taken as typed. Anything else is tried as a price word, so a
        // typed "0" matches no word and ends in the refusal below.
        if (ParseWholeDecimal(panel.price.c_str(), typed) && typed > 0.0001) {
            price = typed;
        } else {
            const PanelQuote q = PanelQuoteOf(contract->stkptr);
            price = QuotedWordPrice(panel.price, direction, q);
        }
        // Covers an unknown word, an empty quote and a negative quoted price alike.
        if (!(price > 0)) {
            refuse("请填入正确的价格。", true);
            return;
        }
    }
    if (!TraderApi.QueryMaxOrderVolume) return;
    const std::string exchange = FieldText(contract->exchangeId);
    const int r = TraderApi.QueryMaxOrderVolume(FieldText(contract->code).c_str(), exchange.c_str(), price, direction,
                                                kOffsetOpen, TradingOptions.HedgeFlag);
    if (panelA) {
        if (r != 0) {
            // A failure is shown for both directions, but the progress text for a buy only; an
            // accepted sell query leaves the label unchanged.
            labels_.ShowOrderPanelMessage({Format("查询可开数量失败 (%i) ", r), kAccountRed, true});
        } else if (direction == kDirectionBuy) {
            labels_.ShowOrderPanelMessage({"正在查询可开数量...", kAccountBlue, true});
        }
        return;
    }
    if (r != 0) {
        MessageBoxA(frame_.FrameWindow(), Format("查询可开数量失败(%i)。  ", r).c_str(), "提示",
                    MB_OK | MB_ICONWARNING | MB_TOPMOST);
        view.RestoreTradeAreaFocus();
    }
}

// LastQueryTick is shared by Query and QueryTransferRecords, so either one holds back the other.
// The volume query keeps its own tick. The method only reads the stored tick; the caller must save
// now once it goes ahead.
bool AccountPages::IntervalRefused(uint32_t& now) const {
    const TradeSession& s = session_;
    now = GetTickCount();
    if (now == 0) now = 1;
    return s.LastQueryTick != 0 && !TicksElapsed(s.LastQueryTick, now, s.QueryIntervalMs);
}

// Checks the interval, the kind, the session and the dates in that order, then sends one request.
// The caller learns from clearMemo, startChanged and endChanged what to update, even where nothing
// was sent.
AccountQueryOutcome AccountPages::Query(const AccountQuery& q) {
    AccountQueryOutcome out;
    TradeSession& s = session_;
    uint32_t now = 0;
    if (IntervalRefused(now)) {
        out.status = Red(Format("为减轻对服务器的压力，两次查询之间应间隔 %u 秒。", int(s.QueryIntervalMs / 1000)));
        return out;
    }
    // The tick counts from here even when the query is then refused.
    s.LastQueryTick = now;
    out.clearMemo = true;
    // A kind outside 1 to 6 has already used up the interval and has the memo cleared, but gets no
    // status text. AccountQueryKind can return 7, which ends here.
    if (q.kind < 1 || q.kind > 6) return out;
    s.AccountQueryKind = q.kind;
    std::string start = Cut(q.start, 15), end = Cut(q.end, 15);
    if (q.kind == 4 || q.kind == 5) {
        // Only history trades and statistics are barred during a session; money history, kind 6,
        // passes.
        if (IsInTradingSession()) {
            out.status = Red(q.kind == 4 ? "交易时段内不允许查询历史成交。" : "交易时段内不允许查询交易统计。");
            return out;
        }
    }
    if (q.kind >= 4) {
        // YYYYMMDD dates order correctly as plain numbers, and equal dates pass as a one-day
        // range. Kinds 1 to 3 use no range and skip this.
        if (atoi(end.c_str()) < atoi(start.c_str())) {
            out.status = Red("查询失败，起始日期应小于等于结束日期。");
            return out;
        }
    }
    if (q.kind == 4) {
        char day[16] = {};
        if (TraderApi.GetTradeDate) TraderApi.GetTradeDate(day);
        // Keeps the first eight characters, the date itself, whatever the library wrote after
        // them.
        day[8] = 0;
        const int t = atoi(day);
        // Dates past the trading day are pulled back to it: on 20240510 a range of 20240512 to
        // 20240515 becomes 20240510 for both. Capping both ends at the same day keeps the order
        // checked above.
        if (atoi(end.c_str()) > t) {
            end = day;
            out.endChanged = true;
        }
        if (atoi(start.c_str()) > t) {
            start = day;
            out.startChanged = true;
        }
    }
    out.start = start;
    out.end = end;
    // -1 also stands for a function the library doesn't offer, so that case is reported as a
    // failure with code -1.
    int r = -1;
    const char* failure = "";
    const char* progress = "";
    switch (q.kind) {
        case 1:
            // Funds are asked for by the start date alone, the statement below by the end date
            // alone.
            r = TraderApi.QueryTradingAccount ? TraderApi.QueryTradingAccount(start.c_str(), 0) : -1;
            failure = "查询资金状况失败 (%i) ", progress = "正在查询资金状况...";
            break;
        case 2:
            r = TraderApi.QuerySettlementInfo ? TraderApi.QuerySettlementInfo(end.c_str(), q.daily ? 1 : 2, 0) : -1;
            failure = "查询结算单失败 (%i) ", progress = "正在查询结算单...";
            break;
        case 3:
            // The answer replaces the position lines as a refresh would, instead of doubling them.
            r = positionDetail_.QueryPositionDetail();
            // Set from each attempt, so a failed request also clears a mark left by an earlier
            // one.
            s.PositionDetailForQueryPage = r == 0;
            failure = "查询持仓明细失败 (%i) ", progress = "正在查询持仓明细...";
            break;
        case 4:
            r = TraderApi.QueryTrade ? TraderApi.QueryTrade(start.c_str(), end.c_str(), 0) : -1;
            failure = "查询历史成交失败 (%i) ", progress = "正在查询历史成交...";
            break;
        case 5:
            r = TraderApi.QueryTradeStatistics ? TraderApi.QueryTradeStatistics(start.c_str(), end.c_str()) : -1;
            failure = "查询交易统计失败 (%i) ", progress = "正在查询交易统计...";
            break;
        case 6:
            r = TraderApi.QueryMoneyHistory ? TraderApi.QueryMoneyHistory(start.c_str(), end.c_str()) : -1;
            failure = "查询出入金失败 (%i) ", progress = "正在查询出入金...";
            break;
        default:
            break;
    }
    out.sent = r == 0;
    out.status = r == 0 ? Blue(progress) : Red(Format(failure, r));
    return out;
}

StatusText AccountPages::QueryCfmmc() {
    if (!TraderApi.QueryCFMMC) return {};
    const int r = TraderApi.QueryCFMMC();
    // An unset status covers both an accepted request and a library without this function, so the
    // caller can't tell them apart.
    return r != 0 ? Red(Format("查监控中心结算单失败 (%i)", r)) : StatusText{};
}

namespace {

// The checks both password forms share; an empty text when the request may go.
std::string PasswordRefusal(PasswordEntries& e, PasswordOutcome& out) {
    if (e.current.empty()) return "请输入当前密码。  ";
    if (e.fresh.empty()) return "请输入新密码。  ";
    // A mismatch asks for the two new entries to be cleared and leaves the current password in
    // place.
    if (e.again != e.fresh) {
        out.clearNew = true;
        return "两次输入的新密码不一致，请重新输入。  ";
    }
    return {};
}

// Works on the caller's own strings through the reference, so the entries can't be used again
// after a password request.
void WipeEntries(PasswordEntries& e) {
    for (std::string* text : {&e.current, &e.fresh, &e.again})
        if (!text->empty()) WipeSecret(text->data(), text->size());
}

}  // namespace

// The entries are wiped on every way out, refusals included. A box left empty after the call means
// the library accepted the request.
PasswordOutcome AccountPages::ChangePassword(PasswordEntries& e) {
    PasswordOutcome out;
    // A missing ChangeP key counts as 1 and leaves the form usable. At 0 the change fails with the
    // general text, and no focus move is requested.
    if (GetPrivateProfileIntA("UI", "ChangeP", 1, "..\\cfg\\Consign.ini") == 0) {
        out.box = "修改密码失败。  ";
        WipeEntries(e);
        return out;
    }
    out.focus = true;
    if (e.kind != 0 && e.kind != 1) {
        out.box = "请选择要修改的密码的类型。  ";
    } else if (out.box = PasswordRefusal(e, out); out.box.empty()) {
        const int r = TraderApi.ChangePassword ? TraderApi.ChangePassword(e.kind, Cut(e.current, kLibraryText).c_str(),
                                                                          Cut(e.fresh, kLibraryText).c_str())
                                               : -1;
        // The form is emptied once the request was tried, even if it failed; refusals before that
        // don't set this.
        out.clearAll = true;
        if (r != 0) out.box = Format("修改密码失败 (%i) 。  ", r);
    }
    WipeEntries(e);
    return out;
}

PasswordOutcome AccountPages::ChangeFundsInOutPassword(PasswordEntries& e) {
    PasswordOutcome out;
    out.focus = true;
    // The refusal text is stored in the box first and then tested, so an empty box is what lets
    // the request go. This form has no kind to choose and no settings switch.
    if (out.box = PasswordRefusal(e, out); out.box.empty()) {
        const int r = TraderApi.IOfundChangePassword
                          ? TraderApi.IOfundChangePassword(Cut(e.current, kLibraryText).c_str(),
                                                           Cut(e.fresh, kLibraryText).c_str())
                          : -1;
        out.clearAll = true;
        if (r != 0) out.box = Format("修改密码失败 (%i) 。  ", r);
    }
    WipeEntries(e);
    return out;
}

// Copies the record out, so the library is handed the caller's copy and not the store's. On a bad
// index, such as the -1 of no selection, bank keeps its contents.
bool AccountPages::BankRecord(int index, CVexaTransferBankField& bank) const {
    const auto& banks = stores_.banks;
    if (index < 0 || index >= banks.GetCount()) return false;
    bank = banks.GetItems()[index];
    return true;
}

std::string AccountPages::AccountField(const CVexaTransferBankField& bank) const {
    // The trade system's kind decides which text is passed as the account: kind 1 takes the bank
    // account field, others the record's text from byte 4. A library that can't tell its kind
    // counts as 0.
    const int kind = TraderApi.GetShortNameOfTradeSystem ? TraderApi.GetShortNameOfTradeSystem(nullptr) : 0;
    if (kind == 1) return FieldText(bank.bankAccount);
    // The text from byte 4 runs up to its zero, which the record keeps before the account.
    const char* raw = reinterpret_cast<const char*>(&bank) + 4;
    return std::string(raw, strnlen(raw, sizeof bank - 4));
}

namespace {

// An amount counts only when the whole text is a number above 0.
bool TransferAmount(const std::string& text, double& amount) {
    // The comparison with 0 rejects NaN, and the finite check rejects infinity.
    return ParseWholeDecimal(text.c_str(), amount) && amount > 0 && std::isfinite(amount);
}

void WipeTransfer(TransferEntries& e) {
    for (std::string* text : {&e.fundsPassword, &e.bankPassword})
        if (!text->empty()) WipeSecret(text->data(), text->size());
}

}  // namespace

// The two directions differ in the library function and the progress text; the checks are shared.
// The passwords are wiped on every path, so another attempt needs them typed again.
TransferOutcome AccountPages::Transfer(TransferEntries& e, bool toFutures) {
    TransferOutcome out;
    auto call = toFutures ? TraderApi.TransferBankToFuture : TraderApi.TransferFutureToBank;
    CVexaTransferBankField bank{};
    double amount = 0;
    // No library function or no chosen bank: nothing is sent and the status stays unset. This
    // condition also fills bank for the call below.
    if (!call || !BankRecord(e.bank, bank)) {
    } else if (!TransferAmount(e.amount, amount)) {
        out.status = Red("请正确填写转帐金额。");
    } else if (e.fundsPassword.empty()) {
        out.status = Red("请填写资金密码");
    } else {
        // The bank password isn't checked for being empty, unlike the funds password, and goes to
        // the library as typed.
        const int r = call(&bank, AccountField(bank).c_str(), Cut(e.fundsPassword, kLibraryText).c_str(),
                           Cut(e.bankPassword, kLibraryText).c_str(), amount);
        // Means the library was called, not that it accepted: a failure code still leaves this
        // true, and the status tells the two apart.
        out.sent = true;
        out.status = r != 0 ? Red(Format("转帐失败 (%i) ", r))
                            : Blue(toFutures ? "正在执行转帐（银行转期货）..." : "正在执行转帐（期货转银行）...");
    }
    WipeTransfer(e);
    return out;
}

// Follows the same path as Transfer without an amount, including the silent end without a bank and
// the wiping of both passwords. It neither checks nor starts the query interval.
TransferOutcome AccountPages::QueryBankBalance(TransferEntries& e) {
    TransferOutcome out;
    CVexaTransferBankField bank{};
    if (!TraderApi.QueryBankBalance || !BankRecord(e.bank, bank)) {
    } else if (e.fundsPassword.empty()) {
        out.status = Red("请填写资金密码");
    } else {
        const int r =
            TraderApi.QueryBankBalance(&bank, AccountField(bank).c_str(), Cut(e.fundsPassword, kLibraryText).c_str(),
                                       Cut(e.bankPassword, kLibraryText).c_str());
        out.sent = true;
        out.status = r != 0 ? Red(Format("查银行资金失败 (%i) ", r)) : Blue("正在查询银行资金...");
    }
    WipeTransfer(e);
    return out;
}

// Asks for the current trading day's funds outside the shared query interval. The failure text
// must hold one integer conversion for the result code, while the progress text is shown as it is.
StatusText AccountPages::QueryFuturesFunds(const char* failure, const char* progress) {
    char day[16] = {};
    if (TraderApi.GetTradeDate) TraderApi.GetTradeDate(day);
    day[8] = 0;
    const int r = TraderApi.QueryTradingAccount ? TraderApi.QueryTradingAccount(day, 0) : -1;
    return r != 0 ? Red(Format(failure, r)) : Blue(progress);
}

TransferOutcome AccountPages::TransferInOut(TransferEntries& e, bool toFutures) {
    TransferOutcome out;
    auto call = toFutures ? TraderApi.TransferBankToFuture : TraderApi.TransferFutureToBank;
    CVexaTransferBankField bank{};
    double amount = 0;
    if (!call) return out;
    // Here a missing bank is reported, where Transfer stays silent.
    if (!BankRecord(e.bank, bank)) {
        out.status = Red("请先选择转帐银行。");
    } else if (!TransferAmount(e.amount, amount)) {
        out.status = Red("请正确填写转帐金额。");
    } else {
        // Both passwords go as empty texts; whatever the entries hold in those fields is neither
        // read nor wiped here.
        const int r = call(&bank, AccountField(bank).c_str(), "", "", amount);
        out.sent = true;
        out.status = r != 0 ? Red(Format("转帐失败 (%i) ", r))
                            : Blue(toFutures ? "正在执行转帐（入金）..." : "正在执行转帐（出金）...");
    }
    return out;
}

TransferOutcome AccountPages::QueryTransferRecords(int index, bool inOut) {
    TransferOutcome out;
    TradeSession& s = session_;
    uint32_t now = 0;
    if (IntervalRefused(now)) {
        out.status =
            Red(Format("\r\n 为减轻对服务器的压力，两次查询之间应间隔 %u 秒。", int(s.QueryIntervalMs / 1000)));
        return out;
    }
    // The interval starts here even if the library lacks the function or no bank can be used.
    s.LastQueryTick = now;
    if (!TraderApi.QueryBankTransferDetail) return out;
    CVexaTransferBankField bank{};
    const bool chosen = BankRecord(index, bank);
    const int kind = TraderApi.GetShortNameOfTradeSystem ? TraderApi.GetShortNameOfTradeSystem(nullptr) : 0;
    // Without a chosen bank the first one is asked for where the system lets any bank answer; with none at all the
    // library would get a bank it never listed.
    if (!chosen && (kind == 0 || !BankRecord(0, bank))) return out;
    // Old rows go before the request, so answers aren't added to them. A request that then fails
    // leaves the list empty.
    if (inOut) {
        stores_.transfers.SetCount(0);
        s.InOutRows.clear();
    }
    const int r = TraderApi.QueryBankTransferDetail(&bank, AccountField(bank).c_str());
    out.sent = true;
    out.status = r != 0 ? Red(Format("查询转帐记录失败 (%i) ", r)) : Blue("正在查询转帐记录...");
    return out;
}
