// The trading options dialog's rules: the settings file it writes, the key groups of the per-contract pages, the
// contract shortcuts and the order-action keys.
#include "trading/option_pages.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/text_case.h"
#include "win32/profile.h"

namespace {

// The value arrives as a std::string, so its pointer is never null. That matters because
// WritePrivateProfileStringA deletes a key when given a null value, whereas an empty string here
// leaves the key in place with nothing after the equals sign.
void Put(const std::string& file, const char* section, const char* key, const std::string& value) {
    WritePrivateProfileStringA(section, key, value.c_str(), file.c_str());
}

void PutBool(const std::string& file, const char* key, bool value, const char* section = "Script") {
    Put(file, section, key, value ? "1" : "0");
}

void PutInt(const std::string& file, const char* key, int value, const char* section = "Script") {
    Put(file, section, key, std::to_string(value));
}

// Grouping, list text and file keys all take their key from here. Pass the same twice flag to each
// of them, or the group shown and the entry written may belong to different keys.
std::string KeyOf(const CContractInfo& c, bool twice) {
    return ContractSettingKey(c, twice);
}

// The group's contracts: the first and each following one while its key is equal.
template <typename F>
int ForGroup(EArray<CContractInfo>& contracts, bool twice, int group, F f) {
    // A group is the index of its first contract in the array, not a running group number. An
    // index out of range calls f for nothing and returns 0.
    if (group < 0 || group >= contracts.GetCount()) return 0;
    const std::string key = KeyOf(contracts.GetItems()[group], twice);
    int n = 0;
    // The walk stops at the first different key, so the contracts of a group must be adjacent. The
    // key is worked out again at each step, so f must not change anything the key depends on.
    for (int i = group; i < contracts.GetCount() && KeyOf(contracts.GetItems()[i], twice) == key; ++i, ++n)
        f(contracts.GetItems()[i]);
    return n;
}

// Any value other than 1 or 2 reads as 投机. The numbers match the positions in HedgeChoices.
const char* HedgeWord(int value) {
    return value == 1 ? "保值" : value == 2 ? "套利" : "投机";
}

}  // namespace

// Each setting is written as its own entry, so other entries already in the file survive. Booleans
// are stored as 1 or 0.
void WriteTradingOptions(const TradingSettings& s, const std::string& f, bool withFocusInputOrder) {
    PutBool(f, "FloatUI", s.FloatUI);
    PutBool(f, "FloatUIAutoHide", s.FloatUIAutoHide);
    PutBool(f, "QuickDeal", s.QuickDeal);
    PutInt(f, "Alpha", s.Alpha);
    // This one entry belongs to the Config section; the others here go to Script.
    PutBool(f, "ExpressOrder", s.ExpressOrder, "Config");
    PutBool(f, "DirectCancelOrder", s.DirectCancelOrder);
    PutBool(f, "ClickOrderToClose", s.ClickOrderToClose);
    PutBool(f, "FastClosePosition", s.FastClosePosition);
    PutBool(f, "ResetUI", s.ResetUI);
    PutBool(f, "ResetToNow", s.ResetToNow);
    PutBool(f, "ResetToOpen", s.ResetToOpen);
    PutBool(f, "UseLastClose", s.UseLastClose);
    PutInt(f, "StopLPrice", s.StopLPrice);
    PutInt(f, "StopPPrice", s.StopPPrice);
    PutBool(f, "ReInputOrder", s.ReInputOrder);
    PutBool(f, "ReInputOrderS", s.ReInputOrderS);
    PutBool(f, "ActionOnLimit", s.ActionOnLimit);
    PutBool(f, "ActionOnLimitS", s.ActionOnLimitS);
    PutInt(f, "StopExpiredDefault", s.StopExpiredDefault);
    PutInt(f, "StopTriggerMethodL", s.StopTriggerMethodL);
    PutInt(f, "StopTriggerMethodP", s.StopTriggerMethodP);
    PutBool(f, "SyncContract", s.SyncContract);
    PutBool(f, "PlayDealSound", s.PlayDealSound);
    Put(f, "Script", "DealSound", s.DealSound.substr(0, 259));
    PutInt(f, "Autopending1", s.Autopending1);
    PutInt(f, "ManualOffset", s.ManualOffset);
    // Without the flag the entry is not touched, so a value already in the file stays as it was.
    if (withFocusInputOrder) PutInt(f, "FocusInputOrder", s.FocusInputOrder);
    PutInt(f, "PriceOffset", s.PriceOffset);
    // This key and PriceOffsetReInOrderS are written as 0 whatever the settings hold, which
    // overwrites an older value in the file.
    PutInt(f, "PriceOffsetReInOrder", 0);
    PutInt(f, "PriceOffsetS", s.PriceOffsetS);
    PutInt(f, "PriceOffsetSSell", s.PriceOffsetSSell);
    PutInt(f, "PriceOffsetReInOrderS", 0);
    PutInt(f, "TimeOut", s.TimeOut);
    PutInt(f, "TimeOutS", s.TimeOutS);
    PutInt(f, "StopTrigger", s.StopTrigger);
    PutInt(f, "StopTriggerP", s.StopTriggerP);
    PutInt(f, "DefaultPrice", s.DefaultPrice);
    PutBool(f, "RefreshPrice", s.RefreshPrice);
    PutInt(f, "AutoLockSystem", s.AutoLockSystem);
    PutInt(f, "AutoAdjustPrice", s.AutoAdjustPrice);
    PutBool(f, "AutoCancleOrder", s.AutoCancleOrder);
}

