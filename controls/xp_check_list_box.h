// TXPCheckListBox: the check list box with the pack's flat one-pixel frame; its checks and items are the base's.
#pragma once

#include "vcl/listbox.h"

class TXPCheckListBox : public TCheckListBox {
  public:
    explicit TXPCheckListBox(TComponent* owner) : TCheckListBox(owner) {}
    void WndProc(TMessage& message) override;

  protected:
    void CreateParams(TCreateParams& params) override;
};
