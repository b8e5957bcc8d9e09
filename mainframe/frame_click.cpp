// Binding main-window handlers to the events of its components.
#include "mainframe/frame_click.h"

#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_push_radio_button.h"
#include "vcl/listbox.h"
#include "vcl/edit.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "vcl/timer.h"

namespace {

// Attaches handlers to components by testing the component's class at run time and comparing the
// event's name, exactly and case-sensitively. The Bind functions return true once a handler is
// stored; when class or name does not fit they return false and leave the component as it was.
// Both spellings of a click are accepted wherever a click can be bound.
bool IsClick(const std::string& event) {
    return event == "Click" || event == "OnClick";
}

}  // namespace

bool BindClickEvent(TComponent* c, const std::string& event, TNotifyEvent fn) {
    if (!IsClick(event)) return false;
    if (auto* item = dynamic_cast<TMenuItem*>(c)) {
        // The handler is assigned, not added to a list, so a second binding of the same event
        // replaces the first.
        item->OnClick = std::move(fn);
    } else if (auto* control = dynamic_cast<TControl*>(c)) {
        control->OnClick = std::move(fn);
    } else {
        return false;
    }
    return true;
}

bool BindNotifyEvent(TComponent* c, const std::string& event, TNotifyEvent fn) {
    if (auto* item = dynamic_cast<TMenuItem*>(c)) {
        // Menu items, timers and popup menus answer for themselves and return here. OnDblClick on
        // a menu item therefore fails at once and never reaches the control tests below.
        if (!IsClick(event)) return false;
        item->OnClick = std::move(fn);
        return true;
    }
    if (auto* timer = dynamic_cast<TTimer*>(c)) {
        if (event != "OnTimer") return false;
        timer->OnTimer = std::move(fn);
        return true;
    }
    if (auto* popup = dynamic_cast<TPopupMenu*>(c)) {
        if (event != "OnPopup") return false;
        popup->OnPopup = std::move(fn);
        return true;
    }
    auto* control = dynamic_cast<TControl*>(c);
    if (!control) return false;
    if (IsClick(event)) {
        control->OnClick = std::move(fn);
    } else if (event == "OnDblClick") {
        control->OnDblClick = std::move(fn);
    } else if (event == "OnResize") {
        control->OnResize = std::move(fn);
    } else if (auto* splitter = dynamic_cast<TSplitter*>(c); splitter && event == "OnMoved") {
        // Each pointer declared in these conditions is null for another class, and the chain then
        // goes on. OnEnter on an edit fails the edit's OnChange test by name and is bound by the
        // window-control branch.
        splitter->OnMoved = std::move(fn);
    } else if (auto* box = dynamic_cast<TComboBox*>(c); box && (event == "OnChange" || event == "OnDropDown")) {
        (event == "OnChange" ? box->OnChange : box->OnDropDown) = std::move(fn);
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(c); edit && event == "OnChange") {
        edit->OnChange = std::move(fn);
    } else if (auto* win = dynamic_cast<TWinControl*>(c); win && (event == "OnEnter" || event == "OnExit")) {
        (event == "OnEnter" ? win->OnEnter : win->OnExit) = std::move(fn);
    } else {
        return false;
    }
    return true;
}

bool BindDrawEvent(TComponent* c, const std::string& event, const std::function<void(TObject*, HDC, RECT*)>& fn) {
    if (auto* panel = dynamic_cast<TOwnerDrawPanel*>(c); panel && event == "OnDraw") {
        // fn comes by const reference and is copied into the slot, so the caller's function object
        // stays usable.
        panel->OnDraw = fn;
        return true;
    }
    if (event != "OnDrawCaption") return false;
    if (auto* button = dynamic_cast<TXPButton*>(c)) {
        button->OnDrawCaption = fn;
        return true;
    }
    if (auto* radio = dynamic_cast<TXPPushRadioButton*>(c)) {
        radio->OnDrawCaption = fn;
        return true;
    }
    return false;
}
