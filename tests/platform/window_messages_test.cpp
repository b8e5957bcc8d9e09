// Windows and messages on the event loop: creation and destruction order, posting and sending across threads,
// timers, subclassing and message boxes from workers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/harness.h"
#include "win32/messagebox_buttons.h"
#include "win32/win32.h"

namespace {

// Where LoggingProc writes; while it is null, messages are handled but not recorded.
std::vector<UINT>* gLog = nullptr;

// Records before the default handling, so a message sent from inside that handling is logged after
// the one that caused it.
LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gLog) gLog->push_back(msg);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Registers the class once per process, since registering the same name twice fails. The 16 extra
// bytes leave room for a pointer at offset 8, which a later test stores there.
const char* RegisterLoggingClass() {
    static const char* name = "VxTestLogging";
    static bool done = false;
    if (!done) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = LoggingProc;
        wc.lpszClassName = name;
        wc.cbWndExtra = 16;
        EXPECT_NE(RegisterClassExA(&wc), 0);
        done = true;
    }
    return name;
}

// Directs the log to its own vector for the length of a test. The destructor clears the pointer,
// so a window left over after a failed ASSERT can't write to a vector that is gone. Scopes don't
// nest: the inner one would end the outer one's recording.
struct LogScope {
    std::vector<UINT> log;
    LogScope() { gLog = &log; }
    ~LogScope() { gLog = nullptr; }
};

}  // namespace

