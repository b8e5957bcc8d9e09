// Binding a main-window handler to a menu item's or a control's click, by the event's name.
#pragma once

#include <string>

#include "mainframe/tmframe.h"

// Binds fn to c's click when event names a click ("Click" or "OnClick") and c is a menu item or a control.
bool BindClickEvent(TComponent* c, const std::string& event, TNotifyEvent fn);

// Binds a handler of the form to c's click.
template <void (TMFrame::*Handler)(TObject*)>
bool BindMemberClick(TMFrame& f, TComponent* c, const std::string& event) {
    TMFrame* frame = &f;
    return BindClickEvent(c, event, [frame](TObject* sender) { (frame->*Handler)(sender); });
}
