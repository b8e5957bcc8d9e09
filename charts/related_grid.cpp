// The related-contract grid: gathering and sorting the options of the view's contract, the grid's layout and
// proportional scroll thumb, its cells, and the mouse (header sorts, a double click frames a row, the next opens the
// option's chart).
#include "charts/related_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "analytics/options_calculator.h"
#include "charts/chart_services.h"
#include "charts/draw_view.h"
#include "charts/side_grid_frame.h"
#include "charts/quote_panel_items.h"
#include "controls/scoped_gdi.h"
#include "core/calc_center.h"
#include "core/color_scheme.h"
#include "core/common_calculator.h"
#include "core/price_text.h"
#include "core/window_messages.h"
#include "marketdata/base_price.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/page_record_handover.h"
#include "views/view_attr.h"
#include "views/view_helpers.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Null when the calculator is missing or of another type, so both callers test the result before
// using it.
OptionsCalculator* Options() {
    return dynamic_cast<OptionsCalculator*>(CalcCenter::Instance()->GetCalculator(kOptionsCalculator));
}

// The invalid-quote marker becomes 0, which the comparisons and cell texts below read as "no
// price".
int32_t OrZero(int32_t value) {
    return value == InvalidQuoteValue ? 0 : value;
}

// What one comparison reads of a contract, taken once per sort.
struct RelatedKey {
    // Stays false when the name entry, the market or its quotes cannot be found; CompareKeys then
    // ranks the contract before nothing.
    bool valid = false;
    // Borrowed, not owned: the string behind it must outlive the key and stay unchanged while keys
    // are compared.
    const char* label = "";
    int32_t last = 0, base = 0;
};

// The market is looked up only once the name entry is known, and an early return leaves the key
// invalid. The label is stored as a pointer, so callers keep the string alive.
RelatedKey KeyOf(const STKPTR& contract, const char* label) {
    RelatedKey key;
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (!market || !market->quotes) return key;
    key.valid = true;
    key.label = label;
    key.last = OrZero(market->quotes[contract.index].last);
    key.base = GetBasePrice(item);
    return key;
}

// Contracts without a price go last in both directions: the tests for 0 come before the direction
// is looked at. With prices 0, 5 and 3, ascending gives 3, 5, 0 and descending 5, 3, 0.
bool CompareKeys(const RelatedKey& a, const RelatedKey& b, const RelatedSortState& sort) {
    if (!a.valid || !b.valid) return false;
    switch (sort.column) {
        case 0: {
            const int order = strcmp(a.label, b.label);
            return sort.ascending ? order < 0 : order > 0;
        }
        case 1:
            if (a.last == 0) return false;
            if (b.last == 0) return true;
            return sort.ascending ? a.last < b.last : b.last < a.last;
        case 2:
        case 3: {
            if (a.last == 0 || a.base == 0) return false;
            if (b.last == 0 || b.base == 0) return true;
            if (sort.column == 2) {
                // Widened to 64 bits first, since the difference of two 32-bit prices may not fit
                // in 32 bits.
                const int64_t da = int64_t(a.last) - a.base, db = int64_t(b.last) - b.base;
                return sort.ascending ? da < db : db < da;
            }
            // Relative to the base, so the order can differ from column 2: 1050 against 1000 is
            // +50 or 0.05, while 230 against 200 is +30 or 0.15. The test above has ruled out a
            // base of 0.
            const double ra = (double(a.last) - a.base) / a.base, rb = (double(b.last) - b.base) / b.base;
            return sort.ascending ? ra < rb : ra > rb;
        }
        default:
            return false;
    }
}

}  // namespace

// Returned by reference: a double click on a header writes through it, and later sorts in any view
// read the new order.
RelatedSortState& RelatedSort() {
    static RelatedSortState state;
    return state;
}

// Formats both labels on each call and keeps them in locals, because the keys only point at them.
// Without the calculator both labels are empty, so the label column ranks neither first, while the
// price columns still work.
bool CompareRelatedContracts(const STKPTR& a, const STKPTR& b) {
    OptionsCalculator* options = Options();
    const std::string la = options ? options->FormatShortCode(a) : std::string();
    const std::string lb = options ? options->FormatShortCode(b) : std::string();
    return CompareKeys(KeyOf(a, la.c_str()), KeyOf(b, lb.c_str()), RelatedSort());
}

