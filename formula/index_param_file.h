// The user's own parameter values of indicators, per chart period slot, in the parameter file of the user folder.
#pragma once

#include <cstdint>

class CVxIndex;

#pragma pack(push, 1)
struct IndexParamRecord {
    char name[16];
    // values[p][s]: parameter p in period slot s.
    double values[16][16];
};
#pragma pack(pop)
static_assert(sizeof(IndexParamRecord) == 2064);

// Sets the current values of the indicator, and first of every indicator chained behind it, for one slot (0-15).
void LoadIndexParams(CVxIndex* index, int slot);
// Writes the indicator's current values for one slot; slot 0 writes them into every slot.
void SaveIndexParams(CVxIndex* index, int slot);
