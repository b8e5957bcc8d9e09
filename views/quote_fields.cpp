// Quote fields: titles and the evaluator.
#include "views/quote_fields.h"

#include <cstring>
#include <optional>

#include "analytics/data_center.h"
#include "analytics/options_calculator.h"
#include "analytics/sb_stock_data_center.h"
#include "marketdata/base_price.h"
#include "marketdata/bond_figures.h"
#include "marketdata/bond_records.h"
#include "marketdata/bond_reference.h"
#include "marketdata/contract_expiry.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/systime.h"

// Turns one field of one contract into a number for display. GetStockFieldValue checks the
// contract, reads its quote and reference prices once, packs them into a FieldSource and offers
// the field to four groups in turn: quote, derived, finance and bond. A group answers with an
// empty optional for a field that is not its own, while 1 or 0 from a group is final; fields 74 to
// 87 go to the option calculator last. Stored prices are integers that V cleans and Scale's
// divisor turns into real prices. The treasury basis functions can also be called directly and
// signal failure by 0.0.
const char QuoteColumnTitles[kQuoteFieldCount][16] = {
    "序",        "名称",      "昨结",       "开盘",       "最高",       "最低",       "最新",       "成交量",
    "成交金额",  "代码",      "涨跌",       "幅度%",      "振幅%",      "量比",       "强弱度",     "多空平衡",
    "多头获利",  "多头停损",  "空头回补",   "空头停损",   "委比",       "快速涨跌%",  "换手率%",    "市盈率",
    "现手",      "买价",      "卖价",       "结算价",     "买量",       "卖量",       "仓差",       "时间",
    "买价/卖价", "买量/卖量", "前成一",     "前成二",     "前成三",     "前成四",     "前成五",     "涨停",
    "跌停",      "买均",      "卖均",       "总买",       "总卖",       "昨收",       "净资产",     "每股收益",
    "预计收益",  "净利润",    "总股本",     "流通股本",   "总资产",     "总负债",     "流通市值",   "总市值",
    "市净率",    "权重%",     "贡献度",     "持仓量",     "盘中均价",   "昨持仓",     "利率%",      "利息",
    "全价",      "±BP",       "TF03净基差", "TF06净基差", "TF09净基差", "TF12净基差", "TF03收益%",  "TF06收益%",
    "TF09收益%", "TF12收益%", "内在价值",   "时间价值",   "期权到期日", "行权起始日", "行权终止日", "期权类型",
    "行权比例",  "行权价格",  "杠杆比率",   "溢价率",     "历史波动率", "隐含波动率", "虚实度",     "真实杠杆率",
    "最新含税",  "平均含税",
};

namespace {

// The lowest 32-bit integer. It is not 0, so the tests for a missing price, which compare raw
// values with 0, let it through and V then makes it 0.
constexpr int32_t kInvalidPrice = static_cast<int32_t>(0x80000000u);
constexpr int16_t kTreasuryFuturesMarket = 2300;
constexpr uint8_t kTreasuryFutureKind = 102;

// A stored price with the invalid marker read as 0.
int32_t V(int32_t raw) {
    return raw == kInvalidPrice ? 0 : raw;
}

// The number a stored price is divided by: raw 35200 with divisor 10 is 3520.0. The 1000 for a
// zero divisor keeps every division by the scale defined.
double Scale(const NAMEITEM* item) {
    return item->divisor ? static_cast<double>(item->divisor) : 1000.0;
}

// The open-interest change is given only for these market kinds, and the volume ratio only for the
// others.
bool FuturesLikeMarket(const TMarketData* market) {
    return market->info.kind == 1 || market->info.kind == 4 || market->info.kind == 5;
}

// Writes and says valid when ok; leaves the value otherwise.
int32_t Put(double* value, double x, bool ok) {
    // x was worked out before this test, so callers must guard null pointers inside the expression
    // itself. A floating division by zero there does no harm, as the result is dropped here.
    if (!ok) return 0;
    *value = x;
    return 1;
}

PackedDateTime LocalToday() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return PackedDateTime::Make(now.wYear, now.wMonth, now.wDay);
}

// The raw last price, else the reference; 0 when neither is there.
int32_t LastOrReference(const QuoteRecord& quote, const NAMEITEM* item) {
    // The raw value decides, so a last price holding the invalid marker gives 0 and does not fall
    // back to the reference.
    if (quote.last != 0) return V(quote.last);
    return V(GetBasePrice(item));
}

