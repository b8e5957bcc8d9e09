// The quote boards' shared column tables, the table index of a block, and the hidden codes.
#include "board/table_defs.h"

#include <cstdio>
#include <cstring>

#include "core/config_manager.h"
#include "core/gui_thread.h"
#include "core/int_list.h"
#include "core/user_path.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "views/view_attr.h"
#include "win32/win32.h"

// Points at the static storage below while loaded, so there is nothing to deallocate, and null
// doubles as the "not loaded" flag.
QuoteTableDefsBlock* QuoteTableDefs = nullptr;

namespace {

// Sixteen ids, and sixteen widths below, to agree with the default Count of 16 used when a section
// is missing.
constexpr const char kDefaultIds[] = "0,9,1,3,6,10,11,7,24,8,4,5,12,13,21,2";
constexpr const char kDefaultWidths[] = "8,8,8,8,8,8,8,8,8,8,8,8,8,8,8,8";
constexpr int kHiddenListSize = 4096;

QuoteTableDefsBlock storage;

// Tables are numbered from 0 in the code and from 1 in the file: table 0 is section TableDef1.
std::string Section(int t) {
    return "TableDef" + std::to_string(t + 1);
}

// A fixed-column count the header builder can use: never negative, always below the column count.
int32_t FixedBelowCount(int32_t fixed, int32_t count) {
    if (fixed < 0 || count <= 0) return 0;
    // At least one column stays scrollable: 5 fixed of 4 columns becomes 3, and a single column
    // gives 0.
    return fixed < count ? fixed : count - 1;
}

}  // namespace

// Each table is filled either from its settings section or, for a Count of 0 or below, from the
// board's own columns. Both ways clamp the count to the array size and start sorting at column 0.
void LoadTableDefs(const MVCDATA_16* cellData) {
    AssertGuiThread();
    // Later boards share the tables as they are now, including changes made in memory; their
    // cellData is ignored.
    if (QuoteTableDefs) return;
    QuoteTableDefs = &storage;
    // Sets every int32 to -1, so column slots that are not filled below hold -1 and not 0, which
    // is a column id in the default list.
    memset(&storage, 0xFF, sizeof storage);
    ConfigureMgr* settings = ConfigureMgr::Instance();
    for (int t = 0; t < kQuoteTables; ++t) {
        const std::string section = Section(t);
        int32_t count = settings->GetInt(CFG_SETTING_TABLES, section, "Count", 16);
        if (count <= 0) {
            // Without cellData the count becomes 0, and the copy loop that would dereference it
            // does not run.
            count = cellData ? cellData->columnCount : 0;
            if (count < 0) count = 0;
            if (count > kTableColumns) count = kTableColumns;
            storage.count[t] = count;
            for (int j = 0; j < count; ++j) {
                storage.id[t][j] = cellData->columnIds[j];
                storage.width[t][j] = 8;
            }
            storage.fixed[t] = FixedBelowCount(cellData ? cellData->fixedColumns : 0, count);
            storage.sortColumn[t] = 0;
            continue;
        }
        if (count > kTableColumns) count = kTableColumns;
        storage.count[t] = count;
        storage.fixed[t] = FixedBelowCount(settings->GetInt(CFG_SETTING_TABLES, section, "FixedCol", 0), count);
        storage.sortColumn[t] = 0;
        const std::string ids = settings->GetString(CFG_SETTING_TABLES, section, "Id", kDefaultIds);
        // The limit passed is the array's capacity, not Count, so a list longer than Count still
        // cannot run past its row.
        ParseIntList(ids.c_str(), storage.id[t], kTableColumns);
        const std::string widths = settings->GetString(CFG_SETTING_TABLES, section, "ColWidth", kDefaultWidths);
        ParseIntList(widths.c_str(), storage.width[t], kTableColumns);
    }
}

// The sort column is not written, and loading sets it to 0. A table taken from a board's columns
// is saved with its real count, so once that is above 0 the next load reads the section instead of
// the board.
void SaveTableDefs() {
    if (!QuoteTableDefs) return;
    ConfigureMgr* settings = ConfigureMgr::Instance();
    for (int t = 0; t < kQuoteTables; ++t) {
        const std::string section = Section(t);
        int32_t count = QuoteTableDefs->count[t];
        // The tables are open to other code through the global pointer, so the count is clamped
        // again before JoinIntList reads that many entries.
        if (count < 0) count = 0;
        if (count > kTableColumns) count = kTableColumns;
        settings->WriteString(CFG_SETTING_TABLES, section, "ver", "1");
        settings->WriteInt(CFG_SETTING_TABLES, section, "Count", count);
        settings->WriteInt(CFG_SETTING_TABLES, section, "FixedCol", QuoteTableDefs->fixed[t]);
        settings->WriteString(CFG_SETTING_TABLES, section, "Id", JoinIntList(QuoteTableDefs->id[t], count));
        settings->WriteString(CFG_SETTING_TABLES, section, "ColWidth", JoinIntList(QuoteTableDefs->width[t], count));
    }
}

// Must follow SaveTableDefs, which does nothing once the pointer is null. The next LoadTableDefs
// refills the storage, so unsaved changes are gone.
void FreeTableDefs() {
    AssertGuiThread();
    QuoteTableDefs = nullptr;
}

