// Bond reference data. Until the bond files are read, the bond arrays of the markets stay zeroed, which readers
// take as "no bond data" (an empty code).
#include "marketdata/bond_reference.h"

void LoadFlexibilityCodes() {}
void LoadBondsInfo() {}
void LoadBondValues() {}
