// The market object: construction of its arrays, kind predicates, name table and quotes, the new-day reset.
#include "marketdata/market_data.h"

#include <cstdio>
#include <cstring>

#include "core/config_manager.h"
#include "core/dir_helpers.h"
#include "core/efile.h"
#include "core/guarded_heap.h"
#include "core/string_helpers.h"
#include "core/whole_file.h"
#include "marketdata/info_client.h"
#include "marketdata/market_table.h"
#include "marketdata/safe_name.h"
#include "win32/profile.h"

namespace {

// The record size can be given apart from sizeof(T): the bond arrays are allocated by their own
// record-size constants, the others by the size of their type.
template <typename T>
T* AllocArray(size_t count, size_t recordSize = sizeof(T)) {
    return static_cast<T*>(GuardedAlloc(count * recordSize));
}

// Takes the pointer by reference and leaves it null, so a second call does nothing and the null
// tests throughout this class see the array as absent.
template <typename T>
void FreeArray(T*& p) {
    if (p) GuardedFree(p);
    p = nullptr;
}

}  // namespace

const char* MarketStateLabel(uint8_t state) {
    switch (state) {
        case kMarketDormant:
            return "休眠";
        case kMarketInitialising:
            return "初始化";
        case kMarketRunning:
            return "转码";
        default:
            return "未知";
    }
}

// An index outside 0 to kMaxMarkets - 1 is stored as 0. The arrays are sized by capacity, not by
// the instruments actually listed, so a name table loaded later fits without reallocation as long
// as its count is held to capacity.
TMarketData::TMarketData(int index, const MKTINFO& definition)
    : marketIndex(static_cast<uint8_t>(index >= 0 && index < kMaxMarkets ? index : 0)),
      marketId(definition.id),
      capacity(definition.capacity),
      info(definition) {
    // Must come before the futures list is searched below: that list, not info.kind, decides
    // whether extraCodes is allocated.
    if (info.kind == kMarketFutures) AddFuturesMarket(marketIndex);
    EMakeDirPath("..\\data");

    bool futuresListed = false;
    for (unsigned i = 0; i < GetFuturesMarketCount(); ++i) futuresListed |= GetFuturesMarketIndex(i) == marketIndex;
    nameTable = AllocArray<NAMEITEM>(capacity);
    if (futuresListed) extraCodes = AllocArray<char[21]>(capacity);
    quotes = AllocArray<QuoteRecord>(capacity);
    if (IsStockMarket()) finance = AllocArray<FinanceRecord>(capacity);
    bondInfo = AllocArray<BondInfoRecord>(capacity, kBondInfoRecordSize);
    bondValues = AllocArray<BondValueRecord>(capacity, kBondValueRecordSize);
    recentTrades = AllocArray<RecentTrades>(capacity);
    // Only these four arrays are required. A null finance or extraCodes is also the normal state
    // of a market without such data, and the code that uses them here tests for it.
    if (!nameTable || !quotes || !bondInfo || !recentTrades) {
        // An empty market, consistently: no array is half there for a later load to fill.
        errorCode = kMarketAllocationFailed;
        FreeArray(nameTable);
        FreeArray(extraCodes);
        FreeArray(quotes);
        FreeArray(finance);
        FreeArray(bondInfo);
        FreeArray(bondValues);
        FreeArray(recentTrades);
        return;
    }

    // Session lengths are worked out once per variety and kept in this object's own copy of the
    // definition; longestVariety ends as the largest of them.
    for (int v = 0; v < info.varietyCount; ++v) {
        info.varieties[v].totalMinutes = static_cast<uint16_t>(SessionMinutes(v));
        if (info.varieties[v].totalMinutes > longestVariety) longestVariety = info.varieties[v].totalMinutes;
    }
    avgSet = static_cast<int>(GetPrivateProfileIntA("AVGSET", info.folder, 0, "..\\cfg\\mktcfgEx.ini"));
    // Tick files never survive a restart.
    ClearTickFolders(false);
}

// The files are written before the arrays they come from are freed. After a failed allocation
// quotes and finance are null, so nothing is written over the files already on disk.
TMarketData::~TMarketData() {
    if (quotes) WriteQuoteFile(instrumentCount);
    if (finance) WriteFinanceFile(instrumentCount);
    FreeArray(nameTable);
    FreeArray(extraCodes);
    FreeArray(quotes);
    FreeArray(finance);
    FreeArray(bondInfo);
    FreeArray(bondValues);
    FreeArray(recentTrades);
}

