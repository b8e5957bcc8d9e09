// The contracts reply: each contract the quote side knows becomes a CContractInfo in Contract.dat; the list's end
// loads the file into the table, sorted, and moves the login on.
#include "trading/contract_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/user_path.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_table.h"
#include "marketdata/stkptr.h"
#include "trading/trade_shortcuts.h"
#include "trading/trade_sort.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"
#include "win32/profile.h"

namespace {

// A contract without a setting keeps no stops.
void ReadStops(const std::string* text, uint32_t& stop, uint32_t& profit, uint32_t& trail) {
    // Numbers missing from the text stay 0: "20,40" gives stop 20, profit 40 and no trail.
    unsigned a = 0, b = 0, c = 0;
    if (text) sscanf(text->c_str(), "%u,%u,%u", &a, &b, &c);
    stop = a;
    profit = b;
    // A trail needs a stop to move, so "0,40,10" keeps the profit of 40 and drops the trail.
    trail = a == 0 ? 0 : c;
}

// The fallback serves only a missing key. A key that is present but holds no number reads as 0.
int32_t ReadNumber(const std::string* text, int32_t fallback) {
    return text ? int32_t(atoi(text->c_str())) : fallback;
}

// The order must match the Section enum, whose values index both this array and settings_.
const char* const kSectionNames[] = {"DefVol", "DefCloseVol", "DefaultHeage", "AutoBuyStop", "AutoSellStop"};

// The futures markets by position, in the order a trading code is mapped through them.
std::vector<int> FuturesMarkets() {
    std::vector<int> markets;
    for (unsigned i = 0; i < GetFuturesMarketCount(); ++i) markets.push_back(GetFuturesMarketIndex(i));
    return markets;
}

// Null means that none of these markets knows the code; such a contract stays out of the table.
NAMEITEM* MapFuturesCode(const char* code, const std::vector<int>& markets) {
    return MapTradeCodeFirst(code, markets.data(), markets.size());
}

}  // namespace

// The five sections of the account's settings, read whole once a list, keys without regard to case.
void ContractList::ReadSettings(const std::string& file) {
    // Read together with the sections, because setting keys and group labels both depend on it;
    // one table must be built with one value throughout.
    twice_ = SelectContractTwice();
    for (int s = 0; s < kSections; ++s) settings_[s] = ReadSettingsSection(kSectionNames[s], file);
}

// The pointer leads into settings_ and holds only until the next ReadSettings. The key must
// already be lower-cased, since the map is searched as it stands.
const std::string* ContractList::Setting(Section section, const std::string& lowerKey) const {
    const auto& keys = settings_[section];
    if (keys.empty()) return nullptr;
    auto k = keys.find(lowerKey);
    return k == keys.end() ? nullptr : &k->second;
}

CContractInfo ContractList::MakeContract(const CVexaInstrumentField& record, const char* code, uint32_t stkptr) const {
    CContractInfo c;
    // The structure is written to Contract.dat as raw bytes, so clearing it also leaves no stray
    // memory in its gaps and ends the strings copied below.
    memset(&c, 0, sizeof c);
    memcpy(c.code, code, strnlen(code, 31));
    memcpy(c.exchangeId, record.exchangeId, strnlen(record.exchangeId, 7));
    c.contractMultiple = record.contractMultiple;
    c.priceTick = record.priceTick;
    // The key is made from the contract itself, so code and exchange must be filled in before this
    // line.
    const std::string key = LowerSettingKey(ContractSettingKey(c, twice_));
    // Without a setting an opening defaults to a volume of 1, the other two to 0.
    c.DefVol = ReadNumber(Setting(kDefVol, key), 1);
    c.DefCloseVol = ReadNumber(Setting(kDefCloseVol, key), 0);
    c.DefaultHeage = ReadNumber(Setting(kDefaultHeage, key), 0);
    ReadStops(Setting(kAutoBuyStop, key), c.buyStopTicks, c.buyProfitTicks, c.buyTrailTicks);
    ReadStops(Setting(kAutoSellStop, key), c.sellStopTicks, c.sellProfitTicks, c.sellTrailTicks);
    c.stkptr = stkptr;
    return c;
}

ContractList::~ContractList() {
    CloseFile();
}

std::string ContractList::TempPath(const char* investor) {
    return std::string(UserPath) + investor + "\\Contract.dat";
}

