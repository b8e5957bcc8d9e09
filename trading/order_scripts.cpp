// The order-script engine.
#include "trading/order_scripts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/common_calculator.h"
#include "core/order_codes.h"
#include "core/string_helpers.h"
#include "core/text_case.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "trading/insert_order.h"
#include "trading/pending_orders.h"
#include "trading/position_figures.h"
#include "trading/trade_events_view.h"
#include "trading/trade_lists.h"
#include "trading/trade_log.h"
#include "trading/trade_session.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_sort.h"
#include "trading/trade_stores.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/sysutils.h"
#include "win32/win32.h"

namespace {

// Threshold above which a stop or profit price counts as set. AfterInsert writes these prices with
// three decimals, so the smallest one it can show, 0.001, still passes while 0 does not.
constexpr double kSet = 0.0001;
// Milliseconds after sending before the watchdog gives up on an order it cannot cancel.
// CheckScriptTimeouts repeats the same limit as the 20 in its message.
constexpr uint32_t kNoNumberMs = 20000;

// A step is not waited for when its own wait is negative, or when it is 0 and the setting for its
// kind is 0 or less. With waitSeconds 0 and TimeOut 5 the result is false and EffectiveWait gives
// 5.
bool NoWait(const OrderScript& s) {
    return s.waitSeconds < 0 || (s.waitSeconds == 0 && GetTimeOut(s) <= 0);
}

// Call this after NoWait has returned false. The result is then above 0, which the conversion to
// unsigned milliseconds in CheckScriptTimeouts relies on.
int EffectiveWait(const OrderScript& s) {
    return s.waitSeconds > 0 ? s.waitSeconds : GetTimeOut(s);
}

const char* OffsetWord(char offset) {
    switch (offset) {
        case '0':
            return TradeSystemTerm("订立");
        case '3':
            return TradeSystemTerm("转今");
        case '4':
            return TradeSystemTerm("转昨");
        case '6':
            return "转今优先";
        default:
            return OffsetFlagName(kOffsetClose);
    }
}

// The next free pending number when the pending orders give none: above every pending order stored.
uint32_t FallbackPendingNumber(const EArray<CVexaOrderField>& orders) {
    // With pending references 10000001 and 10000004 stored, the result is 10000005. With none
    // stored, it is the starting value itself.
    uint32_t next = 10000001;
    for (int i = 0; i < orders.GetCount(); ++i) {
        const CVexaOrderField& o = orders.GetItems()[i];
        // Other orders are skipped, so their references do not push the pending numbers up.
        if (o.orderStatus != 'p') continue;
        const uint32_t n = uint32_t(strtoul(o.orderRef, nullptr, 10));
        if (n >= next) next = n + 1;
    }
    return next;
}

}  // namespace

// Kind 1 reads the settings ending in S, while kinds 0 and 2 share the plain ones. The result is a
// number of price ticks, which StepPrice multiplies by the contract's tick.
int GetPriceOffset(const OrderScript& step) {
    return step.kind == 1 ? TradingOptions.PriceOffsetS : TradingOptions.PriceOffset;
}

int GetTimeOut(const OrderScript& step) {
    return step.kind == 1 ? TradingOptions.TimeOutS : TradingOptions.TimeOut;
}

// Decides whether the rest of a step is sent again after its own cancel succeeds. Unlike the other
// three settings, kind 2 answers from the step itself here.
bool GetReInputOrder(const OrderScript& step) {
    return step.kind == 1   ? TradingOptions.ReInputOrderS
           : step.kind == 2 ? step.reenter != 0
                            : TradingOptions.ReInputOrder;
}

bool GetActionOnLimit(const OrderScript& step) {
    return step.kind == 1 ? TradingOptions.ActionOnLimitS : TradingOptions.ActionOnLimit;
}