// Returns an empty string when either name is not a plain file name, and callers must test for
// that before appending. The extension is checked here too because callers put it straight into
// file names. The result ends in a backslash.
std::string TMarketData::MarketFolder() const {
    if (!IsPlainFileName(info.folder) || !IsPlainFileName(info.extension)) return std::string();
    return std::string("..\\data\\") + info.folder + "\\";
}

// Builds, for subFolder "tick" and code "ABC", the market folder followed by tick\ABC and the
// extension. The code comes from table data, so it must pass the plain-name test before it becomes
// part of a path; any failure gives an empty string.
std::string TMarketData::InstrumentFile(const char* subFolder, int instrument, const char* extension) const {
    if (!nameTable || instrument < 0 || instrument >= instrumentCount) return std::string();
    std::string folder = MarketFolder();
    const char* code = nameTable[instrument].code;
    if (folder.empty() || !IsPlainFileName(code)) return std::string();
    return folder + subFolder + "\\" + code + "." + extension;
}

// Dumps the array as raw records from position 0, so a record belongs to an instrument by position
// alone. The count must not exceed capacity.
void TMarketData::WriteQuoteFile(int records) {
    std::string folder = MarketFolder();
    if (folder.empty()) return;
    ReplaceFileWhole(folder + "real." + info.extension, quotes, static_cast<size_t>(records) * sizeof(QuoteRecord));
}

void TMarketData::WriteFinanceFile(int records) {
    std::string folder = MarketFolder();
    if (folder.empty()) return;
    ReplaceFileWhole(folder + "Finance." + info.extension, finance,
                     static_cast<size_t>(records) * sizeof(FinanceRecord));
}

namespace {

// A fold of compares rather than a loop over a list: the quote path asks this of every pushed record.
template <uint8_t... kinds>
bool KindIn(uint8_t kind) {
    return ((kind == kinds) || ...);
}

}  // namespace

bool TMarketData::IsIndexVariety(int v) const {
    return v >= 0 && v < info.varietyCount && KindIn<10, 40, 120>(info.varieties[v].kind);
}

bool TMarketData::UpdatesWithoutVolume(int v) const {
    return v >= 0 && v < info.varietyCount && KindIn<10, 130, 131, 200, 201>(info.varieties[v].kind);
}

bool TMarketData::IsOptionVariety(int v) const {
    return v >= 0 && v < info.varietyCount && info.varieties[v].kind >= 110 && info.varieties[v].kind <= 112;
}

bool TMarketData::IsStockOptionVariety(int v) const {
    return v >= 0 && v < info.varietyCount && info.varieties[v].kind == 211;
}

bool TMarketData::IsBondVariety(int v) const {
    return v >= 0 && v < info.varietyCount && KindIn<202, 102>(info.varieties[v].kind);
}

// Tests a wider set than IsBondVariety: kinds 203 and 205 also count here, which decides whether
// bond values are requested at load.
bool TMarketData::HasBondVarieties() const {
    for (int v = 0; v < info.varietyCount; ++v)
        if (KindIn<202, 203, 205, 102>(info.varieties[v].kind)) return true;
    return false;
}

// The variety kind counts only together with the market kind: 204 is tradable in a spot market but
// not in a futures market, and 100 the other way round.
bool TMarketData::IsTradableVariety(int v) const {
    if (v < 0 || v >= info.varietyCount) return false;
    uint8_t kind = info.varieties[v].kind;
    return (info.kind == kMarketFutures && kind >= 100 && kind <= 102) || (info.kind == kMarketSpot && kind == 204);
}

// A variety byte that names no variety of the market is taken as the last one, as a missing name table is.
const VARIETYINFO* TMarketData::GetVariety(const NAMEITEM* item) const {
    // With 4 varieties, a variety byte of 7 or a null item gives index 3. With none defined it
    // gives index 0, so the returned pointer is never null.
    int last = info.varietyCount > 0 ? info.varietyCount - 1 : 0;
    int v = item && item->variety < info.varietyCount ? item->variety : last;
    return &info.varieties[v];
}

// Without any varieties the fallback is -1, which the variety predicates above answer with false.
int TMarketData::GetVarietyOfInstrument(int instrument) const {
    if (!nameTable || instrument < 0 || instrument >= instrumentCount) return info.varietyCount - 1;
    return nameTable[instrument].variety;
}

