// The trend chart's deal-detail list in column blocks and its paging, and the opened/closed figures of a deal.
#pragma once

#include <cstdint>

// How the deal list fills its panel: blocks side by side of rows each, every block widened by the spare width.
struct DealListLayout {
    int blockWidth = 0;
    int blocks = 1;
    int rows = 1;
};

// e the width of "0", c of "芝", rowHeight the row height; marketKind picks the columns.
DealListLayout LayoutDealList(int width, int height, int e, int c, int rowHeight, int marketKind);
// The first deal shown for the list's Tag: -1 follows the newest deals.
int FirstShownDeal(int tag, int count, const DealListLayout& layout);
// The Tag after a paging key (VK_PRIOR, VK_NEXT, VK_HOME, VK_END); any other key leaves it.
int DealListTagAfterKey(int tag, int key, int count, const DealListLayout& layout);
// Lots opened and closed by a deal of volume units whose open interest changed by change; markets 2300 and 21004
// count both sides of the change.
void DealOpenedClosed(double volume, double change, int marketId, double& opened, double& closed);
// The colour of a price bar's volume: 37 for the most active price, else 47.
int PriceBarVolumeSlot(uint32_t volume, uint32_t largest);
