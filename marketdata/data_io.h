// The market table's loader: up to 128 markets, their definitions and market objects, built after login (or for an
// offline start) and torn down at shutdown, which writes every market's quote file. The lookups are in
// marketdata/market_table.h.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

class TMarketData;

// The layout version of the data tree this program writes into ..\data\ver.id.
constexpr uint32_t kDataVersion = 2;

class TDataIO {
  public:
    // Builds the table; progress goes to window by posted messages (none without one).
    explicit TDataIO(HWND progressWindow);
    // Destroys every market object, which writes its quote and finance files.
    ~TDataIO();
    TDataIO(const TDataIO&) = delete;
    TDataIO& operator=(const TDataIO&) = delete;

    static int firstInit;  // 1 while the table is built for the first time
    static int errorCode;  // 0 after a successful initialisation, -1 after a failed one
};

// Builds (or, with destroyFirst, rebuilds) the table; true on success.
bool InitMarkets(int destroyFirst, HWND progressWindow);
// Destroys every market object and empties its slot.
void DestroyMarkets();
// Fills the futures-market list from the contract-map priority in Trading.ini.
void LoadContractMapPriority();
