// Binding main-window handlers to the list views' own events, by the events' names in the component table.
#pragma once

#include <string>

#include "controls/xp_list_view.h"
#include "mainframe/tmframe.h"
#include "vcl/listview.h"

// Connects list view events to methods of the frame, with the method given as a template argument
// so that binders for different methods share one signature. Each template checks the component's
// class and the exact event name, and returns false without a change when either fails. Otherwise
// it stores a lambda that holds a plain pointer to the frame, so the frame must outlive any event
// the list can still raise.
template <void (TMFrame::*Handler)(TObject*, TMouseButton, TShiftState, int, int)>
bool BindListMouseDown(TMFrame& f, TComponent* c, const std::string& event) {
    auto* list = dynamic_cast<TListView*>(c);
    if (!list || event != "OnMouseDown") return false;
    TMFrame* frame = &f;
    list->OnMouseDown = [frame](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
        (frame->*Handler)(s, b, shift, x, y);
    };
    return true;
}

template <void (TMFrame::*Handler)(TObject*, TListItem*, bool)>
bool BindListSelect(TMFrame& f, TComponent* c, const std::string& event) {
    auto* list = dynamic_cast<TListView*>(c);
    if (!list || event != "OnSelectItem") return false;
    TMFrame* frame = &f;
    list->OnSelectItem = [frame](TObject* s, TListItem* item, bool selected) { (frame->*Handler)(s, item, selected); };
    return true;
}

template <void (TMFrame::*Handler)(TCustomControl*, TListItem*, TCustomDrawState, bool&)>
bool BindListDrawItem(TMFrame& f, TComponent* c, const std::string& event) {
    auto* list = dynamic_cast<TListView*>(c);
    if (!list || event != "OnCustomDrawItem") return false;
    TMFrame* frame = &f;
    // draw is passed on by reference, so what the handler writes to it reaches the list.
    list->OnCustomDrawItem = [frame](TCustomControl* s, TListItem* item, TCustomDrawState state, bool& draw) {
        (frame->*Handler)(s, item, state, draw);
    };
    return true;
}

template <void (TMFrame::*Handler)(int, int)>
bool BindListDblClk(TMFrame& f, TComponent* c, const std::string& event) {
    // Asks for TXPListView where the other binders accept any TListView. The handler gets the two
    // coordinates only, without a sender.
    auto* list = dynamic_cast<TXPListView*>(c);
    if (!list || event != "OnLButtonDblClk") return false;
    TMFrame* frame = &f;
    list->OnLButtonDblClk = [frame](int x, int y) { (frame->*Handler)(x, y); };
    return true;
}
