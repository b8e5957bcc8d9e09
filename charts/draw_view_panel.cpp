// The side panel of a chart: the quote panel's rows and mouse, the tab chooser and its pages, their layout and the
// reset after a contract change.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charts/chart_services.h"
#include "charts/draw_view.h"
#include "charts/quote_panel_items.h"
#include "controls/antialiased.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "views/view_helpers.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Paints a chart's quote panel and runs the tabbed pages under it. A paint goes through a memory
// bitmap: PaintPanelRows lays rows downward by a running y, and the final y becomes
// quotePanelHeight, which Panel1Resize uses to place the grids below. While painting, each price
// cell leaves its rectangle in hitRects, and the mouse handlers turn a point back into a price
// through the same numbering: 0 to 4 for asks from the fifth to the best, 5 to 9 for bids from the
// best down, 10 to 16 for single prices and 17 for the unit row. Tab changes show and hide the
// pages and end browse mode.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// The panel's fonts: its title, labels and figures from their slots; the best bid and ask in the shared enlarged
// bid/ask font, which the display options' 买一卖一字体放大 sizes.
enum PanelFont { kPanelTitle, kPanelLabel, kPanelValue, kPanelBestPrice };

// Falls back to the ordinary value font while no enlarged bid/ask font exists, so the best rows
// can still be drawn.
HFONT PanelFontHandle(PanelFont font) {
    if (font == kPanelTitle) return ChartFont(kFontPanelTitle);
    if (font == kPanelLabel) return ChartFont(kFontPanelLabel);
    if (font == kPanelBestPrice && ViewBidAskFont) return ViewBidAskFont;
    return ChartFont(kFontPanelValue);
}

// One painter over the panel's memory DC: texts placed by their left or right end, centred in a row.
struct PanelPainter {
    HDC dc;
    SIZE Measure(PanelFont font, const char* text) const { return MeasureSideText(dc, PanelFontHandle(font), text); }
    // Draws text from its left end, centred in the row: a text 14 high in a row of 20 starts 3
    // pixels down. It returns the width. The earlier font is selected again, but the text colour
    // stays changed.
    int Draw(PanelFont font, int slot, int x, int rowTop, int rowHeight, const char* text) const {
        HGDIOBJ old = SelectObject(dc, PanelFontHandle(font));
        SetTextColor(dc, SchemeColor(slot));
        const SIZE size = Measure(font, text);
        TextOutA(dc, x, rowTop + (rowHeight - size.cy) / 2, text, static_cast<int>(strlen(text)));
        SelectObject(dc, old);
        return size.cx;
    }
    // Measures first and then draws leftward from the right end, which lines figures up; callers
    // use the returned width for the click area.
    int DrawRight(PanelFont font, int slot, int right, int rowTop, int rowHeight, const char* text) const {
        const int width = Measure(font, text).cx;
        Draw(font, slot, right - width, rowTop, rowHeight, text);
        return width;
    }
};

const char* const kBidLabels[5] = {"买一", "买二", "买三", "买四", "买五"};
const char* const kAskLabels[5] = {"卖一", "卖二", "卖三", "卖四", "卖五"};

// Tells whether the levels from and to, both included and counted from 0, are all without price
// and volume. One non-zero number is enough to make the range count as filled.
bool EmptyLevels(const QuoteRecord& q, int from, int to, bool bids) {
    for (int i = from; i <= to; ++i) {
        const QuoteLevel& l = bids ? q.bid[i] : q.ask[i];
        if (l.price != 0 || l.volume != 0) return false;
    }
    return true;
}

}  // namespace

// Formats one field, by its 0-based index, into the caller's buffer, which must hold
// kQuoteFieldText bytes. The last byte copied is the terminating zero.
void TDrawView::FormatQuoteField(int index, char* text, int& colour) {
    char buffer[kQuoteFieldText];
    FormatQuotePanelItem(PanelContext(), index, buffer, colour);
    memcpy(text, buffer, strlen(buffer) + 1);
}

const char* TDrawView::QuoteFieldLabel(int index) {
    return QuotePanelItemLabel(attr.contract.Get(), index);
}

void TDrawView::MsgPagePaint(TObject*) {
    if (Panel1->GetVisible()) PaintQuotePanel();
}

