// The trend chart's deal-detail and price-distribution pages: the deal list in column blocks with its paging, the
// price bars with their sell and buy parts, and the deal-nature volumes.
#include "charts/trend_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charts/deal_nature.h"
#include "charts/quote_panel_items.h"
#include "charts/trend_form.h"
#include "controls/owner_draw_panel.h"
#include "controls/scheme_fill.h"
#include "controls/scheme_font.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/price_text.h"
#include "core/refer_mgr.h"
#include "marketdata/base_price.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_ids.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "views/view_helpers.h"
#include "win32/win32.h"

namespace {

// The busiest price level stands out in the colour of a just-risen figure.
constexpr int kColorBusiestLevel = kColorChangedUp;

// With a null font the callers here expect the font already selected in dc to be the one measured,
// which is how the bar cells use it after selecting their scheme font.
SIZE Measure(HDC dc, HFONT font, const char* text) {
    return MeasureSideText(dc, font, text);
}

// What a bar row keeps right of its longest bar: the volume's ten digits left of the bars, and after the bars the
// gaps and the widest share, "100.00%", whole in the font drawn.
int BarRowReserve(HDC dc, int digitWidth) {
    // The sum follows the row's layout: ten digit widths, the 2-pixel gap between the two bar
    // parts, the 5-pixel gap before the share, the share and a 2-pixel margin. With 7-pixel digits
    // and a 49-pixel share that is 70 + 2 + 5 + 49 + 2 = 128; smaller sums are raised to 120. The
    // drawing offsets in the cell painters have to change together with this.
    return std::max(120, 10 * digitWidth + 2 + 5 + Measure(dc, nullptr, "100.00%").cx + 2);
}

// A price bar's price as its row shows it.
void BarPriceText(const CDistributePrice& d, const PriceBar& bar, char* text, size_t size) {
    char format[16];
    // The first snprintf builds the format for the second, so 2 decimals give "%6.2f". Decimals
    // are clamped to one digit, which keeps the built format short and valid.
    snprintf(format, sizeof format, "%%6.%df", std::clamp(d.decimals, 0, 9));
    // A scale of zero or less is replaced by 1, so the division holds before a scale has been set.
    // A price of 12345 at scale 100 comes out as "123.45".
    snprintf(text, size, format, bar.price / (d.priceScale > 0 ? d.priceScale : 1.0f));
}

// Side 1 takes the rising colour and side 2 the falling one. Every other value counts as undecided
// and gets the unchanged colour.
int SideSlot(uint8_t side) {
    return side == 1 ? kColorUp : side == 2 ? kColorDown : kColorUnchanged;
}

// Right-aligned text in a column ending at right, placed down the row by its font's height.
void ColumnText(HDC dc, int right, int top, int rowHeight, const char* text, int slot, FontSlot font) {
    // The previous font is put back at the end, so a caller can mix label and value fonts cell by
    // cell without tracking what is selected.
    HGDIOBJ old = SelectObject(dc, ChartFont(font));
    const SIZE size = Measure(dc, ChartFont(font), text);
    SetTextColor(dc, SchemeColor(slot));
    TextOutA(dc, right - size.cx, top + (rowHeight - size.cy + 1) / 2, text, static_cast<int>(strlen(text)));
    SelectObject(dc, old);
}

}  // namespace

// Divides the panel into as many blocks as fit, then shares out the leftover width. The widths
// must equal the sums of the columns in OwnerDrawPanel1Draw: futures 6+8+6+5+5+5 digits plus 2c+e,
// spot 6+8+6+5 plus 2c+e, others 6+8+6+9.
DealListLayout LayoutDealList(int width, int height, int e, int c, int rowHeight, int marketKind) {
    DealListLayout layout;
    layout.blockWidth = marketKind == kMarketSpot      ? 26 * e + 2 * c
                        : marketKind == kMarketFutures ? 36 * e + 2 * c
                                                       : 29 * e;
    if (layout.blockWidth <= 0) layout.blockWidth = 1;
    // At least one block and one row are kept however small the panel is, because FirstShownDeal
    // divides by rows and the next lines divide by blocks. A block may then be wider than the
    // panel.
    layout.blocks = std::max(1, width / layout.blockWidth);
    // One row is given up to the headings: 400 pixels at 20 a row make 19 deal rows.
    layout.rows = std::max(1, height / std::max(rowHeight, 1) - 1);
    // A futures block of 280 pixels fits three times into 1000; the spare 160 adds 53 to each,
    // giving 333. The max keeps a single oversized block from being narrowed.
    layout.blockWidth += std::max(0, (width - layout.blocks * layout.blockWidth) / layout.blocks);
    return layout;
}