bool ReadScriptQuote(uint32_t stkptr, ScriptQuote& quote) {
    // Cleared first, so a contract without a quote leaves every price at 0. SendStep ignores the
    // return value and lets ReportMissingPrice catch the zeros.
    quote = {};
    double divisor = 1000;
    const QuoteRecord* q = ContractQuote(stkptr, divisor);
    if (!q) return false;
    quote.bid = QuotePrice(q->bid[0].price, divisor);
    quote.ask = QuotePrice(q->ask[0].price, divisor);
    quote.last = QuotePrice(q->last, divisor);
    quote.upper = QuotePrice(q->limitUp, divisor);
    quote.lower = QuotePrice(q->limitDown, divisor);
    return true;
}

void AutoOrders::Line(const std::string& text) {
    TradeEventsView& view = eventsView_;
    SYSTEMTIME st;
    GetLocalTime(&st);
    // Empty text gives a blank separator line without a time stamp.
    if (text.empty()) return view.AppendScriptLine("");
    view.AppendScriptLine(Format("<%u-%02u-%02u %02u:%02u:%02u.%03u> ", st.wYear, st.wMonth, st.wDay, st.wHour,
                                 st.wMinute, st.wSecond, st.wMilliseconds)
                              .Str() +
                          text);
}

// The record is "0|kind|level|text". The callers use level 0 for progress, 1 for a warning the
// step survives, and 2 for a step that ends in failure.
void AutoOrders::Log3015(const OrderScript& step, int level, const std::string& text) {
    log_.Write(3015, Format("0|%i|%i|%s", step.kind, level, text.c_str()).c_str());
}

int AutoOrders::FindStep(const char* orderRef) const {
    // The length is bounded at 32 because the reference may fill its whole field without a
    // terminator, as in the record HandleScriptCancelError passes on.
    const std::string_view ref(orderRef, strnlen(orderRef, 32));
    if (ref.empty()) return -1;
    for (int i = 0; i < queue_.GetCount(); ++i) {
        const OrderScript& s = queue_.GetItems()[i];
        // Unsent steps have an empty reference and are passed over, so a push can match a sent
        // step only.
        if (s.orderRef[0] && EqualsNoCase(std::string_view(s.orderRef, strnlen(s.orderRef, 32)), ref)) return i;
    }
    return -1;
}

// Looks the order up afresh each time instead of keeping a pointer in the step. Records in the
// store move when RunOrderScript sorts it or when orders are added, so use the result before
// either happens.
CVexaOrderField* AutoOrders::FindOrder(const OrderScript& step) {
    EArray<CVexaOrderField>& orders = stores_.orders;
    const std::string_view ref(step.orderRef, strnlen(step.orderRef, 32));
    for (int i = 0; i < orders.GetCount(); ++i) {
        CVexaOrderField& o = orders.GetItems()[i];
        // Status 'p' marks a pending order, whose reference is a locally made number, so it is not
        // taken for the order of a sent step.
        if (o.orderStatus != 'p' && EqualsNoCase(std::string_view(o.orderRef, strnlen(o.orderRef, 32)), ref)) return &o;
    }
    return nullptr;
}

void AutoOrders::RemoveFailed(int index) {
    ++failures_;
    queue_.Delete(index, 1);
    // After the deletion the same index holds the following step, if there is one. Callers must
    // therefore not advance their index, and up to two steps may be gone.
    if (index >= queue_.GetCount()) return;
    const OrderScript& next = queue_.GetItems()[index];
    if (next.dependsOnPrevious != 1) return;
    Line(Format("由于前一任务未能完成，[%s]已被撤销。", next.description).Str());
    Log3015(next, 0, next.description);
    Log3015(next, 2, "因前置任务未完成而撤销");
    // Deleted last, because next refers to this queue entry and the lines above still read its
    // description.
    queue_.Delete(index, 1);
}

// Clearing the dependency makes the next step eligible for sending, but does not send it. A caller
// that gets true has to start another pass with RunOrderScript.
bool AutoOrders::RemoveFinished(int index) {
    queue_.Delete(index, 1);
    if (index >= queue_.GetCount()) return false;
    OrderScript& next = queue_.GetItems()[index];
    if (next.dependsOnPrevious != 1) return false;
    next.dependsOnPrevious = 0;
    return true;
}

