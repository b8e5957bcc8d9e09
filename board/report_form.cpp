// The quote board: construction from the cell's records, the tab change, the view commands, the window messages
// of rankings and drops, and the board's own scroll bars.
#include "board/report_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board_rows.h"
#include "board/board_sorts.h"
#include "board/drag_drop.h"
#include "board/table_defs.h"
#include "controls/msg_draw_grid.h"
#include "controls/vexa_tab_set.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "analytics/data_center.h"
#include "analytics/options_data_center.h"
#include "vcl/formbuilder.h"
#include "views/contract_step_list.h"
#include "views/mv_main.h"
#include "views/quote_fields.h"
#include "views/scroll_gesture.h"
#include "views/view_factory.h"
#include "views/view_helpers.h"
#include "views/view_services.h"
#include "win32/win32.h"

// Runs the quote board: a tab per block, a grid of the block's contracts and two scroll bars of
// its own. The constructor merges the saved attributes with the cell's data, OnViewShown builds
// the tabs from that list, and TabsChange does the central work of loading the chosen block into
// rows, placing the selection and sorting. The current contract in attr is what ties these steps
// together: it is looked up after a change of rows and replaced by the selected row's contract.
// Grid row 0 is the header, so rows[i] stands in grid row i + 1 throughout. CaptureViewState
// writes the state back to the cell's data.
const char kBoardNoMemoryText[] = "内存不足，行情表无法显示。  ";

namespace {

constexpr int kDefaultRowHeight = 20;
constexpr int kDefaultColWidth = 80;

TMultiViewChild* MakeReport(TMultiViewMain* owner, uint8_t, const VIEW_ATTR_15* attributes, MVCDATA_16* cellData,
                            EArray<VIEW_ATTR_15>* history, PageNode* node) {
    return new TReport(owner, attributes, cellData, history, node);
}

// A missing block or one without a member list counts as not holding the contract, so callers can
// pass a lookup result straight in.
bool ContainsContract(const BlockRecord* b, const STKPTR& p) {
    if (!b || !b->members) return false;
    for (int i = 0; i < b->memberCount; ++i)
        if (RowIs(b->members[i], p)) return true;
    return false;
}

// All fields at their highest value stand for no contract; ClearOrderPanelLink passes this on to
// empty the link.
STKPTR NoContract() {
    return STKPTR(uint8_t(255), uint8_t(255), uint16_t(0xFFFF));
}

}  // namespace

void RegisterQuoteBoard() {
    RegisterViewClass(ViewKind::QuoteBoard, MakeReport);
}

