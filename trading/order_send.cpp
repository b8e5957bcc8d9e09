// Sending an order from the active order panel to the broker library.
#include "trading/order_send.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/order_codes.h"
#include "core/whole_number.h"
#include "trading/insert_order.h"
#include "trading/order_entry.h"
#include "trading/pending_orders.h"
#include "trading/quick_order.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_log.h"
#include "trading/trade_session.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

// Serves twice: SendPanelOrder puts it into the request's message, and a refusal whose text equals
// it shows no error box.
constexpr const char* kManualOrigin = "手工下单";

// The text a word's price of 0 is refused with, by word and side.
const char* ZeroPriceText(int kind, bool buy) {
    // The opposite price of a buyer is the first ask and of a seller the first bid; the resting
    // price is the other way round, so those two words need the side and the rest do not.
    switch (kind) {
        case kPriceOpposite:
            return buy ? "卖一价为 0 ，请手工设定下单价格。" : "买一价为 0 ，请手工设定下单价格。";
        case kPriceResting:
            return buy ? "买一价为 0 ，请手工设定下单价格。" : "卖一价为 0 ，请手工设定下单价格。";
        case kPriceLast:
            return "最新价为 0 ，请手工设定下单价格。";
        case kPriceLimitUp:
            return "涨停价为 0 ，请手工设定下单价格。";
        default:
            return "跌停价为 0 ，请手工设定下单价格。";
    }
}

// Sets Sending for the length of one send.
class SendingMark {
  public:
    // Holds a reference to the caller's flag, which must outlive the mark.
    explicit SendingMark(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag on every way out of SendPanelOrder, early returns included; a flag left set
    // would block all later sends.
    ~SendingMark() { flag_ = false; }
    SendingMark(const SendingMark&) = delete;
    SendingMark& operator=(const SendingMark&) = delete;

  private:
    bool& flag_;
};

// Tells the refusal first and then moves the focus, so the trader lands in the price edit once the
// box is closed.
void RefusePrice(OrderSendHost& host, const char* text) {
    host.Box(text, "下单出错", MB_OK | MB_ICONWARNING | MB_TOPMOST);
    if (host.AreaShown()) host.FocusPriceEdit();
}

// The price of the panel, or false after its refusal. adjust: the ticks added after the checks, for a worded price.
bool ResolvePrice(const OrderPanelFields& panel, const CContractInfo& c, bool buy, const PanelQuote& pq,
                  OrderSendHost& host, double& price, double& adjust) {
    const double tick = c.priceTick;
    adjust = 0;
    // A price of 0 is the sign for a market order here: SendPanelOrder derives the price type from
    // it. No tick or zero check applies.
    if (panel.hasPriceKind && panel.marketPrice) {
        price = 0;
        return true;
    }
    double typed = 0;
    if (TypedPrice(panel.price, typed)) {
        // A tick of 0 or less gives no grid to check against.
        if (tick > 0) {
            // The small addition keeps a quotient such as 17500.99999999 from being floored one
            // tick too low. With a tick of 0.2, a typed 3500.3 gives n = 17501 and a grid price of
            // 3500.2; the gap of 0.1 is over 0.0001, so it is refused.
            const double n = std::floor(typed / tick + 0.0000001);
            if (std::fabs(typed - n * tick) > 0.0001) {
                char format[64], text[96];
                // Printed in two passes: with one decimal the first makes "%.1f" inside the text,
                // and the second fills in the tick.
                snprintf(format, sizeof format, "下单价格应为 %%.%if 的倍数。  ", pq.decimals < 0 ? 0 : pq.decimals);
                snprintf(text, sizeof text, format, tick);
                RefusePrice(host, text);
                return false;
            }
        }
        price = typed;
        return true;
    }
    // Text that is no number must be one of the price words; a negative index means it is neither.
    const int kind = OrderPriceWordIndex(panel.price);
    if (kind < 0) {
        RefusePrice(host, "请填入正确的下单价格。  ");
        return false;
    }
    price = WordPrice(kind, buy, pq, TradingOptions.UseLastClose, true);
    // Written as a negation so that a price that is not a number is refused as well as one at or
    // near 0.
    if (!(price > 0.0001)) {
        RefusePrice(host, ZeroPriceText(kind, buy));
        return false;
    }
    // Tick offsets apply to the three words that follow the market. The limit-up and limit-down
    // prices stay as they are, since moving them could leave the permitted range.
    if (kind == kPriceOpposite || kind == kPriceResting || kind == kPriceLast) {
        adjust = TradingOptions.AutoAdjustPrice * tick;
        // A positive offset moves a buy up and a sell down: from 3500 with a tick of 1 and an
        // offset of 2, a buy becomes 3502 and a sell 3498. The automatic adjustment stays in
        // adjust and comes on top of this later.
        if (TradingOptions.ManualOffset != 0)
            price = buy ? price + TradingOptions.ManualOffset * tick + 0.0000001
                        : price - TradingOptions.ManualOffset * tick + 0.0000001;
    }
    return true;
}

std::string ConfirmationText(const OrderPanelFields& panel, const PanelOrder& o, const PanelQuote& pq) {
    char text[256];
    const char* side = o.direction == kDirectionBuy ? "买入" : "卖出";
    // Must test the same two flags as ResolvePrice, or a market order would be confirmed with a
    // price of 0.
    if (panel.hasPriceKind && panel.marketPrice) {
        snprintf(text, sizeof text, "%s %s %s %i手 价格: 市价（任意价），确认吗？  ", o.code.c_str(), side,
                 OffsetFlagName(o.offset), o.volume);
        return text;
    }
    // The number of decimals comes from the quote, so the format is itself printed first: 1
    // decimal leaves "%.1f" for the price. Without a quote two decimals are used.
    char format[96];
    if (pq.quote)
        snprintf(format, sizeof format, "%%s %%s %%s %%i手 价格: %%.%df，确认吗？  ",
                 pq.decimals < 0 ? 0 : pq.decimals);
    else
        snprintf(format, sizeof format, "%s", "%s %s %s %i手 价格: %.2f，确认吗？  ");
    snprintf(text, sizeof text, format, o.code.c_str(), side, OffsetFlagName(o.offset), o.volume, o.price);
    return text;
}

CVexaOrderField PendingRecord(const PanelOrder& o) {
    CVexaOrderField r;
    // Zeroing leaves the order number and both status fields blank; KeepPendingOrder fills them
    // in.
    memset(&r, 0, sizeof r);
    snprintf(r.exchangeId, sizeof r.exchangeId, "%s", o.exchange.c_str());
    snprintf(r.code, sizeof r.code, "%s", o.code.c_str());
    snprintf(r.remark, sizeof r.remark, "%s", "开盘后自动申报");
    r.direction = o.direction;
    r.offsetFlag = o.offset;
    r.hedgeFlag = o.hedge;
    r.priceType = o.priceType;
    r.price = o.price;
    r.volume = o.volume;
    SYSTEMTIME t;
    GetLocalTime(&t);
    // The remainders hold each part to two digits, so the time is at most eight characters long.
    snprintf(r.insertTime, sizeof r.insertTime, "%02u:%02u:%02u", unsigned(t.wHour) % 100u, unsigned(t.wMinute) % 100u,
             unsigned(t.wSecond) % 100u);
    return r;
}

}  // namespace

