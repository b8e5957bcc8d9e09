// The quote board's columns and painting: the fonts and the current-row height from the colour scheme, the column
// widths from the table of the shown block, the titles with their sort arrow and overrides, and every data cell's
// text, colours, limit highlight, change flash and the frame of the current row.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analytics/options_calculator.h"
#include "controls/scheme_font.h"
#include "controls/scoped_gdi.h"
#include "board/board_cells.h"
#include "board/board_settings.h"
#include "board/board_rows.h"
#include "board/report_form.h"
#include "board/table_defs.h"
#include "controls/msg_draw_grid.h"
#include "core/color_scheme.h"
#include "core/packed_date_time.h"
#include "core/refer_mgr.h"
#include "core/util_globals.h"
#include "marketdata/base_price.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "views/quote_fields.h"
#include "views/view_helpers.h"
#include "win32/win32.h"

// While null, BoardMeasure uses GDI; once set, the function replaces that measurement entirely,
// and with it the column widths and row heights derived from it.
BoardMeasureFn BoardTextMeasure = nullptr;

// A null font measures with whatever font the device context already holds. The previous font is
// selected back, since a font still selected in a device context cannot be properly deleted by
// DeleteFonts.
SIZE BoardMeasure(HDC dc, HFONT font, const char* text) {
    if (BoardTextMeasure) return BoardTextMeasure(dc, font, text);
    SIZE size{0, 0};
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    if (old) SelectObject(dc, old);
    return size;
}

namespace {

// The lowest 32-bit value marks a missing price, and PriceColorIndex treats it like 0.
constexpr int32_t kInvalidQuote = int32_t(0x80000000u);

// An id must pass this test before it indexes QuoteColumnTitles; the placeholder 255 that
// BuildColumns stores fails it.
bool KnownColumn(int id) {
    return id >= 0 && id < kQuoteFieldCount;
}

// 19 for a missing or unchanged price, 20 above the reference, 18 below.
int PriceColorIndex(int32_t price, int32_t reference) {
    // The tests for a missing price come before the comparison; otherwise a price of 0 would be
    // coloured as a fall.
    if (price == 0 || price == kInvalidQuote || price == reference) return kColorUnchanged;
    return price > reference ? kColorUp : kColorDown;
}

// The title a column's width is measured on: some tables name a column shorter or longer than its standard title.
const char* WidthTitle(int id, int table, const BlockRecord* block) {
    if (table == 6 && block && (block->kind == 3 || block->kind == 5)) {
        if (id == kFieldPrevSettlement) return "昨收/昨结";
        if (id == kFieldAmount) return "额/仓";
    }
    if (table == 12 || table == 13) {
        if (id == kFieldPrevSettlement) return "昨收";
        if (id == kFieldAmount) return "成交金额";
    }
    if (table == 7) {
        if (id == kFieldSettlement) return "均价";
        if (id == kFieldInterestChange) return "订货差";
    }
    if ((table == 4 || table == 10 || table == 1) && id == kFieldPrevSettlement) return "昨收";
    // An unknown id gives an empty string, so only the padding that BuildColumns adds counts for
    // the title.
    return KnownColumn(id) ? QuoteColumnTitles[id] : "";
}

// printf's "%.Nf" (with "+" when plus) for a value whose scaled form lies clearly off the halfway point between two
// integers, where the rounding cannot differ from printf's; false for any other, left to printf. A board formats a
// score of cells a quote, and printf's general path is most of their cost.
bool PrintFixedQuickly(char* out, int size, int decimals, bool plus, double v) {
    // decimals indexes this table and must lie between 0 and 9. Print guarantees it by accepting a
    // single digit, PrintPrice by clamping.
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scaled = std::fabs(v) * kScale[decimals];
    // Written as a negated comparison so that NaN is refused along with infinity and large values.
    // The bound also keeps the result to 13 digits and a point, well within the buffers below.
    if (!(scaled < 1e12)) return false;
    // With two decimals, 12.34 scales to about 1234 and is handled here. 12.345 scales to about
    // 1234.5, which is 0.5 away from 1235, so it is left to printf.
    const double whole = std::floor(scaled + 0.5);
    if (std::fabs(scaled - whole) > 0.499) return false;
    char digits[24];
    int n = 0;
    // Digits are produced from the last to the first, and the loop runs on past zero until one
    // digit stands before the point. For 0.05 with two decimals, whole is 5 and digits becomes
    // "50.0", which reversed reads "0.05".
    for (auto u = uint64_t(whole); n == 0 || u != 0 || n <= decimals; u /= 10) {
        if (n == decimals && decimals > 0) digits[n++] = '.';
        digits[n++] = char('0' + u % 10);
    }
    char text[32];
    int length = 0;
    // The sign bit is tested rather than v < 0, so that a negative value rounding to zero keeps
    // its minus as with printf: -0.001 with two decimals gives "-0.00".
    if (std::signbit(v))
        text[length++] = '-';
    else if (plus)
        text[length++] = '+';
    while (n > 0) text[length++] = digits[--n];
    // Cuts an overlong text as snprintf does: a size of 8 keeps 7 characters and the terminator. A
    // size of 0 writes nothing and still counts as done.
    const int kept = std::min(length, size - 1);
    if (kept < 0) return true;
    memcpy(out, text, size_t(kept));
    out[kept] = 0;
    return true;
}

void Print(char* out, int size, const char* format, double v) {
    // "%.Nf" and "%+.Nf" with N a digit, the formats the cells use.
    const bool plus = format[1] == '+';
    // f points at the precision part, past the percent sign and the optional plus. A format that
    // does not match exactly, or a value the quick path declines, goes to snprintf, so the format
    // must take exactly one double.
    const char* f = format + (plus ? 2 : 1);
    if (format[0] == '%' && f[0] == '.' && f[1] >= '0' && f[1] <= '9' && f[2] == 'f' && f[3] == 0 &&
        PrintFixedQuickly(out, size, f[1] - '0', plus, v))
        return;
    snprintf(out, size_t(size), format, v);
}

// A price in the contract's decimals, clamped so that a damaged name table cannot ask for a format of its own.
void PrintPrice(char* out, int size, int decimals, double v) {
    // The clamp also keeps d within the scale table of PrintFixedQuickly.
    const int d = std::clamp(decimals, 0, 9);
    if (!PrintFixedQuickly(out, size, d, false, v)) snprintf(out, size_t(size), "%.*f", d, v);
}

}  // namespace