// Text without a leading number counts as 0 and is then clamped. With limits 1 to 100, "abc" gives
// 1, "12x" gives 12 and "250" gives 100. The minimum must not exceed the maximum, as std::clamp
// requires.
int ClampedEditValue(const char* text, int minimum, int maximum) {
    const long v = atol(text ? text : "");
    return int(std::clamp<long>(v, minimum, maximum));
}

// Returns the array index at which each run of equal keys starts, the form the store functions
// expect as group. Keys A, A, B give 0 and 2; A, B, A would give 0, 1 and 2, as only neighbours
// are compared.
std::vector<int> ContractKeyGroups(const EArray<CContractInfo>& contracts, bool twice) {
    std::vector<int> groups;
    std::string current;
    for (int i = 0; i < contracts.GetCount(); ++i) {
        const std::string key = KeyOf(contracts.GetItems()[i], twice);
        // The empty test lets the first contract open a group even if its key is an empty string,
        // which would equal the initial current.
        if (groups.empty() || key != current) {
            groups.push_back(i);
            current = key;
        }
    }
    return groups;
}

std::string AutoStopLineText(const CContractInfo& c, bool twice, int side) {
    char text[160];
    // Odd sides are sell and even sides are buy, the same rule StoreAutoStop uses.
    const bool sell = side % 2 == 1;
    snprintf(text, sizeof text, " %2s    %s: 损%4u     盈%4u     浮%4u", KeyOf(c, twice).c_str(),
             sell ? "  卖" : "买  ", sell ? c.sellStopTicks : c.buyStopTicks,
             sell ? c.sellProfitTicks : c.buyProfitTicks, sell ? c.sellTrailTicks : c.buyTrailTicks);
    return text;
}

std::string DefaultLineText(const CContractInfo& c, bool twice, int page) {
    char text[128];
    if (page == 6)
        snprintf(text, sizeof text, "%2s : %s", KeyOf(c, twice).c_str(), HedgeWord(c.DefaultHeage));
    else
        snprintf(text, sizeof text, "%2s : %i", KeyOf(c, twice).c_str(), page == 4 ? c.DefVol : c.DefCloseVol);
    return text;
}

// The position of a choice is the value HedgeWord understands, so 套利 has to stay third. It is
// offered for the IF and TF keys, in either case.
std::vector<std::string> HedgeChoices(const char* key) {
    std::vector<std::string> choices{"投机", "保值"};
    if (EqualsNoCase(key, "IF") || EqualsNoCase(key, "TF")) choices.push_back("套利");
    return choices;
}

