// The interval statistics dialog.
#include "charts/zone_stat.h"

#include <algorithm>
#include <cstdio>

#include "charts/quote_panel_items.h"
#include "core/date_time_parts.h"
#include "core/refer_mgr.h"
#include "core/window_messages.h"
#include "marketdata/data_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "win32/winuser.h"

namespace {

// The split decides three things in Compute: whether times are printed with hours, how the first
// and last bars are searched, and which missing times are skipped.
bool IsMinuteType(int agentType) {
    return agentType < 7;
}

// One day later or earlier; false when the calendar gives no step (an invalid date).
bool StepDay(PackedDateTime& t, bool forward) {
    const uint32_t before = t.Value();
    forward ? NextDay(t) : PrevDay(t);
    return t.Value() != before;
}

// Binary search, so the bars must be sorted by ascending time. It returns the index of the bar
// with exactly this time, or -1, also when count is 0.
int FindExact(const BarRecord* bars, uint32_t count, uint32_t time) {
    const BarRecord* end = bars + count;
    const BarRecord* at =
        std::lower_bound(bars, end, time, [](const BarRecord& b, uint32_t value) { return b.time < value; });
    return at != end && at->time == time ? static_cast<int>(at - bars) : -1;
}

// The format must take exactly one double. Output beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Builds the controls, hooks up the spin buttons, adapts the labels to the market and computes the
// first result. The bars are used through the caller's pointer, so the array has to stay valid
// while the dialog is open. The start and end come in display time.
TZoneStatDlg::TZoneStatDlg(TComponent* owner, HWND chart, const STKPTR& contract, int agentType, const BarRecord* bars,
                           const uint32_t& barCount, PackedDateTime start, PackedDateTime end)
    : TForm(owner),
      chart_(chart),
      contract_(contract),
      agentType_(agentType),
      bars_(bars),
      barCount_(barCount),
      start_(start),
      end_(end) {
    SetUpDialog(this, {"ZoneStatDlg", "区间统计", 308, 308, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 12, 14, -1, -1, "起始时间"},
        {XPEdit1, "XPEdit1", 72, 10, 150, 21},
        {XPUpDown1, "XPUpDown1", 222, 10, 16, 21},
        {Label2, "Label2", 12, 40, -1, -1, "结束时间"},
        {XPEdit2, "XPEdit2", 72, 36, 150, 21},
        {XPUpDown2, "XPUpDown2", 222, 36, 16, 21},
        {Label3, "Label3", 12, 70, -1, -1, "期初价"},
        {XPPriceEdit1, "XPPriceEdit1", 72, 66, 120, 20},
        {Label4, "Label4", 12, 92, -1, -1, "最高价"},
        {XPPriceEdit2, "XPPriceEdit2", 72, 88, 120, 20},
        {Label5, "Label5", 12, 114, -1, -1, "最低价"},
        {XPPriceEdit3, "XPPriceEdit3", 72, 110, 120, 20},
        {Label6, "Label6", 12, 136, -1, -1, "期末价"},
        {XPPriceEdit4, "XPPriceEdit4", 72, 132, 120, 20},
        {Label7, "Label7", 12, 158, -1, -1, "成交量"},
        {XPPriceEdit5, "XPPriceEdit5", 72, 154, 120, 20},
        {Label8, "Label8", 12, 180, -1, -1, "成交额"},
        {XPPriceEdit6, "XPPriceEdit6", 72, 176, 120, 20},
        {Label9, "Label9", 12, 202, -1, -1, "加权均价"},
        {XPPriceEdit7, "XPPriceEdit7", 72, 198, 120, 20},
        {Label10, "Label10", 12, 224, -1, -1, "区间涨幅"},
        {XPPriceEdit8, "XPPriceEdit8", 72, 220, 120, 20},
        {Label11, "Label11", 12, 246, -1, -1, "区间振幅"},
        {XPPriceEdit9, "XPPriceEdit9", 72, 242, 120, 20},
        {Label12, "Label12", 12, 268, -1, -1, "区间换手"},
        {XPPriceEdit10, "XPPriceEdit10", 72, 264, 120, 20},
        {Label13, "Label13", 208, 70, -1, -1, "分析周期"},
        {Label14, "Label14", 208, 92, -1, -1, "共0个"},
        {Button1, "Button1", 220, 270, 76, 25, "关闭"},
    });
    // clang-format on
    for (TXPEdit* e : {XPEdit1, XPEdit2}) e->ReadOnly = true;
    for (TXPPriceEdit* e : {XPPriceEdit1, XPPriceEdit2, XPPriceEdit3, XPPriceEdit4, XPPriceEdit5, XPPriceEdit6,
                            XPPriceEdit7, XPPriceEdit8, XPPriceEdit9, XPPriceEdit10})
        e->ReadOnly = true;
    // The position rests at 0 between -1 and 1, so there is room to move in both directions. The
    // handlers refuse every change, so it stays there and the buttons act purely as step signals.
    for (TXPUpDown* u : {XPUpDown1, XPUpDown2}) {
        u->SetMin(-1);
        u->SetMax(1);
        u->SetPosition(0);
    }
    XPUpDown1->OnChangingEx = [this](TObject* s, bool& allow, short v, TUpDownDirection d) {
        XPUpDown1ChangingEx(s, allow, v, d);
    };
    XPUpDown2->OnChangingEx = [this](TObject* s, bool& allow, short v, TUpDownDirection d) {
        XPUpDown2ChangingEx(s, allow, v, d);
    };
    // 关闭 is the only button: Esc and Enter both close.
    Button1->Cancel = true;
    Button1->Default = true;
    Button1->ModalResult = mrCancel;

