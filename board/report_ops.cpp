// The quote board's view operations and popup menu: printing the board in black and white, the subscription list,
// hot-key captions, the order-panel link and toolbar, the menu built and set up at each popup, and deleting the
// current row from a user block.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "analytics/data_center.h"
#include "analytics/options_data_center.h"
#include "board/board_rows.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "core/color_scheme.h"
#include "core/dialog_hold.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/block_menus.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/real_clnt.h"
#include "views/board_services.h"
#include "views/hot_key_captions.h"
#include "views/mv_main.h"
#include "views/view_dialogs.h"
#include "views/view_print.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

// A contract counts only if both its market and its name entry resolve; a failed lookup leaves
// variety null and the answer is false. The range is inclusive, so kinds 110, 111 and 112 pass and
// 113 does not.
bool IsFuturesOption(const STKPTR& p) {
    const TMarketData* market = GetMarket(p.market);
    const NAMEITEM* item = GetNameItem(p);
    const VARIETYINFO* variety = market && item ? market->GetVariety(item) : nullptr;
    return variety && variety->kind >= 110 && variety->kind <= 112;
}

}  // namespace

// The order of the add calls is the order shown in the menu. Item pointers that later code needs
// are kept in fields, so this must run before PopupMenu1Popup or UpdateHotkeyCaptions uses them.
void TReport::BuildPopupMenu() {
    // A null click leaves OnClick unset, as the separators and the submenu's parent need.
    auto add = [this](TMenuItem* parent, const char* caption, std::function<void(TObject*)> click) {
        auto* it = new TMenuItem(this);
        it->SetCaption(caption);
        if (click) it->OnClick = std::move(click);
        parent->Add(it);
        return it;
    };
    // The message is posted, not sent, so the click handler returns before the page window acts on
    // it. PageWindow is asked at the click, not when the menu is built, and this board travels in
    // the LPARAM.
    auto post = [this](UINT message) {
        return [this, message](TObject*) { PostMessageA(PageWindow(), message, 0, reinterpret_cast<LPARAM>(this)); };
    };
    TMenuItem* root = PopupMenu1->GetItems();
    P1 = add(root, "变换画面(&P)", nullptr);
    RPToO1 = add(P1, "期权报价(&O)", post(WM_CELL_SHOW_TBOARD));
    T1 = add(P1, "闪电图(&T)", post(WM_CELL_SHOW_TICK));
    M1 = add(P1, "分时图(&M)", post(WM_CELL_SHOW_TREND));
    KK1 = add(P1, "K线图(&K)", post(WM_CELL_SHOW_KLINE));
    add(P1, "-", nullptr);
    N6 = add(P1, "新闻资讯      F9", post(WM_CELL_SHOW_NEWS));
    add(root, "-", nullptr);
    N1 = add(root, "添加板块      Ctrl+M", [this](TObject* s) { N1Click(s); });
    N3 = add(root, "关闭板块      Ctrl+C", [this](TObject* s) { N3Click(s); });
    N12 = add(root, "板块设置(&B)", [](TObject*) {
        if (QuoteBoardServices* services = GetQuoteBoardServices()) services->EditBlocks();
    });
    add(root, "-", nullptr);
    // No click handler is given here, because PopupMenu1Popup hands the item to FillUserBlockItems
    // at each popup, with a callback that adds the current row to the chosen block.
    A1 = add(root, "加入自选      Ctrl+Z", nullptr);
    N8 = add(root, "加入预警(&A)", [this](TObject* s) { N8Click(s); });
    N9 = add(root, "删除(&D)", [this](TObject* s) { N9Click(s); });
    H1 = add(root, "隐藏(&H)", [this](TObject* s) { H1Click(s); });
    W1 = add(root, "取消隐藏(&W)", [this](TObject* s) { W1Click(s); });
    add(root, "-", nullptr);
    N10 = add(root, "编辑栏目(&E)", [this](TObject* s) { N10Click(s); });
    // Only switching the link off clears the linked menu check through the services. The item's
    // own check mark is refreshed from linked at the next popup.
    NSync = add(root, "联动(&S)", [this](TObject*) {
        linked = linked ? 0 : 1;
        if (!linked)
            if (QuoteBoardServices* services = GetQuoteBoardServices()) services->ClearLinkedMenuCheck();
    });
    NSync->SetVisible(false);
    N11 = add(root, "打印(&P)", [this](TObject*) { PrintView(); });
    add(root, "-", nullptr);
    // The display options dialog comes with the main commands' dialogs; until then the item does nothing.
    O1 = add(root, "属性(&O)", [this](TObject* s) { O1Click(s); });
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
}

