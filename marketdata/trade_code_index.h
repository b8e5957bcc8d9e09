// The trading-code index of one futures market: from a broker's contract code to the first instrument, in name-table
// order, whose trading code (or, where the market allows it, quote code) matches it under the market's rules. Built
// on the first lookup after the name table or the trading codes change, with the rules read once for it, so a
// contract list of thousands maps without a scan of the table per contract.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct NAMEITEM;

class TradeCodeIndex {
  public:
    // The market's matching settings, read when the index is built.
    struct Settings {
        std::vector<int32_t> rules;
        bool byQuoteCode = false;
    };

    // The position of the first of count instruments matching code, -1 when none. settings is asked only when the
    // index has to be built; an index built over other tables or another count is built again. Any thread may look
    // up.
    int Find(const char* code, const NAMEITEM* table, const char (*tradeCodes)[21], int count,
             const std::function<Settings()>& settings);
    // The name table or the trading codes changed: the next lookup builds again and reads the rules again.
    void Clear();
    // The code as the index keys it: ASCII letters upper-cased, a GBK character's two bytes kept, so two keys are
    // equal exactly when the codes are under EqualsNoCase.
    static std::string Fold(const char* code, size_t length);

    // Folded codes to the earliest position kept under each: open addressing over a table of twice the codes or
    // more, a slot the key's hash and entry, so a lookup that misses reads one slot and no key; the keys lie in one
    // array, not a node each.
    class Map {
      public:
        void Reserve(size_t codes);
        // The key keeps the position it was first kept with; an empty key is not kept.
        void Keep(std::string_view key, int position);
        int Find(std::string_view key) const;  // -1 when not kept

      private:
        struct Slot {
            uint32_t tag = 0;
            uint32_t entry = 0;  // 0: empty, else the entry's number + 1
        };
        struct Entry {
            char key[23];
            uint8_t length;
            int32_t position;
        };
        size_t SlotOf(std::string_view key, uint64_t hash) const;
        std::vector<Slot> slots_;
        std::vector<Entry> entries_;
    };

  private:
    // One set per kind of candidate code: [0] trading codes, [1] quote codes.
    struct Forms {
        Map exact;      // the code as it is
        Map noDecade;   // its year-month's decade digit dropped (rule 1, the candidate the longer)
        Map monthOnly;  // only the month of its year-month kept (rule 2, the candidate the longer)
    };

    void Build();
    int Lookup(const char* code) const;
    int Scan(const char* code) const;

    std::mutex mutex_;
    bool built_ = false;
    bool scanOnly_ = false;  // the index could not get its memory: scan as before
    const NAMEITEM* table_ = nullptr;
    const char (*tradeCodes_)[21] = nullptr;
    int count_ = 0;
    Settings settings_;
    Forms forms_[2];
};