namespace {

constexpr int kMargin = 5;

// One quote-panel paint: its painter and measures, and the row being drawn with the field just formatted.
struct QuotePanelPaint {
    TDrawView& view;
    PanelPainter p;
    int width;
    int Lw, D;  // a label's width, ten digits' width
    int h, H;   // an ordinary row's height, a best bid or ask row's
    // Starts at margin plus label plus ten digits, and PaintBestRow may push it right; the rows
    // drawn after that follow the new edge.
    int R;      // where the left column's values end
    // The top of the row to be drawn next; each row painter moves it down by the height it used.
    int y;
    char text[kQuoteFieldText] = {};
    int colour = 0;

    // The field of a 1-based item code into text and colour.
    const char* Value(int code1) {
        // Item codes start at 1 and field indexes at 0. The result stays in one shared buffer, so
        // a value has to be drawn before the next one is fetched.
        view.FormatQuoteField(code1 - 1, text, colour);
        return text;
    }
    const char* LabelOf(int code1) { return view.QuoteFieldLabel(code1 - 1); }
    void Separator() {
        Line(p.dc, 0, y, width, y);
        y += 1;
    }
};

// The contract's name and code centred over a line.
void PaintPanelTitle(QuotePanelPaint& q, const STKPTR& contract, const NAMEITEM& item, const TMarketData& market) {
    char code[22] = {};
    // An extra code, where the market has them, comes before the contract's own. The copy takes 21
    // of 22 zeroed bytes, which leaves the terminator in place.
    if (market.extraCodes) memcpy(code, market.extraCodes[contract.index], 21);
    if (!code[0]) memcpy(code, item.code, sizeof item.code);
    char name[22] = {};
    memcpy(name, item.name, sizeof item.name);
    char title[64];
    // An option shows its code alone, as in the alarm label.
    if (IsFuturesOptionKind(contract) || IsStockOptionKind(contract))
        snprintf(title, sizeof title, "%s", code);
    else
        snprintf(title, sizeof title, "%s(%s)", name, code);
    const SIZE titleSize = q.p.Measure(kPanelTitle, title);
    {
        HGDIOBJ old = SelectObject(q.p.dc, ChartFont(kFontPanelTitle));
        SetTextColor(q.p.dc, SchemeColor(kColorNameText));
        TextOutAntialiased(q.p.dc, (q.width - titleSize.cx) / 2, 2, title, static_cast<int>(strlen(title)));
        SelectObject(q.p.dc, old);
    }
    // The title is drawn 2 pixels down, so adding 4 to its height leaves 2 below it, and the rows
    // start under the line.
    q.y = titleSize.cy + 4;
    q.Separator();
}

// A stock market's index: its fixed rows.
void PaintIndexRows(QuotePanelPaint& q) {
    static const struct {
        const char* label;
        int code;
    } kIndexRows[9] = {{"最新指数", 1}, {"指数涨跌", 3},  {"涨跌幅度", 5}, {"昨日收盘", 4}, {"今日开盘", 6},
                       {"今日最高", 8}, {"今日最低", 10}, {"总成交量", 7}, {"总成交额", 11}};
    // These rows ignore the view's chosen detail items and leave no click areas, so an index's
    // figures cannot be picked as a price here.
    for (const auto& row : kIndexRows) {
        q.p.Draw(kPanelLabel, kColorPanelText, kMargin, q.y, q.h, row.label);
        q.Value(row.code);
        // The labels have four characters, twice the two that Lw was measured on, so the value's
        // right end lies two label widths, two margins and ten digits from the left.
        q.p.DrawRight(kPanelValue, q.colour, 2 * kMargin + 2 * q.Lw + q.D, q.y, q.h, q.text);
        q.y += q.h;
    }
}

// The best bid (17) or ask (27) with its volume, in the larger font; the price column widens for a long price.
void PaintBestRow(QuotePanelPaint& q, int itemCode, bool deepBook) {
    const bool bid = itemCode == 17;
    // Without further levels the row is called just buy or sell, since a numbered first level
    // would suggest more to come.
    const char* rowLabel = deepBook ? (bid ? "买一" : "卖一") : (bid ? "买入" : "卖出");
    const int y = q.y, H = q.H, m = kMargin;
    q.p.Draw(kPanelLabel, kColorPanelText, m, y, H, rowLabel);
    q.Value(itemCode);
    const int priceWidth = q.p.Measure(kPanelBestPrice, q.text).cx;
    bool widened = false;
    // Checks that the price clears the label. With a margin of 5, a label of 24 and R at 99, a
    // price 80 wide would start at 19, short of the 34 needed, so R moves to 34 + 80 = 114.
    if (q.R - priceWidth < 2 * m + q.Lw) {
        q.R = 2 * m + q.Lw + priceWidth;
        widened = true;
    }
    q.p.DrawRight(kPanelBestPrice, q.colour, q.R + 10, y, H, q.text);
    // The best bid is cell 5 and the best ask cell 4, next to each other in the numbering that
    // PanelPriceAt reads.
    q.view.hitRects[bid ? 5 : 4] = RECT{q.R - priceWidth, y, q.R, y + H};
    // A level's volume has the code of its price plus 5: 17 goes with 22, and 27 with 32.
    q.Value(itemCode + 5);
    q.p.Draw(kPanelBestPrice, q.colour, widened ? q.R + m - 10 : q.width - q.R - 10, y, H, q.text);
    q.y += H;
}

// Levels 2 to 5 of the book (18-21 bids, 28-31 asks), on a deep book only, and of a three-level book only to 3;
// false where the row is left out.
bool PaintDepthRow(QuotePanelPaint& q, int itemCode, bool deepBook, bool threeLevels) {
    const bool bid = itemCode <= 21;
    // Code 19 gives 19 - 17 = 2, the third bid; code 28 gives 28 - 27 = 1, the second ask.
    const int level = itemCode - (bid ? 17 : 27);  // 1..4 for levels 2..5
    if (!deepBook || (threeLevels && level > 2)) return false;
    q.p.Draw(kPanelLabel, kColorPanelText, kMargin, q.y, q.h, bid ? kBidLabels[level] : kAskLabels[level]);
    q.Value(itemCode);
    const int priceWidth = q.p.DrawRight(kPanelValue, q.colour, q.R + 10, q.y, q.h, q.text);
    // Bids count up from 5 and asks down from 4: the second bid becomes cell 6, the second ask
    // cell 3.
    q.view.hitRects[bid ? 5 + level : 4 - level] = RECT{q.R + 10 - priceWidth, q.y, q.R + 10, q.y + q.h};
    q.Value(itemCode + 5);
    q.p.Draw(kPanelValue, q.colour, q.width - q.R - 10, q.y, q.h, q.text);
    q.y += q.h;
    return true;
}

// A row of two values under one label (39 and 40, each with the field two on).
void PaintPairRow(QuotePanelPaint& q, int itemCode) {
    q.p.Draw(kPanelLabel, kColorPanelText, kMargin, q.y, q.h, q.LabelOf(itemCode));
    q.Value(itemCode);
    q.p.DrawRight(kPanelValue, q.colour, q.R + 10, q.y, q.h, q.text);
    // The second value overwrites the shared text, which is fine as the first has been drawn by
    // now.
    q.Value(itemCode + 2);
    q.p.DrawRight(kPanelValue, q.colour, q.width - kMargin - 10, q.y, q.h, q.text);
    q.y += q.h;
}

// An ordinary field in the left or right column; the row moves on after the right one, or after the last item.
void PaintFieldCell(QuotePanelPaint& q, int itemCode, bool right, bool lastItem) {
    const int m = kMargin;
    q.Value(itemCode);
    RECT box;
    if (!right) {
        q.p.Draw(kPanelLabel, kColorPanelText, m, q.y, q.h, q.LabelOf(itemCode));
        const int valueWidth = q.p.DrawRight(kPanelValue, q.colour, q.R + 10, q.y, q.h, q.text);
        box = RECT{q.R - valueWidth, q.y, q.R, q.y + q.h};
        // A lone item at the end in the left column has no right neighbour to move y on, so it
        // does so itself; otherwise the closing line would run through it.
        if (lastItem) q.y += q.h;
    } else {
        q.p.Draw(kPanelLabel, kColorPanelText, q.width - m - q.Lw - q.D - 10, q.y, q.h, q.LabelOf(itemCode));
        const int valueWidth = q.p.DrawRight(kPanelValue, q.colour, q.width - m, q.y, q.h, q.text);
        box = RECT{q.width - m - valueWidth, q.y, q.width - m, q.y + q.h};
        q.y += q.h;
    }
    // Pairs an item code with its click cell. The order of cells 10 to 16 must match the fields
    // array in PanelPriceAt: item 8 goes to cell 13, which is fields[3], the high. Items not
    // listed stay unclickable.
    static const int kHitOfItem[][2] = {{4, 10}, {6, 12}, {8, 13}, {10, 11}, {37, 14}, {38, 15}, {43, 16}};
    for (const auto& hit : kHitOfItem)
        if (hit[0] == itemCode) q.view.hitRects[hit[1]] = box;
}

// The view's detail items in their groups, a line between groups; the book's levels as the market fills them.
void PaintDetailRows(QuotePanelPaint& q, const QuoteRecord& quote, int marketKind) {
    bool deepBook = false;
    if (marketKind == kMarketStocks || marketKind == kMarketHongKong)
        deepBook = true;
    else if (marketKind == kMarketFutures || marketKind == kMarketSpot)
        deepBook = !EmptyLevels(quote, 1, 4, true) || !EmptyLevels(quote, 1, 4, false);
    // Array places 3 and 4 are the fourth and fifth levels. One side without them is enough for
    // both sides to stop at the third.
    const bool threeLevels = EmptyLevels(quote, 3, 4, true) || EmptyLevels(quote, 3, 4, false);
    const uint8_t* items = q.view.attr.detailItems;
    bool right = false;
    int previousGroup = -1;
    // The item list ends at the first zero, or at 128 entries if there is none.
    int count = 0;
    while (count < 128 && items[count] != 0) ++count;
    for (int i = 0; i < count; ++i) {
        const int itemCode = items[i];
        const int group = QuoteFieldCategory(itemCode);
        // When a group ends with the left column filled and the right one empty, that half row is
        // closed first, so the line falls below it and the new group begins on the left.
        if (i > 0 && group != previousGroup) {
            if (right) q.y += q.h;
            q.Separator();
            right = false;
        }
        previousGroup = group;
        if (itemCode == 17 || itemCode == 27) {
            PaintBestRow(q, itemCode, deepBook);
            right = false;
        } else if ((itemCode >= 18 && itemCode <= 21) || (itemCode >= 28 && itemCode <= 31)) {
            // A row left out draws nothing and does not move y, and the column in use stays as it
            // was.
            if (!PaintDepthRow(q, itemCode, deepBook, threeLevels)) continue;
            right = false;
        } else if (itemCode == 39 || itemCode == 40) {
            PaintPairRow(q, itemCode);
            right = false;
        } else {
            // Ordinary items fill left and right in turn, two to a row, which is why the flag
            // flips after each.
            PaintFieldCell(q, itemCode, right, i == count - 1);
            right = !right;
        }
    }
    // The copy to the screen covers whatever MsgPageMouseMove drew there, so the hover underline
    // is painted again as part of the picture.
    if (q.view.hasUnderline) {
        ScopedPen underline(q.p.dc, PS_SOLID, 1, SchemeColor(kColorDottedGrid));
        Line(q.p.dc, q.view.underlineFrom.x, q.view.underlineFrom.y, q.view.underlineTo.x, q.view.underlineTo.y);
    }
}

// A foreign contract's units, the chosen one ticked; a click there switches them.
void PaintUnitRow(QuotePanelPaint& q) {
    TDrawView& view = q.view;
    const int y = q.y, h = q.h, m = kMargin, width = q.width;
    FillSolid(q.p.dc, RECT{0, y, width, y + h}, SchemeColor(kColorSelectedRow));
    q.p.Draw(kPanelLabel, kColorPanelText, m, y, h, "单位");
    q.p.DrawRight(kPanelLabel, kColorPanelText, width - m, y, h, view.firstUnit);
    const int secondWidth = q.p.DrawRight(kPanelLabel, kColorPanelText, q.R, y, h, view.secondUnit);
    const int firstWidth = q.p.Measure(kPanelLabel, view.firstUnit).cx;
    // The tick starts 14 pixels left of the chosen unit: the second when conversion is on, the
    // first when it is off. It is 7 wide, so a gap stays before the text.
    const int x0 = view.priceConversionOn ? q.R - secondWidth - 14 : width - m - firstWidth - 14;
    const int y0 = y + h / 2 - 1;
    // Vertical offsets for the seven columns of the tick: down over three, then up over four, each
    // column 3 pixels thick.
    static const int kTick[7] = {0, 1, 2, 1, 0, -1, -2};
    for (int c = 0; c < 7; ++c)
        for (int k = 0; k < 3; ++k) SetPixel(q.p.dc, x0 + c, y0 + kTick[c] + k, SchemeColor(kColorNameText));
    // The whole row is one click area, so a click anywhere on it switches the unit, not just one
    // on the unit's name.
    view.hitRects[17] = RECT{m, y, width - m, y + h};
    q.y += h;
    q.Separator();
}

// The rows under the title into the memory DC; the panel's height.
int PaintPanelRows(TDrawView& view, HDC dc, int width, const STKPTR& contract, const NAMEITEM& item,
                   const TMarketData& market) {
    PanelPainter p{dc};
    const SIZE label = p.Measure(kPanelLabel, "卖一");
    const SIZE digit = p.Measure(kPanelValue, "0");
    const int Lw = label.cx, Lh = label.cy, D = 10 * digit.cx, Vh = digit.cy;
    const int Bh = p.Measure(kPanelBestPrice, "0").cy;
    ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorAxis));
    SetBkMode(dc, TRANSPARENT);
    // Row heights take the taller of label and figure plus 4. With figures of 14, labels of 16 and
    // best prices of 22, ordinary rows are 20 high and best rows 26.
    QuotePanelPaint q{view, p, width, Lw, D, std::max(Vh, Lh) + 4, std::max(Bh, Lh) + 4, kMargin + Lw + D, 0};
    PaintPanelTitle(q, contract, item, market);
    const int marketKind = market.info.kind;
    // An index on another kind of market goes through the detail items like any contract.
    if (market.IsIndexVariety(item.variety) && (marketKind == kMarketStocks || marketKind == kMarketHongKong))
        PaintIndexRows(q);
    else
        PaintDetailRows(q, market.quotes[contract.index], marketKind);
    q.Separator();
    // The row needs a foreign futures contract whose first unit has a name; otherwise cell 17
    // stays empty and cannot be clicked.
    if (marketKind == kMarketForeignFutures && view.firstUnit[0]) PaintUnitRow(q);
    return q.y;
}

}  // namespace