// Following the newest deals, the start stays on a block boundary, so new deals fill the last
// block downwards and the list shifts by a whole block only when that is full. With 3 blocks of 20
// rows and 205 deals, 11 blocks are needed, so the list starts at (11 - 3) * 20 = 160.
int FirstShownDeal(int tag, int count, const DealListLayout& layout) {
    if (tag != -1) return std::max(tag, 0);
    const int needed = (std::max(count, 0) + layout.rows - 1) / layout.rows;
    return needed > layout.blocks ? (needed - layout.blocks) * layout.rows : 0;
}

// Pages by a whole screen, and goes back to following (-1) when the end comes into view. With 200
// deals and 3 blocks of 20, VK_PRIOR from -1 starts at 140 and gives 80; VK_NEXT from 0 gives 60,
// then 120, and then -1, since 180 + 60 reaches 200.
int DealListTagAfterKey(int tag, int key, int count, const DealListLayout& layout) {
    const int screen = layout.blocks * layout.rows;
    // Following the newest deals, paging starts from the first deal shown, not from deal 0.
    const int first = FirstShownDeal(tag, count, layout);
    switch (key) {
        case VK_PRIOR:
            return std::max(first - screen, 0);
        case VK_NEXT: {
            // A list that follows the newest deals has no later page, so it keeps following.
            if (tag == -1) return -1;
            const int next = first + screen;
            return next + screen >= count ? -1 : next;
        }
        case VK_END:
            return -1;
        case VK_HOME:
            // When everything fits on one screen, the first page is also the newest one, so the
            // list goes on following instead of being pinned to deal 0.
            return count <= screen ? -1 : 0;
        default:
            return tag;
    }
}

// Solves for the two figures from their sum and difference; opened minus closed is the change in
// the halved case. A volume of 10 with a change of 4 gives 7 and 3, while the two markets named
// here leave out the halving and get 14 and 6.
void DealOpenedClosed(double volume, double change, int marketId, double& opened, double& closed) {
    if (marketId == kMarketIdFinancialFutures || marketId == kMarketIdIndexFuturesSecond) {
        opened = volume + change;
        closed = volume - change;
    } else {
        opened = (volume + change) * 0.5;
        closed = (volume - change) * 0.5;
    }
}

// Connects the three controls to their painters. The lambdas capture this form, so they may run
// only while it exists. The two grid painters are static and get the form as their view argument,
// with the cell rectangle copied into a Win32 RECT.
void TRendForm::AttachPagePainters() {
    OwnerDrawPanel1->OnDraw = [this](TObject* s, HDC dc, RECT* r) { OwnerDrawPanel1Draw(s, dc, r); };
    DrawGrid2->OnDrawCell = [this](TObject*, int c, int r, TRect rect, TGridDrawState) {
        DrawPriceBarCell(this, c, r, RECT{rect.left, rect.top, rect.right, rect.bottom});
    };
    DrawGrid3->OnDrawCell = [this](TObject*, int c, int r, TRect rect, TGridDrawState) {
        DrawDealNatureCell(this, c, r, RECT{rect.left, rect.top, rect.right, rect.bottom});
    };
}