// Markets of kind 5 rename six columns; for them other ids, and for other kinds every id, get the
// standard title. An unknown id gives an empty string, not null, so the result can be put straight
// into a std::string.
const char* BoardColumnTitle(int id, int marketKind) {
    if (marketKind == 5) {
        switch (id) {
            case kFieldPrevSettlement:
                return "前均";
            case kFieldLast:
                return "现价";
            case kFieldCurrentVolume:
                return "现量";
            case kFieldSettlement:
                return "均价";
            case kFieldInterestChange:
                return "订货差";
            case kFieldOpenInterest:
                return "订货量";
            default:
                break;
        }
    }
    return KnownColumn(id) ? QuoteColumnTitles[id] : "";
}

void FormatLargeAmount(double v, char* out, int size) {
    // The step is chosen by magnitude, so negative amounts are shortened too: -250000000 prints as
    // -2.50亿 and 12345 as 1.23万, while 9999 stays 9999.00.
    const double a = std::fabs(v);
    if (a >= 1e12)
        snprintf(out, size_t(size), "%.2f万亿", v * 1e-12);
    else if (a >= 1e8)
        snprintf(out, size_t(size), "%.2f亿", v * 1e-8);
    else if (a >= 1e4)
        snprintf(out, size_t(size), "%.2f万", v * 1e-4);
    else
        snprintf(out, size_t(size), "%.2f", v);
}

int FlashAge(uint16_t counter, uint16_t stamp) {
    // A counter below the stamp is taken to have wrapped at 65000: counter 5 and stamp 64990 give
    // 5 + 65000 - 64990 = 15. The counter that feeds this must wrap at the same number.
    return counter < stamp ? int(counter) + 65000 - int(stamp) : int(counter) - int(stamp);
}

namespace {

// The columns that flash when the feed marks their figure changed: the change bit, and whether the flash fills the
// cell always (else only with the inverted display).
struct FlashingColumn {
    QuoteColumnId id;
    uint32_t bit;
    bool filled;
};
constexpr FlashingColumn kFlashingColumns[] = {
    {kFieldLast, 1u << 0, true},       {kFieldLastWithTax, 1u << 0, true}, {kFieldCurrentVolume, 1u << 1, true},
    {kFieldBid, 1u << 3, false},       {kFieldAsk, 1u << 4, false},        {kFieldBidVolume, 1u << 5, false},
    {kFieldAskVolume, 1u << 6, false}, {kFieldVolume, 1u << 7, false},
};

// Returns null for a column that does not flash, and the callers test for it.
const FlashingColumn* FindFlashingColumn(int id) {
    for (const FlashingColumn& column : kFlashingColumns)
        if (column.id == id) return &column;
    return nullptr;
}

}  // namespace

// 0 means the column never flashes, which CellFlashes takes as a plain no.
uint32_t ColumnChangeBit(int id) {
    const FlashingColumn* column = FindFlashingColumn(id);
    return column ? column->bit : 0;
}

// A two-value column answers for both its halves: bid/ask combines bits 3 and 4 into 0x18, their
// volumes bits 5 and 6 into 0x60. Other columns have at most their own bit.
uint32_t ColumnFlashBits(int id) {
    if (id == kFieldBidAsk) return ColumnChangeBit(kFieldBid) | ColumnChangeBit(kFieldAsk);
    if (id == kFieldBidAskVolume) return ColumnChangeBit(kFieldBidVolume) | ColumnChangeBit(kFieldAskVolume);
    return ColumnChangeBit(id);
}

void TReport::DeleteFonts() {
    // Each handle is cleared after deletion, so a second call does nothing, and drawing or
    // measuring meanwhile sees null and keeps the device context's font.
    for (HFONT* f : {&nameFont, &numberFont, &titleFont, &bidAskFont}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
    }
}

// Overwrites the four handles without freeing them, so DeleteFonts has to run first, as in
// ApplyStyle.
void TReport::CreateFonts() {
    // A fontZoom of 1 leaves the configured heights as they are, and each further step adds one to
    // every font.
    const int zoom = attr.fontZoom - 1;
    const FontSetting* fonts = ColorScheme.fonts;
    nameFont = MakeSettingFont(fonts[kFontBoardNames], fonts[kFontBoardNames].height + zoom);
    numberFont = MakeSettingFont(fonts[kFontBoardDigits], fonts[kFontBoardDigits].height + zoom);
    titleFont = MakeSettingFont(fonts[kFontBoardTitle], fonts[kFontBoardTitle].height + zoom);
    // The same digit font, enlarged by BoardZoomLevel, for the bid and ask cells of the current
    // row.
    bidAskFont = MakeSettingFont(fonts[kFontBoardDigits], fonts[kFontBoardDigits].height + zoom + BoardZoomLevel,
                                 {.scalable = true});
}

