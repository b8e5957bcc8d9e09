// The deal list of a chart's side panel: its refill from the deal agents, big orders, cell painting with the deal
// nature, and browsing.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charts/deal_nature.h"
#include "charts/draw_view.h"
#include "charts/quote_panel_items.h"
#include "charts/side_grid_frame.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/price_text.h"
#include "core/refer_mgr.h"
#include "marketdata/base_price.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "views/view_helpers.h"
#include "win32/win32.h"

namespace {

// Keeps the deal list beside a chart filled from a data agent's tick buffer and paints it on
// demand. The grid holds no text: FillDealGrid sets columns and row count, and each cell paint
// maps its row through DealRecordOfRow to a record and formats it from the buffer. The big-order
// filter works by a list of record numbers, which the fill builds and the mapping reads, so the
// two must use the same bigOrderFactor. In browse mode the selection stays with the user, and new
// deals change the row count without scrolling the list.
TickRecord RecordAt(const uint8_t* records, int i) {
    TickRecord r;
    // Copying the bytes out, instead of casting the pointer, means this read asks no alignment of
    // the buffer.
    memcpy(&r, records + static_cast<size_t>(i) * sizeof(TickRecord), sizeof r);
    return r;
}

// Side 1 takes the rising colour, side 2 the falling one, and other values the neutral one.
int SideColour(uint8_t side) {
    return side == 1 ? kColorUp : side == 2 ? kColorDown : kColorUnchanged;
}

}  // namespace

// Finds the tick buffer to show: the view's own dealsAgent when it has been requested, otherwise
// recentDealsAgent. With no agent or no buffer the count is 0, and a negative count is turned into
// 0, so callers can use it as a loop bound.
const uint8_t* TDrawView::DealRecords(int& count) const {
    count = 0;
    const int agent = dealsAgent != -1 ? dealsAgent : recentDealsAgent;
    CDataAgent* source = agent != -1 ? GetDataAgent(agent) : nullptr;
    if (!source) return nullptr;
    void* buffer = nullptr;
    // The pointer is the agent's own answer; callers here read from it and do not free it.
    source->GetData(&buffer, &count);
    if (!buffer || count < 0) count = 0;
    return static_cast<const uint8_t*>(buffer);
}

// Turns a grid row into a record number, or -1 for the header, a row outside the grid or a missing
// big order. It relies on the row count being one more than the number of listed deals, as
// FillDealGrid sets it.
int TDrawView::DealRecordOfRow(int row) const {
    const int rows = StringGrid1->GetRowCount();
    if (row < 1 || row >= rows) return -1;
    // With 101 rows, that is 100 deals, newest first gives row 1 position 99 and row 100 position
    // 0; oldest first gives row 1 position 0.
    const int position = (attr.property & kPropertyNewestFirst) ? rows - row - 1 : row - 1;
    // Under the filter the position counts big orders, and bigOrderRows translates it into a
    // number in the full buffer.
    if (bigOrderFactor >= 2) return position < bigOrderCount && bigOrderRows ? bigOrderRows[position] : -1;
    return position;
}

