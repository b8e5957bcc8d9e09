// The main frame's page: the views' page of cells made in the frame's MDI client area on the first show, reached
// by the shell through its page interface, and the views' services answered by the frame.
#pragma once

#include <memory>

#include "mainframe/shell_frame.h"

class TMFrame;
class TMultiViewMain;

// Makes the page in the frame's client area (mode 1: a new page of one empty cell), fills the views' cell entries of
// the frame and answers the views' services; null when the page cannot be made.
std::unique_ptr<ShellPage> MakeFramePage(TMFrame& frame, int mode = 0);
// The page of a frame page, or null.
TMultiViewMain* FramePageView(ShellPage* page);
// Fits a frame page to the client area after the frame changed its size.
void FitFramePage(ShellPage* page);
// The frame's close of its page as the program ends: the page's own close saves it in place while automatic saving
// is on, then the page the frame owns is freed at once, so the form's deferred release finds no window.
void CloseFramePage(TMFrame& frame);
