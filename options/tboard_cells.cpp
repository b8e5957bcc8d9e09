// The look of the T-board's quote cells.
#include "options/tboard_cells.h"

#include <cmath>
#include <cstdio>
#include <cstring>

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

std::string Format(const char* format, double v) {
    char text[64];
    snprintf(text, sizeof text, format, v);
    return text;
}

std::string PriceText(const NAMEITEM& item, double v) {
    char format[16];
    snprintf(format, sizeof format, "%%.%df", int(item.decimals));
    return Format(format, v);
}

// 20 above the reference, 18 below, 19 equal or without a price.
int PriceColor(int32_t price, int32_t reference) {
    if (price == 0 || price == reference) return 19;
    return price > reference ? 20 : 18;
}

std::string DateText(bool ok, const PackedDateTime& d) {
    if (!ok || d.Value() == 0) return "---";
    char text[16];
    snprintf(text, sizeof text, "%04d%02d%02d", int(d.year), int(d.month), int(d.day));
    return text;
}

}  // namespace

std::string LargeAmountText(double v) {
    const double a = std::fabs(v);
    if (a >= 1e12) return Format("%.2f万亿", v * 1e-12);
    if (a >= 1e8) return Format("%.2f亿", v * 1e-8);
    if (a >= 1e4) return Format("%.2f万", v * 1e-4);
    return Format("%.2f", v);
}

TBoardCellLook SideCellFill(const STKPTR& contract, const TBoardCellState& s) {
    TBoardCellLook look;
    const OptionsCalculator* calc = GetOptionsCalculator();
    int32_t moneyness = 0;
    if (s.focusRow && (s.rowStyle & 1)) {
        look.fill = 63;
        if (s.current) look.tint = 50;
    } else if (calc && calc->GetMoneyness(contract, moneyness)) {
        look.fill = moneyness > 0 ? 64 : moneyness < 0 ? 66 : 65;
    }
    return look;
}

