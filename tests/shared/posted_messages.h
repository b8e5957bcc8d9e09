// Windows that record the user messages they handle, for tests of senders that report progress by message.
#pragma once

#include <vector>

#include "win32/winuser.h"

namespace nettest {

struct Posted {
    HWND hwnd;
    UINT message;
    WPARAM w;
    LPARAM l;
};

// A hidden window whose messages go to proc; its class is registered on first use (registering a name again is
// refused, harmlessly).
inline HWND MakeTestWindow(const char* className, WNDPROC proc) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClassExA(&wc);
    return CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
}

// What the recording windows handled, in order; a test clears it in its set-up.
inline std::vector<Posted>& Recorded() {
    static std::vector<Posted> recorded;
    return recorded;
}

inline LRESULT CALLBACK RecordUserMessages(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg >= WM_USER) Recorded().push_back({hwnd, msg, w, l});
    return DefWindowProcA(hwnd, msg, w, l);
}

inline HWND MakeRecordingWindow() {
    return MakeTestWindow("VxNetRecordingWindow", RecordUserMessages);
}

// The recorded messages of one kind, to one window or, with none given, to any.
inline std::vector<Posted> RecordedOf(UINT message, HWND hwnd = nullptr) {
    std::vector<Posted> out;
    for (const Posted& p : Recorded())
        if (p.message == message && (!hwnd || p.hwnd == hwnd)) out.push_back(p);
    return out;
}

}  // namespace nettest
