// The handler block of the status bar, the quote strip and the page bar: each handler bound to its event by name.
#include <string>

#include "controls/owner_draw_panel.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"

namespace {

// Connects named handlers of the frame to component events. Each binder receives the frame, a
// component and an event name; it answers false when the component's class or the event does not
// fit, and otherwise installs a lambda that forwards the event to the frame member. The lambdas
// hold a plain pointer to the frame, so the frame has to outlive the events these components
// raise. The table at the end pairs handler names with such binders, so a caller can look one up
// and run it without knowing the member's signature.
bool BindDrawCell(TMFrame& f, TComponent* c, const std::string& event) {
    auto* grid = dynamic_cast<TDrawGrid*>(c);
    if (!grid || event != "OnDrawCell") return false;
    TMFrame* frame = &f;
    grid->OnDrawCell = [frame](TObject* s, int col, int row, TRect r, TGridDrawState st) {
        frame->DrawGrid1DrawCell(s, col, row, r, st);
    };
    return true;
}

// Accepts whatever derives from TControl, not just the grid, because the mouse event is taken from
// that base class.
bool BindMouseDown(TMFrame& f, TComponent* c, const std::string& event) {
    auto* control = dynamic_cast<TControl*>(c);
    if (!control || event != "OnMouseDown") return false;
    TMFrame* frame = &f;
    control->OnMouseDown = [frame](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        frame->DrawGrid1MouseDown(s, b, sh, x, y);
    };
    return true;
}

// The page bar paints its buttons itself, so their own drawing is switched off too.
bool BindPageBarDraw(TMFrame& f, TComponent* c, const std::string& event) {
    auto* bar = dynamic_cast<TToolBar*>(c);
    if (!bar || event != "OnAdvancedCustomDraw") return false;
    TMFrame* frame = &f;
    bar->OnAdvancedCustomDraw = [frame](TToolBar* s, const TRect& r, TCustomDrawStage st, bool& d) {
        frame->PageBarAdvancedCustomDraw(s, r, st, d);
    };
    // This second event is set as a side effect of binding the first and replaces a button handler
    // installed earlier. Setting d to false tells the toolbar to leave out its default drawing of
    // the button.
    bar->OnAdvancedCustomDrawButton = [](TToolBar*, TToolButton*, TCustomDrawState, TCustomDrawStage, bool& d) {
        d = false;
    };
    return true;
}

}  // namespace

// The table is built on the first call and the same object is returned afterwards, so callers may
// keep the reference.
const FrameHandlerBlock& StatusStripPageHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"Panel2Draw", BindMemberDraw<&TMFrame::Panel2Draw>},
        {"Panel2DblClick", BindMemberNotify<&TMFrame::Panel2DblClick>},
        {"Panel1Draw", BindMemberDraw<&TMFrame::Panel1Draw>},
        {"Panel1DblClick", BindMemberNotify<&TMFrame::Panel1DblClick>},
        {"Panel3Draw", BindMemberDraw<&TMFrame::Panel3Draw>},
        {"Panel3Click", BindMemberNotify<&TMFrame::Panel3Click>},
        {"Panel3ContextPopup", BindMemberContextPopup<&TMFrame::Panel3ContextPopup>},
        {"Panel5Draw", BindMemberDraw<&TMFrame::Panel5Draw>},
        {"Panel6Draw", BindMemberDraw<&TMFrame::Panel6Draw>},
        {"DrawGrid1DrawCell", BindDrawCell},
        {"DrawGrid1MouseDown", BindMouseDown},
        {"DrawGrid1Click", BindMemberNotify<&TMFrame::DrawGrid1Click>},
        {"DrawGrid1DblClick", BindMemberNotify<&TMFrame::DrawGrid1DblClick>},
        {"Splitter1Moved", BindMemberNotify<&TMFrame::Splitter1Moved>},
        {"PopupMenu3Popup", BindMemberNotify<&TMFrame::PopupMenu3Popup>},
        {"N34Click", BindMemberNotify<&TMFrame::N34Click>},
        {"N110Click", BindMemberNotify<&TMFrame::N110Click>},
        {"N41Click", BindMemberNotify<&TMFrame::N41Click>},
        {"Q1Click", BindMemberNotify<&TMFrame::Q1Click>},
        {"ToolButton4Click", BindMemberNotify<&TMFrame::ToolButton4Click>},
        {"N10Click", BindMemberNotify<&TMFrame::N10Click>},
        {"N12Click", BindMemberNotify<&TMFrame::N12Click>},
        {"N19Click", BindMemberNotify<&TMFrame::N19Click>},
        {"N53Click", BindMemberNotify<&TMFrame::N53Click>},
        {"N17Click", BindMemberNotify<&TMFrame::N17Click>},
        {"SysPageClick", BindMemberNotify<&TMFrame::SysPageClick>},
        {"PageBarAdvancedCustomDraw", BindPageBarDraw},
    };
    return block;
}
