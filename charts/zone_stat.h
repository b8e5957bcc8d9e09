// TZoneStatDlg (区间统计): the figures of a range of the candlestick chart's bars (first and last time, open, high,
// low, close, volume, amount or open-interest change, weighted average, change, amplitude, turnover, bar count),
// with up-downs that move the range's first and last bar one bar at a time. Every computation that finds bars
// posts WM_ZONE_STAT_RESULT to the chart with the range's market times by value (start in WParam, end in LParam).
#pragma once

#include <cstdint>

#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_up_down.h"
#include "core/packed_date_time.h"
#include "marketdata/stkptr.h"
#include "vcl/form.h"
#include "vcl/label.h"

struct BarRecord;

class TZoneStatDlg : public TForm {
  public:
    // The bars and their count are the chart's, borrowed while the dialog is open; start and end are display-zone
    // times; agentType is the period's data-agent type (below 7 minutes, 7 days, 8 to 10 weeks and longer).
    TZoneStatDlg(TComponent* owner, HWND chart, const STKPTR& contract, int agentType, const BarRecord* bars,
                 const uint32_t& barCount, PackedDateTime start, PackedDateTime end);

    // The first and the last bar one bar later (up) or earlier (down); the up-downs always stay at 0.
    void XPUpDown1ChangingEx(TObject* sender, bool& allowChange, short newValue, TUpDownDirection direction);
    void XPUpDown2ChangingEx(TObject* sender, bool& allowChange, short newValue, TUpDownDirection direction);
    void Compute();

    TLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
        *Label12, *Label13, *Label14;
    TXPEdit* XPEdit1;
    TXPEdit* XPEdit2;
    TXPUpDown* XPUpDown1;
    TXPUpDown* XPUpDown2;
    TXPPriceEdit *XPPriceEdit1, *XPPriceEdit2, *XPPriceEdit3, *XPPriceEdit4, *XPPriceEdit5, *XPPriceEdit6,
        *XPPriceEdit7, *XPPriceEdit8, *XPPriceEdit9, *XPPriceEdit10;
    TXPButton* Button1;

    // The range found: bar indices (-1 none) and their market times.
    int32_t firstBar = -1;
    int32_t lastBar = -1;
    PackedDateTime foundStart = PackedDateTime::FromValue(0);
    PackedDateTime foundEnd = PackedDateTime::FromValue(0);

  private:
    PackedDateTime ToMarket(PackedDateTime display) const;
    void MoveRange(int32_t first, int32_t last);
    void ShowFigures();

    HWND chart_;
    STKPTR contract_;
    int agentType_;
    const BarRecord* bars_;
    const uint32_t& barCount_;
    PackedDateTime start_;
    PackedDateTime end_;
};