void AutoOrders::StartOrderScript() {
    if (queue_.GetCount() == 0) return;
    TradeEventsView& view = eventsView_;
    view.ShowStatement("");
    view.SetStatementButtons("中止", nullptr);
    // Failures are counted per run. EndOfPass reads the count to choose between staying on the
    // page and moving on.
    failures_ = 0;
    // While trading is locked the page stays as it is, but the steps are still sent.
    if (!tradingLocked_) {
        TradeSession& s = session_;
        // Saved before TradingPage is overwritten, otherwise the page to return to would be the
        // script log itself.
        s.ScriptReturnPage = s.TradingPage;
        s.TradingPage = TradingPage::ScriptLog;
        view.LayOutTradePages();
    }
    RunOrderScript();
}

// Sends each step that is ready and leaves the others in place. It is also called with an empty
// queue, in which case the loop does nothing and EndOfPass closes the run.
void AutoOrders::RunOrderScript() {
    bool pendingMade = false;
    for (int i = 0; i < queue_.GetCount();) {
        const OrderScript& s = queue_.GetItems()[i];
        // A step with a reference is already at the broker and is being followed. A dependent step
        // waits for its predecessor, except at index 0, where no earlier step is left to wait for.
        if (s.orderRef[0] || (s.dependsOnPrevious == 1 && i != 0)) {
            ++i;
            continue;
        }
        // The index advances only when the step stays in the queue. After a removal the following
        // step has moved into the same slot and would otherwise be skipped.
        if (SendStep(i, pendingMade)) ++i;
    }
    // Sorting, saving and redrawing are done once after the loop, however many steps became
    // pending orders.
    if (pendingMade) {
        EArray<CVexaOrderField>& orders = stores_.orders;
        qsort(orders.GetItems(), size_t(orders.GetCount()), sizeof(CVexaOrderField), CompareOrderNumber);
        pending_.SavePendingOrders();
        lists_.OnOrderRadioClick(session_.TradingPage);
    }
    EndOfPass();
}

void AutoOrders::EndOfPass() {
    // Steps still waiting for a fill or a cancel keep the run open. The last one to leave the
    // queue brings control back here through RunOrderScript.
    if (queue_.GetCount() > 0) return;
    if (failures_ > 0) {
        Line("");
        Line(Format("所有任务均已结束，其中 %i 个任务失败。", failures_).Str());
        log_.Write(3015, Format("0||1|所有任务均已结束，其中%i个任务失败", failures_).c_str());
        // After a failure the page stays up with a confirm button so the messages can be read.
        // Without failures the run moves on by itself below.
        eventsView_.SetStatementButtons("确定", nullptr);
        failures_ = 0;
        return;
    }
    log_.Write(3015, "0||0|所有任务均已结束");
    // If the user has gone to another page meanwhile, it is left alone.
    if (session_.TradingPage == TradingPage::ScriptLog) settlement_.StepSettlementPage();
}

namespace {

// The price a step sends at, from its price mode and the quote.
double StepPrice(const OrderScript& s, const ScriptQuote& q, double tick) {
    // For a buy in mode 0 with ask 3500, tick 1 and offset 2, the price is 3502. A sale with bid
    // 3499 goes out at 3497. Mode 1 adds the step's own priceValue instead, and mode 3 joins the
    // near side, so a buy starts from the bid and goes down.
    const bool buy = s.direction == kDirectionBuy;
    switch (s.priceMode) {
        case 0: {
            const int offset = GetPriceOffset(s);
            return buy ? q.ask + offset * tick : q.bid - offset * tick;
        }
        case 1:
            return buy ? q.ask + s.priceValue : q.bid - s.priceValue;
        case 2:
            return s.priceValue;
        case 3:
            return buy ? q.bid - s.priceValue : q.ask + s.priceValue;
        case 4:
            return buy ? q.last + s.priceValue : q.last - s.priceValue;
        case 5:
            return q.upper;
        case 6:
            return q.lower;
        default:
            return 0;
    }
}

}  // namespace

