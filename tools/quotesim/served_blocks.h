// The block files the info server hands out: the block types, each type's block index and each block's members, as
// the terminal stores them under cfg\Block.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/marketgen/exchange_blocks.h"
#include "tools/quotesim/info_downloads.h"

namespace quotesim {

// Fills the catalog's block files from the block types; every file carries the version given, so a terminal
// downloads the members again only when it changes.
void AddBlockFiles(DownloadCatalog& catalog, const std::vector<marketgen::BlockTypeDef>& types, uint32_t version);
// The synthetic market's exchange blocks, versioned by the trading month, since their contracts change with it.
void AddExchangeBlocks(DownloadCatalog& catalog, const marketgen::SyntheticMarket& market);

}  // namespace quotesim
