// TXPMemo: the memo with the pack's flat one-pixel frame; its editing is the base's.
#pragma once

#include "vcl/edit.h"

class TXPMemo : public TMemo {
  public:
    explicit TXPMemo(TComponent* owner) : TMemo(owner) {}
    void WndProc(TMessage& message) override;

  protected:
    void CreateParams(TCreateParams& params) override;
};
