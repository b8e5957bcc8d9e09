// The detail kind of an instrument (0..8), which picks the charts' side-panel item list from its variety's and its
// market's kind, and that kind's item list for an instrument.
#pragma once

#include <cstdint>

class STKPTR;

int GetDetailKind(const STKPTR& instrument);
void LoadDetailItemsOf(const STKPTR& instrument, uint8_t* items, bool defaultsOnly);
void SaveDetailItemsOf(const STKPTR& instrument, const uint8_t* items);
