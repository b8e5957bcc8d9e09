// Each candidate code is kept under three keys (as it is, without its decade digit, with its month only), folded the
// way EqualsNoCase compares, so every rule is a few hash lookups and the earliest position among the hits is the
// instrument a scan in name-table order would have found first.
#include "marketdata/trade_code_index.h"

#include <cstring>
#include <new>

#include "marketdata/instrument_lookup.h"
#include "marketdata/stkptr.h"

namespace {}  // namespace

std::string TradeCodeIndex::Fold(const char* code, size_t length) {
    std::string key(code, length);
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < length) {
            ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z') key[i] = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

namespace {

// The code with `dropped` characters taken out four characters before its end (1: the decade digit of a YYMM
// year-month, 2: its year); empty when the code has no four characters to take them from.
std::string Drop(const char* code, size_t length, size_t dropped) {
    if (length < 4) return std::string();
    std::string cut(code, length);
    cut.erase(length - 4, dropped);
    return cut;
}

int Earliest(int best, const TradeCodeIndex::Map& map, const std::string& key) {
    if (key.empty()) return best;
    const int found = map.Find(key);
    if (found < 0) return best;
    return best < 0 || found < best ? found : best;
}

}  // namespace

void TradeCodeIndex::Map::Reserve(size_t codes) {
    size_t size = 16;
    while (size < codes * 2) size *= 2;
    slots_.assign(size, Slot{});
    entries_.clear();
    entries_.reserve(codes);
}

size_t TradeCodeIndex::Map::SlotOf(std::string_view key, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    const auto tag = static_cast<uint32_t>(hash >> 32);
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == 0) return i;
        if (slot.tag != tag) continue;
        const Entry& e = entries_[slot.entry - 1];
        if (e.length == key.size() && memcmp(e.key, key.data(), key.size()) == 0) return i;
    }
}

void TradeCodeIndex::Map::Keep(std::string_view key, int position) {
    if (key.empty() || key.size() >= sizeof(Entry::key)) return;  // codes are 21 characters at most
    // Kept at twice the entries at most, so a probe always meets an empty slot.
    if (slots_.size() < (entries_.size() + 1) * 2) {
        std::vector<Entry> entries = std::move(entries_);
        Reserve(entries.size() * 2 + 8);
        for (const Entry& e : entries) Keep(std::string_view(e.key, e.length), e.position);
    }
    const uint64_t hash = std::hash<std::string_view>()(key);
    Slot& slot = slots_[SlotOf(key, hash)];
    if (slot.entry != 0) return;  // an earlier entry keeps the key
    Entry e{};
    memcpy(e.key, key.data(), key.size());
    e.length = static_cast<uint8_t>(key.size());
    e.position = position;
    entries_.push_back(e);
    slot.tag = static_cast<uint32_t>(hash >> 32);
    slot.entry = static_cast<uint32_t>(entries_.size());
}

int TradeCodeIndex::Map::Find(std::string_view key) const {
    if (slots_.empty() || key.empty()) return -1;
    const Slot& slot = slots_[SlotOf(key, std::hash<std::string_view>()(key))];
    return slot.entry == 0 ? -1 : entries_[slot.entry - 1].position;
}

int TradeCodeIndex::Find(const char* code, const NAMEITEM* table, const char (*tradeCodes)[21], int count,
                         const std::function<Settings()>& settings) {
    if (!code || !*code || !table || !tradeCodes || count <= 0) return -1;
    std::lock_guard lock(mutex_);
    if (!built_ || table != table_ || tradeCodes != tradeCodes_ || count != count_) {
        table_ = table;
        tradeCodes_ = tradeCodes;
        count_ = count;
        settings_ = settings();
        Build();
    }
    return scanOnly_ ? Scan(code) : Lookup(code);
}

void TradeCodeIndex::Clear() {
    std::lock_guard lock(mutex_);
    built_ = false;
    scanOnly_ = false;
    for (Forms& f : forms_) f = Forms();
}

void TradeCodeIndex::Build() {
    built_ = true;
    scanOnly_ = false;
    for (Forms& f : forms_) f = Forms();
    try {
        for (Forms& f : forms_)
            for (Map* map : {&f.exact, &f.noDecade, &f.monthOnly}) map->Reserve(static_cast<size_t>(count_));
        for (int i = 0; i < count_; ++i) {
            const char* codes[2] = {tradeCodes_[i], settings_.byQuoteCode ? table_[i].code : nullptr};
            for (int kind = 0; kind < 2; ++kind) {
                if (!codes[kind]) continue;
                const size_t length = strnlen(codes[kind], 21);
                if (length == 0) continue;  // an empty code matches no code under any rule
                Forms& f = forms_[kind];
                f.exact.Keep(Fold(codes[kind], length), i);
                std::string noDecade = Drop(codes[kind], length, 1), monthOnly = Drop(codes[kind], length, 2);
                f.noDecade.Keep(Fold(noDecade.data(), noDecade.size()), i);
                f.monthOnly.Keep(Fold(monthOnly.data(), monthOnly.size()), i);
            }
        }
    } catch (const std::bad_alloc&) {
        for (Forms& f : forms_) f = Forms();
        scanOnly_ = true;
    }
}

int TradeCodeIndex::Lookup(const char* code) const {
    const size_t length = strlen(code);
    const std::string key = Fold(code, length);
    std::string noDecade = Drop(code, length, 1), monthOnly = Drop(code, length, 2);
    noDecade = Fold(noDecade.data(), noDecade.size());
    monthOnly = Fold(monthOnly.data(), monthOnly.size());
    int best = -1;
    for (int kind = 0; kind < (settings_.byQuoteCode ? 2 : 1); ++kind) {
        const Forms& f = forms_[kind];
        for (int32_t rule : settings_.rules) {
            switch (rule) {
                case 0:
                    best = Earliest(best, f.exact, key);
                    break;
                case 1:  // either code may be the longer
                    best = Earliest(best, f.noDecade, key);
                    best = Earliest(best, f.exact, noDecade);
                    break;
                case 2:
                    best = Earliest(best, f.monthOnly, key);
                    best = Earliest(best, f.exact, monthOnly);
                    break;
                default:
                    break;
            }
        }
    }
    return best;
}

int TradeCodeIndex::Scan(const char* code) const {
    for (int i = 0; i < count_; ++i) {
        if (MatchCodeRules(std::string(tradeCodes_[i], strnlen(tradeCodes_[i], 21)).c_str(), code, settings_.rules))
            return i;
        if (settings_.byQuoteCode && MatchCodeRules(table_[i].code, code, settings_.rules)) return i;
    }
    return -1;
}
