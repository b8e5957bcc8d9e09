/*
 * Creates a menu item with caption, tag and optional click handler, appends it to its parent and
 * returns it for further filling.
 */
#include "charts/menu_item.h"

#include <utility>

#include "vcl/menus.h"

TMenuItem* AddMenuItem(TComponent* owner, TMenuItem* parent, const char* caption, int tag,
                       std::function<void(TObject*)> click) {
    auto* it = new TMenuItem(owner);
    it->SetCaption(caption);
    it->Tag = tag;
    if (click) it->OnClick = std::move(click);
    parent->Add(it);
    return it;
}