// The order matters: the new fonts must exist before the zoom factor and the columns are measured
// on them, and the columns must be set before the scroll bar and the current row's height are
// brought up to date.
void TReport::ApplyStyle() {
    LooksMayChange();
    DeleteFonts();
    CreateFonts();
    if (BoardZoomLevel <= 0) {
        BoardZoomFactor = 1.0f;
    } else {
        HDC dc = GetDC(GetHandle());
        // Only heights are compared here; one digit and one wide character stand for each font's
        // line height.
        const int large = BoardMeasure(dc, bidAskFont, "8").cy;
        const int tallest = std::max({BoardMeasure(dc, nameFont, "字").cy, BoardMeasure(dc, titleFont, "字").cy,
                                      BoardMeasure(dc, numberFont, "8").cy});
        ReleaseDC(GetHandle(), dc);
        // The ratio of a row holding the enlarged digits to an ordinary one, where the 6 is the
        // padding BuildColumns gives a row. With large 36 and tallest 16 this is 44 / 22, a factor
        // of 2.
        BoardZoomFactor = float(large + 8) / float(tallest + 6);
    }
    if (block) BuildColumns();
    UpdateHorzScrollBar();
    Panel3->Color = TColor(SchemeColor(kColorBoardBackground));
    DrawGrid1->Color = TColor(SchemeColor(kColorBoardBackground));
    DrawGrid1->FixedColor = TColor(SchemeColor(kColorTitleRow));
    DrawGrid1->GetCanvas()->Pen->Color = TColor(SchemeColor(kColorGridLine));
    DrawGrid1->Invalidate();
    // The current row may be out of range, for instance the title row, and then no height is set.
    // This comes after BuildColumns, which sets the default row height.
    if (DrawGrid1->Row >= 1 && DrawGrid1->Row < DrawGrid1->RowCount)
        DrawGrid1->RowHeights[DrawGrid1->Row] = CurrentRowHeight();
    TChildView::ApplyStyle();
}

// Turns the table definition for the shown block into column ids, widths, the sort column, the
// fixed columns and the row height. It measures on the current fonts, so it has to run again
// whenever they change, as ApplyStyle does.
void TReport::BuildColumns() {
    LooksMayChange();
    // The settings the cells read are read here, with the columns, and never while painting.
    LoadBoardSettings();
    // All measuring is finished and the device context released before the early return below, so
    // no path leaks it.
    HDC dc = GetDC(DrawGrid1->GetHandle());
    const SIZE title = BoardMeasure(dc, titleFont, "字"), name = BoardMeasure(dc, nameFont, "字");
    const SIZE digit = BoardMeasure(dc, numberFont, "8"), large = BoardMeasure(dc, bidAskFont, "8");
    ReleaseDC(DrawGrid1->GetHandle(), dc);
    // Without a usable block or table definitions the grid keeps its previous columns, though the
    // settings have been reloaded.
    if (!block || block->market >= MarketCount || !QuoteTableDefs) return;
    const int t = QuoteTableIndex(block);
    // The clamp guarantees at least one column and keeps the loop within kMaxColumns, whatever the
    // table says.
    const int count = std::clamp(QuoteTableDefs->count[t], 1, kMaxColumns);
    attr.columnCount = count;
    DrawGrid1->ColCount = count;
    for (int j = 0; j < count; ++j) {
        const int id = QuoteTableDefs->id[t][j];
        // An id outside the vocabulary is kept as 255, which has neither a title nor a value.
        attr.columnIds[j] = uint8_t(KnownColumn(id) ? id : 255);
        // The table's width is counted in characters, not pixels, and is held between 0 and 64.
        const int w = std::clamp(QuoteTableDefs->width[t][j], 0, 64);
        // These four columns can be drawn in the enlarged font on the current row, so their width
        // is reckoned on its digits.
        const bool bidAsk = id == kFieldBid || id == kFieldAsk || id == kFieldBidVolume || id == kFieldAskVolume;
        // Names are counted in half-width characters, two to a wide one, rounded up: a width of 7
        // or 8 gives 4 wide characters. Other columns take w digits.
        const int content = id == kFieldName ? (w + 1) / 2 * name.cx : w * (bidAsk ? large.cx : digit.cx);
        // The length is in bytes. A four-byte title gives (4 + 3) / 2 = 3 characters, which at two
        // bytes a character is one more than the title itself and leaves room for the sort arrow
        // TitleLook appends.
        const int titleWidth = (int(strlen(WidthTitle(id, t, block))) + 3) / 2 * title.cx;
        // The wider of content and title wins, with 6 pixels of padding.
        DrawGrid1->ColWidths[j] = std::max(content, titleWidth) + 6;
    }
    attr.sortColumn = QuoteTableDefs->sortColumn[t];
    // At most count - 1 columns are fixed, so at least one can scroll; a table with a single
    // column gets none.
    attr.fixedColumns = std::clamp(QuoteTableDefs->fixed[t], 0, count - 1);
    DrawGrid1->FixedCols = attr.fixedColumns;
    // The enlarged bid/ask font is left out, because it appears only in the current row, whose
    // height ApplyStyle sets separately.
    DrawGrid1->DefaultRowHeight = std::max({title.cy, name.cy, digit.cy}) + 6;
}

// Not a pure query: once the flash has run out, the row's change mask is cleared. Without that, an
// old stamp could look fresh again after the counter has wrapped.
bool TReport::IsFlashing(int gridRow) {
    if (!rows || gridRow < 1 || gridRow > rowCount) return false;
    BLKSTKPTR& row = rows[gridRow - 1];
    // A flash lasts through an age of 15: with stamp 100 it still shows at counter 115 and ends at
    // 116.
    if (FlashAge(flashCounter, RowStamp(row)) <= 15) return true;
    SetRowMask(row, 0);
    return false;
}

bool TReport::CellFlashes(int columnId, int gridRow) {
    if (!rows || gridRow < 1 || gridRow > rowCount) return false;
    const uint32_t bit = ColumnChangeBit(columnId);
    // The column's bit is tested before the age, so a row whose figure did not change never
    // reaches IsFlashing from here, and its mask is left alone.
    return bit && (RowMask(rows[gridRow - 1]) & bit) && IsFlashing(gridRow);
}