// Sorts a list of indexes rather than the two vectors, then applies the resulting order to both,
// so contract and label cannot drift apart.
void SortRelatedContracts(std::vector<STKPTR>& contracts, std::vector<std::string>& labels) {
    const size_t n = contracts.size();
    // Missing labels become empty strings and surplus ones are dropped, so labels[i] exists for
    // every contract.
    if (labels.size() != n) labels.resize(n);
    std::vector<RelatedKey> keys(n);
    // From here until the sort ends the labels must not be touched, as the keys point into them.
    for (size_t i = 0; i < n; ++i) keys[i] = KeyOf(contracts[i], labels[i].c_str());
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    const RelatedSortState sort = RelatedSort();
    // Stable: options that compare equal (unpriced ones) keep their places, and a rule that is not a strict order
    // (a contract gone from the table) cannot lead the sort astray.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t i, uint32_t j) { return CompareKeys(keys[i], keys[j], sort); });
    std::vector<STKPTR> sortedContracts(n);
    std::vector<std::string> sortedLabels(n);
    for (size_t i = 0; i < n; ++i) {
        // order[i] is the old place of the entry that moves to i: an order of 2, 0, 1 puts the old
        // third contract first. Each index occurs once, so each label is moved out only once, and
        // the keys are no longer read by then.
        sortedContracts[i] = contracts[order[i]];
        sortedLabels[i] = std::move(labels[order[i]]);
    }
    contracts.swap(sortedContracts);
    labels.swap(sortedLabels);
}

// Fetches the options afresh and sorts them. When the view's contract is not an underlying, or the
// calculator is missing, the list stays empty and the grid shrinks to its header row.
void TDrawView::BuildRelatedList() {
    relatedContracts.clear();
    relatedLabels.clear();
    OptionsCalculator* options = Options();
    const STKPTR contract = attr.contract.Get();
    if (options && GetNameItem(contract) && options->IsUnderlying(contract)) {
        for (const STKPTR& option : options->GetOptionsOfUnderlying(contract)) {
            // Skipped before either vector grows, so the two keep the same length and order.
            if (!GetNameItem(option)) continue;
            relatedContracts.push_back(option);
            relatedLabels.push_back(options->FormatShortCode(option));
        }
    }
    if (!relatedContracts.empty()) SortRelatedContracts(relatedContracts, relatedLabels);
    // One row more than the options, for the header; option i therefore sits in grid row i + 1.
    StringGrid2->SetRowCount(static_cast<int>(relatedContracts.size()) + 1);
}

// Reorders the options already gathered, without asking the calculator again. The row count does
// not change, and no repaint is requested here.
void TDrawView::ResortRelatedList() {
    SortRelatedContracts(relatedContracts, relatedLabels);
}

void TDrawView::LayoutRelatedGrid() {
    HDC dc = GetDC(GetHandle());
    // The width of one Chinese character in the label font is the unit for the label column, which
    // gets five of them.
    const int wc = MeasureSideText(dc, ChartFont(kFontPanelLabel), "芝").cx;
    ReleaseDC(GetHandle(), dc);
    StringGrid2->SetColCount(4);
    const int first = 5 * wc;
    StringGrid2->SetColWidth(0, first);
    // The other three columns share what is left after 15 pixels are held back. With a character
    // of 14 and a panel of 265, the label column is 70 and the others (265 - 70 - 15) / 3 = 60
    // each.
    const int rest = (Panel1->GetWidth() - first - 15) / 3;
    for (int col = 1; col < 4; ++col) StringGrid2->SetColWidth(col, rest);
    if (StringGrid2->GetRowCount() > 1) {
        StringGrid2->SetFixedRows(1);
        // The hook is off while the top row is set, otherwise StringGrid2TopLeftChanged could move
        // the selection by the offset held in Tag.
        relatedTopLeftHooked_ = false;
        StringGrid2->SetTopRow(1);
        relatedTopLeftHooked_ = true;
        StringGrid2->SetRow(1);
    }
    // Off and on again, so the grid builds its bar afresh.
    StringGrid2->SetScrollBars(ssNone);
    StringGrid2->SetScrollBars(ssVertical);

    // A thumb in proportion to the rows shown.
    HWND grid = StringGrid2->GetHandle();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    if (!GetScrollInfo(grid, SB_VERT, &info)) return;
    // A page size that already fits within the range is left as it is; only a bar without a usable
    // one is adjusted.
    if (info.nPage != 0 && info.nPage <= static_cast<UINT>(info.nMax)) return;
    if (StringGrid2->GetHeight() < 1) return;
    const int rows = StringGrid2->GetRowCount();
    const int visible = StringGrid2->GetVisibleRowCount() + StringGrid2->GetFixedRows();
    // With nothing hidden there is no thumb to size, and the division below would be by zero.
    if (visible >= rows) return;
    const int hidden = rows - visible;
    // Scroll units per hidden row. With a range of 0 to 127, 31 rows and 11 visible, 20 are hidden
    // and the step is 126 / 20 = 6.3, so t is 6 and the page 69.
    const double step = double(info.nMax - info.nMin - 1) / hidden;
    const int t = static_cast<int>(step);
    // Less than one unit per row would make t 0, the divisor below.
    if (t < 1) return;
    const int page = static_cast<int>(visible * step);
    int max = info.nMax + page;
    // The range grows by the page, since Windows stops the thumb a page short of the end, and is
    // then cut to a multiple of t. In the example above, 127 + 69 = 196 becomes 32 * 6 = 192.
    max = ((max - info.nMin - 1) / t) * t + info.nMin;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMax = max;
    info.nPage = static_cast<UINT>(page);
    SetScrollInfo(grid, SB_VERT, &info, TRUE);
}

