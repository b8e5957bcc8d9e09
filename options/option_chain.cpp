// The option T-board's row model.
#include "options/option_chain.h"

#include <algorithm>
#include <cstring>

#include "analytics/options_calculator.h"

// Reads and writes the packed fields of an option board's cells and builds the board itself, one
// row per strike with a call side and a put side. FillUnderlyings and FillExpiries supply the
// choices, and BuildChain turns the chosen pair into Rows and RowOrder, which the Row and GridRow
// lookups then read. The selection indexes in ChainLists tie these steps together, with -1 meaning
// nothing is selected. After a code reload, ContractAfterCodeReload checks the current contract
// against the same selection.
uint16_t FlashStampOf(const BLKSTKPTR& side) {
    uint16_t stamp;
    memcpy(&stamp, side.reserved, sizeof stamp);
    return stamp;
}

int32_t ChangeMaskOf(const BLKSTKPTR& side) {
    int32_t mask;
    // The mask takes the four reserved bytes after the two-byte stamp; memcpy lets it be read from
    // that offset whatever its alignment.
    memcpy(&mask, side.reserved + 2, sizeof mask);
    return mask;
}

void SetFlash(BLKSTKPTR& side, uint16_t stamp, int32_t mask) {
    memcpy(side.reserved, &stamp, sizeof stamp);
    SetChangeMask(side, mask);
}

// Leaves the stamp in bytes 0 and 1 as it was, so the mask can change without restarting the
// stamp.
void SetChangeMask(BLKSTKPTR& side, int32_t mask) {
    memcpy(side.reserved + 2, &mask, sizeof mask);
}

STKPTR SideContract(const BLKSTKPTR& side) {
    STKPTR p;
    p.market = static_cast<uint8_t>(side.market);
    p.variety = side.variety;
    // The side keeps the index signed: 40000 is stored as -25536, and this cast brings back 40000.
    p.index = static_cast<uint16_t>(side.index);
    return p;
}

// Both operands are brought to unsigned before comparing, or indexes above 32767 would never
// match. The variety is not compared.
bool SideIs(const BLKSTKPTR& side, const STKPTR& contract) {
    return static_cast<uint8_t>(side.market) == contract.market && static_cast<uint16_t>(side.index) == contract.index;
}

// Position and the reserved flash bytes keep their values.
void SetSideContract(BLKSTKPTR& side, const STKPTR& contract) {
    side.market = contract.market;
    side.variety = contract.variety;
    side.index = static_cast<int16_t>(contract.index);
}