    const NAMEITEM* item = GetNameItem(contract_);
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s 区间统计", item ? item->name : "");
    Caption = caption;
    const TMarketData* market = GetMarket(contract_.market);
    // Turnover needs the finance table's share count, so its label and box are hidden for markets
    // without one.
    const bool finance = market && market->finance;
    Label12->Visible = finance;
    XPPriceEdit10->Visible = finance;
    const int kind = market ? market->info.kind : -1;
    // For these kinds ShowFigures fills the amount box with the change in open interest, and the
    // label has to say so.
    if (kind == kMarketFutures || kind == kMarketForeignFutures) Label8->Caption = "仓差";
    // Compute comes last because it writes into the controls and may post a message to the chart.
    DoCreate();
    Compute();
}

// Converts a time shown to the user into the market's own time, in which the bars are stamped, and
// normalises its extended hours. An unknown market uses 0 as its Friday setting.
PackedDateTime TZoneStatDlg::ToMarket(PackedDateTime display) const {
    const DateTimeParts market = ReferMgr().DisplayToMarketParts(contract_.market, DateTimeParts(display));
    const TMarketData* m = GetMarket(contract_.market);
    DateTimeParts normal;
    DateTimeParts::NormalizeExtendedHour(normal, market, m ? m->GetFridayExMinute() : 0);
    return normal.ToPacked();
}

