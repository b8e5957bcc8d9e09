// A window's posted and sent messages counted as the application's message hook sees them, the hook already in place
// (the frame's own) still run; and a drain that waits until what the window had queued has been handled.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "testing/harness.h"
#include "vcl/application.h"
#include "win32/winuser.h"

namespace vxtest {

class WindowMessages {
  public:
    explicit WindowMessages(HWND window) : window_(window), previous_(Application->OnMessage) {
        Application->OnMessage = [this](MSG& msg, bool& handled) {
            if (msg.hwnd == window_) ++counts_[msg.message];
            if (previous_) previous_(msg, handled);
        };
    }
    ~WindowMessages() { Application->OnMessage = previous_; }
    WindowMessages(const WindowMessages&) = delete;
    WindowMessages& operator=(const WindowMessages&) = delete;

    int Count(UINT message) const {
        auto it = counts_.find(message);
        return it == counts_.end() ? 0 : it->second;
    }
    // Whatever the window had queued has been handled: a marker posted behind it has come through.
    void Drain() { vxtest::Drain(window_); }

  private:
    HWND window_;
    decltype(Application->OnMessage) previous_;
    std::map<UINT, int> counts_;
};

}  // namespace vxtest
