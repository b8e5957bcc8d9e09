// The quote panel's figures: one formatter over the contract's quote, finance, bond and agent data.
#include "charts/quote_panel_items.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/calc_center.h"
#include "core/color_scheme.h"
#include "core/common_calculator.h"
#include "core/price_change.h"
#include "core/price_text.h"
#include "core/string_helpers.h"
#include "core/text_case.h"
#include "marketdata/base_price.h"
#include "marketdata/bond_figures.h"
#include "marketdata/bond_records.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_ids.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "views/quote_fields.h"

namespace {

// Turns one numbered item of the quote panel into text and a colour index, and supplies its label.
// FormatQuotePanelItem writes "---" first, has Load gather the contract's records into a Figures,
// and passes the item to the formatter of its group; a rule that finds no data simply returns and
// leaves the "---" in place. Item codes are the index plus one, so this table is read by index
// while the switches use codes. Prices stay raw integers until they are printed, when they are
// divided by the scale and multiplied by the conversion factor. QuotePanelItemLabel replaces some
// of these default labels according to the variety and market kind.
const char* const kDefaultLabels[kQuotePanelItems] = {
    "最新", "均价", "涨跌", "昨结", "幅度", "开盘", "总手", "最高", "现手", "最低", "金额", "量比", "外盘",
    "内盘", "委比", "委差", "买一", "买二", "买三", "买四", "买五", "",     "",     "",     "",     "",
    "卖一", "卖二", "卖三", "卖四", "卖五", "",     "",     "",     "",     "",     "涨停", "跌停", "买均",
    "卖均", "",     "",     "昨收", "市盈", "市净", "换手", "均价", "利率", "利息", "全价", "±BP",  "金额",
};

int32_t Value(int32_t v) {
    static const CommonCalculator calculator;
    // Callers treat a result of 0 as a missing price, so raw quote fields go through here before
    // they are tested or divided.
    return calculator.ValueOrZero(v);
}

// The contract's data as the formatter reads it.
struct Figures {
    // The pointers are borrowed from the market tables and a Figures lives for one call. After
    // Load returns true, market, item and quote are set, while finance, bond and trend may still
    // be null and must be tested before use.
    const TMarketData* market = nullptr;
    const NAMEITEM* item = nullptr;
    const QuoteRecord* quote = nullptr;
    const FinanceRecord* finance = nullptr;
    const BondInfoRecord* bond = nullptr;
    const CDataAgent* trend = nullptr;
    // A raw price divided by scale is the display price; with 1000, a raw 12345 is 12.345.
    double scale = 1000;
    double unit = 1;
    double factor = 1.0;
    int decimals = 0;
    // The base price is raw like the quote's fields, so it can be compared with them directly.
    int32_t base = 0;
    int marketKind = 0;
    int varietyKind = 0;
    bool index = false;
};

bool Load(const QuotePanelContext& context, Figures& f) {
    f.item = GetNameItem(context.contract);
    if (!f.item) return false;
    f.market = GetMarket(context.contract.market);
    // The index is checked against the instrument count before it is used on the quote, finance
    // and bond arrays below.
    if (!f.market || !f.market->quotes || context.contract.index >= f.market->instrumentCount) return false;
    f.quote = &f.market->quotes[context.contract.index];
    f.finance = f.market->finance ? &f.market->finance[context.contract.index] : nullptr;
    f.bond = f.market->bondInfo ? &f.market->bondInfo[context.contract.index] : nullptr;
    // A bond record with an empty code is an unused slot, so the formatters see no bond at all.
    if (f.bond && f.bond->code[0] == 0) f.bond = nullptr;
    // A negative agent number means that the panel has no trend data; the items that need it then
    // show 0 or stay "---".
    f.trend = context.trendAgent >= 0 ? GetDataAgent(context.trendAgent) : nullptr;
    f.scale = PriceScaleOf(f.item);
    f.unit = VolumeUnitOf(f.item);
    // A factor that is not a finite number would print "nan" or "inf" in every price.
    f.factor = context.conversionOn && std::isfinite(context.conversionFactor) ? context.conversionFactor : 1.0;
    f.decimals = context.conversionOn ? context.conversionDecimals : f.item->decimals;
    f.base = GetBasePrice(f.item);
    f.marketKind = f.market->info.kind;
    f.varietyKind = VarietyKindOf(context.contract);
    f.index = f.market->IsIndexVariety(f.item->variety);
    return true;
}

// The format must take exactly one double. The array is passed by reference so that sizeof gives
// its real size and long text is cut instead of overrunning.
void Put(char (&text)[kQuoteFieldText], const char* format, double value) {
    snprintf(text, sizeof text, format, value);
}

void PutPrice(char (&text)[kQuoteFieldText], double price, int decimals) {
    FormatPriceText(text, sizeof text, price, decimals);
}

// Raw price, "---" when missing, in the colour of the price against the base price.
void PriceRule(const Figures& f, int32_t raw, char (&text)[kQuoteFieldText], int& colour) {
    raw = Value(raw);
    // Returning here keeps the "---" and neutral colour that FormatQuotePanelItem has set.
    if (raw == 0) return;
    PutPrice(text, raw * f.factor / f.scale, f.decimals);
    // Both prices are raw, so the conversion factor cannot change the colour.
    colour = UpDownColorIndex(raw, f.base);
}

// A volume in hands (trading units), in the neutral colour.
void HandsRule(const Figures& f, double volume, char (&text)[kQuoteFieldText], int& colour) {
    Put(text, "%.0f", volume / f.unit);
    colour = kColorDottedGrid;
}

// A volume of zero is a real figure and shows as "0", unlike a price of zero, which counts as
// missing.
void VolumeRule(const Figures& f, double volume, char (&text)[kQuoteFieldText], int& colour) {
    if (volume == 0) {
        snprintf(text, sizeof text, "0");
        colour = kColorUnchanged;
        return;
    }
    HandsRule(f, volume, text, colour);
}

// The traded amount in units; "---" when none.
void AmountRule(const QuoteRecord& q, char (&text)[kQuoteFieldText], int& colour) {
    if (q.amount == 0) return;
    FormatAmountInUnits(q.amount, text, sizeof text);
    colour = kColorDottedGrid;
}

// True only in the three markets listed, for codes beginning with 0401, and when the raw
// settlement is not a multiple of 100: 123456 qualifies, 123400 does not. A missing settlement is
// 0 and gives false. Both the label and the number format of item 2 depend on this.
bool IsDeliveryEstimate(const Figures& f) {
    const int id = f.market->marketId;
    if (id != kMarketIdFinancialFutures && id != kMarketIdFinancialFuturesSecond && id != kMarketIdIndexFuturesSecond)
        return false;
    if (strncmp(f.item->code, "0401", 4) != 0) return false;
    return Value(f.quote->settlement) % 100 != 0;
}

// The average of item 2 in display units, before the factor.
double AveragePrice(const Figures& f) {
    const QuoteRecord& q = *f.quote;
    switch (f.marketKind) {
        case kMarketFutures:
        case kMarketSpot: {
            int32_t raw = Value(q.settlement);
            // The settlement price comes first, and the average price stands in while there is
            // none.
            if (raw == 0) raw = Value(q.averagePrice);
            return raw / f.scale;
        }
        case kMarketStocks:
        case kMarketHongKong:
            return ScaleRatioToReference(q.totalVolume, q.amount, Value(q.last) / f.scale);
        default:
            // Other market kinds have the average computed by the trend agent; without one, the 0
            // makes AverageItem leave the "---".
            return f.trend ? f.trend->GetAveragePrice(static_cast<unsigned>(f.scale)) : 0;
    }
}

void AverageItem(const Figures& f, char (&text)[kQuoteFieldText], int& colour) {
    // With no last price there is no average to show, even if older figures are still in the
    // quote.
    if (Value(f.quote->last) == 0) return;
    const double average = AveragePrice(f) * f.factor;
    // A zero, infinite or NaN average must stop here, before it is printed or cast to an integer
    // for the colour.
    if (average == 0 || !std::isfinite(average)) return;
    if (IsDeliveryEstimate(f))
        Put(text, "%.2f", average);
    else
        PutPrice(text, average, f.decimals);
    colour = UpDownColorIndex(static_cast<int32_t>(average * f.scale), f.base);
}

// Yield in percent at a raw price (0: none), as item 48 computes it.
bool YieldAt(const Figures& f, int32_t raw, double& yield) {
    if (f.varietyKind == 102) {
        // A treasury future is priced against its notional bond, which needs no record of its own.
        BondInfoRecord none{};
        yield = TreasuryFutureYield(f.bond ? *f.bond : none, raw / f.scale);
        return true;
    }
    // Other varieties need both a bond record and a price; false tells the caller to leave the
    // item as it is.
    if (!f.bond || raw == 0) return false;
    yield = BondYieldToMaturity(*f.bond, raw / f.scale);
    return true;
}

// Before the first deal the base price stands in for the last one, so bond figures can already be
// shown. The result is still 0 when both are missing.
int32_t LastOrBase(const Figures& f) {
    const int32_t last = Value(f.quote->last);
    return last != 0 ? last : f.base;
}

void BookSums(const Figures& f, double& bids, double& asks) {
    bids = asks = 0;
    // An index has no book, so both sums stay 0: item 15 then shows "---" and item 16 shows "0".
    if (f.index) return;
    for (int i = 0; i < 5; ++i) {
        bids += f.quote->bid[i].volume;
        asks += f.quote->ask[i].volume;
    }
}

void ShareRatio(const Figures& f, bool netAssets, char (&text)[kQuoteFieldText], int& colour) {
    if (!f.finance) return;
    int32_t p = Value(f.quote->last);
    // The previous close is used here, not the base price as in LastOrBase.
    if (p == 0) p = Value(f.quote->prevClose);
    const double per = netAssets ? f.finance->netAssetsPerShare : f.finance->earningsPerShare;
    // Written as a negated comparison so that NaN is refused along with zero and negative figures;
    // a loss per share therefore shows "---".
    if (p == 0 || !(per > 0)) return;
    // A raw 12000 with a scale of 1000 and 0.6 per share gives 20.00.
    Put(text, "%.2f", p / f.scale / per);
    colour = kColorDottedGrid;
}

}  // namespace

