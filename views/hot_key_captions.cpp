// Hot-key captions of the views' context menus.
#include "views/hot_key_captions.h"

#include <cstdio>

#include "core/hot_key_text.h"
#include "core/hot_keys.h"
#include "vcl/menus.h"

// Sets each item's caption by formatting the text of its bound key into it, or takes the entry's
// unbound caption, if it has one, while that text is empty.
void SetHotKeyCaptions(std::span<const HotKeyCaption> captions) {
    for (const HotKeyCaption& c : captions) {
        if (!c.item) continue;
        char keys[64] = {};
        HotKeyToText(HotKeyTable[c.entry - 1], keys);
        char text[96];
        if (c.unbound && !keys[0])
            snprintf(text, sizeof text, "%s", c.unbound);
        else
            snprintf(text, sizeof text, c.format, keys);
        c.item->SetCaption(text);
    }
}
