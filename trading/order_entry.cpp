// The order panels' rules: price words, quote refresh, spin, offsets, volumes, hedge boxes, shortcuts and links.
#include "trading/order_entry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/common_calculator.h"
#include "core/order_codes.h"
#include "core/text_case.h"
#include "core/whole_number.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "trading/trade_words.h"
#include "trading/trading_settings.h"
#include "vcl/strings.h"

const char* const kExpressOrderWarning = "警告: 按下买入或卖出将直接下单";
const char* const kUnknownContractText = "指定的商品不存在或不可交易。";

namespace {

// The low byte of a contract reference is its market number, and 255 there marks a reference that
// names no contract. The upper 16 bits are the instrument's index, as PanelQuoteOf reads them.
bool IsValid(uint32_t contract) {
    return (contract & 0xFF) != 255;
}

// Same market and instrument position; the variety byte is not compared.
bool SameContract(uint32_t a, uint32_t b) {
    // References 0x00050103 and 0x00050203 count as equal here: market 3, instrument 5.
    return (a & 0xFF) == (b & 0xFF) && (a >> 16) == (b >> 16);
}

// Turns the invalid marker into 0, so that a caller's single test for 0 covers both a missing and
// an invalid price.
int32_t ValueOrZero(int32_t value) {
    return value == InvalidQuoteValue ? 0 : value;
}

bool StartsWith(const char* code, const char* prefix) {
    return strncmp(code, prefix, strlen(prefix)) == 0;
}

bool SameCode(const char* a, const char* b) {
    return EqualsNoCase(a, b);
}

// Counts bytes, not characters. Only the first 31 bytes of a longer text take part in the shortcut
// comparison.
std::string Cut31(const std::string& text) {
    return text.size() > 31 ? text.substr(0, 31) : text;
}

}  // namespace

// Every early return hands back the defaults: no quote, divisor 1 and 2 decimals. Callers must
// test quote before reading it, but may divide by the divisor at once.
PanelQuote PanelQuoteOf(uint32_t contract) {
    PanelQuote q;
    if (!IsValid(contract)) return q;
    TMarketData* market = GetMarket(contract & 0xFF);
    const unsigned index = contract >> 16;
    if (!market || !market->quotes || !market->nameTable || index >= market->instrumentCount) return q;
    q.quote = &market->quotes[index];
    // A name entry without a divisor is taken as thousandths, so a raw 3500200 still reads as
    // 3500.2.
    q.divisor = market->nameTable[index].divisor ? market->nameTable[index].divisor : 1000;
    q.decimals = market->nameTable[index].decimals;
    return q;
}

int OrderPriceWordIndex(const std::string& text) {
    for (int i = 0; i < 5; ++i)
        if (text == kOrderPriceWords[i]) return i;
    return -1;
}

const char* DefaultPriceWord(int defaultPrice) {
    return defaultPrice != 0 ? kOrderPriceWords[kPriceResting] : kOrderPriceWords[kPriceOpposite];
}

// price is written only on success. The negated comparison also turns away a NaN, which a plain
// "value <= 0.0001" would let through.
bool TypedPrice(const std::string& text, double& price) {
    double value = 0;
    if (!ParseWholeDecimal(text.c_str(), value) || !(value > 0.0001)) return false;
    price = value;
    return true;
}

bool TypedVolume(const std::string& text, int& volume) {
    return ParseWholeNumber(text.c_str(), int32_t(1), int32_t(32767), volume);
}

std::string PanelPriceText(double price, int decimals) {
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, price + 0.000001);
    return text;
}

