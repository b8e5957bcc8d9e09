// The main frame's page: the views' page of cells made in the frame's MDI client area on the first show, reached
// by the shell through its page interface, and the views' services answered by the frame.
#pragma once

#include <memory>

#include "mainframe/shell_frame.h"

class ChartServices;
class QuoteBoardServices;
class TechChartHost;
class TMFrame;
class TMultiViewMain;
class ViewServices;

// The services the views ask of the frame (the page's views', the boards' and F10's, the charts'), installed while
// the frame lives, whatever pages come and go; each withdrawn at the end only while it is still the one installed.
class FrameViewServiceSet {
  public:
    explicit FrameViewServiceSet(TMFrame& frame);
    ~FrameViewServiceSet();
    FrameViewServiceSet(const FrameViewServiceSet&) = delete;
    FrameViewServiceSet& operator=(const FrameViewServiceSet&) = delete;

  private:
    std::unique_ptr<ViewServices> views_;
    std::unique_ptr<QuoteBoardServices> boards_;
    std::unique_ptr<ChartServices> charts_;
    std::unique_ptr<TechChartHost> techHost_;
};

// Makes the page in the frame's client area (mode 1: a new page of one empty cell) and fills the views' cell entries
// of the frame; null when the page cannot be made.
std::unique_ptr<ShellPage> MakeFramePage(TMFrame& frame, int mode = 0);
// The page of a frame page, or null.
TMultiViewMain* FramePageView(ShellPage* page);
// Fits a frame page to the client area after the frame changed its size.
void FitFramePage(ShellPage* page);
// The frame's close of its page as the program ends: the page's own close saves it in place while automatic saving
// is on, then the page the frame owns is freed at once, so the form's deferred release finds no window.
void CloseFramePage(TMFrame& frame);
