// The commands on the page's charts and views: periods, the charts' side pages and indicator stepping, the leading
// indices, the view switch, the user's block, zoom, the period cycle, news, F10, the hidden information views,
// closing a cell, the charts' menu commands and the minute trend.
#include "commands/commands.h"

#include <cstring>

#include "charts/cycle_order_dlg.h"
#include "core/config_manager.h"
#include "core/cycle_order.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "commands/command_frame.h"
#include "commands/view_handover.h"
#include "marketdata/blocks.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "views/contract_step_list.h"
#include "views/mv_child.h"
#include "views/mv_cmd_box.h"
#include "views/mv_main.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// The period of each of the commands 1 to 15 (kCmdTickChart to kCmdAnyDaysChart).
constexpr int kPeriodOfCommand[16] = {-1, 0, 1, 2, 4, 5, 6, 7, 13, 14, 8, 9, 10, 11, 3, 12};

// Blank stands for a missing cell, so callers can compare the kind without a null test of their
// own. CyclePeriod and ShowF10 count on it: a null cell fails their kind test before it is used.
ViewKind KindOf(const TMultiViewChild* cell) {
    return cell ? cell->Kind() : ViewKind::Blank;
}

// Both flags raised around a modal dialog of the frame.
template <class F>
void Modal(F run) {
    // The old values are put back, not zero, so a dialog opened while the flags were already
    // raised does not clear them for the outer one.
    const uint8_t blocked = HotKeysBlocked, modal = ModalDialogActive;
    HotKeysBlocked = 1;
    ModalDialogActive = 1;
    run();
    HotKeysBlocked = blocked;
    ModalDialogActive = modal;
}