// Draws the whole quote area into a cached bitmap, copies it to the screen in one step to avoid
// flicker, and then fits the area's height to what was drawn.
void TDrawView::PaintQuotePanel() {
    const int selected = TabChooser->GetTabIndex();
    TStrings* tabs = TabChooser->GetTabs();
    const AnsiString caption = selected >= 0 && selected < tabs->GetCount() ? tabs->Get(selected) : AnsiString();
    // The quote area is hidden under this tab, so there is nothing to paint.
    if (caption == "价") return;
    if (caption == "资") PaintBox1Paint(PaintBox1);
    // Cleared before the early returns below, so cells of the contract shown before cannot answer
    // a click when nothing is drawn.
    memset(hitRects, 0, sizeof hitRects);
    if (!Panel1->HandleAllocated() && !MsgPage->GetCanvas()->HandleAllocated()) return;

    const int width = MsgPage->GetWidth(), height = std::max(MsgPage->GetHeight(), 1);
    // Inside the paint box's own paint its canvas is live at the box's origin; otherwise paint on the panel.
    HDC target = MsgPage->GetCanvas()->HandleAllocated() ? MsgPage->GetCanvas()->GetHandle() : nullptr;
    const bool ownDc = target == nullptr;
    int originX = 0, originY = 0;
    if (ownDc) {
        target = GetDC(Panel1->GetHandle());
        // The panel's own device context starts at the panel's corner, so the area's offset has to
        // be added; on the paint box's canvas it is zero.
        originX = MsgPage->GetLeft();
        originY = MsgPage->GetTop();
    }
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    // Without a contract, a market or quotes the area is just filled, and quotePanelHeight keeps
    // its last value.
    if (!item || !market || !market->quotes) {
        FillSolid(target, RECT{originX, originY, originX + width, originY + height}, SchemeColor(kColorBackground));
        if (ownDc) ReleaseDC(Panel1->GetHandle(), target);
        return;
    }

    HDC dc = CreateCompatibleDC(target);
    const SIZE size{std::max(width, 1), height};
    // The bitmap is kept between paints and made again when the area's size changes, as quotes
    // repaint this far more often than the size changes.
    if (!quotePanelImage || quotePanelImageSize.cx != size.cx || quotePanelImageSize.cy != size.cy) {
        if (quotePanelImage) DeleteObject(quotePanelImage);
        quotePanelImage = CreateCompatibleBitmap(target, size.cx, size.cy);
        quotePanelImageSize = quotePanelImage ? size : SIZE{0, 0};
    }
    HGDIOBJ oldBitmap = SelectObject(dc, quotePanelImage);
    FillSolid(dc, RECT{0, 0, width, height}, SchemeColor(kColorBackground));
    const int y = PaintPanelRows(*this, dc, width, contract, *item, *market);
    // Stored before Panel1Resize is called below, since that method reads it to place the grids.
    quotePanelHeight = y;
    BitBlt(target, originX, originY, width, height, dc, 0, 0, SRCCOPY);
    // The cached bitmap must leave the memory context before that is deleted, as it is used again
    // by the next paint.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    if (ownDc) ReleaseDC(Panel1->GetHandle(), target);
    // The number of rows depends on the contract and its book, so the area grows or shrinks to
    // fit. Once the two heights agree this is skipped, which keeps a paint from causing a fresh
    // layout every time.
    if (MsgPage->GetHeight() != y) {
        MsgPage->SetHeight(y);
        Panel1Resize(Panel1);
    }
}

