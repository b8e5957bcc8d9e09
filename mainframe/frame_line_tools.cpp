// The drawing tools' host answered by the main frame.
#include "mainframe/frame_line_tools.h"

#include <string>

#include "charts/line_object.h"
#include "charts/line_tool_box.h"
#include "vcl/menus.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "win32/winuser.h"

namespace {

// Every candlestick chart of the page.
template <class F>
void ForEachLineChart(TMFrame& frame, F fn) {
    // A missing page makes this null, and the loop condition then ends the walk before CellCount
    // is called.
    TMultiViewMain* page = FramePageView(frame.Page);
    for (int i = 0; page && i < page->CellCount(); ++i) {
        TMultiViewChild* cell = page->Cells->GetAt(i);
        // The kind is compared first, and the cast still decides, so a cell that is no LineChart
        // is passed over.
        if (cell && cell->Kind() == ViewKind::KLine)
            if (auto* chart = dynamic_cast<LineChart*>(cell)) fn(*chart);
    }
}

// Keeps no tool state of its own: the armed tool and the tool box are read from the frame at each
// call. It holds a reference, so the frame must outlive it.
class FrameLineTools : public LineToolHost {
  public:
    explicit FrameLineTools(TMFrame& frame) : f_(frame) {}
    int32_t GetArmedTool() override { return f_.LineToolKind; }
    void SetArmedTool(int32_t kind) override { f_.LineToolKind = kind; }
    TLineToolBox* GetLineToolBox() override { return f_.LineToolBox; }
    LineChart* GetActiveLineChart() override { return ActiveLineChart(f_); }
    HWND GetFrameWindow() override { return f_.GetHandle(); }
    void LineToolBoxClosed() override {
        // The button is raised directly, without running LineBtnClick, and every candlestick chart
        // of the page drops its check, not just the active one.
        f_.LineBtn->Down = false;
        ForEachLineChart(f_, [](LineChart& chart) { chart.SetLineToolsChecked(false); });
    }
    // Uses the button's own handler, so a toggle asked for by a chart follows the same path as the
    // button.
    void ToggleLineToolBox() override { f_.LineBtnClick(f_.LineBtn); }

  private:
    TMFrame& f_;
};

}  // namespace

std::unique_ptr<LineToolHost> MakeFrameLineTools(TMFrame& frame) {
    return std::make_unique<FrameLineTools>(frame);
}

LineChart* ActiveLineChart(TMFrame& frame) {
    TMultiViewMain* page = FramePageView(frame.Page);
    TMultiViewChild* cell = page ? page->ActiveCell : nullptr;
    return cell && cell->Kind() == ViewKind::KLine ? dynamic_cast<LineChart*>(cell) : nullptr;
}

void ShowFrameLineTools(TMFrame& frame, bool candlestick) {
    frame.MenuItem128->Visible = candlestick;
    // The menu item is set before this return, so it follows the active cell even while no tool
    // box exists.
    if (!frame.LineToolBox) return;
    if (candlestick && frame.LineBtn->Down)
        frame.LineToolBox->Show();
    else
        frame.LineToolBox->Hide();
}

void NameLineToolItems(TMFrame& frame) {
    for (int kind = 1; kind <= 29; ++kind) {
        // Kind 7 looks for the component "Line7". A name that is not found or is no menu item is
        // skipped, and a caption already present is kept.
        auto* item = dynamic_cast<TMenuItem*>(frame.FindFrameComponent("Line" + std::to_string(kind)));
        if (item && AnsiString(item->Caption).IsEmpty()) item->Caption = LineToolHint(kind);
    }
}
