// Contract shortcuts, quick-order key slots, per-contract setting keys, product group labels and the tradable
// contract lookup.
#include "trading/trade_shortcuts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/damaged_file.h"
#include "core/text_case.h"
#include "core/user_path.h"
#include "core/whole_file.h"
#include "marketdata/safe_name.h"
#include "marketdata/stkptr.h"
#include "trading/trader_api.h"
#include "win32/win32.h"

namespace {

// Loads, saves and searches an account's contract shortcuts and quick-order key slots, and derives
// a contract's settings key and group label. Both lists find their file through AccountFolder, so
// without a usable investor id the shortcuts come out empty, the key slots take the defaults
// below, and neither is saved. The key and the label follow the same SelectContractTwice switch,
// which decides whether the contracts of one product share them.
constexpr OptionShortcut kDefaultOptionShortcuts[] = {
    {0, '1', {}, 0}, {1, '3', {}, 1}, {2, '1', {}, 0}, {3, '3', {}, 1}, {4, '2', {}, 2},
    {5, '1', {}, 0}, {6, '2', {}, 0}, {7, '3', {}, 0}, {8, '4', {}, 0},
};

// Copies at most size - 1 bytes of the text and ends the field with zeros.
void CopyField(char* field, size_t size, const char* text, size_t length) {
    // The size must be at least 1, since size - 1 would wrap at 0. An 8-byte field keeps 7 bytes
    // of a longer text.
    memset(field, 0, size);
    memcpy(field, text, std::min(length, size - 1));
}

// The product letters of a code: the leading characters above '9'.
size_t ProductLength(const char* code) {
    // The unsigned comparison counts bytes from 0x80 up as letters too. "cu2501" gives 2, and a
    // code that starts with a digit gives 0.
    size_t n = 0;
    while (code[n] && static_cast<unsigned char>(code[n]) > '9') ++n;
    return n;
}

std::string OptionShortcutFile() {
    const std::string folder = AccountFolder();
    return folder.empty() ? folder : folder + "OptionShortcut.dat";
}

}  // namespace

std::string AccountFolder() {
    if (!TraderApi.GetInvestor) return {};
    char investor[16] = {};
    TraderApi.GetInvestor(nullptr, investor, nullptr);
    investor[15] = 0;
    // The id becomes part of a path, so one that is empty or could name another folder is refused
    // here for all users of the folder.
    if (!investor[0] || !IsPlainFileName(investor)) return {};
    return std::string(UserPath) + investor + "\\";
}

void LoadContractShortcuts(EArray<ShortContractName>& shortcuts) {
    shortcuts.Clear();
    const std::string folder = AccountFolder();
    if (folder.empty()) return;
    const std::string file = folder + "Consign.ini";
    // The numbers must run without a gap: with sc1, sc2 and sc4 stored, sc4 is not reached.
    for (int i = 1;; ++i) {
        char key[16], value[32] = {};
        snprintf(key, sizeof key, "sc%i", i);
        GetPrivateProfileStringA("ShortCut", key, "", value, sizeof value, file.c_str());
        if (!value[0]) return;
        const char* comma = strchr(value, ',');
        // A malformed value still takes up its number, so reading goes on with the next key
        // instead of ending.
        if (!comma || !comma[1]) continue;
        ShortContractName record;
        CopyField(record.shortcut, sizeof record.shortcut, value, size_t(comma - value));
        CopyField(record.code, sizeof record.code, comma + 1, strlen(comma + 1));
        if (shortcuts.Add(record) < 0) {
            MessageBoxA(nullptr, "内存不足，部分快捷键设置未能读入。  ", "错误", MB_OK | MB_ICONWARNING | MB_TOPMOST);
            return;
        }
    }
}

bool SaveContractShortcuts(const EArray<ShortContractName>& shortcuts) {
    const std::string folder = AccountFolder();
    if (folder.empty()) return false;
    // The section is replaced in one write, so a failure leaves the old shortcuts, never half of them.
    std::string section;
    for (int i = 0; i < shortcuts.GetCount(); ++i) {
        const ShortContractName& s = shortcuts.GetItems()[i];
        char line[64];
        // The precisions keep the print inside fields that lack a closing zero. The longest line,
        // with a ten-digit number, is 54 characters and fits the 64.
        snprintf(line, sizeof line, "sc%i=%.*s,%.*s", i + 1, int(sizeof s.shortcut), s.shortcut, int(sizeof s.code),
                 s.code);
        section.append(line).push_back('\0');
    }
    // The section call takes zero-ended lines closed by one more zero; an empty store thus writes
    // an empty section.
    section.push_back('\0');
    return WritePrivateProfileSectionA("ShortCut", section.c_str(), (folder + "Consign.ini").c_str()) != 0;
}

void LoadOptionShortcuts(EArray<OptionShortcut>& shortcuts) {
    shortcuts.Clear();
    const std::string file = OptionShortcutFile();
    std::string bytes;
    bool read = !file.empty() && ReadFileWhole(file, bytes);
    // Zero bytes also pass this test and give an empty list, not the defaults.
    if (read && bytes.size() % sizeof(OptionShortcut) != 0) {
        // Moved before the defaults are saved under the same name, which would otherwise replace
        // the damaged content.
        MoveDamagedFileAside(file.c_str());
        read = false;
    }
    if (!read) {
        for (const OptionShortcut& s : kDefaultOptionShortcuts) shortcuts.Add(s);
        SaveOptionShortcuts(shortcuts);
        return;
    }
    for (size_t at = 0; at < bytes.size(); at += sizeof(OptionShortcut)) {
        OptionShortcut s;
        // The file is the packed records end to end: slot at byte 0, key at 1, parameter at 4.
        // Changing the struct's layout makes existing files unreadable.
        memcpy(&s, bytes.data() + at, sizeof s);
        if (shortcuts.Add(s) < 0) return;
    }
}