TEST(Windows, CreateDeliversCreateAndSizeInsideTheCall) {
    LogScope scope;
    HWND hwnd = CreateWindowExA(0, RegisterLoggingClass(), "t", WS_OVERLAPPED, 10, 20, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    std::vector<UINT> expected{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE};
    // No events were run since the call, so each of these messages must have been sent from within
    // CreateWindowExA.
    EXPECT_EQ(scope.log, expected);
    ASSERT_TRUE(DestroyWindow(hwnd));
}

TEST(Windows, DestroySendsDestroyThenNcDestroyLastAndChildrenFirst) {
    LogScope scope;
    HWND parent = CreateWindowExA(0, RegisterLoggingClass(), "p", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND child =
        CreateWindowExA(0, RegisterLoggingClass(), "c", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(IsChild(parent, child));
    // Drops the messages of creation, leaving those of the destruction alone.
    scope.log.clear();
    ASSERT_TRUE(DestroyWindow(parent));
    // Both windows get WM_DESTROY before either gets WM_NCDESTROY. The log holds message numbers
    // without their windows, so it shows this grouping and not which window came first within a
    // pair.
    std::vector<UINT> expected{WM_DESTROY, WM_DESTROY, WM_NCDESTROY, WM_NCDESTROY};
    EXPECT_EQ(scope.log, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

TEST(Windows, HandlesAreNeverReused) {
    HWND first = CreateWindowExA(0, RegisterLoggingClass(), "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(first);
    // A second window made right after the first is gone is the likeliest moment for a handle to
    // come back.
    HWND second = CreateWindowExA(0, RegisterLoggingClass(), "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(first, second);
    // A message for the dead handle finds nothing.
    EXPECT_FALSE(PostMessageA(first, WM_USER, 0, 0));
    // The result is 0 because there is no window to ask, not because its text is empty.
    EXPECT_EQ(SendMessageA(first, WM_GETTEXTLENGTH, 0, 0), 0);
    DestroyWindow(second);
}

// Each thread remembers the windows it looked up; another thread's destroy must still reach every one of them.
TEST(Windows, ADestroyedWindowIsGoneForAThreadThatLookedItUpBefore) {
    HWND hwnd = CreateWindowExA(0, RegisterLoggingClass(), "", 0, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // The two semaphores fix the order: the worker looks the window up, this thread destroys it,
    // and then the worker looks again.
    std::binary_semaphore lookedUp{0}, destroyed{0};
    // Each flag starts at the failing value, so a worker that gives up early can't make the test
    // pass.
    bool aliveBefore = false, aliveAfter = true;
    RECT after{1, 1, 1, 1};
    std::thread worker([&] {
        RECT r{};
        aliveBefore = IsWindow(hwnd) && GetClientRect(hwnd, &r) && r.right == 40;
        lookedUp.release();
        // The limit lets the worker end by itself if the signal never comes, so the join below
        // can't hang.
        if (!destroyed.try_acquire_for(std::chrono::seconds(30))) return;
        aliveAfter = IsWindow(hwnd) || GetClientRect(hwnd, &after);
    });
    EXPECT_TRUE(lookedUp.try_acquire_for(std::chrono::seconds(30)));
    EXPECT_TRUE(DestroyWindow(hwnd));
    destroyed.release();
    worker.join();
    EXPECT_TRUE(aliveBefore);
    EXPECT_FALSE(aliveAfter);
    EXPECT_FALSE(IsWindow(hwnd));
    RECT r{};
    EXPECT_FALSE(GetClientRect(hwnd, &r));
}

TEST(Windows, CreateFailsWhenCreateReturnsMinusOne) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "VxTestRefuses";
    // Static because a lambda without captures is needed to serve as a window procedure; it is
    // reset here for the case that the test is run again in one process.
    static bool gotNcDestroy;
    gotNcDestroy = false;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Returning -1 makes the creation fail. The window exists by then, so it is destroyed
        // again and WM_NCDESTROY still arrives, while the caller gets a null handle.
        if (m == WM_CREATE) return -1;
        if (m == WM_NCDESTROY) gotNcDestroy = true;
        return DefWindowProcA(h, m, w, l);
    };
    WNDCLASSEXA existing;
    // On a repeated run the class is still registered, and registering it again would fail.
    if (!GetClassInfoExA(nullptr, wc.lpszClassName, &existing)) {
        ASSERT_NE(RegisterClassExA(&wc), 0);
    }
    // The name is given in lower case on purpose: class names are matched without regard to case.
    EXPECT_EQ(CreateWindowExA(0, "vxtestrefuses", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(gotNcDestroy);
}

TEST(Windows, LongsHoldPointersAndSubclassingPassesTheRest) {
    HWND hwnd = CreateWindowExA(0, RegisterLoggingClass(), "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    static int marker;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&marker));
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&marker));
    // Offset 8 with an 8-byte pointer fills bytes 8 to 15, the end of the 16 extra bytes of the
    // class.
    SetWindowLongPtrA(hwnd, 8, reinterpret_cast<LONG_PTR>(&marker));
    EXPECT_EQ(GetWindowLongPtrA(hwnd, 8), reinterpret_cast<LONG_PTR>(&marker));

    // The replacement procedure can't capture, so it reaches the former procedure and its counter
    // through statics.
    static WNDPROC previous;
    static int intercepted;
    intercepted = 0;
    // The unary plus turns the lambda into a plain function pointer, which can then be cast to an
    // integer.
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER + 1) {
                ++intercepted;
                return 42;
            }
            return CallWindowProcA(previous, h, m, w, l);
        })));
    EXPECT_EQ(previous, &LoggingProc);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(intercepted, 1);
    // The text takes the path through the replacement to the former procedure, which shows that
    // messages it doesn't handle are passed on. The length of 3 leaves out the terminating zero.
    SetWindowTextA(hwnd, "abc");
    char text[8];
    EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 3);
    EXPECT_STREQ(text, "abc");
    DestroyWindow(hwnd);
}

namespace {

// Records the messages from WM_USER up that its window receives, with the thread that handled
// each. The window holds this object's address in its user data, so the object must stay in place
// and outlive the window.
struct Recorder {
    std::vector<std::pair<UINT, WPARAM>> got;
    std::vector<DWORD> threads;
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        // The pointer is null while the window is being created, because Create stores it only
        // after CreateWindowExA returns; those messages get the default handling.
        if (self && m >= WM_USER) {
            self->got.emplace_back(m, w);
            self->threads.push_back(GetCurrentThreadId());
            // Twice wParam, so a sender can tell that its own message was answered: 21 gives 42.
            return static_cast<LRESULT>(w * 2);
        }
        return DefWindowProcA(h, m, w, l);
    }
    HWND Create() {
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "VxTestRecorder";
            RegisterClassExA(&wc);
            registered = true;
        }
        HWND h = CreateWindowExA(0, "VxTestRecorder", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return h;
    }
};

}  // namespace