TBoardCellLook SideCellLook(int id, BLKSTKPTR& record, const TBoardFlash& flash, const TBoardCellState& s) {
    const STKPTR contract = SideContract(record);
    TBoardCellLook look = SideCellFill(contract, s);
    const OptionsCalculator* calc = GetOptionsCalculator();
    const NAMEITEM* item = GetNameItem(contract);
    TMarketData* market = GetMarket(contract.market);
    if (!item || !market) return look;
    const QuoteRecord* quote =
        market->quotes && contract.index < market->instrumentCount ? &market->quotes[contract.index] : nullptr;
    const QuoteRecord none{};
    const QuoteRecord& q = quote ? *quote : none;
    const double scale = item->divisor ? double(item->divisor) : 1000.0;
    const double unit = item->volumeUnit ? item->volumeUnit : 1;
    const int32_t reference = GetBasePrice(item);
    double v = 0;
    const bool has = id >= 0 && id < kQuoteFieldCount && GetStockFieldValue(contract, id, &v) != 0;
    look.text = "---";
    switch (id) {
        case 0:
            look.text = std::to_string(s.gridRow);
            look.color = 17;
            break;
        case 1:
            look.text = item->name;
            look.color = 46;
            look.font = TBoardCellLook::Font::Name;
            break;
        case 2:
        case 45: {
            const int32_t raw = id == 2 ? q.prevSettlement : q.prevClose;
            if (raw != 0) look.text = PriceText(*item, raw / scale);
            break;
        }
        case 3:
        case 4:
        case 5:
        case 6:
        case 10:
        case 11:
        case 25:
        case 26:
        case 60: {
            if (has) {
                if (id == 11)
                    look.text = Format("%.2f", v);
                else if (v != 0 || id == 10)
                    look.text = PriceText(*item, v);
            }
            int32_t raw = q.last;
            if (id == 3) raw = q.open;
            if (id == 4) raw = q.high;
            if (id == 5) raw = q.low;
            if (id == 25) raw = q.bid[0].price;
            if (id == 26) raw = q.ask[0].price;
            if (id == 60) raw = q.averagePrice;
            if (raw != 0) look.color = PriceColor(raw, reference);
            // A price on its limit stands out, and does not flash.
            if ((s.rowStyle & 4) && raw != 0 && (id == 4 || id == 5 || id == 6)) {
                int limit = 0;
                if ((id == 6 || id == 4) && raw == q.limitUp) limit = 20;
                if ((id == 6 || id == 5) && raw == q.limitDown) limit = 18;
                if (limit) {
                    look.fill = limit;
                    look.tint = 0;
                    look.color = 41;
                    break;
                }
            }
            if ((id == 6 || id == 25 || id == 26) && flash.IsFieldFlashing(id, record)) {
                if (s.invertDisplay || id == 6) {
                    look.fill = 24;
                    look.tint = 0;
                    look.color = 41;
                } else {
                    look.color = look.color == 20 ? 37 : look.color == 18 ? 35 : 36;
                }
            }
            break;
        }
        case 7:
        case 24:
        case 28:
        case 29:
            if (has) look.text = Format("%.0f", v / unit);
            look.color = id == 24 ? 49 : 47;
            if (flash.IsFieldFlashing(id, record)) {
                if (s.invertDisplay || id == 24) {
                    look.fill = 24;
                    look.tint = 0;
                    look.color = 41;
                } else {
                    look.color = 38;
                }
            }
            break;
        case 59:
        case 61:
            if (has) look.text = Format("%.0f", v / unit);
            look.color = 48;
            break;
        case 8:
        case 30:
            if (has) {
                const int kind = market->info.kind;
                look.text = kind == 0 || kind == 6 ? LargeAmountText(v) : Format("%.0f", v / unit);
            }
            look.color = 48;
            break;
        case 9:
            look.text =
                market->extraCodes && contract.index < market->instrumentCount && market->extraCodes[contract.index][0]
                    ? std::string(market->extraCodes[contract.index], strnlen(market->extraCodes[contract.index], 21))
                    : std::string(item->code);
            look.color = 46;
            break;
        case 12:
        case 13:
            if (has) look.text = Format("%.2f", v);
            break;
        case 14:
        case 20:
        case 21:
            if (has) {
                look.text = Format("%+.2f", v);
                look.color = PriceColor(int32_t(v * 100 + 1000000), 1000000);
            }
            break;
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
            if (has) {
                look.text = PriceText(*item, v);
                look.color = PriceColor(int32_t(v * 1000), reference);
            }
            break;
        case 27:
            if (has) look.text = PriceText(*item, v);
            look.color = PriceColor(q.settlement, q.prevSettlement);
            break;
        case 31:
            if (has) {
                uint32_t raw;
                memcpy(&raw, &v, sizeof raw);
                TickTime t;
                memcpy(&t, &raw, sizeof t);
                t = ReferMgr().MarketTickToDisplay(contract.market, t);
                char text[16];
                snprintf(text, sizeof text, "%02d:%02d:%02d", int(t.hour), int(t.minute), int(t.second));
                look.text = text;
            }
            look.color = 17;
            break;
        case 34:
        case 35:
        case 36:
        case 37:
        case 38:
            if (has) look.text = PriceText(*item, v);
            if (market->recentTrades && contract.index < market->instrumentCount)
                look.color = PriceColor(market->recentTrades[contract.index].price[id - 34], reference);
            break;
        case 39:
        case 40:
            if (has) look.text = PriceText(*item, v);
            look.color = PriceColor(id == 39 ? q.limitUp : q.limitDown, reference);
            break;
        case 74:
        case 75:
        case 81:
            if (has && v > 0) look.text = PriceText(*item, v);
            break;
        case 76:
        case 77:
        case 78: {
            PackedDateTime d = PackedDateTime::FromValue(0);
            bool ok = false;
            if (calc) {
                if (id == 76) ok = calc->GetExpiryDate(contract, d);
                if (id == 77) ok = calc->GetExerciseStartDate(contract, d);
                if (id == 78) ok = calc->GetExerciseEndDate(contract, d);
            }
            look.text = DateText(ok, d);
            break;
        }
        case 79: {
            int32_t style = -1;
            if (calc && calc->GetExerciseStyle(contract, style)) {
                if (style == 0) look.text = "欧式";
                if (style == 1) look.text = "美式";
                if (style == 2) look.text = "百慕大式";
            }
            break;
        }
        case 80: {
            int32_t ratio = 0;
            if (calc && calc->GetExerciseRatio(contract, ratio)) look.text = std::to_string(ratio);
            break;
        }
        case 82:
        case 83:
        case 84:
        case 85:
        case 86:
        case 87:
            if (has) look.text = Format("%.2f", v);
            break;
        case 32:
        case 33: {
            look.pair = true;
            const int first = id == 32 ? 25 : 28, second = id == 32 ? 26 : 29;
            double a = 0, b = 0;
            const bool hasA = GetStockFieldValue(contract, first, &a) != 0;
            const bool hasB = GetStockFieldValue(contract, second, &b) != 0;
            if (id == 32) {
                look.text = hasA ? PriceText(*item, a) : "-";
                look.text2 = hasB ? PriceText(*item, b) : "-";
                look.color = PriceColor(q.bid[0].price, reference);
                look.color2 = PriceColor(q.ask[0].price, reference);
                auto flashed = [](int c) { return c == 20 ? 37 : c == 18 ? 35 : 36; };
                if (flash.IsFieldFlashing(25, record)) look.color = flashed(look.color);
                if (flash.IsFieldFlashing(26, record)) look.color2 = flashed(look.color2);
            } else {
                look.text = hasA ? Format("%.0f", a / unit) : "-";
                look.text2 = hasB ? Format("%.0f", b / unit) : "-";
                look.color = flash.IsFieldFlashing(28, record) ? 38 : 47;
                look.color2 = flash.IsFieldFlashing(29, record) ? 38 : 47;
            }
            break;
        }
        default:
            break;
    }
    if ((id == 25 || id == 26 || id == 28 || id == 29) && s.zoom > 0 && s.focusRow)
        look.font = TBoardCellLook::Font::Big;
    return look;
}