// May be called again at no cost, as the handle is reset. The invalid handle also tells OnEvent
// that the next record starts a new list.
void ContractList::CloseFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

// Ends a list that broke off. The file is closed before it is deleted, because it was opened
// without delete sharing. kept_ is left alone, so Rebuild can still work from the last complete
// list.
void ContractList::Fail(const std::string& path, const char* text, ContractListSteps& steps) {
    CloseFile();
    count_ = 0;  // the next list counts afresh
    loading_.clear();
    DeleteFileA(path.c_str());
    steps.CloseSession(text);
}

// Takes the list one event at a time. The first record opens the file and reads the settings, each
// further one appends, and the end reads the file back into the table. Every way out after the end
// has the file deleted.
void ContractList::OnEvent(unsigned status, const CVexaInstrumentField* record, const char* failureText,
                           const char* investor, EArray<CContractInfo>& contracts, EArray<ContractNameList>& groups,
                           ContractListSteps& steps) {
    const std::string path = TempPath(investor);
    const std::string settings = std::string(UserPath) + investor + "\\Consign.ini";
    const bool end = status == 0 && !record;
    // An end without any record before it opens nothing and falls through to the count check
    // below, which reports that there are no contracts.
    if (file_ == INVALID_HANDLE_VALUE && !end) {
        file_ = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) {
            steps.CloseSession("查询商品失败，临时文件写入失败。");
            return;
        }
        count_ = 0;
        writeFailed_ = false;
        ReadSettings(settings);
    }
    if (status != 0) {
        Fail(path, failureText ? failureText : "查询商品失败，系统内存不足。", steps);
        return;
    }
    if (record) {
        if (record->tradable == 0) return;
        // Kept before the mapping is tried, so a contract the quote side does not know yet can
        // still enter the table at a later Rebuild.
        loading_.push_back(*record);
        char code[33] = {};
        memcpy(code, record->code, 32);
        if (NAMEITEM* hit = MapFuturesCode(code, FuturesMarkets())) {
            const CContractInfo c = MakeContract(*record, code, STKPTR(hit).ToInt());
            SetFilePointer(file_, 0, nullptr, FILE_END);
            ++count_;
            DWORD written = 0;
            // A failed write does not stop the list: the flag changes the progress text, and the
            // size check at the end turns a short file into a failure.
            if (!WriteFile(file_, &c, sizeof c, &written, nullptr) || written != sizeof c) writeFailed_ = true;
        }
        char progress[64];
        snprintf(progress, sizeof progress, "更新商品列表...%i", count_);
        steps.ShowProgress(writeFailed_ ? "写入临时文件失败。" : progress);
        return;
    }

    // The list's end.
    kept_ = loading_;
    loading_.clear();
    CloseFile();
    // Taken into a local so the member is already reset for the next list, whichever return is
    // used below.
    const int count = count_;
    count_ = 0;
    if (count <= 0) {
        // A list with no contract leaves no file behind either.
        DeleteFileA(path.c_str());
        steps.CloseSession("没有可以交易的商品。");
        return;
    }
    const char* failure = nullptr;
    std::vector<CContractInfo> table;
    // The size must equal the count times the record size: 3 contracts counted but only 2 written
    // is refused here, before the table is touched.
    HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        failure = "读取临时文件失败。";
    } else if (GetFileSize(in, nullptr) != DWORD(count) * sizeof(CContractInfo)) {
        failure = "写入临时文件失败。";
    } else {
        contracts.SetCount(0);
        if (contracts.SetCount(count) != count) {
            failure = "内存不足。";
        } else {
            int read = 0;
            DWORD got = 0;
            // Reads straight into the table; a short read stops the loop, and read < count then
            // marks the failure.
            while (read < count && ReadFile(in, &contracts.GetItems()[read], sizeof(CContractInfo), &got, nullptr) &&
                   got == sizeof(CContractInfo))
                ++read;
            if (read < count) failure = "读取临时文件失败。";
        }
    }
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    DeleteFileA(path.c_str());
    // The table is emptied so that no half-read contracts remain in use. The stop defaults are
    // still loaded after the session is closed.
    if (failure) {
        contracts.SetCount(0);
        steps.CloseSession(failure);
        steps.LoadAutoStopDefaults();
        return;
    }
    CContractInfo* items = contracts.GetItems();
    // Must come before the groups are built, since a group is a run of neighbours in the sorted
    // table.
    qsort(items, size_t(count), sizeof(CContractInfo), CompareContractsByStock);
    FillBoxesAndGroups(contracts, groups);
    steps.Loaded();
    steps.LoadAutoStopDefaults();
}