// Repeats the row height and block measures of OwnerDrawPanel1Draw so that a key pages by exactly
// the screen that is drawn. A change to the fonts, the 1.4 line spacing or the width rules has to
// be made in both places.
DealListLayout TRendForm::DealListLayoutOf(HDC dc) const {
    const SIZE digit = Measure(dc, ChartFont(kFontPanelValue), "0"),
               chinese = Measure(dc, ChartFont(kFontPanelLabel), "芝");
    const int rowHeight = static_cast<int>(std::max(digit.cy, chinese.cy) * 1.4);
    const STKPTR contract = attr.contract.Get();
    return LayoutDealList(OwnerDrawPanel1->GetWidth(), OwnerDrawPanel1->GetHeight(), digit.cx, chinese.cx, rowHeight,
                          MarketKindOf(contract));
}

// Turns a paging key into a new Tag on the panel and asks for a repaint; the draw handler then
// reads the Tag to choose the first deal. It returns false for other keys, leaving the panel
// untouched, and true once a paging key has been used.
bool TRendForm::DealPageKey(WORD key) {
    if (key != VK_PRIOR && key != VK_NEXT && key != VK_HOME && key != VK_END) return false;
    int count = 0;
    CDataAgent* agent = dealsAgent != -1 ? GetDataAgent(dealsAgent) : nullptr;
    void* buffer = nullptr;
    // The deals are fetched again for each key, so paging works with the current count. Without an
    // agent or a buffer the count passed on is 0.
    if (agent) agent->GetData(&buffer, &count);
    // The panel's DC is borrowed just to measure the fonts and is released before the Tag changes.
    HDC dc = GetDC(OwnerDrawPanel1->GetHandle());
    const DealListLayout layout = DealListLayoutOf(dc);
    ReleaseDC(OwnerDrawPanel1->GetHandle(), dc);
    OwnerDrawPanel1->Tag = DealListTagAfterKey(static_cast<int>(OwnerDrawPanel1->Tag), key, buffer ? count : 0, layout);
    OwnerDrawPanel1->Invalidate();
    return true;
}