TReport::TReport(TMultiViewMain* pageOwner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData,
                 EArray<VIEW_ATTR_15>* cellHistory, PageNode* cellNode)
    : TChildView(pageOwner, initial, cellData, cellHistory, cellNode) {
    resetToTop = 0;
    if (initial) {
        const STKPTR contract = initial->contract.Get();
        attr = *initial;
        attr.contract.Set(contract);
    } else {
        InitViewAttr(ViewKind::QuoteBoard, attr);
    }
    attr.LoadProperty();

    // The counts are brought into range before they are copied and used as loop limits. From here
    // on the cell's data overrides the blocks, columns and sort column that came with the initial
    // attributes.
    ClampCellData(*data);
    attr.blockCount = data->blockCount;
    memcpy(attr.blockIds, data->blockIds, sizeof attr.blockIds);
    attr.blockShown = data->blockShown;
    attr.columnCount = data->columnCount;
    memcpy(attr.columnIds, data->columnIds, sizeof attr.columnIds);
    attr.sortColumn = data->sortColumn;
    attr.fixedColumns = data->fixedColumns;
    bool listed = false;
    for (int i = 0; i < attr.blockCount; ++i) listed = listed || attr.blockIds[i] == attr.blockShown;
    // A shown block that is not in the list falls back to the first listed one, so that
    // OnViewShown can find a tab for it.
    if (!listed && attr.blockCount > 0) attr.blockShown = attr.blockIds[0];
    EnsureContractBlock();

    LoadTableDefs(data);

    rows = static_cast<BLKSTKPTR*>(GuardedAlloc(sizeof(BLKSTKPTR) * kMaxBlockMembers));
    values = static_cast<double*>(GuardedAlloc(sizeof(double) * kMaxBlockMembers));
    // The buffers are kept as a pair or not at all. The rest of the class tests rows alone, and a
    // board without it stays open with no rows.
    if (!rows || !values) {
        GuardedFree(rows);
        GuardedFree(values);
        rows = nullptr;
        values = nullptr;
        MessageBoxA(nullptr, kBoardNoMemoryText, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    }
    flashCounter = 0;
    block = nullptr;
    rowCount = 0;
    tabCount = 0;
    shownTab = 0;
    ConfigureMgr* settings = ConfigureMgr::Instance();
    gridLines = settings->GetInt(CFG_SETTING, "Parameter", "ReportGridding", 0) != 0 ? 1 : 0;
    invertDisplay = settings->GetInt(CFG_SETTING, "Parameter", "InvertDisplay", 0);

    // clang-format off
    BuildComponents(this, {
        {ToolPanel, "ToolPanel", 0, 0, 100, 22},
        {Panel1, "Panel1", 0, 0, 60, 22, nullptr, "ToolPanel"},
        {ScrollBar1, "ScrollBar1", 0, 0, 60, 22, nullptr, "Panel1"},
        {Tabs, "Tabs", 0, 0, 40, 22, nullptr, "ToolPanel"},
        {Panel2, "Panel2", 0, 0, 17, 100},
        {Panel3, "Panel3", 0, 0, 17, 15, nullptr, "Panel2"},
        {ScrollBar2, "ScrollBar2", 0, 15, 17, 85, nullptr, "Panel2"},
        {DrawGrid1, "DrawGrid1", 0, 0, 100, 100},
        {Timer1, "Timer1"},
    });
    // clang-format on
    ToolPanel->Align = alBottom;
    ToolPanel->BevelOuter = bvNone;
    Panel1->Align = alRight;
    Panel1->BevelOuter = bvNone;
    ScrollBar1->Align = alClient;
    ScrollBar1->Kind = sbHorizontal;
    ScrollBar1->OnChange = [this](TObject* s) { ScrollBar1Change(s); };
    ScrollBar1->OnScroll = [this](TObject* s, TScrollCode code, int& at) { ScrollBar1Scroll(s, code, at); };
    Tabs->Align = alClient;
    Tabs->OnChange = [this](TObject* s, int tab, bool& allow) { TabsChange(s, tab, allow); };
    AttachTabEvents();
    AttachInputEvents();
    Panel2->Align = alRight;
    Panel2->BevelOuter = bvNone;
    Panel3->Align = alTop;
    Panel3->BevelOuter = bvNone;
    ScrollBar2->Align = alClient;
    ScrollBar2->Kind = sbVertical;
    ScrollBar2->OnChange = [this](TObject* s) { ScrollBar2Change(s); };
    ScrollBar2->OnScroll = [this](TObject* s, TScrollCode code, int& at) { ScrollBar2Scroll(s, code, at); };
    DrawGrid1->Align = alClient;
    DrawGrid1->DefaultDrawing = false;
    // The grid's built-in scroll bars are off because ScrollBar1 and ScrollBar2 take their place.
    DrawGrid1->ScrollBars = ssNone;
    DrawGrid1->BorderStyle = bsNone;
    DrawGrid1->FixedRows = 1;
    DrawGrid1->FixedCols = 0;
    // The grid starts scrolled to its first column after the fixed one it had; without fixed columns 序 is that
    // first column, and the board opened with it scrolled out of sight.
    DrawGrid1->LeftCol = 0;
    DrawGrid1->Options = goColSizing | goColMoving | goRowSelect;
    DrawGrid1->DefaultColWidth = kDefaultColWidth;
    DrawGrid1->DefaultRowHeight = kDefaultRowHeight;
    DrawGrid1->ColCount = std::max(attr.columnCount, 1);
    // The header and one data row are the least the grid holds, even for an empty block.
    // TabsChange keeps the same minimum, so grid row 1 can always be selected.
    DrawGrid1->RowCount = 2;
    DrawGrid1->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        DrawGrid1DrawCell(s, c, r, rect, st);
    };
    DrawGrid1->OnPaintDue = [this](TObject*) { WorkOutQuotedRows(); };
    DrawGrid1->OnColumnMoved = [this](TObject* s, int from, int to) { DrawGrid1ColumnMoved(s, from, to); };
    Timer1->Interval = 100;

    PopupMenu1 = new TPopupMenu(this);
    BuildPopupMenu();
    DrawGrid1->SetPopupMenu(PopupMenu1);

    // Paired with UnwatchScrollGesture in the destructor.
    WatchScrollGesture(ScrollBar2->GetHandle());

    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnResize = [this](TObject* s) { FormResize(s); };
    nameFont = numberFont = titleFont = bidAskFont = nullptr;
    // The sort column is held across ApplyStyle, so construction ends with the one the cell's data
    // gave.
    const int32_t sortColumn = attr.sortColumn;
    ApplyStyle();
    attr.sortColumn = sortColumn;
    sortDescending = 1;
    rankingSequence = 0;
    dropTarget = nullptr;
    UpdateHotkeyCaptions();
}

