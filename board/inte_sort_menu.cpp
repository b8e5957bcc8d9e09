// The ranking board's popup menu: a right click on any cell offers 联动(&S), the board's link to the contracts
// the linked views pass on.
#include "board/inte_sort.h"
#include "vcl/menus.h"
#include "views/board_services.h"

void TInteSort::BuildPopupMenu() {
    PopupMenu1 = new TPopupMenu(this);
    NISS1 = new TMenuItem(this);
    NISS1->SetCaption("联动(&S)");
    NISS1->OnClick = [this](TObject* s) { NISS1Click(s); };
    PopupMenu1->GetItems()->Add(NISS1);
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
    // The cells pass their right clicks up to the board, whose menu this is.
    SetPopupMenu(PopupMenu1);
}

void TInteSort::PopupMenu1Popup(TObject*) {
    NISS1->SetChecked(linked != 0);
}

void TInteSort::NISS1Click(TObject*) {
    linked = linked ? 0 : 1;
    // Once one view stops following, the main window's 联动 item no longer holds for the page.
    if (!linked)
        if (QuoteBoardServices* services = GetQuoteBoardServices()) services->ClearLinkedMenuCheck();
}