// Paints the whole panel into a memory bitmap and copies it to the target in one step, so a
// repaint doesn't flicker. The deals run down each block and then on to the next block to the
// right. Without a known contract or market, only the background and the border appear.
void TRendForm::OwnerDrawPanel1Draw(TObject*, HDC target, RECT*) {
    // Sizes are raised to 1 so that a collapsed panel still yields a bitmap that can be created
    // and selected.
    const int width = std::max(OwnerDrawPanel1->GetWidth(), 1), height = std::max(OwnerDrawPanel1->GetHeight(), 1);
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    FillSchemeBox(dc, 0, 0, width, height, kColorBackground);
    SetBkMode(dc, TRANSPARENT);
    const SIZE digit = Measure(dc, ChartFont(kFontPanelValue), "0"),
               chinese = Measure(dc, ChartFont(kFontPanelLabel), "芝");
    const int e = digit.cx, c = chinese.cx;
    const int rowHeight = static_cast<int>(std::max(digit.cy, chinese.cy) * 1.4);
    {
        // The enclosing block ends the pen's lifetime before the bitmap is copied and the memory
        // DC is deleted.
        ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorAxis));
        auto line = [&](int x1, int y1, int x2, int y2) {
            MoveToEx(dc, x1, y1, nullptr);
            LineTo(dc, x2, y2);
        };
        line(0, 0, width, 0);
        line(width - 1, 0, width - 1, height);
        line(0, height - 1, width, height - 1);

        const STKPTR contract = attr.contract.Get();
        const NAMEITEM* item = GetNameItem(contract);
        // The market is looked up only for a contract that has a name item, so inside the branch
        // below both item and market can be used without further checks.
        TMarketData* market = item ? GetMarket(contract.market) : nullptr;
        if (market) {
            line(0, rowHeight, width, rowHeight);
            const int kind = market->info.kind;
            const bool futures = kind == kMarketFutures, spot = kind == kMarketSpot;
            const DealListLayout layout = LayoutDealList(width, height, e, c, rowHeight, kind);
            int count = 0;
            CDataAgent* agent = dealsAgent != -1 ? GetDataAgent(dealsAgent) : nullptr;
            void* buffer = nullptr;
            if (agent) agent->GetData(&buffer, &count);
            // A missing buffer or a negative count becomes an empty list: the headings and block
            // lines are still drawn, and deals is never indexed.
            if (!buffer || count < 0) count = 0;
            const auto* deals = static_cast<const TickRecord*>(buffer);
            const int first = FirstShownDeal(static_cast<int>(OwnerDrawPanel1->Tag), count, layout);
            // Column right edges within a block.
            struct Column {
                const char* heading;
                int width;
            };
            // Widths are in digit widths, and each column's text ends at its right edge. The
            // volume column takes 9 digits where no open or nature columns follow it and 5 where
            // they do. Any change here must be matched in LayoutDealList.
            std::vector<Column> columns = {
                {"时间", 6 * e}, {"价格", 8 * e}, {"涨跌", 6 * e}, {"现手", futures || spot ? 5 * e : 9 * e}};
            if (futures) columns.push_back({"开仓", 5 * e}), columns.push_back({"平仓", 5 * e});
            if (futures || spot) columns.push_back({"性质", 2 * c + e});
            const int32_t base = GetBasePrice(item);
            const double scale = PriceScaleOf(item), unit = VolumeUnitOf(item);
            // Handed to OpenInterestChange as the open interest before the deals; it is 0 when the
            // market has no quote table.
            const uint32_t before = market->quotes ? market->quotes[contract.index].prevOpenInterest : 0;
            char text[64], format[16];
            snprintf(format, sizeof format, "%%8.%df", std::clamp<int>(item->decimals, 0, 9));
            // A widened block keeps its columns at their plain widths from the left, so the spare
            // pixels stay empty at the block's right side.
            for (int b = 0; b < layout.blocks; ++b) {
                const int x = b * layout.blockWidth;
                line(x, 0, x, height);
                int right = x;
                for (const Column& column : columns) {
                    right += column.width;
                    ColumnText(dc, right, 0, rowHeight, column.heading, kColorPanelText, kFontPanelLabel);
                }
                for (int row = 0; row < layout.rows; ++row) {
                    // Deals are numbered down the rows first: with first 160 and 20 rows, row 3 of
                    // block 2 shows deal 160 + 40 + 3 = 203.
                    const int index = first + b * layout.rows + row;
                    // Leaves only the row loop, so blocks without deals still get their headings
                    // and separating line.
                    if (index >= count) break;
                    const TickRecord& deal = deals[index];
                    // Row 0 of the block holds the headings, so deals start one row height lower.
                    const int top = (row + 1) * rowHeight;
                    right = x;
                    // Finds the column's right edge by adding the widths up to and including col,
                    // so cells can be written in any order.
                    auto cell = [&](size_t col, const char* value, int slot, FontSlot font) {
                        int edge = x;
                        for (size_t i = 0; i <= col && i < columns.size(); ++i) edge += columns[i].width;
                        ColumnText(dc, edge, top, rowHeight, value, slot, font);
                    };
                    const TickTime t = TickTime::FromValue(deal.time);
                    DateTimeParts parts(t), normal;
                    // The hour is normalised with the market's Friday setting before it is
                    // converted to display time; the minute is printed as it stands in the record.
                    DateTimeParts::NormalizeExtendedHour(normal, parts, market->GetFridayExMinute());
                    snprintf(text, sizeof text, "%02d:%02d",
                             ReferMgr().MarketHourToDisplay(contract.market, normal.hour), int(t.minute));
                    cell(0, text, kColorPanelText, kFontPanelValue);
                    // GetPriceColor returns a colour, while ColumnText wants a scheme slot, so the
                    // result is matched back to one. Anything but the rising or falling colour
                    // becomes the unchanged slot. The price and its difference from the base share
                    // the slot.
                    const COLORREF priceColour = GetPriceColor(deal.price, base);
                    int priceSlot = priceColour == SchemeColor(kColorUp)     ? kColorUp
                                    : priceColour == SchemeColor(kColorDown) ? kColorDown
                                                                             : kColorUnchanged;
                    snprintf(text, sizeof text, format, deal.price / scale);
                    cell(1, text, priceSlot, kFontPanelValue);
                    FormatPriceText(text, sizeof text, (double(deal.price) - base) / scale, item->decimals);
                    cell(2, text, priceSlot, kFontPanelValue);
                    snprintf(text, sizeof text, "%.0f", deal.volume / unit);
                    cell(3, text, SideSlot(deal.side), kFontPanelValue);
                    if (futures || spot) {
                        const double change = OpenInterestChange(deals, index, before);
                        if (futures) {
                            double opened = 0, closed = 0;
                            DealOpenedClosed(deal.volume / unit, change, market->info.id, opened, closed);
                            // Both figures take the colour of the open interest change and not of
                            // the deal's side: rising when interest grew, falling when it shrank.
                            const int slot = change > 0 ? kColorUp : change < 0 ? kColorDown : kColorUnchanged;
                            snprintf(text, sizeof text, "%.0f", opened);
                            cell(4, text, slot, kFontPanelValue);
                            snprintf(text, sizeof text, "%.0f", closed);
                            cell(5, text, slot, kFontPanelValue);
                        }
                        // The classification works on whole lots, so the volume is brought to
                        // display units first and both figures are cut to integers.
                        const DealNature nature =
                            ClassifyDeal(deal.side, static_cast<int>(change), static_cast<int>(deal.volume / unit));
                        // The nature is the last column in both layouts, index 6 for futures and 4
                        // for spot, so it is addressed from the end.
                        cell(columns.size() - 1, DealNatureText(nature, spot), SideSlot(deal.side), kFontPanelLabel);
                    }
                }
            }
        }
    }
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    // The bitmap has to be deselected before it is deleted, because GDI does not delete a bitmap
    // that is still selected into a DC.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Levels that tie for the largest volume are all highlighted.
