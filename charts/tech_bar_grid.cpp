// TTechForm: the bar table shown in place of the picture: one row per bar of the main series with its time, prices,
// volume and amount or open interest.
#include <cstdio>
#include <cstring>

#include "charts/tech_bar_grid.h"
#include "charts/tech_form.h"
#include "charts/tech_period.h"
#include "charts/trend_paint_tools.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/refer_mgr.h"
#include "marketdata/data_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/view_helpers.h"
#include "win32/win32.h"

namespace {

// A market that is not in the table gives kind 0, which spares the caller a null check.
int MarketKind(const STKPTR& contract) {
    const TMarketData* market = GetMarket(contract.market);
    return market ? market->info.kind : 0;
}

}  // namespace

void TTechForm::BuildBarGrid() {
    DrawGrid1 = new TDrawGrid(this);
    DrawGrid1->SetParent(this);
    DrawGrid1->SetAlign(alClient);
    DrawGrid1->SetBorderStyle(bsNone);
    DrawGrid1->SetColCount(7);
    DrawGrid1->SetDefaultColWidth(82);
    DrawGrid1->SetRowCount(2);
    DrawGrid1->SetFixedCols(0);
    DrawGrid1->SetColor(clBlack);
    DrawGrid1->SetFixedColor(clBlack);
    DrawGrid1->GetFont()->SetName("Tahoma");
    DrawGrid1->GetFont()->SetHeight(-12);
    DrawGrid1->GetFont()->SetColor(clWhite);
    // The grid paints no cell contents itself; DrawGrid1DrawCell supplies backgrounds and text,
    // including those of the header and the selected row.
    DrawGrid1->SetDefaultDrawing(false);
    DrawGrid1->SetOptions(goFixedHorzLine | goHorzLine | goColSizing | goRowSelect | goThumbTracking);
    DrawGrid1->SetPopupMenu(PopupMenu1);
    // Starts hidden, since the table takes the place of the picture only when asked for.
    DrawGrid1->SetVisible(false);
    DrawGrid1->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        DrawGrid1DrawCell(s, c, r, rect, st);
    };
    DrawGrid1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
        DrawGrid1MouseDown(s, b, k, x, y);
    };
}

// Works out text, colour and alignment from the source alone, without touching the form or a DC. A
// column or row outside the table returns the cell as constructed, and the painter skips a cell
// whose text is empty.
BarGridCell BarGridCellOf(const BarGridSource& source, int col, int row) {
    BarGridCell cell;
    if (col < 0 || col > 6) return cell;
    const int kind = source.marketKind;
    if (row == 0) {
        static const char* const kTitles[7] = {"时间", "开", "高", "低", "收", "成交量", "成交额(万)"};
        const char* title = kTitles[col];
        // The last column holds open interest for futures and order volume for spot markets, so
        // its title follows the market kind.
        if (col == 6 && (kind == kMarketFutures || kind == kMarketForeignFutures)) title = "持仓量";
        if (col == 6 && kind == kMarketSpot) title = "订货量";
        snprintf(cell.text, sizeof cell.text, "%s", title);
        cell.colour = 21;
        cell.hMode = col == 0 ? 0 : 2;
        return cell;
    }
    // Row 0 is the header, so row 1 shows bar 0. The row is tested as a signed number too, because
    // a negative one would wrap round in the cast.
    const uint32_t b = static_cast<uint32_t>(row - 1);
    if (!source.bars || row < 1 || b >= source.count) return cell;
    const BarRecord& bar = source.bars[b];
    // A price scale of 0 would divide by zero: it reads 1.
    const double scale = source.item && source.item->divisor ? source.item->divisor : 1.0;
    if (col == 0) {
        cell.hMode = 0;
        const PackedDateTime t = PackedDateTime::FromValue(bar.time);
        // Day periods show the stored date as it is; shorter ones are first converted from market
        // time to display time, which may change the day as well as the hour.
        if (IsDayPeriod(source.period)) {
            snprintf(cell.text, sizeof cell.text, "%02d-%02d-%02d", int(t.year), int(t.month), int(t.day));
        } else {
            const PackedDateTime shown = ReferMgr().MarketToDisplay(source.market, t);
            snprintf(cell.text, sizeof cell.text, "%02d-%02d %02d:%02d", int(shown.month), int(shown.day),
                     int(shown.hour), int(shown.minute));
        }
    } else if (col <= 4) {
        const int32_t prices[4] = {bar.open, bar.high, bar.low, bar.close};
        const int32_t value = prices[col - 1];
        char format[16];
        // The format is built first and then used: two decimals, also the default without a name
        // entry, give "%-8.2f", left-aligned in eight places.
        DecimalFormat(format, sizeof format, "%%-8.%df", source.item ? source.item->decimals : 2);
        snprintf(cell.text, sizeof cell.text, format, value / scale);
        // Each price is coloured against the close of the bar before it. The first bar has none,
        // and b - 1 would wrap round there.
        cell.colour = b == 0 ? kColorUnchanged : UpDownColorIndex(value, source.bars[b - 1].close);
    } else if (col == 5) {
        snprintf(cell.text, sizeof cell.text, "%8.0f", bar.volume);
    } else if (kind == kMarketFutures || kind == kMarketForeignFutures || kind == kMarketSpot ||
               (kind != kMarketStocks && kind != kMarketHongKong && bar.openInterest != 0)) {
        // Futures and spot markets land here even with a value of 0; other kinds only when open
        // interest is present, and stocks and Hong Kong never.
        snprintf(cell.text, sizeof cell.text, "%u", static_cast<unsigned>(bar.openInterest));
    } else if (kind == kMarketStocks || kind == kMarketHongKong) {
        // In units of ten thousand, as the title says: an amount of 1234567 shows as 123.46.
        snprintf(cell.text, sizeof cell.text, "%8.2f", static_cast<double>(bar.amount) * 0.0001);
    } else {
        snprintf(cell.text, sizeof cell.text, "%8.0f", static_cast<double>(bar.amount));
    }
    return cell;
}

