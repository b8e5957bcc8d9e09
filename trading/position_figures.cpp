// The figures of a position line: today's open part, its quote and profits, the order of its stop orders.
#include "trading/position_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/common_calculator.h"
#include "core/order_codes.h"
#include "core/text_case.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "trading/trade_words.h"
#include "win32/win32.h"

namespace {

// A stop price at or below this counts as no stop, so rounding residue near zero is not taken for
// a price.
constexpr double kPriceEpsilon = 0.0001;

void FormatProfit(double profit, char text[32]) {
    snprintf(text, 32, "%.2f", profit);
    TrimPriceZeros(text);
}

}  // namespace

// Walks at most eight byte pairs and decides there when they differ or both texts end: "IF2406"
// against "if2406" matches six pairs, then both zeros, and returns true. The code is not read past
// its terminator, since a zero on one side either differs or ends the match.
bool SameCodeField(const char (&field)[32], const char* code) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (size_t i = 0; i < 8; ++i) {
        const auto a = static_cast<unsigned char>(field[i]), b = static_cast<unsigned char>(code[i]);
        if (a >= 0x80 || b >= 0x80) break;  // a GBK pair: left to the full comparison
        if (lower(a) != lower(b)) return false;
        if (!a) return true;
    }
    // The field may fill all 32 bytes without a terminator, so its length is bounded by the array.
    return EqualsNoCase(std::string_view(field, strnlen(field, sizeof field)), code);
}

void SumTradesForPosition(const EArray<Trade_Lite>& trades, const char* code, char direction, char hedgeFlag,
                          int todayOnly, const InvestorPosition_Lite& position, int32_t& volume, double& average) {
    volume = 0;
    average = 0;
    // Buys open a long line and sells close it; for a short line the two swap.
    const char opening = direction == kPositionLong ? kDirectionBuy : kDirectionSell;
    const char closing = direction == kPositionLong ? kDirectionSell : kDirectionBuy;
    // One pass over the day's trades: the line's opening trades in store order, and its close-today volume.
    std::vector<const Trade_Lite*> opens;
    // Summed in 64 bits so that a day's volumes cannot overflow before they are cut to the
    // position's volume.
    int64_t opened = 0, closedToday = 0;
    const Trade_Lite* all = trades.GetItems();
    for (int i = 0; i < trades.GetCount(); ++i) {
        const Trade_Lite& t = all[i];
        const bool open = t.offsetFlag == kOffsetOpen && t.direction == opening;
        const bool closeToday = t.offsetFlag == kOffsetCloseToday && t.direction == closing;
        // The cheap flag tests come first, so the code comparison runs only for trades that could
        // count.
        if ((!open && !closeToday) || t.hedgeFlag != hedgeFlag || !SameCodeField(t.code, code)) continue;
        if (open) {
            opens.push_back(&t);
            opened += std::max(t.volume, 0);
        } else {
            closedToday += std::max(t.volume, 0);
        }
    }
    if (opened == 0) return;

    // Volume to strike off the oldest opens. Without todayOnly, opens of 3 at 10 and 5 at 12
    // against a position of 6 give 8 - 6 = 2: the first open keeps 1, the second 5, and the
    // average is 70 / 6, about 11.67. A position larger than the day's opens strikes off nothing,
    // as the rest is older.
    int64_t taken = todayOnly ? closedToday : std::max<int64_t>(opened - position.volume, 0);
    int64_t sum = 0;
    double value = 0;
    for (const Trade_Lite* t : opens) {
        int64_t part = std::max(t->volume, 0);
        const int64_t off = std::min(part, taken);
        taken -= off;
        part -= off;
        sum += part;
        value += double(part) * t->price;
    }
    if (sum == 0) return;
    // Reached with todayOnly, when the close-today trades leave more than the line holds. Opens of
    // 2 at 10 and 3 at 12, one closed today, leave 4; for a position of 3 the walk from the newest
    // takes the 3 at 12.
    if (sum > position.volume) {
        // Only the position's volume is still open: the latest opens hold it.
        int64_t left = std::max(position.volume, 0);
        sum = left;
        value = 0;
        for (auto t = opens.rbegin(); t != opens.rend() && left > 0; ++t) {
            const int64_t part = std::min<int64_t>(std::max((*t)->volume, 0), left);
            left -= part;
            value += double(part) * (*t)->price;
        }
        if (sum == 0) return;
    }
    // The sum is now at most the position's volume, so the narrowing loses nothing, and it is
    // above zero for the division.
    volume = int32_t(sum);
    average = value / double(sum);
}