TReport::~TReport() {
    // The drop target is released first, while the grid's window can still be there to be revoked.
    // If FormClose has already done this, the call returns at once.
    ReleaseDropTarget();
    if (ScrollBar2 && ScrollBar2->HandleAllocated()) UnwatchScrollGesture(ScrollBar2->GetHandle());
    GuardedFree(rows);
    GuardedFree(values);
    rows = nullptr;
    values = nullptr;
    DeleteFonts();
}

void TReport::FormClose(TObject*, TCloseAction& action) {
    ReleaseDropTarget();
    action = caFree;
}

// Drops on the grid reach the board: the target posts the hand-over to the board's own window.
void TReport::RegisterDropTarget() {
    // OnViewShown comes here on every showing, so an existing registration is kept.
    if (dropTarget) return;
    dropTarget = new CReportViewDropTarget(GetHandle());
    if (RegisterDragDrop(DrawGrid1->GetHandle(), dropTarget) != S_OK) {
        // On failure the reference is given back and the pointer cleared, so the next showing
        // tries again.
        dropTarget->Release();
        dropTarget = nullptr;
    }
}

void TReport::ReleaseDropTarget() {
    if (!dropTarget) return;
    // The registration ends before the board drops its own reference, so that no drop is delivered
    // to a target the board has given up.
    if (DrawGrid1 && DrawGrid1->HandleAllocated()) RevokeDragDrop(DrawGrid1->GetHandle());
    dropTarget->Release();
    dropTarget = nullptr;
}

// The current contract must belong to a listed block: the first listed block that holds it, else the contract's
// own block, appended (over the 64th when the list is full) unless it is listed already.
void TReport::EnsureContractBlock() {
    const STKPTR contract = attr.contract.Get();
    // A contract without a name entry leaves the block list and the shown block unchanged.
    if (!GetNameItem(contract)) return;
    // The shown block has precedence over the others in the list, so a contract held by several
    // blocks does not switch the tab.
    if (ContainsContract(BlockFindById(int16_t(attr.blockShown)), contract)) return;
    for (int i = 0; i < attr.blockCount; ++i) {
        if (ContainsContract(BlockFindById(int16_t(attr.blockIds[i])), contract)) {
            attr.blockShown = attr.blockIds[i];
            return;
        }
    }
    const int id = BlockFindByInstrument(contract);
    if (id < 0) return;
    // The market model names the first loaded block for a contract that no block holds; a block already listed
    // is shown, never listed twice.
    for (int i = 0; i < attr.blockCount; ++i) {
        if (attr.blockIds[i] == uint16_t(id)) {
            attr.blockShown = id;
            return;
        }
    }
    // With three listed blocks the new one goes to index 3 and the count becomes 4. In a full list
    // the index stops at the last place and the count stays the same.
    const int at = std::min(attr.blockCount, kMaxTabBlocks - 1);
    attr.blockIds[at] = uint16_t(id);
    attr.blockCount = at + 1;
    attr.blockShown = id;
}

