// The facts box: bond and treasury-future terms, option terms and figures, and their painting as labelled rows.
#include "charts/facts_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analytics/data_center.h"
#include "analytics/options_calculator.h"
#include "analytics/options_data.h"
#include "analytics/options_data_center.h"
#include "controls/scoped_gdi.h"
#include "charts/draw_view.h"
#include "charts/quote_panel_items.h"
#include "core/calc_center.h"
#include "core/color_scheme.h"
#include "core/packed_date_time.h"
#include "marketdata/base_price.h"
#include "marketdata/bond_figures.h"
#include "marketdata/bond_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "win32/win32.h"

namespace {

// Builds lists of label/value rows for a bond or an option and paints them into the side panel's
// paint box. PaintBox1Paint picks the row set from the contract's variety, the row builders read
// the market tables and calculators, and PaintFactRows stacks the results through DrawFactRow.
// Builders return text only, so drawing never touches market data. An empty row list leaves just
// the background, an empty value leaves its label standing alone, and "-" marks an option figure
// that could not be had.
std::string Printed(const char* format, double value) {
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

// Zero and negative amounts count as unknown and give an empty cell instead of "0.00".
std::string Money(double value) {
    return value > 0 ? Printed("%.2f", value) : std::string();
}

// The date is packed as decimal yyyymmdd: 20250314 splits into 2025, 3 and 14 and prints
// "2025-03-14". Only 0 gives an empty cell; other values are printed unchecked.
std::string Ymd(int32_t date) {
    if (date == 0) return {};
    char text[32];
    snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return text;
}

// The cast gives null if the registered calculator is missing or of another type, so callers must
// test the result.
OptionsCalculator* Options() {
    return dynamic_cast<OptionsCalculator*>(CalcCenter::Instance()->GetCalculator(kOptionsCalculator));
}

// A calculator figure, or "-" when it cannot be had.
template <typename Getter>
std::string Figure(Getter get, const char* format) {
    double value = 0;
    return get(value) ? Printed(format, value) : std::string("-");
}

}  // namespace

std::vector<FactRow> BondFactRows(const STKPTR& contract, double factor) {
    std::vector<FactRow> rows;
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (!market || !market->bondInfo || !market->quotes) return rows;
    const BondInfoRecord& bond = market->bondInfo[contract.index];
    // An empty code marks a slot without a bond record, so the box gets no rows at all.
    if (bond.code[0] == '\0') return rows;
    const bool treasuryFuture = VarietyKindOf(contract) == 102;
    const int32_t last = market->quotes[contract.index].last;
    // A last price of 0 or the smallest 32-bit integer means no trade price, and the base price
    // stands in. Dividing by a double keeps the decimals: 101250 at a scale of 1000 becomes
    // 101.25. The display factor is left out here, so duration and convexity come from the
    // unconverted price.
    const double price = (last != 0 && last != static_cast<int32_t>(0x80000000u) ? last : GetBasePrice(item)) /
                         static_cast<double>(PriceScaleOf(item));
    double duration = 0, convexity = 0;
    // On failure both figures are reset, so nothing half-computed shows and both cells stay empty.
    if (!BondDurationConvexity(bond, price, treasuryFuture, duration, convexity)) duration = convexity = 0;
    rows.push_back({"修正久期", duration > 0 ? Printed("%.2f", duration) : ""});
    rows.push_back({"凸性", convexity > 0 ? Printed("%.2f", convexity) : ""});
    rows.push_back({"发行日", Ymd(bond.issueDate)});
    rows.push_back({"起息日", Ymd(bond.valueDate)});
    rows.push_back({"到期日", Ymd(bond.maturityDate)});
    rows.push_back({"期限", bond.term > 0 ? Printed("%.0f年", bond.term) : "", false});
    rows.push_back({"发行价", Money(bond.issuePrice * factor)});
    rows.push_back({"面额", Money(bond.faceValue * factor)});
    // A rate is a percentage, not money: it does not follow the price conversion.
    rows.push_back({"票面利率", Money(bond.couponRate)});
    // Stays empty for a payment kind other than 0, 1 or 2, which leaves the cell blank.
    std::string payment;
    if (bond.paymentKind == 0) payment = "贴现";
    if (bond.paymentKind == 1) payment = "到期还本付息";
    if (bond.paymentKind == 2) {
        char text[32];
        snprintf(text, sizeof text, "每年付息 %i 次", bond.couponsPerYear);
        payment = text;
    }
    rows.push_back({"付息方式", payment, false});
    rows.push_back({"利息", Money(bond.accruedInterest * factor)});
    // 0 is a real count and prints as "0"; only a negative count is blank.
    rows.push_back({"到期天数", bond.daysToMaturity >= 0 ? std::to_string(bond.daysToMaturity) : ""});
    if (!treasuryFuture && market->bondValues) {
        const BondValueRecord& value = market->bondValues[contract.index];
        for (int i = 0; i < 4; ++i) {
            char label[32];
            // The labels run TF03, TF06, TF09 and TF12 for i from 0 to 3, matching the order of
            // the conversionFactors array.
            snprintf(label, sizeof label, "TF%02d转换因子", 3 * (i + 1));
            const int32_t f = value.conversionFactors[i];
            // Factors are stored in millionths: 985000 prints as 0.985000.
            rows.push_back({label, f > 0 ? Printed("%f", f * 1e-6) : ""});
        }
    }
    return rows;
}

std::vector<FactRow> OptionFactRows(const STKPTR& contract, double factor, int year, int month, int day) {
    std::vector<FactRow> rows;
    const NAMEITEM* item = GetNameItem(contract);
    // The static_cast is not checked at run time, so the kOptionsDataCenter key and the
    // OptionsDataCenter type must stay paired.
    auto* index = static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
    const OptionsData* data = item && index ? index->FindOptionsData(contract) : nullptr;
    if (!data) return rows;
    OptionsCalculator* calc = Options();
    static const char* const kKinds[] = {"期货期权", "股票期权", "股指期权"};
    // Kinds 110 to 112 map to entries 0 to 2, so the table's order is tied to those codes; the
    // range test keeps other kinds from indexing outside it.
    rows.push_back({"类型", data->kind >= 110 && data->kind <= 112 ? kKinds[data->kind - 110] : "", false});
    static const char* const kStyles[] = {"欧式", "美式", "百慕大式"};
    rows.push_back(
        {"行权方式", data->exerciseStyle >= 0 && data->exerciseStyle <= 2 ? kStyles[data->exerciseStyle] : "", false});
    // Only the sign matters: negative is a call, positive a put, and zero leaves the cell empty.
    rows.push_back({"期权种类", data->callPut < 0 ? "认购" : data->callPut > 0 ? "认沽" : "", false});
    rows.push_back({"行权价格", data->strike >= 1 ? Printed("%.2f", data->strike * factor / PriceScaleOf(item)) : ""});
    const PackedDateTime expiry = data->expiryDate;
    const bool validExpiry = IsValidDay(expiry);
    char text[32] = "";
    if (validExpiry)
        snprintf(text, sizeof text, "%04d-%02d-%02d", int(expiry.year), int(expiry.month), int(expiry.day));
    rows.push_back({"到期日", text});
    std::string left;
    if (validExpiry) {
        const int days = DaysBetweenChecked(PackedDateTime::Make(year, month, day), expiry);
        // The expiry day itself shows 0; a negative count leaves the cell empty.
        if (days >= 0) left = std::to_string(days);
    }
    rows.push_back({"剩余天数", left});
    // Takes a pointer to a calculator getter, so one lambda serves all getters that fill a double.
    // The null test on calc comes before the call through it.
    auto figure = [&](const char* label, bool (OptionsCalculator::*get)(const STKPTR&, double&) const,
                      const char* format) {
        rows.push_back({label, calc ? Figure([&](double& v) { return (calc->*get)(contract, v); }, format) : "-"});
    };
    figure("内在价值", &OptionsCalculator::GetIntrinsicValue, "%.2f");
    figure("时间价值", &OptionsCalculator::GetTimeValue, "%.2f");
    figure("溢价率", &OptionsCalculator::GetPremiumRate, "%.2f");
    figure("杠杆比率", &OptionsCalculator::GetLeverage, "%.2f");
    int32_t ratio = 0;
    // The ratio is an integer, so it cannot go through the figure lambda, whose getters take a
    // double.
    rows.push_back({"行权比例", calc && calc->GetExerciseRatio(contract, ratio) ? std::to_string(ratio) : "-"});
    figure("历史波动率", &OptionsCalculator::GetHistoricalVolatility, "%.2f");
    figure("Delta", &OptionsCalculator::GetDelta, "%.2f");
    // Eight decimals keep small values visible: 0.00012 would print as 0.00 with two.
    figure("Gamma", &OptionsCalculator::GetGamma, "%.8f");
    figure("Rho", &OptionsCalculator::GetRho, "%.2f");
    figure("Theta", &OptionsCalculator::GetTheta, "%.2f");
    figure("Vega", &OptionsCalculator::GetVega, "%.2f");
    return rows;
}

// Draws one row and returns its bottom edge, which the caller passes as the next row's top. With
// label height 12 and value height 16 the row is 20 high, and the text band is its lowest 12
// pixels.
int TDrawView::DrawFactRow(HDC dc, int y, const char* label, const char* value, int labelHeight, int valueFont) {
    HDC measure = dc;
    const int lh = labelHeight;
    const int vh = MeasureSideText(measure, ChartFont(kFontPanelValue), "0").cy;
    const int rowHeight = std::max(lh, vh) + 4;
    const int width = PaintBox1->GetWidth();
    RECT band{3, y + rowHeight - lh, width / 2 - 3, y + rowHeight};
    SetTextColor(dc, SchemeColor(kColorPanelText));
    HGDIOBJ old = SelectObject(dc, ChartFont(kFontPanelLabel));
    DrawTextA(dc, label, -1, &band, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    if (value && *value) {
        SelectObject(dc, ChartFont(valueFont ? kFontPanelValue : kFontPanelLabel));
        // The value's band starts at a third of the width while the label's ends near half, so
        // they overlap; right alignment keeps short values clear of the label.
        band.left = width / 3 + 3;
        band.right = width - 3;
        DrawTextA(dc, value, -1, &band, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    // Puts back the font the DC came with, so no panel font stays selected after the row.
    SelectObject(dc, old);
    return y + rowHeight;
}

void TDrawView::PaintFactRows(HDC dc, const std::vector<FactRow>& rows) {
    // Measured once from a sample character, so the rows share one label height.
    const int lh = MeasureSideText(dc, ChartFont(kFontPanelLabel), "测").cy;
    int y = 0;
    for (const FactRow& row : rows) y = DrawFactRow(dc, y, row.label.c_str(), row.value.c_str(), lh, row.figureFont);
}

void TDrawView::PaintBondFacts(HDC dc) {
    PaintFactRows(dc, BondFactRows(attr.contract.Get(), priceConversionOn ? conversionFactor : 1.0));
}

void TDrawView::PaintOptionFacts(HDC dc) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    PaintFactRows(dc, OptionFactRows(attr.contract.Get(), priceConversionOn ? conversionFactor : 1.0, now.wYear,
                                     now.wMonth, now.wDay));
}

void TDrawView::PaintBox1Paint(TObject*) {
    if (!PaintBox1->GetVisible() || !PaintBox1->GetCanvas()->HandleAllocated()) return;
    HDC target = PaintBox1->GetCanvas()->GetHandle();
    // At least one pixel each way, so a collapsed box still gets a valid bitmap.
    const int width = std::max(PaintBox1->GetWidth(), 1), height = std::max(PaintBox1->GetHeight(), 1);
    HDC dc = CreateCompatibleDC(target);
    // Made from the target, not from dc: a new memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const RECT all{0, 0, width, height};
    FillSolid(dc, all, SchemeColor(kColorBackground));
    SetBkMode(dc, TRANSPARENT);
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    // The bond test comes first. A contract that fits neither branch still gets the blank
    // background copied over, which clears the previous contract's rows.
    if (market && market->IsBondVariety(item->variety))
        PaintBondFacts(dc);
    else if (market && IsFuturesOptionKind(contract))
        PaintOptionFacts(dc);
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before it is deleted, since GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