bool SaveOptionShortcuts(const EArray<OptionShortcut>& shortcuts) {
    const std::string file = OptionShortcutFile();
    if (file.empty()) return false;
    return ReplaceFileWhole(file, shortcuts.GetItems(), size_t(shortcuts.GetCount()) * sizeof(OptionShortcut));
}

void FindOptionShortcut(const EArray<OptionShortcut>& shortcuts, int slot, char& key, int32_t* parameter) {
    key = 0;
    if (parameter) *parameter = 0;
    for (int i = 0; i < shortcuts.GetCount(); ++i) {
        const OptionShortcut& s = shortcuts.GetItems()[i];
        if (s.slot == slot) {
            key = s.key;
            if (parameter) *parameter = s.parameter;
            return;
        }
    }
}

void SetOptionShortcut(EArray<OptionShortcut>& shortcuts, int slot, char key, int32_t parameter) {
    bool found = false;
    // Stops at the same record FindOptionShortcut returns, so a later duplicate of the slot stays
    // unchanged.
    for (int i = 0; i < shortcuts.GetCount() && !found; ++i) {
        OptionShortcut& s = shortcuts.GetItems()[i];
        if (s.slot == slot) {
            s.key = key;
            s.parameter = parameter;
            found = true;
        }
    }
    // The record holds the slot in one byte, so it must lie between 0 and 255.
    if (!found) shortcuts.Add(OptionShortcut{uint8_t(slot), key, {}, parameter});
    SaveOptionShortcuts(shortcuts);
}

bool SelectContractTwice() {
    return GetPrivateProfileIntA("Parameter", "SelectContractTwice", 0, "..\\cfg\\usersetting.ini") != 0;
}

const char* ContractSettingKey(const CContractInfo& contract) {
    return ContractSettingKey(contract, SelectContractTwice());
}

std::string LowerSettingKey(std::string key) {
    // Folding by range keeps the result independent of the locale, so keys written to a map and
    // keys looked up agree.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key;
}

std::map<std::string, std::string> ReadSettingsSection(const char* section, const std::string& file) {
    std::vector<char> buffer(1 << 16);
    DWORD got = 0;
    // A return of the size less 2 means the section was cut. The buffer then grows fourfold, from
    // 64 KiB to 64 MiB at most, where a section that is still cut is used as far as it goes.
    while ((got = GetPrivateProfileSectionA(section, buffer.data(), DWORD(buffer.size()), file.c_str())) ==
               buffer.size() - 2 &&
           buffer.size() < (1u << 26))
        buffer.resize(buffer.size() * 4);
    std::map<std::string, std::string> keys;
    // Lines lie one after another, each ended by a zero; an empty line marks the end.
    for (const char* line = buffer.data(); *line && line < buffer.data() + got; line += strlen(line) + 1) {
        const char* equals = strchr(line, '=');
        if (!equals) continue;
        std::string key(line, size_t(equals - line));
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        keys.emplace(LowerSettingKey(std::move(key)), std::string(equals + 1));
    }
    return keys;
}

const char* ContractSettingKey(const CContractInfo& contract, bool twice) {
    static char key[33];
    CopyField(key, sizeof key, contract.code, strnlen(contract.code, sizeof contract.code));
    // With the switch on, "cu2501" becomes "cu", while a code of seven or more characters keeps
    // its own key.
    if (strlen(key) <= 6 && twice) key[ProductLength(key)] = 0;
    return key;
}

void ContractGroupLabel(const CContractInfo& contract, char label[32]) {
    ContractGroupLabel(contract, label, SelectContractTwice());
}

void ContractGroupLabel(const CContractInfo& contract, char label[32], bool twice) {
    memset(label, 0, 32);
    char code[33] = {};
    memcpy(code, contract.code, strnlen(contract.code, sizeof contract.code));
    // Codes over 12 characters share one group, which also ensures that the code copied below fits
    // the label.
    if (strlen(code) > 12) {
        strcpy(label, "其它");
        return;
    }
    const size_t copied = twice ? ProductLength(code) : strlen(code);
    memcpy(label, code, copied);
    const NAMEITEM* item = GetNameItem(STKPTR(contract.stkptr));
    // Without a name entry the label stays the bare code or product.
    if (!item) return;
    std::string text(label);
    // One-letter products get a second space, so the name starts in the same column after "m" as
    // after "cu".
    if (copied == 1) text += ' ';
    text += ' ';
    const size_t nameLength = strnlen(item->name, sizeof item->name);
    size_t n = 0;
    // The product's name ends at the first space or digit, so "沪铜2501" gives "沪铜" and every month
    // yields the same label.
    if (twice) {
        while (n < nameLength && item->name[n] != ' ' && !(item->name[n] >= '0' && item->name[n] <= '9')) ++n;
    } else {
        n = nameLength;
    }
    text.append(item->name, n);
    CopyField(label, 32, text.data(), text.size());
}

CContractInfo* FindTradeContract(const EArray<CContractInfo>& contracts, const char* code) {
    if (!code) return nullptr;
    for (int i = 0; i < contracts.GetCount(); ++i) {
        CContractInfo& c = contracts.GetItems()[i];
        // The stored code may fill its field without a closing zero, hence the bounded length. The
        // result points into the store itself, so changes through it alter the stored contract.
        if (EqualsNoCase(std::string_view(c.code, strnlen(c.code, sizeof c.code)), code)) return &c;
    }
    return nullptr;
}
