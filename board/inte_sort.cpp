// The integrated ranking board: its block, the chain of ranking requests, the reply files turned into the nine
// cells' rows, the cells' layout from the board's size, and the keys that move the selection between cells.
#include "board/inte_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/scoped_gdi.h"
#include "board/board_sorts.h"
#include "core/color_scheme.h"
#include "core/guarded_heap.h"
#include "core/price_change.h"
#include "core/window_messages.h"
#include "marketdata/blocks.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/normal_clnt.h"
#include "net/ranking_delivery.h"
#include "net/real_clnt.h"
#include "views/mv_cmd_box.h"
#include "views/quote_fields.h"
#include "views/view_factory.h"
#include "views/view_print.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Shows one stock block as nine ranked lists and fills them from reply files, one ranking type at
// a time. RequestRanking asks for type 1; WM_SORT_RESULT then brings a type and a file number, and
// LoadRankingFile turns that file into sorted rows for one or two cells through FillCell and asks
// for the next type, so a round is a chain in which a reply triggers the following request. The
// buffers members and values run in parallel and are refilled for every file. FormResize derives
// the shared metrics and places the cells, while SelectCell moves the selection from one cell to
// another.
struct Category {
    int marketId;
    const char* variety;
};
// The position in this table is the category number that CategoryBlock takes, so reordering the
// entries renumbers the categories.
constexpr Category kCategories[6] = {{1000, "SHSE2"}, {1000, "SHSE3"}, {1000, "SHSE8"},
                                     {1001, "SZSE2"}, {1001, "SZSE3"}, {1001, "SZSE10"}};

const char* const kCellTitles[9] = {"今日涨幅排名▲", "5分钟涨幅排名▲", "今日委比排名▲",
                                    "今日跌幅排名▼", "5分钟跌幅排名▼", "今日委比排名▼",
                                    "今日振幅排名▲", "今日量比排名▲",  "今日总金额排名▲"};

// Per ranking type 1..6: its record size, the cells it fills (descending, then ascending or -1), the column asked
// for, and the type that follows it in a round (0 ends the round).
struct RankType {
    int recordSize;
    int firstCell;
    int secondCell;
    int column;
    int next;
};
// Indexed by type, with an empty entry 0 so that type numbers need no shift. Following the last
// field from type 1 gives the round 1, 6, 2, 3, 4, 5 and then 0, which fills cells 0 and 3, 1 and
// 4, 2 and 5, 6, 7 and 8. Entry 0 must keep its next of 0, as that value ends the chain.
constexpr RankType kTypes[7] = {{0, -1, -1, 0, 0},  {12, 0, 3, 11, 6}, {20, 2, 5, 20, 3}, {16, 6, -1, 12, 4},
                                {20, 7, -1, 13, 5}, {12, 8, -1, 8, 0}, {12, 1, 4, 21, 2}};

SIZE MeasureText(HDC dc, HFONT font, const char* text) {
    SIZE size{0, 0};
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    // The old font goes back before returning, because the caller later deletes the measured font
    // and a font still selected into a device context must not be deleted.
    SelectObject(dc, old);
    return size;
}

// At most 20 bytes, never half a double-byte character.
void CopyName(char (&out)[21], const char* name) {
    size_t n = 0;
    while (name[n] && n < 20) {
        const size_t width = uint8_t(name[n]) >= 0x80 ? 2 : 1;
        // With 19 single bytes copied and a double-byte character next, 19 + 2 exceeds 20 and the
        // copy ends at 19 bytes. A lead byte directly followed by the terminator is dropped too,
        // so the scan cannot step past the end of the name.
        if (n + width > 20 || (width == 2 && !name[n + 1])) break;
        n += width;
    }
    memcpy(out, name, n);
    out[n] = 0;
}

TMultiViewChild* MakeRankingBoard(TMultiViewMain* owner, uint8_t, const VIEW_ATTR_15* attributes, MVCDATA_16* cellData,
                                  EArray<VIEW_ATTR_15>* history, PageNode* node) {
    return new TInteSort(owner, attributes, cellData, history, node);
}

template <typename T>
bool ReadValue(const uint8_t* record, size_t offset, T& out) {
    // A byte copy is needed because the records hold doubles at offsets 4 and 12, which are not
    // aligned for a direct read. The type of out decides how many bytes are taken.
    memcpy(&out, record + offset, sizeof out);
    return true;
}

}  // namespace

