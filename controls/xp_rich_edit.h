// TXPRichEdit: the rich edit with the pack's flat one-pixel frame, unless its BorderStyle is bsNone, which keeps
// no frame at all; its text handling is the base's.
#pragma once

#include "vcl/richedit.h"

class TXPRichEdit : public TRichEdit {
  public:
    explicit TXPRichEdit(TComponent* owner) : TRichEdit(owner) {}
    void WndProc(TMessage& message) override;

  protected:
    void CreateParams(TCreateParams& params) override;
};
