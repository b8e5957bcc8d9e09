// The detail-item lists of the charts' side panel, one per detail kind 0..8, kept in defui.ini [UI]
// "DetailItem3<kind>" as comma lists of item numbers; in memory a 128-byte list ended by the first 0.
#pragma once

#include <cstdint>

constexpr int kDetailItemSlots = 128;
constexpr int kDetailKinds = 9;
extern const char* const kDetailItemsDefault;

// Fills the list from the setting (only the shipped default with defaultsOnly); at most 128 numbers, each cut to
// its low 8 bits, zeros after the last.
void LoadDetailItems(int kind, uint8_t* items, bool defaultsOnly);
// Writes the numbers before the first 0; a list equal to the default drops the user's key.
void SaveDetailItems(int kind, const uint8_t* items);
