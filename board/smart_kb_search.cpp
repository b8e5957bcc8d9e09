// The keyboard wizard's search.
#include "board/smart_kb_search.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/config_manager.h"
#include "core/hot_keys.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "views/page_list.h"

namespace {

// GB2312 level-1 characters run in pinyin order: a character has letter L's initial when it lies in
// [kLevel1[L], kLevel1[L + 1]); I, U and V have none.
constexpr uint16_t kLevel1[27] = {0xB0A1, 0xB0C5, 0xB2C1, 0xB4EE, 0xB6EA, 0xB7A2, 0xB8C1, 0xB9FE, 0xBBF7,
                                  0xBBF7, 0xBFA6, 0xC0AC, 0xC2E8, 0xC4C3, 0xC5B6, 0xC5BE, 0xC6DA, 0xC8BB,
                                  0xC8F6, 0xCBFA, 0xCDDA, 0xCDDA, 0xCDDA, 0xCEF4, 0xD1B9, 0xD4D1, 0xD7F9};

// The hot-key table's search order.
constexpr uint8_t kCommandOrder[kHotKeyCount] = {
    0,  81, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 73, 43, 44, 45, 46, 82, 47, 48, 49, 50, 51, 52,
    53, 54, 55, 56, 57, 58, 59, 60, 74, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 76, 77, 78, 79, 80, 75};

// MatchPinyin keeps at most this many characters of a name, so initials beyond the 21st cannot
// match.
constexpr int kNameCharacters = 21;

bool IsLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

uint8_t Upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
}

// The loop stops where either string ends, and the last comparison is true only if both ended
// there: "60" and "600" differ.
bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Upper(uint8_t(*a)) != Upper(uint8_t(*b))) return false;
    return *a == *b;
}

// Three to five characters in all, so the two letters are followed by one to three digits, as in
// "cu5" or "cu505".
bool TwoLettersAndDigits(const char* text) {
    const size_t length = strlen(text);
    if (length < 3 || length > 5 || !IsLetter(uint8_t(text[0])) || !IsLetter(uint8_t(text[1]))) return false;
    for (size_t i = 2; i < length; ++i)
        if (!isdigit(uint8_t(text[i]))) return false;
    return true;
}

bool AllDigits(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!isdigit(uint8_t(text[i]))) return false;
    return true;
}

}  // namespace

// An empty probe matches every non-null text, so callers that want no rows for empty input test
// for it first, as Search does.
bool StartsWithNoCase(const char* probe, const char* text) {
    if (!probe || !text) return false;
    for (; *probe; ++probe, ++text) {
        // The end of the text is tested before the bytes are compared, which keeps a probe longer
        // than the text from reading past its zero.
        if (!*text || Upper(uint8_t(*probe)) != Upper(uint8_t(*text))) return false;
    }
    return true;
}

// Appends to what the letter already holds and does not clear it; Load resets the tables first.
// The letter must be 0 to 25, as it indexes the arrays unchecked.
void PinyinLevel2::Take(int letter, const char* value) {
    // Stops at sixteen pairs or at a lone last byte. The step is two bytes even for a skipped
    // pair, so pairs are read from even offsets.
    for (size_t i = 0; value[i] && value[i + 1] && counts[letter] < 16; i += 2) {
        const uint8_t a = uint8_t(value[i]), b = uint8_t(value[i + 1]);
        if (a < 0xA0 || b < 0xA0) continue;
        rows[letter][counts[letter]][0] = a;
        rows[letter][counts[letter]][1] = b;
        ++counts[letter];
        loaded = true;
    }
}

void PinyinLevel2::Load() {
    *this = PinyinLevel2{};
    for (int letter = 0; letter < 26; ++letter) {
        const char key[2] = {char('A' + letter), 0};
        char value[512] = {};
        const std::string text = ConfigureMgr::Instance()->GetString(CFG_SETTING, "PYLEVEL2", key, "");
        // The buffer starts zeroed and at most 511 bytes are copied, so the last byte stays zero
        // and Take finds an end.
        strncpy(value, text.c_str(), sizeof value - 1);
        Take(letter, value);
    }
}