// Fits columns to the font and the market, then sets the row count from the agent's buffer. With
// force it scrolls to the newest deal even in browse mode.
void TDrawView::FillDealGrid(bool force) {
    HDC dc = GetDC(GetHandle());
    // Sizes come from one digit and one Chinese character, so columns follow the chosen fonts
    // instead of fixed pixels.
    const SIZE digit = MeasureSideText(dc, ChartFont(kFontPanelValue), "0");
    const SIZE chinese = MeasureSideText(dc, ChartFont(kFontPanelLabel), "芝");
    ReleaseDC(GetHandle(), dc);
    const int d = digit.cx, c = chinese.cx;
    const int rowHeight = std::max(digit.cy, chinese.cy) + 6;
    if (StringGrid1->GetDefaultRowHeight() != rowHeight) {
        StringGrid1->SetDefaultRowHeight(rowHeight);
        // The grid's height is cut to whole rows, so a new row height calls for a new layout.
        Panel1Resize(Panel1);
    }
    StringGrid1->SetOptions(StringGrid1->GetOptions() | goRowSelect);

    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    const int kind = market ? market->info.kind : -1;
    const bool index = market && market->IsIndexVariety(item->variety);
    // An index, or a market other than futures and spot, has no open interest or deal nature to
    // show, so it gets three columns, the last two sharing the remaining width.
    if (index || (kind != kMarketFutures && kind != kMarketSpot)) {
        StringGrid1->SetColCount(3);
        // With a digit 7 and a character 12 wide this is 7 + max(36, 35) = 43. In a panel of 200
        // the other two columns then get (200 - 43 - 2) / 2 = 77 each.
        const int first = d + std::max(3 * c, 5 * d);
        StringGrid1->SetColWidth(0, first);
        const int rest = (Panel1->GetWidth() - first - 2) / 2;
        StringGrid1->SetColWidth(1, rest);
        StringGrid1->SetColWidth(2, rest);
    } else {
        StringGrid1->SetColCount(5);
        const int volume = std::max(2 * c, 5 * d) + d;
        StringGrid1->SetColWidth(0, std::max(3 * c, 5 * d) + d);
        StringGrid1->SetColWidth(1, std::max(2 * c, 9 * d) + d + 1);
        StringGrid1->SetColWidth(2, volume);
        // On the spot market this column shrinks to nothing but keeps its number, so the painter's
        // column 4 means the same in both markets.
        StringGrid1->SetColWidth(3, kind == kMarketSpot ? 0 : volume);
        StringGrid1->SetColWidth(4, 2 * c + d);
    }

    int count = 0;
    const uint8_t* records = DealRecords(count);
    int rows = count + 1;
    if (bigOrderFactor >= 2) {
        // The factor counts in displayed units while records hold raw volume: a factor of 50 with
        // a unit of 2 gives a raw threshold of 100.
        const double threshold = bigOrderFactor * VolumeUnitOf(item);
        bigOrderCount = records ? CollectBigOrders(reinterpret_cast<const TickRecord*>(records), count, threshold,
                                                   bigOrderRows, bigOrderCapacity)
                                : 0;
        rows = bigOrderCount + 1;
    }
    const bool newestFirst = (attr.property & kPropertyNewestFirst) != 0;
    // While the user browses, the list grows but its top row and selection are left alone.
    if (browseMode && !force) {
        StringGrid1->SetRowCount(rows);
        // A grid needs fewer fixed rows than rows, so an empty list, with its one header row, has
        // none fixed. The row count is set first for the same reason.
        StringGrid1->SetFixedRows(rows > 1 ? 1 : 0);
        // In newest-first order one more deal shifts the record behind every row, so the whole
        // grid is stale; in oldest-first order the existing rows keep theirs.
        if (newestFirst) StringGrid1->Invalidate();
        return;
    }
    StringGrid1->SetRowCount(rows);
    StringGrid1->SetFixedRows(rows > 1 ? 1 : 0);
    ScrollDealsToNewest();
    // The list paints when the message queue turns, so a burst of deals costs one paint, not one per deal.
    if (newestFirst) StringGrid1->Invalidate();
}

// Selects the newest deal and brings it into view, at the top or the bottom according to the
// list's order.
void TDrawView::ScrollDealsToNewest() {
    const int rows = StringGrid1->GetRowCount();
    if (rows < 1) return;
    // Kept at 1 or more because it is a divisor below.
    const int rowHeight = std::max(StringGrid1->GetDefaultRowHeight(), 1);
    // The top row moves without the browse rule moving the selection with it.
    topLeftHooked_ = false;
    if (attr.property & kPropertyNewestFirst) {
        const int first = rows > 1 ? 1 : 0;
        StringGrid1->SetTopRow(first);
        StringGrid1->SetRow(first);
    } else {
        // Counts the deal rows that fit. With 101 rows of 20 pixels in a grid 200 high this is 10
        // - 1 = 9, the top row becomes 101 - 9 = 92, and rows 92 to 100 fill the space under the
        // header.
        const int visible = std::min(rows, StringGrid1->GetHeight() / rowHeight) - (rows > 1 ? 1 : 0);
        StringGrid1->SetTopRow(std::max(rows - std::max(visible, 0), rows > 1 ? 1 : 0));
        StringGrid1->SetRow(rows - 1);
    }
    // Must be set again before leaving, or later scrolling in browse mode would no longer carry
    // the selection along.
    topLeftHooked_ = true;
}

// Moves the selection one row for an arrow key, stopping at row 1 below the header and at the last
// row. With fewer than two deals there is nowhere to go.
void TDrawView::StepDealGridRow(int key) {
    const int rows = StringGrid1->GetRowCount();
    const int row = StringGrid1->GetRow();
    if (rows < 3) return;
    if (key == VK_UP && row > 1) StringGrid1->SetRow(row - 1);
    if (key == VK_DOWN && row < rows - 1) StringGrid1->SetRow(row + 1);
}

