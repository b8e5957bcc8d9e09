// Binding main-window handlers to the events of its components, by the events' names in the component table.
#pragma once

#include <string>

#include "mainframe/tmframe.h"
#include "vcl/updown.h"

// Binds fn to c's click when event names a click ("Click" or "OnClick") and c is a menu item or a control.
bool BindClickEvent(TComponent* c, const std::string& event, TNotifyEvent fn);
// Binds fn to the notify event named: a click, a double click, a resize, a splitter's move, a popup's opening, a
// timer, an edit's or a box's change, a box's drop-down, a control's entry or exit. False when c has no such event.
bool BindNotifyEvent(TComponent* c, const std::string& event, TNotifyEvent fn);
// Binds fn to an owner-drawn panel's OnDraw or a button's OnDrawCaption.
bool BindDrawEvent(TComponent* c, const std::string& event, const std::function<void(TObject*, HDC, RECT*)>& fn);

// Binds a handler of the form to c's click.
template <void (TMFrame::*Handler)(TObject*)>
bool BindMemberClick(TMFrame& f, TComponent* c, const std::string& event) {
    TMFrame* frame = &f;
    return BindClickEvent(c, event, [frame](TObject* sender) { (frame->*Handler)(sender); });
}

// Binds a handler of the form to the notify event named.
template <void (TMFrame::*Handler)(TObject*)>
bool BindMemberNotify(TMFrame& f, TComponent* c, const std::string& event) {
    TMFrame* frame = &f;
    return BindNotifyEvent(c, event, [frame](TObject* sender) { (frame->*Handler)(sender); });
}

// Binds a painting handler of the form to c's OnDraw or OnDrawCaption.
template <void (TMFrame::*Handler)(TObject*, HDC, RECT*)>
bool BindMemberDraw(TMFrame& f, TComponent* c, const std::string& event) {
    TMFrame* frame = &f;
    return BindDrawEvent(c, event, [frame](TObject* s, HDC dc, RECT* r) { (frame->*Handler)(s, dc, r); });
}

// Binds a handler of the form to an up-down's OnChangingEx.
template <void (TMFrame::*Handler)(TObject*, bool&, short, TUpDownDirection)>
bool BindMemberSpin(TMFrame& f, TComponent* c, const std::string& event) {
    auto* spin = dynamic_cast<TUpDown*>(c);
    if (!spin || event != "OnChangingEx") return false;
    TMFrame* frame = &f;
    spin->OnChangingEx = [frame](TObject* s, bool& allow, short value, TUpDownDirection d) {
        (frame->*Handler)(s, allow, value, d);
    };
    return true;
}

// Binds a handler of the form to a control's OnContextPopup.
template <void (TMFrame::*Handler)(TObject*, TPoint, bool&)>
bool BindMemberContextPopup(TMFrame& f, TComponent* c, const std::string& event) {
    auto* control = dynamic_cast<TControl*>(c);
    if (!control || event != "OnContextPopup") return false;
    TMFrame* frame = &f;
    control->OnContextPopup = [frame](TObject* s, TPoint at, bool& handled) { (frame->*Handler)(s, at, handled); };
    return true;
}