// Picks a raw integer price from the quote and scales it once at the end. The result 0 stands for
// no price: no quote, an unknown kind, or an empty field without a fallback.
double WordPrice(int kind, bool buySide, const PanelQuote& pq, bool useLastClose, bool checkInvalid) {
    if (!pq.quote) return 0;
    const QuoteRecord& q = *pq.quote;
    int32_t value = 0;
    switch (kind) {
        case kPriceOpposite:
        case kPriceResting: {
            // A buyer's opposite price is the ask and his resting price the bid; for a seller it
            // is the other way round. Resting with buySide false gives false == false, hence the
            // ask.
            const bool ask = (kind == kPriceOpposite) == buySide;
            value = ask ? q.ask[0].price : q.bid[0].price;
            // Falls back only when both sides are empty. With bids but no asks, a buy at the
            // opposite price stays 0 even with useLastClose.
            if (useLastClose && q.ask[0].price == 0 && q.bid[0].price == 0) value = q.prevClose;
            break;
        }
        case kPriceLast:
            value = q.last;
            if (useLastClose && value == 0) value = q.prevClose;
            // Runs after the fallback, so an invalid previous close is also turned into 0. An
            // invalid last price is not 0 when the fallback is tested, so it ends as 0 here and
            // not as the previous close.
            if (checkInvalid) value = ValueOrZero(value);
            break;
        case kPriceLimitUp:
            value = q.limitUp;
            if (useLastClose && value == 0) value = q.prevClose;
            break;
        case kPriceLimitDown:
            value = q.limitDown;
            if (useLastClose && value == 0) value = q.prevClose;
            break;
        default:
            return 0;
    }
    return double(value) / double(pq.divisor ? pq.divisor : 1);
}

bool OffsetItems::ClosingChosen() const {
    // The test for a selection comes first because absent items also default to -1; without it, an
    // empty box would match -1 == -1 and count as closing. The plain close item is left out on
    // purpose of this set: DefaultVolume tests it separately where it matters.
    return selected >= 0 && (selected == closeTodayFirst || selected == transfer || selected == closeToday ||
                             selected == closeYesterday);
}

OffsetItems ReadOffsetItems(const TStrings* items, int selected) {
    OffsetItems o;
    if (!items) return o;
    // An index outside the list becomes -1 and leaves selectedText empty, so the colour and volume
    // rules see one single form of "nothing selected".
    o.selected = selected >= 0 && selected < items->GetCount() ? selected : -1;
    if (o.selected >= 0) o.selectedText = items->Get(o.selected).c_str();
    o.open = FindOffsetItem(items, TradeSystemTerm("订立"));
    o.closeToday = FindOffsetItem(items, TradeSystemTerm("转今"));
    o.close = FindOffsetItem(items, OffsetFlagName(kOffsetClose));
    o.closeTodayFirst = FindOffsetItem(items, "转今优先");
    o.transfer = FindOffsetItem(items, "转让");
    o.closeYesterday = FindOffsetItem(items, TradeSystemTerm("转昨"));
    return o;
}

// The word index alone does not settle the colour: 转让 is told apart from the other words of cases
// 1 and 2 by its text. COLORREF holds blue in the high byte, so 0xFCECDF is a light blue.
COLORREF OffsetPanelColour(const OffsetItems& offset) {
    switch (OffsetWordIndex(offset.selectedText.c_str())) {
        case 1:
        case 2:
            return offset.selectedText == "转让" ? 0xD8E9EC : 0xFCECDF;
        case 3:
            return 0xFCECDF;
        case 4:
            return 0xD8E9EC;
        default:
            return 0xFFFFFF;
    }
}

COLORREF OffsetItemColour(int position) {
    // Read as blue, green, red: 0xFF0000 is blue and 0x0000FF is red. Positions past the fifth are
    // drawn black.
    static const COLORREF colours[] = {0x000000, 0xFF0000, 0xD200D2, 0x0000FF, 0x008000};
    return position >= 0 && position < 5 ? colours[position] : 0x000000;
}

char HedgeFlagOfIndex(int index) {
    // Any index other than 0 and 1 gives the arbitrage flag, -1 included, whereas HedgeIndexOfFlag
    // maps an unknown flag to index 0. The two are inverse only for 0 to 2.
    return index == 0 ? kHedgeSpeculation : index == 1 ? kHedgeHedging : kHedgeArbitrage;
}

int HedgeIndexOfFlag(char flag) {
    return flag == kHedgeArbitrage ? 2 : flag == kHedgeHedging ? 1 : 0;
}

bool TypedCodeOffersArbitrage(const char* code) {
    return code &&
           (StartsWith(code, "IF") || StartsWith(code, "if") || StartsWith(code, "TF") || StartsWith(code, "tf"));
}

