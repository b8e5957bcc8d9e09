// What the main frame's window procedure and its creation after the login ask of subsystems built later than the
// frame (the page's views, trading, alarms, message windows, commands, web menus): one entry each, empty until that
// folder fills it. A handler or creation step whose entry is empty does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class TMFrame;
class TMenuItem;
class TObject;

// The news-list view's kind; the others are in shell_frame.h.
constexpr uint32_t kViewNewsList = 0x2003;
constexpr uint32_t kViewOptionBoard = 0x2006;

struct FrameLaterEntries {
    // The page's cells, by position.
    std::function<HWND(TMFrame&, int cell)> CellWindow;
    std::function<int(TMFrame&)> ActiveCell;  // -1: none
    std::function<void(TMFrame&, int cell)> ApplyCellStyle;
    std::function<void(TMFrame&, int cell, int level)> SetKLineZoom;
    std::function<void(TMFrame&, int cell, int level)> SetTickZoom;
    // The view a cell holds (what a view sends as LParam), and whether a trend or K-line view follows linked
    // instruments; for a view, also its instrument and block id.
    std::function<LPARAM(TMFrame&, int cell)> CellView;
    std::function<bool(TMFrame&, LPARAM view, STKPTR& instrument, int& blockId)> ViewLinkInfo;
    // News lists: the chosen category (0 all) and a line inserted at the top with its news id.
    std::function<int(TMFrame&, int cell)> NewsCellCategory;
    std::function<void(TMFrame&, int cell, const char* line, int32_t newsId)> NewsCellInsert;
    // Charts: position marks reloaded and the chart laid out and drawn again; before a market reload.
    std::function<void(TMFrame&, int cell)> ChartReloadPositionMarks;
    std::function<void(TMFrame&, int cell)> ChartBeforeMarketReload;
    // Quote boards: the block shown, a move to an instrument, a block dropped.
    std::function<int(TMFrame&, int cell)> BoardBlockId;
    std::function<void(TMFrame&, int cell, const STKPTR&)> BoardLocateStock;
    std::function<void(TMFrame&, int cell, int blockId)> BoardRemoveBlock;
    // The active chart's first-show preparation again; a view re-reads its display property.
    std::function<void(TMFrame&, int cell)> CellOnViewShown;
    std::function<void(TMFrame&, int cell)> CellApplyDisplayProperty;

    // Trading: the broker library is bound; the trading-panel tool button; the trading events; the order panel
    // strip losing the focus; the local link's SSB table and quote; a market's contract defaults.
    std::function<bool(TMFrame&)> TradingBound;
    std::function<void(TMFrame&)> ToolButton17Click;
    std::function<void(TMFrame&, WPARAM, LPARAM)> OnTradeEvent;
    std::function<void(TMFrame&)> OwnerDrawPanel1Exit;
    std::function<std::vector<uint8_t>(TMFrame&)> LocalLinkGetSsb;
    std::function<void(TMFrame&, const STKPTR&)> LocalLinkSendQuote;
    std::function<void(TMFrame&, int market)> ReloadContractDefaults;
    std::function<void(TMFrame&)> BuildTradingProgramMenu;

    // Alarms: the engine exists, is made, saved and loaded; a trigger opens its window.
    std::function<bool(TMFrame&)> AlarmsExist;
    std::function<void(TMFrame&)> CreateAlarms;
    std::function<void(TMFrame&)> SaveAlarms;
    std::function<void(TMFrame&)> LoadAlarms;
    std::function<void(TMFrame&)> AlarmFired;

    // Message windows: the pop-up message window of a kind (2, 3), the system-message window of a kind with a
    // caption, the system-message command.
    std::function<void(TMFrame&, int kind)> ShowPopupMessages;
    std::function<void(TMFrame&, int kind, const char* caption)> ShowSystemMessages;
    std::function<void(TMFrame&)> N52Click;

    // Commands and menus: online support, the block and page menus, the web menus, the hooks of the application,
    // the contract picker's market tree, the click handlers of the items built after the login.
    std::function<void(TMFrame&)> N64Click;
    std::function<void(TMFrame&)> BuildUserBlockMenu;
    std::function<void(TMFrame&, const char* prefix, TMenuItem* menu, int number)> BuildWebMenu;
    std::function<void(TMFrame&)> InstallAppMessageHook;
    std::function<void(TMFrame&)> RefreshPickerMarketTree;
    std::function<void(TMFrame&, TObject*)> NClick;
    std::function<void(TMFrame&, TObject*)> OnBlockTreeClick;
    std::function<void(TMFrame&, TObject*)> ColorClick;
    std::function<void(TMFrame&, TObject*)> ReferZoneClick;
    std::function<void(TMFrame&, TObject*)> N50Click;
    // The hot-key command of an entry number (1..83); an open contract picker takes an instrument and is confirmed
    // (false when none is open).
    std::function<void(TMFrame&, int entry)> ExecuteHotkeyCommand;
    std::function<bool(TMFrame&, const STKPTR&)> ContractPickerTake;
};
FrameLaterEntries& MainFrameLaterEntries();

// The quote strip's measuring and resizing, and the page menu's rebuilding, wherever the frame has them.
void MeasureStrip(TMFrame& frame);
void ResizeStrip(TMFrame& frame, bool keepColumns);
void RebuildPages(TMFrame& frame, int page);

// Process-wide frame geometry: the first WM_GETMINMAXINFO places the restored window; the first SC_RESTORE from
// the system menu lowers the minimum tracking size.
extern bool FirstMinMax;
extern bool RestoredOnce;
