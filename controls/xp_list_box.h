// TXPListBox: the list box with the pack's flat frame, its scroll messages as events raised after the list has
// scrolled, and owner drawing handed to OnDrawItem2 with the device context as it comes.
#pragma once

#include "vcl/listbox.h"

typedef std::function<void(TObject* Sender, UINT uSBCode, UINT uPos)> TXPScrollEvent;
typedef std::function<void(TObject* Sender, HDC hDC, int Index, const TRect& Rect, TOwnerDrawState State)>
    TXPDrawItemEvent;

class TXPListBox : public TListBox {
  public:
    explicit TXPListBox(TComponent* owner) : TListBox(owner) {}
    void WndProc(TMessage& message) override;

    TXPScrollEvent OnHScroll;
    TXPScrollEvent OnVScroll;
    TXPDrawItemEvent OnDrawItem2;

  protected:
    void CreateParams(TCreateParams& params) override;
};

// The owner-draw state of a list item from its DRAWITEMSTRUCT itemState bits.
TOwnerDrawState OwnerDrawStateOf(UINT itemState);
