// The rebuild of the option contract index: clearing it, loading the option lists of the markets whose contracts
// underlie options, and filling each option's record from its trading code, the lists and the expiry rules.
#include <cstring>
#include <set>

#include "analytics/decimal_text.h"
#include "analytics/options_calculator.h"
#include "analytics/options_data_center.h"
#include "analytics/options_xml_parser.h"
#include "core/window_messages.h"
#include "marketdata/contract_expiry.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/safe_name.h"
#include "win32/winuser.h"

namespace {

// Rebuilds the option index in steps that depend on their order. The old content goes first;
// BuildIndex must then supply the underlyings, since LoadOptionLists reads the lists only for
// their markets, and DeriveOptionAttributes needs both records and lists. Futures options take
// side and strike from the trading code, style and ratio from the list, and dates from the
// underlying's expiry. Index options take everything from the code and fixed terms, and enter
// their series here. A code that does not split into enough parts leaves its record as it was.
std::string FolderOf(const TMarketData* market) {
    return std::string(market->info.folder, strnlen(market->info.folder, sizeof market->info.folder));
}

// A list attribute read as a number; an absent one (no list, no item, no attribute) counts as 1.
int32_t ListNumber(const UtilitySpace::OptionsXMLParser* parser, const char* code, const char* attribute) {
    if (!parser) return 1;
    std::string text = parser->GetItemAttribute(code, attribute);
    return text.empty() ? 1 : DecimalValue(text.c_str());
}

// Gives the sign used throughout the records, -1 for a call and 1 for a put. Both cases are
// accepted because some code forms pass the side letter on as written.
int32_t CallPutSign(const std::string& side) {
    if (side == "C" || side == "c") return -1;
    if (side == "P" || side == "p") return 1;
    return 0;
}

// The strike text in the option's own price scale; the low 32 bits of the product are kept.
int32_t ScaledStrike(const std::string& text, const NAMEITEM* option) {
    uint32_t value = static_cast<uint32_t>(DecimalValue(text.c_str()));
    // The strike text "3300" with a divisor of 1000 is stored as 3300000.
    return static_cast<int32_t>(value * option->divisor);
}

PackedDateTime ExpiryOf(int marketId, const char* code) {
    // The result of the lookup is not tested, so the date starts from a defined value.
    PackedDateTime date = PackedDateTime::FromValue(0);
    GetContractExpiryDate(date, static_cast<uint16_t>(marketId), code, true);
    return date;
}

}  // namespace

int OptionsDataCenter::Init(HWND window) {
    if (window) PostMessageA(window, WM_DATACENTER_INIT, 1, 0);
    // Lives until Init returns, so every step of the rebuild shares the same mappings and none
    // outlasts it.
    TradeCodeMemo memo;
    ClearIndex();
    BuildIndex();
    LoadOptionLists();
    DeriveOptionAttributes();
    return 0;
}

void OptionsDataCenter::ClearIndex() {
    productsByKind_.clear();
    underlyingByOption_.clear();
    optionsByUnderlying_.clear();
    seriesByProduct_.clear();
    optionsBySeries_.clear();
    records_.clear();
    // The map owns its parsers through plain pointers, so they must be deleted before the entries
    // are dropped.
    for (auto& entry : parsers_) {
        delete entry.second;
        entry.second = nullptr;
    }
    parsers_.clear();
}

void OptionsDataCenter::LoadOptionLists() {
    std::set<std::string> folders;
    for (const auto& entry : optionsByUnderlying_) {
        const TMarketData* market = GetMarket(StkPtrOfKey(entry.first).market);
        // The set keeps markets that share a folder from having the same list read twice.
        if (market) folders.insert(FolderOf(market));
    }
    for (auto& entry : parsers_) delete entry.second;
    parsers_.clear();

    for (const std::string& folder : folders) {
        // The folder name comes from the market definitions; only a plain name may become part of a path.
        if (!IsPlainFileName(folder.c_str())) continue;
        std::string path = "..\\data\\" + folder + "\\option.xml";
        auto* parser = new UtilitySpace::OptionsXMLParser;
        // Only a parser that has read its file enters the map, which then owns it; a failed one is
        // deleted at once.
        if (parser->ParseFile(path))
            parsers_[folder] = parser;
        else
            delete parser;
    }
}

int OptionsDataCenter::DeriveOptionAttributes() {
    OptionsCalculator* calculator = GetOptionsCalculator();
    if (!calculator) return 0;
    for (auto& entry : records_) {
        // Both derive methods use the option's name item for its divisor without testing it, so
        // contracts without one must be skipped here.
        if (!GetNameItem(StkPtrOfKey(entry.first))) continue;
        if (entry.second.kind == kFuturesOption)
            DeriveFuturesOption(calculator, entry.first, entry.second);
        else if (entry.second.kind == kIndexOption)
            DeriveIndexOption(calculator, entry.first, entry.second);
    }
    return 0;
}

