// The hot-key table: 83 keyboard commands (entry number = command), filled from the built-in defaults and the
// user's HotKey.ini, saved back by the hot-key dialog, and searched on every key press.
#pragma once

#include <cstdint>

#include "core/hot_key_text.h"
#include "win32/wintypes.h"

constexpr int kHotKeyCount = 83;
constexpr int kHotKeySlots = 128;

// Slot i - 1 holds entry i for i = 1..83; the other slots stay zero. The GUI thread's.
extern HotKeyEntry HotKeyTable[kHotKeySlots];

// Zeroes the table and fills entries 1..83 from the defaults and "%sHotKey.ini" of UserPath.
void LoadHotKeys();
// Writes every entry to the user's HotKey.ini as one section; FALSE when the file could not be written.
BOOL SaveHotKeys();
// The command (1..83) whose key is the virtual key with the modifiers held now, or 0.
int FindHotKeyCommand(UINT vk);