void TTechForm::DrawGrid1DrawCell(TObject*, int col, int row, TRect rect, TGridDrawState) {
    HDC dc = DrawGrid1->GetCanvas()->GetHandle();
    const RECT cell{rect.left, rect.top, rect.right, rect.bottom};
    // Selection wins over the header colour, and that over the alternating stripes of even and odd
    // rows.
    const int background = row == DrawGrid1->GetRow() ? 63 : row == 0 ? 33 : row % 2 == 0 ? 62 : 16;
    RECT wide = cell;
    wide.right += 1;
    FillSolid(dc, wide, SchemeColor(background));
    BarGridSource source;
    source.bars = bars;
    // A missing bar array counts as no bars, whatever barCount says.
    source.count = bars ? barCount : 0;
    source.period = static_cast<int8_t>(attr.period);
    source.market = attr.contract.Get().market;
    source.marketKind = MarketKind(attr.contract.Get());
    source.item = nameEntry;
    const BarGridCell shown = BarGridCellOf(source, col, row);
    if (!shown.text[0]) return;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, SchemeColor(shown.colour));
    DrawCellText(this, dc, cell, shown.text, shown.hMode, 0);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void TTechForm::DrawGrid1MouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    // Any button activates the form; only the right one goes on to the menu, which needs screen
    // coordinates.
    Activate();
    if (button != mbRight) return;
    const TPoint p = DrawGrid1->ClientToScreen(TPoint(x, y));
    PopupMenuAt(p.x, p.y);
}

void TTechForm::RefreshBarGrid() {
    if (!DrawGrid1) return;
    // A new bar selects the newest row, whatever row the user chose before.
    const int rows = static_cast<int>(barCount) + 1;
    // Taken before the row count is changed below, since afterwards the two would be equal and
    // growth would go unnoticed.
    const bool grown = rows > DrawGrid1->GetRowCount();
    if (rows < 2) {
        // Fixed rows have to stay fewer than all rows, so the order differs by branch: with no
        // bars the header is unfixed before the grid shrinks to one row, otherwise the rows are
        // added before the header is fixed.
        DrawGrid1->SetFixedRows(0);
        DrawGrid1->SetRowCount(rows);
    } else {
        DrawGrid1->SetRowCount(rows);
        DrawGrid1->SetFixedRows(1);
    }
    // Row indexes start at 0 with the header: 100 bars make 101 rows, and row 100 is the newest
    // bar.
    if (grown) DrawGrid1->SetRow(rows - 1);
    DrawGrid1->Invalidate();
}
