// The look of the T-board's quote cells.
#include "options/tboard_cells.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "analytics/options_calculator.h"
#include "core/color_scheme.h"
#include "core/packed_date_time.h"
#include "core/refer_mgr.h"
#include "marketdata/base_price.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "views/quote_fields.h"

namespace {

// Works out how each T-board cell looks (text, colours, fill and font) without drawing it.
// SideCellLook gathers a contract's name item, market, quote and field value into a SideCell and
// offers it to the Side functions in turn; the first that knows the field returns true and writes
// over the fill that SideCellFill chose and the "---" set beforehand. HeaderItems builds label and
// value pairs for the underlying with the same formatting helpers. Flashing is read from the
// TBoardFlash passed in, and these functions keep no state between calls.
std::string Format(const char* format, double v) {
    char text[64];
    snprintf(text, sizeof text, format, v);
    return text;
}

// A figure with that many decimals, as "%.*f" writes it (the same digits and rounding); a T-board repaint writes
// some nine hundred of them, and printf's own parsing and digit generation were a tenth of the repaint.
std::string Fixed(double v, int decimals) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, hence the string made from the range. It fails when the
    // digits do not fit in 64 characters, and snprintf then gives a shortened text instead.
    if (error == std::errc()) return std::string(text, end);
    snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The item's own decimals decide the length: 0.05 reads 0.0500 for an item with four of them.
std::string PriceText(const NAMEITEM& item, double v) {
    return Fixed(v, int(item.decimals));
}

// Up above the reference, down below, unchanged when equal or without a price.
ColorSlot PriceColor(int32_t price, int32_t reference) {
    if (price == 0 || price == reference) return kColorUnchanged;
    return price > reference ? kColorUp : kColorDown;
}

// A price's colour while it flashes without the highlight background.
ColorSlot Flashed(ColorSlot color) {
    return color == kColorUp ? kColorChangedUp : color == kColorDown ? kColorChangedDown : kColorChangedUnchanged;
}

std::string DateText(bool ok, const PackedDateTime& d) {
    // A zero date counts as missing even when the lookup succeeded. Otherwise the fields are
    // zero-padded, so 28 June 2024 gives 20240628.
    if (!ok || d.Value() == 0) return "---";
    char text[16];
    snprintf(text, sizeof text, "%04d%02d%02d", int(d.year), int(d.month), int(d.day));
    return text;
}

}  // namespace

std::string LargeAmountText(double v) {
    // The unit is chosen by size alone, so negative amounts keep their sign: -25000 gives -2.50万
    // and 123456789 gives 1.23亿. The choice comes before rounding, so 99999999 still reads
    // 10000.00万.
    const double a = std::fabs(v);
    if (a >= 1e12) return Fixed(v * 1e-12, 2) + "万亿";
    if (a >= 1e8) return Fixed(v * 1e-8, 2) + "亿";
    if (a >= 1e4) return Fixed(v * 1e-4, 2) + "万";
    return Fixed(v, 2);
}

TBoardCellLook SideCellFill(const STKPTR& contract, const TBoardCellState& s) {
    TBoardCellLook look;
    const OptionsCalculator* calc = GetOptionsCalculator();
    int32_t moneyness = 0;
    // The selection colour wins over moneyness, but only when bit 1 of rowStyle is set; without it
    // the focus row keeps its moneyness colour. With no calculator or no moneyness the look's
    // default fill stays.
    if (s.focusRow && (s.rowStyle & 1)) {
        look.fill = kColorSelectedRow;
        if (s.current) look.tint = 50;
    } else if (calc && calc->GetMoneyness(contract, moneyness)) {
        look.fill = moneyness > 0 ? kColorInTheMoney : moneyness < 0 ? kColorOutOfTheMoney : kColorAtTheMoney;
    }
    return look;
}