// Turns the name into a list of 16-bit characters, then slides a window of n over it, testing each
// typed byte against the character in its place. The level-2 table is optional: null or not loaded
// leaves only the level-1 ranges.
bool MatchPinyin(const PinyinLevel2* level2, const char* name, const char* text, int n) {
    if (!name || !text || !*name || !*text || n <= 0) return false;
    bool letter = false;
    for (int j = 0; j < n; ++j) {
        const uint8_t t = uint8_t(text[j]);
        // A zero within the first n bytes also fails, so n must not exceed the length of the text.
        if (!t || t >= 0x80) return false;
        letter = letter || IsLetter(t);
    }
    if (!letter) return false;
    // Two-byte characters as (lead << 8) | trail, one-byte ones as their byte.
    uint16_t characters[kNameCharacters];
    int count = 0;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(name); *p && count < kNameCharacters;) {
        if (*p >= 0xA0) {
            // A lead byte with no trail byte ends the name instead of stepping over the
            // terminator.
            if (!p[1]) break;
            characters[count++] = uint16_t(p[0] << 8 | p[1]);
            p += 2;
        } else {
            // Other one-byte signs and spaces are dropped, so they do not separate characters: "A
            // B" is searched as A, B.
            if (IsLetter(*p))
                characters[count++] = Upper(*p);
            else if (isdigit(*p))
                characters[count++] = *p;
            ++p;
        }
    }
    // A name with fewer kept characters than n gives no window at all and falls through to false.
    for (int p = 0; p + n <= count; ++p) {
        int j = 0;
        for (; j < n; ++j) {
            const uint8_t t = uint8_t(text[j]);
            const uint16_t c = characters[p + j];
            if (t == '.') continue;
            // One-byte characters must be equal after folding. A typed digit or sign against a
            // two-byte character also ends here and fails, since a byte below 0x80 cannot equal a
            // value of 0xA000 or more.
            if (!IsLetter(t) || c < 0x100) {
                if (Upper(t) != c) break;
                continue;
            }
            const int L = Upper(t) - 'A';
            bool hit = (kLevel1[L] <= c && c < kLevel1[L + 1]) || c == 0xA3C1 + L;
            if (!hit && level2 && level2->loaded)
                for (int k = 0; k < level2->counts[L] && !hit; ++k)
                    hit = c == uint16_t(level2->rows[L][k][0] << 8 | level2->rows[L][k][1]);
            if (!hit) break;
        }
        if (j == n) return true;
    }
    return false;
}

// Rows past the limit are dropped silently, so the order of calls in Search decides which kinds
// survive a crowded list.
void SmartKbSearch::AddResult(uint16_t kind, int index) {
    if (resultCount >= kSmartKbResults) return;
    results[resultCount++] = SmartKbResult{kind, uint16_t(index)};
}

// Opens a gap at position at, which must lie in 0..matchCount; matchCount itself appends. The
// limit is tested first because the move writes one entry beyond the current end.
void SmartKbSearch::InsertMatch(const NAMEITEM& item, int at) {
    if (matchCount >= kSmartKbMatches) return;
    memmove(&matches[at + 1], &matches[at], sizeof(NAMEITEM) * size_t(matchCount - at));
    matches[at] = item;
    ++matchCount;
}

