// The handler block of the status bar, the quote strip and the page bar: each handler bound to its event by name.
#include <string>

#include "controls/owner_draw_panel.h"
#include "mainframe/tmframe.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"

namespace {

template <void (TMFrame::*Handler)(TObject*)>
bool BindNotify(TMFrame& f, TComponent* c, const std::string& event) {
    TMFrame* frame = &f;
    TNotifyEvent fn = [frame](TObject* sender) { (frame->*Handler)(sender); };
    if (auto* item = dynamic_cast<TMenuItem*>(c)) {
        if (event != "Click" && event != "OnClick") return false;
        item->OnClick = std::move(fn);
    } else if (auto* popup = dynamic_cast<TPopupMenu*>(c)) {
        if (event != "OnPopup") return false;
        popup->OnPopup = std::move(fn);
    } else if (auto* splitter = dynamic_cast<TSplitter*>(c); splitter && event == "OnMoved") {
        splitter->OnMoved = std::move(fn);
    } else if (auto* control = dynamic_cast<TControl*>(c)) {
        if (event == "Click" || event == "OnClick")
            control->OnClick = std::move(fn);
        else if (event == "OnDblClick")
            control->OnDblClick = std::move(fn);
        else
            return false;
    } else {
        return false;
    }
    return true;
}

template <void (TMFrame::*Handler)(TObject*, HDC, RECT*)>
bool BindDraw(TMFrame& f, TComponent* c, const std::string& event) {
    auto* panel = dynamic_cast<TOwnerDrawPanel*>(c);
    if (!panel || event != "OnDraw") return false;
    TMFrame* frame = &f;
    panel->OnDraw = [frame](TObject* s, HDC dc, RECT* r) { (frame->*Handler)(s, dc, r); };
    return true;
}

template <void (TMFrame::*Handler)(TObject*, TPoint, bool&)>
bool BindContextPopup(TMFrame& f, TComponent* c, const std::string& event) {
    auto* control = dynamic_cast<TControl*>(c);
    if (!control || event != "OnContextPopup") return false;
    TMFrame* frame = &f;
    control->OnContextPopup = [frame](TObject* s, TPoint p, bool& handled) { (frame->*Handler)(s, p, handled); };
    return true;
}

bool BindDrawCell(TMFrame& f, TComponent* c, const std::string& event) {
    auto* grid = dynamic_cast<TDrawGrid*>(c);
    if (!grid || event != "OnDrawCell") return false;
    TMFrame* frame = &f;
    grid->OnDrawCell = [frame](TObject* s, int col, int row, TRect r, TGridDrawState st) {
        frame->DrawGrid1DrawCell(s, col, row, r, st);
    };
    return true;
}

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
    bar->OnAdvancedCustomDrawButton = [](TToolBar*, TToolButton*, TCustomDrawState, TCustomDrawStage, bool& d) {
        d = false;
    };
    return true;
}

}  // namespace

const FrameHandlerBlock& StatusStripPageHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"Panel2Draw", BindDraw<&TMFrame::Panel2Draw>},
        {"Panel2DblClick", BindNotify<&TMFrame::Panel2DblClick>},
        {"Panel1Draw", BindDraw<&TMFrame::Panel1Draw>},
        {"Panel1DblClick", BindNotify<&TMFrame::Panel1DblClick>},
        {"Panel3Draw", BindDraw<&TMFrame::Panel3Draw>},
        {"Panel3Click", BindNotify<&TMFrame::Panel3Click>},
        {"Panel3ContextPopup", BindContextPopup<&TMFrame::Panel3ContextPopup>},
        {"Panel5Draw", BindDraw<&TMFrame::Panel5Draw>},
        {"Panel6Draw", BindDraw<&TMFrame::Panel6Draw>},
        {"DrawGrid1DrawCell", BindDrawCell},
        {"DrawGrid1MouseDown", BindMouseDown},
        {"DrawGrid1Click", BindNotify<&TMFrame::DrawGrid1Click>},
        {"DrawGrid1DblClick", BindNotify<&TMFrame::DrawGrid1DblClick>},
        {"Splitter1Moved", BindNotify<&TMFrame::Splitter1Moved>},
        {"PopupMenu3Popup", BindNotify<&TMFrame::PopupMenu3Popup>},
        {"N34Click", BindNotify<&TMFrame::N34Click>},
        {"N110Click", BindNotify<&TMFrame::N110Click>},
        {"N41Click", BindNotify<&TMFrame::N41Click>},
        {"Q1Click", BindNotify<&TMFrame::Q1Click>},
        {"ToolButton4Click", BindNotify<&TMFrame::ToolButton4Click>},
        {"N10Click", BindNotify<&TMFrame::N10Click>},
        {"N12Click", BindNotify<&TMFrame::N12Click>},
        {"N19Click", BindNotify<&TMFrame::N19Click>},
        {"N53Click", BindNotify<&TMFrame::N53Click>},
        {"N17Click", BindNotify<&TMFrame::N17Click>},
        {"SysPageClick", BindNotify<&TMFrame::SysPageClick>},
        {"PageBarAdvancedCustomDraw", BindPageBarDraw},
    };
    return block;
}