bool PickedCodeOffersArbitrage(const char* code) {
    return code && (StartsWithNoCase(code, "IF") || StartsWithNoCase(code, "IH") || StartsWithNoCase(code, "TF"));
}

// text is replaced only after a match; otherwise it keeps its full length, even beyond 31 bytes.
bool ApplyContractShortcut(std::string& text, const EArray<ShortContractName>& shortcuts, bool panelB) {
    if (text.empty()) return false;
    std::string current = Cut31(text);
    bool matched = false;
    for (int i = 0; i < shortcuts.GetCount(); ++i) {
        const ShortContractName& s = shortcuts.GetItems()[i];
        // The stored fields may fill their arrays without a terminator, so their length is bounded
        // by the array size.
        const std::string shortcut(s.shortcut, strnlen(s.shortcut, sizeof s.shortcut));
        if (!SameCode(current.c_str(), shortcut.c_str())) continue;
        // For panel A the search goes on with the new code, so entries can chain: with "a" to "b"
        // followed by "b" to "IF1506", typing "a" gives IF1506. Only later entries can take part,
        // so the chain ends with the list.
        current.assign(s.code, strnlen(s.code, sizeof s.code));
        matched = true;
        if (panelB) break;
    }
    if (matched) text = current;
    return matched;
}

const CContractInfo* OrderEntry::FindContract(const char* code) const {
    if (!Sources.contracts || !code || !*code) return nullptr;
    return FindTradeContract(*Sources.contracts, code);
}

const CContractInfo* OrderEntry::ContractOf(uint32_t contract) const {
    if (!Sources.contracts || !IsValid(contract)) return nullptr;
    for (int i = 0; i < Sources.contracts->GetCount(); ++i) {
        const CContractInfo& c = Sources.contracts->GetItems()[i];
        // The pointer leads into the contract array itself, so it holds only as long as that array
        // is not changed or rebuilt.
        if (SameContract(c.stkptr, contract)) return &c;
    }
    return nullptr;
}

bool OrderEntry::RefreshA(PanelAView& v, uint32_t contract, const QuoteRecord* q) {
    if (!HasTable()) return false;
    // The copy serves to report caption changes only. The price text can change while the result
    // is false, so a caller must not take false to mean the view is untouched.
    const PanelAView before = v;
    if (!IsValid(Contract)) {
        v.price.clear();
        v.buyCaption.clear();
        v.sellCaption.clear();
    } else if (SameContract(contract, Contract)) {
        if (v.marketPrice) {
            v.price = "市价";
            v.buyCaption.clear();
            v.sellCaption.clear();
        } else {
            PanelQuote pq = PanelQuoteOf(Contract);
            // A record passed in replaces the table's prices, but divisor and decimals still come
            // from the market table.
            if (q) pq.quote = q;
            const bool tradable = ContractOf(Contract) != nullptr;
            double typed = 0;
            // A typed price survives the quote step only while the contract is tradable; otherwise
            // the branch below puts the kind's word in its place.
            if (TypedPrice(v.price, typed) && tradable) {
                v.buyCaption = v.sellCaption = PanelPriceText(typed, pq.decimals);
            } else {
                if (Sources.forlink) PriceKindA = PriceKindB = kPriceResting;
                const int kind = PriceKindA;
                // The range check guards the word array; a kind outside it leaves the view as it
                // was.
                if (kind >= 0 && kind < 5) {
                    v.price = kOrderPriceWords[kind];
                    // For a contract that cannot be traded the word is still shown, but the
                    // captions keep their former text.
                    if (tradable) {
                        const bool last = TradingOptions.UseLastClose;
                        // Each button gets the price of its own side: with the opposite price and
                        // a book of 3500.0 bid, 3500.2 ask, the buy caption shows 3500.2 and the
                        // sell caption 3500.0.
                        v.buyCaption = PanelPriceText(WordPrice(kind, true, pq, last, true), pq.decimals);
                        v.sellCaption = PanelPriceText(WordPrice(kind, false, pq, last, true), pq.decimals);
                    }
                }
            }
        }
    }
    return v.buyCaption != before.buyCaption || v.sellCaption != before.sellCaption;
}

