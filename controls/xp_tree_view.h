// TXPTreeView: the tree view with the pack's flat one-pixel frame; its nodes and painting are the base's.
#pragma once

#include "vcl/treeview.h"

class TXPTreeView : public TTreeView {
  public:
    explicit TXPTreeView(TComponent* owner) : TTreeView(owner) {}
    void WndProc(TMessage& message) override;

  protected:
    void CreateParams(TCreateParams& params) override;
};
