// Copies of the library's records into the trading stores.
#include "trading/trade_stores.h"

#include <cstring>

#include "core/order_codes.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_table.h"
#include "marketdata/stkptr.h"

namespace {

// Converts trading library records into the elements the stores keep. Packed records are widened
// into zeroed full records, whose types MakeTradeLite and the order merge accept, so both layouts
// can share one path. Orders are merged field by field, because a later message may carry less
// than an earlier one. Positions get their quote contract from their code when built, and that
// reference is assigned again on appending. No state is held between calls.
template <size_t N>
void CopyText(char (&to)[N], const char* from, size_t fromSize) {
    // The scan stops at the smaller of the two sizes, so a source field filled to its last byte
    // without a zero is not read past its end.
    size_t n = strnlen(from, fromSize < N ? fromSize : N);
    memcpy(to, from, n);
    // A text that fills the target stays without a terminator: 9 characters into a 9-byte field
    // leave no room for the zero.
    if (n < N) to[n] = 0;
}

template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
    CopyText(to, from, M);
}

template <size_t N>
void CopyIfSet(char (&to)[N], const char (&from)[N]) {
    if (from[0]) memcpy(to, from, N);
}

}  // namespace

void MergeOrder(CVexaOrderField& d, const CVexaOrderField& s) {
    memcpy(d.orderRef, s.orderRef, sizeof d.orderRef);
    memcpy(d.orderSysId, s.orderSysId, sizeof d.orderSysId);
    memcpy(d.code, s.code, sizeof d.code);
    d.direction = s.direction;
    d.offsetFlag = s.offsetFlag;
    d.hedgeFlag = s.hedgeFlag;
    d.volume = s.volume;
    d.submitStatus = s.submitStatus;
    d.orderStatus = s.orderStatus;
    d.queuedSinceTick = s.queuedSinceTick;
    d.tradedVolume = s.tradedVolume;
    d.value224 = s.value224;
    memcpy(d.text40, s.text40, sizeof d.text40);
    memcpy(d.text48, s.text48, sizeof d.text48);
    // A price of 0 on an order that is not a market order means no price was sent. An order held
    // at 3500 then keeps both its price and its price type, which change together or not at all.
    if (s.price > 0 || (s.price == 0 && s.priceType == kPriceMarket)) {
        d.price = s.price;
        d.priceType = s.priceType;
    }
    // From here on an empty source text leaves the target's text standing, so a push without an
    // insert time does not erase the one already known.
    CopyIfSet(d.exchangeId, s.exchangeId);
    CopyIfSet(d.text246, s.text246);
    CopyIfSet(d.insertTime, s.insertTime);
    CopyIfSet(d.cancelTime, s.cancelTime);
    CopyIfSet(d.remark, s.remark);
    CopyIfSet(d.text278, s.text278);
}

int AddOrderMerged(EArray<CVexaOrderField>& orders, const CVexaOrderField& s) {
    CVexaOrderField d;
    // Fields the merge skips keep this zero, so a non-market reply at price 0 is stored with price
    // and price type 0.
    memset(&d, 0, sizeof d);
    MergeOrder(d, s);
    return orders.Add(d);
}

// Texts are copied by the target field's size with no terminator added, so the library's fields
// must be at least that long.
Trade_Lite MakeTradeLite(const TradeLibTradeRecord& r) {
    Trade_Lite t;
    memset(&t, 0, sizeof t);
    memcpy(t.code, r.code, sizeof t.code);
    memcpy(t.orderRef, r.orderRef, sizeof t.orderRef);
    memcpy(t.tradeId, r.tradeId, sizeof t.tradeId);
    t.direction = r.direction;
    memcpy(t.orderSysId, r.orderSysId, sizeof t.orderSysId);
    t.offsetFlag = r.offsetFlag;
    t.hedgeFlag = r.hedgeFlag;
    t.price = r.price;
    t.volume = r.volume;
    memcpy(t.tradeTime, r.tradeTime, sizeof t.tradeTime);
    return t;
}