TEST(Messages, PostedFromWorkerArriveOnGuiThreadInOrder) {
    Recorder rec;
    HWND hwnd = rec.Create();
    std::thread worker([hwnd] {
        for (WPARAM i = 0; i < 200; ++i) PostMessageA(hwnd, WM_USER + 5, i, 0);
    });
    // Posting doesn't wait for the receiver, so the worker can finish before this thread runs its
    // events, and all 200 messages are then waiting.
    worker.join();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return rec.got.size() == 200; }));
    // wParam carries the sending order, so index and value must agree.
    for (WPARAM i = 0; i < 200; ++i) EXPECT_EQ(rec.got[i].second, i);
    for (DWORD t : rec.threads) EXPECT_EQ(t, GetCurrentThreadId());
    DestroyWindow(hwnd);
}

TEST(Messages, SendFromWorkerBlocksUntilHandled) {
    Recorder rec;
    HWND hwnd = rec.Create();
    std::atomic<bool> returned{false};
    LRESULT result = 0;
    std::thread worker([&] {
        result = SendMessageA(hwnd, WM_USER + 7, 21, 0);
        returned = true;
    });
    // The worker stays blocked until this thread runs its events.
    vxtest::PumpUntil([&] { return returned.load(); });
    // The result is an ordinary variable written by the worker; joining first makes reading it
    // here well defined.
    worker.join();
    EXPECT_EQ(result, 42);
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(rec.threads[0], GetCurrentThreadId());
    DestroyWindow(hwnd);
}

TEST(Messages, SendToWorkerWindowWaitsWhileServingSendsBack) {
    Recorder guiRec;
    HWND guiWindow = guiRec.Create();
    std::atomic<HWND> workerWindow{nullptr};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpszClassName = "VxTestWorkerWnd";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER + 9) {
                // Sends back to the GUI thread while the GUI thread waits on this send.
                HWND back = reinterpret_cast<HWND>(GetWindowLongPtrA(h, GWLP_USERDATA));
                // The inner send is answered on the GUI thread, which is itself waiting in
                // SendMessageA. Were it not serving sends meanwhile, both threads would wait
                // forever. With w = 5 the Recorder returns 10, and this returns 11.
                return SendMessageA(back, WM_USER + 10, w, 0) + 1;
            }
            return DefWindowProcA(h, m, w, l);
        };
        RegisterClassExA(&wc);
        HWND h = CreateWindowExA(0, "VxTestWorkerWnd", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(guiWindow));
        // Published after the user data is set, so the GUI thread can't send to a window that
        // doesn't yet know where to send back.
        workerWindow = h;
        MSG msg;
        while (!stop) {
            // Posted messages are taken here, while sent ones are served during the short wait
            // below, which also notices stop.
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            VxWaitServing([&] { return stop.load(); }, 5);
        }
        // A window must be destroyed by the thread that created it, so this happens here and not
        // in the test body.
        DestroyWindow(h);
    });
    ASSERT_TRUE(vxtest::PumpUntil([&] { return workerWindow.load() != nullptr; }));
    EXPECT_EQ(SendMessageA(workerWindow, WM_USER + 9, 5, 0), 11);
    stop = true;
    worker.join();
    DestroyWindow(guiWindow);
}