// With no bid (a sale at the lower limit) or no ask (a purchase at the upper), the step sends at the other side's
// price and does not wait.
void AutoOrders::TakeOtherSideAtLimit(OrderScript& s, const ScriptQuote& q) {
    const bool buy = s.direction == kDirectionBuy;
    if (!buy && q.bid == 0 && q.ask != 0) {
        Line("警告: 没有买盘，可能为跌停状态。使用卖一价下单（可能无法成交）。");
        Log3015(s, 1, "跌停状态，使用跌停价下单");
        // The change is written into the queued step, not a copy. StepPrice then returns the fixed
        // price, ReportMissingPrice has nothing to check for mode 2, and AfterInsert finishes the
        // step as soon as it is accepted.
        s.priceMode = 2;
        s.waitSeconds = -1;
        s.priceValue = q.ask;
    } else if (buy && q.ask == 0 && q.bid != 0) {
        Line("警告: 没有卖盘，可能为涨停状态。使用买一价下单（可能无法成交）。");
        Log3015(s, 1, "涨停状态，使用涨停价下单");
        s.priceMode = 2;
        s.waitSeconds = -1;
        s.priceValue = q.bid;
    }
}

// Checks only the price that the step's mode depends on. Without this, StepPrice would work from a
// 0, giving for example a buy at just the offset, or a price of 0 that SendStep turns into a
// market order.
bool AutoOrders::ReportMissingPrice(int index, const OrderScript& s, const ScriptQuote& q) {
    const bool buy = s.direction == kDirectionBuy;
    const char* missing = nullptr;  // the word of the page line
    const char* logged = nullptr;   // of the log record
    switch (s.priceMode) {
        case 0:
        case 1:
            if ((buy ? q.ask : q.bid) == 0) missing = buy ? "没有卖盘" : "没有买盘";
            break;
        case 3:
            if ((buy ? q.bid : q.ask) == 0) missing = buy ? "没有买盘" : "没有卖盘";
            break;
        case 4:
            if (q.last == 0) missing = "最新价", logged = "价位";
            break;
        case 5:
            if (q.upper == 0) missing = logged = "涨停价";
            break;
        case 6:
            if (q.lower == 0) missing = logged = "跌停价";
            break;
        default:
            break;
    }
    if (!missing) return false;
    // No second word means one side of the book is empty, and the message names that side.
    // Otherwise a single price is 0, and the page and the log may word it differently.
    if (!logged) {
        Line(Format("错误: %s，任务无法完成。", missing).Str());
        log_.WriteArgs(3015, Format("0|%i|2|", s.kind).c_str(), Format("%s，任务无法完成", missing).c_str());
    } else {
        Line(Format("错误: %s为 0，任务无法完成。", missing).Str());
        Log3015(s, 2, Format("%s为0，任务无法完成", logged).Str());
    }
    // Must come after the messages, since s refers into the queue and its slot will hold another
    // step afterwards.
    RemoveFailed(index);
    return true;
}

