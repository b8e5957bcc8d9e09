// The option T-board's row model: one row per strike of an option series, the call and the put of that strike,
// built from the option index, and the placing of the underlying and expiry lists on the view's contract.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "marketdata/blocks.h"
#include "marketdata/stkptr.h"

class OptionsCalculator;

// A side's contract record: the packed block member, whose position is the contract's place in the series list
// and whose spare bytes hold the change flash (stamp, then the change bits).
uint16_t FlashStampOf(const BLKSTKPTR& side);
int32_t ChangeMaskOf(const BLKSTKPTR& side);
void SetFlash(BLKSTKPTR& side, uint16_t stamp, int32_t mask);
void SetChangeMask(BLKSTKPTR& side, int32_t mask);
STKPTR SideContract(const BLKSTKPTR& side);
// By market index and instrument index only.
bool SideIs(const BLKSTKPTR& side, const STKPTR& contract);
void SetSideContract(BLKSTKPTR& side, const STKPTR& contract);

struct TStlStk {
    BLKSTKPTR Call;
    int32_t CallPresent;
    BLKSTKPTR Put;
    int32_t PutPresent;
};

// Sides as they are passed around: the calls grid, the puts grid, the strike column.
enum TBoardSide { kCallSide = 0, kPutSide = 1, kStrikeSide = 2 };

// The two drop-down lists of the header band: underlying codes and the expiries of the selected one.
struct ChainLists {
    std::vector<std::string> underlyings;
    int underlying = -1;
    std::vector<std::string> expiries;
    int expiry = -1;
};

class OptionChain {
  public:
    // Rebuilds the rows from the lists' selections. On a first show (cause 0) the lists are first placed on current:
    // an underlying stands for its first option, an option selects its own series, anything else the first expiry
    // of the first underlying. When the lists were not placed on current, the lowest strike's call (its put when it
    // has none) becomes current. False when nothing was rebuilt (no selection, or the series has no underlying).
    bool BuildChain(const OptionsCalculator* calc, int rebuildCause, STKPTR& current, ChainLists& lists);
    // Fills the expiries of the selected underlying and selects the first.
    static void FillExpiries(const OptionsCalculator* calc, ChainLists& lists);
    // The underlying codes of the option index, item 0 selected; the lists stay as they were without any.
    static void FillUnderlyings(const OptionsCalculator* calc, ChainLists& lists);

    const TStlStk* Row(int key) const;
    TStlStk* Row(int key);
    // The row shown at grid row r (1-based), or null.
    const TStlStk* GridRow(int r) const;
    TStlStk* GridRow(int r);
    int GridRowKey(int r) const { return RowOrder[r - 1]; }

    BLKSTKPTR Underlying = {};
    std::map<int, TStlStk> Rows;
    std::vector<int> RowOrder;
    // The list indices of the series the rows show.
    int UnderlyingTag = -1, ExpiryTag = -1;
};

// After a futures market's code table was reloaded: the current contract when the selected series still lists it,
// else the series' first option, or an invalid reference (market 255) when the series is gone.
STKPTR ContractAfterCodeReload(const OptionsCalculator* calc, const ChainLists& lists, const STKPTR& current);
