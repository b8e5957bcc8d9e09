// Sending an order from an order panel: the price typed or priced from the live quote by its word and checked on
// the tick grid, the volume, the confirmation, the trade log, the library's OrderInsert and its answer; an order the
// exchange refused for not being open may be kept for the open.
#pragma once

#include <string>

#include "core/order_codes.h"
#include "trading/insert_order.h"
#include "win32/wintypes.h"

class TradeArea;
struct CContractInfo;

// What sending reads of the active panel.
struct OrderPanelFields {
    std::string contract;  // the contract box's text
    bool hasPriceKind = false;
    bool marketPrice = false;  // the price-kind box on 市价
    std::string price;         // the price edit's text: a number or a price word
    std::string volume;        // the volume edit's text
    int spinMin = 1, spinMax = 32767;
};

// What sending asks of the form around the panel.
class OrderSendHost {
  public:
    virtual ~OrderSendHost() = default;
    // A top-most box owned by the main frame; its answer.
    virtual int Box(const char* text, const char* title, UINT flags) = 0;
    // Whether the trading area is shown: the focus is given back only then.
    virtual bool AreaShown() const = 0;
    // The focus back to the price edit after a refused price, and to the panel after the confirmation.
    virtual void FocusPriceEdit() = 0;
    virtual void FocusAfterConfirmation() = 0;
    virtual void RestoreTradeAreaFocus() = 0;
    virtual void SetSpinPosition(int volume) = 0;
    // Panel A's red one-click warning line.
    virtual void ShowExpressWarning() = 0;
};

// The resolved request, as logged and sent.
struct PanelOrder {
    std::string code, exchange;
    double price = 0;
    int volume = 0;
    char direction = kDirectionBuy, offset = kOffsetOpen, hedge = kHedgeSpeculation, priceType = kPriceLimit;
};

// Sends one order of the panel: buy or sell, the offset flag, a volume (0: the panel's). True when the library
// accepted it or it was kept for the open; false for every refusal, a declined confirmation and a send already
// under way. sent receives the request when it reached the library.
bool SendPanelOrder(TradeArea& area, const OrderPanelFields& panel, bool buy, char offset, int volume,
                    OrderSendHost& host, PanelOrder* sent = nullptr);

// What the quick-order panel sends: its contract box's text, its price and volume edits' texts, the direction and
// the offset box's item (0 订立, 1 转今, 2 转让).
struct QuickOrderFields {
    std::string contract, price, volume;
    bool buy = true;
    int offsetItem = 0;
};
// What came of a quick order: no contract (or no bound insert) sends nothing and tells nothing; a refusal of the
// fields is told before anything is sent; else the library's answer.
struct QuickOrderResult {
    const CContractInfo* contract = nullptr;
    const char* refusal = nullptr;
    InsertResult insert;
};
// Sends the quick-order panel's limit order with the trading options' hedge flag.
QuickOrderResult SendQuickOrder(TradeArea& area, const QuickOrderFields& fields);