void TDrawView::MsgPageMouseMove(TObject*, TShiftState, int x, int y) {
    // Remembered because the double-click handler is given no coordinates.
    panelMouse = POINT{x, y};
    if (Panel1->HandleAllocated()) {
        HDC dc = GetDC(Panel1->GetHandle());
        const int ox = MsgPage->GetLeft(), oy = MsgPage->GetTop();
        // The old underline is wiped with the background colour before the new cell is looked for,
        // so at most one is on the screen.
        if (hasUnderline) {
            {
                ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorBackground));
                Line(dc, ox + underlineFrom.x, oy + underlineFrom.y, ox + underlineTo.x, oy + underlineTo.y);
            }
            hasUnderline = false;
        }
        for (int i = 0; i < 18; ++i) {
            // Right and bottom edges are outside the cell, so touching cells do not both claim a
            // point, and a cleared rectangle contains none.
            const RECT& r = hitRects[i];
            if (!(r.left <= x && x < r.right && r.top <= y && y < r.bottom)) continue;
            ::SetCursor(handCursor);
            // The unit row, cell 17, gets the hand cursor but no underline, as it is a switch and
            // not a price.
            if (i <= 16) {
                // Kept in the area's coordinates, which PaintDetailRows needs to draw the line
                // again; the panel offset is added just for drawing here.
                underlineFrom = POINT{r.left, r.bottom - 1};
                underlineTo = POINT{r.right, r.bottom - 1};
                hasUnderline = true;
                ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorDottedGrid));
                Line(dc, ox + underlineFrom.x, oy + underlineFrom.y, ox + underlineTo.x, oy + underlineTo.y);
            }
            break;
        }
        ReleaseDC(Panel1->GetHandle(), dc);
    }
    if (ChartServices* services = GetChartServices()) services->HideToolTip();
    PostMessageA(GetHandle(), WM_NCMOUSEMOVE, 0, 0);
}