// Callers divide by this, so it must not be 0: a missing item or a zero divisor gives 1000.
uint32_t PriceScaleOf(const NAMEITEM* item) {
    return item && item->divisor ? item->divisor : 1000;
}

// This is a divisor too, so a missing item or a zero unit counts as 1.
double VolumeUnitOf(const NAMEITEM* item) {
    return item && item->volumeUnit ? item->volumeUnit : 1;
}

// An unknown contract, market or variety gives -1, which matches none of the kinds tested in these
// files, so callers need no check of their own.
int VarietyKindOf(const STKPTR& contract) {
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (!market) return -1;
    const VARIETYINFO* variety = market->GetVariety(item);
    return variety ? variety->kind : -1;
}

int MarketKindOf(const STKPTR& contract) {
    const TMarketData* market = GetNameItem(contract) ? GetMarket(contract.market) : nullptr;
    return market ? market->info.kind : -1;
}

// The range includes both ends, and the -1 of an unknown contract falls outside it.
bool IsFuturesOptionKind(const STKPTR& contract) {
    const int kind = VarietyKindOf(contract);
    return kind >= 110 && kind <= 112;
}

bool IsStockOptionKind(const STKPTR& contract) {
    return VarietyKindOf(contract) == 211;
}

void FormatAmountInUnits(double amount, char* text, size_t size) {
    // The largest unit is tested first, since an amount of 2e12 would pass the smaller limits too.
    // 250000000 prints as 2.50亿, while negative amounts fail every test and are printed in full.
    if (amount >= 1e12)
        snprintf(text, size, "%.2f万亿", amount * 1e-12);
    else if (amount >= 1e8)
        snprintf(text, size, "%.2f亿", amount * 1e-8);
    else if (amount >= 1e4)
        snprintf(text, size, "%.2f万", amount * 1e-4);
    else
        snprintf(text, size, "%.2f", amount);
}