bool TReport::ActiveCell() const {
    return active != 0;
}

int TReport::CurrentRowHeight() const {
    const int h = DrawGrid1->DefaultRowHeight;
    // The current row is drawn taller by the zoom factor: a default height of 20 and a factor of
    // 1.5 give 30. Fractions are cut off.
    return int(h * BoardZoomFactor);
}

int TReport::VisibleRows() const {
    const int v = DrawGrid1->VisibleRowCount;
    // The lower limit of 1 keeps the highest top row, n - v + 1, from passing the last row when
    // the grid is too small to show any.
    return v < 1 ? 1 : v;
}

// Gives the zero-based index into rows, or -1; callers add 1 to get the grid row.
int TReport::FindRow(const STKPTR& contract) const {
    if (!rows) return -1;
    for (int i = 0; i < rowCount; ++i)
        if (RowIs(rows[i], contract)) return i;
    return -1;
}

// Takes a grid row, not an index into rows, and limits it to the data rows. The old row gets its
// default height back before the new one is enlarged, so the zoomed height moves along with the
// selection.
void TReport::SelectRow(int gridRow) {
    LooksMayChange();
    const int old = DrawGrid1->Row;
    if (old >= 1 && old < DrawGrid1->RowCount) DrawGrid1->RowHeights[old] = DrawGrid1->DefaultRowHeight;
    if (gridRow >= DrawGrid1->RowCount) gridRow = DrawGrid1->RowCount - 1;
    if (gridRow < 1) gridRow = 1;
    DrawGrid1->Row = gridRow;
    DrawGrid1->RowHeights[gridRow] = CurrentRowHeight();
}

// The one-third rule: the found row comes into view a third of a page from the top, or stays where the saved top
// row already shows it.
void TReport::PlaceRow(int r) {
    const int n = rowCount, v = VisibleRows();
    const int lowest = std::max(1, r - v + 1);
    int best = 1;
    // With 100 contracts, 30 visible rows and r = 50 this gives 50 - 10 + 1 = 41, which puts grid
    // row 51 ten rows below the top. The limits keep the page within the list; a list that fits on
    // one page starts at 1.
    if (n > v) best = std::clamp(r - v / 3 + 1, 1, n - v + 1);
    const int saved = attr.firstRow;
    const int top = saved >= lowest && saved <= best ? saved : best;
    DrawGrid1->TopRow = top;
    SelectRow(r + 1);
    // Selecting a row can scroll the grid, so the top row is set a second time.
    DrawGrid1->TopRow = top;
}

void TReport::ClearOrderPanelLink() {
    if (ViewServices* services = GetViewServices()) services->LinkContractToOrderPanel(NoContract(), 1);
}

void TReport::PostSubscriptionUpdate() {
    PostToMainFrame(WM_UPDATE_SUBSCRIPTION);
}

int TReport::TableIndexOfShownBlock() const {
    return QuoteTableIndex(block);
}