bool AutoOrders::SendStep(int index, bool& pendingMade) {
    OrderScript& s = queue_.GetItems()[index];
    const CContractInfo* contract = FindTradeContract(stores_.contracts, s.code);
    // Checked first because the quote key, the price tick and the exchange of the request are all
    // taken from the contract.
    if (!contract) {
        Line(Format("错误: 商品不可交易，[%s]无法完成。", s.description).Str());
        Log3015(s, 0, s.description);
        Log3015(s, 2, "因商品不可交易而撤销");
        RemoveFailed(index);
        return false;
    }
    Line("");
    Line(Format("%s。", s.description).Str());
    Log3015(s, 0, s.description);
    ScriptQuote q;
    ReadScriptQuote(contract->stkptr, q);
    // Has to run before the missing-price check, which would otherwise fail a step that can still
    // be sent at the other side's price.
    if (GetActionOnLimit(s)) TakeOtherSideAtLimit(s, q);
    if (ReportMissingPrice(index, s, q)) return false;
    const double price = StepPrice(s, q, contract->priceTick);
    const bool buy = s.direction == kDirectionBuy;
    // A price of exactly 0 is sent as a market order. It can come from a fixed price of 0 or from
    // an unknown price mode.
    const char priceType = price != 0 ? kPriceLimit : kPriceMarket;
    Line(Format("自动下单: %s %s %s %i手 价格: %.3f。", s.code, buy ? "买入" : "卖出", OffsetWord(s.offsetFlag),
                s.volume, price)
             .Str());
    // Logged before the order is inserted, so a refused order leaves its record too.
    log_.Write(3011, Format("%.31s|%c|%c|%c|%.3f|%i|自动|%d|%.3f", s.code, s.direction, s.offsetFlag, s.hedgeFlag,
                            price, s.volume, s.priceMode, s.priceValue)
                         .Str()
                         .c_str());
    OrderRequest request;
    request.code.assign(contract->code, strnlen(contract->code, sizeof contract->code));
    request.exchange.assign(contract->exchangeId, strnlen(contract->exchangeId, sizeof contract->exchangeId));
    request.price = price;
    request.volume = s.volume;
    request.direction = s.direction;
    request.offset = s.offsetFlag;
    request.hedge = s.hedgeFlag;
    request.priceType = priceType;
    snprintf(request.message, sizeof request.message, "%s", s.description);
    const InsertResult result = InsertOrder(log_, request);
    // The step keeps what its field holds: a longer reference must not run into the step's own settings.
    memset(s.orderRef, 0, sizeof s.orderRef);
    memcpy(s.orderRef, result.orderRef.data(), std::min(result.orderRef.size(), sizeof s.orderRef - 1));
    const uint32_t tick0 = GetTickCount();
    // The tick counter can itself read 0, which in this field means unsent, so 1 is stored
    // instead.
    s.startTick = tick0 ? tick0 : 1;
    // AfterInsert may delete the step, so s must not be used once it returns.
    return AfterInsert(index, result.code, result.message.c_str(), *contract, price, pendingMade);
}

// An accepted order keeps its stop and profit prices and waits unless it needs not; a refusal while the exchange is
// shut becomes a pending order for the scripts that allow it; any other refusal fails the step.
bool AutoOrders::AfterInsert(int index, int result, const char* message, const CContractInfo& contract, double price,
                             bool& pendingMade) {
    OrderScript& s = queue_.GetItems()[index];
    if (result == 0) {
        // Only opening orders carry stops. They are stored in scriptorder.ini under the order's
        // reference as stop, trail and profit, for example "3450.000,0.000,3600.000".
        if (s.offsetFlag == kOffsetOpen && (s.stopPrice > kSet || s.profitPrice > kSet)) {
            const std::string folder = AccountFolder();
            if (!folder.empty())
                WritePrivateProfileStringA("Order", s.orderRef,
                                           Format("%.3f,%.3f,%.3f", s.stopPrice, s.trailStop, s.profitPrice).c_str(),
                                           (folder + "scriptorder.ini").c_str());
        }
        // A fixed-price step counts as done once accepted, whether or not it fills. The other
        // steps stay in the queue for the order pushes and the watchdog.
        if (s.priceMode == 2 || NoWait(s)) {
            Line(Format(s.priceMode == 2 ? "完成: 下单完毕，委托号-%s。" : "完成: 下单完毕（不保证成交），委托号-%s。",
                        s.orderRef)
                     .Str());
            queue_.Delete(index, 1);
            return false;
        }
        Line(Format("下单完毕，委托号-%s。", s.orderRef).Str());
        return true;
    }
    const OrderRefusal refusal = ReadOrderRefusal(message, kInsertMessageSize);
    const std::string& text = refusal.reason;
    // A library without this call is treated as class 0, which lets the pending-order path below
    // apply.
    const int systemClass = TraderApi.GetShortNameOfTradeSystem ? TraderApi.GetShortNameOfTradeSystem(nullptr) : 0;
    // Manual steps, kind 0, are left out, so their refusal while the exchange is shut counts as a
    // failure.
    if ((s.kind == 1 || s.kind == 2) && systemClass <= 1 && refusal.marketShut) {
        // The flag is only ever raised here, so one success is enough for RunOrderScript to sort
        // and save, and a later failure does not undo it.
        if (MakePending(index, contract, price, text.c_str())) pendingMade = true;
        return false;
    }
    Line(Format(s.priceMode == 2 ? "错误: 下单出错，任务无法完成。%s" : "错误: 任务无法完成。%s", text.c_str()).Str());
    log_.WriteArgs(3015, Format("0|%i|2|", s.kind).c_str(), text.c_str());
    RemoveFailed(index);
    return false;
}