AutoStopStore StoreAutoStop(EArray<CContractInfo>& contracts, bool twice, int group, int side, uint32_t stop,
                            uint32_t profit, uint32_t trail, const std::string& file,
                            const std::function<void(const std::string&)>& log) {
    // This check comes before the group check, so a trail without a stop is reported even when no
    // valid group is selected.
    if (stop == 0 && trail != 0) return AutoStopStore::TrailWithoutStop;
    if (group < 0 || group >= contracts.GetCount()) return AutoStopStore::Unchanged;
    const bool sell = side % 2 == 1;
    CContractInfo& first = contracts.GetItems()[group];
    // The first contract stands for the whole group: if its three values already match, neither
    // the file nor the other members are touched.
    const uint32_t held[3] = {sell ? first.sellStopTicks : first.buyStopTicks,
                              sell ? first.sellProfitTicks : first.buyProfitTicks,
                              sell ? first.sellTrailTicks : first.buyTrailTicks};
    if (held[0] == stop && held[1] == profit && held[2] == trail) return AutoStopStore::Unchanged;
    const std::string key = KeyOf(first, twice);
    const int n = ForGroup(contracts, twice, group, [&](CContractInfo& c) {
        (sell ? c.sellStopTicks : c.buyStopTicks) = stop;
        (sell ? c.sellProfitTicks : c.buyProfitTicks) = profit;
        (sell ? c.sellTrailTicks : c.buyTrailTicks) = trail;
    });
    char value[48];
    snprintf(value, sizeof value, "%u,%u,%u", stop, profit, trail);
    Put(file, sell ? "AutoSellStop" : "AutoBuyStop", key.c_str(), value);
    // The log line is made only when the group has more than one contract. For key IF on the sell
    // side with 10, 20 and 0 it reads "IF|3|10|20|0"; the buy side has 2 in place of 3.
    if (n > 1 && log) {
        char text[96];
        snprintf(text, sizeof text, "%s|%c|%u|%u|%u", key.c_str(), sell ? '3' : '2', stop, profit, trail);
        log(text);
    }
    return AutoStopStore::Stored;
}

bool StoreContractDefault(EArray<CContractInfo>& contracts, bool twice, int group, int page, int value,
                          const std::string& file) {
    if (group < 0 || group >= contracts.GetCount()) return false;
    // The lambda returns a reference, so the same page choice serves both the comparison and the
    // assignment. Pages other than 4 and 5 select DefaultHeage.
    auto field = [page](CContractInfo& c) -> int32_t& {
        return page == 4 ? c.DefVol : page == 5 ? c.DefCloseVol : c.DefaultHeage;
    };
    // False means that nothing was changed or written, either for a bad group or because the first
    // contract already holds the value.
    if (field(contracts.GetItems()[group]) == value) return false;
    const std::string key = KeyOf(contracts.GetItems()[group], twice);
    Put(file, page == 4 ? "DefVol" : page == 5 ? "DefCloseVol" : "DefaultHeage", key.c_str(), std::to_string(value));
    ForGroup(contracts, twice, group, [&](CContractInfo& c) { field(c) = value; });
    return true;
}

// Runs over all contracts rather than one group, so a shared key is simply written again with the
// same text. Pages outside 3 to 6 change nothing.
void ResetContractDefaults(EArray<CContractInfo>& contracts, bool twice, int page, const std::string& file) {
    for (int i = 0; i < contracts.GetCount(); ++i) {
        CContractInfo& c = contracts.GetItems()[i];
        const std::string key = KeyOf(c, twice);
        if (page == 3) {
            c.buyStopTicks = c.buyProfitTicks = c.buyTrailTicks = 0;
            c.sellStopTicks = c.sellProfitTicks = c.sellTrailTicks = 0;
            Put(file, "AutoBuyStop", key.c_str(), "0,0,0");
            Put(file, "AutoSellStop", key.c_str(), "0,0,0");
        } else if (page == 4) {
            // The reset value is 1 here but 0 for DefCloseVol.
            c.DefVol = 1;
            Put(file, "DefVol", key.c_str(), "1");
        } else if (page == 5) {
            c.DefCloseVol = 0;
            Put(file, "DefCloseVol", key.c_str(), "0");
        } else if (page == 6) {
            c.DefaultHeage = 0;
            Put(file, "DefaultHeage", key.c_str(), "0");
        }
    }
}

int FindContractShortcut(const EArray<ShortContractName>& shortcuts, const char* shortcut) {
    for (int i = 0; i < shortcuts.GetCount(); ++i) {
        const ShortContractName& s = shortcuts.GetItems()[i];
        // strnlen keeps the read inside the array even if the stored shortcut fills it without a
        // terminator.
        if (EqualsNoCase(std::string_view(s.shortcut, strnlen(s.shortcut, sizeof s.shortcut)), shortcut)) return i;
    }
    return -1;
}