// The treasury future of that code, or null.
NAMEITEM* FindTreasuryFuture(const char* futureCode) {
    uint8_t market = FindMarketByCode(kTreasuryFuturesMarket);
    // 255 is the answer for a market that was not found, so it must not reach the instrument
    // lookup.
    if (market == 255 || !futureCode) return nullptr;
    return FindInstrument(futureCode, market);
}

// True when both legs have a last or a reference price. It also proves that the future's market,
// quote table and row exist, which NetBasis relies on without checking again.
bool PricesPresent(const NAMEITEM* future, const NAMEITEM* bond, const QuoteRecord& bondQuote) {
    TMarketData* market = GetMarket(future->market);
    if (!market || !market->quotes || future->ownIndex >= market->instrumentCount) return false;
    const QuoteRecord& fq = market->quotes[future->ownIndex];
    if (fq.last == 0 && GetBasePrice(future) == 0) return false;
    return !(bondQuote.last == 0 && GetBasePrice(bond) == 0);
}

// Days from today to the future's expiry plus one; 0 when the expiry is not a valid day.
int ExpiryDays(const NAMEITEM* future, PackedDateTime today) {
    const char* code = GetExtCode(STKPTR(future));
    if (!code) return 0;
    PackedDateTime expiry = PackedDateTime::FromValue(0);
    GetContractExpiryDate(expiry, kTreasuryFuturesMarket, code, false);
    // Expiry starts as 0 and is judged only by what the lookup left in it, as no result of the
    // call is looked at.
    if (!IsValidDay(expiry)) return 0;
    if (today.Value() == 0) today = LocalToday();
    // The added day makes an expiry today count as 1, so 0 stays free to mean no valid expiry and
    // the carry yield can divide by the result.
    return DaysBetween(today, expiry) + 1;
}

// Bond price less the future's price times the conversion factor, less the coupon for the days to
// expiry. Call it only with a future from TreasuryInputs, since the market and row are used
// unchecked.
double NetBasis(const NAMEITEM* bond, const QuoteRecord& bondQuote, const BondInfoRecord& record,
                const NAMEITEM* future, int32_t factor, int days) {
    const QuoteRecord& fq = GetMarket(future->market)->quotes[future->ownIndex];
    double bondPrice = LastOrReference(bondQuote, bond) / Scale(bond);
    double futurePrice = LastOrReference(fq, future) / Scale(future);
    // 0.000001 undoes the scaling of the factor and 0.00273... is 1/365. Bond 100, future 98.5,
    // factor 1012500, 30 days and coupon 3 give 100 - 99.73125 - 0.24658, about 0.0222.
    return bondPrice - futurePrice * factor * 0.000001 - days * record.couponRate * 0.0027397260273972603;
}

// The steps both figures share; days 0 when either cannot be computed.
const NAMEITEM* TreasuryInputs(const NAMEITEM* bond, const QuoteRecord& bondQuote, const char* futureCode,
                               int32_t factor, PackedDateTime today, int& days) {
    days = 0;
    if (factor == 0 || !bond) return nullptr;
    NAMEITEM* future = FindTreasuryFuture(futureCode);
    // The lookup must succeed before PricesPresent, which reads the future's market at once.
    if (!future || !PricesPresent(future, bond, bondQuote)) return nullptr;
    days = ExpiryDays(future, today);
    // Zero days also becomes null, so callers need to test only the pointer and may then divide by
    // days.
    return days ? future : nullptr;
}

double YieldAt(const BondInfoRecord& bond, bool treasuryFuture, double price) {
    return treasuryFuture ? TreasuryFutureYield(bond, price) : BondYieldToMaturity(bond, price);
}

using OptionFigure = bool (OptionsCalculator::*)(const STKPTR&, double&) const;

