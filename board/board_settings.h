// The settings a board's painting and sorting use: the column titles a market's settings rename and the tax rates
// of the custom columns. They are read from the files when a board lays out its columns, never while it paints.
#pragma once

#include <cstdint>
#include <string>

// Reads both sections afresh (the titles of usersetting.ini's [MARKET], the rates of CustomColumn.ini's [TAXRATE]).
void LoadBoardSettings();
// The title the settings give the column in the market with that id; empty when they give none.
const std::string& BoardTitleOverride(uint16_t marketId, int column);
// The tax rate of the contract's code, 1 when none is set or it is not a finite number.
double BoardTaxRate(const char* code);
