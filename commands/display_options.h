// The display options' rules without the dialog: the skins of a layout, the wheel mode in the property word, the
// bid/ask zoom texts, the status-bar entries, the default chart period, the chart detail items by kind and their
// reordering, and the check of the default indicator lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/config_manager.h"

// The skin names of ".\skin\<layout>\<n>\skin.ini" [GENERAL] NAME for n = 0, 1 … up to the first without one, each
// cut to 31 bytes on a character boundary.
std::vector<std::string> ListSkinNames(int layout);

// The wheel box of the quote board: 0 one row, 1 one page (property bit 7), 2 the next contract (bit 8).
constexpr uint32_t kPropertyWheelPage = 0x80;
constexpr uint32_t kPropertyWheelNextContract = 0x100;
int WheelModeOfProperty(uint32_t property);
uint32_t PropertyWithWheelMode(uint32_t property, int mode);

// An integer setting as the dialog shows it: a value that is not a number shows the default.
int32_t ReadIntSetting(ConfigFileId id, const char* section, const char* key, int32_t def, bool defaultsOnly);
// The leading integer of a zoom edit's text (0 when none), clamped to the up-down's range 0..100.
int ClampZoomText(const char* text);

// One row of the status bar, "label,market id,code,column"; readable only with exactly four pieces.
struct StatusBarEntry {
    bool readable = false;
    std::string label;
    int marketId = 0;
    std::string code;
    int column = 0;
};
extern const char* const kStatusBarRowDefaults[3];
StatusBarEntry ParseStatusBarEntry(const std::string& text);
std::string FormatStatusBarEntry(const char* label, int marketId, const char* code, int column);
// A label edit's text as it may be kept: at most maxBytes bytes, never half a character, no comma (which would add
// a piece to the stored row and make it unreadable).
std::string CleanStatusBarLabel(const std::string& text, int maxBytes);

// The default period box: item index ↔ chart period code. A code without an item shows item 0 ("日线"); no item
// saves 8.
extern const char* const kDefCycleItems[12];
int CycleIndexOfCode(int code);
int CycleCodeOfIndex(int index);

// The detail items of the charts' side panel: the 40 ids in use in their complete order, and an id's name for a
// detail kind (null for an id not in use).
constexpr int kDetailItemIds = 40;
extern const uint8_t kDetailItemOrder[kDetailItemIds];
extern const char* const kDetailKindNames[9];
const char* DetailItemName(int id, int kind);

struct DetailRow {
    uint8_t id = 0;
    bool ticked = false;
    bool selected = false;
};
// The list shown for a kind: the row's named ids in order, ticked (at most 128, up to the first 0, each once), then
// the unheld ids of the complete order, unticked.
std::vector<DetailRow> BuildDetailList(const uint8_t* row, int kind);
// The ticked ids in list order into a 128-byte row, the rest zero.
void TickedDetailIds(const std::vector<DetailRow>& list, uint8_t* row);
// "上移": each selected item whose upper neighbour is not selected changes places with it, top down. "下移" the
// same downwards, bottom up.
void MoveSelectedUp(std::vector<DetailRow>& list);
void MoveSelectedDown(std::vector<DetailRow>& list);

// The indicator lists of new candlestick charts. lookup answers an indicator's placement (0 sub-chart, 1 main-chart
// overlay, 2 main chart), -1 when there is none of that name. The refusal's message text, empty when accepted.
using IndicatorPlacement = std::function<int(const char* name)>;
std::string CheckMainGraphList(const std::string& text, const IndicatorPlacement& lookup);
std::string CheckSubGraphList(const std::string& text, const IndicatorPlacement& lookup);
// The placement through the indicator store.
int StoredIndicatorPlacement(const char* name);
