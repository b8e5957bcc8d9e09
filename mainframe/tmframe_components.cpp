// The main frame's components: the component table, and one small function per row that makes the row's component
// and places it, so the table's size costs the compiler rows rather than one function of them all.
#include <type_traits>

#include "mainframe/tmframe.h"

#include "controls/banner_splitter.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_list_view.h"
#include "controls/xp_memo.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_push_radio_button.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_rich_edit.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_tree_view.h"
#include "controls/xp_up_down.h"
#include "vcl/button.h"
#include "vcl/extctrls.h"
#include "vcl/imagelist.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/timer.h"
#include "vcl/updown.h"

const std::vector<FrameComponentRow>& FrameComponentTable() {
    static const std::vector<FrameComponentRow> table = {
#define VX_FRAME_COMPONENT(cls, name, parent, l, t, w, h, caption, hint, tag, flags, events) \
    {#cls, #name, parent, l, t, w, h, caption, hint, tag, flags, events},
#include "mainframe/tmframe_components.inc"
#undef VX_FRAME_COMPONENT
    };
    return table;
}

namespace {

// Gives a component its caption, hint, tag and visibility from its row, and places a control on its parent. One
// copy per class, called by the rows.
template <class T>
[[gnu::noinline]] void Place(T* c, TMFrame& frame, TComponent* parent, const FrameComponentRow& row) {
    c->Name = row.name;
    c->Tag = row.tag;
    if constexpr (std::is_base_of_v<TMenuItem, T>) {
        c->Caption = row.caption;
        if (*row.hint) c->Hint = row.hint;
        if (row.flags & kHidden) c->Visible = false;
        if (auto* item = dynamic_cast<TMenuItem*>(parent)) {
            item->Add(c);
        } else if (auto* menu = dynamic_cast<TMenu*>(parent)) {
            menu->GetItems()->Add(c);
        }
    } else if constexpr (std::is_base_of_v<TControl, T>) {
        auto* owner = parent ? dynamic_cast<TWinControl*>(parent) : static_cast<TWinControl*>(&frame);
        if (row.flags & kHidden) c->Visible = false;
        if (owner) c->Parent = owner;
        // The caption first: a label sizes itself to its caption, and a row's size is the size the control keeps.
        if (*row.caption) c->Caption = row.caption;
        if (*row.hint) c->Hint = row.hint;
        if (row.width >= 0 && row.height >= 0) {
            c->SetBounds(row.left, row.top, row.width, row.height);
        } else if (row.left || row.top) {
            c->Left = row.left;
            c->Top = row.top;
        }
    }
}

using BuildRow = TComponent* (*)(TMFrame& frame, TComponent* parent, const FrameComponentRow& row);

#define VX_FRAME_COMPONENT(cls, member, ...)                                                      \
    TComponent* Build##member(TMFrame& frame, TComponent* parent, const FrameComponentRow& row) { \
        frame.member = new cls(&frame);                                                           \
        Place(frame.member, frame, parent, row);                                                  \
        return frame.member;                                                                      \
    }
#include "mainframe/tmframe_components.inc"
#undef VX_FRAME_COMPONENT

constexpr BuildRow kRows[] = {
#define VX_FRAME_COMPONENT(cls, member, ...) &Build##member,
#include "mainframe/tmframe_components.inc"
#undef VX_FRAME_COMPONENT
};

}  // namespace

void TMFrame::BuildComponents() {
    const auto& table = FrameComponentTable();
    static_assert(std::size(kRows) > 0);
    for (size_t i = 0; i < table.size() && i < std::size(kRows); ++i) {
        const FrameComponentRow& row = table[i];
        byName_[row.name] = kRows[i](*this, *row.parent ? byName_[row.parent] : nullptr, row);
    }
}