// Places text by mode: 0 centred, 2 right-aligned with a gap of 2, anything else left-aligned with
// a gap of 5.
void TDrawView::DrawSideCellText(HDC dc, const RECT& cell, const char* text, int mode) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    int x;
    if (mode == 0)
        x = cell.left + (cell.right - cell.left - size.cx) / 2;
    else if (mode == 2)
        x = cell.right - 2 - size.cx;
    else
        x = cell.left + 5;
    const int y = cell.top + (cell.bottom - cell.top - size.cy) / 2;
    // Text too wide for a centred or right-aligned cell would start left of it and show cut
    // figures that could be misread, so stars are drawn instead. A text 40 wide in a cell of 30
    // starts at 30 - 2 - 40 = -12 from the left edge and is replaced.
    if (x < cell.left) {
        TextOutA(dc, cell.left, y, "***", 3);
        return;
    }
    TextOutA(dc, x, y, text, static_cast<int>(strlen(text)));
}

// Paints one cell straight from the records. Font, background mode and text colour are saved at
// the start and put back at the end, as the canvas is shared by all cells.
void TDrawView::StringGrid1DrawCell(TObject*, int col, int row, TRect rect, TGridDrawState) {
    HDC dc = StringGrid1->GetCanvas()->GetHandle();
    RECT cell{rect.left, rect.top, rect.right, rect.bottom};
    RECT wide = cell;
    wide.right += 1;
    FillSolid(dc, wide, SchemeColor(kColorBackground));
    // When the quote panel takes the whole height there is no room for the list, and the
    // background is enough.
    if (Panel1->GetHeight() <= quotePanelHeight) return;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = GetTextColor(dc);
    HGDIOBJ oldFont = SelectObject(dc, ChartFont(kFontPanelValue));

    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    const int kind = market ? market->info.kind : -1;
    const bool index = market && market->IsIndexVariety(item->variety);
    auto text = [&](FontSlot font, int slot, const char* s, int mode) {
        SelectObject(dc, ChartFont(font));
        SetTextColor(dc, SchemeColor(slot));
        DrawSideCellText(dc, cell, s, mode);
    };
    if (row == 0) {
        if (col == 0) {
            CReferMgr& zones = ReferMgr();
            std::string zone = zones.GetName(zones.GetCurrent());
            // The exchange's own time zone has no single name, so it is replaced by the zone of
            // this contract's market.
            if (zone == "交易所" && market) {
                char name[64] = {};
                zones.GetMarketZoneName(contract.market, name, sizeof name);
                zone = name;
            }
            text(kFontPanelLabel, kColorDealListText, zone.c_str(), 1);
        } else if (col == 1) {
            text(kFontPanelLabel, kColorDealListText, "价格", 2);
        } else if (col == 2 && !index) {
            text(kFontPanelLabel, kColorDealListText,
                 bigOrderFactor >= 2   ? "√大单"
                 : kind == kMarketSpot ? "现量"
                                       : "现手",
                 2);
        } else if (col == 3 && (kind == kMarketFutures || kind == kMarketSpot)) {
            text(kFontPanelLabel, kColorDealListText, kind == kMarketSpot ? "订差" : "仓差", 2);
        } else if (col == 4 && (kind == kMarketFutures || kind == kMarketSpot)) {
            text(kFontPanelLabel, kColorDealListText, "性质", 2);
        }
    } else if (item) {
        int count = 0;
        const uint8_t* records = DealRecords(count);
        const int position = DealRecordOfRow(row);
        // The buffer is fetched anew for each cell and may differ in length from the one the rows
        // were counted on, so the position is checked against the current count.
        if (records && position >= 0 && position < count) {
            const TickRecord deal = RecordAt(records, position);
            char buffer[64];
            const double unit = VolumeUnitOf(item);
            if (col == 0) {
                // The time is packed in six-bit fields: hour from bit 12, minute from bit 6. 14:05
                // is 14 * 4096 + 5 * 64 = 57664; shifted by 12 it gives 14, and by 6 it gives 901,
                // whose low six bits are 5.
                const int hour = static_cast<int>((deal.time >> 12) & 0x3F);
                const int minute = static_cast<int>((deal.time >> 6) & 0x3F);
                snprintf(buffer, sizeof buffer, "%02d:%02d", ReferMgr().MarketHourToDisplay(contract.market, hour),
                         minute);
                text(kFontPanelValue, kColorPanelText, buffer, 1);
            } else if (col == 1) {
                const double factor = priceConversionOn ? conversionFactor : 1.0;
                const int decimals = priceConversionOn ? conversionDecimals : item->decimals;
                FormatPriceText(buffer, sizeof buffer, deal.price * factor / PriceScaleOf(item), decimals);
                SelectObject(dc, ChartFont(kFontPanelValue));
                // The colour compares raw price with raw base price, so unit conversion changes
                // the figure and not its colour.
                SetTextColor(dc, GetPriceColor(deal.price, GetBasePrice(item)));
                DrawSideCellText(dc, cell, buffer, 2);
            } else if (col == 2 && !index) {
                snprintf(buffer, sizeof buffer, "%.0f", deal.volume / unit);
                text(kFontPanelValue, SideColour(deal.side), buffer, 2);
            } else if ((col == 3 || col == 4) && (kind == kMarketFutures || kind == kMarketSpot)) {
                const uint32_t before = market->quotes ? market->quotes[contract.index].prevOpenInterest : 0;
                const double change =
                    OpenInterestChange(reinterpret_cast<const TickRecord*>(records), position, before);
                if (col == 3) {
                    snprintf(buffer, sizeof buffer, "%+.0f", change);
                    text(kFontPanelValue, kColorDottedGrid, buffer, 2);
                } else {
                    const DealNature nature =
                        ClassifyDeal(deal.side, static_cast<int>(change), static_cast<int>(deal.volume / unit));
                    text(kFontPanelLabel, SideColour(deal.side), DealNatureText(nature, kind == kMarketSpot), 2);
                }
            }
        }
    }
    // The browsed row is outlined cell by cell; the two flags tell the first and last column,
    // where the frame has its ends.
    if (browseMode && StringGrid1->GetRowCount() > 1 && row == StringGrid1->GetRow())
        DrawBrowsedRowFrame(dc, cell, cell.left + (col == 0 ? 0 : 1), col == 0, col == StringGrid1->GetColCount() - 1,
                            SchemeColor(kColorDottedGrid));
    SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
}