bool OrderEntry::RefreshB(PanelBView& v, uint32_t contract, const QuoteRecord* q) const {
    if (!HasTable()) return false;
    const PanelBView before = v;
    if (!IsValid(Contract)) {
        v.price.clear();
        v.bid.clear();
        v.ask.clear();
    } else if (SameContract(contract, Contract)) {
        PanelQuote pq = PanelQuoteOf(Contract);
        if (q) pq.quote = q;
        const bool last = TradingOptions.UseLastClose;
        double typed = 0;
        const bool hasPrice = TypedPrice(v.price, typed);
        // The word is read before the edit is refilled below, so the labels of this step follow
        // the text that was in the edit, not PriceKindB.
        const int word = OrderPriceWordIndex(v.price);
        if (hasPrice) {
            v.bid = v.ask = PanelPriceText(typed, pq.decimals);
        } else if (word == kPriceLast || word == kPriceLimitUp || word == kPriceLimitDown) {
            // These three words have one price for both sides, so the buy side passed here makes
            // no difference.
            v.bid = v.ask = PanelPriceText(WordPrice(word, true, pq, last, false), pq.decimals);
        } else {
            // The opposite price of a buy is the ask and that of a sell the bid. Both book words,
            // 市价 and any other text therefore show the plain book.
            v.ask = PanelPriceText(WordPrice(kPriceOpposite, true, pq, last, false), pq.decimals);
            v.bid = PanelPriceText(WordPrice(kPriceOpposite, false, pq, last, false), pq.decimals);
        }
        if (v.marketPrice)
            v.price = "市价";
        else if (!hasPrice)
            v.price = PriceKindB >= 0 && PriceKindB < 5 ? kOrderPriceWords[PriceKindB] : kOrderPriceWords[kPriceLast];
    }
    return v.bid != before.bid || v.ask != before.ask;
}

// Unlike RefreshA, this leaves the edit's text alone while the user types, and takes the word from
// the text, not from PriceKindA.
void OrderEntry::PriceTypedA(PanelAView& v) const {
    if (!IsValid(Contract) || v.marketPrice) return;
    const bool tradable = ContractOf(Contract) != nullptr;
    const PanelQuote pq = PanelQuoteOf(Contract);
    double typed = 0;
    const int word = OrderPriceWordIndex(v.price);
    if (TypedPrice(v.price, typed)) {
        if (tradable) v.buyCaption = v.sellCaption = PanelPriceText(typed, pq.decimals);
    } else if (word >= 0) {
        if (tradable) {
            const bool last = TradingOptions.UseLastClose;
            v.buyCaption = PanelPriceText(WordPrice(word, true, pq, last, true), pq.decimals);
            v.sellCaption = PanelPriceText(WordPrice(word, false, pq, last, true), pq.decimals);
        }
    } else {
        // A half-typed text clears the captions, so the buttons do not go on showing a price that
        // no longer belongs to the edit.
        v.buyCaption.clear();
        v.sellCaption.clear();
    }
}

void OrderEntry::PriceEditLeft(std::string& text, bool panelB) const {
    double typed = 0;
    // Tested before the contract, so a typed price stays in the edit even when no contract is set.
    if (TypedPrice(text, typed)) return;
    if (!IsValid(Contract)) {
        text.clear();
        return;
    }
    const int kind = panelB ? PriceKindB : PriceKindA;
    if (panelB)
        text = kind == 0 || kind == 1 || kind == 3 || kind == 4 ? kOrderPriceWords[kind] : kOrderPriceWords[kPriceLast];
    else if (kind >= 0 && kind < 5)
        text = kOrderPriceWords[kind];
}

int OrderEntry::PickedKind(int index, bool panelB) const {
    return !panelB && Sources.forlink ? index + 1 : index;
}

