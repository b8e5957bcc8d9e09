// Matching a key press, with the modifiers held now, to the command of the hot-key table.
#include <cstring>

#include "core/hot_keys.h"
#include "win32/winuser.h"

namespace {

bool Held(int vk) {
    return GetKeyState(vk) < 0;
}

// The character a key press stands for, or 0 when the key is a named key or none.
char KeyCharacter(UINT vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<char>(vk);
    switch (vk) {
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
            return '/';
        case VK_OEM_1:
            return ';';
        case VK_OEM_PLUS:
            return '=';
        case VK_OEM_COMMA:
            return ',';
        case VK_OEM_MINUS:
            return '-';
        case VK_OEM_PERIOD:
            return '.';
        case VK_OEM_2:
            return '/';
        case VK_OEM_3:
            return '`';
        case VK_OEM_4:
            return '[';
        case VK_OEM_5:
            return '\\';
        case VK_OEM_6:
            return ']';
        case VK_OEM_7:
            return '\'';
        default:
            return 0;
    }
}

// The flag of a named key, or 0.
uint32_t KeyFlag(UINT vk) {
    if (vk >= VK_F1 && vk <= VK_F12) return kHotKeyF1 << (vk - VK_F1);
    switch (vk) {
        case VK_BACK:
            return kHotKeyBackspace;
        case VK_TAB:
            return kHotKeyTab;
        case VK_RETURN:
            return kHotKeyEnter;
        case VK_ESCAPE:
            return kHotKeyEsc;
        case VK_SPACE:
            return kHotKeySpace;
        case VK_PRIOR:
            return kHotKeyPageUp;
        case VK_NEXT:
            return kHotKeyPageDown;
        case VK_END:
            return kHotKeyEnd;
        case VK_HOME:
            return kHotKeyHome;
        case VK_LEFT:
            return kHotKeyLeft;
        case VK_UP:
            return kHotKeyUp;
        case VK_RIGHT:
            return kHotKeyRight;
        case VK_DOWN:
            return kHotKeyDown;
        case VK_INSERT:
            return kHotKeyInsert;
        case VK_DELETE:
            return kHotKeyDelete;
        default:
            return 0;
    }
}

}  // namespace

int FindHotKeyCommand(UINT vk) {
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        // With NUM LOCK off the keypad digits are the navigation keys printed on them; 5 is none.
        static const UINT kNavigation[10] = {VK_INSERT, VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                             0,         VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
        if (GetKeyState(VK_NUMLOCK) & 1) {
            vk -= 48;
        } else {
            if (vk == VK_NUMPAD5) return 0;
            vk = kNavigation[vk - VK_NUMPAD0];
        }
    }
    const uint32_t pressedFlag = KeyFlag(vk);
    const char pressedChar = KeyCharacter(vk);
    const bool ctrl = Held(VK_CONTROL), shift = Held(VK_SHIFT), alt = Held(VK_MENU);

    // Duplicates are not refused: of the entries that match, the first in search order wins, the lower index
    // between equal orders. Found by one pass, as a sorted copy of the table would allocate on every key.
    const HotKeyEntry* best = nullptr;
    for (int i = 0; i < kHotKeyCount; ++i) {
        const HotKeyEntry* entry = &HotKeyTable[i];
        if (entry->number == 0) continue;
        size_t length = strnlen(entry->keys, sizeof entry->keys);
        // Typed codes ("61+ENTER") belong to the keyboard wizard, not to single key presses.
        if (!(length == 0 || (length == 1 && !(entry->flags & kHotKeyEnter)))) continue;
        bool matches =
            pressedFlag != 0 ? (entry->flags & pressedFlag) != 0 : (pressedChar != 0 && entry->keys[0] == pressedChar);
        if (!matches) continue;
        if (ctrl != ((entry->flags & kHotKeyCtrl) != 0)) continue;
        if (shift != ((entry->flags & kHotKeyShift) != 0)) continue;
        if (alt != ((entry->flags & kHotKeyAlt) != 0)) continue;
        if (!best || entry->order < best->order) best = entry;
    }
    return best ? best->number : 0;
}
