// The F10 pages of a contract: a title index and one text per title, cached in the market's folder of the data tree
// for the day and fetched again from the F10 server when stale.
#pragma once

#include <cstdint>
#include <string>

#include "marketdata/stkptr.h"

struct F10Title {
    char text[144];  // GBK; empty: the entry is not in use
    int32_t id;
};

constexpr int kF10TitleCount = 16;

// The titles an F10 view shows, and the one selected.
struct F10TitleTable {
    F10Title entries[kF10TitleCount];
    int selected;
};

// True when the file is missing or was last written on another calendar day (local time) than today.
bool IsF10FileStale(const char* path);

// Refreshes the contract's title index when stale and fills the table from it (at most 16 titles, in document
// order), selecting title 0. False when the contract has no F10 pages or no fresh index can be had.
bool LoadF10Titles(const STKPTR& contract, F10TitleTable& titles);
// Refreshes the text of the selected title when stale and converts it into the converter's result; a text without
// its Content converts to the empty text. False when no fresh, well-formed text can be had.
bool LoadF10Content(const STKPTR& contract, const F10TitleTable& titles);

// The request path of a title index (titleId < 0) or of one title's text; the values percent-encoded.
std::string F10RequestPath(uint16_t f10Market, const char* code, int titleId);
// The cached file of a contract: the title index (titleId < 0) or a title's text; empty when the contract has no
// F10 pages or its names cannot be part of a path.
std::string F10CacheFile(const STKPTR& contract, int titleId);