int PriceBarVolumeSlot(uint32_t volume, uint32_t largest) {
    return volume == largest ? kColorBusiestLevel : kColorVolume;
}

// Measures each bar's price with the same formatter and font as column 0 of the price grid, so the
// width in pixels matches what is drawn there. It is 0 when there are no bars and leaves out the
// cell's 2-pixel inset.
int TRendForm::WidestBarPrice() {
    HDC dc = GetDC(DrawGrid2->GetHandle());
    const ScopedFont font(dc, MakeSchemeFont(kFontPriceBars));
    int widest = 0;
    char text[64];
    for (const PriceBar& bar : Distribute.bars) {
        BarPriceText(Distribute, bar, text, sizeof text);
        widest = std::max(widest, static_cast<int>(Measure(dc, nullptr, text).cx));
    }
    ReleaseDC(DrawGrid2->GetHandle(), dc);
    return widest;
}

// Draws one cell of the price grid from the form's Distribute data. Row 0 holds the titles and row
// n shows bars[n - 1]. Column 0 is the price, column 1 the volume with its two-part bar and share,
// and column 2 the buy part of the level's volume.
void TRendForm::DrawPriceBarCell(TRendForm* view, int col, int row, const RECT& cell) {
    HDC dc = view->DrawGrid2->GetCanvas()->GetHandle();
    FillSchemeBox(dc, cell.left, cell.top, cell.right, cell.bottom, kColorBackground);
    SetBkMode(dc, TRANSPARENT);
    const ScopedFont font(dc, MakeSchemeFont(kFontPriceBars));
    const SIZE eight = Measure(dc, nullptr, "8");
    const int w8 = eight.cx;
    const CDistributePrice& d = view->Distribute;
    char text[64];
    auto out = [&](HDC target, int x, int y, const char* s, int slot) {
        SetTextColor(target, SchemeColor(slot));
        TextOutA(target, x, y, s, static_cast<int>(strlen(s)));
    };
    // The height of "8" centres every text of the row, so numbers and titles share one vertical
    // position.
    const int textY = cell.top + (cell.bottom - cell.top - eight.cy) / 2;
    if (row == 0) {
        FillSchemeBox(dc, cell.left, cell.top, cell.right, cell.bottom, kColorTitleRow);
        if (col == 0) out(dc, cell.left + 2, textY, "成交价", kColorColumnTitle);
        if (col == 1) {
            out(dc, cell.left + 2, textY, "成交量--占比", kColorColumnTitle);
            // This is the point where the longest possible bar ends: with a 400-pixel cell,
            // 7-pixel digits and a reserve of 128, the label starts at 400 - 128 + 70 = 342, which
            // is the bar start 70 plus the span 272.
            out(dc, cell.right - BarRowReserve(dc, w8) + 10 * w8, textY, "最活跃", kColorBusiestLevel);
        }
        if (col == 2) out(dc, cell.left + 2, textY, "竞买率", kColorColumnTitle);
        return;
    }
    // The grid may have more rows than there are bars; those keep the plain background painted
    // above.
    if (row - 1 >= static_cast<int>(d.bars.size())) {
        return;
    }
    const PriceBar& bar = d.bars[row - 1];
    const uint32_t both = bar.sellVolume + bar.buyVolume;
    if (col == 0) {
        BarPriceText(d, bar, text, sizeof text);
        const int slot = bar.relation == 1   ? kColorUp
                         : bar.relation == 2 ? kColorUnchanged
                         : bar.relation == 3 ? kColorDown
                                             : kColorAxis;
        out(dc, cell.left + 2, textY, text, slot);
    } else if (col == 1) {
        const NAMEITEM* item = GetNameItem(view->attr.contract.Get());
        // The unit is kept at 1 or more because it divides the volume. The division is between
        // integers, so 250 at a unit of 100 shows as 2.
        const int unit = std::max(1, static_cast<int>(VolumeUnitOf(item)));
        snprintf(text, sizeof text, "%d", static_cast<int>(both / unit));
        // Right-aligns the number within ten digit widths, which relies on all digits being
        // equally wide. "1234" with 7-pixel digits starts at 6 * 7 - 2 = 40 and ends at 68, 2
        // pixels before the bars.
        const int x0 = cell.left + (10 - static_cast<int>(strlen(text))) * w8 - 2;
        // The comparison uses the undivided volume, since largestLevel is in the same unit;
        // rounded display figures could make different levels look equal.
        out(dc, x0, textY, text, PriceBarVolumeSlot(both, d.largestLevel));
        // A column narrower than the reserve gets a span of 0, so the bars vanish but the figures
        // remain.
        const int span = std::max(cell.right - cell.left - BarRowReserve(dc, w8), 0);
        // Both parts are scaled by the busiest level, so bar lengths compare across rows. With a
        // span of 200 and a largest level of 500, 200 sold and 300 bought give 80 and 120 pixels.
        // A largest level of 0 gives no bars.
        const int sell = d.largestLevel ? static_cast<int>(double(bar.sellVolume) / d.largestLevel * span) : 0;
        const int buy = d.largestLevel ? static_cast<int>(double(bar.buyVolume) / d.largestLevel * span) : 0;
        int x = cell.left + 10 * w8;
        FillSchemeBox(dc, x, cell.top + 2, x + sell, cell.bottom - 2, kColorDown);
        x += sell + 2;
        FillSchemeBox(dc, x, cell.top + 2, x + buy, cell.bottom - 2, kColorUp);
        x += buy + 5;
        // The share is of the total volume, while the bar length is relative to the busiest level,
        // so the longest bar rarely reads 100%.
        snprintf(text, sizeof text, "%.02f%%", d.totalVolume > 0 ? double(both) / d.totalVolume * 100 : 0.0);
        out(dc, x, textY, text, kColorVolume);
    } else if (col == 2) {
        // A level without volume has no rate to compute, and this branch avoids dividing by zero.
        // Otherwise 30 bought against 70 sold reads "30.00%".
        if (both == 0)
            strcpy(text, "0.00%");
        else
            snprintf(text, sizeof text, "%.2f%%", double(bar.buyVolume) / both * 100);
        out(dc, cell.left + 2, textY, text, kColorPanelText);
    }
}