namespace {

// What a side cell is read from: its field, record, contract and quote, and the field's value when it has one.
struct SideCell {
    int id;
    // The reference members point at objects of the SideCellLook call that builds this struct, so
    // a SideCell must not be kept beyond that call.
    BLKSTKPTR& record;
    const TBoardFlash& flash;
    const TBoardCellState& s;
    const STKPTR& contract;
    const NAMEITEM& item;
    TMarketData& market;
    const QuoteRecord& q;
    // Divisor for volumes and counts; SideCellLook puts 1.0 here when the item has no volume unit,
    // so dividing by it is defined.
    double unit;
    // The base price as a raw integer, compared with the quote's raw prices and not with the
    // scaled value v.
    int32_t reference;
    bool has;
    // Holds a value only when has is true.
    double v;
};

// The row number, name and code.
bool SideIdentity(const SideCell& c, TBoardCellLook& look) {
    switch (c.id) {
        case kFieldSerial:
            look.text = std::to_string(c.s.gridRow);
            look.color = kColorSerialText;
            return true;
        case kFieldName:
            look.text = c.item.name;
            look.color = kColorBoardNameText;
            look.font = TBoardCellLook::Font::Name;
            return true;
        case kFieldCode: {
            // A market's extra code replaces the item's code when there is one for this index.
            // strnlen stops at 21 characters, so the entry need not end in a zero.
            const TMarketData& market = c.market;
            const int index = c.contract.index;
            look.text = market.extraCodes && index < market.instrumentCount && market.extraCodes[index][0]
                            ? std::string(market.extraCodes[index], strnlen(market.extraCodes[index], 21))
                            : std::string(c.item.code);
            look.color = kColorBoardNameText;
            return true;
        }
        default:
            return false;
    }
}

// The prices of the day: a price on its limit stands out and does not flash; the last price and the best prices
// flash when they change.
void SideDayPrice(const SideCell& c, TBoardCellLook& look) {
    const int id = c.id;
    const QuoteRecord& q = c.q;
    // A price of 0 means there is none and keeps the "---", whereas a change of 0 is a real value
    // and is shown.
    if (c.has) {
        if (id == kFieldChangePercent)
            look.text = Fixed(c.v, 2);
        else if (c.v != 0 || id == kFieldChange)
            look.text = PriceText(c.item, c.v);
    }
    // Last, change and change percent all keep q.last here, so the two change columns take their
    // colour from the last price against the reference, not from their own value.
    int32_t raw = q.last;
    if (id == kFieldOpen) raw = q.open;
    if (id == kFieldHigh) raw = q.high;
    if (id == kFieldLow) raw = q.low;
    if (id == kFieldBid) raw = q.bid[0].price;
    if (id == kFieldAsk) raw = q.ask[0].price;
    if (id == kFieldAveragePrice) raw = q.averagePrice;
    if (raw != 0) look.color = PriceColor(raw, c.reference);
    if ((c.s.rowStyle & 4) && raw != 0 && (id == kFieldHigh || id == kFieldLow || id == kFieldLast)) {
        std::optional<ColorSlot> limit;
        // The high is compared only with the upper limit and the low only with the lower one; the
        // last price can match either.
        if ((id == kFieldLast || id == kFieldHigh) && raw == q.limitUp) limit = kColorUp;
        if ((id == kFieldLast || id == kFieldLow) && raw == q.limitDown) limit = kColorDown;
        if (limit) {
            look.fill = *limit;
            // The tint of the current cell, set by SideCellFill, is dropped so that the limit
            // colour shows unchanged.
            look.tint = 0;
            look.color = kColorHighlightText;
            return;
        }
    }
    if ((id == kFieldLast || id == kFieldBid || id == kFieldAsk) && c.flash.IsFieldFlashing(id, c.record)) {
        // The last price always flashes with the highlight background. Bid and ask do so only with
        // invertDisplay and otherwise change just their text colour.
        if (c.s.invertDisplay || id == kFieldLast) {
            look.fill = kColorChangedBackground;
            look.tint = 0;
            look.color = kColorHighlightText;
        } else {
            look.color = Flashed(look.color);
        }
    }
}

}  // namespace

