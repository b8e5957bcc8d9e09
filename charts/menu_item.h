#pragma once
// One popup-menu item of a chart, made the way every chart builds its menus.

#include <functional>

class TComponent;
class TMenuItem;
class TObject;

// Adds an item owned by owner at the end of parent; click may be empty for a submenu or a plain entry.
TMenuItem* AddMenuItem(TComponent* owner, TMenuItem* parent, const char* caption, int tag,
                       std::function<void(TObject*)> click);
