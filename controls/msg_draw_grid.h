// TMsgDrawGrid: the owner-drawn grid of the report windows. It reports mouse-button and key messages before the
// grid handles them, with a Handled flag that decides whether the grid still sees them, and tells the form when
// the column widths changed and when a paint has finished.
#pragma once

#include "vcl/grids.h"

typedef std::function<void(TObject* Sender, int X, int Y, bool& Handled)> TGridMouseMessageEvent;
typedef std::function<void(TObject* Sender, int Key, bool& Handled)> TGridKeyMessageEvent;

class TMsgDrawGrid : public TDrawGrid {
  public:
    explicit TMsgDrawGrid(TComponent* owner) : TDrawGrid(owner) {}
    void WndProc(TMessage& message) override;

    TGridMouseMessageEvent OnLButtonDown;
    TGridMouseMessageEvent OnLButtonUp;
    TGridMouseMessageEvent OnRButtonDown;
    TGridMouseMessageEvent OnRButtonUp;
    TGridKeyMessageEvent OnKeyDown2;
    TGridKeyMessageEvent OnKeyUp2;
    TNotifyEvent OnColWidthsChanged;
    TNotifyEvent OnPainted;

  protected:
    void Paint() override;
    void ColWidthsChanged() override;
};