std::string StrikeText(int32_t key, const BLKSTKPTR& call, bool callPresent, const BLKSTKPTR& put, bool putPresent,
                       const NAMEITEM& underlying) {
    // Call and put of a row share the strike, so either contract can supply the divisor, the call
    // being preferred.
    const NAMEITEM* option = GetNameItem(SideContract(callPresent ? call : put));
    if (!option || !(callPresent || putPresent)) return "";
    // The scale comes from the option but the decimals from the underlying: key 3500000 with
    // divisor 1000 and two decimals reads 3500.00. A divisor of 0 counts as 1000.
    const double scale = option->divisor ? double(option->divisor) : 1000.0;
    return PriceText(underlying, key / scale);
}

namespace {

// Prices: the previous settlement and close, the day's prices, signal prices, settlement, recent trades, limits.
bool SidePrice(const SideCell& c, TBoardCellLook& look) {
    const QuoteRecord& q = c.q;
    switch (c.id) {
        case kFieldPrevSettlement:
        case kFieldPrevClose: {
            const double scale = c.item.divisor ? double(c.item.divisor) : 1000.0;
            // These two are taken straight from the quote record and scaled here, so c.has plays
            // no part; a raw 0 leaves the "---".
            const int32_t raw = c.id == kFieldPrevSettlement ? q.prevSettlement : q.prevClose;
            if (raw != 0) look.text = PriceText(c.item, raw / scale);
            return true;
        }
        case kFieldOpen:
        case kFieldHigh:
        case kFieldLow:
        case kFieldLast:
        case kFieldChange:
        case kFieldChangePercent:
        case kFieldBid:
        case kFieldAsk:
        case kFieldAveragePrice:
            SideDayPrice(c, look);
            return true;
        case kFieldLongShortBalance:
        case kFieldLongTakeProfit:
        case kFieldLongStopLoss:
        case kFieldShortCover:
        case kFieldShortStopLoss:
            if (c.has) {
                look.text = PriceText(c.item, c.v);
                look.color = PriceColor(int32_t(c.v * 1000), c.reference);
            }
            return true;
        case kFieldSettlement:
            if (c.has) look.text = PriceText(c.item, c.v);
            // Settlement is coloured against the previous settlement, not against the reference
            // the other prices use.
            look.color = PriceColor(q.settlement, q.prevSettlement);
            return true;
        case kFieldRecentTrade1:
        case kFieldRecentTrade2:
        case kFieldRecentTrade3:
        case kFieldRecentTrade4:
        case kFieldRecentTrade5:
            if (c.has) look.text = PriceText(c.item, c.v);
            // The price array is indexed by the distance from kFieldRecentTrade1, so the five
            // field ids must stay consecutive and in the array's order. Index and table are
            // checked first, because the value lookup above does not guard this access.
            if (c.market.recentTrades && c.contract.index < c.market.instrumentCount)
                look.color =
                    PriceColor(c.market.recentTrades[c.contract.index].price[c.id - kFieldRecentTrade1], c.reference);
            return true;
        case kFieldLimitUp:
        case kFieldLimitDown:
            if (c.has) look.text = PriceText(c.item, c.v);
            look.color = PriceColor(c.id == kFieldLimitUp ? q.limitUp : q.limitDown, c.reference);
            return true;
        default:
            return false;
    }
}

// Volumes, open interest and amounts; volumes flash when they change.
bool SideQuantity(const SideCell& c, TBoardCellLook& look) {
    switch (c.id) {
        case kFieldVolume:
        case kFieldCurrentVolume:
        case kFieldBidVolume:
        case kFieldAskVolume:
            // The value is divided by the item's volume unit: 250 with a unit of 10 reads 25.
            if (c.has) look.text = Fixed(c.v / c.unit, 0);
            look.color = c.id == kFieldCurrentVolume ? kColorCurrentVolume : kColorVolume;
            if (c.flash.IsFieldFlashing(c.id, c.record)) {
                // Current volume always flashes with the filled background; the other volumes only
                // with invertDisplay, and otherwise by text colour.
                if (c.s.invertDisplay || c.id == kFieldCurrentVolume) {
                    look.fill = kColorChangedBackground;
                    look.tint = 0;
                    look.color = kColorHighlightText;
                } else {
                    look.color = kColorChangedVolume;
                }
            }
            return true;
        case kFieldOpenInterest:
        case kFieldPrevOpenInterest:
            if (c.has) look.text = Fixed(c.v / c.unit, 0);
            look.color = kColorAmount;
            return true;
        case kFieldAmount:
        case kFieldInterestChange:
            if (c.has) {
                const int kind = c.market.info.kind;
                // Markets of kind 0 and 6 show these figures shortened with 万 or 亿; in the others
                // they are divided by the volume unit like a volume.
                look.text = kind == 0 || kind == 6 ? LargeAmountText(c.v) : Fixed(c.v / c.unit, 0);
            }
            look.color = kColorAmount;
            return true;
        default:
            return false;
    }
}

// Ratios, strengths, the quote time and the option's derived figures.
bool SideIndicator(const SideCell& c, TBoardCellLook& look) {
    switch (c.id) {
        case kFieldAmplitude:
        case kFieldVolumeRatio:
        case kFieldLeverage:
        case kFieldPremium:
        case kFieldHistoricalVolatility:
        case kFieldImpliedVolatility:
        case kFieldMoneyness:
        case kFieldEffectiveLeverage:
            if (c.has) look.text = Fixed(c.v, 2);
            return true;
        case kFieldRelativeStrength:
        case kFieldOrderRatio:
        case kFieldFastChange:
            if (c.has) {
                look.text = Format("%+.2f", c.v);
                // PriceColor takes 0 for a missing price, so the value is moved to lie around
                // 1000000 to be judged by its sign: 1.25 becomes 1000125 and shows up, -0.5
                // becomes 999950 and shows down, 0 equals the reference and stays unchanged.
                look.color = PriceColor(int32_t(c.v * 100 + 1000000), 1000000);
            }
            return true;
        case kFieldTime:
            if (c.has) {
                uint32_t raw;
                // The time does not come as a number: its packed 32 bits lie in the first bytes of
                // the double, so they are copied out bytewise. Converting c.v to an integer would
                // give a wrong time.
                memcpy(&raw, &c.v, sizeof raw);
                TickTime t;
                memcpy(&t, &raw, sizeof t);
                // The tick is changed from the market's clock to the display's before its parts
                // are printed.
                t = ReferMgr().MarketTickToDisplay(c.contract.market, t);
                char text[16];
                snprintf(text, sizeof text, "%02d:%02d:%02d", int(t.hour), int(t.minute), int(t.second));
                look.text = text;
            }
            look.color = kColorTimeText;
            return true;
        default:
            return false;
    }
}

// The option's terms: values, strike, dates, exercise style and ratio.
bool SideOptionTerms(const SideCell& c, TBoardCellLook& look) {
    const OptionsCalculator* calc = GetOptionsCalculator();
    switch (c.id) {
        case kFieldIntrinsicValue:
        case kFieldTimeValue:
        case kFieldStrike:
            // A value of 0 or less is not printed, so an option without intrinsic value shows
            // "---" rather than a zero price.
            if (c.has && c.v > 0) look.text = PriceText(c.item, c.v);
            return true;
        case kFieldOptionExpiry:
        case kFieldExerciseStart:
        case kFieldExerciseEnd: {
            // The date starts at 0 and ok at false, so a missing calculator or a failed lookup
            // ends as "---" in DateText.
            PackedDateTime d = PackedDateTime::FromValue(0);
            bool ok = false;
            if (calc) {
                if (c.id == kFieldOptionExpiry) ok = calc->GetExpiryDate(c.contract, d);
                if (c.id == kFieldExerciseStart) ok = calc->GetExerciseStartDate(c.contract, d);
                if (c.id == kFieldExerciseEnd) ok = calc->GetExerciseEndDate(c.contract, d);
            }
            look.text = DateText(ok, d);
            return true;
        }
        case kFieldOptionType: {
            int32_t style = -1;
            if (calc && calc->GetExerciseStyle(c.contract, style)) {
                // Any other style code leaves the "---" in place.
                if (style == 0) look.text = "欧式";
                if (style == 1) look.text = "美式";
                if (style == 2) look.text = "百慕大式";
            }
            return true;
        }
        case kFieldExerciseRatio: {
            int32_t ratio = 0;
            if (calc && calc->GetExerciseRatio(c.contract, ratio)) look.text = std::to_string(ratio);
            return true;
        }
        default:
            return false;
    }
}

// The two-value cells: bid/ask prices and bid/ask volumes, each half flashing on its own field.
bool SidePair(const SideCell& c, TBoardCellLook& look) {
    if (c.id != kFieldBidAsk && c.id != kFieldBidAskVolume) return false;
    look.pair = true;
    const int first = c.id == kFieldBidAsk ? kFieldBid : kFieldBidVolume,
              second = c.id == kFieldBidAsk ? kFieldAsk : kFieldAskVolume;
    double a = 0, b = 0;
    // The combined ids stand for two fields, so each half fetches its own value here instead of
    // using c.v. A half without a value shows a single "-", and the other half is still shown.
    const bool hasA = GetStockFieldValue(c.contract, first, &a) != 0;
    const bool hasB = GetStockFieldValue(c.contract, second, &b) != 0;
    if (c.id == kFieldBidAsk) {
        look.text = hasA ? PriceText(c.item, a) : "-";
        look.text2 = hasB ? PriceText(c.item, b) : "-";
        look.color = PriceColor(c.q.bid[0].price, c.reference);
        look.color2 = PriceColor(c.q.ask[0].price, c.reference);
        // In a pair cell, flashing changes only the text colour of the half concerned;
        // invertDisplay is not consulted, as both halves share one fill.
        if (c.flash.IsFieldFlashing(kFieldBid, c.record)) look.color = Flashed(look.color);
        if (c.flash.IsFieldFlashing(kFieldAsk, c.record)) look.color2 = Flashed(look.color2);
    } else {
        look.text = hasA ? Fixed(a / c.unit, 0) : "-";
        look.text2 = hasB ? Fixed(b / c.unit, 0) : "-";
        look.color = c.flash.IsFieldFlashing(kFieldBidVolume, c.record) ? kColorChangedVolume : kColorVolume;
        look.color2 = c.flash.IsFieldFlashing(kFieldAskVolume, c.record) ? kColorChangedVolume : kColorVolume;
    }
    return true;
}

}  // namespace