// Finds a starting price from the text or its word, then moves it one tick and onto the tick grid.
// result is written only when the step succeeds.
bool OrderEntry::Spin(int direction, const std::string& contractText, const std::string& priceText, bool marketPrice,
                      std::string& result) const {
    if (!IsValid(Contract) || marketPrice) return false;
    const CContractInfo* c = FindContract(contractText.c_str());
    if (!c || !(c->priceTick > 0)) return false;  // no tick, no step
    const double tick = c->priceTick;
    const PanelQuote pq = PanelQuoteOf(Contract);
    const double divisor = pq.divisor ? pq.divisor : 1;
    double v = 0;
    if (!TypedPrice(priceText, v)) {
        v = 0;
        if (pq.quote) {
            const QuoteRecord& q = *pq.quote;
            auto price = [&](int32_t raw) {
                const int32_t value = ValueOrZero(raw);
                // A price of 0 or an invalid one falls back to the previous close here, whatever
                // UseLastClose says.
                return double(value ? value : ValueOrZero(q.prevClose)) / divisor;
            };
            const int word = OrderPriceWordIndex(priceText);
            if (word == kPriceLast) {
                v = price(q.last);
            } else if (word == kPriceLimitUp) {
                v = price(q.limitUp);
            } else if (word == kPriceLimitDown) {
                v = price(q.limitDown);
            } else {
                const int32_t ask = ValueOrZero(q.ask[0].price), bid = ValueOrZero(q.bid[0].price);
                // The start is set one tick short so that the step below lands on the book price
                // itself. With ask 3500.2 and tick 0.2, going up starts at 3500.0 and ends at
                // 3500.2; going down ends at the bid. If one side is empty, the other is used.
                if (direction > 0 && (ask || bid))
                    v = double(ask ? ask : bid) / divisor - tick;
                else if (direction < 0 && (ask || bid))
                    v = double(bid ? bid : ask) / divisor + tick;
            }
        }
    }
    if (!(v > 0.0001)) return false;
    if (direction > 0) {
        // Counting in whole ticks brings an off-grid price back to the grid: 10.3 with tick 0.2
        // gives 10.5 / 0.2 = 52.5, cut to 52, so 10.4. The small addition keeps a quotient such as
        // 51.9999999 from losing a tick.
        v = std::trunc((v + tick) / tick + 0.000001) * tick;
    } else {
        v = std::trunc((v - tick) / tick + 0.000001) * tick;
        // The price never drops below one tick: from 5 with tick 5 the step gives 0, which is set
        // back to 5.
        if (!(v > tick)) v = tick;
    }
    char text[64];
    snprintf(text, sizeof text, "%.*f", pq.decimals < 0 ? 0 : pq.decimals, v + 0.00001);
    result = text;
    return true;
}

int OrderEntry::ClosablePositionVolume(const char* code, char direction, char hedge, int kind, bool byDirection) const {
    if (!Sources.positions || !code) return -1;
    for (int i = 0; i < Sources.positions->GetCount(); ++i) {
        const InvestorPosition_Lite& p = Sources.positions->GetItems()[i];
        if (!SameCode(p.code, code) || p.hedgeFlag != hedge) continue;
        if (byDirection && p.direction != direction) continue;
        // Kind 2 matches only rows of kind 2; any other kind asked for matches all rows that are
        // not 2.
        if ((p.positionKind == 2) != (kind == 2)) continue;
        // A matching position that is wholly frozen gives 0, not -1, and the search stops there.
        // Callers rely on the difference.
        return p.volume - p.frozenVolume;
    }
    return -1;
}