// Shows the requested range, finds the bars it covers, stores their indexes and times, and tells
// the chart before filling in the figures. The time boxes keep the requested times even when the
// nearest bars found lie further inside.
void TZoneStatDlg::Compute() {
    const bool minutes = IsMinuteType(agentType_);
    const char* timeFormat = minutes ? "%04d-%02d-%02d %02d:%02d" : "%04d-%02d-%02d";
    char text[64];
    for (auto [edit, t] : {std::pair{XPEdit1, start_}, std::pair{XPEdit2, end_}}) {
        std::snprintf(text, sizeof text, timeFormat, int(t.year), int(t.month), int(t.day), int(t.hour), int(t.minute));
        edit->Text = text;
    }
    const PackedDateTime start = ToMarket(start_), end = ToMarket(end_);
    // Without a bar array the count is 0, so the searches below find nothing and the boxes are
    // cleared.
    const uint32_t count = bars_ ? barCount_ : 0;

    // The first bar at or after the start and the last at or before the end. A walk minute by minute visits every
    // minute, so it lands on the nearest bar within the range: found by halving. Day bars are walked day by day
    // (keeping the time of day); a calendar that gives no step ends the walk.
    PackedDateTime s = start, e = end;
    int first = -1, last = -1;
    if (minutes) {
        const BarRecord* stop = bars_ + count;
        const auto earlier = [](const BarRecord& b, uint32_t value) { return b.time < value; };
        const auto later = [](uint32_t value, const BarRecord& b) { return value < b.time; };
        // With bars at 9:31, 9:33 and 9:35 and a range of 9:32 to 9:34, this finds 9:33. The upper
        // bound below stops at 9:35, and the bar before it is again 9:33, so one bar is counted.
        const BarRecord* at = count ? std::lower_bound(bars_, stop, s.Value(), earlier) : stop;
        // A bar past the end of the range is rejected unless it matches the start exactly; a
        // reversed range that gets through this way is caught by the first > last test.
        if (at != stop && (at->time == s.Value() || at->time <= end.Value())) {
            first = static_cast<int>(at - bars_);
            s = PackedDateTime::FromValue(at->time);
        }
        const BarRecord* after = count ? std::upper_bound(bars_, stop, e.Value(), later) : bars_;
        if (after != bars_ && ((after - 1)->time == e.Value() || (after - 1)->time >= start.Value())) {
            last = static_cast<int>(after - 1 - bars_);
            e = PackedDateTime::FromValue((after - 1)->time);
        }
    } else {
        // The exact day is tried first. The loop then moves forward to the next day that has a bar
        // and gives up on reaching the end; the end is searched backwards in the same way.
        first = FindExact(bars_, count, s.Value());
        while (first < 0 && s.Value() < end.Value() && StepDay(s, true)) first = FindExact(bars_, count, s.Value());
        last = FindExact(bars_, count, e.Value());
        while (last < 0 && start.Value() < e.Value() && StepDay(e, false)) last = FindExact(bars_, count, e.Value());
    }

    // Covers no bar at either end as well as a reversed range. Setting both indexes to -1 also
    // disables the spin buttons, whose handlers check firstBar.
    if (first < 0 || last < 0 || first > last) {
        firstBar = lastBar = -1;
        Label14->Caption = "共0个";
        for (TXPPriceEdit* edit : {XPPriceEdit1, XPPriceEdit2, XPPriceEdit3, XPPriceEdit4, XPPriceEdit5, XPPriceEdit6,
                                   XPPriceEdit7, XPPriceEdit8, XPPriceEdit9, XPPriceEdit10})
            edit->Text = "";
        return;
    }
    firstBar = first;
    lastBar = last;
    foundStart = s;
    foundEnd = e;
    // Posted and not sent, so the chart handles it later from its message queue. The two
    // parameters are the packed market times of the bars found, not the requested ones.
    if (chart_) PostMessageA(chart_, WM_ZONE_STAT_RESULT, foundStart.Value(), foundEnd.Value());
    ShowFigures();
}

// Fills the boxes from bars firstBar to lastBar, both included. Compute calls it only after both
// indexes have been found and ordered.
void TZoneStatDlg::ShowFigures() {
    const NAMEITEM* item = GetNameItem(contract_);
    const TMarketData* market = GetMarket(contract_.market);
    const int kind = market ? market->info.kind : -1;
    const double scale = PriceScaleOf(item);
    char priceFormat[16];
    // Without a name item, prices are printed with 2 decimals.
    std::snprintf(priceFormat, sizeof priceFormat, "%%.%df", item ? std::clamp<int>(item->decimals, 0, 9) : 2);

    const BarRecord& f = bars_[firstBar];
    const BarRecord& l = bars_[lastBar];
    int32_t high = f.high, low = f.low;
    double volume = 0, amount = 0, weighted = 0;
    for (int i = firstBar; i <= lastBar; ++i) {
        const BarRecord& b = bars_[i];
        high = std::max(high, b.high);
        low = std::min(low, b.low);
        volume += b.volume;
        amount += b.amount;
        // Each close is weighted by its bar's volume: 100 at 10.00 and 300 at 11.00 add up to
        // 4300, and dividing by 400 gives an average of 10.75.
        weighted += b.close / scale * b.volume;
    }
    char text[64];
    std::snprintf(text, sizeof text, "共%u个", static_cast<unsigned>(lastBar - firstBar + 1));
    Label14->Caption = text;
    XPPriceEdit1->Text = Format(priceFormat, f.open / scale).c_str();
    XPPriceEdit2->Text = Format(priceFormat, high / scale).c_str();
    XPPriceEdit3->Text = Format(priceFormat, low / scale).c_str();
    XPPriceEdit4->Text = Format(priceFormat, l.close / scale).c_str();
    XPPriceEdit5->Text = kind == kMarketForex ? "" : Format("%.0f", volume).c_str();
    // The difference is last minus first. Both sides become double before subtracting, so a fall
    // in open interest comes out negative whatever the field's type.
    if (kind == kMarketFutures || kind == kMarketForeignFutures) {
        XPPriceEdit6->Text =
            Format("%.0f", static_cast<double>(l.openInterest) - static_cast<double>(f.openInterest)).c_str();
    } else if (kind == kMarketSpot) {
        XPPriceEdit6->Text = Format("%.0f", amount).c_str();
    } else if (kind == kMarketForex) {
        // The kinds with their own rule are tested before the size steps below. Those run from the
        // largest threshold down, so the first match is the biggest unit that fits: 250000000
        // shows as "2.50亿".
        XPPriceEdit6->Text = "";
    } else if (amount >= 1e12) {
        XPPriceEdit6->Text = Format("%.2f万亿", amount * 1e-12).c_str();
    } else if (amount >= 1e8) {
        XPPriceEdit6->Text = Format("%.2f亿", amount * 1e-8).c_str();
    } else if (amount >= 10000) {
        XPPriceEdit6->Text = Format("%.2f万", amount * 1e-4).c_str();
    } else {
        XPPriceEdit6->Text = Format("%8.2f", amount).c_str();
    }
    // Forex shows no volume and so no average; a range without volume is left blank to avoid
    // dividing by zero.
    XPPriceEdit7->Text = kind == kMarketForex || volume == 0 ? "" : Format(priceFormat, weighted / volume).c_str();

    // Day bars of domestic futures and spot trading change from the first bar's settlement.
    double base = f.close;
    // A settlement of 0 counts as missing, and the first bar's close then stays the base.
    if ((kind == kMarketFutures || kind == kMarketSpot) && agentType_ == 7 && f.settlement != 0) base = f.settlement;
    // Both figures are ratios of raw prices, so the price scale cancels out. With a base of 10000,
    // a last close of 10300, a high of 10500 and a low of 9800, the change is +3.00% and the
    // amplitude 7.00%.
    const double change = base != 0 ? (l.close - base) * 100 / base : 0;
    const double amplitude = base != 0 ? (static_cast<double>(high) - low) * 100 / base : 0;
    XPPriceEdit8->Text = Format("%+.2f%%", change).c_str();
    XPPriceEdit9->Text = Format("%.2f%%", amplitude).c_str();
    // The index is checked against the instrument count before the finance table is touched.
    const FinanceRecord* finance = market && market->finance && contract_.index < market->instrumentCount
                                       ? &market->finance[contract_.index]
                                       : nullptr;
    // The share count is a divisor, so 0 is skipped. A volume of 500000 with 2000 circulating
    // shares gives 2.50%.
    if (finance && finance->circulatingShares != 0)
        XPPriceEdit10->Text = Format("%.2f%%", volume / (finance->circulatingShares * 100.0)).c_str();
}

