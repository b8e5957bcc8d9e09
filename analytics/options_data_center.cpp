// The option contract index: its build from the market table, its lookups and the updates of its records.
#include "analytics/options_data_center.h"

#include <cstring>

#include "analytics/options_calculator.h"
#include "analytics/options_xml_parser.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"

namespace {

// Links each option of the market table to its underlying and keeps a record per option, all in
// maps keyed by ContractKey. BuildIndex walks the table, files the index and futures options it
// can resolve, and only then groups the futures options into series. Lookups turn keys back into
// STKPTR values, or into name items fetched at the moment of the call, and answer empty or null
// for an unknown key. SetOptionsField and SetExpiryDate change a record in place, so neither
// reaches an option that has not been indexed.
constexpr int kFuturesVariety = 100;
constexpr uint16_t kIndexOptionRuleMarket = 2300;

template <typename Set>
std::vector<typename Set::value_type> ListOf(const Set& set) {
    return std::vector<typename Set::value_type>(set.begin(), set.end());
}

// The result follows the signed key order of the set: instrument index first, then variety, then
// market, because the index fills the upper 16 bits.
std::vector<STKPTR> ContractsOf(const std::set<ContractKey>& keys) {
    std::vector<STKPTR> out;
    out.reserve(keys.size());
    for (ContractKey key : keys) out.push_back(StkPtrOfKey(key));
    return out;
}

int VarietyKind(const TMarketData* market, const NAMEITEM* item) {
    return market->GetVariety(item)->kind;
}

// The product of a futures series: the underlying's name up to its first digit; empty when it has no digit or
// begins with one.
std::string ProductOfName(const char* name, size_t size) {
    // strnlen keeps the scan inside the field when a name fills it without a terminator. "ab2405"
    // gives "ab".
    size_t length = strnlen(name, size);
    for (size_t i = 0; i < length; ++i)
        if (name[i] >= '0' && name[i] <= '9') return std::string(name, i);
    return std::string();
}

}  // namespace

ContractKey KeyOf(const STKPTR& p) {
    return static_cast<ContractKey>(p.ToInt());
}

// Must mirror the byte order of ToInt, or stored keys would lead to other contracts. Key
// 0x012C0502 unpacks to market 2, variety 5 and index 300 (0x012C).
STKPTR StkPtrOfKey(ContractKey key) {
    uint32_t packed = static_cast<uint32_t>(key);
    STKPTR p;
    p.market = static_cast<uint8_t>(packed);
    p.variety = static_cast<uint8_t>(packed >> 8);
    p.index = static_cast<uint16_t>(packed >> 16);
    return p;
}

OptionsDataCenter::~OptionsDataCenter() {
    ClearIndex();
}

// AddFuturesSeries files under this text and the lookups search by it, so both sides have to build
// it here. Product "ab" with label "ab2405" gives "ab|ab2405".
std::string OptionsDataCenter::SeriesKey(const std::string& product, const std::string& seriesLabel) {
    return product + "|" + seriesLabel;
}

// Adds to whatever the maps already hold, so a clean rebuild needs ClearIndex first. Without a
// calculator it returns and leaves the index as it was.
void OptionsDataCenter::BuildIndex() {
    OptionsCalculator* calculator = GetOptionsCalculator();
    if (!calculator) return;
    std::set<ContractKey> seen;
    for (int position = 0; position < MarketCount; ++position) {
        TMarketData* market = GetMarket(position);
        if (!market || !market->nameTable || !calculator->MarketHasOptions(market->marketId)) continue;
        for (int i = 0; i < market->instrumentCount; ++i) {
            const NAMEITEM* item = &market->nameTable[i];
            STKPTR option;
            // The reference takes the market's position in the table, which is what GetMarket
            // expects later; marketId serves only the question whether the market has options.
            option.market = static_cast<uint8_t>(position);
            option.variety = item->variety;
            option.index = static_cast<uint16_t>(i);
            // Varieties of other kinds, stock options (111) among them, are passed over and get no
            // record.
            int kind = VarietyKind(market, item);
            if (kind == kIndexOption)
                IndexIndexOption(calculator, option, seen);
            else if (kind == kFuturesOption)
                IndexFuturesOption(calculator, option, seen);
        }
    }
    // Has to wait for the end of the walk: AddFuturesSeries copies the option set of an
    // underlying, which is complete only once every market has been visited. Since seen is a set,
    // an underlying with many options is handled once.
    for (ContractKey underlying : seen) AddFuturesSeries(underlying);
}