// Returns null when the pair is acceptable, otherwise the message to show. Bytes are compared as
// unsigned, because the bytes of Chinese text from 0x80 up would be negative as signed char and be
// taken for control characters.
const char* ContractShortcutRefusal(const char* shortcut, const char* code) {
    if (!shortcut || !*shortcut) return "请输入快捷键。  ";
    if (!code || !*code) return "请输入被代表的字符串。  ";
    // The store is "shortcut,code" per line: a comma or a control character would split it wrongly when read back.
    for (const char* t : {shortcut, code})
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(t); *p; ++p)
            if (*p == ',' || *p < 0x20 || *p == 0x7F) return "快捷键中不能含有逗号或控制字符。  ";
    return nullptr;
}

// Both strings must be non-null, which ContractShortcutRefusal checks. A shortcut already present,
// ignoring case, keeps its spelling and place and gets the new code.
ShortcutStore StoreContractShortcut(EArray<ShortContractName>& shortcuts, const char* shortcut, const char* code) {
    const int at = FindContractShortcut(shortcuts, shortcut);
    if (at >= 0) {
        ShortContractName& s = shortcuts.GetItems()[at];
        // Clearing first removes the tail of a longer old code, and copying at most size minus one
        // bytes keeps the final zero.
        memset(s.code, 0, sizeof s.code);
        memcpy(s.code, code, std::min(strlen(code), sizeof s.code - 1));
        return ShortcutStore::Changed;
    }
    ShortContractName entry;
    memset(&entry, 0, sizeof entry);
    memcpy(entry.shortcut, shortcut, std::min(strlen(shortcut), sizeof entry.shortcut - 1));
    memcpy(entry.code, code, std::min(strlen(code), sizeof entry.code - 1));
    return shortcuts.Add(entry) < 0 ? ShortcutStore::NoMemory : ShortcutStore::Added;
}

// Finds the newly typed character in an edit that still holds the old key. With A remembered, both
// "AB" and "BA" give B. Empty text keeps the remembered key without a refusal.
KeyTake TakeOrderKey(const std::string& text, char remembered) {
    KeyTake take;
    take.key = remembered;
    const size_t n = text.size();
    if (n == 0) return take;
    char candidate = text[0];
    if (n > 1) {
        const size_t p = remembered ? text.find(remembered) : std::string::npos;
        candidate = p != 0 ? text[0] : text[1];
    }
    const unsigned char c = static_cast<unsigned char>(candidate);
    // The range test keeps bytes of multibyte characters away from isalnum, whose answer for them
    // depends on the locale. Letters are stored in upper case; a refused character leaves the
    // remembered key in force.
    if (c < 0x80 && isalnum(c)) {
        take.key = char(toupper(c));
    } else {
        take.refused = true;
    }
    return take;
}

// Keys are compared within three separate ranges: 0 and 1, 2 to 4, and 5 upward. The same letter
// on ids 0 and 2 is therefore no conflict. A zero key is unassigned and conflicts with nothing.
const char* OrderKeyConflict(const char keys[kOrderActionKeys], int id) {
    if (id < 0 || id >= kOrderActionKeys || keys[id] == 0) return nullptr;
    const char k = keys[id];
    if (id <= 1) return keys[1 - id] == k ? "买入、卖出快捷键冲突。  " : nullptr;
    if (id <= 4) {
        const char* messages[3] = {"指定的快捷键与开仓快捷键有冲突。  ", "指定的快捷键与转让快捷键有冲突。  ",
                                   "指定的快捷键与转今快捷键有冲突。  "};
        // The message is picked by the other action, so it names the one already holding the key.
        for (int other = 2; other <= 4; ++other)
            if (other != id && keys[other] == k) return messages[other - 2];
        return nullptr;
    }
    for (int other = 5; other < kOrderActionKeys; ++other)
        if (other != id && keys[other] == k) return "指定的快捷键与其它快捷键冲突，请重新指定。  ";
    return nullptr;
}

// Only ids 5 to 8 keep their stored parameter. A stored 7 stays 7 for id 6, becomes 1 for id 10
// and 0 for id 3.
int32_t OrderKeyParameter(int id, int32_t stored) {
    if (id >= 5 && id <= 8) return stored;
    return id >= 9 && id <= 11 ? 1 : 0;
}
