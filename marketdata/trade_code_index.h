// The trading-code index of one futures market: from a broker's contract code to the first instrument, in name-table
// order, whose trading code (or, where the market allows it, quote code) matches it under the market's rules. Built
// on the first lookup after the name table or the trading codes change, with the rules read once for it, so a
// contract list of thousands maps without a scan of the table per contract.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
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

  private:
    using Map = std::unordered_map<std::string, int>;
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