std::vector<TBoardHeaderItem> HeaderItems(const STKPTR& underlying, PackedDateTime expiry) {
    std::vector<TBoardHeaderItem> items;
    const NAMEITEM* item = GetNameItem(underlying);
    TMarketData* market = GetMarket(underlying.market);
    if (!item || !market || !market->quotes || underlying.index >= market->instrumentCount) return items;
    const QuoteRecord& q = market->quotes[underlying.index];
    std::vector<int> ids = {76, 9, 6, 10, 11};
    if (strcmp(item->code, "000300") == 0)
        ids.push_back(8);
    else
        ids.insert(ids.end(), {7, 59});
    const int32_t base = GetBasePrice(item);
    for (int id : ids) {
        if (id == 6 && q.last == 0) id = UsesSettlementPrice(item) ? 2 : 45;
        TBoardHeaderItem h;
        h.id = id;
        h.label = std::string(id == 76 ? "到期日" : QuoteColumnTitles[id]) + ": ";
        double v = 0;
        const bool has = GetStockFieldValue(underlying, id, &v) != 0;
        switch (id) {
            case 2:
            case 6:
            case 10:
            case 45:
                h.value = has ? PriceText(*item, v) : "---";
                h.color = UpDownColorIndex(q.last, base);
                break;
            case 11:
                h.value = has ? Format("%.2f", v) : "---";
                h.color = UpDownColorIndex(q.last, base);
                break;
            case 7:
            case 59:
                h.value = has ? Format("%.0f", v) : "---";
                break;
            case 8:
                h.value = has ? LargeAmountText(v) : "---";
                h.wide = true;
                break;
            case 9:
                h.value = market->extraCodes && market->extraCodes[underlying.index][0]
                              ? std::string(market->extraCodes[underlying.index],
                                            strnlen(market->extraCodes[underlying.index], 21))
                              : std::string(item->code);
                h.wide = true;
                break;
            case 76:
                h.value = DateText(true, expiry);
                break;
            default:
                break;
        }
        items.push_back(h);
    }
    return items;
}
