// The main window's commands by entry number: the exchange boards (codes 16 to 27, 22 to 27 ranked by change), the
// ranking boards (52 to 57), the quote board's block tabs (63 and 64) and adding the current contract to a user
// block (65); the charts' and views' commands are in view_commands.cpp.
#include "commands/commands.h"

#include "board/block_picker.h"
#include "board/inte_sort.h"
#include "commands/command_frame.h"
#include "commands/view_handover.h"
#include "core/hot_keys.h"
#include "core/window_messages.h"
#include "marketdata/blocks.h"
#include "trading/trade_area.h"
#include "views/mv_child.h"
#include "views/shell_page.h"
#include "views/view_attr.h"
#include "win32/winuser.h"

namespace {

constexpr int kChangeColumn = 11;  // 幅度%

// Answers -1 when there is no page, so a caller needs only one test for a negative cell.
int ActiveCell(CommandFrame& frame) {
    ShellPage* page = frame.Page();
    return page ? page->ActiveCell() : -1;
}

// A negative cell gives null before the page is asked, so the results of ActiveCell, FindView and
// CreateViewInActiveCell can be passed in untested.
TMultiViewChild* ViewOf(CommandFrame& frame, int cell) {
    ShellPage* page = frame.Page();
    return cell >= 0 && page ? page->CellView(cell) : nullptr;
}

// A zoomed page keeps the chosen cell in front.
void ZoomRule(CommandFrame& frame, int cell) {
    // The page is used here without a null test, so callers must have established that there is
    // one. The zoom message is posted, not sent: it is handled once the message loop runs again,
    // after the command's own work on the cell.
    ShellPage* page = frame.Page();
    const int zoomed = page->ZoomedCell();
    if (zoomed < 0 || zoomed == cell) return;
    if (TMultiViewChild* view = ViewOf(frame, cell))
        PostMessageA(page->Window(), WM_CELL_ZOOM, 0, reinterpret_cast<LPARAM>(view));
}

// Needs a page, which Execute checks before calling. A ranking board already on the page is
// activated and told the block; otherwise a new one is made in the active cell.
void ShowRankingBoard(CommandFrame& frame, int blockId) {
    ShellPage* page = frame.Page();
    VIEW_ATTR_15 attr;
    // Filled in before the search because both paths use it: a found board is handed attr.contract
    // with the block, and a new board is built from the whole structure.
    InitViewAttr(ViewKind::RankBoard, attr);
    attr.blockCount = 1;
    attr.blockIds[0] = uint16_t(blockId);
    const int linked = page->FindView(ViewKind::RankBoard, false);
    if (linked >= 0) {
        page->ActivateCell(linked);
        page->ViewCommand(linked, ViewCommand::ShowContract, attr.contract.Get(), blockId, 0);
        ZoomRule(frame, linked);
        return;
    }
    page->CreateViewInActiveCell(reinterpret_cast<LPARAM>(&attr));
}

void AddToUserBlock(CommandFrame& frame, int cell) {
    TMultiViewChild* view = ViewOf(frame, cell);
    if (!view) return;
    // The picker runs modally, so the view fetched before it must be looked up again afterwards. A
    // negative answer means that no block was picked, and nothing is added.
    const int id = PickUserBlock(frame.DialogOwner(), "加入自选板块");
    if (id < 0) return;
    // The picker's loop may have run a cell message that closed or replaced the view.
    if (ActiveCell(frame) != cell || ViewOf(frame, cell) != view) return;
    TellView(view, ViewCommand::AddToUserBlock, id);
}

}  // namespace

// Works in three steps: the active cell if it is a quote board, else a board found on the page,
// else a new one. The first two meet at the end, where the block is sent as a command. A new board
// returns early because its attributes already carry the block.
TMultiViewChild* ShowQuoteBoard(CommandFrame& frame, int blockId) {
    ShellPage* page = frame.Page();
    if (!page) return nullptr;
    int cell = ActiveCell(frame);
    if (cell < 0 || page->CellViewKind(cell) != ViewKind::QuoteBoard) {
        cell = page->FindView(ViewKind::QuoteBoard, true);
        if (cell >= 0) {
            page->ActivateCell(cell);
            ZoomRule(frame, cell);
        } else {
            VIEW_ATTR_15 attr;
            InitViewAttr(ViewKind::QuoteBoard, attr);
            if (blockId != -1) {
                bool listed = false;
                // The block joins the default tabs only when it is not among them. With tabs {3,
                // 5}, block 7 gives {3, 5, 7} and block 5 leaves the list alone; either way the
                // wanted block becomes the one shown.
                for (int i = 0; i < attr.blockCount; ++i) listed |= attr.blockIds[i] == blockId;
                if (!listed) {
                    // A full list gives up its last tab: the count drops to kMaxTabBlocks - 1, the
                    // next line writes the new id at that index and the count is back at
                    // kMaxTabBlocks. Without this the write would go past the last permitted tab.
                    if (attr.blockCount >= kMaxTabBlocks) attr.blockCount = kMaxTabBlocks - 1;
                    attr.blockIds[attr.blockCount++] = uint16_t(blockId);
                }
                attr.blockShown = blockId;
            }
            // The attributes are passed as the address of a local variable, which is valid only
            // until this function returns.
            return ViewOf(frame, page->CreateViewInActiveCell(reinterpret_cast<LPARAM>(&attr)));
        }
    }
    TMultiViewChild* view = ViewOf(frame, cell);
    if (blockId != -1) TellView(view, ViewCommand::ShowBlockTab, blockId);
    return view;
}

