// The text form of a hot key: parsing a user's or a default key text and printing an entry's key.
#include "core/hot_key_text.h"

#include <cstring>

namespace {

// Converts between a key text and the flags and characters of an entry. Parsing cleans the text,
// scans it from the left for modifiers, a named key or plain characters, then reduces what it
// found to one key or a typed code. Printing writes the modifiers in a fixed order, so
// "SHIFT+CTRL+S" comes back as "CTRL+SHIFT+S". The same flags serve both ways, but each direction
// has its own name table because each depends on a different order.
struct NamedKey {
    const char* name;
    uint32_t flag;
};

// In flag order: the first named key set is the one printed.
const NamedKey kNamedKeysByFlag[] = {
    {"TAB", kHotKeyTab},       {"BACKSPACE", kHotKeyBackspace},
    {"INSERT", kHotKeyInsert}, {"DELETE", kHotKeyDelete},
    {"HOME", kHotKeyHome},     {"END", kHotKeyEnd},
    {"PAGEUP", kHotKeyPageUp}, {"PAGEDOWN", kHotKeyPageDown},
    {"UP", kHotKeyUp},         {"LEFT", kHotKeyLeft},
    {"DOWN", kHotKeyDown},     {"RIGHT", kHotKeyRight},
    {"SPACE", kHotKeySpace},   {"F1", kHotKeyF1 << 0},
    {"F2", kHotKeyF1 << 1},    {"F3", kHotKeyF1 << 2},
    {"F4", kHotKeyF1 << 3},    {"F5", kHotKeyF1 << 4},
    {"F6", kHotKeyF1 << 5},    {"F7", kHotKeyF1 << 6},
    {"F8", kHotKeyF1 << 7},    {"F9", kHotKeyF1 << 8},
    {"F10", kHotKeyF1 << 9},   {"F11", kHotKeyF1 << 10},
    {"F12", kHotKeyF1 << 11},  {"ESC", kHotKeyEsc},
};

// In scan order: F10..F12 come before F1 so that "F10" is not read as F1 and a 0. There is no ESC token.
const NamedKey kNamedKeysByScan[] = {
    {"TAB", kHotKeyTab},       {"BACKSPACE", kHotKeyBackspace}, {"INSERT", kHotKeyInsert},
    {"DELETE", kHotKeyDelete}, {"HOME", kHotKeyHome},           {"END", kHotKeyEnd},
    {"PAGEUP", kHotKeyPageUp}, {"PAGEDOWN", kHotKeyPageDown},   {"UP", kHotKeyUp},
    {"LEFT", kHotKeyLeft},     {"DOWN", kHotKeyDown},           {"RIGHT", kHotKeyRight},
    {"SPACE", kHotKeySpace},   {"F12", kHotKeyF1 << 11},        {"F11", kHotKeyF1 << 10},
    {"F10", kHotKeyF1 << 9},   {"F1", kHotKeyF1 << 0},          {"F2", kHotKeyF1 << 1},
    {"F3", kHotKeyF1 << 2},    {"F4", kHotKeyF1 << 3},          {"F5", kHotKeyF1 << 4},
    {"F6", kHotKeyF1 << 5},    {"F7", kHotKeyF1 << 6},          {"F8", kHotKeyF1 << 7},
    {"F9", kHotKeyF1 << 8},
};

bool IsKeyCharacter(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the NUL that ends its set, so '\0' is excluded first.
    return c != '\0' && strchr("`-=\\[];',./*+", c) != nullptr;
}

bool StartsWith(const char* text, const char* word) {
    return strncmp(text, word, strlen(word)) == 0;
}

// Upper-cases letters and removes every byte that cannot be part of a key text, in place.
void CleanText(char* text) {
    // write never passes read, so no unread byte is overwritten; "ctrl + a" becomes "CTRL+A".
    size_t write = 0;
    for (size_t read = 0; text[read] != '\0'; ++read) {
        char c = text[read];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (IsKeyCharacter(c)) text[write++] = c;
    }
    text[write] = '\0';
}

}  // namespace