// On both outcomes the step leaves the queue: as a failure when the store cannot grow, otherwise
// without counting as one. The stored record holds the price worked out now, not the price mode.
bool AutoOrders::MakePending(int index, const CContractInfo& contract, double price, const char* message) {
    const OrderScript& s = queue_.GetItems()[index];
    EArray<CVexaOrderField>& orders = stores_.orders;
    // The account's counter once an investor is logged in; before that, one above the pending orders held.
    const uint32_t number =
        PendingOrders::PendingFile().empty() ? FallbackPendingNumber(orders) : pending_.NextPendingNumber();
    CVexaOrderField o;
    memset(&o, 0, sizeof o);
    memcpy(o.exchangeId, contract.exchangeId, sizeof o.exchangeId);
    memcpy(o.code, contract.code, sizeof o.code);
    o.code[sizeof o.code - 1] = 0;
    snprintf(o.remark, sizeof o.remark, "开盘后自动申报");
    // The number is kept as decimal text, which FallbackPendingNumber parses again to find the
    // next free one.
    snprintf(o.orderRef, sizeof o.orderRef, "%u", number);
    o.direction = s.direction;
    o.offsetFlag = s.offsetFlag;
    o.hedgeFlag = s.hedgeFlag;
    o.submitStatus = '0';
    o.orderStatus = 'p';
    o.priceType = price != 0 ? kPriceLimit : kPriceMarket;
    o.price = price;
    o.volume = s.volume;
    SYSTEMTIME st;
    GetLocalTime(&st);
    // The remainders hold each part to two digits, so the text is always eight characters long.
    snprintf(o.insertTime, sizeof o.insertTime, "%02u:%02u:%02u", st.wHour % 100u, st.wMinute % 100u,
             st.wSecond % 100u);
    if (orders.Add(o) < 0) {
        Line(Format("错误: 下单出错。内存不足，添加开盘触发单失败。%s", message).Str());
        log_.Write(0, "2|内存不足，添加开盘触发单失败");
        RemoveFailed(index);
        return false;
    }
    if (s.priceMode == 2)
        Line(Format("下单出错，已添加为开盘触发单。%s", message).Str());
    else
        Line(Format("下单出错，已添加为开盘触发单 %u。%s", number, message).Str());
    log_.Write(3008, Format("0|自动|%u|%.31s|%.3f|%c|%c|%c|%i", number, o.code, price, s.direction, s.offsetFlag,
                            s.hedgeFlag, s.volume)
                         .Str()
                         .c_str());
    // Deleted without releasing a dependent step, and only after the log has read the step's
    // fields.
    queue_.Delete(index, 1);
    return true;
}