// Finds the price under a point of the quote area. It answers false outside the price cells or
// without quotes, and then leaves price untouched. Cell 17, the unit row, is not searched.
bool TDrawView::PanelPriceAt(int x, int y, double& price) {
    int hit = -1;
    for (int i = 0; i < 17; ++i) {
        const RECT& r = hitRects[i];
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) {
            hit = i;
            break;
        }
    }
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (hit < 0 || !market || !market->quotes) return false;
    const QuoteRecord& q = market->quotes[contract.index];
    int32_t raw = 0;
    // Cell 4 reads ask[0] and cell 0 ask[4]; cell 5 reads bid[0] and cell 9 bid[4].
    if (hit <= 4)
        raw = q.ask[4 - hit].price;
    else if (hit <= 9)
        raw = q.bid[hit - 5].price;
    else {
        // Same order as cells 10 to 16: cell 10 is the previous settlement, cell 13 the high and
        // cell 16 the previous close.
        const int32_t fields[7] = {q.prevSettlement, q.low, q.open, q.high, q.limitUp, q.limitDown, q.prevClose};
        raw = fields[hit - 10];
    }
    // The raw integer is divided by the contract's scale, so 45120 with a scale of 10 gives 4512.
    // Unit conversion is not applied, so the result is in the contract's own unit even when the
    // panel shows another.
    price = static_cast<double>(raw) / PriceScaleOf(item);
    return true;
}