// Expects a field from 74 to 87, as GetStockFieldValue ensures; the table below is indexed without
// a further check.
int32_t OptionField(int32_t field, const STKPTR& contract, const NAMEITEM* item, double* value) {
    OptionsCalculator* calc = GetOptionsCalculator();
    if (!calc) return 0;
    if (field == kFieldStrike) {
        // The strike comes back in stored price units and is scaled here, unlike the other
        // figures. It is written even when 0, though the result then says there is no value.
        double strike = calc->GetStrikePrice(contract) / Scale(item);
        *value = strike;
        return strike != 0.0 ? 1 : 0;
    }
    // Entries stand at field - 74, so the six nulls must stay to keep the later ones in place:
    // field 82 picks entry 8, the leverage. The strike, 81, has been handled above.
    static const OptionFigure kFigures[] = {
        &OptionsCalculator::GetIntrinsicValue,
        &OptionsCalculator::GetTimeValue,  // 74, 75
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,  // 76..81
        &OptionsCalculator::GetLeverage,
        &OptionsCalculator::GetPremiumRate,
        &OptionsCalculator::GetHistoricalVolatility,
        &OptionsCalculator::GetImpliedVolatility,
        &OptionsCalculator::GetDelta,
        &OptionsCalculator::GetRealLeverage,  // 82..87
    };
    OptionFigure figure = kFigures[field - 74];
    if (!figure) return 0;
    // The calculator fills a local, so a figure it refuses leaves the caller's value as it was.
    double out = 0;
    if (!(calc->*figure)(contract, out)) return 0;
    *value = out;
    return 1;
}

}  // namespace

// A true basis of exactly zero looks the same as one that could not be computed, because both come
// back as 0.0.
double TfNetBasis(const NAMEITEM* bond, const QuoteRecord& bondQuote, const BondInfoRecord& record,
                  const char* futureCode, int32_t factor, PackedDateTime today) {
    int days = 0;
    const NAMEITEM* future = TreasuryInputs(bond, bondQuote, futureCode, factor, today, days);
    return future ? NetBasis(bond, bondQuote, record, future, factor, days) : 0.0;
}

double TfCarryYield(const NAMEITEM* bond, const QuoteRecord& bondQuote, const BondInfoRecord& record,
                    const char* futureCode, int32_t factor, PackedDateTime today) {
    int days = 0;
    const NAMEITEM* future = TreasuryInputs(bond, bondQuote, futureCode, factor, today, days);
    if (!future) return 0.0;
    // The sign is turned so that a negative basis reads as a gain, then the figure is spread over
    // a year. A basis of 0.0222 over 30 days gives about -0.27. days cannot be 0 here, as future
    // would be null.
    return -NetBasis(bond, bondQuote, record, future, factor, days) / days * 365;
}

// The caller must pass an index within the market's rows, because only the column and the market
// are checked here.
double TfColumnFigure(int column, const TMarketData* market, uint16_t index, const NAMEITEM* bond,
                      const QuoteRecord& bondQuote, const BondInfoRecord& record) {
    if (column < kFieldNetBasis03 || column > kFieldNetBasis03 + 7 || !market) return 0.0;
    // Both runs of four columns share one order of contracts: column 71 is 5 past the first, and 5
    // % 4 = 1 picks the 06 future.
    const int which = (column - kFieldNetBasis03) % 4;
    // With no table of bond values the factor is 0, which TreasuryInputs refuses, so the column
    // ends as 0.0.
    const int32_t factor = market->bondValues ? market->bondValues[index].conversionFactors[which] : 0;
    const char* code = GetFlexibilityCode(which);
    return column < kFieldCarryYield03 ? TfNetBasis(bond, bondQuote, record, code, factor)
                                       : TfCarryYield(bond, bondQuote, record, code, factor);
}

namespace {

// What a field is read from: the contract's name entry, market, quote, finance and bond records, with the prices
// every group reads. The value goes to *value; a group answers nothing for a field of another group.
struct FieldSource {
    // The contract and quote are held by reference, so a FieldSource is good only during the call
    // that built it.
    const STKPTR& contract;
    NAMEITEM* item;
    TMarketData* market;
    const QuoteRecord& q;
    const FinanceRecord* fin;
    const BondInfoRecord* bond;
    // True for a missing bond table and for a row with an empty code. The bond may be read only
    // after this is found false.
    bool noBond;
    double scale;
    // Already passed through V, so 0 here may mean missing or invalid; the raw values in q tell
    // the two apart.
    int32_t last, base, prevClose;
    int variety;
    bool stockIndex;
    // Q: the last price, else the previous close (or the reference for the bond fields).
    int32_t qClose;
    bool qCloseMissing;
    double* value;