void TDrawView::StringGrid2DrawCell(TObject*, int col, int row, TRect rect, TGridDrawState) {
    HDC dc = StringGrid2->GetCanvas()->GetHandle();
    const RECT cell{rect.left, rect.top, rect.right, rect.bottom};
    RECT wide = cell;
    // Only the fill runs one pixel past the right edge; text and frame keep to the cell itself.
    wide.right += 1;
    FillSolid(dc, wide, SchemeColor(kColorBackground));
    HGDIOBJ oldFont = SelectObject(dc, ChartFont(kFontPanelValue));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = GetTextColor(dc);
    // When the panel is no higher than the quote part, cells get their background but no text.
    if (Panel1->GetHeight() > quotePanelHeight) DrawRelatedCell(dc, col, row, cell);
    // The frame is drawn after the text, so it lies on top. Each cell contributes its own piece,
    // and the first column starts one pixel further in.
    if (browseMode && StringGrid2->GetRowCount() > 1 && row == StringGrid2->GetRow())
        DrawBrowsedRowFrame(dc, cell, cell.left + (col == 0 ? 1 : 0), col == 0, col == StringGrid2->GetColCount() - 1,
                            SchemeColor(kColorDottedGrid));
    SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
}

// Leaves font and text colour changed; StringGrid2DrawCell saves both beforehand and restores
// them.
void TDrawView::DrawRelatedCell(HDC dc, int col, int row, const RECT& cell) {
    const int mode = col == 0 ? 1 : 2;
    if (row == 0) {
        static const char* const kHeaders[] = {"名称", "价格", "涨跌", "幅度"};
        if (col < 0 || col > 3) return;
        const RelatedSortState sort = RelatedSort();
        char text[32];
        snprintf(text, sizeof text, "%s%s", kHeaders[col], col == sort.column ? (sort.ascending ? "↑" : "↓") : "");
        SelectObject(dc, ChartFont(kFontPanelLabel));
        SetTextColor(dc, SchemeColor(col == sort.column ? kColorSortedColumnTitle : kColorColumnTitle));
        DrawSideCellText(dc, cell, text, mode);
        return;
    }
    // The painted row is checked against the list itself, because the grid's row count is set
    // separately.
    if (row < 1 || row > static_cast<int>(relatedContracts.size())) return;
    const STKPTR option = relatedContracts[row - 1];
    const NAMEITEM* item = GetNameItem(option);
    const TMarketData* market = item ? GetMarket(option.market) : nullptr;
    // An option whose market data cannot be found leaves its whole row blank, label included.
    if (!market || !market->quotes) return;
    if (col == 0) {
        SelectObject(dc, ChartFont(kFontPanelLabel));
        SetTextColor(dc, SchemeColor(kColorPanelText));
        DrawSideCellText(dc, cell, relatedLabels[row - 1].c_str(), mode);
        return;
    }
    char text[64];
    COLORREF colour = 0;
    RelatedCellText(col, row, text, colour);
    SelectObject(dc, ChartFont(kFontPanelValue));
    SetTextColor(dc, colour);
    DrawSideCellText(dc, cell, text, mode);
}

// The text starts as "---" and is replaced only when the figures it needs are there. With last
// 1234, base 1200, scale 1000 and no conversion, the price is 1.234, the change 0.034 and the
// percentage 2.83. On false the colour is left untouched.
bool TDrawView::RelatedCellText(int col, int row, char (&text)[64], COLORREF& colour) const {
    strcpy(text, "---");
    if (col < 1 || col > 3 || row < 1 || row > static_cast<int>(relatedContracts.size())) return false;
    const STKPTR option = relatedContracts[row - 1];
    const NAMEITEM* item = GetNameItem(option);
    const TMarketData* market = item ? GetMarket(option.market) : nullptr;
    if (!market || !market->quotes) return false;
    const int32_t last = OrZero(market->quotes[option.index].last);
    const int32_t base = GetBasePrice(item);
    const double factor = priceConversionOn ? conversionFactor : 1.0;
    const int decimals = priceConversionOn ? conversionDecimals : item->decimals;
    const double scale = PriceScaleOf(item);
    if (col == 1 && last != 0) FormatPriceText(text, sizeof text, last * factor / scale, decimals);
    if (col == 2 && last != 0 && base != 0)
        FormatPriceText(text, sizeof text, (double(last) - base) * factor / scale, decimals);
    // Factor and scale would cancel out in a ratio, so the raw prices are enough.
    if (col == 3 && last != 0 && base != 0) snprintf(text, sizeof text, "%.2f", (double(last) - base) * 100 / base);
    colour = GetPriceColor(last, base);
    return true;
}