SIZE (*InteSortMeasure)(HDC dc, HFONT font, const char* text) = MeasureText;

void RegisterRankingBoard() {
    RegisterViewClass(ViewKind::RankBoard, MakeRankingBoard);
}

int TInteSort::CategoryBlock(int category) {
    // Out-of-range categories give the same -1 as a missing block, so callers have one failure
    // value to test and the table is not read outside its six entries.
    if (category < 0 || category >= 6) return -1;
    return BlockIdOfVariety(kCategories[category].marketId, kCategories[category].variety);
}

TInteSort::TInteSort(TMultiViewMain* pageOwner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData,
                     EArray<VIEW_ATTR_15>* cellHistory, PageNode* cellNode)
    : TChildView(pageOwner, initial, cellData, cellHistory, cellNode) {
    InitViewAttr(ViewKind::Trend, chartAttr);
    if (initial) {
        const STKPTR contract = initial->contract.Get();
        attr = *initial;
        attr.contract.Set(contract);
    } else {
        InitViewAttr(ViewKind::RankBoard, attr);
    }
    // Both buffers are sized for the largest block once, so changing the block needs no new
    // allocation; the counts are cut to kMaxBlockMembers wherever memberCount is set.
    members = static_cast<STKPTR*>(GuardedAlloc(sizeof(STKPTR) * kMaxBlockMembers));
    values = static_cast<double*>(GuardedAlloc(sizeof(double) * kMaxBlockMembers));
    CopyBlockMembers();
    // The cells are made whether or not the block exists, so a page saved over a missing block still opens.
    for (int i = 0; i < 9; ++i) {
        cells[i] = new InteSortChild(&metrics, kCellTitles[i], this, i);
        // The cells start with no size. FormResize gives them their place once the board is shown.
        cells[i]->Create(0, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, GetHandle());
    }
    activeCell = 0;
    cells[0]->selected = 0;
    BuildPopupMenu();
    OnPaint = [this](TObject*) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(GetHandle(), &ps);
        RECT r;
        ::GetClientRect(GetHandle(), &r);
        FillSolid(dc, r, SchemeColor(kColorBackground));
        EndPaint(GetHandle(), &ps);
    };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    if (cmdBox) {
        cmdBox->UpdateColors();
        cmdBox->Refresh();
    }
}

TInteSort::~TInteSort() {
    // The cells go before the font and bitmap, since they hold a pointer to metrics and paint with
    // both.
    for (InteSortChild*& cell : cells) {
        if (cell) cell->Destroy();
        delete cell;
        cell = nullptr;
    }
    GuardedFree(members);
    GuardedFree(values);
    members = nullptr;
    values = nullptr;
    if (metrics.font) DeleteObject(metrics.font);
    if (metrics.bitmap) DeleteObject(metrics.bitmap);
    metrics.font = nullptr;
    metrics.bitmap = nullptr;
}

void TInteSort::FormClose(TObject*, TCloseAction& action) {
    // caFree makes closing the form also free it, instead of merely hiding it.
    action = caFree;
}

// Returns false and leaves members and memberCount as they were when the block is unknown, has no
// member list, or the buffer was not allocated. Longer blocks are cut to kMaxBlockMembers.
bool TInteSort::CopyBlockMembers() {
    const BlockRecord* block = BlockFindById(int16_t(BlockId()));
    if (!block || !block->members || !members) return false;
    memberCount = std::min<int>(block->memberCount, kMaxBlockMembers);
    for (int i = 0; i < memberCount; ++i)
        members[i] =
            STKPTR(uint8_t(block->members[i].market), block->members[i].variety, uint16_t(block->members[i].index));
    return true;
}

