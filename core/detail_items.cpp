// Detail-item lists from and to the settings.
#include "core/detail_items.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/config_manager.h"

// Keeps each kind's item list as comma-separated numbers in the settings and as zero-ended bytes
// in memory. Loading and saving build the same key from the kind, and the caller's buffer must
// have room for kDetailItemSlots bytes.
const char* const kDetailItemsDefault = "31,30,29,28,27,17,18,19,20,21,1,2,3,4,5,6,7,8,9,10,37,38,11,12,13,14";

namespace {

std::string KeyOf(int kind) {
    char key[32];
    snprintf(key, sizeof key, "DetailItem3%i", kind);
    return key;
}

}  // namespace

void LoadDetailItems(int kind, uint8_t* items, bool defaultsOnly) {
    char text[1024];
    ConfigureMgr* config = ConfigureMgr::Instance();
    config->CopyToBuffer(text, sizeof text,
                         config->GetString(CFG_DEFUI_DETAIL, "UI", KeyOf(kind), kDetailItemsDefault, defaultsOnly));
    memset(items, 0, kDetailItemSlots);
    int n = 0;
    char* save = nullptr;
    // Empty places between commas are skipped, and 300 is stored as 44. A token that reads as 0
    // takes a slot and so ends the list for SaveDetailItems.
    for (char* token = strtok_r(text, ",", &save); token && n < kDetailItemSlots; token = strtok_r(nullptr, ",", &save))
        items[n++] = static_cast<uint8_t>(strtoul(token, nullptr, 10));
}

void SaveDetailItems(int kind, const uint8_t* items) {
    std::string text;
    char number[8];
    // The index is tested first because a full list has no closing 0.
    for (int i = 0; i < kDetailItemSlots && items[i] != 0; ++i) {
        snprintf(number, sizeof number, "%u,", static_cast<unsigned>(items[i]));
        text += number;
    }
    if (!text.empty()) text.pop_back();
    ConfigureMgr::Instance()->WriteString(CFG_DEFUI_DETAIL, "UI", KeyOf(kind), text);
}
