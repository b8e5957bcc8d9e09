// The status bar's panels and their hit tests.
#include "mainframe/status_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/scoped_gdi.h"
#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "core/calc_center.h"
#include "core/color_scheme.h"
#include "core/common_calculator.h"
#include "mainframe/shell_state.h"
#include "marketdata/base_price.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "win32/wingdi.h"

namespace {

// Turns the marker for a missing quote value into 0, so that later tests against 0 cover both
// cases.
int32_t ValueOrZero(int32_t value) {
    return value == InvalidQuoteValue ? 0 : value;
}

// A negative height asks GDI for a character height, a positive one for a cell height; the callers
// use both.
HFONT MakeFont(int height, int weight, const char* face) {
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, face);
}

SIZE Extent(HDC dc, const char* text) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    return size;
}

// Draws text so that it ends at x.
void TextEndingAt(HDC dc, int x, int y, const std::string& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    TextOutA(dc, x - size.cx, y, text.c_str(), int(text.size()));
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    // LineTo leaves out the end point: a line from y + 5 to y + 12 covers seven pixels, y + 5 to y
    // + 11.
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// The byte length of the GBK character at text.
size_t CharLength(const char* text) {
    // A lead byte directly before the terminator counts as one byte, so a caller stepping through
    // the text never passes its end.
    return (static_cast<unsigned char>(text[0]) >= 0x81 && text[1]) ? 2 : 1;
}

}  // namespace

