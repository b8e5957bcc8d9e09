// The option T-board's popup menu and its commands (the cell's other views, user blocks, a price alarm, the display
// options, the link and printing), the hot-key captions and the main window's operations of the active cell.
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/msg_draw_grid.h"
#include "core/dialog_hold.h"
#include "core/hot_keys.h"
#include "core/string_helpers.h"
#include "core/window_messages.h"
#include "marketdata/block_menus.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "options/tboard_view.h"
#include "views/board_services.h"
#include "views/hot_key_captions.h"
#include "views/view_dialogs.h"
#include "views/view_print.h"
#include "views/view_services.h"
#include "win32/win32.h"

// Builds the popup menu once and carries out its commands on the view's current contract,
// attr.contract. Switching to another view is posted to the page window as a message, while
// blocks, alarms, options and printing are handled directly. N6, A1, N8 and NSync are kept as
// fields because their captions, submenu or check mark are updated later.
void TReportTStl::BuildPopupMenu() {
    // A null click leaves the item without a handler, as for submenu parents and the "-"
    // separators. The view owns the items and frees them with itself.
    auto add = [this](TMenuItem* parent, const char* caption, std::function<void(TObject*)> click) {
        auto* it = new TMenuItem(this);
        it->SetCaption(caption);
        if (click) it->OnClick = std::move(click);
        parent->Add(it);
        return it;
    };
    // Posting lets the click handler return before the page acts on the message. The page window
    // is looked up at the click, not when the menu is built.
    auto post = [this](UINT message) {
        return [this, message](TObject*) { PostMessageA(PageWindow(), message, 0, reinterpret_cast<LPARAM>(this)); };
    };
    TMenuItem* root = PopupMenu1->GetItems();
    TMenuItem* P1 = add(root, "变换画面(&P)", nullptr);
    add(P1, "报价画面(&P)", post(WM_CELL_SHOW_BOARD));
    add(P1, "闪电图(&T)", post(WM_CELL_SHOW_TICK));
    add(P1, "分时图(&M)", post(WM_CELL_SHOW_TREND));
    add(P1, "K线图(&K)", post(WM_CELL_SHOW_KLINE));
    add(P1, "-", nullptr);
    N6 = add(P1, "新闻资讯      F9", post(WM_CELL_SHOW_NEWS));
    add(root, "-", nullptr);
    // No handler of its own: its block items are filled in each time the menu opens.
    A1 = add(root, "加入自选      Ctrl+Z", nullptr);
    N8 = add(root, "加入预警(&A)", [this](TObject* s) { N8Click(s); });
    add(root, "-", nullptr);
    N10 = add(root, "编辑栏目(&E)", [this](TObject* s) { N10Click(s); });
    NSync = add(root, "联动(&S)", [this](TObject* s) { NSyncClick(s); });
    NSync->SetVisible(false);
    add(root, "打印(&P)", [this](TObject*) { PrintView(); });
    add(root, "-", nullptr);
    add(root, "属性(&O)", [this](TObject* s) { O1Click(s); });
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
}

// Runs before the menu shows, so new or renamed blocks and the current link state appear.
void TReportTStl::PopupMenu1Popup(TObject*) {
    FillUserBlockItems(A1, this, [this](int blockId) { AddToBlock(blockId); });
    NSync->SetChecked(linked != 0);
}

// Adds the contract to a user block unless it is there already or the block is full. The views are
// notified in those cases too; only an unknown block or one without a member array ends early.
void TReportTStl::AddToBlock(int blockId) {
    BlockRecord* block = BlockFindById(int16_t(blockId));
    if (!block || !block->members) return;
    const STKPTR contract = attr.contract.Get();
    bool member = false;
    // Market and index identify a member; the variety is not compared.
    for (int i = 0; i < block->memberCount && !member; ++i)
        member = block->members[i].market == contract.market && block->members[i].index == contract.index;
    if (!member && block->memberCount < kMaxBlockMembers) {
        BLKSTKPTR added{};
        added.market = contract.market;
        added.variety = contract.variety;
        added.index = int16_t(contract.index);
        // Taken before the count goes up: with 5 members the new one gets position 5 and the count
        // becomes 6.
        added.position = int16_t(block->memberCount);
        block->members[block->memberCount++] = added;
        BlockSaveUserGroup();
    }
    if (QuoteBoardServices* services = GetQuoteBoardServices())
        services->NotifyViews(ViewCommand::BlocksChanged, contract, blockId, 0);
}

void TReportTStl::N8Click(TObject*) {
    AlarmEditor* editor = GetAlarmEditor();
    if (!editor || !editor->EngineExists()) return;
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    if (!item) return;
    const TMarketData* market = GetMarket(contract.market);
    char text[64];
    // An option is labelled by its code alone, other contracts as name(code).
    if (market && market->IsOptionVariety(item->variety))
        snprintf(text, sizeof text, "%s", item->code);
    else
        snprintf(text, sizeof text, "%s(%s)", item->name, item->code);
    AnsiString label(text);
    // A single ampersand in a caption would otherwise be shown as an underlined shortcut letter.
    EscapeAmpersands(label);
    bool added;
    {
        DialogHold hold;
        added = editor->AddNewAlarm(this, contract, label.c_str());
    }
    // A new alarm changes what has to be subscribed; a cancelled dialog does not.
    if (added) RequestSubscriptionUpdate();
}

void TReportTStl::O1Click(TObject*) {
    RunDisplayOptions(this, attr.contract.Get(), 1, uint32_t(attr.kind));
    // Repaints whatever the dialog's outcome, without creating a window just for that.
    if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, FALSE);
}

void TReportTStl::NSyncClick(TObject*) {
    const bool was = linked != 0;
    linked = was ? 0 : 1;
    // Only switching the link off clears the menu check elsewhere.
    if (was)
        if (QuoteBoardServices* services = GetQuoteBoardServices()) services->ClearLinkedMenuCheck();
}

void TReportTStl::UpdateHotkeyCaptions() {
    // The %s stands for the key text of the command. N8 also carries a plain caption, the one
    // BuildPopupMenu gives it.
    const HotKeyCaption captions[] = {
        {N6, "新闻资讯      %s", kCmdNews},
        {A1, "加入自选      %s", kCmdAddToUserBlock},
        {N8, "加入预警      %s", kCmdAlarmList, "加入预警(&A)"},
    };
    SetHotKeyCaptions(captions);
}

void TReportTStl::SyncMainToolbar() {
    // The base class goes first, then the report button is pressed on top of its state.
    TChildView::SyncMainToolbar();
    if (QuoteBoardServices* services = GetQuoteBoardServices()) services->PressReportButton();
}

void TReportTStl::PrintView() {
    PrintViewWithDialog(this);
}

void TReportTStl::ReloadProperty() {
    attr.LoadProperty();
}
