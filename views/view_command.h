// What the main window, the page and the views tell a view through its ViewCommand entry, with what a and b carry
// for each; a view ignores a command it has no use for.
#pragma once

#include <cstdint>

enum class ViewCommand : int32_t {
    QuoteChanged = 0,     // a contract's quote changed; b: the change flags of the quote record
    ShowContract = 1,     // show the contract; a: its block id, b: non-zero when the page's broadcast record opens it
    Periodic = 8,         // a: the PeriodicTask due
    BlocksChanged = 10,   // a block's members or the block list changed; a: the block id
    RedrawContract = 14,  // the contract's chart is drawn again
    ZoomStep = 15,        // a: 1 larger, -1 smaller
    WeightsPushed = 17,   // the contract's weights (splits and dividends) came again
    TrendDayPushed = 18,  // a past day's trend came again; a: that day (packed date and time)
    ToggleInfoMines = 19,
};

// The main window's timers, each at its own interval.
enum class PeriodicTask : int32_t {
    NextPage = 0,   // page rotation
    Rerank = 1,     // the ranked columns asked for again
    Speeds = 2,     // the speed figures asked for again
    Recompute = 3,  // charts compute their indicators again
};
