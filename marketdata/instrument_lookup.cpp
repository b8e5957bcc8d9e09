// Lookups by code go through each market's code index, trading codes through its trading-code index.
#include "marketdata/instrument_lookup.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "core/config_manager.h"
#include "core/text_case.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"

namespace {

TMarketData* MarketAt(int position) {
    if (position < 0 || position >= MarketCount) return nullptr;
    return GetMarket(position);
}

// Rules 1 and 2: the longer code, its last `kept` characters moved to start four characters before its end and cut
// to the shorter's length, equals the shorter. The dropped characters need not be digits.
bool MatchYearMonth(const char* a, const char* b, size_t kept) {
    size_t la = strlen(a), lb = strlen(b);
    size_t dropped = 4 - kept;
    if (la != lb + dropped && lb != la + dropped) return false;
    const char* shorter = la < lb ? a : b;
    const char* longer = la < lb ? b : a;
    size_t ll = la < lb ? lb : la;
    // A code without a four-character year-month has nothing to drop.
    if (ll < 4) return false;
    std::string moved(longer, ll);
    moved.replace(ll - 4, 4, moved.substr(ll - kept));
    return EqualsNoCase(shorter, moved.c_str());
}

struct MajorIndex {
    const char* code;
    int marketId;
};

const MajorIndex kMajorIndexes[] = {{"000001", 1000}, {"000002", 1000}, {"000003", 1000},
                                    {"000300", 1000}, {"399001", 1001}, {"399002", 1001},
                                    {"399003", 1001}, {"399005", 1001}, {"399006", 1001}};

// Whether Trading.ini [CodeMapping] has a key for the code. The key names are read once for the user's copy (again
// when another user's copy applies), so the codes of a contract list without a mapping of their own read no file; a
// code with one reads its value as before.
bool HasCodeMapping(ConfigureMgr* config, const char* code) {
    static std::mutex mutex;
    static auto* keys = new std::unordered_set<std::string>;
    static auto* readFor = new std::string;
    static bool read = false;
    const std::string userCopy = config->UserCopyPath(CFG_TRADING);
    std::lock_guard lock(mutex);
    if (!read || userCopy != *readFor) {
        keys->clear();
        for (const std::string& key : config->GetKeyNames(CFG_TRADING, "CodeMapping", ""))
            keys->insert(TradeCodeIndex::Fold(key.data(), key.size()));
        *readFor = userCopy;
        read = true;
    }
    return keys->count(TradeCodeIndex::Fold(code, strlen(code))) != 0;
}

}  // namespace

NAMEITEM* FindInstrument(const char* code, int market) {
    TMarketData* m = MarketAt(market);
    return m ? m->FindByCode(code) : nullptr;
}

NAMEITEM* FindInstrumentFrom(const char* code, int& market) {
    for (int i = market < 0 ? 0 : market; i < MarketCount; ++i) {
        if (NAMEITEM* item = FindInstrument(code, i)) {
            market = i;
            return item;
        }
    }
    return nullptr;
}

bool FindStkPtrByCode(const char* code, int& market, STKPTR& out, bool searchOthers) {
    if (!code || !MarketAt(market)) return false;
    NAMEITEM* item = FindInstrument(code, market);
    int found = market;
    for (int i = 0; !item && searchOthers && i < MarketCount; ++i) {
        if (i == market) continue;
        item = FindInstrument(code, i);
        found = i;
    }
    if (!item) return false;
    StkPtrAssign(out, STKPTR(item));
    market = found;
    return true;
}

NAMEITEM* FindInstrumentPreferMarket(const char* code, int& market, bool searchOthers) {
    STKPTR p;
    if (!FindStkPtrByCode(code, market, p, searchOthers)) return nullptr;
    return GetNameItem(p);
}

const char* GetExtCode(const STKPTR& p) {
    TMarketData* m = MarketAt(p.market);
    if (!m || !m->extraCodes || p.index >= m->instrumentCount) return nullptr;
    return m->extraCodes[p.index];
}

bool MatchCodeRules(const char* candidate, const char* code, const std::vector<int32_t>& rules) {
    if (!candidate || !code) return false;
    for (int32_t rule : rules) {
        bool match = false;
        switch (rule) {
            case 0:
                match = EqualsNoCase(candidate, code);
                break;
            case 1:
                match = MatchYearMonth(candidate, code, 3);
                break;
            case 2:
                match = MatchYearMonth(candidate, code, 2);
                break;
            default:
                break;
        }
        if (match) return true;
    }
    return false;
}

NAMEITEM* MapTradeCode(const char* tradeCode, int market) {
    return MapTradeCodeFirst(tradeCode, &market, 1);
}

NAMEITEM* MapTradeCodeFirst(const char* tradeCode, const int* markets, size_t count) {
    if (!tradeCode || !*tradeCode || !markets) return nullptr;
    ConfigureMgr* config = nullptr;
    std::string wanted;
    for (size_t i = 0; i < count; ++i) {
        TMarketData* m = MarketAt(markets[i]);
        if (!m || !m->extraCodes || !m->nameTable) continue;
        if (!config) {
            config = ConfigureMgr::Instance();
            if (HasCodeMapping(config, tradeCode))
                wanted = config->GetStringCached(CFG_TRADING, "CodeMapping", tradeCode, "");
            if (wanted.empty())
                wanted = tradeCode;
            else if (wanted.size() > 31)
                wanted.resize(31);
        }
        // The market's rules are read when its index is built, once per name table and trading codes.
        const int position =
            m->TradeCodes().Find(wanted.c_str(), m->nameTable, m->extraCodes, m->instrumentCount, [m, config] {
                TradeCodeIndex::Settings s;
                const char* defaultRules = m->marketId == 2200 || m->marketId == 2201 ? "0,1" : "0";
                s.rules = config->GetIntList(CFG_TRADING, "MarketCodeMapRule", std::to_string(m->marketId),
                                             defaultRules, ",");
                s.byQuoteCode =
                    config->IntListContains(CFG_TRADING, "Option", "ContractMapByVXCode", "", m->marketId, ",");
                return s;
            });
        if (position >= 0) return &m->nameTable[position];
    }
    return nullptr;
}

NAMEITEM* MapTradeCodeAnyMarket(const char* tradeCode) {
    if (!tradeCode || !*tradeCode) return nullptr;
    for (int i = 0; i < MarketCount; ++i)
        if (NAMEITEM* item = MapTradeCode(tradeCode, i)) return item;
    return nullptr;
}

bool IsMajorStockIndex(int market, const char* code) {
    if (!code || market < 0 || market >= MarketCount) return false;
    int id = GetMarketCode(market);
    for (const MajorIndex& index : kMajorIndexes)
        if (strcmp(index.code, code) == 0 && index.marketId == id) return true;
    return false;
}