int TMarketData::FindCodeIndex(const char* code) const {
    if (!nameTable || !code) return -1;
    return codeIndex_.Find(nameTable, instrumentCount, code);
}

NAMEITEM* TMarketData::FindByCode(const char* code) const {
    if (!code || !*code) return nullptr;
    int position = FindCodeIndex(code);
    return position < 0 ? nullptr : &nameTable[position];
}

// Call after both the entries and instrumentCount are final, since the code index is built from
// them here. The trading-code index is only cleared; it is filled again by a later lookup, which
// supplies the matching rules.
void TMarketData::NameTableChanged() {
    codeIndex_.Build(nameTable, instrumentCount);
    tradeCodeIndex_.Clear();
    MarketTableChanged();
}

bool TMarketData::LoadNameTableAndQuotes(bool loadNameTable, bool downloadPermitted) {
    InfoClientRequests* client = GetInfoClient();
    // A market without its arrays stays empty: a download would have nowhere to go.
    if (loadNameTable && errorCode == 0) {
        std::string folder = MarketFolder();
        bool localExists = !folder.empty() && EFileAccess((folder + "nametbl." + info.extension).c_str(), 0) == 0;
        // The local table is used when offline, or when it exists and either no refresh is due or
        // downloading is not permitted. A missing local file leads to a download even if
        // downloadPermitted is false.
        if (!client || (localExists && (!downloadPermitted || nameTableRefresh == 0))) {
            LoadNameTable();
        } else if (!DownloadNameTables()) {
            // Leaves nameTableRefresh as it was, so the table still counts as out of date on the
            // next attempt.
            return false;
        }
    }
    nameTableRefresh = 0;
    client = GetInfoClient();
    if (client) {
        if (ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "EnableBonds", 1) > 0 && HasBondVarieties())
            client->DownloadBondValues(marketId);
        return true;
    }
    // Reached only without a client; with one, the stored quotes are not read.
    ReadOfflineQuotes();
    return true;
}

namespace {

// Reads whole records of a snapshot file, at most limit of them; a file that is not whole records is ignored.
void ReadSnapshot(const std::string& path, void* records, size_t recordSize, int limit) {
    if (path.empty() || !records || limit <= 0) return;
    int h = EFileOpen(path.c_str(), "rb", 0);
    if (h <= 0) return;
    uint32_t size = EFileSize(h);
    if (size % recordSize == 0) {
        size_t n = size / recordSize;
        // The file can hold more records than there are instruments, because the new-day reset
        // writes capacity of them. With 5000 in the file and a limit of 3200, the first 3200 are
        // read.
        if (n > static_cast<size_t>(limit)) n = static_cast<size_t>(limit);
        EFileRead(h, records, static_cast<uint32_t>(recordSize), static_cast<uint32_t>(n));
    }
    EFileClose(h);
}

}  // namespace

// Reads at most instrumentCount records, so the name table must be loaded first; with a count of 0
// nothing is read.
void TMarketData::ReadOfflineQuotes() {
    std::string folder = MarketFolder();
    if (folder.empty()) return;
    ReadSnapshot(folder + "real." + info.extension, quotes, sizeof(QuoteRecord), instrumentCount);
    if (finance) ReadSnapshot(folder + "Finance." + info.extension, finance, sizeof(FinanceRecord), instrumentCount);
}

