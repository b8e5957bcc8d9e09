// The keyboard wizard's search: as the user types, the typed commands, indicators, pages and instruments (by code,
// trading code, name or the pinyin initials of the name) whose text begins with or matches what was typed.
#pragma once

#include <cstdint>

#include "marketdata/stkptr.h"

constexpr int kSmartKbResults = 1024;
constexpr int kSmartKbMatches = 512;

// Kinds of a result row.
constexpr uint16_t kSmartKbCommand = 0;
constexpr uint16_t kSmartKbInstrument = 1;
constexpr uint16_t kSmartKbIndicator = 2;
constexpr uint16_t kSmartKbPage = 3;

struct SmartKbResult {
    uint16_t kind;
    uint16_t index;
};

// Characters of the second GBK level that stand for a letter's initial, 16 a letter, from Setting.ini [PYLEVEL2].
struct PinyinLevel2 {
    uint8_t rows[26][16][2] = {};
    uint8_t counts[26] = {};
    bool loaded = false;

    void Load();
    // One letter's value: byte pairs both 0xA0 or above are kept, others skipped.
    void Take(int letter, const char* value);
};

// True when the text's first bytes equal the probe, ASCII letters folded.
bool StartsWithNoCase(const char* probe, const char* text);

// Whether n characters of the name, anywhere, have the typed initials ('.' any character, a digit or other sign
// itself). A text with a non-ASCII byte or no letter never matches.
bool MatchPinyin(const PinyinLevel2* level2, const char* name, const char* text, int n);

class SmartKbSearch {
  public:
    // year: the current year, for the decade digit of futures codes typed short.
    bool Search(const char* text, int year);
    void SearchInstruments(const char* text, int year);

    PinyinLevel2 level2;
    int resultCount = 0;
    int matchCount = 0;
    SmartKbResult results[kSmartKbResults] = {};
    NAMEITEM matches[kSmartKbMatches] = {};

  private:
    void AddResult(uint16_t kind, int index);
    void InsertMatch(const NAMEITEM& item, int at);
};
