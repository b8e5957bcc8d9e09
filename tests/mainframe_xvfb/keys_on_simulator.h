// The terminal logged in to the quote simulator with the program's built-in hot keys, driven by keys where the window
// system sends them: the active cell of the page, its kind, and whether the focus is inside it.
#pragma once

#include <cstring>

#include "core/hot_keys.h"
#include "mainframe/frame_page.h"
#include "tests/mainframe_xvfb/frame_on_simulator.h"
#include "vcl/application.h"
#include "views/mv_child.h"
#include "views/mv_main.h"
#include "win32/winuser.h"

namespace vxtest {

class KeysOnSimulatorFrame : public FrameOnSimulator {
  protected:
    // The keys loaded as the program's start loads them, then the login.
    void SetUp() override {
        memcpy(savedKeys_, HotKeyTable, sizeof savedKeys_);
        LoadHotKeys();
        ASSERT_NO_FATAL_FAILURE(Connect());
        Application->ProcessMessages();  // the application's message hook in place
        main_ = frame_->GetHandle();
    }
    void TearDown() override { memcpy(HotKeyTable, savedKeys_, sizeof savedKeys_); }

    TMultiViewChild* ActiveCell() const {
        TMultiViewMain* page = FramePageView(frame_->Page);
        return page ? page->ActiveCell : nullptr;
    }
    ViewKind ActiveKind() const {
        TMultiViewChild* cell = ActiveCell();
        return cell ? cell->Kind() : ViewKind::Blank;
    }
    bool FocusInActiveCell() const {
        TMultiViewChild* cell = ActiveCell();
        const HWND focus = GetFocus();
        return cell && cell->HandleAllocated() && focus &&
               (focus == cell->GetHandle() || IsChild(cell->GetHandle(), focus));
    }
    // A key where the window system sends it: the active window, and on to its focus.
    void Press(int key) { PressKey(GetActiveWindow() ? GetActiveWindow() : main_, key); }

    HWND main_ = nullptr;

  private:
    HotKeyEntry savedKeys_[kHotKeySlots] = {};
};

}  // namespace vxtest