namespace {

// What a cell's value is read from: its contract, name entry, market and quote, with the text it fills.
struct CellSource {
    // The references and pointers lead to data held by FillValue and its caller, so a source must
    // not outlive the call that built it.
    BoardCellLook& look;
    int id;
    int gridRow;
    const STKPTR& contract;
    const NAMEITEM* item;
    TMarketData* market;
    // Null when the market has no quotes or the index lies past its instruments; the fill
    // functions test it before taking colours from it.
    const QuoteRecord* quote;
    int decimals;
    // The reference price in the same scaled integers as the quote's prices, so the two can be
    // compared directly.
    int32_t base;
    // The divisor for volumes. FillValue replaces a unit of 0 by 1, so dividing by it needs no
    // check.
    double unit;
    int kind;
    // Points into look.text, with size as its capacity; the second text of a pair is written
    // through look instead.
    char* text;
    int size;

    // A field without a value leaves v alone, except the few that write 0 when their reference is missing.
    bool Value(int field, double& v) const {
        // v starts as NaN so that a field left unwritten fails the isfinite test; the cell then
        // keeps its "---" instead of showing a leftover number.
        v = std::nan("");
        GetStockFieldValue(contract, field, &v);
        return std::isfinite(v);
    }
    int PriceColor(int32_t price) const { return PriceColorIndex(price, base); }
};

// The serial number, name and code columns.
bool FillIdentity(const CellSource& c) {
    // As in the other fill functions, the result says whether the id belongs here, not whether a
    // text was written.
    switch (c.id) {
        case kFieldSerial:
            snprintf(c.text, size_t(c.size), "%d", c.gridRow);
            c.look.color = kColorSerialText;
            return true;
        case kFieldName:
            // The precision stops reading after 20 bytes, even if no terminator comes before that.
            snprintf(c.text, size_t(c.size), "%.20s", c.item->name);
            c.look.color = kColorBoardNameText;
            return true;
        case kFieldCode: {
            // The external code is preferred, and the name entry's own code stands in when it is
            // null or empty.
            const char* ext = GetExtCode(c.contract);
            snprintf(c.text, size_t(c.size), "%.20s", ext && ext[0] ? ext : c.item->code);
            c.look.color = kColorBoardNameText;
            return true;
        }
        default:
            return false;
    }
}

// The prices of the day, coloured against the base price (settlement against the previous settlement).
bool FillPrice(const CellSource& c) {
    double v = 0;
    switch (c.id) {
        // Reference prices get no colour of their own and keep the unchanged one from FillValue.
        case kFieldPrevSettlement:
        case kFieldPrevClose:
            if (c.Value(c.id, v)) PrintPrice(c.text, c.size, c.decimals, v);
            return true;
        case kFieldOpen:
        case kFieldHigh:
        case kFieldLow:
        case kFieldLast:
        case kFieldChange:
        case kFieldChangePercent:
        case kFieldBid:
        case kFieldAsk:
        case kFieldAveragePrice:
        case kFieldLastWithTax: {
            const int id = c.id;
            // The column with tax has no stored value: it reads the last price and multiplies it
            // by the rate for the contract's code.
            if (c.Value(id == kFieldLastWithTax ? kFieldLast : id, v)) {
                if (id == kFieldLastWithTax) {
                    const char* ext = GetExtCode(c.contract);
                    v *= BoardTaxRate(ext && ext[0] ? ext : c.item->code);
                }
                if (id == kFieldChangePercent)
                    Print(c.text, c.size, "%.2f", v);
                else
                    PrintPrice(c.text, c.size, c.decimals, v);
            }
            // The text came from the field value, but the colour needs the raw quote, so without
            // one the unchanged colour stays.
            if (!c.quote) return true;
            const QuoteRecord* quote = c.quote;
            // Change, change percent and the price with tax all fall through to the last price.
            // Their colour therefore tells where the last price stands against the base, not the
            // sign of the printed figure.
            const int32_t price = id == kFieldOpen           ? quote->open
                                  : id == kFieldHigh         ? quote->high
                                  : id == kFieldLow          ? quote->low
                                  : id == kFieldBid          ? quote->bid[0].price
                                  : id == kFieldAsk          ? quote->ask[0].price
                                  : id == kFieldAveragePrice ? quote->averagePrice
                                                             : quote->last;
            c.look.color = c.PriceColor(price);
            return true;
        }
        case kFieldSettlement:
        case kFieldAverageWithTax: {
            if (c.Value(kFieldSettlement, v)) {
                if (c.id == kFieldAverageWithTax) v *= BoardTaxRate(c.item->code);
                const int32_t scaled = c.quote ? c.quote->settlement : 0;
                const int marketId = c.market ? c.market->marketId : 0;
                // For these markets and codes beginning with "0401", a settlement that is not a
                // multiple of 100 is shown with two decimals: 5012 leaves 12 and takes this
                // branch, while 5000 uses the contract's decimals.
                if ((marketId == 2300 || marketId == 2310 || marketId == 21004) &&
                    strncmp(c.item->code, "0401", 4) == 0 && scaled % 100 != 0)
                    Print(c.text, c.size, "%.2f", v);
                else
                    PrintPrice(c.text, c.size, c.decimals, v);
            }
            // Settlement is compared with the previous settlement, not with the base price used
            // for the other prices.
            if (c.quote) c.look.color = PriceColorIndex(c.quote->settlement, c.quote->prevSettlement);
            return true;
        }
        case kFieldRecentTrade1:
        case kFieldRecentTrade2:
        case kFieldRecentTrade3:
        case kFieldRecentTrade4:
        case kFieldRecentTrade5:
            if (c.Value(c.id, v)) PrintPrice(c.text, c.size, c.decimals, v);
            if (c.market && c.market->recentTrades && c.contract.index < c.market->instrumentCount)
                c.look.color = c.PriceColor(c.market->recentTrades[c.contract.index].price[c.id - kFieldRecentTrade1]);
            return true;
        case kFieldLimitUp:
        case kFieldLimitDown:
            if (c.Value(c.id, v)) PrintPrice(c.text, c.size, c.decimals, v);
            if (c.quote) c.look.color = c.PriceColor(c.id == kFieldLimitUp ? c.quote->limitUp : c.quote->limitDown);
            return true;
        default:
            return false;
    }
}

// Amounts, share counts, volumes and open interest, in the volume unit; large amounts of stock and fund markets
// shortened.
bool FillQuantity(const CellSource& c) {
    double v = 0;
    switch (c.id) {
        case kFieldAmount:
        case kFieldInterestChange:
        case kFieldNetProfit:
        case kFieldTotalShares:
        case kFieldFloatShares:
        case kFieldTotalAssets:
        case kFieldTotalLiabilities:
        case kFieldFloatMarketValue:
        case kFieldMarketValue:
            // The colour is set before the value is read, so a cell left at "---" takes it too.
            c.look.color = kColorAmount;
            // Kinds 0 and 6 are shortened and not divided by the volume unit: 250000000 shows as
            // 2.50亿 there, but as 25000000 in another market with a unit of 10.
            if (c.kind == 0 || c.kind == 6) {
                if (c.Value(c.id, v)) FormatLargeAmount(v, c.text, c.size);
                return true;
            }
            if (c.Value(c.id, v)) Print(c.text, c.size, "%.0f", v / c.unit);
            return true;
        case kFieldVolume:
        case kFieldCurrentVolume:
        case kFieldBidVolume:
        case kFieldAskVolume:
        case kFieldOpenInterest:
        case kFieldPrevOpenInterest:
            c.look.color = c.id == kFieldCurrentVolume                                      ? kColorCurrentVolume
                           : (c.id == kFieldOpenInterest || c.id == kFieldPrevOpenInterest) ? kColorAmount
                                                                                            : kColorVolume;
            if (c.Value(c.id, v)) Print(c.text, c.size, "%.0f", v / c.unit);
            return true;
        default:
            return false;
    }
}

// Derived figures: strengths, signals, ratios, per-share values and the bond basis columns.
bool FillIndicator(const CellSource& c) {
    double v = 0;
    switch (c.id) {
        case kFieldRelativeStrength:
        case kFieldOrderRatio:
        case kFieldFastChange:
            if (c.Value(c.id, v)) {
                Print(c.text, c.size, "%+.2f", v);
                // The offset puts the sign into a comparison of positive integers: 0.5 gives
                // 1000050 and a rise, -0.5 gives 999950 and a fall, and 0 equals the reference and
                // stays unchanged.
                c.look.color = PriceColorIndex(int32_t(v * 100 + 1000000), 1000000);
            }
            return true;
        case kFieldLongShortBalance:
        case kFieldLongTakeProfit:
        case kFieldLongStopLoss:
        case kFieldShortCover:
        case kFieldShortStopLoss:
            if (c.Value(c.id, v)) {
                PrintPrice(c.text, c.size, c.decimals, v);
                // Multiplying by 1000 brings the value to the scale of the base price, so 3.5 is
                // compared as 3500.
                c.look.color = c.PriceColor(int32_t(v * 1000));
            }
            return true;
        case kFieldEarningsPerShare:
        case kFieldProjectedEarnings:
        case kFieldYield:
            if (c.Value(c.id, v)) Print(c.text, c.size, "%.4f", v);
            return true;
        case kFieldContribution:
            if (c.Value(c.id, v)) {
                Print(c.text, c.size, "%.2f", v);
                // Zero counts as a rise here, unlike in the basis columns below, where it has the
                // unchanged colour.
                c.look.color = v >= 0 ? kColorUp : kColorDown;
            }
            return true;
        case kFieldAmplitude:
        case kFieldVolumeRatio:
        case kFieldTurnover:
        case kFieldPriceEarnings:
        case kFieldNetAssets:
        case kFieldPriceToBook:
        case kFieldWeight:
        case kFieldAccruedInterest:
        case kFieldDirtyPrice:
        case kFieldLeverage:
        case kFieldPremium:
        case kFieldHistoricalVolatility:
        case kFieldImpliedVolatility:
        case kFieldMoneyness:
        case kFieldEffectiveLeverage:
            // Only the text is written, so these figures keep the unchanged colour whatever their
            // sign.
            if (c.Value(c.id, v)) Print(c.text, c.size, "%.2f", v);
            return true;
        case kFieldBasisPoints:
        case kFieldNetBasis03:
        case kFieldNetBasis06:
        case kFieldNetBasis09:
        case kFieldNetBasis12:
        case kFieldCarryYield03:
        case kFieldCarryYield06:
        case kFieldCarryYield09:
        case kFieldCarryYield12:
            if (c.Value(c.id, v)) {
                // The plus is asked for only when the value is not zero: 0.125 prints as "+0.125",
                // but 0 as "0.000".
                Print(c.text, c.size, v != 0 ? "%+.3f" : "%.3f", v);
                c.look.color = v > 0 ? kColorUp : v < 0 ? kColorDown : kColorUnchanged;
            }
            return true;
        default:
            return false;
    }
}

// An option's terms: its values, strike, dates, exercise style and ratio.
bool FillOptionTerms(const CellSource& c) {
    double v = 0;
    switch (c.id) {
        case kFieldIntrinsicValue:
        case kFieldTimeValue:
        case kFieldStrike:
            // An intrinsic value, time value or strike of zero or less is treated as absent and
            // leaves "---".
            if (c.Value(c.id, v) && v > 0) PrintPrice(c.text, c.size, c.decimals, v);
            return true;
        case kFieldOptionExpiry:
        case kFieldExerciseStart:
        case kFieldExerciseEnd: {
            OptionsCalculator* calc = GetOptionsCalculator();
            // Starts at 0 so that a call that succeeds without supplying a date is still
            // recognised below and shows "---".
            PackedDateTime d = PackedDateTime::FromValue(0);
            // A missing calculator ends the expression before any of the three calls is made.
            const bool ok = calc && (c.id == kFieldOptionExpiry    ? calc->GetExpiryDate(c.contract, d)
                                     : c.id == kFieldExerciseStart ? calc->GetExerciseStartDate(c.contract, d)
                                                                   : calc->GetExerciseEndDate(c.contract, d));
            if (ok && d.Value() != 0)
                snprintf(c.text, size_t(c.size), "%04d%02d%02d", int(d.year), int(d.month), int(d.day));
            return true;
        }
        case kFieldOptionType: {
            OptionsCalculator* calc = GetOptionsCalculator();
            // An unavailable style leaves the default text, and a code other than 0, 1 or 2 writes
            // the same "---".
            int32_t style = -1;
            if (calc && calc->GetExerciseStyle(c.contract, style))
                strcpy(c.text, style == 0 ? "欧式" : style == 1 ? "美式" : style == 2 ? "百慕大式" : "---");
            return true;
        }
        case kFieldExerciseRatio: {
            OptionsCalculator* calc = GetOptionsCalculator();
            int32_t ratio = 0;
            if (calc && calc->GetExerciseRatio(c.contract, ratio)) snprintf(c.text, size_t(c.size), "%d", int(ratio));
            return true;
        }
        default:
            return false;
    }
}

// The time of the last quote and the two-value cells (bid/ask, their volumes).
bool FillTimeAndPairs(const CellSource& c) {
    double v = 0;
    BoardCellLook& look = c.look;
    switch (c.id) {
        case kFieldTime: {
            // The id is still claimed, so the search in FillValue ends and the cell keeps "---".
            if (!c.quote || !c.market) return true;
            TickTime t;
            // The bytes are copied into a TickTime instead of being read through a cast pointer,
            // which would break the aliasing and alignment rules. The market's tick time is then
            // converted to display time.
            memcpy(&t, &c.quote->time, sizeof t);
            t = ReferMgr().MarketTickToDisplay(c.contract.market, t);
            snprintf(c.text, size_t(c.size), "%02d:%02d:%02d", int(t.hour), int(t.minute), int(t.second));
            look.color = kColorTimeText;
            return true;
        }
        case kFieldBidAsk:
            // The flag makes DrawGrid1DrawCell draw both texts, each in its own colour. Both start
            // as "-", so a missing side shows a dash while the other still shows its figure.
            look.pair = true;
            strcpy(look.text2, "-");
            strcpy(c.text, "-");
            if (c.Value(kFieldBid, v)) PrintPrice(c.text, c.size, c.decimals, v);
            if (c.Value(kFieldAsk, v)) PrintPrice(look.text2, sizeof look.text2, c.decimals, v);
            if (c.quote) {
                look.color = c.PriceColor(c.quote->bid[0].price);
                look.color2 = c.PriceColor(c.quote->ask[0].price);
            }
            return true;
        case kFieldBidAskVolume:
            look.pair = true;
            strcpy(look.text2, "-");
            strcpy(c.text, "-");
            if (c.Value(kFieldBidVolume, v)) Print(c.text, c.size, "%.0f", v / c.unit);
            if (c.Value(kFieldAskVolume, v)) Print(look.text2, sizeof look.text2, "%.0f", v / c.unit);
            // Both halves start in the same colour; LookOfCell may later brighten either one by
            // itself.
            look.color = look.color2 = kColorVolume;
            return true;
        default:
            return false;
    }
}

// A cell's texts and colours from its contract (everything but background, flash and limit highlight). Ids 41 to
// 44 and anything past the vocabulary keep "---".
void FillValue(BoardCellLook& look, int id, int gridRow, const STKPTR& contract, const NAMEITEM* item) {
    // item must not be null, since it is read without a test; LookOfCell returns before this call
    // when the name entry is missing.
    TMarketData* market = GetMarket(contract.market);
    const QuoteRecord* quote = market && market->quotes && contract.index < market->instrumentCount
                                   ? &market->quotes[contract.index]
                                   : nullptr;
    // The initialisers follow the order of the fields in CellSource, so a field added or moved
    // there must be matched here. Without a market the kind is -1, which equals none of the kinds
    // tested.
    const CellSource source{look,
                            id,
                            gridRow,
                            contract,
                            item,
                            market,
                            quote,
                            item->decimals,
                            GetBasePrice(item),
                            item->volumeUnit ? double(item->volumeUnit) : 1.0,
                            market ? market->info.kind : -1,
                            look.text,
                            int(sizeof look.text)};
    // The defaults come first, because a fill function that finds no value simply leaves them in
    // place.
    strcpy(look.text, "---");
    look.color = kColorUnchanged;
    // The functions are tried until one claims the id; a claimed id ends the search even if its
    // value was missing.
    for (auto fill : {FillIdentity, FillPrice, FillQuantity, FillIndicator, FillOptionTerms, FillTimeAndPairs})
        if (fill(source)) return;
}

// The flash colour of a text colour: rise, fall and unchanged to their bright forms, volumes to theirs.
int FlashTextColor(int color) {
    // Colours without a bright form, such as that of the amounts, come back unchanged.
    switch (color) {
        case kColorUp:
            return kColorChangedUp;
        case kColorDown:
            return kColorChangedDown;
        case kColorUnchanged:
            return kColorChangedUnchanged;
        case kColorVolume:
            return kColorChangedVolume;
        default:
            return color;
    }
}

}  // namespace