// Brings the items in line with the board's present state just before the menu appears. Without a
// block, the delete, hide and unhide items are all hidden.
void TReport::PopupMenu1Popup(TObject*) {
    FillUserBlockItems(A1, this, [this](int blockId) { AddCurrentRowToBlock(blockId); });
    // The last remaining tab cannot be closed from the menu.
    N3->SetEnabled(tabCount > 1);
    // The same kind test opens N9Click, so a change to one must be made in both.
    N9->SetVisible(block && block->kind > kBlockList);
    H1->SetVisible(block && block->kind < kBlockUser);
    W1->SetVisible(block && block->kind < kBlockUser);
    NSync->SetChecked(linked != 0);
}

void TReport::UpdateHotkeyCaptions() {
    const HotKeyCaption captions[] = {
        {N6, "新闻资讯      %s", kCmdNews},
        {N1, "添加板块      %s", kCmdAddBlock},
        {N3, "关闭板块      %s", kCmdCloseBlock},
        {A1, "加入自选      %s", kCmdAddToUserBlock},
        {N8, "加入预警      %s", kCmdAlarmList, "加入预警(&A)"},
    };
    // The array holds the item pointers themselves, so BuildPopupMenu must have created them
    // first.
    SetHotKeyCaptions(captions);
}

void TReport::SyncMainToolbar() {
    TChildView::SyncMainToolbar();
    if (QuoteBoardServices* services = GetQuoteBoardServices()) services->PressReportButton();
}

void TReport::ApplyDisplayProperty() {
    attr.LoadProperty();
}

// Collects in two passes: first the rows in view, then the underlyings of futures options found
// anywhere on the board. Entries are appended, so what other views put in the list stays.
void TReport::CollectStocks(EArray<STKMS>* list) {
    if (!list) return;
    // While another cell is zoomed, this board contributes nothing.
    if (owner && owner->ZoomedCell && owner->ZoomedCell != this) return;
    // Skips contracts without market rights and those already listed, including entries that were
    // there before this call.
    auto append = [list](const STKPTR& p) {
        if (!HasMarketRight(p.market, p.variety)) return;
        const STKMS entry(p);
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetAt(i) == entry) return;
        list->Add(entry);
    };
    if (rows) {
        const int top = DrawGrid1->TopRow;
        // Grid row r shows rows[r - 1], since row 0 is the title. With top 1, 20 visible rows and
        // 50 in all, last is 21, so rows[0] to rows[20] are taken, one beyond the visible count.
        const int last = std::min(top + VisibleRows(), rowCount);
        // The limit of 256 counts entries already in the list and holds for this pass only; the
        // underlyings below are added without it.
        for (int r = top; r >= 1 && r <= last && list->GetCount() < 256; ++r) append(RowContract(rows[r - 1]));
    }
    auto* options = static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter));
    if (!options || !rows) return;
    // Each underlying once, in the order of its packed reference taken as a signed number.
    std::vector<STKPTR> underlyings;
    // Goes through all rows, so an underlying is collected even while its option is scrolled out
    // of view.
    for (int i = 0; i < rowCount; ++i) {
        const STKPTR p = RowContract(rows[i]);
        if (!IsFuturesOption(p)) continue;
        const NAMEITEM* u = options->GetUnderlyingNameItem(p);
        if (!u) continue;
        const STKPTR up(u->market, u->variety, u->ownIndex);
        if (std::none_of(underlyings.begin(), underlyings.end(), [&](const STKPTR& q) { return q == up; }))
            underlyings.push_back(up);
    }
    std::sort(underlyings.begin(), underlyings.end(),
              [](const STKPTR& a, const STKPTR& b) { return int32_t(a.ToInt()) < int32_t(b.ToInt()); });
    // append checks rights and duplicates again, so an underlying that is itself a visible row is
    // not listed twice.
    for (const STKPTR& p : underlyings) append(p);
}

