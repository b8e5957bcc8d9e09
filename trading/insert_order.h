// One order out to the broker library: the library's insert, the 3012 trade-log record of its answer, and that
// answer read into one result; the refusal rules the insert's answer and the later insert reply both follow.
#pragma once

#include <cstddef>
#include <string>

#include "core/order_codes.h"

class TradeLog;

// The library's message buffer, in and out.
constexpr size_t kInsertMessageSize = 1024;

// What is sent. The message buffer goes in as the sender fills it (an origin text, a position's detail) and comes
// back with the library's text on a refusal.
struct OrderRequest {
    std::string code, exchange;
    double price = 0;
    int volume = 0;
    char direction = kDirectionBuy;
    char offset = kOffsetOpen;
    char hedge = kHedgeSpeculation;
    char priceType = kPriceLimit;
    char message[kInsertMessageSize] = {};
};

// What a refusal's text says.
struct OrderRefusal {
    std::string reason;  // the library's text up to "Server message:", the part meant for the trader
    bool marketShut = false;  // "未处于开盘状态", "不是交易时间" or "交易状态是": the exchange is not trading now
    bool closeVolume = false;  // a close above what may be closed: kCloseVolumeAdvice helps
};
// The refusal rules over a text of at most size bytes.
OrderRefusal ReadOrderRefusal(const char* text, size_t size);

// Appended to a close-volume refusal shown to the trader.
extern const char* const kCloseVolumeAdvice;

struct InsertResult {
    int code = -1;          // the library's answer, 0 accepted; -1 when the bound library has no insert
    std::string orderRef;   // accepted: the new order's reference
    std::string message;    // refused: the library's whole text
    OrderRefusal refusal;   // refused: what the text says; closeVolume only for a close
    bool untouched = true;  // the library left the message buffer as it was sent
    bool Accepted() const { return code == 0; }
};

// Sends the order and writes its 3012 record: "0|" and the reference, or "1||" and the refusal's reason.
InsertResult InsertOrder(TradeLog& log, const OrderRequest& order);