TMultiViewChild* Commands::ShowQuoteBoard(int blockId) {
    // The leading :: is needed: inside the class the plain name finds the member, which takes one
    // argument, and not the free function.
    return ::ShowQuoteBoard(frame_, blockId);
}

void Commands::SwitchChartPeriod(int period) {
    ::SwitchChartPeriod(frame_, period);
}

void Commands::OpenCycleOrderDialog() {
    ::OpenCycleOrderDialog(frame_);
}

TMultiViewChild* Commands::ActiveView() {
    return ActiveCellOf(frame_);
}

bool Commands::RunViewCommand(int code) {
    return RunViewHotkey(frame_, code);
}

void Commands::Execute(int code) {
    CommandFrame& frame = frame_;
    // This page test also serves the helpers below, which use frame.Page() without testing it
    // again.
    if (code < kCmdTickChart || code > kHotKeyCount || !frame.Page()) return;
    const int cell = ActiveCell(frame);
    // Without an active cell the kind is Blank, so the cases that ask for a particular kind of
    // view do nothing.
    const ViewKind kind = cell >= 0 ? frame.Page()->CellViewKind(cell) : ViewKind::Blank;
    // Two runs of six codes share the categories. Code 24 gives (24 - 16) % 6 = 2, the same
    // category as code 18, but lies in the ranked half and so also gets the sort message.
    if (code >= kCmdShABoard && code <= kCmdSzBondRise) {
        // The board and ranking commands name the exchange categories in the ranking board's order.
        const int id = TInteSort::CategoryBlock((code - kCmdShABoard) % 6);
        if (id < 0) return;
        TMultiViewChild* board = ::ShowQuoteBoard(frame, id);
        // The sort is posted after ShowQuoteBoard has dealt with the block, so it applies to the
        // board in its new state. HandleAllocated is asked first because GetHandle would otherwise
        // create the window.
        if (board && code >= kCmdShARise && board->HandleAllocated())
            PostMessageA(board->GetHandle(), WM_BOARD_SORT, kChangeColumn, 0);
        return;
    }
    if (code >= kCmdShARanking && code <= kCmdSzBondRanking) {
        // A single run of six, so the offset is the category itself: code 54 gives 2.
        const int id = TInteSort::CategoryBlock(code - kCmdShARanking);
        if (id >= 0) ShowRankingBoard(frame, id);
        return;
    }
    switch (code) {
        case kCmdAddBlock:
        case kCmdCloseBlock:
            if (kind != ViewKind::QuoteBoard) return;
            TellView(ViewOf(frame, cell), code == kCmdAddBlock ? ViewCommand::AddBlockTab : ViewCommand::CloseBlockTab);
            return;
        case kCmdTradeArea:
            frame.ToggleTradeArea();
            frame.ClickKeyboardOrderPanel();
            return;
        case kCmdReload:
            ReloadChart();
            return;
        case kCmdCyclePage:
        case kCmdCyclePageBack:
            frame.CyclePage();
            return;
        case kCmdExit:
            frame.ExitProgram();
            return;
        case kCmdAlarmList:
            frame.ShowAlarmList();
            return;
        case kCmdQuoteCycling:
            frame.RunQuoteCycling();
            return;
        case kCmdTradingProgram:
            // The first program with the broker library bound, else the second.
            frame.RunTradingProgram(trade_.Bound() ? 1 : 2);
            return;
        case kCmdAddToUserBlock:
            if (kind == ViewKind::QuoteBoard || kind == ViewKind::Trend || kind == ViewKind::KLine)
                AddToUserBlock(frame, cell);
            return;
        default:
            // Codes without a case go to the view commands; whether one of them took the code is
            // not passed on.
            RunViewCommand(code);
            return;
    }
}