// The fill depends on the contract and the cell state but not on the field id, so a caller can
// work it out once and hand it to the other overload for several columns of a row.
TBoardCellLook SideCellLook(int id, BLKSTKPTR& record, const TBoardFlash& flash, const TBoardCellState& s) {
    return SideCellLook(id, record, flash, s, SideCellFill(SideContract(record), s));
}

TBoardCellLook SideCellLook(int id, BLKSTKPTR& record, const TBoardFlash& flash, const TBoardCellState& s,
                            const TBoardCellLook& fill) {
    const STKPTR contract = SideContract(record);
    TBoardCellLook look = fill;
    const NAMEITEM* item = GetNameItem(contract);
    TMarketData* market = GetMarket(contract.market);
    // An unknown contract or market returns just the fill, before the "---" is set.
    if (!item || !market) return look;
    const QuoteRecord* quote =
        market->quotes && contract.index < market->instrumentCount ? &market->quotes[contract.index] : nullptr;
    // An all-zero record stands in when the market has no quote for this contract, so the
    // functions can read c.q without a null check and find no price. It must outlive cell, which
    // refers to it.
    const QuoteRecord none{};
    double v = 0;
    // The id's range is tested before the lookup; an id outside it has no value but is still
    // offered to the functions below.
    const bool has = id >= 0 && id < kQuoteFieldCount && GetStockFieldValue(contract, id, &v) != 0;
    const SideCell cell{id,
                        record,
                        flash,
                        s,
                        contract,
                        *item,
                        *market,
                        quote ? *quote : none,
                        item->volumeUnit ? double(item->volumeUnit) : 1.0,
                        GetBasePrice(item),
                        has,
                        v};
    look.text = "---";
    // The order matters only if two functions claim the same id, since the first to return true
    // ends the search. An id that none of them claims keeps the "---".
    for (auto fill : {SideIdentity, SidePrice, SideQuantity, SideIndicator, SideOptionTerms, SidePair})
        if (fill(cell, look)) break;
    // Applied after the search, so it replaces whatever font was set: with zoom on, the bid and
    // ask prices and volumes of the focus row are drawn big.
    if ((id == kFieldBid || id == kFieldAsk || id == kFieldBidVolume || id == kFieldAskVolume) && s.zoom > 0 &&
        s.focusRow)
        look.font = TBoardCellLook::Font::Big;
    return look;
}