namespace {

int IndexOf(const std::vector<std::string>& items, const std::string& text) {
    auto it = std::find(items.begin(), items.end(), text);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

}  // namespace

// Clears the old choice first, so an invalid underlying leaves an empty list and -1. calc must not
// be null.
void OptionChain::FillExpiries(const OptionsCalculator* calc, ChainLists& lists) {
    lists.expiries.clear();
    lists.expiry = -1;
    if (lists.underlying < 0 || lists.underlying >= static_cast<int>(lists.underlyings.size())) return;
    lists.expiries = calc->GetSeriesOfProduct(lists.underlyings[lists.underlying]);
    if (!lists.expiries.empty()) lists.expiry = 0;
}

void OptionChain::FillUnderlyings(const OptionsCalculator* calc, ChainLists& lists) {
    std::vector<std::string> codes = calc->GetProducts();
    // With no products, the previous list and selection stay.
    if (codes.empty()) return;
    lists.underlyings = std::move(codes);
    lists.underlying = 0;
}

bool OptionChain::BuildChain(const OptionsCalculator* calc, int rebuildCause, STKPTR& current, ChainLists& lists) {
    if (!calc) return false;
    bool located = false;
    if (rebuildCause == 0) {
        STKPTR cur = current;
        const std::vector<STKPTR> ofUnderlying = calc->GetOptionsOfUnderlying(cur);
        // A non-empty result means current is an underlying, so its first option stands in for it
        // when the series is looked up.
        if (!ofUnderlying.empty()) cur = ofUnderlying.front();
        const std::string key = calc->GetSeriesOfOption(cur);
        const size_t bar = key.find('|');
        // The key splits at its first bar: "AB|12" gives underlying "AB" and expiry "12". Without
        // a bar, or with nothing before it, the first underlying and first expiry are taken.
        if (bar == std::string::npos || bar == 0) {
            lists.underlying = lists.underlyings.empty() ? -1 : 0;
            FillExpiries(calc, lists);
        } else {
            lists.underlying = IndexOf(lists.underlyings, key.substr(0, bar));
            FillExpiries(calc, lists);
            lists.expiry = IndexOf(lists.expiries, key.substr(bar + 1));
            located = true;
            current = cur;
        }
    }
    // These checks and the one on the underlying come before Rows is cleared, so a false return
    // leaves the previous chain standing.
    if (lists.underlying < 0 || lists.underlying >= static_cast<int>(lists.underlyings.size())) return false;
    if (lists.expiry < 0 || lists.expiry >= static_cast<int>(lists.expiries.size())) return false;
    const std::string& code = lists.underlyings[lists.underlying];
    const std::string& expiry = lists.expiries[lists.expiry];
    const std::vector<STKPTR> options = calc->GetOptionsOfSeries(code, expiry);
    NAMEITEM* und = calc->GetSeriesUnderlying(code, expiry);
    if (!und) return false;
    Underlying = BLKSTKPTR{};
    SetSideContract(Underlying, STKPTR(und));
    UnderlyingTag = lists.underlying;
    ExpiryTag = lists.expiry;

    Rows.clear();
    uint16_t order = 0;
    for (const STKPTR& option : options) {
        const int32_t cp = calc->GetCallPut(option);
        if (cp == 0) continue;
        // try_emplace returns the existing row for a known strike, so a call and a put at 3000
        // share one row.
        TStlStk& row = Rows.try_emplace(calc->GetStrikePrice(option), TStlStk{}).first->second;
        BLKSTKPTR& side = cp < 0 ? row.Call : row.Put;
        SetSideContract(side, option);
        // Numbers the options in series order; those skipped for a zero call/put value use up no
        // number.
        side.position = static_cast<int16_t>(order++);
        (cp < 0 ? row.CallPresent : row.PutPresent) = 1;
    }
    RowOrder.clear();
    for (const auto& [key, row] : Rows) RowOrder.push_back(key);
    // A contract found through its series key is kept; otherwise the first row supplies one, its
    // call if present, else its put.
    if (!Rows.empty() && !located) {
        const TStlStk& first = Rows.begin()->second;
        current = SideContract(first.CallPresent ? first.Call : first.Put);
    }
    return true;
}

const TStlStk* OptionChain::Row(int key) const {
    auto it = Rows.find(key);
    return it == Rows.end() ? nullptr : &it->second;
}

// The pointer is good only until the next successful BuildChain, which clears Rows.
TStlStk* OptionChain::Row(int key) {
    auto it = Rows.find(key);
    return it == Rows.end() ? nullptr : &it->second;
}

const TStlStk* OptionChain::GridRow(int r) const {
    // Grid rows count from 1: r = 1 reads RowOrder[0], while 0 and anything past the last row give
    // null.
    if (r < 1 || r > static_cast<int>(RowOrder.size())) return nullptr;
    return Row(RowOrder[r - 1]);
}

TStlStk* OptionChain::GridRow(int r) {
    if (r < 1 || r > static_cast<int>(RowOrder.size())) return nullptr;
    return Row(RowOrder[r - 1]);
}

// Without a usable selection the contract is returned unchanged.
STKPTR ContractAfterCodeReload(const OptionsCalculator* calc, const ChainLists& lists, const STKPTR& current) {
    if (!calc || lists.underlying < 0 || lists.underlying >= static_cast<int>(lists.underlyings.size()) ||
        lists.expiry < 0 || lists.expiry >= static_cast<int>(lists.expiries.size()))
        return current;
    const std::vector<STKPTR> options =
        calc->GetOptionsOfSeries(lists.underlyings[lists.underlying], lists.expiries[lists.expiry]);
    if (options.empty()) {
        STKPTR invalid = current;
        // An empty series is reported by market 255, with the other fields kept.
        invalid.market = 255;
        return invalid;
    }
    for (const STKPTR& option : options)
        if (option.market == current.market && option.index == current.index) return current;
    return options.front();
}