// Both indexes must lie within the bars. Times go back to display form because Compute expects
// that and converts them again; going through Compute also refreshes the boxes and informs the
// chart.
void TZoneStatDlg::MoveRange(int32_t first, int32_t last) {
    // The range's new ends are the main bars' own times, so a chart with overlays (whose axis merges several
    // contracts' times) moves by its own bars.
    start_ = ReferMgr().MarketToDisplay(contract_.market, PackedDateTime::FromValue(bars_[first].time));
    end_ = ReferMgr().MarketToDisplay(contract_.market, PackedDateTime::FromValue(bars_[last].time));
    Compute();
}

// Moves the start by one bar: up makes it later, down earlier. The change is always refused, so
// the control's position never leaves 0.
void TZoneStatDlg::XPUpDown1ChangingEx(TObject*, bool& allowChange, short, TUpDownDirection direction) {
    allowChange = false;
    // Nothing moves after an empty result, or when the bar count no longer covers the stored last
    // index.
    if (firstBar < 0 || lastBar >= static_cast<int32_t>(barCount_)) return;
    // The start stops one bar before the end: with bars 4 to 6, one step gives 5 to 6 and the next
    // is ignored.
    if (direction == updUp && firstBar + 1 < lastBar)
        MoveRange(firstBar + 1, lastBar);
    else if (direction == updDown && firstBar > 0)
        MoveRange(firstBar - 1, lastBar);
}

// Moves the end by one bar in the same manner, up to the newest bar when going later and down to
// one bar after the start when going earlier.
void TZoneStatDlg::XPUpDown2ChangingEx(TObject*, bool& allowChange, short, TUpDownDirection direction) {
    allowChange = false;
    if (firstBar < 0 || lastBar >= static_cast<int32_t>(barCount_)) return;
    // The limit is read from the current bar count, so bars added since the last step can be
    // reached.
    if (direction == updUp && lastBar + 1 < static_cast<int32_t>(barCount_))
        MoveRange(firstBar, lastBar + 1);
    else if (direction == updDown && firstBar < lastBar - 1)
        MoveRange(firstBar, lastBar - 1);
}
