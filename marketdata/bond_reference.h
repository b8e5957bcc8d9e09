// The bond reference loaders the market initialisation runs once every name table is loaded: the Flexibility codes
// of the notional bonds, ..\cfg\BondsInfo.dat and ..\cfg\BondValue.dat into the markets' bond arrays, and the
// notional bonds of the treasury-futures contract months.
#pragma once

#include "win32/wintypes.h"

// The four quote codes of market 2300 that stand for the TF03, TF06, TF09 and TF12 notional bonds.
void LoadFlexibilityCodes();
// The code of position 0 to 3; null for another position.
const char* GetFlexibilityCode(int position);

// Copies each record of a loaded instrument into its bond record and derives its figures for the local date;
// then builds the notional bonds. Without the file nothing changes.
void LoadBondsInfo();
// A five-year 3 percent bond with one coupon a year, maturing on the last trading day of the instrument's contract.
void MakeNotionalBond(int marketId, const char* code, const SYSTEMTIME& date);
void LoadBondValues();