// Fills matches in order of rank: exact hits, then completed stock codes, then prefix and pinyin
// hits as they are met. It leaves results alone; Search turns the matches into rows.
void SmartKbSearch::SearchInstruments(const char* text, int year) {
    matchCount = 0;
    const size_t length = strlen(text);
    // Stock codes typed short: three digits complete to 600 and 000, four to 00 and 60.
    std::string candidates[2];
    // "519" tries 600519 and 000519; "0519" tries 000519 and 600519. Any other length leaves both
    // candidates empty and they are skipped.
    if (length == 3 && AllDigits(text, 3)) {
        candidates[0] = std::string("600") + text;
        candidates[1] = std::string("000") + text;
    } else if (length == 4 && AllDigits(text, 4)) {
        candidates[0] = std::string("00") + text;
        candidates[1] = std::string("60") + text;
    }
    for (const std::string& code : candidates) {
        if (code.empty()) continue;
        NAMEITEM* found = nullptr;
        for (int id : {1000, 1001}) {
            const uint8_t market = FindMarketByCode(id);
            // 255 is the answer for a market that was not found. The second market is tried only
            // when the first gave no instrument.
            if (market != 255) found = FindInstrument(code.c_str(), market);
            if (found) break;
        }
        if (found) InsertMatch(*found, matchCount);
    }
    // Futures codes typed short: two letters and the month digits take the decade of the year.
    char completion[21] = {};
    // With "cu505" and 2025 the decade digit is 2, giving "cu2505". The result is compared with
    // the extra codes only, and a hit through it ranks as a prefix match.
    if (TwoLettersAndDigits(text))
        snprintf(completion, sizeof completion, "%.2s%d%s", text, (year / 10) % 10, text + 2);

    // Counts the exact hits, which occupy the front of matches; it is also the insert position for
    // exact hits of the second pass.
    int exact = 0;
    // Pass 0 takes the futures markets and pass 1 all others, so futures come first within each
    // rank.
    for (int pass = 0; pass < 2; ++pass) {
        for (int m = 0; m < MarketCount && matchCount < kSmartKbMatches; ++m) {
            TMarketData* market = GetMarket(m);
            if (!market || !market->nameTable) continue;
            if ((market->info.kind == kMarketFutures) != (pass == 0)) continue;
            for (int i = 0; i < market->instrumentCount && matchCount < kSmartKbMatches; ++i) {
                const NAMEITEM& e = market->nameTable[i];
                const char* x = market->extraCodes ? market->extraCodes[i] : nullptr;
                // An empty extra code is treated as none, so the tests below need only the null
                // check.
                if (x && !*x) x = nullptr;
                const bool strong = StartsWithNoCase(text, e.code) || StartsWithNoCase(text, e.name) ||
                                    (x && StartsWithNoCase(text, x)) ||
                                    (completion[0] && x && StartsWithNoCase(completion, x));
                if (strong) {
                    if (SameNoCase(text, e.code) || (x && SameNoCase(text, x))) {
                        // A futures hit goes to the very front, so the last one found leads. Later
                        // hits go behind the earlier exact ones but ahead of completions and
                        // prefix matches.
                        InsertMatch(e, pass == 0 ? 0 : exact);
                        ++exact;
                    } else {
                        InsertMatch(e, matchCount);
                    }
                } else if (MatchPinyin(&level2, e.name, text, int(length))) {
                    InsertMatch(e, matchCount);
                }
            }
        }
    }
}

// Rows come out as commands, indicators, pages, then instruments. Both counts are cleared before
// the empty-text test, so an empty input leaves no rows of the previous search.
bool SmartKbSearch::Search(const char* text, int year) {
    resultCount = 0;
    matchCount = 0;
    if (!text || !*text) return false;
    for (uint8_t index : kCommandOrder) {
        const HotKeyEntry& entry = HotKeyTable[index];
        if (entry.flags == kHotKeyEnter && entry.keys[0] && StartsWithNoCase(text, entry.keys))
            AddResult(kSmartKbCommand, index);
    }
    // Runs on across groups and counts indicators that do not match too, so a row's index is the
    // position in the whole walk; whoever resolves it must walk in the same order.
    int counted = 0;
    for (CVxIndexGroup* group = CVxIndexManager::Instance()->firstGroup; group; group = group->next)
        for (CVxIndex* index = group->first; index; index = index->next, ++counted)
            if (StartsWithNoCase(text, index->name)) AddResult(kSmartKbIndicator, counted);
    for (int i = 0; i < PageCount; ++i) {
        char page[16];
        snprintf(page, sizeof page, ".%d", i);
        // The typed text must be a prefix of the page's ".number": ".1" finds .1 and .10, and "."
        // alone finds every page.
        if (strncmp(page, text, strlen(text)) == 0) AddResult(kSmartKbPage, i);
    }
    SearchInstruments(text, year);
    // Rows refer to matches by position, so they are added after the last insert; an earlier row
    // would point at the wrong entry once InsertMatch shifts the array.
    for (int i = 0; i < matchCount; ++i) AddResult(kSmartKbInstrument, i);
    return resultCount > 0;
}
