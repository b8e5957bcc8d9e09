// HotKeyEntry, one command's key in the hot-key table, and the text form of a hot key ("CTRL+A", "81+ENTER",
// "SHIFT+F8") with its two conversions, shared by the table, the menus and the hot-key dialogs.
#pragma once

#include <cstdint>

struct HotKeyEntry {
    uint16_t order;   // position 0..82 in the search and display order
    uint16_t number;  // entry number 1..83, also the command; 0 marks an empty slot
    uint32_t flags;
    char keys[16];  // key characters, upper case, at most 15
    char name[16];  // command name shown in menus and dialogs
};
static_assert(sizeof(HotKeyEntry) == 40);

// Key flags.
constexpr uint32_t kHotKeyCtrl = 0x1;
constexpr uint32_t kHotKeyShift = 0x2;
constexpr uint32_t kHotKeyAlt = 0x4;
constexpr uint32_t kHotKeyEnter = 0x8;
constexpr uint32_t kHotKeyTab = 0x10;
constexpr uint32_t kHotKeyBackspace = 0x20;
constexpr uint32_t kHotKeyInsert = 0x40;
constexpr uint32_t kHotKeyDelete = 0x80;
constexpr uint32_t kHotKeyHome = 0x100;
constexpr uint32_t kHotKeyEnd = 0x200;
constexpr uint32_t kHotKeyPageUp = 0x400;
constexpr uint32_t kHotKeyPageDown = 0x800;
constexpr uint32_t kHotKeyUp = 0x1000;
constexpr uint32_t kHotKeyLeft = 0x2000;
constexpr uint32_t kHotKeyDown = 0x4000;
constexpr uint32_t kHotKeyRight = 0x8000;
constexpr uint32_t kHotKeySpace = 0x10000;
constexpr uint32_t kHotKeyF1 = 0x20000;  // F1..F12 are kHotKeyF1 << 0..11
constexpr uint32_t kHotKeyEsc = 0x20000000;
constexpr uint32_t kHotKeyModifiers = kHotKeyCtrl | kHotKeyShift | kHotKeyAlt;
constexpr uint32_t kHotKeyNamedKeys = 0x3FFFFFF0;

// Sets the entry's flags and key characters from a hot-key text; other fields are kept. The text is upper-cased
// and cleaned in place, so callers pass a writable copy. A null, empty or unreadable text gives no hot key.
void ParseHotKeyText(HotKeyEntry& entry, char* text);
// Writes the text of the entry's key into out (at least 32 characters); "" for an entry without a key.
void HotKeyToText(const HotKeyEntry& entry, char* out);