bool OrderEntry::ClosableVolumesLine(const std::string& contractText, const OffsetItems& offset, char hedge,
                                     std::string& line, bool& warning) const {
    warning = false;
    if (offset.OpenChosen()) return false;
    const CContractInfo* c = FindContract(contractText.c_str());
    if (!c) {
        // Without a known contract there is nothing to add up, so the line is either the one-click
        // warning or not shown at all.
        if (!TradingOptions.ExpressOrder) return false;
        line = kExpressOrderWarning;
        warning = true;
        return true;
    }
    const bool closeToday = IsCloseTodayContract(c->exchangeId);
    int buyClose = 0, sellClose = 0;
    if (Sources.positions)
        for (int i = 0; i < Sources.positions->GetCount(); ++i) {
            const InvestorPosition_Lite& p = Sources.positions->GetItems()[i];
            if (!SameCode(p.code, c->code) || p.hedgeFlag != hedge) continue;
            const bool today = p.positionKind == 2;
            // The close-today item counts only kind 2 rows on an exchange with its own
            // close-today, and all rows elsewhere. Close and 转今优先 count the rows that are not kind
            // 2. Other items count nothing, which gives two zeros.
            const bool counts =
                (offset.selected >= 0 && offset.selected == offset.closeToday && (!closeToday || today)) ||
                (offset.selected >= 0 &&
                 (offset.selected == offset.close || offset.selected == offset.closeTodayFirst) && !today);
            if (!counts) continue;
            // A short position is closed by buying, a long one by selling. Unlike
            // ClosablePositionVolume, this adds up all matching rows.
            if (p.direction == kPositionShort) buyClose += p.volume - p.frozenVolume;
            if (p.direction == kPositionLong) sellClose += p.volume - p.frozenVolume;
        }
    const char* format = "可买平: %i  可卖平: %i";
    // Each format must keep its two %i in the order buy, sell, since one snprintf call serves them
    // all.
    if (closeToday && offset.selectedText == (Sources.forlink ? "平今" : "转今"))
        format = Sources.forlink ? "可买平今: %i  可卖平今: %i" : "可买转今: %i  可卖转今: %i";
    char text[96];
    snprintf(text, sizeof text, format, buyClose, sellClose);
    line = text;
    return true;
}

int OrderEntry::DefaultVolume(int mode, int context, const std::string& contractText, const OffsetItems& offset,
                              char hedge, int positionIndex, int orderIndex) const {
    const CContractInfo* c = FindContract(contractText.c_str());
    if (!c || mode == 2) return 1;
    // A row index that is out of range becomes null here, so the rules below need to test only the
    // pointers.
    const InvestorPosition_Lite* P =
        Sources.positions && positionIndex >= 0 && positionIndex < Sources.positions->GetCount()
            ? &Sources.positions->GetItems()[positionIndex]
            : nullptr;
    const CVexaOrderField* O = Sources.orders && orderIndex >= 0 && orderIndex < Sources.orders->GetCount()
                                   ? &Sources.orders->GetItems()[orderIndex]
                                   : nullptr;
    // DefCloseVol acts as a cap, and 0 means no cap: with DefCloseVol 5, a closable 12 gives 5 and
    // a closable 3 gives 3.
    auto pick = [c](int n) { return c->DefCloseVol != 0 && c->DefCloseVol < n ? c->DefCloseVol : n; };
    // The closable volume of the picked order's position: today's first, then the older one.
    auto orderVolume = [&]() {
        if (!O || !TradingOptions.ClickOrderToClose || O->offsetFlag != kOffsetOpen) return -1;
        if (!(O->orderStatus == '0' || O->orderStatus == '5') || O->tradedVolume <= 0) return -1;
        if (!SameCode(O->code, c->code)) return -1;
        // An opening buy has built a long position, so the long side is the one to close; an
        // opening sell leads to the short side.
        const char direction = O->direction == kDirectionBuy ? kPositionLong : kPositionShort;
        int n = ClosablePositionVolume(O->code, direction, hedge, 2, true);
        // The older position is tried only when no row of kind 2 exists. One that is wholly frozen
        // returns 0, and the caller then takes its default volume.
        if (n == -1) n = ClosablePositionVolume(O->code, direction, hedge, 0, true);
        return n;
    };
    int v = 0;
    // In mode 1 the picked row or order decides and the chosen offset plays no part; in the
    // remaining modes the offset decides between closing and opening volume.
    if (mode == 1) {
        if (context == 3 && P) {
            v = SameCode(P->code, c->code) && P->volume - P->frozenVolume > 0 ? pick(P->volume - P->frozenVolume) : 0;
            if (v <= 0) v = c->DefCloseVol;
        } else if (context == 4) {
            const int n = orderVolume();
            // Without a closable volume this mode falls back to the opening default, while the
            // closing branch further down falls back to DefCloseVol.
            v = n > 0 ? pick(n) : c->DefVol;
        } else {
            v = c->DefVol;
        }
    } else if (context == 1 || context == 2) {
        if (offset.selected >= 0 && (offset.selected == offset.closeToday || offset.selected == offset.close)) {
            // The direction is ignored because byDirection is false, so the first row of either
            // side sets the volume.
            const int n =
                ClosablePositionVolume(c->code, 0, hedge, offset.selected == offset.closeToday ? 2 : 0, false);
            v = n > 0 ? pick(n) : c->DefCloseVol;
        } else {
            v = c->DefVol;
        }
    } else if (context == 3 || context == 4) {
        if (offset.ClosingChosen()) {
            int n = -1;
            if (context == 3 && P && SameCode(P->code, c->code)) n = P->volume - P->frozenVolume;
            if (context == 4) n = orderVolume();
            v = n > 0 ? pick(n) : c->DefCloseVol;
        } else {
            v = c->DefVol;
        }
    }
    // Defaults may be 0 when nothing is set for the contract; the volume returned is at least 1.
    return v > 0 ? v : 1;
}