// Works out a cell's look without drawing, each stage overriding the one before: background,
// value, font, limit highlight, flash. It can still change state, because CellFlashes clears the
// change mask of a row whose flash has ended.
void TReport::LookOfCell(int ACol, int ARow, BoardCellLook& look) {
    look = BoardCellLook{};
    const bool currentRow = ARow == DrawGrid1->Row && ARow > 0;
    const bool fixedColumn = ACol < DrawGrid1->FixedCols;
    // The title row comes first, then the current row, then the stripes. Fixed columns of the
    // current row keep their stripe, and bit 1 of BoardRowStyle decides whether the rest takes the
    // selected colour or the plain background.
    look.fill = ARow == 0                    ? kColorTitleRow
                : currentRow && !fixedColumn ? ((BoardRowStyle & 1) ? kColorSelectedRow : kColorBoardBackground)
                : ARow % 2 == 0              ? kColorEvenRow
                                             : kColorBoardBackground;
    // A column outside the built ones gets the same placeholder as an unknown id, so it shows
    // neither a title nor a value.
    const int id = ACol >= 0 && ACol < attr.columnCount ? attr.columnIds[ACol] : 255;
    if (ARow == 0) {
        TitleLook(ACol, look);
        return;
    }
    // Rows below the data keep the background chosen above and have no text.
    if (!rows || rowCount == 0 || ARow > rowCount) return;
    const STKPTR contract = RowContract(rows[ARow - 1]);
    const NAMEITEM* item = GetNameItem(contract);
    if (!item) {
        strcpy(look.text, "---");
        return;
    }
    FillValue(look, id, ARow, contract, item);

    if (id == kFieldName) look.font = BoardFont::Name;
    // The enlarged font applies only to the current row outside the fixed columns; ApplyStyle
    // gives that row its own height.
    if ((id == kFieldBid || id == kFieldAsk || id == kFieldBidVolume || id == kFieldAskVolume) && BoardZoomLevel >= 1 &&
        currentRow && !fixedColumn)
        look.font = BoardFont::BidAsk;

    // A price at its daily limit stands out over any flash.
    if ((BoardRowStyle & 4) && (id == kFieldHigh || id == kFieldLow || id == kFieldLast || id == kFieldLastWithTax)) {
        TMarketData* market = GetMarket(contract.market);
        if (market && market->quotes && contract.index < market->instrumentCount) {
            const QuoteRecord& q = market->quotes[contract.index];
            const int32_t price = id == kFieldHigh ? q.high : id == kFieldLow ? q.low : q.last;
            // A price of 0 is excluded, or a missing price would match a limit that is also 0. The
            // low is never marked for the upper limit, nor the high for the lower one.
            const bool up = price != 0 && price == q.limitUp && id != kFieldLow;
            const bool down = price != 0 && price == q.limitDown && id != kFieldHigh;
            if (up || down) {
                look.fill = up ? kColorUp : kColorDown;
                look.color = kColorHighlightText;
                return;
            }
        }
    }
    if (id == kFieldBidAsk || id == kFieldBidAskVolume) {
        // Each half has its own change bit, so bid and ask flash independently. A flash here
        // changes the text colour only, never the background.
        const bool first = CellFlashes(id == kFieldBidAsk ? kFieldBid : kFieldBidVolume, ARow);
        const bool second = CellFlashes(id == kFieldBidAsk ? kFieldAsk : kFieldAskVolume, ARow);
        if (first) look.color = FlashTextColor(look.color);
        if (second) look.color2 = FlashTextColor(look.color2);
        return;
    }
    if (!CellFlashes(id, ARow)) return;
    const FlashingColumn* flashing = FindFlashingColumn(id);
    // Columns marked as filled swap their background during a flash; the others do so only with
    // the inverted display and otherwise just brighten their text.
    if (flashing && (flashing->filled || invertDisplay != 0)) {
        look.fill = kColorChangedBackground;
        look.color = kColorHighlightText;
    } else {
        look.color = FlashTextColor(look.color);
    }
}