// Draws one cell of the deal-nature grid: the name in column 0, the volume, bar and share in
// column 1. Rows 1 to 8 index the name and volume arrays by row - 1, and rows 5 to 8 also index
// parts by row - 5, so the orders of all these arrays must stay in step.
void TRendForm::DrawDealNatureCell(TRendForm* view, int col, int row, const RECT& cell) {
    HDC dc = view->DrawGrid3->GetCanvas()->GetHandle();
    FillSchemeBox(dc, cell.left, cell.top, cell.right, cell.bottom, kColorBackground);
    // Row 0 and rows past the eighth stay blank; the check also keeps the array indexes below in
    // range.
    if (row < 1 || row > 8) return;
    SetBkMode(dc, TRANSPARENT);
    const ScopedFont font(dc, MakeSchemeFont(kFontPriceBars));
    const SIZE eight = Measure(dc, nullptr, "8");
    const int w8 = eight.cx;
    const int textY = cell.top + (cell.bottom - cell.top - eight.cy) / 2;
    const CDistributePrice& d = view->Distribute;
    const bool spot = MarketKindOf(view->attr.contract.Get()) == kMarketSpot;
    static const char* const kFutures[] = {"多换", "空换", "双开", "双平", "多开", "空开", "空平", "多平"};
    static const char* const kSpot[] = {"多换", "空换", "双订", "双转", "多订", "空订", "空转", "多转"};
    const uint32_t volumes[8] = {d.longSwitch, d.shortSwitch, d.doubleOpen, d.doubleClose,
                                 d.longOpen,   d.shortOpen,   d.shortClose, d.longClose};
    const uint32_t parts[4] = {d.longOpenCovered, d.shortOpenCovered, d.shortCloseCovered, d.longCloseCovered};
    char text[64];
    if (col == 0) {
        const char* word = (spot ? kSpot : kFutures)[row - 1];
        const SIZE size = Measure(dc, nullptr, word);
        SetTextColor(dc, SchemeColor(kColorVolume));
        TextOutA(dc, cell.left + (cell.right - cell.left - size.cx) / 2, textY, word, static_cast<int>(strlen(word)));
    } else if (col == 1) {
        const uint32_t volume = volumes[row - 1];
        snprintf(text, sizeof text, "%d", static_cast<int>(volume));
        SetTextColor(dc, SchemeColor(kColorVolume));
        TextOutA(dc, cell.left + (10 - static_cast<int>(strlen(text))) * w8 - 2, textY, text,
                 static_cast<int>(strlen(text)));
        const int span = std::max(cell.right - cell.left - BarRowReserve(dc, w8), 0);
        const int total = d.totalVolume;
        // Here the bar is scaled by the total volume, so its length shows the same proportion as
        // the printed share. A total of 0 gives no bar.
        const int length = total > 0 ? static_cast<int>(double(volume) / total * span) : 0;
        const int x = cell.left + 10 * w8;
        // Rows 2, 6 and 8 (short switch, short open and long close) take the falling colour and
        // the other five the rising one.
        const bool up = row == 1 || row == 3 || row == 4 || row == 5 || row == 7;
        FillSchemeBox(dc, x, cell.top + 2, x + length, cell.bottom - 2, up ? kColorUp : kColorDown);
        // The covered part is laid over the start of the bar. With a span of 200 and a total of
        // 1000, a volume of 300 with 120 covered gives a bar of 60 and a part of 24: 22 pixels in
        // the volume colour, a 2-pixel background gap, then 36 pixels of the bar.
        if (row >= 5 && total > 0) {
            const int part = static_cast<int>(double(parts[row - 5]) / total * span);
            FillSchemeBox(dc, x, cell.top + 2, x + part, cell.bottom - 2, kColorBackground);
            FillSchemeBox(dc, x, cell.top + 2, x + part - 2, cell.bottom - 2, kColorVolume);
        }
        snprintf(text, sizeof text, "%.02f%%", total > 0 ? double(volume) / total * 100 : 0.0);
        SetTextColor(dc, SchemeColor(kColorVolume));
        TextOutA(dc, x + length + 5, textY, text, static_cast<int>(strlen(text)));
    }
}
