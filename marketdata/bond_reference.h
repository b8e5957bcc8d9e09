// The bond reference loaders the market initialisation runs once every name table is loaded: the Flexibility codes
// of the notional bonds, ..\cfg\BondsInfo.dat and ..\cfg\BondValue.dat into the markets' bond arrays.
#pragma once

void LoadFlexibilityCodes();
void LoadBondsInfo();
void LoadBondValues();
