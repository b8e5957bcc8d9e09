// Comma lists of whole numbers, as the settings store a table's column ids and widths.
#pragma once

#include <cstdint>
#include <string>

// Splits text at commas into at most n signed numbers (empty tokens skipped, a token without digits gives 0);
// positions beyond the last token keep their value. The count stored.
int ParseIntList(const char* text, int32_t* values, int n);
// The n numbers joined with ",".
std::string JoinIntList(const int32_t* values, int n);