void ContractRowsForChart(const OrderEntrySources& sources, const char* code, const char* secondCode, uint32_t contract,
                          LinkPositionRow* positions, int positionRoom, LinkOrderRow* orders, int orderRoom,
                          int& positionCount, int& orderCount) {
    // Set before any return, so a caller that gets no rows still reads valid counts.
    positionCount = orderCount = 0;
    if (!sources.contracts) return;
    const CContractInfo* c = code && *code ? FindTradeContract(*sources.contracts, code) : nullptr;
    if (!c && secondCode && *secondCode) c = FindTradeContract(*sources.contracts, secondCode);
    // Compares the whole reference, variety byte included, which is stricter than SameContract.
    // The second code is tried only when the first names no contract.
    if (!c || c->stkptr != contract) return;
    if (sources.positions && positions)
        for (int i = 0; i < sources.positions->GetCount() && positionCount < positionRoom; ++i) {
            const InvestorPosition_Lite& p = sources.positions->GetItems()[i];
            if (p.stkptr != contract) continue;
            LinkPositionRow& row = positions[positionCount++];
            // The row is cleared first because the copy below brings no terminator, and so nothing
            // of an earlier fill remains.
            memset(&row, 0, sizeof row);
            memcpy(row.code, p.code, strnlen(p.code, sizeof p.code));
            row.direction = p.direction == kPositionLong ? kDirectionBuy : kDirectionSell;
            row.positionKind = p.positionKind;
            row.volume = p.volume;
            // Prices go to the chart in thousandths whatever the market's divisor: 3500.2 becomes
            // 3500200. The added 0.1 keeps a product just under a whole number from being cut down
            // by one.
            row.averagePrice = int32_t(p.openAvgPrice * 1000 + 0.1);
            row.multiple = c->contractMultiple;
        }
    if (sources.orders && orders)
        for (int i = 0; i < sources.orders->GetCount() && orderCount < orderRoom; ++i) {
            const CVexaOrderField& o = sources.orders->GetItems()[i];
            char orderCode[33] = {};
            memcpy(orderCode, o.code, strnlen(o.code, sizeof o.code));
            // Orders are matched by code, while positions are matched by contract reference.
            // Either of the two codes will do.
            const bool named =
                (code && SameCode(orderCode, code)) || (secondCode && *secondCode && SameCode(orderCode, secondCode));
            if (!named || !IsOrderCancellable(o)) continue;
            LinkOrderRow& row = orders[orderCount++];
            memset(&row, 0, sizeof row);
            memcpy(row.exchangeId, o.exchangeId, strnlen(o.exchangeId, sizeof o.exchangeId));
            memcpy(row.code, orderCode, strlen(orderCode));
            char ref[33] = {};
            memcpy(ref, o.orderRef, strnlen(o.orderRef, sizeof o.orderRef));
            // atoi needs a terminated string, hence the zeroed copy above. A reference that does
            // not begin with a number gives 0.
            row.orderNumber = int32_t(atoi(ref));
            row.direction = uint8_t(o.direction);
            row.offset = uint8_t(o.offsetFlag);
            row.volume = o.volume;
            row.tradedVolume = o.tradedVolume;
            row.limitPrice = int32_t(o.price * 1000 + 0.1);
        }
}
