// Start-up globals and the settings they come from.
#include "core/util_globals.h"

#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/current_packed_time.h"
#include "core/cycle_order.h"
#include "core/guarded_heap.h"
#include "core/hot_keys.h"
#include "win32/profile.h"
#include "win32/systime.h"

// Holds process-wide settings with built-in defaults, fills them from ini files on request, seeds
// the current time and owns one lazily allocated buffer for bar records. The loaders overwrite the
// globals in place, so readers see the defaults until a loader has run. The buffer takes its size
// from MaxDataRecords, so that limit has to be loaded before the buffer is first requested.
int LastTheme = 0;
int MaxDataRecords = 15000;
int OnlineSrvMode = 3;
int BoardRowStyle = 1;
int BoardZoomLevel = 0;
float BoardZoomFactor = 1.0f;
uint8_t ScrollingInProgress = 0;
int GrapPriceMode = 0;
bool ResortTrade = true;
int BeginMinute = 1200;
uint8_t HotKeysBlocked = 0;
uint8_t ModalDialogActive = 0;

namespace {

constexpr int kBarRecordSize = 48;
uint8_t* barScratch = nullptr;

}  // namespace

void LoadMaxDataRecords() {
    MaxDataRecords = ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "MaxDataRecords", 15000);
}

void LoadStyleSettings() {
    LastTheme = ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "LastTheme", 0);
    LoadMaxDataRecords();
    // Both scheme loaders take the theme number as an argument, so LastTheme has to be read before
    // them.
    LoadColorScheme(LastTheme);
    LoadFontScheme(LastTheme);
    LoadCycleOrder();
    LoadHotKeys();
}

void LoadStartSwitches() {
    OnlineSrvMode = ConfigureMgr::Instance()->GetInt(CFG_USERSETTING, "Parameter", "OnlineSrvMode", 3);
    GrapPriceMode = static_cast<int>(GetPrivateProfileIntA("Option", "GrapPriceMode", 0, "..\\cfg\\Trading.ini"));
    ResortTrade = GetPrivateProfileIntA("Option", "ResortTrade", 1, "..\\cfg\\NightTrade.ini") != 0;
    BeginMinute = static_cast<int>(GetPrivateProfileIntA("Option", "BeginMinute", 1200, "..\\cfg\\NightTrade.ini"));
}

void SetNowFromSystemClock() {
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    CurrentPackedTime = PackedDateTime::Make(utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute);
}

// The size is fixed by the first successful call: at the default limit 15000 × 48 + 100 = 720100
// bytes. A later change of MaxDataRecords counts only after FreeBarScratchBuffer.
uint8_t* GetBarScratchBuffer() {
    if (!barScratch) {
        // A damaged setting must not turn the size negative or past what the heap can be asked for.
        int records = MaxDataRecords > 0 ? MaxDataRecords : 0;
        barScratch = static_cast<uint8_t*>(GuardedAlloc(static_cast<size_t>(records) * kBarRecordSize + 100));
    }
    return barScratch;
}

void FreeBarScratchBuffer() {
    if (barScratch) GuardedFree(barScratch);
    // Cleared so that a repeated free does nothing and the next request allocates afresh.
    barScratch = nullptr;
}
