// The quote board's periodic commands (automatic paging, re-ranking, the speed column's request) and its answer to
// a changed block list.
#include <algorithm>
#include <cstring>
#include <string>

#include "board/board_rows.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "controls/vexa_tab_set.h"
#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "net/normal_clnt.h"
#include "net/real_clnt.h"
#include "views/mv_main.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// Three timed commands and one event handler act on the same board state: the grid's row and top
// row, the rows array and attr. Paging moves the grid's own selection by posted keys and wraps to
// the first row at the end. Re-ranking raises rankingSequence and hands over to SortRows, while
// the speed request asks the info client about the contracts on screen without touching the order
// of the rows. After a block reload the tabs' ids and captions are brought back in step, and
// TabsChange runs if the changed block's tab is the current one.
constexpr int kMaxSpeedContracts = 256;
constexpr char kMarketSuffix[] = "市场";

// A caption shows a block's name without a trailing "市场"; both forms name the block.
bool NameMatchesCaption(const char* name, const std::string& caption) {
    // The length is capped because a name may fill its whole field without a terminating null.
    const std::string own(name, strnlen(name, kBlockNameSize));
    return own == caption || own == caption + kMarketSuffix;
}

std::string CaptionOf(const BlockRecord* b, bool subBlock) {
    std::string name(b->name, strnlen(b->name, kBlockNameSize));
    // sizeof counts the terminating null, so one is taken off; the suffix length is in bytes, not
    // characters.
    const size_t suffix = sizeof kMarketSuffix - 1;
    if (name.size() >= suffix && name.compare(name.size() - suffix, suffix, kMarketSuffix) == 0)
        name.resize(name.size() - suffix);
    return (subBlock ? "^" : "") + name;
}

}  // namespace

// Periodic work runs in a zoomed page only for the zoomed cell.
bool TReport::PeriodicAllowed() const {
    // A board without an owner, or whose owner has no zoomed cell, passes. Rerank and
    // RequestSpeeds ask this; AutoPage does not.
    return !owner || !owner->ZoomedCell || owner->ZoomedCell == this;
}

void TReport::AutoPage() {
    if (!DrawGrid1->HandleAllocated()) return;
    if (DrawGrid1->Row < DrawGrid1->RowCount - 1) {
        HWND grid = DrawGrid1->GetHandle();
        // Paging goes through the grid's own Page Down handling, and since the messages are
        // posted, the row has not yet moved when this method returns. The key-up's top two bits
        // mark a key that was down and is now released.
        PostMessageA(grid, WM_KEYDOWN, VK_NEXT, 0);
        PostMessageA(grid, WM_KEYUP, VK_NEXT, LPARAM(0xC0000000u));
        return;
    }
    // The last row is current, so paging starts again at the top. An empty board also lands here:
    // with RowCount 2 and Row 1, the test 1 < 1 fails, and the contract stays as it was.
    SelectRow(1);
    DrawGrid1->TopRow = 1;
    if (rows && rowCount > 0) attr.contract.Set(RowContract(rows[0]));
    PostSubscriptionUpdate();
}

void TReport::Rerank() {
    const int c = attr.sortColumn;
    if (c == 0 || c == 1 || c == 9 || !GetInfoClient() || !PeriodicAllowed()) return;
    // SortRows sends this number with its request, so it must be raised before the call for the
    // new request to carry its own.
    ++rankingSequence;
    SortRows(true);
}

void TReport::RequestSpeeds() {
    if (Tabs->TabIndex < 0 || attr.sortColumn == 21 || !rows || !PeriodicAllowed()) return;
    bool shown = false;
    for (int j = 0; j < attr.columnCount && j < kMaxColumns; ++j) shown = shown || attr.columnIds[j] == 21;
    auto* client = dynamic_cast<TNormalClnt*>(GetInfoClient());
    if (!shown || !client) return;
    // Grid row 0 is the header, so grid row r shows rows[r - 1]. With TopRow 5, 20 visible rows
    // and rowCount 18, first is 4 and last is min(24, 18, 260) = 18, giving 14 contracts.
    const int first = std::max(DrawGrid1->TopRow - 1, 0);
    const int last = std::min({first + VisibleRows(), rowCount, first + kMaxSpeedContracts});
    if (last <= first) return;
    auto* list = static_cast<STKMS*>(GuardedAlloc(sizeof(STKMS) * size_t(last - first)));
    if (!list) return;
    int n = 0;
    for (int i = first; i < last; ++i) {
        // Contracts without market rights are skipped, so n can end below the allocated count,
        // never above it.
        if (!HasMarketRight(uint8_t(rows[i].market), rows[i].variety)) continue;
        const STKMS entry(uint16_t(uint8_t(rows[i].market)), uint16_t(rows[i].index));
        memcpy(list + n++, &entry, sizeof entry);
    }
    if (n == 0) {
        GuardedFree(list);
        return;
    }
    client->RequestSortData(0, 21, n, list, uint32_t(requestBase), 1);
}

// Blocks were reloaded: every tab is matched to its block again, by id, else by its caption, else block 0.
void TReport::BlockListChanged(int changedId) {
    // Stays -1 when no tab holds the changed block, and then the final reload is skipped.
    int remembered = -1;
    const int count = std::min<int>(tabCount, Tabs->Tabs->Count);
    for (int i = 0; i < count; ++i) {
        const AnsiString text = Tabs->Tabs->Strings[i];
        std::string caption = text.c_str();
        const bool subBlock = !caption.empty() && caption[0] == '^';
        if (subBlock) caption.erase(0, 1);
        // The old id must be compared here, before the loop overwrites it with the id of the block
        // found.
        if (tabBlockIds[i] == changedId) remembered = i;
        // An id counts only while its block's name still fits the caption; an id that now belongs
        // to a different block falls through to the search by name.
        const BlockRecord* byId = BlockFindById(int16_t(tabBlockIds[i]));
        if (byId && NameMatchesCaption(byId->name, caption)) continue;
        // The caption may have lost its suffix, so the bare name is tried first and the full form
        // second.
        const BlockRecord* found = BlockFindByName(caption.c_str());
        if (!found) found = BlockFindByName((caption + kMarketSuffix).c_str());
        if (!found) {
            found = BlockFindById(0);
            if (remembered == i) remembered = 0;
        }
        if (!found) continue;
        const uint16_t id = uint16_t(found->blockId);
        tabBlockIds[i] = id;
        // The saved id arrays take the first kMaxTabBlocks tabs; later tabs are tracked in
        // tabBlockIds alone.
        if (i < kMaxTabBlocks) {
            attr.blockIds[i] = id;
            data->blockIds[i] = id;
        }
        Tabs->Tabs->Strings[i] = AnsiString(CaptionOf(found, subBlock).c_str());
    }
    if (remembered >= 0 && remembered == Tabs->TabIndex) {
        bool allow = true;
        TabsChange(Tabs, remembered, allow);
    }
}