// Runs in a fixed order: contract, price, volume, log record, confirmation, insert, then the
// handling of a refusal. The order is complete in o before the trader is asked, and the request is
// built from o alone.
bool SendPanelOrder(TradeArea& area, const OrderPanelFields& panel, bool buy, char offset, int volume,
                    OrderSendHost& host, PanelOrder* sent) {
    OrderEntry& entry = area.Entry();
    // Boxes shown during a send still let window messages through, so a second click can arrive
    // here before the first send is over; it is dropped without a word.
    if (entry.Sending) return false;
    SendingMark mark(entry.Sending);
    if (panel.contract.empty()) return false;
    const CContractInfo* c = entry.FindContract(panel.contract.c_str());
    if (!c) return false;
    // Taken once, so the price and the decimals in the confirmation rest on the same quote.
    const PanelQuote pq = PanelQuoteOf(c->stkptr);

    PanelOrder o;
    // The length is bounded by the field, so a code that fills it without a terminator is still
    // read correctly. With these copies nothing after the confirmation reads the contract record.
    o.code.assign(c->code, strnlen(c->code, sizeof c->code));
    o.exchange.assign(c->exchangeId, strnlen(c->exchangeId, sizeof c->exchangeId));
    o.direction = buy ? kDirectionBuy : kDirectionSell;
    o.hedge = TradingOptions.HedgeFlag;
    double adjust = 0;
    if (!ResolvePrice(panel, *c, buy, pq, host, o.price, adjust)) return false;
    if (TradingOptions.ExpressOrder) host.ShowExpressWarning();

    int v = 0;
    // Empty or unreadable text counts as 0 and is then raised to spinMin, so with a minimum of 1
    // an empty box orders 1.
    if (!ParseWholeNumber(panel.volume.c_str(), INT32_MIN, INT32_MAX, v)) v = 0;
    if (v < panel.spinMin) v = panel.spinMin;
    // A volume above spinMax leaves the spin control where it is, but the order keeps the typed
    // number.
    if (v <= panel.spinMax) host.SetSpinPosition(v);
    // Added after the zero check in ResolvePrice, so the ticks cannot turn a missing quote into a
    // valid-looking price.
    o.price = buy ? o.price + adjust : o.price - adjust;
    // A volume passed by the caller wins over the panel's, though the spin control has been set
    // from the panel either way.
    o.volume = volume != 0 ? volume : v;
    o.priceType = o.price == 0 ? kPriceMarket : kPriceLimit;

    char text[256];
    // Logged before the confirmation and with the offset as it was asked for; a declined order
    // therefore leaves this record too, followed by the one about giving up.
    snprintf(text, sizeof text, "%s|%c|%c|%c|%.3f|%i|手动", o.code.c_str(), o.direction, offset, o.hedge, o.price,
             o.volume);
    area.WriteTradeLog(3011, text);
    o.offset = offset;
    // Exchanges that keep no separate position for today get a plain close instead of close-today.
    if (offset == kOffsetCloseToday && !IsCloseTodayContract(c->exchangeId)) {
        o.offset = kOffsetClose;
        snprintf(text, sizeof text, "0|市场%s无需使用转今，以转让代替", o.exchange.c_str());
        area.WriteTradeLog(0, text);
    }

    // What is asked is what goes out: quotes and pushes handled while the box is open change nothing of it.
    if (!TradingOptions.ExpressOrder) {
        const int answer =
            host.Box(ConfirmationText(panel, o, pq).c_str(), "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
        // The focus is given back before the answer is judged, so yes and no both return it.
        if (host.AreaShown()) host.FocusAfterConfirmation();
        if (answer != IDYES) {
            area.WriteTradeLog(0, "0|用户放弃下单");
            return false;
        }
    }
    if (!TraderApi.OrderInsert) return false;

    OrderRequest request;
    request.code = o.code;
    request.exchange = o.exchange;
    request.price = o.price;
    request.volume = o.volume;
    request.direction = o.direction;
    request.offset = o.offset;
    request.hedge = o.hedge;
    request.priceType = o.priceType;
    const bool byOpenTrade = area.Events().Session().PositionViewByProduct == 0;
    // The date takes bytes 4 to 35 and the trade number bytes 36 to 67, so message must hold at
    // least 68 bytes.
    if (byOpenTrade) {
        // An int32 0, then the open date and the opening trade number of the picked position row.
        memcpy(request.message + 4, entry.SelectedPositionDetail.openDate, 32);
        memcpy(request.message + 36, entry.SelectedPositionDetail.tradeId, 32);
    } else {
        memcpy(request.message, kManualOrigin, strlen(kManualOrigin));
    }
    // Filled before the answer is known, so the caller also receives an order that the library
    // then refuses.
    if (sent) *sent = o;
    const InsertResult result = InsertOrder(area.Log(), request);
    if (result.Accepted()) return true;

    std::string reply = result.refusal.reason;
    if (result.refusal.closeVolume) reply += kCloseVolumeAdvice;
    bool kept = false;
    // A setting of 2 never keeps an order, 1 keeps it without asking, and any other value asks.
    // With 2, a closed market falls through to the ordinary error box.
    if (TradingOptions.Autopending1 != 2 && result.refusal.marketShut) {
        reply += "\r\n\r\n是否将该委托保存，待开盘后自动发出？";
        if (TradingOptions.Autopending1 == 1 ||
            host.Box(reply.c_str(), "下单出错", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES)
            kept = area.Pending().KeepPendingOrder(PendingRecord(o));
    } else if (!result.untouched && reply != kManualOrigin) {
        host.Box(reply.c_str(), "错误", MB_OK | MB_ICONWARNING | MB_TOPMOST);
    }
    // Reached after a refusal only; an accepted order has already returned.
    if (host.AreaShown()) host.RestoreTradeAreaFocus();
    return kept;
}

QuickOrderResult SendQuickOrder(TradeArea& area, const QuickOrderFields& fields) {
    QuickOrderResult result;
    // The contract text is cut to 31 characters before the lookup.
    const CContractInfo* c = area.Entry().FindContract(fields.contract.substr(0, 31).c_str());
    if (!c || !TraderApi.OrderInsert) return result;
    // Set before the fields are checked, so a caller can tell a refused field from an unknown
    // contract, which leaves this null.
    result.contract = c;
    double price = 0;
    int volume = 0;
    // A price of 0 or a volume below 1 would reach the exchange as a market order or a void one.
    if ((result.refusal = QuickOrderRefusal(fields.price, fields.volume, price, volume))) return result;
    // Item 0 opens and item 2 closes; everything else, including a box with no selection at -1,
    // becomes close-today.
    const char offset = fields.offsetItem == 0   ? kOffsetOpen
                        : fields.offsetItem == 2 ? kOffsetClose
                                                 : kOffsetCloseToday;
    OrderRequest request;
    request.code.assign(c->code, strnlen(c->code, sizeof c->code));
    request.exchange.assign(c->exchangeId, strnlen(c->exchangeId, sizeof c->exchangeId));
    request.price = price;
    request.volume = volume;
    request.direction = fields.buy ? kDirectionBuy : kDirectionSell;
    request.offset = offset;
    request.hedge = TradingOptions.HedgeFlag;
    request.priceType = kPriceLimit;
    result.insert = InsertOrder(area.Log(), request);
    return result;
}
