// TMsgDrawGrid: the owner-drawn grid of the report windows. It reports mouse-button and key messages before the
// grid handles them, with a Handled flag that decides whether the grid still sees them, and tells the form when
// the column widths changed, when a paint is about to take the update region and when a paint has finished.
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
    // Before a paint takes the update region: what the form invalidates then is painted by this paint.
    TNotifyEvent OnPaintDue;
    TNotifyEvent OnPainted;

  protected:
    void Paint() override;
    void ColWidthsChanged() override;
};
