// The main frame's drawing-tool commands: the toolbar button opens and closes the tool box; the items of "画线工具"
// arm a tool, delete every drawn line or toggle the 螺历 panel of the active candlestick chart.
#include <string>

#include "charts/line_object.h"
#include "charts/line_tool_box.h"
#include "mainframe/frame_click.h"
#include "mainframe/frame_line_tools.h"
#include "mainframe/tmframe.h"
#include "vcl/menus.h"
#include "win32/winuser.h"

// Keeps the toolbar button, the tool box, the menu checks and the active chart in step.
// LineBtnClick is the common switch: it makes the box on first use, then shows or hides it, and
// the menu handlers call it before doing their own work. LineToolKind holds the armed tool between
// clicks, with -1 for none. Without an active chart the menu handlers do nothing.
void TMFrame::LineBtnClick(TObject*) {
    // Read before the box is made, so the first click counts as opening.
    const bool wasShown = LineToolBox && LineToolBox->Visible;
    if (!LineToolBox) LineToolBox = OpenLineToolBox(this, GetHandle(), Width);
    LineBtn->Down = !wasShown;
    LineChart* chart = ActiveLineChart(*this);
    if (chart && LineBtn->Down && LineToolBox) {
        LineToolBox->Show();
        chart->SetLineToolsChecked(true);
        return;
    }
    if (LineToolBox) {
        LineToolBox->Hide();
        LineToolBox->ReleaseToolButton();
    }
    if (chart) chart->SetLineToolsChecked(false);
}

void TMFrame::MenuItem128Click(TObject*) {
    if (!ActiveLineChart(*this) || !LineToolBox) return;
    // Items are found by component name, "Line1" to "Line29"; a kind lacking either its item or
    // its button is skipped.
    for (int kind = 1; kind <= 29; ++kind) {
        auto* item = dynamic_cast<TMenuItem*>(FindFrameComponent("Line" + std::to_string(kind)));
        TSpeedButton* button = LineToolBox->ButtonOf(kind);
        if (item && button) item->Checked = button->Down;
    }
}

void TMFrame::LineClick(TObject* sender) {
    if (!ActiveLineChart(*this)) return;
    auto* item = dynamic_cast<TComponent*>(sender);
    if (!item) return;
    const int32_t kind = static_cast<int32_t>(item->Tag);
    LineBtnClick(LineBtn);
    // The box may have been made or hidden above; the chart is still the active view.
    LineChart* chart = ActiveLineChart(*this);
    if (LineToolKind >= 0 && LineToolBox) LineToolBox->ReleaseToolButton();
    if (kind == LTK_DELETEALL) {
        // Disarmed before the question, so answering no keeps the lines but still leaves no tool
        // armed.
        LineToolKind = -1;
        if (MessageBoxA(nullptr, "删除所有的自画线吗？  ", "确认", MB_TOPMOST | MB_ICONQUESTION | MB_YESNO) == IDYES &&
            chart)
            chart->DeleteAllLines();
        return;
    }
    // Choosing the armed tool again disarms it: with LineToolKind at 5, kind 5 gives -1, while
    // kind 7 arms 7 and presses its button.
    if (kind == LineToolKind) {
        LineToolKind = -1;
        return;
    }
    LineToolKind = kind;
    if (TSpeedButton* button = LineToolBox ? LineToolBox->ButtonOf(kind) : nullptr) button->Down = true;
}

void TMFrame::Line28Click(TObject*) {
    if (!ActiveLineChart(*this)) return;
    LineBtnClick(LineBtn);
    // The menu check is flipped once and then copied to both the box button and the chart panel,
    // so the three agree.
    Line28->Checked = !Line28->Checked;
    if (LineToolBox) LineToolBox->B28->Down = Line28->Checked;
    if (LineChart* chart = ActiveLineChart(*this)) chart->SetLuoliPanel(Line28->Checked);
}

const FrameHandlerBlock& LineToolHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"LineBtnClick", BindMemberClick<&TMFrame::LineBtnClick>},
        {"MenuItem128Click", BindMemberClick<&TMFrame::MenuItem128Click>},
        {"LineClick", BindMemberClick<&TMFrame::LineClick>},
        {"Line28Click", BindMemberClick<&TMFrame::Line28Click>},
    };
    return block;
}