// Takes the 1-based code, not the item index. Ask prices give 1, bid prices 2, other panel figures
// 3 and codes 39 and 40 give 4. The volumes of the book, 22 to 26 and 32 to 36, fall through to 0,
// as do 41 and 42.
int QuoteFieldCategory(int code) {
    if (code >= 27 && code <= 31) return 1;
    if (code >= 17 && code <= 21) return 2;
    if (code == 39 || code == 40) return 4;
    if ((code >= 1 && code <= 16) || code == 37 || code == 38 || (code >= 43 && code <= 52)) return 3;
    return 0;
}

const char* QuotePanelItemLabel(const STKPTR& contract, int index) {
    if (index < 0 || index >= kQuotePanelItems) return "";
    const int code = index + 1;
    // This kind is tested before the market kind so that its labels win; codes it does not rename
    // go on to the rules below.
    if (VarietyKindOf(contract) == 204) {
        switch (code) {
            case 1:
                return "现价";
            case 4:
                return "前均";
            case 7:
                return "总量";
            case 9:
                return "现量";
            case 11:
                return "订货量";
            case 12:
                return "订货差";
            default:
                break;
        }
    }
    const int kind = MarketKindOf(contract);
    if (code == 2 && kind == kMarketFutures) {
        Figures f;
        // The label depends on the live settlement price, so the quote has to be loaded here as
        // well. If loading fails, the plain label is used.
        if (Load(QuotePanelContext{contract}, f) && IsDeliveryEstimate(f)) return "交割(估)";
        return "结算";
    }
    if (kind == kMarketFutures || kind == kMarketForeignFutures) {
        if (code == 11) return "持仓";
        if (code == 12) return "仓差";
    }
    return kDefaultLabels[index];
}