    // A raw 0 means no price and leaves the value alone. Raw 3520 at scale 1000 writes 3.52.
    int32_t Price(int32_t raw) const { return Put(value, V(raw) / scale, raw != 0); }
};

// Prices, volumes and open interest as the quote holds them.
std::optional<int32_t> QuoteField(const FieldSource& c, int32_t field) {
    const QuoteRecord& q = c.q;
    double* value = c.value;
    switch (field) {
        case kFieldPrevSettlement:
            return c.Price(q.prevSettlement);
        case kFieldOpen:
            return c.Price(q.open);
        case kFieldHigh:
            return c.Price(q.high);
        case kFieldLow:
            return c.Price(q.low);
        case kFieldLast:
            return c.Price(q.last);
        case kFieldVolume:
            // Counts and amounts are valid even at 0, where a price of 0 would be refused.
            return Put(value, q.totalVolume, true);
        case kFieldAmount:
            return Put(value, q.amount, true);
        case kFieldCurrentVolume:
            return Put(value, q.currentVolume, true);
        case kFieldBid:
            return c.stockIndex ? 0 : c.Price(q.bid[0].price);
        case kFieldAsk:
            return c.stockIndex ? 0 : c.Price(q.ask[0].price);
        case kFieldSettlement:
            return c.Price(q.settlement);
        case kFieldBidVolume:
            return Put(value, q.bid[0].volume, !c.stockIndex);
        case kFieldAskVolume:
            return Put(value, q.ask[0].volume, !c.stockIndex);
        case kFieldTime:
            // These are the bytes of the time and not a number, so a reader must copy them back
            // out instead of using the double.
            memcpy(value, &q.time, sizeof q.time);
            return 1;
        case 34:
        case 35:
        case 36:
        case 37:
        case 38:
            // Field 36 reads price[2], the third of the five stored trades.
            return c.market->recentTrades ? c.Price(c.market->recentTrades[c.contract.index].price[field - 34]) : 0;
        case kFieldLimitUp:
            return c.Price(q.limitUp);
        case kFieldLimitDown:
            return c.Price(q.limitDown);
        case kFieldPrevClose:
            return c.Price(q.prevClose);
        case kFieldOpenInterest:
            return Put(value, q.openInterest, true);
        case kFieldAveragePrice:
            // Unlike the other prices, an average of 0 is still reported as a value.
            return Put(value, V(q.averagePrice) / c.scale, true);
        case kFieldPrevOpenInterest:
            return Put(value, q.prevOpenInterest, true);
        default:
            return std::nullopt;
    }
}

// Figures worked out from the quote: change, amplitude, volume ratio, strength against the market's first row,
// order ratio, fast change and the open-interest change.
std::optional<int32_t> DerivedField(const FieldSource& c, int32_t field) {
    const QuoteRecord& q = c.q;
    const TMarketData* market = c.market;
    const int32_t last = c.last, base = c.base, prevClose = c.prevClose;
    double* value = c.value;
    switch (field) {
        case kFieldChange:
            return Put(value, (last - static_cast<double>(base)) / c.scale, true);
        case kFieldChangePercent:
            // Last 10500 against base 10000 gives 5. A base of 0 was turned away in
            // GetStockFieldValue, which is what keeps this division and the amplitude's defined.
            return Put(value, (last - static_cast<double>(base)) * 100 / base, true);
        case kFieldAmplitude:
            return Put(value, (V(q.high) - static_cast<double>(V(q.low))) * 100 / base, q.high != 0 && q.low != 0);
        case kFieldVolumeRatio: {
            if (FuturesLikeMarket(market)) return 0;
            // With no reference volume to compare with, the ratio is given as a neutral 1.
            if (!(q.referenceVolume > 0)) return Put(value, 1.0, true);
            const VARIETYINFO& v = market->info.varieties[c.variety];
            // Compares the volume per minute so far with the reference volume spread over the
            // whole session. 240 minutes, volume 3000, reference 12000 and position 59 give 60 /
            // 60 = 1. Positions count from 0, hence the added 1, which also avoids dividing by
            // zero.
            return Put(value, v.totalMinutes * q.totalVolume / q.referenceVolume / (v.currentPosition + 1.0), true);
        }
        case kFieldRelativeStrength: {
            if (!market->IsStockMarket() || q.last == 0 || q.prevClose == 0 || prevClose == 0) return 0;
            // Row 0 exists because the contract's index was found to be below the instrument
            // count.
            const QuoteRecord& first = market->quotes[0];
            int32_t firstClose = V(first.prevClose);
            if (firstClose == 0) return 0;
            double own = (last - static_cast<double>(prevClose)) * 100 / prevClose;
            double other = (V(first.last) - static_cast<double>(firstClose)) * 100 / firstClose;
            // A contract up 2 per cent while the first row is up 0.5 gives 1.5.
            return Put(value, own - other, true);
        }
        case kFieldOrderRatio: {
            if (market->IsIndexVariety(c.variety)) return 0;
            double bids = 0, asks = 0;
            for (int i = 0; i < 5; ++i) {
                bids += q.bid[i].volume;
                asks += q.ask[i].volume;
            }
            // Five levels with 300 bid and 100 asked give 200 * 100 / 400 = 50. With no orders at
            // all there is no value.
            return Put(value, (bids - asks) * 100 / (bids + asks), bids + asks != 0);
        }
        case kFieldFastChange:
            return Put(value, q.fastChange, true);
        case kFieldInterestChange:
            // Each side becomes a double before the subtraction, so a fall from 1000 to 900 gives
            // -100 whatever the stored integer type.
            return Put(value, static_cast<double>(q.openInterest) - static_cast<double>(q.prevOpenInterest),
                       FuturesLikeMarket(market));
        default:
            return std::nullopt;
    }
}

// The finance record's figures, alone or against the price; the contribution to the index.
std::optional<int32_t> FinanceField(const FieldSource& c, int32_t field) {
    const FinanceRecord* fin = c.fin;
    const QuoteRecord& q = c.q;
    double* value = c.value;
    // Worked out even when both prices are missing, so every use below tests qCloseMissing first.
    const double qClose = c.qClose / c.scale;
    switch (field) {
        case kFieldTurnover:
            // Shares are stored in ten-thousands, so multiplying by 100 makes the quotient a
            // percentage of single shares: volume 1000000 against a stored 5000 gives 2.
            return Put(value, fin ? q.totalVolume / (fin->circulatingShares * 100.0) : 0,
                       fin && fin->circulatingShares != 0);
        case kFieldPriceEarnings:
            // Zero or negative earnings give no ratio, and price to book treats net assets the
            // same way.
            return Put(value, fin ? qClose / fin->expectedEarningsPerShare : 0,
                       fin && !c.qCloseMissing && fin->expectedEarningsPerShare > 0);
        case 46:
            return fin ? Put(value, fin->netAssetsPerShare, true) : 0;
        case 47:
            return fin ? Put(value, fin->earningsPerShare, true) : 0;
        case 48:
            return fin ? Put(value, fin->expectedEarningsPerShare, true) : 0;
        case 49:
            return fin ? Put(value, fin->netProfit * 10000.0, true) : 0;
        case 50:
            return fin ? Put(value, fin->totalShares * 10000.0, true) : 0;
        case 51:
            return fin ? Put(value, fin->circulatingShares * 10000.0, true) : 0;
        case 52:
            return fin ? Put(value, fin->totalAssets * 10000.0, true) : 0;
        case 53:
            return fin ? Put(value, fin->totalLiabilities * 10000.0, true) : 0;
        case 54:
            return fin && !c.qCloseMissing ? Put(value, qClose * fin->circulatingShares * 10000.0, true) : 0;
        case 55:
            return fin && !c.qCloseMissing ? Put(value, qClose * fin->totalShares * 10000.0, true) : 0;
        case 56:
            return fin && !c.qCloseMissing && fin->netAssetsPerShare > 0
                       ? Put(value, qClose / fin->netAssetsPerShare, true)
                       : 0;
        case 57:
            // The weight is stored as a fraction: 0.035 shows as 3.5.
            return fin && fin->indexWeight > 0 ? Put(value, fin->indexWeight * 100.0, true) : 0;
        case 58: {
            if (!fin || q.last == 0 || q.prevClose == 0 || fin->indexWeight == 0 || c.prevClose == 0) return 0;
            auto* rows = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
            // Row 3 of this data center supplies the index whose points the contribution is
            // measured in.
            NAMEITEM* indexItem = rows ? rows->GetNameItem(3) : nullptr;
            if (!indexItem) return 0;
            int32_t indexBase = V(GetBasePrice(indexItem));
            if (indexBase == 0) return 0;
            // The contract's relative move times its weight times the index's reference level, in
            // index points. From 10.00 to 10.20 with weight 0.05 and an index at 3000 gives 0.02 *
            // 0.05 * 3000 = 3.
            return Put(value,
                       (c.last - static_cast<double>(c.prevClose)) / c.prevClose * fin->indexWeight * indexBase /
                           Scale(indexItem),
                       true);
        }
        default:
            return std::nullopt;
    }
}

// The bond's figures: yield and its change in basis points, accrued interest, dirty price, and the treasury
// future's net basis and carry yield columns.
std::optional<int32_t> BondField(const FieldSource& c, int32_t field) {
    const QuoteRecord& q = c.q;
    double* value = c.value;
    switch (field) {
        case kFieldYield:
        case 65: {
            const bool treasuryFuture = c.market->info.varieties[c.variety].kind == kTreasuryFutureKind;
            const int32_t qBase = q.last != 0 ? c.last : c.base;
            // A treasury future needs neither a bond record nor a price to get past this test; a
            // bond needs both.
            if (!treasuryFuture && (c.noBond || (q.last == 0 && GetBasePrice(c.item) == 0))) return 0;
            // An all-zero record gives the reference something to bind to when the market has no
            // bond table.
            static const BondInfoRecord kNoBond = {};
            const BondInfoRecord& record = c.bond ? *c.bond : kNoBond;
            double at = YieldAt(record, treasuryFuture, qBase / c.scale);
            if (field == kFieldYield) return Put(value, at * 100, true);
            // A yield of 0.0312 against 0.0310 at the reference price is 2 basis points. Without a
            // trade both sides use the reference, so the change is 0.
            return Put(value, (at - YieldAt(record, treasuryFuture, c.base / c.scale)) * 10000, true);
        }
        case 63:
            return c.noBond ? 0 : Put(value, c.bond->accruedInterest, true);
        case 64: {
            if (c.noBond || (q.last == 0 && GetBasePrice(c.item) == 0)) return 0;
            // The price is scaled before the interest is added, as accrued interest is already in
            // real units: 101.20 + 0.85 = 102.05.
            return Put(value, (q.last != 0 ? c.last : c.base) / c.scale + c.bond->accruedInterest, true);
        }
        case 66:
        case 67:
        case 68:
        case 69:
        case 70:
        case 71:
        case 72:
        case 73: {
            if (c.noBond) return 0;
            const double x = TfColumnFigure(field, c.market, c.contract.index, c.item, q, *c.bond);
            // 0.0 is how TfColumnFigure reports failure, so it becomes no value here.
            return Put(value, x, x != 0.0);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

int32_t GetStockFieldValue(STKPTR contract, int32_t field, double* value) {
    if (!value || field < 0 || field >= kQuoteFieldCount) return 0;
    NAMEITEM* item = GetNameItem(contract);
    TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    // This one range check covers the finance, bond, bond value and recent trade rows too, which
    // are all read with the same index.
    if (!market || !market->quotes || contract.index >= market->instrumentCount) return 0;
    const QuoteRecord& q = market->quotes[contract.index];
    const BondInfoRecord* bond = market->bondInfo ? &market->bondInfo[contract.index] : nullptr;
    const int32_t last = V(q.last), base = V(GetBasePrice(item)), prevClose = V(q.prevClose);
    const int variety = item->variety;

    // Without a last price the change would show the whole reference as a loss, so no value is
    // given.
    if (last == 0 && (field == kFieldChange || field == kFieldChangePercent)) return 0;
    // Must come before the groups, which divide by base unchecked.
    if (base == 0 && (field == kFieldChangePercent || field == kFieldAmplitude || field == kFieldRelativeStrength)) {
        *value = 0.0;
        return 0;
    }
    // The values are matched to the members by position, so a member added to or moved in
    // FieldSource must be added or moved here as well.
    const FieldSource source{contract,
                             item,
                             market,
                             q,
                             market->finance ? &market->finance[contract.index] : nullptr,
                             bond,
                             !bond || bond->code[0] == '\0',
                             Scale(item),
                             last,
                             base,
                             prevClose,
                             variety,
                             market->IsStockMarket() && market->IsIndexVariety(variety),
                             q.last != 0 ? last : prevClose,
                             q.last == 0 && q.prevClose == 0,
                             value};
    // An answer of 0 also ends the search, since the optional is tested for holding something and
    // not for its number.
    for (auto group : {QuoteField, DerivedField, FinanceField, BondField})
        if (const auto answer = group(source, field)) return *answer;
    if (field >= 74 && field <= 87) return OptionField(field, contract, item, value);
    // Reached by fields with no single number here, such as the name, the code and the paired bid
    // and ask.
    return 0;
}
