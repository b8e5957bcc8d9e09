// TXPTreeView: the flat tree view.
#include "controls/xp_tree_view.h"

#include "controls/control_pack.h"

// Adjusts the creation parameters after the base has filled them; WndProc then draws the flat
// frame once the base has handled WM_NCPAINT.
void TXPTreeView::CreateParams(TCreateParams& params) {
    TTreeView::CreateParams(params);
    controlpack::FlatCreateParams(params);
}

void TXPTreeView::WndProc(TMessage& message) {
    TTreeView::WndProc(message);
    if (message.Msg == WM_NCPAINT && handle_) controlpack::PaintFlatFrame(handle_);
}