void ParseHotKeyText(HotKeyEntry& entry, char* text) {
    entry.flags = 0;
    memset(entry.keys, 0, sizeof entry.keys);
    if (text == nullptr || text[0] == '\0') return;
    CleanText(text);

    uint32_t flags = 0;
    size_t count = 0;
    const char* p = text;
    while (*p != '\0') {
        // Each ENTER form is tested before its bare prefix. Otherwise "CTRL+ENTER" would lose
        // "CTRL+", and the rest would be stored as the characters E, N, T, E, R.
        if (StartsWith(p, "CTRL+ENTER")) {
            flags |= kHotKeyCtrl | kHotKeyEnter;
            break;
        }
        if (StartsWith(p, "CTRL+")) {
            flags |= kHotKeyCtrl;
            p += 5;
            continue;
        }
        if (StartsWith(p, "SHIFT+ENTER")) {
            flags |= kHotKeyShift | kHotKeyEnter;
            break;
        }
        if (StartsWith(p, "SHIFT+")) {
            flags |= kHotKeyShift;
            p += 6;
            continue;
        }
        if (StartsWith(p, "ALT+ENTER")) {
            flags |= kHotKeyAlt | kHotKeyEnter;
            break;
        }
        if (StartsWith(p, "ALT+")) {
            flags |= kHotKeyAlt;
            p += 4;
            continue;
        }
        if (StartsWith(p, "+ENTER")) {
            // ENTER counts only after something else, so a bare "+ENTER" gives no key.
            if (flags != 0 || count != 0) flags |= kHotKeyEnter;
            break;
        }
        bool named = false;
        for (const NamedKey& key : kNamedKeysByScan) {
            if (StartsWith(p, key.name)) {
                flags |= key.flag;
                named = true;
                break;
            }
        }
        // The first named key ends the scan: "F8+A" is F8, and a modifier counts only when written
        // before it.
        if (named) break;
        // Characters past 15 are dropped but still scanned, so a later "+ENTER" is seen; the 16th
        // byte stays zero as the terminator.
        if (count < 15) entry.keys[count++] = *p;
        ++p;
    }

    if (flags & kHotKeyNamedKeys) {
        memset(entry.keys, 0, sizeof entry.keys);
        count = 0;
        flags &= ~kHotKeyEnter;
    }
    // A modifier rules out a typed code. This runs before the cut to one character:
    // "CTRL+81+ENTER" loses ENTER here, then the 1, and ends as CTRL+8.
    if (count != 0 && (flags & kHotKeyModifiers) && (flags & kHotKeyEnter)) flags &= ~kHotKeyEnter;
    if (count > 1 && !(flags & kHotKeyEnter)) {
        memset(entry.keys + 1, 0, sizeof entry.keys - 1);
        count = 1;
    }
    // Modifiers and ENTER alone are no hot key, so "CTRL+ENTER" ends with flags 0.
    if (!(flags & kHotKeyNamedKeys) && count == 0) flags = 0;
    entry.flags = flags;
}

void HotKeyToText(const HotKeyEntry& entry, char* out) {
    const uint32_t f = entry.flags;
    out[0] = '\0';
    const char* combined = nullptr;
    // Masks with more bits come first, since flags 0xB (CTRL, SHIFT, ENTER) would also pass the
    // 0x9 test.
    if ((f & 0xF) == 0xF)
        combined = "CTRL+ALT+SHIFT+ENTER";
    else if ((f & 0xD) == 0xD)
        combined = "CTRL+ALT+ENTER";
    else if ((f & 0xB) == 0xB)
        combined = "CTRL+SHIFT+ENTER";
    else if ((f & 0xE) == 0xE)
        combined = "ALT+SHIFT+ENTER";
    else if ((f & 0x9) == 0x9)
        combined = "CTRL+ENTER";
    if (combined != nullptr) {
        strcpy(out, combined);
        return;
    }
    if (f & kHotKeyCtrl) strcat(out, "CTRL+");
    // CTRL with ENTER has returned above, so nothing has been written before "ALT+ENTER" here.
    if ((f & 0xC) == 0xC) {
        strcat(out, "ALT+ENTER");
        return;
    }
    if (f & kHotKeyAlt) strcat(out, "ALT+");
    if ((f & 0xA) == 0xA) {
        strcat(out, "SHIFT+ENTER");
        return;
    }
    if (f & kHotKeyShift) strcat(out, "SHIFT+");
    for (const NamedKey& key : kNamedKeysByFlag) {
        if (f & key.flag) {
            strcat(out, key.name);
            return;
        }
    }
    // The key characters field may lack its NUL when an entry was filled from outside; print at most 15.
    size_t used = strlen(out);
    // The longest result is "CTRL+ALT+SHIFT+" with 15 characters, 31 bytes with its NUL, which
    // fits the 32 asked of callers.
    size_t keys = strnlen(entry.keys, 15);
    memcpy(out + used, entry.keys, keys);
    out[used + keys] = '\0';
    if (f & kHotKeyEnter) strcat(out, out[0] != '\0' ? "+ENTER" : "ENTER");
}