// The meaning of a depends on the command: the task for Periodic, a block id for ShowContract.
// SelectedContract answers with the contract packed into an integer, or -1 when the active cell
// has no filled row under its selection; the other commands answer 1.
int32_t TInteSort::ViewCommand(::ViewCommand code, const STKPTR&, int32_t a, int32_t) {
    if (code == ViewCommand::Periodic && PeriodicTask(a) == PeriodicTask::Rerank) {
        RequestRanking();
    } else if (code == ViewCommand::ShowContract && a != BlockId()) {
        for (int c = 0; c < 6; ++c) {
            // The test a >= 0 matters because CategoryBlock gives -1 for a category without a
            // block, which would otherwise match a request for block -1. Blocks outside the six
            // categories are ignored.
            if (CategoryBlock(c) == a && a >= 0) {
                SetBlock(a);
                break;
            }
        }
    } else if (code == ViewCommand::SelectedContract) {
        const InteSortChild* sub = activeCell >= 0 && activeCell < 9 ? cells[activeCell] : nullptr;
        if (!sub || sub->selected < 0 || sub->RowCount() <= sub->selected) return -1;
        return int32_t(sub->rows.GetAt(sub->selected).stock.Get().ToInt());
    }
    return 1;
}

void TInteSort::OnViewShown() {
    FormResize();
}

void TInteSort::PrintView() {
    PrintViewWithDialog(this);
}

void TInteSort::ApplyStyle() {
    for (InteSortChild* cell : cells)
        if (cell) cell->Redraw();
    if (cmdBox) {
        cmdBox->UpdateColors();
        cmdBox->Refresh();
    }
}

void TInteSort::SetBlock(int blockId) {
    const BlockRecord* block = BlockFindById(int16_t(blockId));
    // An unknown block, or one without a member list, leaves the present block and its lists in
    // place.
    if (!block || !block->members) return;
    attr.blockIds[0] = uint16_t(blockId);
    if (attr.blockCount < 1) attr.blockCount = 1;
    CopyBlockMembers();
    RequestRanking();
}

// Starts a round by asking for type 1; the later types are requested by LoadRankingFile as the
// replies come in. Nothing is sent when the information client is not a TNormalClnt, when the
// board's block is none of the six categories, or when the user has no right to its market.
void TInteSort::RequestRanking() {
    auto* client = dynamic_cast<TNormalClnt*>(GetInfoClient());
    if (!client) return;
    for (int c = 0; c < 6; ++c) {
        const int id = CategoryBlock(c);
        if (id < 0 || id != BlockId()) continue;
        const BlockRecord* block = BlockFindById(int16_t(id));
        if (!block || !HasMarketRight(block->market, block->variety)) return;
        client->RequestSortData(1, kTypes[1].column, id, nullptr, uint32_t(requestBase), 0);
        return;
    }
}