void TReport::N8Click(TObject*) {
    AlarmEditor* alarms = GetAlarmEditor();
    if (!alarms || !alarms->EngineExists() || !rows) return;
    // Turns the grid row into an index: with one fixed row, grid row 3 is rows[2], and the title
    // row gives -1, which is rejected below.
    const int r = DrawGrid1->Row - DrawGrid1->FixedRows;
    if (r < 0 || r >= rowCount) return;
    const STKPTR contract = RowContract(rows[r]);
    if (!GetNameItem(contract)) return;
    bool added;
    {
        // The hold has a block of its own, so it ends once the dialog returns and before the
        // update is posted.
        DialogHold hold;
        added = alarms->AddNewAlarm(this, contract, nullptr);
    }
    if (added)
        if (ViewServices* services = GetViewServices())
            PostMessageA(services->MainWindow(), WM_UPDATE_SUBSCRIPTION, 0, 0);
}

void TReport::O1Click(TObject*) {
    // The view is repainted whatever the dialog's outcome, provided its window exists by then.
    RunDisplayOptions(this, attr.contract.Get(), 1, uint32_t(attr.kind));
    if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, FALSE);
}

// Removes the row from the block's members and from the shown rows, which are separate arrays that
// may be in different order. Even if no row is current, rankingSequence advances and the grid is
// redrawn.
void TReport::N9Click(TObject*) {
    if (!block || block->kind <= kBlockList || !rows) return;
    const int r = DrawGrid1->Row - DrawGrid1->FixedRows;
    if (r >= 0 && r < rowCount) {
        // A copy is needed, because the memmove below overwrites rows[r] while the removed
        // position is still used afterwards.
        const BLKSTKPTR removed = rows[r];
        if (block->members) {
            for (int i = 0; i < block->memberCount; ++i) {
                if (!RowIs(block->members[i], RowContract(removed))) continue;
                // Closes the gap over overlapping memory: with 5 members and i at 2, the last 2
                // move down.
                memmove(&block->members[i], &block->members[i + 1],
                        sizeof block->members[0] * size_t(block->memberCount - i - 1));
                --block->memberCount;
                // Member positions must again run from 0 without a gap before the group is saved.
                for (int k = 0; k < block->memberCount; ++k) block->members[k].position = int16_t(k);
                BlockSaveUserGroup();
                break;
            }
        }
        memmove(&rows[r], &rows[r + 1], sizeof rows[0] * size_t(rowCount - r - 1));
        --rowCount;
        RowsChanged();
        // Rows may be sorted, so their positions need not follow their index. Only those behind
        // the removed one drop: taking position 2 out of 0 to 3 turns 3 into 2.
        for (int i = 0; i < rowCount; ++i)
            if (rows[i].position > removed.position) --rows[i].position;
        // At least two grid rows remain, the title and one blank row, even when the board is
        // empty.
        DrawGrid1->RowCount = std::max(rowCount + 1, 2);
        if (rowCount > 0) {
            // r is the old zero-based index, so as a grid row it names the row above: deleting
            // grid row 5 selects row 4. Deleting the first row selects row 1.
            SelectRow(std::max(r, 1));
            // Must follow SelectRow, because it reads the newly selected grid row.
            attr.contract.Set(RowContract(rows[DrawGrid1->Row - 1]));
            if (ActiveCell()) LinkToOrderPanel();
            UpdateVertScrollBar();
            UpdateHorzScrollBar();
            PostSubscriptionUpdate();
        }
    }
    ++rankingSequence;
    DrawGrid1->Invalidate();
}

void TReport::PrintView() {
    PrintViewWithDialog(this);
}
