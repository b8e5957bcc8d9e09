// Binding a main-window handler to a click.
#include "mainframe/frame_click.h"
#include "vcl/menus.h"

bool BindClickEvent(TComponent* c, const std::string& event, TNotifyEvent fn) {
    if (event != "Click" && event != "OnClick") return false;
    if (auto* item = dynamic_cast<TMenuItem*>(c)) {
        item->OnClick = std::move(fn);
    } else if (auto* control = dynamic_cast<TControl*>(c)) {
        control->OnClick = std::move(fn);
    } else {
        return false;
    }
    return true;
}