// Gives the screen point in the middle of one of the ten book cells, 0 to 4 for asks and 5 to 9
// for bids. It fails when the panel is hidden or the last paint did not draw that cell, which
// shows as an empty rectangle.
bool TDrawView::PanelPriceCellCentre(int cell, POINT& screen) const {
    if (cell < 0 || cell > 9 || !Panel1->HandleAllocated() || !IsWindowVisible(Panel1->GetHandle())) return false;
    const RECT& r = hitRects[cell];
    if (r.right <= r.left || r.bottom <= r.top) return false;
    // The cells lie in the quote area's coordinates; the area sits in the panel's window.
    screen = POINT{MsgPage->GetLeft() + (r.left + r.right) / 2, MsgPage->GetTop() + (r.top + r.bottom) / 2};
    return ::ClientToScreen(Panel1->GetHandle(), &screen) != FALSE;
}

// Passes the price last pointed at to the linked services. It does nothing on an inactive chart or
// where no price lies under the mouse.
void TDrawView::TakePanelPrice() {
    if (!active) return;
    double price = 0;
    if (!PanelPriceAt(panelMouse.x, panelMouse.y, price)) return;
    if (ChartServices* services = GetChartServices()) services->LinkContractWithPrice(attr.contract.Get(), price, 0);
}