void TMarketData::LoadNameTable() {
    // Zeroed first, so that a missing file or unusable folder name leaves an empty market rather
    // than the old count.
    instrumentCount = 0;
    std::string folder = MarketFolder();
    if (!nameTable || folder.empty()) return;
    int h = EFileOpen((folder + "nametbl." + info.extension).c_str(), "rb", 0);
    if (h <= 0) return;
    // The division drops an incomplete record at the end, and the cap keeps the read inside the
    // array.
    uint32_t n = EFileSize(h) / sizeof(NAMEITEM);
    if (n > capacity) n = capacity;
    uint32_t got = EFileRead(h, nameTable, sizeof(NAMEITEM), n) / sizeof(NAMEITEM);
    EFileClose(h);
    for (uint32_t i = 0; i < got; ++i) {
        NAMEITEM& item = nameTable[i];
        // Termination comes before trimming, which needs a terminated string; a field filled to
        // its last byte loses that byte.
        item.code[sizeof item.code - 1] = '\0';
        item.name[sizeof item.name - 1] = '\0';
        TrimRightSpaces(item.code);
        TrimRightSpaces(item.name);
        // Both are set from where the entry now sits, whatever the file held, so an entry always
        // agrees with its slot.
        item.market = marketIndex;
        item.ownIndex = static_cast<uint16_t>(i);
        // Every reader indexes the varieties with this byte; one the market does not define is taken as the last
        // variety, as a reference into a market without a name table is.
        if (item.variety >= info.varietyCount) {
            fprintf(stderr, "nametbl.%s of %s: %s names variety %u of %u\n", info.extension, info.folder, item.code,
                    item.variety, info.varietyCount);
            item.variety = static_cast<uint8_t>(info.varietyCount > 0 ? info.varietyCount - 1 : 0);
        }
    }
    instrumentCount = static_cast<uint16_t>(got);
    // Runs after the codes are trimmed, so the index is built from the codes in their final form.
    NameTableChanged();

    if (!extraCodes) return;
    h = EFileOpen((folder + "nametble." + info.extension).c_str(), "rb", 0);
    if (h <= 0) return;
    // Row i belongs to nameTable[i], 21 bytes each with the last forced to a terminator below, so
    // the read is limited to the instruments just loaded.
    EFileRead(h, extraCodes, 21, instrumentCount);
    EFileClose(h);
    for (int i = 0; i < instrumentCount; ++i) extraCodes[i][20] = '\0';
    TradeCodesChanged();
}

bool TMarketData::DownloadNameTables() {
    InfoClientRequests* client = GetInfoClient();
    if (!client) return false;
    if (client->DownloadNameTable(marketIndex) < 0) {
        // The connection is dropped with the client; the rest of the start runs offline.
        DestroyInfoClient();
        return false;
    }
    // Done before the finance request, so the indexes match the new table even when that request
    // fails. In that case the method returns false but the client stays registered.
    NameTableChanged();
    if (IsStockMarket() && client->DownloadFinanceTable(marketIndex) < 0) return false;
    return true;
}

uint32_t TMarketData::ClockDay() const {
    return DayOfClock(marketClock);
}

// Stamps the instrument with the market clock's day, which ResetForNewDay compares with its
// keepDay. The vector is sized to capacity on first use; 0 means no day noted.
void TMarketData::NoteQuoteDayGrowing(int instrument) {
    if (instrument < 0 || instrument >= capacity) return;
    if (quoteDays.size() < capacity) quoteDays.resize(capacity, 0);
    quoteDays[size_t(instrument)] = DayOfClock(marketClock);
}

// Clears quotes and recent trades, except for instruments already stamped with keepDay, which have
// data of the new day. For keepDay D, stamps D, D-1 and 0 mean kept, cleared and cleared; keepDay
// 0 clears all of them.
void TMarketData::ResetForNewDay(bool withTrend, uint32_t keepDay) {
    if (!quotes || !recentTrades) return;
    bool keepOpenInterest = info.kind == kMarketFutures || info.kind == kMarketSpot;
    for (int i = 0; i < instrumentCount; ++i) {
        if (size_t(i) < quoteDays.size()) {
            if (keepDay != 0 && quoteDays[size_t(i)] == keepDay) continue;
            quoteDays[size_t(i)] = 0;
        }
        // Saved across the memset because futures and spot markets carry open interest over into
        // the new day.
        uint32_t openInterest = quotes[i].openInterest;
        memset(&quotes[i], 0, sizeof quotes[i]);
        if (keepOpenInterest) quotes[i].openInterest = openInterest;
        memset(&recentTrades[i], 0, sizeof recentTrades[i]);
    }
    std::string folder = MarketFolder();
    if (!folder.empty())
        ReplaceFileWhole(folder + "real." + info.extension, quotes,
                         static_cast<size_t>(capacity) * sizeof(QuoteRecord));
    ClearTickFolders(withTrend);
}

void TMarketData::ClearTickFolders(bool withTrend) {
    std::string folder = MarketFolder();
    // Without this test an empty folder would make the paths plain "tick" and "trend", and the
    // deletion would hit the working directory instead.
    if (folder.empty()) return;
    EDeleteDirTree((folder + "tick").c_str());
    if (withTrend) EDeleteDirTree((folder + "trend").c_str());
}
