// One order out to the broker library and its answer read.
#include "trading/insert_order.h"

#include <cstring>

#include "core/order_codes.h"
#include "trading/trade_log.h"
#include "trading/trader_api.h"

const char* const kCloseVolumeAdvice =
    "\r\n\r\n\r\n解决方法：\r\n1. 如持仓数量显示不正确，请在持仓列表中点击鼠标右键，选择“刷新”；\r\n2. "
    "对于上海期货交易所商品，今仓请使用“转今”，昨仓请使用“转让”；\r\n3. 登录交易时，电信用户请选择电信站点，联通用户请"
    "选择联通站点。";

namespace {

// Libraries write the new order's reference without being told the room there is: more than any field keeps.
constexpr size_t kReferenceRoom = 64;

bool ContainsAny(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (text.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

OrderRefusal ReadOrderRefusal(const char* text, size_t size) {
    OrderRefusal r;
    if (!text) return r;
    r.reason.assign(text, strnlen(text, size));
    // What follows the marker is the server's own diagnostics, not meant for the trader.
    if (const size_t at = r.reason.find("Server message:"); at != std::string::npos) r.reason.resize(at);
    r.marketShut = ContainsAny(r.reason, {"未处于开盘状态", "不是交易时间", "交易状态是"});
    r.closeVolume =
        ContainsAny(r.reason, {"过转让", "超过可转让数量", "超过可转今数量", "大于可转让数量", "超过可平数量"});
    return r;
}

InsertResult InsertOrder(TradeLog& log, const OrderRequest& order) {
    InsertResult result;
    char message[kInsertMessageSize];
    memcpy(message, order.message, sizeof message);
    char reference[kReferenceRoom] = {};
    if (TraderApi.OrderInsert)
        result.code =
            TraderApi.OrderInsert(order.code.c_str(), order.exchange.c_str(), order.price, order.volume,
                                  order.direction, order.offset, order.hedge, order.priceType, reference, message);
    if (result.code == 0) {
        result.orderRef.assign(reference, strnlen(reference, sizeof reference));
        log.WriteArgs(3012, "0|", result.orderRef.c_str());
        return result;
    }
    result.untouched = memcmp(message, order.message, sizeof message) == 0;
    result.message.assign(message, strnlen(message, sizeof message));
    result.refusal = ReadOrderRefusal(message, sizeof message);
    // An opening order has nothing to close: the advice would mislead.
    if (order.offset == kOffsetOpen) result.refusal.closeVolume = false;
    log.WriteArgs(3012, "1||", result.refusal.reason.c_str());
    return result;
}