void TDrawView::MsgPageMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    panelMouse = POINT{x, y};
    // Activation comes before the price is taken, since TakePanelPrice does nothing on an inactive
    // chart.
    Activate();
    if (button == mbRight) {
        const TPoint screen = MsgPage->ClientToScreen(TPoint(x, y));
        PopupMenuAt(screen.x, screen.y);
        return;
    }
    if (button != mbLeft) return;
    // In mode 1 one click takes the price; in mode 0 that is left to the double click.
    if (GrapPriceMode == 1) TakePanelPrice();
    const RECT& unit = hitRects[17];
    // The first check matters because a cleared rectangle with these inclusive edges would still
    // contain the point 0, 0.
    if (unit.right > unit.left && x >= unit.left && x <= unit.right && y >= unit.top && y <= unit.bottom) {
        // The flag alone is switched here; the posted message asks the main window to refresh the
        // active chart.
        priceConversionOn = !priceConversionOn;
        if (ViewServices* services = GetViewServices())
            PostMessageA(services->MainWindow(), WM_REFRESH_ACTIVE_CHART, 0, 0);
    }
}

// Completes the click rule: in mode 0 a double click takes the price, in mode 1 it goes on to an
// order, since its first click has already taken the price. Other modes do nothing.
void TDrawView::MsgPageDblClick(TObject*) {
    if (GrapPriceMode == 0) {
        TakePanelPrice();
    } else if (GrapPriceMode == 1) {
        if (ChartServices* services = GetChartServices()) services->ChartDoubleClickOrder(attr.contract.Get());
    }
}

// Lays the pages out in the space between quote area and tabs. All three get the same place, as
// the tabs choose which one shows.
void TDrawView::Panel1Resize(TObject*) {
    const int row = std::max(StringGrid1->GetDefaultRowHeight(), 1);
    const int tabs = TabChooser->GetVisible() ? TabChooser->GetHeight() : 0;
    // Cut down to whole rows so that no row is shown in part: 600 - 310 - 22 = 268 with rows of 20
    // gives 13 rows, 260 pixels. A panel too low for the page gives 0, not a negative height.
    const int page = std::max(0, ((Panel1->GetHeight() - quotePanelHeight - tabs) / row) * row);
    const int width = Panel1->GetWidth();
    StringGrid1->SetBounds(0, quotePanelHeight, width + 10, page);
    StringGrid2->SetBounds(0, quotePanelHeight, width, page);
    PaintBox1->SetBounds(0, quotePanelHeight, width, page);
    LayoutRelatedGrid();
    if (HandleAllocated()) PostMessageA(GetHandle(), WM_CHART_PANEL_RESIZED, 0, 0);
}

// Brings the panel back to its starting state for a new contract while staying on the user's tab
// where that tab still exists.
void TDrawView::ResetSidePanel() {
    // Browse mode ends first, so that later fills follow the newest deal again.
    browseMode = false;
    ScrollDealsToNewest();
    BuildRelatedList();
    if (!relatedContracts.empty()) {
        StringGrid2->SetTopRow(1);
        StringGrid2->SetRow(1);
        LayoutRelatedGrid();
    }
    TStrings* tabs = TabChooser->GetTabs();
    const int selected = TabChooser->GetTabIndex();
    // The caption is read before the tabs are set up again, because a tab's number can change with
    // the contract while its caption does not.
    const AnsiString caption = selected >= 0 && selected < tabs->GetCount() ? tabs->Get(selected) : AnsiString();
    SetupSideTabs(priceVolumeOffered != 0);
    // If the caption is gone, the first tab is taken.
    int index = 0;
    for (int i = 0; i < tabs->GetCount(); ++i)
        if (tabs->Get(i) == caption) index = i;
    TabChooser->SetTabIndex(index);
    bool allow = true;
    // Called outright, so the pages are set for the new contract even when the tab number stays
    // the same.
    TabChooserChange(TabChooser, index, allow);
}

