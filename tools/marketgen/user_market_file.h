// The market tree a quote server hands out with the synthetic market (usrmkt.dat): one folder per market, in the
// markets' order, holding an entry per variety, so the terminal's tree, its variety blocks and the commands that
// name an exchange's board find them.
#pragma once

#include <string>

#include "tools/marketgen/synthetic_market.h"

namespace marketgen {

// The file's bytes: a 40-byte head, then 93-byte nodes (id, parent id, name, type, market id, tail).
std::string UserMarketFile(const SyntheticMarket& market);

// ..\cfg\FridayEx.ini for the markets that trade at night: a section per market folder whose value is how far past
// midnight its latest night session runs (HHMM, 0 for a night that ends by 24:00), so a terminal counts a Friday's
// night to the Monday after it and not to the Saturday.
std::string FridayExIni(const SyntheticMarket& market);

}  // namespace marketgen
