// TXPEdit: the single-line edit of every dialog and of the trading area; the base's editing, with the sunken
// client edge painted over as one blue-grey line on a line of the edit's own colour.
#pragma once

#include "vcl/edit.h"

// Paints the two rings of an edit's client edge over: the outer in the flat frame colour, the inner in the
// given colour (the edit's background), so the edge reads as a one-pixel line.
void PaintXPEditRings(HWND hwnd, COLORREF inner);

class TXPEdit : public TEdit {
  public:
    explicit TXPEdit(TComponent* owner) : TEdit(owner) {}
    void WndProc(TMessage& message) override;

  protected:
    void CreateParams(TCreateParams& params) override { TEdit::CreateParams(params); }
};