// Clearing AllowChange keeps the old tab. A null Sender marks a change not made through the tabs:
// it skips the sub-block menu and the clearing of the order panel link, and it is passed on to
// SortRows as false.
void TReport::TabsChange(TObject* Sender, int NewTab, bool& AllowChange) {
    if (NewTab < 0 || NewTab >= tabCount) return;
    BlockRecord* chosen = BlockFindById(int16_t(tabBlockIds[NewTab]));
    // A user's empty block (F6 makes "我的板块" so) shows as an empty board to fill; an empty system block does not.
    if (!chosen || !chosen->members || (chosen->memberCount == 0 && chosen->kind < kBlockUser)) {
        AllowChange = false;
        return;
    }
    const BlockGroupRecord* group = nullptr;
    for (int g = 0; g < BlockGroupCount && !group; ++g)
        if (BlockGroups[g].kind == kGroupBlockType && BlockGroups[g].groupId == chosen->groupId)
            group = &BlockGroups[g];
    // The menu of sibling blocks opens for a tab the user clicked whose block belongs to a group
    // of the block type. When no tab is selected, it opens for a system block alone; ShowBlockTab
    // uses this to set a sub-block without a menu.
    if (Sender && tabChosenByUser && group && (Tabs->TabIndex >= 0 || chosen->kind == kBlockSystem)) {
        HMENU menu = CreatePopupMenu();
        int items = 0;
        for (int i = 0; i < group->blockCount; ++i) {
            const BlockRecord* sibling = BlockFindById(group->blockIds[i]);
            if (!sibling || sibling->kind != kBlockFile) continue;
            UINT flags = MF_STRING | (sibling->blockId == attr.blockShown ? MF_CHECKED : 0);
            // A new menu column starts before items 16, 32 and so on, so a long group stays on the
            // screen.
            if (items > 0 && items % 16 == 0) flags |= MF_MENUBARBREAK;
            // The block id serves as the command id, which lets the returned command be used
            // directly as the chosen block.
            AppendMenuA(menu, flags, UINT_PTR(uint16_t(sibling->blockId)), BlockNameText(sibling->name).c_str());
            ++items;
        }
        RECT rect{};
        Tabs->GetItemRect(NewTab, &rect);
        POINT at{rect.left, rect.top};
        ::ClientToScreen(Tabs->GetHandle(), &at);
        const int command = items ? TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_BOTTOMALIGN, at.x, at.y, 0,
                                                   GetHandle(), nullptr)
                                  : 0;
        DestroyMenu(menu);
        // Zero means the menu was cancelled or had no entries; the tab change is then refused.
        if (command <= 0) {
            AllowChange = false;
            return;
        }
        // A sibling another tab already shows is shown in that tab, not put into this one as well.
        for (int j = 0; j < tabCount; ++j) {
            if (j == NewTab || tabBlockIds[j] != uint16_t(command)) continue;
            AllowChange = false;
            const bool chosenBefore = tabChosenByUser;
            // The flag is off during the nested change, so the other tab opens no menu of its own,
            // and it gets its former value back afterwards.
            tabChosenByUser = false;
            // Setting the index a tab already has would bring no change, so the handler is called
            // directly in that case.
            if (Tabs->TabIndex == j) {
                bool allow = true;
                TabsChange(Tabs, j, allow);
            } else {
                Tabs->TabIndex = j;
            }
            tabChosenByUser = chosenBefore;
            return;
        }
        // The tab's id, the saved block list and the caption below describe the same tab and have
        // to change together.
        tabBlockIds[NewTab] = uint16_t(command);
        attr.blockIds[NewTab] = uint16_t(command);
        attr.blockShown = command;
        chosen = BlockFindById(int16_t(command));
        if (!chosen) chosen = BlockFindById(0);
        if (!chosen || !chosen->members) {
            AllowChange = false;
            return;
        }
        Tabs->Tabs->Strings[NewTab] = AnsiString("^" + BlockNameText(chosen->name));
    } else {
        attr.blockShown = chosen->blockId;
    }
    Tabs->SelectedColor = clBtnFace;
    ++rankingSequence;
    shownTab = NewTab;
    block = chosen;
    BuildColumns();

    if (rows) {
        rowCount = std::min<int>(chosen->memberCount, kMaxBlockMembers);
        for (int i = 0; i < rowCount; ++i) {
            // rows holds copies, so leaving out hidden contracts does not touch the block itself.
            rows[i] = chosen->members[i];
            ClearRowFlash(rows[i]);
        }
        if (chosen->kind < kBlockUser) {
            // The block's hidden codes are read once for all its rows.
            const std::string hidden = HiddenCodes(chosen->name);
            // Hidden rows are squeezed out in place: kept does not run ahead of i, so no unread
            // row is overwritten. If the second of three rows is hidden, the third moves to index
            // 1 and the count becomes 2. Contracts without a name entry stay, and user blocks skip
            // this filter.
            int kept = 0;
            for (int i = 0; i < rowCount; ++i) {
                const NAMEITEM* item = GetNameItem(RowContract(rows[i]));
                if (item && IsCodeInList(hidden, item->code)) continue;
                rows[kept++] = rows[i];
            }
            rowCount = kept;
        }
    } else {
        rowCount = 0;
    }
    RowsChanged();
    int found = FindRow(attr.contract.Get());
    // If the new block does not hold the current contract, its first row is selected.
    if (found < 0) found = 0;
    DrawGrid1->RowCount = std::max(rowCount + 1, 2);
    DrawGrid1->Col = std::min<int>(DrawGrid1->FixedCols, DrawGrid1->ColCount - 1);
    SelectRow(found + 1);
    const int v = VisibleRows();
    int top = 1;
    // The same third of a page as in PlaceRow, but without regard to the saved top row, which
    // belongs to the list shown before.
    if (rowCount > v) top = std::clamp(found - v / 3 + 1, 1, rowCount - v + 1);
    DrawGrid1->TopRow = top;

    if (DrawGrid1->HandleAllocated() && IsWindowVisible(DrawGrid1->GetHandle())) ::SetFocus(DrawGrid1->GetHandle());
    // The current contract follows the selected row; an empty block leaves it as it was.
    if (rowCount > 0) attr.contract.Set(RowContract(rows[DrawGrid1->Row - 1]));
    if (ActiveCell() && Sender) ClearOrderPanelLink();
    UpdateVertScrollBar();
    UpdateHorzScrollBar();
    // A board that is not shown yet neither sorts nor updates its subscription here; OnViewShown
    // does both itself.
    if (shown) {
        SortRows(Sender != nullptr);
        PostSubscriptionUpdate();
    }
    DrawGrid1->Invalidate();
}