// The first test that holds decides, so the order matters: variety kinds that need their own table
// come before the broader market kinds.
int QuoteTableIndex(const BlockRecord* block) {
    if (!block) return 6;
    const int blockKind = block->kind;
    if (blockKind == kBlockSystem || blockKind == kBlockUser) return 6;
    const TMarketData* market = block->market < MarketCount ? GetMarket(block->market) : nullptr;
    // -1 fits none of the kind tests. A block whose market is unknown therefore ends at 6, unless
    // the group test below gives 13.
    int marketKind = -1, marketId = -1, varietyKind = -1;
    if (market) {
        marketKind = market->info.kind;
        marketId = market->marketId;
        // Checked against both the market's own count and the size of the varieties array, as the
        // count alone does not bound the index.
        if (block->variety < market->info.varietyCount && block->variety < kMaxVarieties)
            varietyKind = market->info.varieties[block->variety].kind;
    }
    // Options of every kind, those on stock exchanges' funds too, show the option table's columns and widths.
    if ((varietyKind >= 110 && varietyKind <= 112) || varietyKind == 211) return 14;
    if (varietyKind == 102) return 12;
    if (varietyKind == 202) return 13;
    // Catches blocks by their group, whatever their variety, and so must stand before the tests on
    // variety 204 and on the market kinds.
    if (const BlockGroupRecord* group = BlockFindMarketGroup(4); group && group->groupId == block->groupId) return 13;
    if (varietyKind == 204) return 7;
    if (varietyKind == 203 || varietyKind == 205) return 8;
    if (marketKind == 6) return 4;
    // Varieties 100 and 201 are left out here so that they reach the next two tests. In GBK the
    // literal is seven bytes and a zero, so comparing eight demands the whole name and not a
    // longer one that starts with it.
    if (marketKind == 0 && varietyKind != 100 && varietyKind != 201)
        return memcmp(block->name, "沪深300", 8) == 0 ? 10 : 1;
    // Three market ids have table 9 to themselves; the rest of market kind 1, and variety 100 in
    // other markets that get this far, use 0.
    if (marketKind == 1 || varietyKind == 100) return marketId == 2300 || marketId == 2310 || marketId == 21004 ? 9 : 0;
    if (varietyKind == 201 || marketKind == 2) return 2;
    if (marketKind == 3) return 3;
    if (marketKind == 4) return varietyKind == 130 ? 5 : 11;
    return 6;
}

std::string HideCodeFile() {
    return std::string(UserPath) + "HideCode.ini";
}

std::string HideCodeKey(const char* blockName) {
    std::string key;
    // The name may fill its field without a terminator, so the length is bounded by the field
    // size.
    const size_t n = strnlen(blockName, kBlockNameSize);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(blockName[i]);
        // A GBK character's trail byte may be '[' or ']' and stays.
        if (c >= 0x81 && c <= 0xFE && i + 1 < n) {
            key += blockName[i];
            key += blockName[++i];
            continue;
        }
        // "A=B" becomes "A_B". A lead byte that is the last byte of the name has no partner and
        // passes through here unchanged.
        key += c < 0x20 || c == 0x7F || c == '=' || c == '[' || c == ']' || c == ';' ? '_' : char(c);
    }
    return key;
}

// Reads the file on every call. An empty key, from an empty block name, has no list.
std::string HiddenCodes(const char* blockName) {
    char buffer[kHiddenListSize] = {};
    const std::string key = HideCodeKey(blockName);
    if (key.empty()) return {};
    GetPrivateProfileStringA("Hide", key.c_str(), "", buffer, kHiddenListSize, HideCodeFile().c_str());
    return buffer;
}

bool IsHiddenCode(const char* blockName, const char* code) {
    return IsCodeInList(HiddenCodes(blockName), code);
}

bool IsCodeInList(const std::string& list, const char* code) {
    if (!code || !*code || list.empty()) return false;
    const size_t length = strlen(code);
    // The bound includes list.size() so that the last token, which has no comma after it, is
    // handled like the others; start then passes the end and the loop stops.
    for (size_t start = 0; start <= list.size();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        // Comparing lengths first makes it a whole-token test: "600" is not found in
        // "600519,000001". Case and spaces count.
        if (comma - start == length && list.compare(start, length, code) == 0) return true;
        start = comma + 1;
    }
    return false;
}

// False covers a code already hidden as well as a full list or a failed write, so it does not by
// itself mean an error.
bool AddHiddenCode(const char* blockName, const char* code) {
    const std::string key = HideCodeKey(blockName);
    if (key.empty() || !code || !*code || IsHiddenCode(blockName, code)) return false;
    std::string list = HiddenCodes(blockName);
    // The 1 stands for the comma. A list of 4088 plus a code of 6 makes 4095 and is accepted; 4089
    // makes 4096 and is refused, because the read buffer also needs room for the zero.
    if (list.size() + strlen(code) + 1 >= size_t(kHiddenListSize)) return false;
    if (!list.empty()) list += ',';
    list += code;
    return WritePrivateProfileStringA("Hide", key.c_str(), list.c_str(), HideCodeFile().c_str()) != 0;
}

void ClearHiddenCodes(const char* blockName) {
    const std::string key = HideCodeKey(blockName);
    // An empty string keeps the key; a null pointer in its place would make Windows delete the
    // key.
    if (!key.empty()) WritePrivateProfileStringA("Hide", key.c_str(), "", HideCodeFile().c_str());
}
