// Closes a main window a test or benchmark made, past its close confirmation, and forgets it. forgetPage leaves the
// current page alone when the test owns it.
#pragma once

#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"

inline void CloseTestFrame(TMFrame*& frame, bool forgetPage) {
    if (!frame) return;
    frame->Shell->SkipCloseConfirm = true;
    if (forgetPage) frame->Page = nullptr;
    frame->Close();
    delete frame;
    frame = nullptr;
}