// All checks come before the first write, so an option that fails one of them leaves no trace in
// any map.
void OptionsDataCenter::IndexIndexOption(OptionsCalculator* calculator, const STKPTR& option,
                                         std::set<ContractKey>& seen) {
    const NAMEITEM* underlying = calculator->FindIndexOptionUnderlying(option);
    if (!underlying) return;
    std::vector<std::string> parts = calculator->SplitIndexOptionCode(option);
    if (parts.size() < 3) return;
    std::string product;
    if (!calculator->GetProductPrefix(parts[0].c_str(), product) || product.empty()) return;

    ContractKey optionKey = KeyOf(option);
    ContractKey underlyingKey = KeyOf(STKPTR(underlying));
    // The two directions are written together; GetUnderlyingNameItem reads the first and
    // GetOptionsOfUnderlying the second, and they must agree.
    underlyingByOption_[optionKey] = underlyingKey;
    optionsByUnderlying_[underlyingKey].insert(optionKey);
    // The blank record has exercise style 0, which is kEuropean, so SetExpiryDate treats the
    // option as European until another style is stored.
    OptionsData record = OptionsData::Blank();
    record.ruleMarketId = kIndexOptionRuleMarket;
    record.kind = kIndexOption;
    records_[optionKey] = record;
    seen.insert(underlyingKey);
    productsByKind_[kIndexOption].insert(product);
}

void OptionsDataCenter::IndexFuturesOption(OptionsCalculator* calculator, const STKPTR& option,
                                           std::set<ContractKey>& seen) {
    // The three code forms are tried in a fixed order and the first match wins. An option that
    // matches none is left out, and IsOption then answers false for it.
    const NAMEITEM* underlying = calculator->FindUnderlyingDashed(option);
    if (!underlying) underlying = calculator->FindUnderlyingSideInfix(option);
    if (!underlying) underlying = calculator->FindUnderlyingSideFirst(option);
    if (!underlying) return;

    ContractKey optionKey = KeyOf(option);
    ContractKey underlyingKey = KeyOf(STKPTR(underlying));
    underlyingByOption_[optionKey] = underlyingKey;
    optionsByUnderlying_[underlyingKey].insert(optionKey);
    OptionsData record = OptionsData::Blank();
    // The rules come from the exchange of the underlying, not from the market in which the option
    // itself is listed.
    record.ruleMarketId = static_cast<uint16_t>(GetMarketCode(underlying->market));
    record.kind = kFuturesOption;
    records_[optionKey] = record;
    seen.insert(underlyingKey);
}

// A futures underlying gives its product (the name before its digits) one series, labelled with its whole name.
void OptionsDataCenter::AddFuturesSeries(ContractKey underlying) {
    STKPTR p = StkPtrOfKey(underlying);
    const NAMEITEM* item = GetNameItem(p);
    if (!item) return;
    const TMarketData* market = GetMarket(p.market);
    // Index underlyings arrive here through seen as well; this test turns them away before
    // anything is written.
    if (!market || VarietyKind(market, item) != kFuturesVariety) return;
    std::string product = ProductOfName(item->name, sizeof item->name);
    if (product.empty()) return;
    std::string label(item->name, strnlen(item->name, sizeof item->name));
    seriesByProduct_[product].insert(label);
    // The key is built from names, so two underlyings with the same name share one series and
    // their options are merged.
    std::set<ContractKey>& series = optionsBySeries_[SeriesKey(product, label)];
    // The underlying comes from seen, so its entry already exists and the subscript does not
    // create an empty one.
    const std::set<ContractKey>& options = optionsByUnderlying_[underlying];
    series.insert(options.begin(), options.end());
    productsByKind_[kFuturesOption].insert(product);
}

std::vector<std::string> OptionsDataCenter::GetProductsOfKind(int32_t kind) const {
    auto it = productsByKind_.find(kind);
    return it == productsByKind_.end() ? std::vector<std::string>() : ListOf(it->second);
}

std::vector<std::string> OptionsDataCenter::GetProducts() const {
    std::vector<std::string> out;
    out.reserve(seriesByProduct_.size());
    for (const auto& entry : seriesByProduct_) out.push_back(entry.first);
    return out;
}

std::vector<std::string> OptionsDataCenter::GetSeriesOfProduct(const std::string& product) const {
    auto it = seriesByProduct_.find(product);
    return it == seriesByProduct_.end() ? std::vector<std::string>() : ListOf(it->second);
}

std::vector<STKPTR> OptionsDataCenter::GetOptionsOfSeriesKey(const std::string& seriesKey) const {
    auto it = optionsBySeries_.find(seriesKey);
    return it == optionsBySeries_.end() ? std::vector<STKPTR>() : ContractsOf(it->second);
}

std::vector<STKPTR> OptionsDataCenter::GetOptionsOfSeries(const std::string& product,
                                                          const std::string& seriesLabel) const {
    return GetOptionsOfSeriesKey(SeriesKey(product, seriesLabel));
}

NAMEITEM* OptionsDataCenter::GetSeriesUnderlyingByKey(const std::string& seriesKey) const {
    auto it = optionsBySeries_.find(seriesKey);
    if (it == optionsBySeries_.end() || it->second.empty()) return nullptr;
    // The options of a series are filed through their underlying, so the first one can answer for
    // all. If same-named underlyings were merged, the lowest option key decides.
    return GetUnderlyingNameItem(StkPtrOfKey(*it->second.begin()));
}

