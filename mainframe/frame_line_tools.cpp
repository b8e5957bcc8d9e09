// The drawing tools' host answered by the main frame.
#include "mainframe/frame_line_tools.h"

#include "charts/line_tool_box.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "views/mv_child.h"
#include "views/mv_main.h"

namespace {

class FrameLineTools : public LineToolHost {
  public:
    explicit FrameLineTools(TMFrame& frame) : f_(frame) {}
    int32_t GetArmedTool() override { return f_.LineToolKind; }
    void SetArmedTool(int32_t kind) override { f_.LineToolKind = kind; }
    TLineToolBox* GetLineToolBox() override { return f_.LineToolBox; }
    LineChart* GetActiveLineChart() override {
        TMultiViewMain* page = FramePageView(f_.Page);
        TMultiViewChild* cell = page ? page->ActiveCell : nullptr;
        return cell && cell->Kind() == ViewKind::KLine ? dynamic_cast<LineChart*>(cell) : nullptr;
    }
    HWND GetFrameWindow() override { return f_.GetHandle(); }
    void LineToolBoxClosed() override { f_.LineBtn->Down = false; }

  private:
    TMFrame& f_;
};

}  // namespace

std::unique_ptr<LineToolHost> MakeFrameLineTools(TMFrame& frame) {
    return std::make_unique<FrameLineTools>(frame);
}
