// The exchanges' forms of option trading codes and the underlying each form names: side first ("C2800SR707"),
// dashed ("m1707-P-2700"), side infix ("SR707C6000") and the index form ("IO1705-C-3300").
#include <cstring>
#include <map>
#include <utility>

#include "analytics/options_calculator.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_table.h"

namespace {

using Parts = std::vector<std::string>;

// Splits option trading codes into underlying code, side and strike, and finds the contract they
// name. The three futures forms share one path: a splitter cuts the code, then Checked keeps the
// parts only if the underlying maps in one of two markets. The Split and Find methods therefore
// run the same code and differ only in what they return. Index codes are recognised by their head
// alone, and their underlying is looked up under a fixed index code. Futures mappings go through
// the thread's TradeCodeMemo when one is alive.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSideLetter(char c) {
    return c == 'C' || c == 'c' || c == 'P' || c == 'p';
}

// The option's trading code, at most its 21-character field; empty when it has none.
std::string TradeCodeOf(const STKPTR& option) {
    const char* code = GetExtCode(option);
    return code ? std::string(code, strnlen(code, 21)) : std::string();
}

NAMEITEM* MapInPair(const std::string& code, int firstId, int secondId) {
    if (NAMEITEM* item = TradeCodeMemo::Map(code, FindMarketByCode(firstId))) return item;
    return TradeCodeMemo::Map(code, FindMarketByCode(secondId));
}

// The parts of a futures form stand only when the pair's markets hold their underlying, which comes back in found.
Parts Checked(Parts parts, int firstId, int secondId, NAMEITEM** found) {
    // Anything but exactly three parts skips the mapping, so found becomes null and the result is
    // empty.
    NAMEITEM* item = parts.size() == 3 ? MapInPair(parts[0], firstId, secondId) : nullptr;
    if (found) *found = item;
    return item ? parts : Parts();
}

// Only the text is folded to upper case, so the prefix must be given in capitals; "io1705" then
// matches "IO".
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

Parts SideFirst(const STKPTR& option, NAMEITEM** found) {
    std::string code = TradeCodeOf(option);
    if (code.empty()) return Parts();
    const char* side;
    if (code[0] == 'C' || code[0] == 'c')
        side = "C";
    else if (code[0] == 'P' || code[0] == 'p')
        side = "P";
    else
        return Parts();
    size_t len = code.size();
    // The strike ends at the first digit followed by a non-digit: in "C2800SR707" that is i = 4,
    // giving "2800" and "SR707". The bounds leave at least two characters for each of them.
    for (size_t i = 2; i + 2 < len; ++i) {
        if (IsDigit(code[i]) && !IsDigit(code[i + 1]))
            return Checked({code.substr(i + 1), side, code.substr(1, i)}, 2000, 2001, found);
    }
    return Parts();
}

Parts Dashed(const OptionsCalculator& calculator, const STKPTR& option, NAMEITEM** found) {
    std::string code = TradeCodeOf(option);
    if (code.empty()) return Parts();
    Parts parts;
    calculator.SplitString(code.c_str(), "-", parts);
    return Checked(parts, 2100, 2101, found);
}

Parts SideInfix(const STKPTR& option, NAMEITEM** found) {
    std::string code = TradeCodeOf(option);
    size_t len = code.size();
    // A side letter counts only between two digits, so letters of the product are passed over:
    // "SR707C6000" splits at p = 5 into "SR707", "C" and "6000".
    for (size_t p = 2; p + 2 < len; ++p) {
        if (IsDigit(code[p - 1]) && IsSideLetter(code[p]) && IsDigit(code[p + 1]))
            return Checked({code.substr(0, p), code.substr(p, 1), code.substr(p + 1)}, 2200, 2201, found);
    }
    return Parts();
}

}  // namespace

struct TradeCodeMemo::Entries {
    // The market is part of the key because the same code is tried in both markets of a pair and
    // may have a different answer in each.
    std::map<std::pair<int, std::string>, NAMEITEM*> mapped;
};

namespace {

// The innermost memo alive on this thread. Each memo restores the one before it, so nested memos
// must end in reverse order of creation.
thread_local TradeCodeMemo* currentMemo = nullptr;

}  // namespace

TradeCodeMemo::TradeCodeMemo() : entries_(new Entries), previous_(currentMemo) {
    currentMemo = this;
}

TradeCodeMemo::~TradeCodeMemo() {
    currentMemo = previous_;
    delete entries_;
}

NAMEITEM* TradeCodeMemo::Map(const std::string& tradeCode, int market) {
    if (!currentMemo) return MapTradeCode(tradeCode.c_str(), market);
    auto key = std::make_pair(market, tradeCode);
    auto& mapped = currentMemo->entries_->mapped;
    auto it = mapped.find(key);
    if (it != mapped.end()) return it->second;
    NAMEITEM* item = MapTradeCode(tradeCode.c_str(), market);
    // A null answer is remembered too, so a code that a market does not hold is searched for there
    // only once.
    mapped.emplace(std::move(key), item);
    return item;
}

std::vector<std::string> OptionsCalculator::SplitSideFirstCode(const STKPTR& option) const {
    return SideFirst(option, nullptr);
}

std::vector<std::string> OptionsCalculator::SplitDashedCode(const STKPTR& option) const {
    return Dashed(*this, option, nullptr);
}

std::vector<std::string> OptionsCalculator::SplitSideInfixCode(const STKPTR& option) const {
    return SideInfix(option, nullptr);
}

std::vector<std::string> OptionsCalculator::SplitIndexOptionCode(const STKPTR& option) const {
    std::string code = TradeCodeOf(option);
    if (code.empty()) return Parts();
    Parts parts;
    SplitString(code.c_str(), "-", parts);
    if (parts.empty()) return Parts();
    const std::string& head = parts[0];
    // The size test must come before head[2] is read. Parts are returned whatever their number, so
    // callers check for three themselves.
    if ((StartsWithNoCase(head, "IO") || StartsWithNoCase(head, "HO")) && head.size() > 2 && IsDigit(head[2]))
        return parts;
    return Parts();
}

// The split has already mapped the underlying in the rule's pair of markets; that answer is the one returned.
NAMEITEM* OptionsCalculator::FindUnderlyingSideFirst(const STKPTR& option) const {
    NAMEITEM* found = nullptr;
    SideFirst(option, &found);
    return found;
}

NAMEITEM* OptionsCalculator::FindUnderlyingDashed(const STKPTR& option) const {
    NAMEITEM* found = nullptr;
    Dashed(*this, option, &found);
    return found;
}

NAMEITEM* OptionsCalculator::FindUnderlyingSideInfix(const STKPTR& option) const {
    NAMEITEM* found = nullptr;
    SideInfix(option, &found);
    return found;
}

NAMEITEM* OptionsCalculator::FindIndexOptionUnderlying(const STKPTR& option) const {
    Parts parts = SplitIndexOptionCode(option);
    if (parts.size() < 3) return nullptr;
    // The split accepts only heads starting with IO or HO, so whatever is not IO here is HO.
    const char* index = StartsWithNoCase(parts[0], "IO") ? "000300" : "000016";
    return FindInstrument(index, FindMarketByCode(1000));
}
