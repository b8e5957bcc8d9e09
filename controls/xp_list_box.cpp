// TXPListBox: the flat list box.
#include "controls/xp_list_box.h"

#include "controls/control_pack.h"

// Gives the list box a flat frame, hands owner drawing to a handler and reports scrolling. WndProc
// answers a draw request itself when the style and the handler allow it, with OwnerDrawStateOf
// turning the item's state bits into the set the handler takes. Other messages go to the base
// first, so the frame is painted over the base's work and a scroll handler finds the list already
// scrolled.
TOwnerDrawState OwnerDrawStateOf(UINT itemState) {
    // ODS_SELECTED … ODS_COMBOBOXEDIT and the state each stands for.
    static constexpr struct {
        UINT bit;
        TOwnerDrawStateFlag state;
    } kBits[] = {
        {0x1, odSelected},  {0x2, odGrayed},        {0x4, odDisabled},        {0x8, odChecked},
        {0x10, odFocused},  {0x20, odDefault},      {0x40, odHotLight},       {0x80, odInactive},
        {0x100, odNoAccel}, {0x200, odNoFocusRect}, {0x1000, odComboBoxEdit},
    };
    TOwnerDrawState state = 0;
    for (const auto& b : kBits)
        if (itemState & b.bit) state |= b.state;
    return state;
}

void TXPListBox::CreateParams(TCreateParams& params) {
    TListBox::CreateParams(params);
    controlpack::FlatCreateParams(params);
}

void TXPListBox::WndProc(TMessage& message) {
    // With lbStandard or without a handler, the request falls through to the base.
    if ((message.Msg == WM_DRAWITEM || message.Msg == CN_DRAWITEM) && style_ != lbStandard && OnDrawItem2) {
        message.Result = 1;
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
        // A draw request for another window is answered and left alone.
        if (dis && dis->CtlType == ODT_LISTBOX && handle_ && dis->hwndItem == handle_) {
            TRect rect(dis->rcItem);
            // A focused list box with no items sends itemID 0xFFFFFFFF, which arrives here as
            // index -1, so a handler must be ready for it.
            OnDrawItem2(this, dis->hDC, static_cast<int>(dis->itemID), rect, OwnerDrawStateOf(dis->itemState));
        }
        return;
    }
    TListBox::WndProc(message);
    switch (message.Msg) {
        case WM_NCPAINT:
            if (handle_) controlpack::PaintFlatFrame(handle_);
            break;
        case WM_HSCROLL:
            if (OnHScroll) OnHScroll(this, LOWORD(message.WParam), HIWORD(message.WParam));
            break;
        case WM_VSCROLL:
            if (OnVScroll) OnVScroll(this, LOWORD(message.WParam), HIWORD(message.WParam));
            break;
        default:
            break;
    }
}