// The result points into the market's own quote table, not to a copy. The divisor is written only
// on success, with 1000 in place of a zero scale, so a caller may divide by it unchecked.
const QuoteRecord* ContractQuote(uint32_t stkptr, double& divisor) {
    const STKPTR p(stkptr);
    const NAMEITEM* item = GetNameItem(p);
    if (!item || p.market >= MarketCount) return nullptr;
    const TMarketData* m = GetMarket(p.market);
    if (!m || !m->quotes || p.index >= m->instrumentCount) return nullptr;
    divisor = item->divisor ? item->divisor : 1000;
    return &m->quotes[p.index];
}

double QuotePrice(int32_t value, double divisor) {
    return value == InvalidQuoteValue ? 0 : value / divisor;
}

bool ReadPositionQuote(uint32_t stkptr, PositionQuote& quote) {
    double divisor = 1000;
    const QuoteRecord* q = ContractQuote(stkptr, divisor);
    if (!q) return false;
    // A field the feed has not filled yet reads 0, so the previous close stands in for a last price not yet dealt.
    quote.last = QuotePrice(q->last, divisor);
    quote.prevClose = QuotePrice(q->prevClose, divisor);
    quote.prevSettlement = QuotePrice(q->prevSettlement, divisor);
    quote.settlement = QuotePrice(q->settlement, divisor);
    return true;
}

double ReadTaxRate() {
    char text[10] = {};
    GetPrivateProfileStringA("Parameter", "TaxRate", "0", text, sizeof text, "..\\cfg\\usersetting.ini");
    const double rate = atof(text);
    // A rate at or below -100 would divide by zero or turn profits over.
    return std::isfinite(rate) && rate > -100 ? rate : 0;
}

void PositionProfitTexts(const InvestorPosition_Lite& position, const PositionQuote* quote, int multiple,
                         double taxRate, char accountFlag, char floating[32], char positionProfit[32]) {
    floating[0] = positionProfit[0] = 0;
    if (!quote) return;
    const double price = quote->last != 0 ? quote->last : quote->prevClose;
    if (price == 0) return;
    // Written as a negation so that a NaN rate is also replaced by 0.
    if (!(taxRate > -100)) taxRate = 0;
    const double sign = position.direction == kPositionShort ? -1 : 1;
    // Profit per price point, with the tax taken out and the sign turned for a short. Short 2 lots
    // at multiple 10 and rate 13 give 2 * 10 * 100 / 113 * -1, about -17.70; a fall from 100 to 95
    // then shows about 88.5.
    const double scale = double(position.volume) * multiple * (100 / (taxRate + 100)) * sign;
    if (IsForlinkSystem) {
        const bool ownPrices = accountFlag == '3' || accountFlag == '4';
        const double now = ownPrices ? quote->last : quote->settlement;
        const double before = ownPrices ? quote->prevSettlement : quote->settlement;
        FormatProfit(position.plFactor * (now - position.openAvgPrice) * scale, floating);
        if (position.positionKind == 2)
            strcpy(positionProfit, "-");
        else
            FormatProfit(position.plFactor * (before - position.openAvgPrice) * scale, positionProfit);
        return;
    }
    FormatProfit((price - position.openAvgPrice) * scale, floating);
    // Without a position average the column keeps the empty text set at the start, instead of
    // showing the whole price as profit.
    if (position.positionAvgPrice != 0) FormatProfit((price - position.positionAvgPrice) * scale, positionProfit);
}

// Negative puts A first, positive B, and 0 leaves them equal. Two nodes with stops compare by stop
// alone; the profits decide only when neither has one. On a long line a stop of 98 comes before
// 95, on a short line after it.
int CompareStopNodes(char direction, double stopA, double profitA, double stopB, double profitB) {
    const bool hasA = stopA > kPriceEpsilon, hasB = stopB > kPriceEpsilon;
    if (hasA != hasB) return hasA ? -1 : 1;
    const bool isLong = direction == kPositionLong;
    // Both nodes have a stop or both lack one here, so like is compared with like.
    double a = hasA ? stopA : profitA, b = hasA ? stopB : profitB;
    if (a == b) return 0;
    // Long: the higher stop first, the lower profit first; short the reverse.
    const bool aFirst = hasA ? (isLong ? a > b : a < b) : (isLong ? a < b : a > b);
    return aFirst ? -1 : 1;
}
