// The market table's loader: building the table from mkinfo.cfg and the data tree, and tearing it down.
#include "marketdata/data_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/common_calculator.h"
#include "core/config_manager.h"
#include "core/dir_helpers.h"
#include "core/efile.h"
#include "core/guarded_heap.h"
#include "core/market_figures.h"
#include "core/refer_mgr.h"
#include "core/window_messages.h"
#include "core/whole_file.h"
#include "core/workday_mgr.h"
#include "marketdata/bond_reference.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/winuser.h"

// Builds and tears down the global market table. Constructing a TDataIO empties the table and runs
// InitMarkets, which checks the data tree's version, loads reference data, calendars and
// definitions, creates one TMarketData per definition, and only then loads each market's names and
// quotes. The market objects live in global slots, not in the TDataIO, yet its destructor deletes
// them. A failure at any stage stops the build and leaves errorCode at -1 and firstInit at 1,
// since only a complete InitMarkets clears firstInit.
int TDataIO::firstInit = 0;
int TDataIO::errorCode = 0;

namespace {

const char kDataFolder[] = "..\\data";
const char kVersionFile[] = "..\\data\\ver.id";

// What the calendar and the time zones read of the table: the definitions, and the trading date of each clock.
class TableFigures : public MarketFigures {
  public:
    int MarketCount() const override { return ::MarketCount; }
    std::string FolderName(uint8_t m) const override { return m < ::MarketCount ? MarketDefinitions[m].folder : ""; }
    int MarketId(uint8_t m) const override { return m < ::MarketCount ? MarketDefinitions[m].id : 0; }
    int CloseMinute(uint8_t m) const override { return m < ::MarketCount ? MarketDefinitions[m].closeMinute : 0; }
    int ZoneHours(uint8_t m) const override { return m < ::MarketCount ? MarketDefinitions[m].zoneHours : 0; }
    DateTimeParts TradingDayOfNow(uint8_t m) const override {
        // A slot can be empty although its definition exists, as between MarketTableLoad and the
        // creation of the market objects; the caller then gets a default DateTimeParts.
        TMarketData* market = m < ::MarketCount ? MarketInSlot(m) : nullptr;
        return market ? market->TradingDayOfNow() : DateTimeParts();
    }
};
TableFigures tableFigures;

bool ReadDataVersion(uint32_t& version) {
    int32_t h = EFileOpen(kVersionFile, "rb", 0);
    if (h <= 0) return false;
    // EFileRead's result is compared with a byte count, so a file shorter than four bytes counts
    // as having no version, and CheckDataVersion treats the tree as an old one.
    bool ok = EFileRead(h, &version, 4, 1) == 4;
    EFileClose(h);
    return ok;
}

void WriteDataVersion() {
    EMakeDirPath("..\\data\\");
    uint32_t version = kDataVersion;
    ReplaceFileWhole(kVersionFile, &version, sizeof version);
}

// A data tree of an older layout is moved aside whole, to the first free "..\data_N", and a fresh one begun.
void CheckDataVersion() {
    uint32_t version = 0;
    // A higher version is accepted too: with kDataVersion at 2, a tree marked 3 stays in place,
    // while one marked 1 or without a readable ver.id is moved.
    if (ReadDataVersion(version) && version >= kDataVersion) return;
    if (EFileAccess(kDataFolder, 0) == 0) {
        char aside[64];
        for (unsigned n = 0; n <= 254; ++n) {
            snprintf(aside, sizeof aside, "%s_%u", kDataFolder, n);
            // A result of 0 means the name is taken: if ..\data_0 and ..\data_1 exist, the tree
            // becomes ..\data_2.
            if (EFileAccess(aside, 0) == 0) continue;
            MoveFileA(kDataFolder, aside);
            break;
        }
    }
    // The version goes in at once, so a start that fails later does not move this fresh tree aside again.
    WriteDataVersion();
}

// The failure text travels on the guarded heap and the login form frees it; one that cannot be posted is freed here.
void PostLoadFailure(HWND window) {
    if (!window) return;
    static const char kText[] = "下载市场信息失败";
#ifndef VX_UTF8_LITERALS
    // Eight characters of two bytes each plus the terminator make 17; this fails the build if the
    // literal is compiled in another encoding, such as UTF-8 with three bytes per character.
    static_assert(sizeof kText == 17);
#endif
    char* text = static_cast<char*>(GuardedAlloc(sizeof kText));
    if (!text) {
        // Without memory for the text the window still learns of the failure, with wParam 0 in
        // place of the pointer.
        PostMessageA(window, WM_LOGIN_FAILED, 0, 0);
        return;
    }
    memcpy(text, kText, sizeof kText);
    if (!PostMessageA(window, WM_LOGIN_FAILED, reinterpret_cast<WPARAM>(text), 0)) GuardedFree(text);
}

}  // namespace

