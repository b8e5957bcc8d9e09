// The main frame's page side over the views: the page list and its index, the page files' check, new pages made in
// the frame's client area, and the page manager in delete mode.
#pragma once

#include <memory>

#include "mainframe/page_bar.h"

class TMFrame;

// The page side the frame installs when none is set; the pages it makes are the frame's own.
std::unique_ptr<PageSide> MakeFramePageSide(TMFrame& frame);