TEST(Timers, FireRepeatedlyAndStopAfterKill) {
    Recorder rec;
    HWND hwnd = rec.Create();
    static int ticks;
    ticks = 0;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // Static because the procedure below has no captures; it is set before that procedure is
    // installed, since the first message already needs it.
    static WNDPROC chained;
    chained = previous;
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) {
                          if (m == WM_TIMER && w == 7) ++ticks;
                          return CallWindowProcA(chained, h, m, w, l);
                      }));
    ASSERT_EQ(SetTimer(hwnd, 7, 10, nullptr), 7u);
    ASSERT_TRUE(vxtest::PumpUntil([] { return ticks >= 3; }));
    EXPECT_TRUE(KillTimer(hwnd, 7));
    // Sampled after the kill; the 60 ms that follow would hold about six ticks of a 10 ms timer
    // still running.
    int after = ticks;
    vxtest::PumpFor(60);
    EXPECT_EQ(ticks, after);
    // The timer is already gone, so a second kill reports false.
    EXPECT_FALSE(KillTimer(hwnd, 7));
    DestroyWindow(hwnd);
}

TEST(Timers, TimerProcRunsWithoutWindow) {
    static int calls;
    calls = 0;
    // Without a window the id passed in is ignored and a new one is returned, which KillTimer
    // needs. The callback has no captures, hence the static counter.
    UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(vxtest::PumpUntil([] { return calls >= 2; }));
    KillTimer(nullptr, id);
}

TEST(MessageBoxes, WorkerBoxIsAnsweredOnTheGuiThread) {
    vxtest::MessageBoxes boxes;
    // The answer is set before the worker starts, so the box finds it ready.
    boxes.Answer(IDNO);
    // 0 is not the answer of a button, so it can stand for no answer yet.
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = MessageBoxA(nullptr, "连接已断开  ", "提示", MB_YESNO | MB_TOPMOST); });
    // The GUI thread waits for the worker, serving its box meanwhile.
    ASSERT_TRUE(VxWaitServing([&] { return answer.load() != 0; }, vxtest::kWaitLimitMs));
    worker.join();
    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "连接已断开  ");
    EXPECT_EQ(boxes.Asked()[0].textUtf8, reinterpret_cast<const char*>(u8"连接已断开  "));
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
    EXPECT_EQ(boxes.Asked()[0].textGbk.size(), 12u);  // GBK: two bytes a character, then two blanks
}