TDataIO::TDataIO(HWND progressWindow) {
    firstInit = 1;
    errorCode = 0;
    // The old markets go first, while the definitions they were built from are still filled in.
    DestroyMarkets();
    MarketCount = 0;
    memset(MarketDefinitions, 0, sizeof MarketDefinitions);
    ClearFuturesMarkets();
    if (!InitMarkets(firstInit, progressWindow)) errorCode = -1;
}

TDataIO::~TDataIO() {
    DestroyMarkets();
}

void DestroyMarkets() {
    // Walks every slot, not just the first MarketCount, so a table that shrinks leaves no object
    // behind. Emptied slots make a second call harmless.
    for (int i = 0; i < kMaxMarkets; ++i) {
        delete MarketInSlot(i);
        SetMarketInSlot(i, nullptr);
    }
}

bool InitMarkets(int destroyFirst, HWND progressWindow) {
    CheckDataVersion();
    if (destroyFirst) DestroyMarkets();
    // The object reads the globals at each call, so it can be registered while the table is still
    // empty.
    RegisterMarketFigures(&tableFigures);
    ReferMgr().Load();
    WorkdayMgr().Load("..\\cfg\\holiday.ini", "..\\cfg\\exwkday.ini", "..\\cfg\\FridayEx.ini");
    if (!MarketTableLoad()) return false;

    // The list holds table positions, so it can be refilled only after MarketTableLoad has set
    // which market stands where.
    ClearFuturesMarkets();
    LoadContractMapPriority();
    for (int i = 0; i < MarketCount; ++i) {
        // Without destroyFirst the slot may still hold the market of the previous build.
        delete MarketInSlot(i);
        SetMarketInSlot(i, new (std::nothrow) TMarketData(i, MarketDefinitions[i]));
        if (!MarketInSlot(i)) {
            if (progressWindow) PostMessageA(progressWindow, WM_LOGIN_FAILED, 0, 0);
            return false;
        }
        MarketInSlot(i)->SetClockFromReference();
        MarketInSlot(i)->ComputeTradeDate();
    }

    if (InfoClientRequests* client = GetInfoClient()) client->DownloadNameTableHeads(1);

    // -1 means the setting has not been read yet; it is looked up when the first stock market
    // comes. Any value but 1 withholds permission from stock markets only.
    int downEach = -1;
    for (int i = 0; i < MarketCount; ++i) {
        TMarketData* m = MarketInSlot(i);
        bool permitted = true;
        if (m->IsStockMarket()) {
            if (downEach < 0) downEach = ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "DownEach", 1);
            permitted = downEach == 1;
        }
        // A market without permission posts no progress but is still loaded below. With 5 markets,
        // wParam is 5 and lParam runs from 0 to 4.
        if (progressWindow && permitted)
            PostMessageA(progressWindow, WM_LOGIN_PROGRESS_SYNC, MarketCount, static_cast<LPARAM>(i));
        if (!m->LoadNameTableAndQuotes(true, permitted)) {
            PostLoadFailure(progressWindow);
            return false;
        }
    }

    LoadFlexibilityCodes();
    LoadBondsInfo();
    LoadBondValues();
    WriteDataVersion();
    TDataIO::firstInit = 0;
    return true;
}

void LoadContractMapPriority() {
    char text[1024];
    GetPrivateProfileStringA("Option", "ContractMapPriority", "", text, sizeof text, "..\\cfg\\Trading.ini");
    std::vector<std::string> ids;
    CommonCalculator().SplitString(text, ",", ids);
    // Futures markets are added in the order of the setting. Text without a leading number,
    // negative ids and ids not in the table (position 255) are skipped, so "3,x,-1" adds at most
    // the market with id 3.
    for (const std::string& item : ids) {
        char* end = nullptr;
        long id = strtol(item.c_str(), &end, 10);
        if (end == item.c_str() || id < 0) continue;
        uint8_t position = FindMarketByCode(static_cast<int>(id));
        if (position != 255) AddFuturesMarket(position);
    }
}