TradeLibTradeRecord WidenPackedTrade(const PackedTradeRecord& p) {
    TradeLibTradeRecord r;
    memset(&r, 0, sizeof r);
    CopyText(r.code, p.code);
    // CopyText may leave a full field open, so the last byte is forced to zero, here and for the
    // trade time.
    r.code[sizeof r.code - 1] = 0;
    CopyText(r.orderRef, p.orderRef);
    CopyText(r.tradeId, p.tradeId);
    r.direction = p.direction;
    CopyText(r.orderSysId, p.orderSysId);
    r.offsetFlag = p.offsetFlag;
    r.hedgeFlag = p.hedgeFlag;
    r.price = p.price;
    r.volume = p.volume;
    CopyText(r.tradeTime, p.tradeTime);
    r.tradeTime[sizeof r.tradeTime - 1] = 0;
    return r;
}

CVexaOrderField WidenPackedOrder(const PackedOrderRecord& p) {
    CVexaOrderField o;
    memset(&o, 0, sizeof o);
    CopyText(o.exchangeId, p.exchangeId, sizeof p.exchangeId);
    CopyText(o.code, p.code, sizeof p.code);
    memcpy(o.text40, p.text40, sizeof o.text40);
    memcpy(o.text48, p.text48, sizeof o.text48);
    CopyText(o.remark, p.remark, sizeof p.remark);
    CopyText(o.orderRef, p.orderRef, sizeof p.orderRef);
    o.direction = p.direction;
    o.offsetFlag = p.offsetFlag;
    o.hedgeFlag = p.hedgeFlag;
    CopyText(o.orderSysId, p.orderSysId, sizeof p.orderSysId);
    o.submitStatus = p.submitStatus;
    o.orderStatus = p.orderStatus;
    o.priceType = p.priceType;
    o.price = p.price;
    o.volume = p.volume;
    o.tradedVolume = p.tradedVolume;
    // MergeOrder does not carry this value, so it has to be read from the widened record itself.
    o.remainingAfterFill = p.value216;
    o.queuedSinceTick = uint32_t(p.value220);
    o.value224 = p.value224;
    CopyText(o.insertTime, p.insertTime, sizeof p.insertTime);
    CopyText(o.cancelTime, p.cancelTime, sizeof p.cancelTime);
    CopyText(o.text246, p.text246, sizeof p.text246);
    CopyText(o.text278, p.text278, sizeof p.text278);
    return o;
}

InvestorPosition_Lite MakePositionLite(const TradeLibPositionRecord& r) {
    InvestorPosition_Lite p;
    memset(&p, 0, sizeof p);
    memcpy(p.code, r.code, sizeof p.code);
    p.code[sizeof p.code - 1] = 0;
    p.direction = r.direction;
    p.hedgeFlag = r.hedgeFlag;
    p.volume = r.volume;
    p.openAvgPrice = p.baseOpenAvgPrice = r.openAvgPrice;
    p.positionAvgPrice = p.basePositionAvgPrice = r.positionAvgPrice;
    p.plFactor = r.plFactor;
    memcpy(p.openDate, r.openDate, sizeof p.openDate);
    memcpy(p.openTradeNo, r.openTradeNo, sizeof p.openTradeNo);
    // The lookup reads the code as a C string, so it must come after the termination above.
    p.stkptr = FuturesQuoteContract(p.code);
    return p;
}

uint32_t FuturesQuoteContract(const char* code) {
    for (unsigned i = 0; i < GetFuturesMarketCount(); ++i)
        if (NAMEITEM* item = MapTradeCode(code, GetFuturesMarketIndex(i))) return STKPTR(item).ToInt();
    return kInvalidStkPtr;
}

int AddPosition(EArray<InvestorPosition_Lite>& positions, const InvestorPosition_Lite& source) {
    InvestorPosition_Lite copy = source;
    // The assignment goes through a local reference and lands in the copy, so the caller's record
    // stays unchanged.
    STKPTR reference(255, 255, 0xFFFF);
    StkPtrAssign(reference, STKPTR(source.stkptr));
    copy.stkptr = reference.ToInt();
    return positions.Add(copy);
}
