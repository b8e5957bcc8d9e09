// A window that keeps what is posted to it, for tests of senders that report progress by message.
#pragma once

#include <vector>

#include "win32/winuser.h"

namespace nettest {

class PostedMessages {
  public:
    PostedMessages() {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "VxNetPostedMessages";
        RegisterClassExA(&wc);
        hwnd_ = CreateWindowExA(0, "VxNetPostedMessages", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    }
    ~PostedMessages() { DestroyWindow(hwnd_); }
    HWND Handle() const { return hwnd_; }
    std::vector<MSG> Take() {
        std::vector<MSG> out;
        MSG msg;
        while (PeekMessageA(&msg, hwnd_, 0, 0, PM_REMOVE)) out.push_back(msg);
        return out;
    }

  private:
    HWND hwnd_;
};

}  // namespace nettest