void AutoOrders::CheckScriptTimeouts() {
    const uint32_t now = GetTickCount();
    int state = 0;
    for (int i = 0; i < queue_.GetCount();) {
        OrderScript& s = queue_.GetItems()[i];
        // Timing is judged only once a push for the order has been seen. After a cancel has been
        // sent, the outcome is left to TrackScriptOrderState or HandleScriptCancelError.
        if (!s.followed || s.cancelSent) {
            ++i;
            continue;
        }
        if (s.startTick == 0) s.startTick = 1;
        // AfterInsert already finishes such steps, so this matters when a setting changes during
        // the wait, for example TimeOut going to 0 for a step with waitSeconds 0.
        if (NoWait(s)) {
            Line(Format("完成: [%s]下单完毕（不保证成交），委托号-%s。", s.description, s.orderRef).Str());
            Log3015(s, 0, "下单完毕（不保证成交）");
            // State 2 means a dependent step was released and 1 means steps were only removed.
            // Taking the maximum keeps an earlier 2 from being lowered.
            state = RemoveFinished(i) ? 2 : std::max(state, 1);
            continue;
        }
        const int w = EffectiveWait(s);
        if (!TicksElapsed(s.startTick, now, uint32_t(w) * 1000u)) {
            ++i;
            continue;
        }
        CVexaOrderField* order = FindOrder(s);
        if (!order) {  // gone from the store with a refresh: judged again at its next push
            ++i;
            continue;
        }
        // Reaching this point takes w seconds and being late takes 20, so the larger is the time
        // really waited. With w 5 the step is warned about on each check from 5 seconds and fails
        // at 20; with w 30 it is already late when first judged.
        const int least = std::max(w, 20);
        const bool late = TicksElapsed(s.startTick, now, kNoNumberMs);
        bool failed = false;
        // Without the exchange's number the order is not cancelled yet. The step is kept and tried
        // again at the next check until it is late.
        if (!order->orderSysId[0]) {
            if (late) {
                Line(Format("错误: 由于委托号为空，%i 秒内未能撤单。[%s]无法完成。", least, s.description).Str());
                Log3015(s, 2, Format("委托号为空，%i秒内未能撤单，任务失败", least).Str());
                failed = true;
            } else {
                Line(Format("异常: %d 秒内未全部成交，但委托号为空，无法撤单。", w).Str());
                Log3015(s, 1, Format("%i秒内未全部成交，但委托号为空，无法撤单", w).Str());
            }
        } else if (IsOrderCancellable(*order)) {
            Line(Format("%d 秒内未全部成交，撤单。", w).Str());
            Log3015(s, 0, Format("%d秒内未全部成交，撤单", w).Str());
            log_.Write(3013, Format("%.31s|自动", s.orderRef).c_str());
            const int n = TraderApi.OrderAction ? TraderApi.OrderAction(order, "自动撤单") : -1;
            // Keeps the next check from sending a second cancel, and tells TrackScriptOrderState
            // that a coming cancellation was the script's own.
            s.cancelSent = 1;
            if (n != 0) {
                Line(Format("错误: 撤单出错 (%i)，[%s]无法完成。", n, s.description).Str());
                log_.Write(3014, Format("1|%i", n).c_str());
                Log3015(s, 2, Format("撤单出错，%i", n).Str());
                failed = true;
            }
        } else if (late) {
            Line(Format("错误: %i 秒内未能撤单。[%s]无法完成。", least, s.description).Str());
            Log3015(s, 2, Format("%i秒内未能撤单，任务失败", least).Str());
            failed = true;
        } else {
            Line(Format("异常: %d 秒内未全部成交，但委托不可撤销。", w).Str());
            Log3015(s, 1, Format("%i秒内未全部成交，但委托不可撤销", w).Str());
        }
        if (failed) {
            // The index stays, as the next step has moved into this slot.
            RemoveFailed(i);
            state = std::max(state, 1);
            continue;
        }
        ++i;
    }
    // The new pass waits until the loop is over because it changes the queue. A released step
    // needs one at once; plain removals need one only when the queue is empty, to close the run.
    if (state == 2 || (state == 1 && queue_.GetCount() == 0)) RunOrderScript();
}