// Remembers how far below the top row the selection lies, in the grid's Tag, for
// StringGrid1TopLeftChanged to restore after scrolling.
void TDrawView::StringGrid1SelectCell(TObject*, int, int row, bool& canSelect) {
    const int rowHeight = std::max(StringGrid1->GetDefaultRowHeight(), 1);
    const int visible = std::min(std::max(StringGrid1->GetHeight() / rowHeight, 1), StringGrid1->GetRowCount()) -
                        StringGrid1->GetFixedRows();
    const int top = StringGrid1->GetTopRow();
    // With 9 visible deal rows and top row 92, selecting row 95 stores 3. A row beyond the visible
    // part stores 8, the last visible place, and one above the top stores 0.
    int place = row > top + visible - 1 ? visible - 1 : row - top;
    if (place < 0) place = 0;
    StringGrid1->Tag = place;
    canSelect = true;
}

// In browse mode the selection keeps its place on the screen while the list scrolls: with a stored
// place of 3 and a new top row of 50, row 53 is selected. The last row is the limit.
void TDrawView::StringGrid1TopLeftChanged(TObject*) {
    if (!topLeftHooked_ || !browseMode) return;
    const int row =
        std::min(StringGrid1->GetTopRow() + static_cast<int>(StringGrid1->Tag), StringGrid1->GetRowCount() - 1);
    StringGrid1->SetRow(row);
}

// Switches browse mode. Leaving it jumps back to the newest deal; entering it makes sure of the
// tick agent and refills by force, so browsing starts from the newest deal too.
void TDrawView::StringGrid1DblClick(TObject*) {
    browseMode = !browseMode;
    if (!browseMode) {
        ScrollDealsToNewest();
    } else {
        if (dealsAgent == -1)
            dealsAgent = DataAgentRequest(
                DataAgentRequestInfo{attr.contract.Get(), kAgentTicks, 0, reinterpret_cast<intptr_t>(GetHandle()), 0});
        StringGrid1->Invalidate();
        FillDealGrid(true);
        StringGrid1->Update();
    }
    StringGrid1->Invalidate();
}

// A right click opens the chart's menu, and a left click on the volume header opens the big-order
// dialog. An index has no volume heading in that column, so a click there does nothing more.
void TDrawView::StringGrid1MouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    Activate();
    if (button == mbRight) {
        const TPoint screen = StringGrid1->ClientToScreen(TPoint(x, y));
        PopupMenuAt(screen.x, screen.y);
        return;
    }
    if (button != mbLeft) return;
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (!market || market->IsIndexVariety(item->variety)) return;
    const TRect header = StringGrid1->CellRect(2, 0);
    if (x >= header.left && x < header.right && y >= header.top && y < header.bottom) dadantiquClick(dadantiqu);
}
