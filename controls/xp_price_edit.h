// TXPPriceEdit: the price and volume field of the order panels and dialogs. It takes only what a decimal number
// typed by hand can hold (digits, one point, a leading minus) and draws the pack's flat frame.
#pragma once

#include "vcl/edit.h"

class TXPPriceEdit : public TEdit {
  public:
    explicit TXPPriceEdit(TComponent* owner) : TEdit(owner) {}
    void WndProc(TMessage& message) override;

  protected:
    void CreateParams(TCreateParams& params) override { TEdit::CreateParams(params); }

  private:
    bool Accepts(WPARAM c) const;
};
