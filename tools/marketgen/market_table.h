// The market definitions of the synthetic market in the two forms the terminal meets them: the market-information
// data the info server sends, and the definition table file (mkinfo.cfg) a client writes from them and dist/ ships.
#pragma once

#include <string>

#include "tools/marketgen/synthetic_market.h"

namespace marketgen {

// The version stamp (two 32-bit values), the market count, then per market a 54-byte head and one 54-byte entry
// per variety with its trading sessions.
std::string MarketInfoData(const SyntheticMarket& market);
// The 223,114-byte table: the stamp, the count and 128 records of 1743 bytes, as a client writes it from
// MarketInfoData.
std::string MarketTableFile(const SyntheticMarket& market);

}  // namespace marketgen
