// The quote strip's cards, measurement and fitting.
#include "mainframe/quote_strip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/common_calculator.h"
#include "core/packed_date_time.h"
#include "core/refer_mgr.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "vcl/grids.h"
#include "win32/wingdi.h"

namespace {

// Colour-scheme slots of the cards (index = COLOR number - 1).
constexpr int kTimeText = 17;
// Also the colour of the hint shown in place of cards.
constexpr int kNameText = 23;
constexpr int kFrame = 31;
constexpr int kPriceHead = 47;
// Fills the price band as well as the name band.
constexpr int kNameFill = 55;
// Fills the low/high band too, whose text is drawn in kTimeText.
constexpr int kTimeFill = 61;

// Fonts of the cards (index = FONT number - 1).
constexpr int kNameFont = 0;
constexpr int kTimeFont = 7;
constexpr int kDigitsFont = 8;
constexpr int kDecimalFont = 10;
constexpr int kRangeFont = 14;

// A quote field without a value holds a marker number; it is shown as 0 rather than as a huge
// price.
int32_t ValueOrZero(int32_t value) {
    return value == InvalidQuoteValue ? 0 : value;
}

COLORREF SchemeColour(int slot) {
    return COLORREF(ColorScheme.colors[slot]);
}

// Makes a new font on each call, which the caller must own; the callers here hand it straight to a
// ScopedFont.
HFONT SchemeFont(int slot) {
    const FontSetting& f = ColorScheme.fonts[slot];
    // One byte longer than the stored name and zeroed, so a name that fills its whole field still
    // ends in a null.
    char face[sizeof f.face + 1] = {};
    memcpy(face, f.face, sizeof f.face);
    // The negative height asks GDI for the character height without internal leading. Style bits
    // 1, 2, 4 and 8 are bold, italic, underline and strikeout, so 3 gives bold italic.
    return CreateFontA(-f.height, 0, 0, 0, (f.style & 1) ? 700 : 400, f.style & 2, f.style & 4, f.style & 8,
                       DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, face);
}

// Measures in whatever font the DC has selected, so the font must be selected first; a failed call
// leaves 0 by 0.
SIZE Extent(HDC dc, const std::string& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    return size;
}

// The extent of a sample text in a scheme font.
SIZE FontExtent(HDC dc, int slot, const char* text) {
    const ScopedFont font(dc, SchemeFont(slot));
    return Extent(dc, text);
}

void Fill(HDC dc, const RECT& r, int slot) {
    FillSolid(dc, r, SchemeColour(slot));
}

// One band: its height from the text's extent, filled, then the text centred on one line.
int TextBand(HDC dc, const RECT& card, int top, int font, int fill, int colour, const std::string& text) {
    const ScopedFont f(dc, SchemeFont(font));
    // An empty text is measured as "0", so the band keeps its height and those below do not move
    // up.
    const int height = StripSpaced(Extent(dc, text.empty() ? std::string("0") : text).cy);
    RECT band{card.left, top, card.right, top + height};
    Fill(dc, band, fill);
    SetTextColor(dc, SchemeColour(colour));
    DrawTextA(dc, text.c_str(), int(text.size()), &band, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // The bottom edge is the top of the next band; this is how the card is stacked.
    return band.bottom;
}

int PriceBand(HDC dc, const RECT& card, int top, const NAMEITEM& item, const QuoteRecord& quote) {
    const std::string text = StripPriceText(quote.last, item.divisor, item.decimals);
    std::string head, tail;
    SplitStripPrice(text, item.decimals, head, tail);
    // The tail font goes out first, back to the head font, and that back to the DC's own.
    const ScopedFont headFont(dc, SchemeFont(kDigitsFont));
    // Measured while the head font is still selected; creating tailFont any earlier would give the
    // wrong width.
    const SIZE headSize = head.empty() ? SIZE{0, 0} : Extent(dc, head);
    const ScopedFont tailFont(dc, SchemeFont(kDecimalFont));
    const SIZE tailSize = Extent(dc, tail);
    const int height = StripSpaced(std::max(headSize.cy, tailSize.cy));
    RECT band{card.left, top, card.right, top + height};
    Fill(dc, band, kNameFill);
    // Both parts end on this line, so the small digits stand at the foot of the large ones. With a
    // head 28 high and a tail 20 high the band is 39, and the line lies (39 - 20) / 2 = 9 above
    // its bottom.
    const int baseline = band.bottom - (height - tailSize.cy) / 2;
    // Where head meets tail when the pair is centred. On a card from 0 to 120 with a head 40 wide
    // and a tail 24 wide, it is (120 - 64) / 2 + 40 = 68, which leaves 28 free on either side.
    const int split = card.left + (card.right - card.left - headSize.cx - tailSize.cx) / 2 + headSize.cx;
    if (!head.empty()) {
        // Measuring left the tail font selected, so the head font has to be put back.
        SelectObject(dc, headFont.Handle());
        SetTextColor(dc, SchemeColour(kPriceHead));
        RECT r{card.left, top, split, baseline};
        DrawTextA(dc, head.c_str(), int(head.size()), &r, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
    }
    SelectObject(dc, tailFont.Handle());
    // The comparison with the previous settlement colours the tail alone; the head keeps its fixed
    // colour.
    SetTextColor(dc, SchemeColour(UpDownColorIndex(quote.last, quote.prevSettlement)));
    RECT r{split, top, card.right, baseline};
    DrawTextA(dc, tail.c_str(), int(tail.size()), &r, DT_SINGLELINE | DT_BOTTOM);
    return band.bottom;
}

int RangeBand(HDC dc, const RECT& card, int top, const NAMEITEM& item, const QuoteRecord& quote) {
    // A zero divisor counts as 1000, as in StripPriceText, so both bands show prices on the same
    // scale.
    const double scale = item.divisor ? double(item.divisor) : 1000.0;
    char low[64], high[64];
    snprintf(low, sizeof low, "L:%.*f", int(item.decimals), ValueOrZero(quote.low) / scale);
    snprintf(high, sizeof high, "H:%.*f", int(item.decimals), ValueOrZero(quote.high) / scale);
    const ScopedFont font(dc, SchemeFont(kRangeFont));
    // The low text is enough for the height, as the high one is a single line in the same font.
    const int height = StripSpaced(Extent(dc, low).cy);
    RECT band{card.left, top, card.right, top + height};
    Fill(dc, band, kTimeFill);
    SetTextColor(dc, SchemeColour(kTimeText));
    const int middle = card.left + (card.right - card.left) / 2;
    RECT left{card.left, top, middle, band.bottom}, right{middle, top, card.right, band.bottom};
    DrawTextA(dc, low, int(strlen(low)), &left, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    DrawTextA(dc, high, int(strlen(high)), &right, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    return band.bottom;
}

void DrawHint(HDC dc, const RECT& rect, const char* text) {
    // A fixed font, independent of the scheme. Its positive 12 is the full cell height, unlike the
    // negative heights of SchemeFont.
    const ScopedFont font(dc, CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "宋体"));
    SetTextColor(dc, SchemeColour(kNameText));
    SetBkMode(dc, TRANSPARENT);
    RECT r{rect.left + 4, rect.top + 4, rect.right - 4, rect.bottom - 4};
    DrawTextA(dc, text, int(strlen(text)), &r, DT_WORDBREAK);
}

}  // namespace

// Adding 0.5 before the cut rounds to the nearest: 20 gives 28, and 13 gives 18 (from 18.2).
int StripSpaced(int textHeight) {
    return int(textHeight * 1.4 + 0.5);
}

StripMetrics MeasureStripCards(HDC dc) {
    const SIZE name = FontExtent(dc, kNameFont, "欧元美元");
    const SIZE time = FontExtent(dc, kTimeFont, "00:00:00");
    const SIZE digits = FontExtent(dc, kDigitsFont, "0000");
    const SIZE decimal = FontExtent(dc, kDecimalFont, "0.0");
    // Room in each half of a card for an index's five-figure low or high with two decimals ("H:10500.00", H being
    // the wider letter), and a digit's width between them, so the two never read as one figure.
    const SIZE figure = FontExtent(dc, kRangeFont, "H:00000.00"), digit = FontExtent(dc, kRangeFont, "0");
    const SIZE range{figure.cx + digit.cx, figure.cy};
    StripMetrics m;
    // Spaces the sum once, while drawing rounds each band by itself, so the two can differ by a
    // pixel or two: four heights of 13 make 73 here but 4 * 18 = 72 when drawn.
    m.rowHeight = StripSpaced(std::max(digits.cy, decimal.cy) + name.cy + time.cy + range.cy);
    // Head and tail samples are added because they stand side by side, and the range is doubled
    // for its two halves.
    m.colWidth = std::max({digits.cx + decimal.cx, name.cx, time.cx, 2 * range.cx, m.rowHeight});
    return m;
}

StripLayout FitQuoteStrip(int width, int height, int colCount, const StripMetrics& metrics, int members,
                          bool keepColumns) {
    StripLayout l;
    // Metrics that were not measured hold 0, which must not become a divisor.
    const int colWidth = std::max(1, metrics.colWidth);
    if (keepColumns) {
        l.colCount = std::max(1, colCount);
        l.width = colWidth * l.colCount;
    } else {
        // With cards 150 wide, a width of 500 gives 3 columns and 700 gives 4, cut to 3. A width
        // of 100 gives none, so one column is kept at 150, wider than the room offered.
        const int n = std::min(width / colWidth, 3);
        l.colCount = n < 1 ? 1 : n;
        l.width = n < 1 ? colWidth : width;
    }
    if (members < 0) {
        l.rowCount = 1;
    } else {
        // Rounds up: 7 members in 3 columns need (7 + 2) / 3 = 3 rows.
        const int needed = (members + l.colCount - 1) / l.colCount;
        // A zero card height would divide by nothing: such a strip fits no rows beyond its first.
        const int fitting = metrics.rowHeight > 0 ? height / metrics.rowHeight : 1;
        // If only 2 of those 3 rows fit, the seventh member is not shown. No members need 0 rows,
        // yet one stays to carry the hint.
        l.rowCount = std::max(1, std::min(needed, fitting));
    }
    return l;
}

std::string StripPriceText(int32_t price, uint32_t divisor, int decimals) {
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals, ValueOrZero(price) / (divisor ? double(divisor) : 1000.0));
    return text;
}

// The tail is two digits, plus the point when it falls between them. "1234.50" splits into "1234."
// and "50", "3512.5" with one decimal into "351" and "2.5", and "3512" into "35" and "12".
void SplitStripPrice(const std::string& text, int decimals, std::string& head, std::string& tail) {
    // Short texts are all tail, which also keeps the subtraction below from wrapping; "0.0" passes
    // and leaves an empty head.
    if (text.size() <= 2) {
        head.clear();
        tail = text;
        return;
    }
    const size_t n = decimals == 1 ? 3 : 2;
    head = text.substr(0, text.size() - n);
    tail = text.substr(text.size() - n);
}

void DrawQuoteStripCell(HDC dc, const RECT& rect, int col, int row, int colCount, const BlockRecord* block) {
    if (!block || block->memberCount == 0) {
        if (col == 0 && row == 0)
            DrawHint(dc, rect, block ? "请向报价排板块中添加品种。" : "点击鼠标右键，在弹出的菜单中指定窗口内容。");
        return;
    }
    // Members run row by row, the same numbering FindStripCard returns. In 3 columns, row 1,
    // column 2 is member 5.
    const int n = row * colCount + col;
    // Cells after the last member stay unpainted: 7 members in 9 cells leave 7 and 8.
    if (n < 0 || n >= block->memberCount || !block->members) return;
    const BLKSTKPTR& member = block->members[n];
    // A member left over from another market table leads nowhere: its card stays empty rather than read outside.
    if (member.market < 0 || member.market >= MarketCount) return;
    const TMarketData* market = GetMarket(member.market);
    if (!market || !market->nameTable || !market->quotes || member.index < 0 || member.index >= market->instrumentCount)
        return;
    const NAMEITEM& item = market->nameTable[member.index];
    const QuoteRecord& quote = market->quotes[member.index];
    // Keeps text from painting its own background over the band fills.
    SetBkMode(dc, TRANSPARENT);

    char name[sizeof item.name + 1] = {};
    memcpy(name, item.name, sizeof item.name);
    int top = TextBand(dc, rect, rect.top, kNameFont, kNameFill, kNameText, name);

    const TickTime t = ReferMgr().MarketTickToDisplay(uint8_t(member.market), TickTime::FromValue(quote.time));
    char time[16];
    snprintf(time, sizeof time, "%02d:%02d:%02d", int(t.hour), int(t.minute), int(t.second));
    top = TextBand(dc, rect, top, kTimeFont, kTimeFill, kTimeText, time);
    top = PriceBand(dc, rect, top, item, quote);
    RangeBand(dc, rect, top, item, quote);

    // Past the first column and row the frame reaches one pixel into the neighbouring card, so the
    // two share one line instead of showing a double one.
    RECT frame{rect.left - (col != 0 ? 1 : 0), rect.top - (row != 0 ? 1 : 0), rect.right, rect.bottom};
    FrameSolid(dc, frame, SchemeColour(kFrame));
}

int FindStripCard(const BlockRecord* block, int cells, int packed) {
    if (!block || !block->members) return -1;
    // A packed value of 33882114 is market 2 and index 517 (517 * 65536 + 2). The mask removes the
    // sign bits that the shift brings in for indexes from 32768 up.
    const int market = packed & 0xFF, index = (packed >> 16) & 0xFFFF;
    // Stops at the cells as well as the members, so a contract below the visible rows gives -1.
    for (int n = 0; n < cells && n < block->memberCount; ++n) {
        const BLKSTKPTR& member = block->members[n];
        if (member.market == market && uint16_t(member.index) == index) return n;
    }
    return -1;
}

void SetupStripGrid(TDrawGrid& grid) {
    grid.FixedCols = 0;
    grid.FixedRows = 0;
    grid.GridLineWidth = 0;
    grid.Options = 0;
    grid.ScrollBars = ssNone;
    grid.BorderStyle = bsNone;
    // The grid leaves cell contents alone, so they come from DrawQuoteStripCell.
    grid.DefaultDrawing = false;
    // A single cell is enough for the hint, which is drawn at (0, 0).
    grid.ColCount = 1;
    grid.RowCount = 1;
    grid.Color = TColor(ColorScheme.colors[kColorBoardBackground]);
}