// The unit is chosen by the absolute value, but the signed value is printed: 9999 gives "9999",
// -25000 gives "-2.50万" and 123456789 gives "1.23亿".
std::string FormatStatusMagnitude(double value) {
    const double v = std::fabs(value);
    char text[64];
    if (v >= 1e12)
        snprintf(text, sizeof text, "%.2f万亿", value * 1e-12);
    else if (v >= 1e8)
        snprintf(text, sizeof text, "%.2f亿", value * 1e-8);
    else if (v >= 10000)
        snprintf(text, sizeof text, "%.2f万", value * 1e-4);
    else
        snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// Builds the texts without drawing, so it needs no device context. With divisor 1000, last 3123450
// and base 3100000, the price is "3123.45", the change "+23.45" and the colour red.
StatusStockTexts ComposeStatusStock(const NAMEITEM& item, const QuoteRecord& quote, int32_t base, int32_t columnId,
                                    const StatusColours& colours) {
    StatusStockTexts t;
    // A divisor of 0 falls back to 1000, which keeps the divisions below defined.
    const double scale = item.divisor ? double(item.divisor) : 1000.0;
    const int32_t last = ValueOrZero(quote.last);
    base = ValueOrZero(base);
    t.colour = last == base ? colours.text : last > base ? colours.red : colours.green;
    char text[64];
    snprintf(text, sizeof text, "%.2f", last / scale);
    t.price = text;
    // Without both a last price and a base there is no meaningful difference, so the change shows
    // as "+0.00".
    const double change = (last != 0 && base != 0) ? (double(last) - double(base)) / scale : 0.0;
    snprintf(text, sizeof text, "%+.2f", change);
    t.change = text;
    double third;
    if (columnId == kColumnVolume) {
        // A unit of 0 in a name table would divide by nothing: such a contract counts single lots.
        third = quote.totalVolume / double(item.volumeUnit ? item.volumeUnit : 1);
    } else if (columnId == kColumnOpenInterest) {
        third = double(quote.openInterest);
    } else {
        // Any other column id shows the amount.
        third = quote.amount;
    }
    t.third = FormatStatusMagnitude(third);
    return t;
}

// Row 0 takes everything left of 220, negative x included, row 1 takes 220 to 447, and row 2 the
// rest without an upper limit.
int StatusRowAt(int x) {
    if (x < 220) return 0;
    if (x >= 448) return 2;
    return 1;
}

// Inverts the layout of PaintTicker, whose first title starts at panelWidth - offset; a is the
// distance of x from that start. With panelWidth 200, offset 150 and x 60, a is 10, inside a first
// title wider than that. Each title also answers for half the gap on either side; null means that
// no title is there.
const TickerItem* TickerItemAt(const TickerItem* head, int32_t offset, int panelWidth, int x) {
    int a = offset + x - panelWidth;
    if (a < -kTickerGap / 2) return nullptr;
    for (const TickerItem* item = head; item; item = item->next) {
        if (a < item->width + kTickerGap / 2) return item;
        a -= item->width + kTickerGap;
    }
    return nullptr;
}

// Copies the part of the bitmap that starts at column fromX, so panels can share one wide
// background. A null background leaves the target untouched. The bitmap stays the caller's: it is
// deselected before the memory context goes and is not deleted.
void CopyStatusBackground(HDC dc, const RECT& r, HBITMAP background, int fromX) {
    if (!background) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, background);
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, fromX, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Draws one row over whatever is already there, as it paints no background itself. Without a data
// centre or a name entry nothing appears; without a usable quote only the label does.
void DrawStatusStock(HDC dc, int row, int panelHeight, const StatusColours& colours) {
    auto* rows = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
    if (!rows) return;
    const NAMEITEM* item = rows->GetNameItem(row);
    if (!item) return;
    const int b = row * kStatusRowWidth;
    const ScopedFont font(dc, MakeFont(-12, 700, "宋体"));
    SetBkMode(dc, TRANSPARENT);
    const std::string label = rows->GetLabel(row);
    // An empty label is measured by a substitute character, so that the row still gets a text
    // height to centre on.
    const SIZE labelSize = Extent(dc, label.empty() ? "沪" : label.c_str());
    const int y = (panelHeight - labelSize.cy) / 2;
    SetTextColor(dc, colours.text);
    TextOutA(dc, b + 9, y, label.c_str(), int(label.size()));

    // The market number is checked before the table is asked, and ownIndex before it indexes the
    // quotes, since the entry may not match the tables as they stand.
    const TMarketData* market = item->market < MarketCount ? GetMarket(item->market) : nullptr;
    if (market && market->quotes && item->ownIndex < market->instrumentCount) {
        const StatusStockTexts t = ComposeStatusStock(*item, market->quotes[item->ownIndex], GetBasePrice(item),
                                                      rows->GetColumnId(row), colours);
        SetTextColor(dc, t.colour);
        // A long label ("300") and a five-figure price meet: the price then moves right, a blank's width from it.
        const int labelEnd = b + 9 + (label.empty() ? 0 : labelSize.cx);
        const int gap = Extent(dc, " ").cx;
        // The price normally ends at b + 86. If the label ends at b + 40, a blank is 6 wide and
        // the price 50, it ends at b + 96 instead.
        TextEndingAt(dc, std::max(b + 86, labelEnd + gap + Extent(dc, t.price.c_str()).cx), y, t.price);
        TextEndingAt(dc, b + 149, y, t.change);
        SetTextColor(dc, colours.yellow);
        TextEndingAt(dc, b + 219, y, t.third);
        ScopedPen pen(dc, PS_SOLID, 1, colours.col);
        Line(dc, b + 227, y + 1, b + 227, y + labelSize.cy - 1);
    }
}

// Composes the whole strip in a memory bitmap and copies it over in one go, so the moving text
// does not flicker.
void PaintTicker(HDC dc, const RECT& r, const TickerItem* head, int32_t offset, HBITMAP background, int fromX,
                 COLORREF text) {
    if (!head) {
        CopyStatusBackground(dc, r, background, fromX);
        return;
    }
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return;
    HDC mem = CreateCompatibleDC(dc);
    // The bitmap is made compatible with dc, not mem: a new memory context holds a monochrome
    // bitmap, and one made from it would lose the colours.
    HBITMAP image = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldImage = SelectObject(mem, image);
    {
        // The inner block ends before the clean-up, so the font object's destructor runs while mem
        // still exists.
        const ScopedFont font(mem, MakeFont(-12, 400, "宋体"));
        const int y = (height - Extent(mem, "沪").cy) / 2;
        SetTextColor(mem, text);
        CopyStatusBackground(mem, RECT{0, 0, width, height}, background, fromX);
        SetBkMode(mem, TRANSPARENT);
        // At offset 0 the first title starts just beyond the right edge; each increase of the
        // offset moves it one pixel left. Titles starting past the edge are not drawn.
        int x = width - offset;
        for (const TickerItem* item = head; item && x < width; item = item->next) {
            TextOutA(mem, x, y, item->title, int(strlen(item->title)));
            // TickerItemAt steps by the same width and gap; the two must agree or clicks would
            // find the wrong title.
            x += item->width + kTickerGap;
        }
        BitBlt(dc, r.left, r.top, width, height, mem, 0, 0, SRCCOPY);
    }
    SelectObject(mem, oldImage);
    DeleteObject(image);
    DeleteDC(mem);
}

// The sign of tag selects the state and its size the red letter, counted from 1: tag 3 reddens the
// third character, -3 does the same with the congested picture. Tag 0 means not online; red is
// then -1 and matches no letter.
void PaintIndicator(HDC dc, const RECT& r, const std::string& title, int32_t tag, const StatusColours& colours,
                    HBITMAP background, int fromX) {
    CopyStatusBackground(dc, r, background, fromX);
    const ScopedFont font(dc, MakeFont(16, 700, "Tahoma"));
    SetBkMode(dc, TRANSPARENT);
    const int height = r.bottom - r.top;
    const int red = (tag < 0 ? -tag : tag) - 1;
    int x = r.left + 11, y = r.top;
    int index = 0;
    for (size_t at = 0; at < title.size(); ++index) {
        const size_t n = CharLength(title.c_str() + at);
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, title.c_str() + at, int(n), &size);
        // After the loop y keeps the top of the last character, and the antenna is placed from it;
        // an empty title leaves it at the panel's top.
        y = r.top + (height - size.cy) / 2;
        SetTextColor(dc, index == red ? colours.red : colours.text);
        TextOutA(dc, x, y, title.c_str() + at, int(n));
        x += size.cx;
        at += n;
    }
    x += 10;
    const ScopedPen pen(dc, PS_SOLID, 1, tag < 0 ? colours.red : colours.text);
    // The antenna.
    Line(dc, x, y + 1, x + 10, y + 1);
    Line(dc, x, y + 2, x + 10, y + 2);
    Line(dc, x + 4, y + 5, x + 4, y + 12);
    Line(dc, x + 5, y + 5, x + 5, y + 12);
    Line(dc, x + 1, y + 3, x + 3, y + 3);
    Line(dc, x + 7, y + 3, x + 9, y + 3);
    Line(dc, x + 2, y + 4, x + 4, y + 4);
    Line(dc, x + 6, y + 4, x + 8, y + 4);
    Line(dc, x + 3, y + 5, x + 7, y + 5);
    // Not online: a cross beside the antenna.
    if (tag == 0) {
        Line(dc, x + 12, y + 6, x + 18, y + 12);
        Line(dc, x + 11, y + 6, x + 18, y + 13);
        Line(dc, x + 11, y + 7, x + 17, y + 13);
        Line(dc, x + 11, y + 11, x + 17, y + 5);
        Line(dc, x + 11, y + 12, x + 18, y + 5);
        Line(dc, x + 12, y + 12, x + 18, y + 6);
    } else if (tag < 0) {
        // Congested: only two bars, in red from the pen chosen above.
        Line(dc, x + 10, y + 11, x + 10, y + 13);
        Line(dc, x + 11, y + 11, x + 11, y + 13);
        Line(dc, x + 13, y + 8, x + 13, y + 13);
        Line(dc, x + 14, y + 8, x + 14, y + 13);
    } else {
        // Normal: four bars, each two pixels wide and three taller than the one before. The first
        // starts at y + 11, the last at y + 2, and all end on the same base line.
        for (int k = 0; k < 4; ++k) {
            Line(dc, x + 10 + 3 * k, y + 11 - 3 * k, x + 10 + 3 * k, y + 13);
            Line(dc, x + 11 + 3 * k, y + 11 - 3 * k, x + 11 + 3 * k, y + 13);
        }
    }
}

void PaintClock(HDC dc, const RECT& r, int hour, int minute, COLORREF text, HBITMAP background, int fromX) {
    CopyStatusBackground(dc, r, background, fromX);
    char clock[16];
    snprintf(clock, sizeof clock, "%02d:%02d", hour, minute);
    const ScopedFont font(dc, MakeFont(16, 400, "Arial"));
    // The height comes from a digit alone, so the clock stays at the same place whatever the time.
    const int y = (r.bottom - r.top - Extent(dc, "8").cy) / 2;
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, r.left + 1, r.top + y, clock, int(strlen(clock)));
}

// Unlike the other panels this one fills its own solid background from the colour scheme, and the
// text sits at a fixed offset instead of being centred.
void PaintPageName(HDC dc, const RECT& r, const char* name) {
    FillSolid(dc, r, COLORREF(ColorScheme.colors[kColorSmallPanelBackground]));
    const ScopedFont font(dc, MakeFont(14, 700, "Tahoma"));
    SetTextColor(dc, COLORREF(ColorScheme.colors[kColorSmallPanelText]));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, r.left + 2, r.top - 1, name, int(strlen(name)));
}
