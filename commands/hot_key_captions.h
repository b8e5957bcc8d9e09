// The main window's menu items and tool buttons that show the key of their command: one row each, the caption (or
// the hint) being the format with the key text of the command's hot-key entry.
#pragma once

#include <vector>

struct HotkeyCaptionRow {
    const char* component;  // a menu item of the main window, or a tool button for a hint
    bool hint;
    int command;         // the hot-key entry whose key text is shown
    const char* format;  // one "%s" for the key text; the spaces line the keys up in the menus
};

// In the order the captions are written.
const std::vector<HotkeyCaptionRow>& HotkeyCaptionTable();