// Remembers in Tag how far the selected row lies below the top row. A row beyond the visible ones
// is counted as if already scrolled into view: with 9 visible rows and top row 1, row 12 gives top
// 4 and Tag 8.
void TDrawView::StringGrid2SelectCell(TObject*, int, int row, bool& canSelect) {
    const int rowHeight = std::max(StringGrid2->GetDefaultRowHeight(), 1);
    const int visible = std::min(std::max(StringGrid2->GetHeight() / rowHeight, 1), StringGrid2->GetRowCount()) -
                        StringGrid2->GetFixedRows();
    int top = StringGrid2->GetTopRow();
    if (row > top + visible - 1) top = row - visible + 1;
    StringGrid2->Tag = std::max(row - top, 0);
    canSelect = true;
}

// Lets the selection travel with scrolling, at the same distance from the top: with Tag 3 and top
// row 10, row 13 is selected, or the last row if the list ends sooner.
void TDrawView::StringGrid2TopLeftChanged(TObject*) {
    if (!relatedTopLeftHooked_) return;
    StringGrid2->SetRow(
        std::min(StringGrid2->GetTopRow() + static_cast<int>(StringGrid2->Tag), StringGrid2->GetRowCount() - 1));
}

// Back to the first option. The hook is off during the scroll, so the old offset in Tag cannot
// pull the selection along.
void TDrawView::RescrollRelatedGrid() {
    relatedTopLeftHooked_ = false;
    StringGrid2->SetTopRow(StringGrid2->GetFixedRows());
    relatedTopLeftHooked_ = true;
    StringGrid2->SetRow(StringGrid2->GetFixedRows());
}

void TDrawView::StringGrid2MouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    Activate();
    if (button == mbRight) {
        const TPoint screen = StringGrid2->ClientToScreen(TPoint(x, y));
        PopupMenuAt(screen.x, screen.y);
        return;
    }
    if (button != mbLeft) return;
    int col = -1, row = -1;
    StringGrid2->MouseToCell(x, y, col, row);
    // A left press on the header ends browsing, so the row frame is no longer drawn at the next
    // paint.
    if (row == 0) browseMode = false;
}

void TDrawView::StringGrid2DblClick(TObject*) {
    POINT p{0, 0};
    // The event brings no position, so the cell is found from where the cursor is now.
    GetCursorPos(&p);
    ::ScreenToClient(StringGrid2->GetHandle(), &p);
    int col = -1, row = -1;
    StringGrid2->MouseToCell(p.x, p.y, col, row);
    if (row == 0) {
        if (col < 0) return;
        // A reference, so the change reaches the shared state before BuildRelatedList sorts by it.
        // Only this view's list is rebuilt here.
        RelatedSortState& sort = RelatedSort();
        if (col == sort.column) {
            sort.ascending = !sort.ascending;
        } else {
            sort.column = col;
            sort.ascending = true;
        }
        BuildRelatedList();
        StringGrid2->Invalidate();
        return;
    }
    // The first double click outside the header only turns the frame on; opening a chart takes
    // another one while browsing.
    if (!browseMode) {
        browseMode = true;
        StringGrid2->Invalidate();
        return;
    }
    const int current = StringGrid2->GetRow();
    // The option opened is that of the selected row; the row under the cursor only has to lie
    // below the header.
    if (current <= 0 || row <= 0 || current > static_cast<int>(relatedContracts.size())) return;
    ViewServices* services = GetViewServices();
    HWND frame = services ? services->MainWindow() : nullptr;
    if (!frame) return;
    ChartServices* charts = GetChartServices();
    // Without chart services the trend view is chosen.
    const bool trendFirst = charts ? charts->TrendFirst() : true;
    VIEW_ATTR_15 record;
    InitViewAttr(trendFirst ? ViewKind::Trend : ViewKind::KLine, record);
    record.contract.Set(relatedContracts[current - 1]);
    HandPageRecordToFrame(frame, record, false);
}