namespace {

// Items 1 to 10: the prices and the change.
void FormatPriceItem(const Figures& f, int code, char (&text)[kQuoteFieldText], int& colour) {
    const QuoteRecord& q = *f.quote;
    const int32_t last = Value(q.last);
    switch (code) {
        case 1:
            return PriceRule(f, q.last, text, colour);
        case 2:
            return AverageItem(f, text, colour);
        case 3:
            // Without a last price the change would come out as the whole base price with a minus
            // sign, so it stays "---".
            if (last == 0) return;
            PutPrice(text, PriceChange(last, f.base) * f.factor / f.scale, f.decimals);
            colour = UpDownColorIndex(last, f.base);
            return;
        case 4:
            return PriceRule(f, q.prevSettlement, text, colour);
        case 5:
            // The percentage is taken of the base price, so a base of 0 has to be ruled out as
            // well.
            if (last == 0 || f.base == 0) return;
            Put(text, "%.2f%%", PriceChangePercent(last, f.base));
            colour = UpDownColorIndex(last, f.base);
            return;
        case 6:
            return PriceRule(f, q.open, text, colour);
        case 7:
            return VolumeRule(f, q.totalVolume, text, colour);
        case 8:
            return PriceRule(f, q.high, text, colour);
        case 9:
            return VolumeRule(f, q.currentVolume, text, colour);
        case 10:
            return PriceRule(f, q.low, text, colour);
        default:
            return;
    }
}

// Items 11 to 16: amount or open interest, volume ratio or its change, the outer and inner volume and the
// book's balance.
void FormatActivityItem(const QuotePanelContext& context, const Figures& f, int code, char (&text)[kQuoteFieldText],
                        int& colour) {
    const QuoteRecord& q = *f.quote;
    // These three market kinds show open interest and its change where the others show the amount
    // and the volume ratio.
    const bool futuresLike =
        f.marketKind == kMarketFutures || f.marketKind == kMarketSpot || f.marketKind == kMarketForeignFutures;
    switch (code) {
        case 11:
            if (futuresLike) {
                // Open interest and its change in hands, as the board shows them.
                if (q.openInterest == 0) return;
                return HandsRule(f, q.openInterest, text, colour);
            }
            return AmountRule(q, text, colour);
        case 12: {
            double value = 0;
            if (futuresLike) {
                // A field that cannot be worked out leaves the "---" in place, whereas a change of
                // exactly 0 is printed as 0.
                if (!GetStockFieldValue(context.contract, kFieldInterestChange, &value)) return;
                HandsRule(f, value, text, colour);
            } else {
                if (!GetStockFieldValue(context.contract, kFieldVolumeRatio, &value)) return;
                Put(text, "%.2f", value);
                colour = kColorUnchanged;
            }
            return;
        }
        case 13:
        case 14: {
            const double volume = f.trend ? (code == 13 ? f.trend->outerVolume : f.trend->innerVolume) : 0;
            // Replaces the "---" first, so a missing trend agent or an empty volume reads as 0.
            snprintf(text, sizeof text, "0");
            if (volume > 0) Put(text, "%.0f", volume / f.unit);
            colour = code == 13 ? kColorUp : kColorDown;
            return;
        }
        case 15:
        case 16: {
            double bids, asks;
            BookSums(f, bids, asks);
            if (code == 15) {
                // An empty book would divide zero by zero, so the ratio stays "---".
                if (bids + asks == 0) return;
                // Bids of 300 against asks of 100 give 200 * 100 / 400, shown as +50.00%.
                Put(text, "%+.2f%%", (bids - asks) * 100 / (bids + asks));
            } else {
                Put(text, "%.0f", (bids - asks) / f.unit);
            }
            colour = bids > asks ? kColorUp : bids < asks ? kColorDown : kColorUnchanged;
            return;
        }
        default:
            return;
    }
}

// Items 17 to 36: the book's five levels of bid and ask prices and volumes; none for an index.
void FormatBookItem(const Figures& f, int code, char (&text)[kQuoteFieldText], int& colour) {
    const QuoteRecord& q = *f.quote;
    if (f.index) return;
    const bool bid = code <= 26;
    // Each side has five price codes followed by five volume codes, and the remainder gives the
    // level for both: 24 is (24 - 17) % 5 = 2, the third bid volume, and 29 is the third ask
    // price.
    const int level = (code - (bid ? 17 : 27)) % 5;
    const QuoteLevel& l = bid ? q.bid[level] : q.ask[level];
    if ((code >= 17 && code <= 21) || (code >= 27 && code <= 31)) return PriceRule(f, l.price, text, colour);
    HandsRule(f, l.volume, text, colour);
}

// Items 48 to 51: the bond's yield, accrued interest, full price and yield change in basis points.
void FormatBondItem(const Figures& f, int code, char (&text)[kQuoteFieldText], int& colour) {
    switch (code) {
        case 48: {
            double yield;
            if (!YieldAt(f, LastOrBase(f), yield)) return;
            Put(text, "%.4f", yield);
            colour = kColorDottedGrid;
            return;
        }
        case 49:
            if (!f.bond) return;
            Put(text, "%.2f", f.bond->accruedInterest * f.factor);
            colour = kColorDottedGrid;
            return;
        case 50: {
            const int32_t p = LastOrBase(f);
            if (!f.bond || p == 0) return;
            PutPrice(text, p * f.factor / f.scale + f.bond->accruedInterest, f.decimals);
            colour = kColorDottedGrid;
            return;
        }
        case 51: {
            double atPrice, atBase;
            // Both yields are needed. When there is no last price yet, LastOrBase returns the base
            // itself, the two yields agree and the item shows 0.000.
            if (!YieldAt(f, LastOrBase(f), atPrice) || !YieldAt(f, f.base, atBase)) return;
            // Tiny differences from the yield calculation are treated as no change, which also
            // avoids printing a signed zero.
            if (std::fabs(atPrice - atBase) < 1e-6) {
                snprintf(text, sizeof text, "0.000");
                colour = kColorUnchanged;
                return;
            }
            Put(text, "%+.3f", (atPrice - atBase) * 10000 * f.factor);
            colour = atPrice > atBase ? kColorUp : kColorDown;
            return;
        }
        default:
            return;
    }
}

// Items 37 to 52: limits, previous close, share ratios, turnover, the average, the bond's figures and the
// amount.
void FormatReferenceItem(const Figures& f, int code, char (&text)[kQuoteFieldText], int& colour) {
    const QuoteRecord& q = *f.quote;
    // The bond codes go to their own formatter before the switch, which has no cases for them.
    if (code >= 48 && code <= 51) return FormatBondItem(f, code, text, colour);
    switch (code) {
        case 37:
            return PriceRule(f, q.limitUp, text, colour);
        case 38:
            return PriceRule(f, q.limitDown, text, colour);
        case 43:
            return PriceRule(f, q.prevClose, text, colour);
        case 44:
        case 45:
            return ShareRatio(f, code == 45, text, colour);
        case 46: {
            const double shares = f.finance ? f.finance->circulatingShares : 0;
            // Missing finance data, zero and NaN all end here, before shares is used as a divisor.
            if (!(shares > 0)) return;
            Put(text, "%.2f%%", q.totalVolume / (shares * 100));
            colour = kColorDottedGrid;
            return;
        }
        case 47: {
            const bool zjs = f.marketKind == kMarketFutures && StartsWithNoCase(f.market->info.folder, "ZJS");
            // Item 2 of a futures market shows the settlement price, so for the ZJS folder this
            // item takes the trend agent's average instead. Elsewhere it is formatted like item 2.
            if (!zjs) return AverageItem(f, text, colour);
            if (!f.trend) return;
            const double average = f.trend->GetAveragePrice(static_cast<unsigned>(f.scale)) * f.factor;
            PutPrice(text, average, f.decimals);
            colour = UpDownColorIndex(static_cast<int32_t>(average * f.scale), f.base);
            return;
        }
        case 52:
            return AmountRule(q, text, colour);
        default:
            return;  // 39-42: no averages of the book are sent
    }
}

}  // namespace

void FormatQuotePanelItem(const QuotePanelContext& context, int index, char (&text)[kQuoteFieldText], int& colour) {
    // The defaults must be written before the first return, because a failed Load and every rule
    // without data rely on them.
    snprintf(text, sizeof text, "---");
    colour = kColorUnchanged;
    Figures f;
    if (index < 0 || index >= kQuotePanelItems || !Load(context, f)) return;
    const int code = index + 1;
    // Each test relies on the earlier ones having returned, so the ranges must stay in ascending
    // order.
    if (code <= 10) return FormatPriceItem(f, code, text, colour);
    if (code <= 16) return FormatActivityItem(context, f, code, text, colour);
    if (code <= 36) return FormatBookItem(f, code, text, colour);
    FormatReferenceItem(f, code, text, colour);
}
