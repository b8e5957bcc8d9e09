// The block items of the main menu: a block shown on a quote board of the page, and a contract of the block tree
// shown on a linked trend chart.
#include "commands/command_frame.h"
#include "commands/commands.h"
#include "commands/view_handover.h"
#include "core/window_messages.h"
#include "marketdata/blocks.h"
#include "views/shell_page.h"
#include "views/view_attr.h"
#include "win32/winuser.h"

// Turns a chosen block or contract into a change of the views on the current page. ShowMenuBlock
// and ShowTreeContract look for a suitable existing cell first and create a view in the active
// cell only when there is none, while ShowChosenContract leaves that choice to ShowInLinkedView.
// The request travels as a VIEW_ATTR_15 that is initialised for its view kind before the contract
// or block is filled in.
const char* const kTooManyBlockTabsText = "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ";

void Commands::ShowMenuBlock(int blockId) {
    ShellPage* page = frame_.Page();
    if (!page || blockId < 0) return;
    const int cell = page->FindView(ViewKind::QuoteBoard, true);
    if (cell >= 0) {
        page->ActivateCell(cell);
        TMultiViewChild* board = page->CellView(cell);
        // A refusal by the board is reported as the tab limit; a cell without a view is passed
        // over silently.
        if (board && !TellView(board, ViewCommand::ShowBlockTab, blockId))
            MessageBoxA(frame_.Handle(), kTooManyBlockTabsText, "提示", MB_OK | MB_ICONINFORMATION);
        return;
    }
    VIEW_ATTR_15 attr;
    InitViewAttr(ViewKind::QuoteBoard, attr);
    attr.blockCount = 1;
    attr.blockIds[0] = uint16_t(blockId);
    attr.blockShown = 0;
    // The record is a local passed by address, so it is valid only until this function returns.
    page->CreateBlockViewInActiveCell(reinterpret_cast<LPARAM>(&attr));
}

void Commands::ShowChosenContract(const STKPTR& contract, bool trendFirst) {
    VIEW_ATTR_15 attr;
    if (!InitViewAttr(trendFirst ? ViewKind::Trend : ViewKind::KLine, attr)) return;
    attr.contract.Set(contract);
    attr.blockShown = BlockFindByInstrument(contract);
    ShowInLinkedView(frame_, attr);
}

void Commands::ShowTreeContract(const STKPTR& contract) {
    ShellPage* page = frame_.Page();
    if (!page) return;
    VIEW_ATTR_15 attr;
    InitViewAttr(ViewKind::Trend, attr);
    attr.contract.Set(contract);
    attr.blockShown = BlockFindByInstrument(contract);
    const LPARAM record = reinterpret_cast<LPARAM>(&attr);
    // Sent before the search below, so the contract is broadcast even when no linked trend chart
    // exists.
    page->BroadcastStock(record, page->HasZoomedCell());
    const int linked = page->FindView(ViewKind::Trend, false);
    if (linked >= 0) {
        page->ActivateCell(linked);
        // When another cell is zoomed, the linked chart would stay hidden behind it, so a zoom
        // message for its view is posted.
        const int zoomed = page->ZoomedCell();
        if (zoomed >= 0 && zoomed != linked && page->Window())
            if (TMultiViewChild* view = page->CellView(linked))
                PostMessageA(page->Window(), WM_CELL_ZOOM, 0, reinterpret_cast<LPARAM>(view));
        // The call is a toggle, so it is made only when the chart's state differs from the
        // setting.
        if (page->TrendShowsTicks(linked) != frame_.TickFirst()) page->ToggleTrendTicks(linked);
        return;
    }
    const int made = page->CreateViewInActiveCell(record);
    // A negative index means no view was made; a new chart is toggled only to turn ticks off.
    if (made >= 0 && !frame_.TickFirst() && page->TrendShowsTicks(made)) page->ToggleTrendTicks(made);
}