void OptionsDataCenter::DeriveFuturesOption(OptionsCalculator* calculator, ContractKey optionKey, OptionsData& record) {
    STKPTR option = StkPtrOfKey(optionKey);
    const NAMEITEM* optionItem = GetNameItem(option);
    const NAMEITEM* underlying = GetUnderlyingNameItem(option);
    if (!underlying) return;
    STKPTR underlyingRef(underlying);
    const char* tradeCode = GetExtCode(underlyingRef);
    if (!tradeCode) return;
    std::string underlyingCode(tradeCode, strnlen(tradeCode, 21));
    const UtilitySpace::OptionsXMLParser* parser = GetXMLParser(underlyingRef);

    std::vector<std::string> parts;
    bool hasRule = true;
    // The rule market decides how the code is cut, each form serving a pair of markets.
    switch (record.ruleMarketId) {
        case 2000:
        case 2001:
            parts = calculator->SplitSideFirstCode(option);
            break;
        case 2100:
        case 2101:
            parts = calculator->SplitDashedCode(option);
            break;
        case 2200:
        case 2201:
            parts = calculator->SplitSideInfixCode(option);
            break;
        default:
            // Without a rule, side, strike, style and ratio stay as they are, but the dates below
            // are still filled in if the record already holds a known style.
            hasRule = false;
            break;
    }
    if (hasRule) {
        // Returning before the first assignment keeps a record from being half filled by a code
        // that did not split.
        if (parts.size() < 3) return;
        record.codeHead.Set(parts[0]);
        record.callPut = CallPutSign(parts[1]);
        record.strike = ScaledStrike(parts[2], optionItem);
        // The list is searched by the underlying's trading code, so all options on one contract
        // share style and ratio.
        record.exerciseStyle = ListNumber(parser, underlyingCode.c_str(), "T3003");
        record.exerciseRatio = ListNumber(parser, underlyingCode.c_str(), "T3006");
    }
    if (parts.size() == 3) {
        std::string letters;
        calculator->GetProductPrefix(parts[0].c_str(), letters);
        record.productLetters.Set(letters);
        // Calls and puts of one underlying get separate prefixes, such as "m1707-P" for a put on
        // m1707.
        record.sidePrefix.Set(parts[0] + "-" + parts[1]);
    }
    if (record.exerciseStyle == kEuropean || record.exerciseStyle == kAmerican) {
        PackedDateTime expiry = ExpiryOf(GetMarketCode(underlying->market), underlyingCode.c_str());
        record.expiryDate = expiry;
        // A European option can be exercised only at expiry, so its period starts and ends on that
        // day; for an American one the start is left at 0.
        record.exerciseStart = record.exerciseStyle == kEuropean ? expiry : PackedDateTime::FromValue(0);
        record.exerciseEnd = expiry;
    }
}

// Index options take nothing from the lists: European, ratio 1, and their series come from the code.
void OptionsDataCenter::DeriveIndexOption(OptionsCalculator* calculator, ContractKey optionKey, OptionsData& record) {
    STKPTR option = StkPtrOfKey(optionKey);
    const NAMEITEM* optionItem = GetNameItem(option);
    std::vector<std::string> parts = calculator->SplitIndexOptionCode(option);
    if (parts.size() < 3) return;
    record.codeHead.Set(parts[0]);
    std::string product;
    if (!calculator->GetProductPrefix(parts[0].c_str(), product) || product.empty()) return;
    record.productLetters.Set(product);
    record.sidePrefix.Set(parts[0] + "-" + parts[1]);
    // The head of the code is the series label, so "IO1705-C-3300" and "IO1705-P-3300" land in the
    // same series. Both containers are filled together to keep label and options in step.
    seriesByProduct_[product].insert(parts[0]);
    optionsBySeries_[SeriesKey(product, parts[0])].insert(optionKey);
    record.callPut = CallPutSign(parts[1]);
    record.strike = ScaledStrike(parts[2], optionItem);
    record.exerciseStyle = kEuropean;
    record.exerciseRatio = 1;
    // The expiry is looked up by the option's own rule market and code head, unlike futures
    // options, which use their underlying's market and code.
    PackedDateTime expiry = ExpiryOf(record.ruleMarketId, parts[0].c_str());
    record.expiryDate = expiry;
    record.exerciseStart = expiry;
    record.exerciseEnd = expiry;
}
