// Context-menu captions that show the hot key bound to their command.
#pragma once

#include <span>

class TMenuItem;

struct HotKeyCaption {
    TMenuItem* item;
    const char* format;  // one %s for the keys
    int entry;           // the hot-key table's entry, counting from 1
    // The caption while no key is bound; null: the format with no keys.
    const char* unbound = nullptr;
};

// Captions every item that exists from the hot keys bound now.
void SetHotKeyCaptions(std::span<const HotKeyCaption> captions);