// The contract boxes list the table's codes in table order; a product group runs over consecutive contracts of one
// group text.
void ContractList::FillBoxesAndGroups(const EArray<CContractInfo>& table, EArray<ContractNameList>& groups) {
    const int count = table.GetCount();
    const CContractInfo* items = table.GetItems();
    boxCodes_.clear();
    for (int i = 0; i < count; ++i) boxCodes_.emplace_back(items[i].code, strnlen(items[i].code, sizeof items[i].code));
    groups.SetCount(0);
    std::string previous;
    for (int i = 0; i < count; ++i) {
        char text[32] = {};
        ContractGroupLabel(items[i], text, twice_);
        const std::string label(text, strnlen(text, sizeof text));
        // Only the label just before is compared, so a label that comes back later opens a second
        // group. Because previous starts empty, leading contracts with an empty label open none.
        if (label == previous) continue;
        // A group is closed when the next one begins: labels A, A, B give A the range 0 to 1 here,
        // and B gets its end after the loop.
        if (groups.GetCount() > 0) groups.GetItems()[groups.GetCount() - 1].last = i - 1;
        ContractNameList g;
        memset(&g, 0, sizeof g);
        snprintf(g.group, sizeof g.group, "%s", label.c_str());
        g.first = i;
        g.last = i;
        groups.Add(g);
        previous = label;
    }
    if (groups.GetCount() > 0) groups.GetItems()[groups.GetCount() - 1].last = count - 1;
}

// Works in two halves: the new table and a copy of the old one are built first, and only then is
// the live table replaced. Running out of memory in the first half therefore changes nothing in
// the table.
bool ContractList::Rebuild(int market, const char* investor, TradeStores& stores, ContractRebuildSteps& steps) {
    if (!investor || !*investor) return false;
    bool futures = false;
    for (unsigned i = 0; i < GetFuturesMarketCount() && !futures; ++i) futures = GetFuturesMarketIndex(i) == market;
    if (!futures) return false;

    // The settings are read again, so edits made to them since the login take effect in the
    // rebuilt contracts.
    ReadSettings(std::string(UserPath) + investor + "\\Consign.ini");
    EArray<CContractInfo>& table = stores.contracts;
    std::vector<CContractInfo> rebuilt, old;
    try {
        rebuilt.reserve(kept_.size());
        const std::vector<int> markets = FuturesMarkets();
        for (const CVexaInstrumentField& record : kept_) {
            // A kept code may fill its whole field: it is cut there.
            char code[33] = {};
            memcpy(code, record.code, 32);
            if (NAMEITEM* hit = MapFuturesCode(code, markets))
                rebuilt.push_back(MakeContract(record, code, STKPTR(hit).ToInt()));
        }
        old.assign(table.GetItems(), table.GetItems() + table.GetCount());
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int count = int(rebuilt.size());
    table.SetCount(0);
    // If the table cannot grow to the new size, the old contracts are copied back and the boxes,
    // groups and positions are left as they were.
    if (table.SetCount(count) != count) {
        table.SetCount(int(old.size()));
        if (!old.empty()) memcpy(static_cast<void*>(table.GetItems()), old.data(), old.size() * sizeof(CContractInfo));
        return false;
    }
    if (count > 0) memcpy(static_cast<void*>(table.GetItems()), rebuilt.data(), size_t(count) * sizeof(CContractInfo));

    steps.LoadAutoStopDefaults();
    // Sorted by the new quote contracts, and before the boxes, groups and shortcuts, which follow
    // the finished table.
    if (count > 0) qsort(table.GetItems(), size_t(count), sizeof(CContractInfo), CompareContractsByStock);
    FillBoxesAndGroups(table, stores.productGroups);
    LoadContractShortcuts(stores.contractShortcuts);

    // An index the renewed table gives to another instrument must not stay on a line whose code it no longer maps.
    // The table's own contracts were mapped against this code table as they were built.
    InvestorPosition_Lite* lines = stores.positions.GetItems();
    // Each position is mapped again from its code, not from its old index, which may now belong to
    // another instrument.
    for (int i = 0; i < stores.positions.GetCount(); ++i) lines[i].stkptr = FuturesQuoteContract(lines[i].code);
    steps.RemapConditionOrders();
    return true;
}