// Shows the page of the chosen tab and hides the others. Tabs are told apart by caption, as their
// numbers depend on which are offered; a caption not named here means the deal list.
void TDrawView::TabChooserChange(TObject*, int newTab, bool&) {
    TStrings* tabs = TabChooser->GetTabs();
    if (newTab < 0 || newTab >= tabs->GetCount()) return;
    const AnsiString caption = tabs->Get(newTab);
    // Changing tabs ends browsing, so coming back to the deal list starts at the newest deal.
    browseMode = false;
    if (caption == "价") {
        pvSelectedPrice = -1;
        PriceVolume->SetHeight(Panel1->GetHeight() - TabChooser->GetHeight());
        PriceVolume->SetVisible(true);
        MsgPage->SetVisible(false);
        // The request names this window by its handle, so it waits until the window exists, and it
        // is made once.
        if (dealsAgent == -1 && HandleAllocated())
            dealsAgent = DataAgentRequest(
                DataAgentRequestInfo{attr.contract.Get(), kAgentTicks, 0, reinterpret_cast<intptr_t>(GetHandle()), 0});
        PriceVolume->Invalidate();
        StringGrid1->SetVisible(false);
        PaintBox1->SetVisible(false);
        StringGrid2->SetVisible(false);
    } else if (caption == "资") {
        PriceVolume->SetVisible(false);
        PaintBox1->SetVisible(true);
        // The quote area stays in view with this page, unlike the price-volume page, which takes
        // the full height above the tabs.
        MsgPage->SetVisible(true);
        StringGrid1->SetVisible(false);
        StringGrid2->SetVisible(false);
    } else if (caption == "权") {
        PriceVolume->SetVisible(false);
        PaintBox1->SetVisible(false);
        StringGrid1->SetVisible(false);
        MsgPage->SetVisible(true);
        StringGrid2->SetVisible(true);
        LayoutRelatedGrid();
    } else {
        PriceVolume->SetVisible(false);
        MsgPage->SetVisible(true);
        // Filled before it is shown, so the list does not appear with the old rows first.
        FillDealGrid(true);
        StringGrid1->SetVisible(true);
        PaintBox1->SetVisible(false);
        StringGrid2->SetVisible(false);
    }
}

// Estimates the width from the caption's length in bytes, 6 pixels each plus 24 of padding: a
// two-byte caption gives 36.
int TDrawView::TabChooserMeasureTab(const char* caption) const {
    return 6 * static_cast<int>(strlen(caption)) + 24;
}

void TDrawView::TabChooserDrawBackGround(TObject*, HDC dc, RECT* rect) {
    if (!rect) return;
    FillSolid(dc, *rect, SchemeColor(kColorBackground));
    ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorAxis));
    Line(dc, rect->left, rect->top, rect->right, rect->top);
}

// Draws one tab. The selected tab has the line above it erased and a bottom edge with rounded
// corners added, so it seems to hang from the page; the others get just a divider on the right.
void TDrawView::TabChooserDrawItem(TObject*, HDC dc, RECT& r, AnsiString caption, bool selected, bool hot) {
    {
        ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kColorAxis));
        if (selected) {
            {
                ScopedPen erase(dc, PS_SOLID, 1, SchemeColor(kColorBackground));
                Line(dc, r.left - 1, r.top, r.right + 2, r.top);
            }
            Line(dc, r.right, r.top + 2, r.right, r.bottom - 2);
            // A tab at the very left starts one pixel earlier, and the corner pixel below moves
            // with it, so line and corner still meet.
            Line(dc, r.left == 0 ? r.left + 1 : r.left + 2, r.bottom - 1, r.right - 1, r.bottom - 1);
            const COLORREF c = SchemeColor(kColorAxis);
            SetPixel(dc, r.right + 1, r.top + 1, c);
            SetPixel(dc, r.right - 1, r.bottom - 2, c);
            SetPixel(dc, r.left == 0 ? r.left : r.left + 1, r.bottom - 2, c);
            SetPixel(dc, r.left - 1, r.top + 1, c);
        } else {
            Line(dc, r.right, r.top + 2, r.right, r.bottom - 2);
        }
    }
    char text[32] = {};
    // One byte less than the zeroed buffer is copied, so the text stays terminated; longer
    // captions are cut at 31 bytes.
    strncpy(text, caption.c_str(), sizeof text - 1);
    RECT place = r;
    // A selected or hovered tab has its caption one pixel higher than the rest, a small sign of
    // its state.
    OffsetRect(&place, 0, selected || hot ? 2 : 3);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, SchemeColor(kColorChartTitle));
    DrawTextA(dc, text, -1, &place, DT_SINGLELINE | DT_CENTER | DT_END_ELLIPSIS);
}

void TDrawView::TabChooserLButtonDown(TObject*, int index, int) {
    Activate();
    // A click beside the tabs or on the current one changes nothing, so the page is not set up
    // again without need.
    if (index >= 0 && index != TabChooser->GetTabIndex()) TabChooser->SetTabIndex(index);
}