std::vector<TBoardHeaderItem> HeaderItems(const STKPTR& underlying, PackedDateTime expiry) {
    std::vector<TBoardHeaderItem> items;
    const NAMEITEM* item = GetNameItem(underlying);
    TMarketData* market = GetMarket(underlying.market);
    // Without a quote for the underlying the header is an empty list, not a row of "---".
    if (!item || !market || !market->quotes || underlying.index >= market->instrumentCount) return items;
    const QuoteRecord& q = market->quotes[underlying.index];
    std::vector<int> ids = {kFieldOptionExpiry, kFieldCode, kFieldLast, kFieldChange, kFieldChangePercent};
    // The underlying with this code shows its amount in place of volume and open interest.
    if (strcmp(item->code, "000300") == 0)
        ids.push_back(kFieldAmount);
    else
        ids.insert(ids.end(), {kFieldVolume, kFieldOpenInterest});
    const int32_t base = GetBasePrice(item);
    for (int id : ids) {
        // Before the first trade the last price gives way to the previous settlement or close. The
        // id is swapped before label and value are made, so both describe the price really shown.
        if (id == kFieldLast && q.last == 0) id = UsesSettlementPrice(item) ? kFieldPrevSettlement : kFieldPrevClose;
        TBoardHeaderItem h;
        h.id = id;
        h.label = std::string(id == kFieldOptionExpiry ? "到期日" : QuoteColumnTitles[id]) + ": ";
        double v = 0;
        const bool has = GetStockFieldValue(underlying, id, &v) != 0;
        switch (id) {
            case kFieldPrevSettlement:
            case kFieldLast:
            case kFieldChange:
            case kFieldPrevClose:
                h.value = has ? PriceText(*item, v) : "---";
                // Price, change and percent are coloured alike, by the last price against the
                // base.
                h.color = ColorSlot(UpDownColorIndex(q.last, base));
                break;
            case kFieldChangePercent:
                h.value = has ? Fixed(v, 2) : "---";
                h.color = ColorSlot(UpDownColorIndex(q.last, base));
                break;
            case kFieldVolume:
            case kFieldOpenInterest:
                h.value = has ? Fixed(v, 0) : "---";
                break;
            case kFieldAmount:
                h.value = has ? LargeAmountText(v) : "---";
                h.wide = true;
                break;
            case kFieldCode:
                h.value = market->extraCodes && market->extraCodes[underlying.index][0]
                              ? std::string(market->extraCodes[underlying.index],
                                            strnlen(market->extraCodes[underlying.index], 21))
                              : std::string(item->code);
                h.wide = true;
                break;
            case kFieldOptionExpiry:
                // The expiry comes from the caller, so the value looked up above is ignored for
                // this item; a zero date still shows "---".
                h.value = DateText(true, expiry);
                break;
            default:
                break;
        }
        items.push_back(h);
    }
    return items;
}