NAMEITEM* OptionsDataCenter::GetSeriesUnderlying(const std::string& product, const std::string& seriesLabel) const {
    return GetSeriesUnderlyingByKey(SeriesKey(product, seriesLabel));
}

std::string OptionsDataCenter::GetSeriesOfOption(const STKPTR& option) const {
    ContractKey key = KeyOf(option);
    // There is no reverse map, so this scans the series in key order, and its cost grows with
    // their number. The result is the full series key, product and "|" included, or empty for an
    // option in no series.
    for (const auto& entry : optionsBySeries_)
        if (entry.second.count(key)) return entry.first;
    return std::string();
}

std::vector<STKPTR> OptionsDataCenter::GetUnderlyings() const {
    std::vector<STKPTR> out;
    out.reserve(optionsByUnderlying_.size());
    for (const auto& entry : optionsByUnderlying_) out.push_back(StkPtrOfKey(entry.first));
    return out;
}

std::vector<STKPTR> OptionsDataCenter::GetOptionsOfUnderlying(const STKPTR& underlying) const {
    auto it = optionsByUnderlying_.find(KeyOf(underlying));
    return it == optionsByUnderlying_.end() ? std::vector<STKPTR>() : ContractsOf(it->second);
}

NAMEITEM* OptionsDataCenter::GetUnderlyingNameItem(const STKPTR& option) const {
    auto it = underlyingByOption_.find(KeyOf(option));
    return it == underlyingByOption_.end() ? nullptr : GetNameItem(StkPtrOfKey(it->second));
}

// The pointer leads into records_. Map nodes do not move, so it survives the insertion of other
// records, but not the removal of its own.
OptionsData* OptionsDataCenter::FindOptionsData(const STKPTR& contract) {
    auto it = records_.find(KeyOf(contract));
    return it == records_.end() ? nullptr : &it->second;
}

const OptionsData* OptionsDataCenter::FindOptionsData(const STKPTR& contract) const {
    auto it = records_.find(KeyOf(contract));
    return it == records_.end() ? nullptr : &it->second;
}

bool OptionsDataCenter::IsOption(const STKPTR& contract) const {
    return records_.count(KeyOf(contract)) != 0;
}

bool OptionsDataCenter::IsUnderlying(const STKPTR& contract) const {
    return optionsByUnderlying_.count(KeyOf(contract)) != 0;
}

UtilitySpace::OptionsXMLParser* OptionsDataCenter::GetXMLParser(const STKPTR& contract) const {
    const TMarketData* market = GetMarket(contract.market);
    if (!market) return nullptr;
    // Parsers are filed by market folder, so all contracts of one market share a parser.
    auto it = parsers_.find(std::string(market->info.folder, strnlen(market->info.folder, sizeof market->info.folder)));
    return it == parsers_.end() ? nullptr : it->second;
}

// The callers pass the pairs of the field table; a range past the record's end is refused rather than written
// over whatever follows the record in memory.
void OptionsDataCenter::SetOptionsField(const STKPTR& contract, const void* source, int offset, int length) {
    OptionsData* record = FindOptionsData(contract);
    // The offset is bounded before it is subtracted, and length is compared with the room left, so
    // no sum can overflow. At offset 136 a length of 8 fits exactly (144 - 136) and 9 is refused.
    if (!record || !source || offset < 0 || length < 0 || offset > static_cast<int>(sizeof(OptionsData)) ||
        length > static_cast<int>(sizeof(OptionsData)) - offset)
        return;
    memcpy(reinterpret_cast<char*>(record) + offset, source, static_cast<size_t>(length));
}

// The style decides which dates are written, so it must be stored before the date; a later change
// of style does not recompute them. expiryPushed is not touched here.
void OptionsDataCenter::SetExpiryDate(const STKPTR& contract, const PackedDateTime* date) {
    OptionsData* record = FindOptionsData(contract);
    if (!record || !date) return;
    switch (record->exerciseStyle) {
        case kEuropean:
            record->expiryDate = *date;
            record->exerciseStart = *date;
            record->exerciseEnd = *date;
            break;
        case kAmerican:
            record->expiryDate = *date;
            record->exerciseStart = PackedDateTime::FromValue(0);
            record->exerciseEnd = *date;
            break;
        // The start of a Bermudan exercise period does not follow from the expiry date, so the
        // stored exerciseStart is kept.
        case kBermudan:
            record->expiryDate = *date;
            record->exerciseEnd = *date;
            break;
        // SetOptionsField copies raw bytes, so a style outside 0 to 2 can occur; then none of the
        // dates changes, not even the expiry.
        default:
            break;
    }
}
