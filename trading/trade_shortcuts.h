// The account's small lists around its tradable contracts: typed shortcuts for contract codes (Consign.ini section
// ShortCut), the quick-order panel's key slots (OptionShortcut.dat), the key of per-contract settings, the product
// group label and the lookup of a tradable contract by code.
#pragma once

#include <map>
#include <string>

#include <cstdint>
#include <string>

#include "core/earray.h"
#include "trading/trade_records.h"

struct ShortContractName {
    char shortcut[8];
    char code[32];
};

#pragma pack(push, 1)
struct OptionShortcut {
    uint8_t slot;
    char key;  // 0: none
    uint8_t unused[2];
    int32_t parameter;
};
#pragma pack(pop)
static_assert(sizeof(OptionShortcut) == 8);

// The account's folder: the user folder, the bound library's investor id and a backslash; empty when the library
// gives no id or one that is not a plain folder name.
std::string AccountFolder();

// Reads "sc1", "sc2" … of the account's Consign.ini until the first missing or empty value; a value without a
// comma, or with nothing after it, is skipped. When the store cannot grow: the message box, and what was read stays.
void LoadContractShortcuts(EArray<ShortContractName>& shortcuts);
// Writes the store into section ShortCut anew, the file replaced whole.
bool SaveContractShortcuts(const EArray<ShortContractName>& shortcuts);

// Reads OptionShortcut.dat; a missing file gets the default table, written at once. A file whose size is no
// multiple of 8 is damaged: moved aside, and the defaults taken.
void LoadOptionShortcuts(EArray<OptionShortcut>& shortcuts);
bool SaveOptionShortcuts(const EArray<OptionShortcut>& shortcuts);
// The first record of the slot; key 0 and parameter 0 when there is none. parameter may be null.
void FindOptionShortcut(const EArray<OptionShortcut>& shortcuts, int slot, char& key, int32_t* parameter);
// Changes the first record of the slot or appends one, then saves.
void SetOptionShortcut(EArray<OptionShortcut>& shortcuts, int slot, char key, int32_t parameter);

// The key of the contract's settings in the account's Consign.ini, in one static buffer the next call overwrites.
const char* ContractSettingKey(const CContractInfo& contract);
// The product group text of the contract ("cu  沪铜", "其它" …), into 32 bytes.
void ContractGroupLabel(const CContractInfo& contract, char label[32]);
// usersetting.ini [Parameter] SelectContractTwice: settings and groups by product rather than by contract. A whole
// contract list reads it once and passes it to the forms below.
bool SelectContractTwice();
const char* ContractSettingKey(const CContractInfo& contract, bool twice);
// A settings key as the sections below keep it: ASCII letters in lower case.
std::string LowerSettingKey(std::string key);
// One section of an account's Consign.ini read whole, keys as LowerSettingKey makes them, the first of equal keys
// kept, as a key lookup finds it. Empty when the file or the section is missing.
std::map<std::string, std::string> ReadSettingsSection(const char* section, const std::string& file);
void ContractGroupLabel(const CContractInfo& contract, char label[32], bool twice);
// The first tradable contract whose code equals the code without regard to case; null when none.
CContractInfo* FindTradeContract(const EArray<CContractInfo>& contracts, const char* code);
