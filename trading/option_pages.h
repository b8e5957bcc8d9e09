// The rules of the trading options dialog's pages, apart from its form: the trading settings written to the
// account's Consign.ini, the per-contract defaults by key group (automatic stops, default volumes, hedge type), the
// contract shortcuts and the one-character order-action keys with their conflicts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/earray.h"
#include "trading/trade_records.h"
#include "trading/trade_shortcuts.h"
#include "trading/trading_settings.h"

// The settings the 确定 of the dialog stores, in the order they are written; FocusInputOrder only while its edit
// shows.
void WriteTradingOptions(const TradingSettings& s, const std::string& accountFile, bool withFocusInputOrder);

// A value typed into an edit with an up-down: atol of the text (0 when it is no number), within the up-down's range.
int ClampedEditValue(const char* text, int minimum, int maximum);

// Per-contract defaults ------------------------------------------------------------------------------------------

// The first contract index of each key group: a group runs while the contracts' setting keys are equal.
std::vector<int> ContractKeyGroups(const EArray<CContractInfo>& contracts, bool twice);
// The owner-drawn line of the automatic-stop page: long (side 0) or short (side 1).
std::string AutoStopLineText(const CContractInfo& contract, bool twice, int side);
// Pages 4 to 6 (4 DefVol, 5 DefCloseVol, 6 DefaultHeage).
std::string DefaultLineText(const CContractInfo& contract, bool twice, int page);
// The hedge types the key may choose: 投机 and 保值, and 套利 for IF and TF.
std::vector<std::string> HedgeChoices(const char* key);

enum class AutoStopStore { Stored, Unchanged, TrailWithoutStop };
// Stores the three ticks of one side into a key group (the first contract and those after it of the same key) and
// writes the key to section AutoBuyStop or AutoSellStop of file; log gets the 3018 text when the group has more
// than one contract.
AutoStopStore StoreAutoStop(EArray<CContractInfo>& contracts, bool twice, int group, int side, uint32_t stop,
                            uint32_t profit, uint32_t trail, const std::string& file,
                            const std::function<void(const std::string&)>& log);
// Stores a page 4 to 6 value into a key group and writes it; false when it was already that value.
bool StoreContractDefault(EArray<CContractInfo>& contracts, bool twice, int group, int page, int value,
                          const std::string& file);
// 全部复位 of a page (3 to 6): every contract back to the default, every key written.
void ResetContractDefaults(EArray<CContractInfo>& contracts, bool twice, int page, const std::string& file);

// Contract shortcuts ---------------------------------------------------------------------------------------------

// The index of the entry with that shortcut, without regard to case; -1 when none.
int FindContractShortcut(const EArray<ShortContractName>& shortcuts, const char* shortcut);
// Why 添加 / 修改 refuses the texts, or null when it may store them.
const char* ContractShortcutRefusal(const char* shortcut, const char* code);
enum class ShortcutStore { Changed, Added, NoMemory };
// Changes the entry of that shortcut or appends one.
ShortcutStore StoreContractShortcut(EArray<ShortContractName>& shortcuts, const char* shortcut, const char* code);

// Order-action keys ----------------------------------------------------------------------------------------------

constexpr int kOrderActionKeys = 15;
// One key per edit: the candidate of a text against the key it held before (the character just typed wins). key
// is the taken key (upper case), 0 when the text is empty; refused when the candidate is no letter or digit.
struct KeyTake {
    char key = 0;
    bool refused = false;
};
KeyTake TakeOrderKey(const std::string& text, char remembered);
// The conflict of the key just taken at id (0 to 4 the trade group, 5 to 14 the quick group), or null. keys: the
// current key of each id (0 none).
const char* OrderKeyConflict(const char keys[kOrderActionKeys], int id);
// The parameter 确定 stores with the key of an id; stored: the parameter the id holds now.
int32_t OrderKeyParameter(int id, int32_t stored);