// The parent of a sub-block (kind 2): the first block below it that is not one.
static int ParentBlock(int id) {
    // Walks down the ids until a block is not a sub-block: if 12 and 11 are sub-blocks and 10 is
    // not, 12 gives 10. An id without a block also ends the walk, and a block that is no sub-block
    // is its own parent.
    for (int at = id; at > 0; --at) {
        const BlockRecord* b = BlockFindById(int16_t(at));
        if (!b || b->kind != kBlockFile) return at;
    }
    return 0;
}

static AnsiString TabCaption(const BlockRecord* b) {
    // The name is read up to the field size, because a name that fills the field has no
    // terminator.
    std::string name(b->name, strnlen(b->name, kBlockNameSize));
    // The ending 市场 is compared as four bytes, two per character, and cut off, so 上海市场 becomes 上海.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, "市场") == 0) name.resize(name.size() - 4);
    return AnsiString((b->kind == kBlockFile ? "^" : "") + name);
}

// Shows a block in its own tab, else in the first tab with the same parent, else in a new one. It
// returns false only when another tab is needed and the limit is reached; an unknown block gives
// true and changes nothing.
bool TReport::ShowBlockTab(int blockId) {
    const BlockRecord* b = BlockFindById(int16_t(blockId));
    if (!b) return true;
    const int parent = ParentBlock(blockId);
    // A tab that shows the block itself is its tab: a page may keep several sub-blocks of one parent side by side
    // (the exchanges of the futures group), and putting the block into the first of them would show it twice.
    int own = -1;
    for (int i = 0; i < tabCount && own < 0; ++i)
        if (tabBlockIds[i] == uint16_t(blockId)) own = i;
    for (int i = own >= 0 ? own : 0; i < tabCount; ++i) {
        if (ParentBlock(tabBlockIds[i]) != parent) continue;
        if (blockId != parent) {
            tabBlockIds[i] = uint16_t(blockId);
            attr.blockIds[i] = uint16_t(blockId);
            Tabs->Tabs->Strings[i] = AnsiString("^" + BlockNameText(b->name));
            // Clearing the index first makes the assignment below count as a change even if this
            // tab was selected, and it keeps TabsChange from opening the sibling menu for a
            // sub-block.
            Tabs->TabIndex = -1;
        }
        if (Tabs->TabIndex == i) {
            bool allow = true;
            TabsChange(Tabs, i, allow);
        } else {
            Tabs->TabIndex = i;
        }
        return true;
    }
    if (tabCount >= kMaxTabBlocks) return false;
    tabBlockIds[tabCount] = uint16_t(blockId);
    // The new block also enters the saved list, so the tab is there again when OnViewShown
    // rebuilds the tabs.
    if (attr.blockCount < kMaxTabBlocks) attr.blockIds[attr.blockCount++] = uint16_t(blockId);
    Tabs->Tabs->Add(TabCaption(b));
    ++tabCount;
    if (blockId != parent) Tabs->TabIndex = -1;
    Tabs->TabIndex = tabCount - 1;
    return true;
}