TEST(MessageBoxes, DefaultAnswerFollowsDefaultButton) {
    // Without a default-button flag the first button counts. MB_DEFBUTTON2 picks the second of Yes
    // and No, and MB_DEFBUTTON3 the third of Yes, No and Cancel.
    EXPECT_EQ(VxDefaultMessageBoxAnswer(MB_OK), IDOK);
    EXPECT_EQ(VxDefaultMessageBoxAnswer(MB_YESNO), IDYES);
    EXPECT_EQ(VxDefaultMessageBoxAnswer(MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(VxDefaultMessageBoxAnswer(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
}

// The box on screen names its buttons as the system's users read them, in their order, each giving its answer.
TEST(MessageBoxes, ButtonsCarryChineseCaptionsInOrder) {
    using Buttons = std::vector<std::pair<int, std::string>>;
    // Some types also carry icon, default-button or topmost bits, which must not change the set of
    // buttons or their order.
    const struct {
        UINT type;
        Buttons buttons;
    } cases[] = {
        {MB_OK | MB_ICONASTERISK, {{IDOK, "确定"}}},
        {MB_OKCANCEL, {{IDOK, "确定"}, {IDCANCEL, "取消"}}},
        {MB_ABORTRETRYIGNORE, {{IDABORT, "中止"}, {IDRETRY, "重试"}, {IDIGNORE, "忽略"}}},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {{IDYES, "是"}, {IDNO, "否"}, {IDCANCEL, "取消"}}},
        {MB_YESNO | MB_TOPMOST, {{IDYES, "是"}, {IDNO, "否"}}},
        {MB_RETRYCANCEL, {{IDRETRY, "重试"}, {IDCANCEL, "取消"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(VxMessageBoxButtons(c.type), c.buttons) << c.type;
}

TEST(Loops, ModalLoopKeepsPostedMessagesFlowingAndQuitEndsTheLoop) {
    Recorder rec;
    HWND hwnd = rec.Create();
    PostMessageA(hwnd, WM_USER + 1, 1, 0);
    PostMessageA(hwnd, WM_USER + 1, 2, 0);
    // The condition ends the loop, and it becomes true only if the loop itself dispatches the two
    // messages posted above.
    VxRunModalLoop([&] { return rec.got.size() == 2; });
    EXPECT_EQ(rec.got.size(), 2u);
    // Posted ahead of the quit, so the loop must still deliver it before returning the exit code
    // 5.
    PostMessageA(hwnd, WM_USER + 1, 3, 0);
    PostQuitMessage(5);
    EXPECT_EQ(VxRunMessageLoop(), 5);
    EXPECT_EQ(rec.got.size(), 3u);
    DestroyWindow(hwnd);
}

TEST(Loops, MessageFilterSeesQueuedMessagesFirst) {
    Recorder rec;
    HWND hwnd = rec.Create();
    int filtered = 0;
    // The filter is shared by the whole application and the one set below refers to locals of this
    // test, so the former one is put back before they go.
    auto previousFilter = VxGetMessageFilter();
    VxSetMessageFilter([&](MSG& m) {
        if (m.hwnd == hwnd && m.wParam == 99) {
            ++filtered;
            // True takes the message out of the flow, so the window never gets it; false lets it
            // be dispatched.
            return true;
        }
        return false;
    });
    PostMessageA(hwnd, WM_USER, 99, 0);
    PostMessageA(hwnd, WM_USER, 1, 0);
    // 99 was posted first, so by the time 1 arrives the filter has already seen it.
    vxtest::PumpUntil([&] { return rec.got.size() == 1; });
    VxSetMessageFilter(previousFilter);
    EXPECT_EQ(filtered, 1);
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(rec.got[0].second, 1u);
    DestroyWindow(hwnd);
}

TEST(Loops, AMessageOnlyPeekedAtIsStillDispatchedByTheLoop) {
    Recorder rec;
    HWND hwnd = rec.Create();
    PostMessageA(hwnd, WM_USER, 7, 0);
    MSG m;
    // PM_NOREMOVE leaves the message in the queue, and the equal bounds restrict the peek to
    // WM_USER.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return rec.got.size() == 1; }));
    DestroyWindow(hwnd);
}

TEST(Loops, WorkerLoopsNeverConsultTheApplicationFilter) {
    auto previousFilter = VxGetMessageFilter();
    std::atomic<int> delivered{0};
    std::atomic<HWND> workerWindow{nullptr};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpszClassName = "VxTestFilterWorkerWnd";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // The counter is reached through the user data, since the lambda can't capture it.
            if (m == WM_USER + 3) ++*reinterpret_cast<std::atomic<int>*>(GetWindowLongPtrA(h, GWLP_USERDATA));
            return DefWindowProcA(h, m, w, l);
        };
        RegisterClassExA(&wc);
        HWND h = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&delivered));
        // Set after the user data, because the procedure follows that pointer without a check as
        // soon as a message comes.
        workerWindow = h;
        VxRunModalLoop([&] { return stop.load(); });
        DestroyWindow(h);
    });
    ASSERT_TRUE(vxtest::PumpUntil([&] { return workerWindow.load() != nullptr; }));
    // The GUI thread swaps its filter while the worker's loop dispatches: the worker neither reads it nor is
    // swallowed by it.
    std::atomic<bool> filterOnWorker{false};
    const DWORD gui = GetCurrentThreadId();
    for (int round = 0; round < 20; ++round) {
        // This filter takes every message it sees. If the worker's loop consulted it, the flag
        // would be set and the count would stay below 20.
        VxSetMessageFilter([&, gui](MSG&) {
            if (GetCurrentThreadId() != gui) filterOnWorker = true;
            return true;
        });
        PostMessageA(workerWindow, WM_USER + 3, 0, 0);
    }
    EXPECT_TRUE(vxtest::PumpUntil([&] { return delivered.load() == 20; }));
    VxSetMessageFilter(previousFilter);
    stop = true;
    // stop alone doesn't wake a loop that waits for messages; this one does, and since it is
    // posted after stop is set, the loop then finds its condition true.
    PostMessageA(workerWindow, WM_NULL, 0, 0);
    worker.join();
    EXPECT_FALSE(filterOnWorker.load());
}
