// The fixed orders of the trading stores: comparators for the standard quick sort over the store's records, and
// the time helpers of the night-session trade order.
#pragma once

#include <cstdint>

// Tradable contracts by quote contract: market, variety, instrument index, all unsigned.
int CompareContractsByStock(const void* a, const void* b);
// Orders by the numeric value of their order references.
int CompareOrderNumber(const void* a, const void* b);
// Trades by time (the night session first while ResortTrade is on), then by trade number.
int CompareTradesByTime(const void* a, const void* b);
// Positions by code without regard to case, then direction, then kind.
int ComparePositions(const void* a, const void* b);
// Transfer records by their application time, without regard to case.
int CompareTransferRecords(const void* a, const void* b);

// Hour × 60 + minute of a time text "H:MM…"; 0 for a text without numbers.
int TimeTextToMinutes(const char* text);
// Adds the byte value (modulo 256) to the first character.
void ShiftFirstDigit(char* text, uint8_t value);