void TReport::FocusView() {
    // The grid takes the board's keys: the arrows, the pages, Esc.
    if (DrawGrid1 && DrawGrid1->HandleAllocated() && DrawGrid1->Visible)
        ::SetFocus(DrawGrid1->GetHandle());
    else
        TChildView::FocusView();
}

void TReport::OnViewShown() {
    RegisterDropTarget();
    if (attr.blockCount > kMaxTabBlocks) attr.blockCount = kMaxTabBlocks;
    tabCount = 0;
    Tabs->Tabs->Clear();
    for (int i = 0; i < attr.blockCount;) {
        const BlockRecord* b = BlockFindById(int16_t(attr.blockIds[i]));
        if (!b || !b->inUse) {
            // Blocks that no longer exist are removed from the saved list, not just skipped, so
            // that tab i and attr.blockIds[i] stay the same block. With ids 5, 9, 12 and 9 gone,
            // one entry moves down and leaves 5, 12; i stays, as it now points at the next
            // candidate.
            memmove(&attr.blockIds[i], &attr.blockIds[i + 1],
                    sizeof attr.blockIds[0] * size_t(attr.blockCount - i - 1));
            --attr.blockCount;
            continue;
        }
        tabBlockIds[tabCount++] = attr.blockIds[i];
        Tabs->Tabs->Add(TabCaption(b));
        ++i;
    }
    DrawGrid1->ColCount = std::max(attr.columnCount, 1);
    // The sort column is remembered here because selecting the tab and building the columns come
    // before it is needed again.
    const int32_t remembered = attr.sortColumn;
    int select = tabCount > 0 ? 0 : -1;
    for (int i = 0; i < tabCount; ++i)
        if (tabBlockIds[i] == attr.blockShown) {
            select = i;
            break;
        }
    if (select >= 0) {
        // As in ShowBlockTab, a tab that is already selected needs a direct call to load its rows.
        if (Tabs->TabIndex == select) {
            bool allow = true;
            TabsChange(Tabs, select, allow);
        } else {
            Tabs->TabIndex = select;
        }
    }
    BuildColumns();
    // The remembered sort column returns only if the board still has that column; 0 means there
    // was none to restore.
    if (remembered != 0)
        for (int j = 0; j < attr.columnCount; ++j)
            if (attr.columnIds[j] == remembered) attr.sortColumn = remembered;
    const int found = FindRow(attr.contract.Get());
    if (found >= 0) {
        // PlaceRow replaces the position that TabsChange chose, because on showing the board the
        // saved top row is taken into account.
        PlaceRow(found);
    } else {
        SelectRow(1);
        DrawGrid1->TopRow = 1;
    }
    // An empty block keeps the current contract, as there is no row to read it from.
    if (rows && rowCount > 0) attr.contract.Set(RowContract(rows[DrawGrid1->Row - 1]));
    if (ActiveCell()) LinkToOrderPanel();
    ++rankingSequence;
    SortRows(true);
    DrawGrid1->Invalidate();
    PostSubscriptionUpdate();
}

// Mirrors the fields the constructor takes from the cell's data, so both lists have to be kept in
// step. The top row goes into the attributes instead, where PlaceRow reads it.
void TReport::CaptureViewState() {
    attr.firstRow = DrawGrid1->TopRow;
    data->blockCount = attr.blockCount;
    memcpy(data->blockIds, attr.blockIds, sizeof data->blockIds);
    data->blockShown = attr.blockShown;
    data->columnCount = attr.columnCount;
    memcpy(data->columnIds, attr.columnIds, sizeof data->columnIds);
    data->fixedColumns = attr.fixedColumns;
    data->sortColumn = attr.sortColumn;
}