void TInteSort::FormResize() {
    // Sizes that arrive before the board is shown are passed over; OnViewShown calls this method
    // again.
    if (!shown) return;
    RECT client;
    ::GetClientRect(GetHandle(), &client);
    const int W = client.right - client.left, H = client.bottom - client.top;
    // The font height follows the width of a cell: a board 900 wide gives (300 - 4) / 13, cut to
    // 22. The limits 15 and 25 keep very small and very large boards readable. As fontHeight
    // starts at 0, the first pass always creates the font and measures it.
    const int height = std::clamp(int(std::trunc((W * (1.0 / 3) - 4) * (1.0 / 13))), 15, 25);
    if (height != fontHeight) {
        fontHeight = height;
        if (metrics.font) DeleteObject(metrics.font);
        metrics.font = CreateFontA(height, 0, 0, 0, 100, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
        HDC dc = ::GetDC(GetHandle());
        const SIZE size = InteSortMeasure(dc, metrics.font, "上证指数");
        ::ReleaseDC(GetHandle(), dc);
        metrics.rowHeight = size.cy + 1;
        metrics.nameWidth = size.cx + 4;
    }
    const int r = std::max(metrics.rowHeight, 1);
    // Each of the three lines of cells gives up one row to its title. A board 600 high with rows
    // of 20 leaves (600 - 60) / 60 = 9 rows per cell. The floor of 1 on r prevents a division by
    // zero, and the outer limit keeps a very low board from giving a negative count.
    metrics.rowsPerCell = std::max(0, (H - 3 * r) / (3 * r));
    // LoadRankingFile prepares up to 20 rows even for smaller cells, so growing up to that size
    // needs no new data. Beyond 20 rows the lists must be asked for again; the first layout asks
    // in any case.
    if (metrics.rowsPerCell > 20 || !resized) {
        resized = true;
        RequestRanking();
    }
    InteSortChild* active = cells[activeCell];
    // A shrunken cell pulls the selection up to its last visible row. With no visible rows the
    // result is -1, which means no selection.
    if (active && active->selected >= metrics.rowsPerCell) active->selected = metrics.rowsPerCell - 1;
    for (int i = 0; i < 9; ++i) {
        if (!cells[i]) continue;
        // Cell i stands in column i % 3 and line i / 3. The integer division can leave a strip of
        // up to two pixels at the right and bottom, which the board's own OnPaint fills with the
        // background colour.
        SetWindowPos(cells[i]->hwnd, nullptr, (W / 3) * (i % 3), (H / 3) * (i / 3), W / 3, H / 3,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        cells[i]->Redraw();
    }
    Repaint();
}

// Replaces the rows of one cell with the first n entries of members and values, so both must
// already be sorted for that cell and n must not exceed memberCount. The flags carry two
// independent colour groups that InteSortChild::Paint reads: 0x20, 0x80 and 0x40 for the price,
// 0x02, 0x08 and 0x04 for the value.
void TInteSort::FillCell(int cell, int n, int type) {
    InteSortChild* target = cells[cell];
    if (!target) return;
    target->rows.Clear();
    for (int i = 0; i < n; ++i) {
        ISCI row{};
        row.stock.Set(members[i]);
        row.value = values[i];
        const NAMEITEM* item = GetNameItem(members[i]);
        CopyName(row.name, item ? item->name : "");
        double price = 0;
        uint32_t priceBits = 0x40;
        TMarketData* market = GetMarket(members[i].market);
        if (GetStockFieldValue(members[i], 6, &price) && market && market->quotes) {
            const QuoteRecord& q = market->quotes[members[i].index];
            // 0x20 marks a price above the previous settlement, 0x80 an equal one, and no bit a
            // lower one. The initial 0x40 stays when no quote is available.
            priceBits = q.last > q.prevSettlement ? 0x20 : q.last == q.prevSettlement ? 0x80 : 0;
        } else {
            price = 0;
        }
        row.price = price;
        uint32_t valueBits = 0;
        switch (type) {
            case 1:
                // The change in percent takes its colour from the price comparison: a rising price
                // gives 0x20 | 0x02 = 0x22.
                valueBits = priceBits == 0x20 ? 0x02 : priceBits == 0x80 ? 0x08 : priceBits == 0x40 ? 0x04 : 0;
                break;
            case 2:
            case 6: {
                // The value is judged to three decimals, so 0.0004 scales to 0.4, is cut to 0 and
                // counts as unchanged. A negative result sets no bit, which BitsColor takes as
                // falling.
                const double scaled = std::trunc(row.value * 1000);
                valueBits = scaled > 0 ? 0x02 : scaled == 0 ? 0x08 : 0;
                break;
            }
            case 3:
                valueBits = 0x02;
                break;
            default:
                valueBits = 0x04;
                break;
        }
        row.flags = priceBits | valueBits;
        target->rows.Add(row);
    }
    target->Redraw();
}

// Reads one reply, ranks the block by it, fills the cells of that type and asks for the next type.
// Returning early for a bad type, a missing or empty block or an unreadable file also ends the
// round, since the next request is sent at the very end.
void TInteSort::LoadRankingFile(int type, const char* path) {
    if (type < 1 || type > 6 || !members || !values) return;
    const BlockRecord* block = BlockFindById(int16_t(BlockId()));
    if (!block || !block->members) return;
    memberCount = std::min<int>(block->memberCount, kMaxBlockMembers);
    // An empty block has no first member whose market could be read.
    if (memberCount == 0) return;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const RankType& t = kTypes[type];
    const STKPTR first(uint8_t(block->members[0].market), block->members[0].variety, uint16_t(block->members[0].index));
    TMarketData* firstMarket = GetMarket(first.market);
    double total = 0, elapsed = 0;
    if (type == 4 && firstMarket) {
        // The session length and the elapsed minutes come from the first member's market and serve
        // the whole block. An index below zero is raised to 0.
        total = firstMarket->SessionMinutes(first.variety);
        elapsed = std::max(0, firstMarket->MinuteToIndex(firstMarket->currentMinute, first.variety));
    }
    uint8_t record[20];
    for (int i = 0; i < memberCount; ++i) {
        members[i] =
            STKPTR(uint8_t(block->members[i].market), block->members[i].variety, uint16_t(block->members[i].index));
        // The value a member keeps when its record is short or unusable. For type 1 it is hugely
        // negative, so such members sink to the end of the descending list and show as dashes; the
        // other types use a neutral 1 or 0.
        values[i] = type == 1 ? -kNoRankValue : type == 4 ? 1.0 : 0.0;
        DWORD got = 0;
        // Records are matched to members by position, so record i belongs to member i of the
        // block. A short read leaves the default value, and the member still takes part in the
        // ranking.
        if (!ReadFile(file, record, DWORD(t.recordSize), &got, nullptr) || got != DWORD(t.recordSize)) continue;
        int32_t a = 0, b = 0, c = 0;
        double x = 0, y = 0;
        switch (type) {
            case 1:
            case 6:
                ReadValue(record, 4, a);
                ReadValue(record, 8, b);
                if (a != 0 && b != 0) values[i] = PriceChangePercent(a, b);
                if (type == 1) {
                    TMarketData* market = GetMarket(members[i].market);
                    // The index is checked against the instrument count before the quote record is
                    // written. Only zero fields are filled, so figures already present in the
                    // table win over those of the reply.
                    if (market && market->quotes && members[i].index < market->instrumentCount) {
                        QuoteRecord& q = market->quotes[members[i].index];
                        if (q.last == 0) q.last = a;
                        if (q.prevSettlement == 0) q.prevSettlement = b;
                    }
                }
                break;
            case 2:
                ReadValue(record, 4, x);
                ReadValue(record, 12, y);
                // With x = 300 and y = 100 this gives 200 * 100 / 400 = 50. A sum of zero keeps
                // the default 0 and avoids the division.
                if (x + y != 0) values[i] = (x - y) * 100 / (x + y);
                break;
            case 3:
                ReadValue(record, 4, a);
                ReadValue(record, 8, b);
                ReadValue(record, 12, c);
                if (c != 0) values[i] = PriceChange(a, b) * 100 / c;
                break;
            case 4:
                ReadValue(record, 4, x);
                ReadValue(record, 12, y);
                // Compares x per elapsed minute with y per session minute: x = 600, y = 1200, a
                // session of 240 minutes and elapsed = 119 give 600 * 240 / 1200 / 120 = 1. Adding
                // 1 to elapsed keeps the divisor above zero in the first minute.
                if (y > 0.01 && y < 100000000) values[i] = x * total / y / (elapsed + 1);
                break;
            default:
                ReadValue(record, 4, x);
                values[i] = x * 0.0001;
                break;
        }
    }
    // At least 20 rows are prepared if the block has them, more when the cells show more.
    // FormResize relies on this when it decides whether to ask again.
    const int n = std::min(memberCount, std::max(metrics.rowsPerCell, 20));
    PartialSortTop(members, values, memberCount, n, true);
    FillCell(t.firstCell, n, type);
    if (t.secondCell >= 0) {
        // The ascending list of type 1 is built anew from the block and the quote table, which the
        // loop above has just completed from the reply. Members without figures now get the large
        // positive value, so they sink to the end here too; the negative one would have put them
        // on top.
        if (type == 1) {
            for (int i = 0; i < memberCount; ++i) {
                members[i] = STKPTR(uint8_t(block->members[i].market), block->members[i].variety,
                                    uint16_t(block->members[i].index));
                values[i] = kNoRankValue;
                TMarketData* market = GetMarket(members[i].market);
                if (!market || !market->quotes || members[i].index >= market->instrumentCount) continue;
                const QuoteRecord& q = market->quotes[members[i].index];
                if (q.last != 0 && q.prevSettlement != 0) values[i] = PriceChangePercent(q.last, q.prevSettlement);
            }
        }
        PartialSortTop(members, values, memberCount, n, false);
        FillCell(t.secondCell, n, type);
    }
    // The file must be closed before WndProc deletes it, because it was opened without sharing for
    // deletion.
    CloseHandle(file);
    if (t.next)
        if (auto* client = dynamic_cast<TNormalClnt*>(GetInfoClient()))
            client->RequestSortData(uint32_t(t.next), kTypes[t.next].column, BlockId(), nullptr, uint32_t(requestBase),
                                    0);
}

// Both indexes must lie in 0 to 8, as they are used unchecked. The cell being left loses its
// selection, so one cell at a time shows a frame; row may lie past the filled rows, which
// OpenChartOfSelection tests.
void TInteSort::SelectCell(int cell, int row) {
    if (cell != activeCell && cells[activeCell]) {
        cells[activeCell]->selected = -1;
        cells[activeCell]->Redraw();
    }
    activeCell = cell;
    if (cells[cell]) {
        cells[cell]->selected = row;
        cells[cell]->Redraw();
    }
}

void TInteSort::OpenChartOfSelection() {
    InteSortChild* cell = cells[activeCell];
    if (!cell || cell->selected < 0 || cell->selected >= cell->RowCount()) return;
    ViewServices* services = GetViewServices();
    // The K-line chart is chosen only when the services exist and say that the trend chart is not
    // preferred.
    InitViewAttr(services && !services->PreferTrendChart() ? ViewKind::KLine : ViewKind::Trend, chartAttr);
    chartAttr.contract.Set(cell->rows.GetAt(cell->selected).stock.Get());
    chartAttr.blockShown = BlockId();
    // The message is posted and handled later, so it points at the member chartAttr; a local
    // variable would be gone by then.
    if (services && services->MainWindow())
        PostMessageA(services->MainWindow(), WM_QUOTE_EVENT, QuoteEventParam(kQuoteKindNotice, kQuoteEventPageRecord),
                     reinterpret_cast<LPARAM>(&chartAttr));
}

// Left and right keep the row and wrap within the line: from cell 3, left gives 3 + (0 + 2) % 3 =
// cell 5. Up and down walk through the rows and go on in the cell above or below at the edge: up
// from row 0 of cell 0 lands on the last row of cell 6. Adding 2 instead of subtracting 1 keeps
// the remainder from going negative.
void TInteSort::MoveSelection(WORD key) {
    InteSortChild* cell = cells[activeCell];
    if (!cell) return;
    const int rows = metrics.rowsPerCell;
    const int row = cell->selected;
    const int column = activeCell % 3, line = activeCell / 3;
    switch (key) {
        case VK_LEFT:
            SelectCell(line * 3 + (column + 2) % 3, row);
            break;
        case VK_RIGHT:
            SelectCell(line * 3 + (column + 1) % 3, row);
            break;
        case VK_UP:
            if (row > 0) {
                SelectCell(activeCell, row - 1);
            } else {
                SelectCell(((line + 2) % 3) * 3 + column, rows - 1);
            }
            break;
        case VK_DOWN:
            if (row < rows - 1) {
                SelectCell(activeCell, row + 1);
            } else {
                SelectCell(((line + 1) % 3) * 3 + column, 0);
            }
            break;
        default:
            break;
    }
}

void TInteSort::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_SORT_RESULT: {
            char path[300];
            // The low 16 bits of WParam number the file and LParam gives the ranking type. The
            // file is deleted after loading, whether or not its contents could be used.
            snprintf(path, sizeof path, "%s%d.tmp", TempFolder, int(message.WParam & 0xFFFF));
            const DWORD attributes = GetFileAttributesA(path);
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                LoadRankingFile(int(message.LParam), path);
                DeleteFileA(path);
            }
            message.Result = 0;
            return;
        }
        case WM_KEYDOWN:
            switch (WORD(message.WParam)) {
                case VK_RETURN:
                    OpenChartOfSelection();
                    break;
                case VK_LEFT:
                case VK_RIGHT:
                case VK_UP:
                case VK_DOWN:
                    MoveSelection(WORD(message.WParam));
                    break;
                case VK_ESCAPE:
                    PostMessageA(PageWindow(), WM_CELL_TOGGLE_VIEW, 0, reinterpret_cast<LPARAM>(this));
                    break;
                default:
                    break;
            }
            break;
        case WM_SIZE:
            // The base class handles the size first, then the cells are laid out; returning here
            // keeps the base class from getting the same message twice.
            TChildView::WndProc(message);
            FormResize();
            return;
        default:
            break;
    }
    TChildView::WndProc(message);
}