void CyclePeriod(CommandFrame& frame, TMultiViewChild* cell, bool forward) {
    const ViewKind kind = KindOf(cell);
    if (kind != ViewKind::KLine && kind != ViewKind::Trend) return;
    const bool minuteTrend = kind == ViewKind::Trend && !cell->ShowsTickChart();
    // The minute trend has no place in the cycle and counts as -1, for which NextCyclePeriod gives
    // the first period ticked in either direction. The tick chart is period 0, and a candlestick
    // chart brings its own period.
    const int current = minuteTrend ? -1 : kind == ViewKind::Trend ? 0 : int(cell->attr.period);
    const int period = NextCyclePeriod(current, forward);
    // A negative period means that no period is ticked in the cycle. The user is told and gets the
    // dialog to set one; the chart stays as it is until the key is pressed again.
    if (period < 0) {
        MessageBoxA(frame.Handle(), "请先设定周期循环次序。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        OpenCycleOrderDialog(frame);
        return;
    }
    SwitchChartPeriod(frame, period);
}

// F3 and F4: the trend chart of a leading index.
void ShowLeadingIndex(CommandFrame& frame, int marketId, const char* code) {
    // 255 is the answer for an unknown market. It must not go on to FindInstrument, so a missing
    // market and a missing contract both end in the same silent return.
    const uint8_t market = FindMarketByCode(marketId);
    const NAMEITEM* item = market != 255 ? FindInstrument(code, market) : nullptr;
    if (!item) return;
    VIEW_ATTR_15 attrs;
    InitViewAttr(ViewKind::Trend, attrs);
    const STKPTR contract(item);
    attrs.contract.Set(contract);
    attrs.blockShown = BlockFindByInstrument(contract);
    ShowInLinkedView(frame, attrs);
}

// The cell's contract in a chart of the target kind, as the cell last showed one; the view shown.
TMultiViewChild* ShowChartOf(CommandFrame& frame, TMultiViewChild* cell, ViewKind target) {
    // The newest matching history entry supplies the chart's settings, and the cell then supplies
    // the contract, block and step list. The cell must not be null. Without an entry the view
    // starts from the defaults of its kind.
    VIEW_ATTR_15 attrs;
    bool remembered = false;
    if (cell->history)
        for (int i = cell->history->GetCount() - 1; i >= 0 && !remembered; --i)
            if (cell->history->GetItems()[i].kind == target) {
                attrs = cell->history->GetItems()[i];
                remembered = true;
            }
    if (!remembered) InitViewAttr(target, attrs);
    // The remembered entry's own list stays with the history; the new view takes the cell's.
    attrs.SetStepList(0, 0);
    // Set after the entry is copied, as that entry may hold the contract of an earlier visit.
    attrs.contract = cell->attr.contract;
    attrs.blockShown = cell->attr.blockShown;
    TakeStepListOf(*cell, attrs);
    TMultiViewMain* page = frame.PageView();
    // Must be found out before ShowOrCreateView: afterwards a view of this kind may exist in any
    // case, and ApplyTickChartRule could not tell a reused chart from a new one.
    const bool reused = page && page->FindView(target, false) != nullptr;
    TMultiViewChild* shown = ShowOrCreateView(frame, target, false, attrs, true);
    if (target == ViewKind::Trend) ApplyTickChartRule(frame, shown, reused);
    return shown;
}

// F5: between the board, the trend chart and the candlestick chart.
void SwitchView(CommandFrame& frame, TMultiViewChild* cell) {
    // Kinds not named below, such as the news or the ranking board, are left as they are.
    const ViewKind kind = KindOf(cell);
    if (kind == ViewKind::KLine || kind == ViewKind::F10Text || kind == ViewKind::QuoteBoard)
        ShowChartOf(frame, cell, ViewKind::Trend);
    else if (kind == ViewKind::Trend)
        ShowChartOf(frame, cell, ViewKind::KLine);
}

// F6: the first user block, made as "我的板块" when the user has none.
void ShowUserBlock(CommandFrame& frame) {
    // Stays -1 when there is no user block and none can be made, because the table is full, the
    // user group is missing or the allocation fails. ShowQuoteBoard is called with it all the
    // same.
    int id = -1;
    for (int i = 0; i < BlockCount && id < 0; ++i)
        if (Blocks[i].kind == 5 && Blocks[i].inUse) id = Blocks[i].blockId;
    if (id < 0 && BlockCount < kMaxBlocks) {
        BlockGroupRecord* group = BlockFindUserGroup();
        BlockRecord* block = group ? BlockAllocate() : nullptr;
        if (block) {
            CopyBlockName(block->name, "我的板块");
            block->kind = 5;
            block->memberCount = 0;
            block->groupId = group->groupId;
            // The count before the increment is both the block's position and its slot in the
            // group: in an empty group the block gets position 0 and blockIds[0], and the count
            // becomes 1.
            block->position = group->blockCount;
            group->blockIds[group->blockCount++] = block->blockId;
            // Saved once the block and the group refer to each other, and before the menu is
            // rebuilt to show the new block.
            BlockSaveUserGroup();
            frame.RebuildUserBlockMenu();
            id = block->blockId;
        }
    }
    ShowQuoteBoard(frame, id);
}

// F7: the active cell's own strip button zooms or restores it.
void ZoomActiveCell(TMultiViewChild* cell) {
    // A click at (0, 0) is posted to the button, so the zoom follows the same path as the mouse
    // and takes place after this command has returned.
    if (cell && cell->cmdBox && cell->cmdBox->hwnd) PostMessageA(cell->cmdBox->hwnd, WM_LBUTTONDOWN, 0, 0);
}

// F9: the news view.
void ShowNews(CommandFrame& frame, TMultiViewChild* cell) {
    TMultiViewMain* page = frame.PageView();
    if (!page) return;
    // An existing news view is activated and zoomed; otherwise one is created at the node of the
    // active cell. With neither a news view nor an active cell, nothing is opened.
    if (KindOf(cell) != ViewKind::News) {
        if (TMultiViewChild* news = page->FindView(ViewKind::News, true)) {
            page->SetActiveCell(news);
            ZoomToCell(*page, news);
        } else if (cell) {
            VIEW_ATTR_15 attrs;
            InitViewAttr(ViewKind::News, attrs);
            attrs.blockShown = cell->attr.blockShown;
            page->CreateView(cell->node, attrs, true, 1, true);
        }
    }
    // An open article goes back to the list, which takes the keys.
    TellView(page->FindView(ViewKind::News, true), ViewCommand::BackToNewsList);
}

// F10: the contract's F10 text, or its external document for the markets listed in the settings.
void ShowF10(CommandFrame& frame, TMultiViewChild* cell) {
    const ViewKind kind = KindOf(cell);
    if (kind != ViewKind::Trend && kind != ViewKind::KLine && kind != ViewKind::QuoteBoard &&
        kind != ViewKind::RankBoard && kind != ViewKind::OptionTBoard)
        return;
    STKPTR contract = cell->attr.contract.Get();
    if (kind == ViewKind::RankBoard) {
        // The selected row of the ranking board's current cell.
        const int32_t selected = TellView(cell, ViewCommand::SelectedContract);
        if (selected == -1) return;
        contract = STKPTR(uint32_t(selected));
    }
    const NAMEITEM* item = GetNameItem(contract);
    // An unknown contract leaves market null and so skips the external document; the F10 text view
    // is used instead.
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (market &&
        ConfigureMgr::Instance()->IntListContains(CFG_USERSETTING, "MktID", "MarketId", "", market->marketId, ",")) {
        char path[1024] = {};
        GetPrivateProfileStringA("F10PATH", item->code, "", path, sizeof path, "..\\cfg\\CustomColumn.ini");
        // Cuts the path to at most 128 bytes without splitting a double-byte character, which
        // would leave half a character at the end.
        path[GbkPrefixLength(path, 128)] = '\0';
        // ShellExecute reports success by a value above 32. With no entry for the code the path is
        // empty, the call is skipped and the user sees the message.
        const bool opened = path[0] && reinterpret_cast<intptr_t>(ShellExecuteA(frame.Handle(), "open", path, nullptr,
                                                                                nullptr, SW_SHOWDEFAULT)) > 32;
        if (!opened) MessageBoxA(frame.Handle(), "无可显示内容。", "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    VIEW_ATTR_15 attrs;
    InitViewAttr(ViewKind::F10Text, attrs);
    attrs.contract.Set(contract);
    // On the ranking board the contract comes from the selected row and not from the cell, so the
    // cell's step list is not taken along.
    if (kind != ViewKind::RankBoard) TakeStepListOf(*cell, attrs);
    // Kept for the case where no view is shown: a list taken above may then have no user, and it
    // is released when its RefCount is 0.
    const uint32_t list = attrs.StepListId();
    TMultiViewChild* shown = ShowOrCreateView(frame, ViewKind::F10Text, false, attrs, true);
    if (const ContractStepList* l = list && !shown ? FindContractStepList(list) : nullptr)
        if (l->RefCount == 0) ReleaseStepList(list);
}

// The hidden information views of blocks 0 and 2.
void ShowExchangeInfo(CommandFrame& frame, int blockId) {
    TMultiViewMain* page = frame.PageView();
    if (!page) return;
    VIEW_ATTR_15 attrs;
    InitViewAttr(ViewKind::ExchangeInfo, attrs);
    attrs.blockShown = blockId;
    if (TMultiViewChild* found = page->FindView(ViewKind::ExchangeInfo, true)) {
        page->SetActiveCell(found);
        // A view that is already open may be showing the other block, so it is told which one is
        // wanted. The attributes filled above serve a new view only, apart from their contract.
        found->ViewCommand(ViewCommand::ShowContract, attrs.contract.Get(), blockId, 0);
        if (page->IsOwnCell(found)) ZoomToCell(*page, found);
        return;
    }
    if (page->ActiveCell) page->CreateView(page->ActiveCell->node, attrs, true, 1, true);
}

// The candlestick chart's adjustment items: none when the wanted one is on already.
void Adjust(TMultiViewChild* chart, int wanted) {
    // The mask leaves just the adjustment bits of the state. With 1 on, asking for 1 sends 0 and
    // switches it off, while asking for 2 sends 2 and changes over directly.
    const int mode = TellView(chart, ViewCommand::AnalysisState) & kAnalysisExRightsMask;
    TellView(chart, ViewCommand::ExRights, mode == wanted ? 0 : wanted);
}

// The result says whether the code is one of these commands, not whether it did anything: with an
// unsuitable cell it is still true. RunViewHotkey returns the false of an unknown code to its
// caller.
bool RunChartMenuCommand(TMultiViewChild* cell, int code) {
    TMultiViewChild* tech = KindOf(cell) == ViewKind::KLine ? cell : nullptr;
    // A candlestick chart sets both pointers, a trend chart only this one and other kinds neither.
    // The choice of pointer in each case below thus fixes which charts obey the command.
    TMultiViewChild* chart = tech || KindOf(cell) == ViewKind::Trend ? cell : nullptr;
    switch (code) {
        case kCmdInfoWindow:
            TellView(chart, ViewCommand::ToggleInfoWindow);
            return true;
        case kCmdOverlay:
            TellView(chart, ViewCommand::AddOverlay);
            return true;
        case kCmdArbitrage:
            TellView(tech, ViewCommand::Arbitrage);
            return true;
        case kCmdDrawingTools:
            TellView(tech, ViewCommand::ToggleLineTools);
            return true;
        case kCmdForwardAdjust:
            Adjust(tech, 1);
            return true;
        case kCmdBackwardAdjust:
            Adjust(tech, 2);
            return true;
        case kCmdIndicatorManager:
            TellView(tech, ViewCommand::IndicatorManager);
            return true;
        case kCmdFlipAxis:
            TellView(tech, ViewCommand::ToggleReverseAxis);
            return true;
        default:
            return false;
    }
}

// 分时图: the cell's trend chart as the minute trend.
void ShowMinuteTrend(CommandFrame& frame, TMultiViewChild* cell) {
    TMultiViewMain* page = frame.PageView();
    if (!page || !cell) return;
    if (cell->Kind() == ViewKind::Trend) {
        // Toggled only while the tick chart is on; a toggle on a minute trend would bring up the
        // tick chart.
        if (cell->ShowsTickChart()) cell->ToggleTickChart();
        return;
    }
    if (cell->history)
        for (int i = cell->history->GetCount() - 1; i >= 0; --i)
            if (cell->history->GetItems()[i].kind == ViewKind::Trend) {
                // Clears the mode in the newest trend entry before the message is posted, so the
                // remembered tick chart is not what comes back. Older entries keep theirs.
                cell->history->GetItems()[i].modeBits = 0;
                break;
            }
    // Posted, so the cell changes after this command has returned.
    PostMessageA(page->GetHandle(), WM_CELL_SHOW_TREND, 0, reinterpret_cast<LPARAM>(cell));
}

}  // namespace

// Works on positions in the user's order, not on period numbers: CycleOrderIds holds the period at
// each position and CycleOrderShown whether it is ticked. The result is a period, or -1 when none
// is ticked.
int NextCyclePeriod(int current, bool forward) {
    int first = -1;
    for (int i = 0; i < kChartPeriodCount && first < 0; ++i)
        if (CycleOrderShown[i]) first = i;
    if (first < 0) return -1;
    if (current < 0) return CycleOrderIds[first];
    int j = kChartPeriodCount;
    // The current period is found even when it is not ticked, so the cycle goes on from its place
    // in the order. One missing from the order leaves j at kChartPeriodCount.
    for (int i = 0; i < kChartPeriodCount; ++i)
        if (CycleOrderIds[i] == current) {
            j = i;
            break;
        }
    // From no position, forwards starts at position 1 and backwards at 14.
    for (int step = 0; step <= kChartPeriodCount; ++step) {
        // Adding kChartPeriodCount - 1 steps back without a negative remainder: with 15 periods,
        // position 0 gives 14 % 15 = 14. The loop comes round to its starting position, so a
        // period that is the only one ticked follows itself.
        j = forward ? (j + 1) % kChartPeriodCount : (j + kChartPeriodCount - 1) % kChartPeriodCount;
        if (CycleOrderShown[j]) return CycleOrderIds[j];
    }
    return -1;
}

void OpenCycleOrderDialog(CommandFrame& frame) {
    auto* dialog = new TCycleOrder(frame.DialogOwner());
    // ShowModal returns once the dialog is closed, so it can be deleted right after, with the
    // hot-key flags already restored.
    Modal([&] { dialog->ShowModal(); });
    delete dialog;
}

// Runs a command on the active cell, which may be null. True means that the code was recognised,
// even if the cell could not use it; only a code unknown to RunChartMenuCommand as well gives
// false.
bool RunViewHotkey(CommandFrame& frame, int code) {
    TMultiViewMain* page = frame.PageView();
    TMultiViewChild* cell = page ? page->ActiveCell : nullptr;
    ViewKind kind = KindOf(cell);
    // The range test also guards the table index. The periods do not follow the command order:
    // command 4 gives period 4, but command 8 gives 13 and command 14 gives 3.
    if (code >= kCmdTickChart && code <= kCmdAnyDaysChart) {
        SwitchChartPeriod(frame, kPeriodOfCommand[code]);
        return true;
    }
    switch (code) {
        case kCmdDealList:
        case kCmdDealListTyped:
        case kCmdPriceVolume:
        case kCmdPriceVolumeTyped:
        case kCmdIndicatorUp:
        case kCmdIndicatorUpHome:
        case kCmdIndicatorDown:
        case kCmdIndicatorDownEnd:
            // On a board the deal list and the price-volume page are the selected contract's trend chart's.
            if (kind == ViewKind::QuoteBoard && code <= kCmdPriceVolumeTyped) {
                cell = ShowChartOf(frame, cell, ViewKind::Trend);
                // The kind is read again because cell is now the trend chart; with the board's
                // kind the test below would drop the command.
                kind = KindOf(cell);
            }
            // A candlestick chart takes all eight commands, a trend chart just the side pages.
            if (kind == ViewKind::KLine || (kind == ViewKind::Trend && code <= kCmdPriceVolumeTyped))
                TellView(cell, ViewCommand::ShowSubPage, code);
            return true;
        case kCmdShLeadingIndex:
        case kCmdShLeadingIndexTyped:
            ShowLeadingIndex(frame, 1000, "000001");
            return true;
        case kCmdSzLeadingIndex:
        case kCmdSzLeadingIndexTyped:
            ShowLeadingIndex(frame, 1001, "399001");
            return true;
        case kCmdSwitchView:
        case kCmdSwitchViewTyped:
            if (cell) SwitchView(frame, cell);
            return true;
        case kCmdUserBlock:
        case kCmdUserBlockTyped:
            ShowUserBlock(frame);
            return true;
        case kCmdZoomCell:
        case kCmdZoomCellTyped:
            ZoomActiveCell(cell);
            return true;
        case kCmdCyclePeriod:
        case kCmdCyclePeriodTyped:
        case kCmdCyclePeriodBack:
            CyclePeriod(frame, cell, code != kCmdCyclePeriodBack);
            return true;
        case kCmdNews:
        case kCmdNewsTyped:
            ShowNews(frame, cell);
            return true;
        case kCmdF10:
        case kCmdF10Typed:
            if (kind != ViewKind::F10Text) ShowF10(frame, cell);
            return true;
        case kCmdInfoMines:
            if (cell) cell->ViewCommand(ViewCommand::ToggleInfoMines, STKPTR(0, 0, 0), 0, 0);
            return true;
        case kCmdShInfo:
        case kCmdSzInfo:
            ShowExchangeInfo(frame, code == kCmdShInfo ? 0 : 2);
            return true;
        case kCmdFullScreen:
            frame.ToggleFullScreen();
            return true;
        case kCmdCloseCell:
            // Posted and not sent, so the close is handled after this function has finished with
            // the cell.
            if (page && cell) PostMessageA(page->GetHandle(), WM_CELL_CLOSE, 0, reinterpret_cast<LPARAM>(cell));
            return true;
        case kCmdMinuteTrend:
            ShowMinuteTrend(frame, cell);
            return true;
        default:
            return RunChartMenuCommand(cell, code);
    }
}

// Returns the longest prefix of at most limit bytes that ends between characters. With a limit of
// 128, a double-byte character starting at byte 127 is dropped whole and the result is 127. The
// text must end in a null.
size_t GbkPrefixLength(const char* text, size_t limit) {
    size_t n = 0;
    while (text[n] && n < limit) {
        const auto c = static_cast<unsigned char>(text[n]);
        // A lead byte right before the terminator counts as one byte; taking two would carry n
        // past the end of the text.
        const size_t width = c >= 0x81 && c <= 0xFE && text[n + 1] ? 2 : 1;
        if (n + width > limit) break;
        n += width;
    }
    return n;
}