void TReport::TitleLook(int ACol, BoardCellLook& look) {
    const int id = ACol >= 0 && ACol < attr.columnCount ? attr.columnIds[ACol] : 255;
    // Without a valid block the market is null, and the kind of -1 passed below selects the
    // standard titles.
    const TMarketData* market = block && block->market < MarketCount ? GetMarket(block->market) : nullptr;
    std::string text = BoardColumnTitle(id, market ? market->info.kind : -1);
    // The KnownColumn test keeps a placeholder column from counting as sorted when the table's
    // sort column happens to hold the same number.
    const bool sorted = KnownColumn(id) && id == attr.sortColumn;
    if (sorted) text += sortDescending ? "↓" : "↑";
    look.color = sorted ? kColorSortedColumnTitle : kColorColumnTitle;
    const std::string& custom = BoardTitleOverride(market ? uint16_t(market->marketId) : 0, id);
    // A custom title replaces the whole text, arrow included; a sorted column is then recognised
    // by its colour alone.
    if (!custom.empty()) text = custom;
    snprintf(look.text, sizeof look.text, "%s", text.c_str());
}

void TReport::DrawTitleCell(TRect Rect, int ACol) {
    HDC dc = DrawGrid1->GetCanvas()->GetHandle();
    // The old font is selected back at the end, so that titleFont is free to be deleted when the
    // style changes.
    HGDIOBJ old = titleFont ? SelectObject(dc, titleFont) : nullptr;
    BoardCellLook look;
    TitleLook(ACol, look);
    SetTextColor(dc, SchemeColor(look.color));
    RECT r = Rect;
    DrawCellText(this, dc, r, look.text, 2, 0);
    if (old) SelectObject(dc, old);
    if (gridLines) {
        // Draws the bottom edge and then the right edge upwards. LineTo leaves out its end point,
        // so the last line aims one pixel above the cell to cover its top pixel.
        MoveToEx(dc, Rect.left, Rect.bottom - 1, nullptr);
        LineTo(dc, Rect.right - 1, Rect.bottom - 1);
        LineTo(dc, Rect.right - 1, Rect.top - 1);
    }
}

