// Where server rankings go: the temporary folder the result files are made in, and the views' side of the
// delivery modes that the info client cannot reach itself (a page cell of the multi-window page, the quote
// board's speed column). The page registers its delivery; none registered drops those results.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// The folder of ranking results "%s%d.tmp", with its trailing separator; empty when there is none, and then no
// result file is made. Set at start-up and read on the GUI thread only.
extern char TempFolder[240];

// Makes TempFolder the user's own "temp" folder below the user folder, so that no other user of the machine can
// place or read ranking files; false when it cannot be made (TempFolder is then empty).
bool SetPrivateTempFolder();

class RankingDelivery {
  public:
    virtual ~RankingDelivery() = default;
    // The window of the page cell whose requester window is requester, searched from the last cell; null when
    // none.
    virtual HWND FindCellWindow(uint32_t requester) = 0;
    // The quote board of the cell with that requester repaints its speed column.
    virtual void RepaintSpeedColumn(uint32_t requester) = 0;
};

RankingDelivery* GetRankingDelivery();
void SetRankingDelivery(RankingDelivery* delivery);