void AutoOrders::TrackScriptOrderState(const CVexaOrderField* order) {
    if (!order || queue_.GetCount() == 0) return;
    const int i = FindStep(order->orderRef);
    if (i < 0) return;
    OrderScript& s = queue_.GetItems()[i];
    // Set on any push for the step, whatever its status, and opens the step to the watchdog.
    s.followed = 1;
    // Copied because the cancel branch clears the step's reference before the messages that name
    // it.
    char ref[32];
    memcpy(ref, s.orderRef, sizeof ref);
    // Starts a pass when a dependent step was released or nothing is left. Otherwise the remaining
    // steps go on waiting for their own orders.
    auto finish = [&] {
        if (RemoveFinished(i) || queue_.GetCount() == 0) RunOrderScript();
    };
    switch (order->orderStatus) {
        case '0':
            Line(Format("委托 %s 已全部成交。", ref).Str());
            Log3015(s, 0, "全部成交");
            finish();
            return;
        case '5':
            if (s.cancelSent) {
                // Only the unfilled part remains: with volume 5 and 2 traded, 3 are left. The
                // floor at 0 covers a traded volume above the step's own.
                s.volume = std::max(0, s.volume - std::max(0, order->tradedVolume));
                // Together with the three fields below this puts the step back to unsent, so the
                // next pass prices it from a fresh quote and sends it again.
                memset(s.orderRef, 0, sizeof s.orderRef);
                s.followed = 0;
                s.startTick = 0;
                s.cancelSent = 0;
                if (s.volume > 0) {
                    const bool again = GetReInputOrder(s);
                    Line(Format("委托 %s 撤单成功%s。", ref, again ? "" : "，任务完成").Str());
                    Log3015(s, 0, "撤单成功");
                    if (again)
                        RunOrderScript();
                    else
                        finish();
                } else {
                    // Everything was filled before the cancel took effect, so the step ends as a
                    // success.
                    Line(Format("委托 %s 已全部成交。", ref).Str());
                    Log3015(s, 0, "全部成交");
                    finish();
                }
                return;
            }
            {
                const std::string remark(order->remark, strnlen(order->remark, sizeof order->remark));
                Line(Format("%s", remark.c_str()).Str());
                Log3015(s, 2, remark);
            }
            Line(Format("错误: 委托 %s 被系统撤销，[%s]无法完成。", ref, s.description).Str());
            Log3015(s, 2, "委托被系统撤销，任务失败");
            break;
        case '2':
        case '4':
            Line(Format("错误: 委托 %s 被系统挂起，[%s]无法完成。", ref, s.description).Str());
            Log3015(s, 2, "委托被系统挂起，任务失败");
            break;
        // Other states, such as a partial fill, leave the step waiting.
        default:
            return;
    }
    RemoveFailed(i);
    // When other steps remain no pass is started here, as they are followed by their own pushes.
    if (queue_.GetCount() == 0) RunOrderScript();
}

bool AutoOrders::HandleScriptCancelError(const void* record) {
    // False tells the caller that the record belongs to no step.
    if (!record || queue_.GetCount() == 0) return false;
    const char* ref = static_cast<const char*>(record);
    const int i = FindStep(ref);
    if (i < 0) return false;
    const char* errorText = ref + 32;
    const std::string error(errorText, strnlen(errorText, 1024));
    // The cancel lost the race against the fill. The step stays queued with cancelSent set, so the
    // watchdog leaves it alone until the push with status '0' finishes it.
    if (error.find("不允许撤销全部成交状态的委托单") != std::string::npos ||
        error.find("委托已全部成交，不可撤单") != std::string::npos)
        return true;  // the fill comes as an order push
    const OrderScript& s = queue_.GetItems()[i];
    Line(Format("错误: 撤单出错，%s，[%s]无法完成。", error.c_str(), s.description).Str());
    log_.Write(3014, Format("1|%s", error.c_str()).c_str());
    Log3015(s, 2, Format("撤单出错，%s", error.c_str()).Str());
    RemoveFailed(i);
    if (queue_.GetCount() == 0) RunOrderScript();
    return true;
}

void AutoOrders::SetStopDialogKey(const InvestorPosition_Lite* key) {
    stopDialogOpen_ = key != nullptr;
    // The old key stays in place after closing, so stopDialogOpen_ has to be tested before it is
    // read, as StopDialogHolds does.
    if (key) stopDialogKey_ = *key;
}

bool AutoOrders::StopDialogHolds(const InvestorPosition_Lite& position) const {
    if (!stopDialogOpen_) return false;
    const InvestorPosition_Lite& k = stopDialogKey_;
    // Direction and hedge flag are part of the key, so a long and a short position in one contract
    // are held separately.
    return position.direction == k.direction && position.hedgeFlag == k.hedgeFlag &&
           EqualsNoCase(std::string_view(position.code, strnlen(position.code, sizeof position.code)),
                        std::string_view(k.code, strnlen(k.code, sizeof k.code)));
}