// Texts are compared by content and come last, so a differing colour or font settles the result
// before any string is read.
bool SameLook(const BoardCellLook& a, const BoardCellLook& b) {
    return a.pair == b.pair && a.color == b.color && a.color2 == b.color2 && a.fill == b.fill && a.font == b.font &&
           strcmp(a.text, b.text) == 0 && strcmp(a.text2, b.text2) == 0;
}

// Finds or reuses the look, records what is about to be on screen, then paints the background,
// text, grid lines and frame in that order, so that each lies over the one before.
void TReport::DrawGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    const int fixed = DrawGrid1->FixedCols;
    // Scrolling columns out of view are skipped, except one beyond the visible count, which may be
    // partly in sight: with LeftCol 3 and 5 visible columns, 3 to 8 are painted.
    if (ACol >= fixed && (ACol < DrawGrid1->LeftCol || ACol > DrawGrid1->LeftCol + DrawGrid1->VisibleColCount)) return;
    HDC dc = DrawGrid1->GetCanvas()->GetHandle();
    BoardCellLook look;
    // Title cells have no slot, so their look is worked out at each painting.
    ShownCell* shown = ARow > 0 ? ShownSlot(ACol, ARow) : nullptr;
    const int line = (DrawGrid1->Options & goVertLine) ? int(DrawGrid1->GridLineWidth) : 0;
    // The remembered rectangle includes the vertical grid line, so it is wider than the area the
    // grid passes in.
    const RECT cell{Rect.left, Rect.top, Rect.right + line, Rect.bottom};
    // The look the quote that invalidated the cell found, while nothing else may have changed since.
    if (shown && shown->lookKept && shown->waitingEpoch == lookEpoch && shown->gridRow == ARow && shown->col == ACol &&
        shown->current == (ARow == DrawGrid1->Row) && shown->rect.left == cell.left && shown->rect.top == cell.top &&
        shown->rect.right == cell.right && shown->rect.bottom == cell.bottom)
        look = shown->next;
    else
        LookOfCell(ACol, ARow, look);
    // Kept only for a cell painted whole: a cell a clip cut through may still show part of an older look.
    if (shown) {
        RECT clip{0, 0, 0, 0};
        // An error or an empty region means nothing is certain to reach the screen, so neither
        // counts as a whole painting.
        const int clipType = GetClipBox(dc, &clip);
        const bool whole = clipType != ERROR && clipType != NULLREGION && clip.left <= cell.left &&
                           clip.top <= cell.top && cell.right <= clip.right && cell.bottom <= clip.bottom;
        // Otherwise the slot is reset, for a cut cell as well as for rows below the data, so no
        // later step relies on a look that is not fully on screen.
        if (whole && rows && ARow <= rowCount)
            *shown = ShownCell{ARow, ACol, cell, ARow == DrawGrid1->Row, look, 0, false, {}};
        else
            *shown = ShownCell{};
    }
    // Reaches one pixel past the right edge of the cell.
    const RECT fill{Rect.left, Rect.top, Rect.right + 1, Rect.bottom};
    FillSolid(dc, fill, SchemeColor(look.fill));
    SetBkColor(dc, SchemeColor(look.fill));
    // The text is drawn over the fill just made, so its own background is left out.
    SetBkMode(dc, TRANSPARENT);
    if (ARow == 0) {
        DrawTitleCell(Rect, ACol);
        return;
    }
    if (!rows || rowCount == 0) {
        TextOutA(dc, Rect.left + 1, Rect.top + 1, "   ", 3);
        return;
    }
    // Rows below the data end here with just their background, without text, grid lines or frame.
    if (ARow > rowCount) return;
    HFONT font = look.font == BoardFont::Name ? nameFont : look.font == BoardFont::BidAsk ? bidAskFont : numberFont;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT r = Rect;
    // A pair carries two colours, so they are passed to the drawing call instead of being set on
    // the device context.
    if (look.pair) {
        DrawCellTextPair(this, dc, r, SchemeColor(look.color), SchemeColor(look.color2), look.text, look.text2, 2, 0);
    } else {
        SetTextColor(dc, SchemeColor(look.color));
        DrawCellText(this, dc, r, look.text, 2, 0);
    }
    // Restored before the lines are drawn, so the board's fonts are not left selected in the
    // canvas.
    if (old) SelectObject(dc, old);
    if (gridLines) {
        MoveToEx(dc, Rect.left, Rect.bottom - 1, nullptr);
        LineTo(dc, Rect.right - 1, Rect.bottom - 1);
        LineTo(dc, Rect.right - 1, Rect.top - 1);
    }
    // Bit 2 of BoardRowStyle asks for the frame. It is drawn after the grid lines so that they do
    // not cover it.
    if ((BoardRowStyle & 2) && ARow == DrawGrid1->Row && ACol >= fixed) {
        // The pen applies until the end of this block, so the whole frame is drawn with it.
        ScopedPen pen(dc, PS_SOLID, 1, RGB(255, 255, 0));
        MoveToEx(dc, Rect.left, Rect.top, nullptr);
        LineTo(dc, Rect.right, Rect.top);
        MoveToEx(dc, Rect.left, Rect.bottom - 1, nullptr);
        LineTo(dc, Rect.right, Rect.bottom - 1);
        // Each cell draws the top and bottom, but only the outermost columns close the sides, so
        // the cells join into one frame. Column 0 gets here only when no column is fixed.
        if (ACol == 0) {
            MoveToEx(dc, Rect.left, Rect.top, nullptr);
            LineTo(dc, Rect.left, Rect.bottom);
        }
        if (ACol == DrawGrid1->ColCount - 1) {
            MoveToEx(dc, Rect.right - 1, Rect.top, nullptr);
            LineTo(dc, Rect.right - 1, Rect.bottom);
        }
    }
}
