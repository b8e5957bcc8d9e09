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
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordUserMessages;
        wc.lpszClassName = "VxNetRecordingWindow";
        RegisterClassExA(&wc);
        registered = true;
    }
    return CreateWindowExA(0, "VxNetRecordingWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
}

// The recorded messages of one kind, to one window or, with none given, to any.
inline std::vector<Posted> RecordedOf(UINT message, HWND hwnd = nullptr) {
    std::vector<Posted> out;
    for (const Posted& p : Recorded())
        if (p.message == message && (!hwnd || p.hwnd == hwnd)) out.push_back(p);
    return out;
}

}  // namespace nettest
