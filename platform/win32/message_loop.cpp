// Message queues on the Qt event loop: one queue per thread for posted messages, timers and the cross-thread
// calls that SendMessage and MessageBox make; the GUI thread's queue is drained by a Qt object that the queue wakes.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win32/dialog_texts.h"
#include "win32/layer.h"
#include "win32/peer_channel.h"
#include "win32/window_internal.h"
#include "win32/winsock_internal.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 883);
constexpr UINT kTimerMinimumMs = 10;

struct ThreadQueue;

struct CrossCall {
    std::function<void()> fn;
    bool done = false;
    std::shared_ptr<ThreadQueue> waiter;
};

struct TimerEntry {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    TIMERPROC proc;
    SteadyClock::time_point due;
    bool pending;  // a WM_TIMER for it is in the queue; Win32 never queues a second one
};

class Dispatcher;

// A posted message, and for keyboard input the modifier state it was typed with.
struct QueuedMessage : MSG {
    bool input = false;
    TypedCharTarget to = TypedCharTarget::Window;  // keyboard input: whom it is for when it is taken
    uint32_t modifiers = 0;
    bool notice = false;  // a socket's readiness notice, which input may pass
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<QueuedMessage> posted;
    size_t inputPosted = 0;  // keyboard and mouse messages in posted
    std::deque<std::shared_ptr<CrossCall>> calls;
    std::vector<TimerEntry> timers;
    UINT_PTR nextThreadTimerId = 0x7000;
    bool quitPosted = false;
    int quitCode = 0;
    bool alive = true;
    Dispatcher* dispatcher = nullptr;  // GUI thread only
    bool wakeQueued = false;
    std::vector<bool> loopDrains;  // innermost loop last: does the dispatcher dispatch posted messages
};

// Never destroyed: a thread the layer detaches (a started program's reaper) may wake the waiters while the process
// runs its exit handlers.
std::mutex& gQueuesMutex = *new std::mutex;
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& gQueues =
    *new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>;
std::atomic<DWORD> gGuiThread{0};
// The application's message filter: the GUI thread's alone, set and read only there.
std::function<bool(MSG&)> gMessageFilter;
thread_local DWORD tLastMessageTime = 0;
thread_local int tInSendMessage = 0;

DWORD SteadyMillis32() {
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count());
}

void DrainPosted(ThreadQueue& q);
int ServeCalls(ThreadQueue& q);
void CheckTimers(ThreadQueue& q);
void RearmTimer(ThreadQueue& q);

class Dispatcher : public QObject {
  public:
    explicit Dispatcher(ThreadQueue* q) : queue_(q) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            CheckTimers(*queue_);
            RearmTimer(*queue_);
        });
    }
    bool event(QEvent* e) override {
        bool wake;
        {
            // A wake event is made by the posting thread under this mutex: taking it before the event is read
            // orders that thread's writes before this thread's reads, where Qt's own hand-over cannot be seen.
            std::lock_guard lock(queue_->mutex);
            wake = e->type() == kWakeEvent;
            if (wake) queue_->wakeQueued = false;
        }
        if (!wake) return QObject::event(e);
        ServeCalls(*queue_);
        if (queue_->loopDrains.empty() || queue_->loopDrains.back()) DrainPosted(*queue_);
        return true;
    }
    QTimer timer_;

  private:
    ThreadQueue* queue_;
};

// Ends a thread's queue when the thread ends: pending calls complete with nothing so no sender waits forever.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue) return;
        std::deque<std::shared_ptr<CrossCall>> orphaned;
        {
            std::lock_guard lock(queue->mutex);
            queue->alive = false;
            orphaned.swap(queue->calls);
        }
        {
            std::lock_guard lock(gQueuesMutex);
            gQueues.erase(queue->threadId);
        }
        for (auto& call : orphaned) {
            auto waiter = call->waiter;
            std::lock_guard lock(waiter->mutex);
            call->done = true;
            waiter->cv.notify_all();
        }
    }
};
thread_local QueueHolder tQueue;

std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!tQueue.queue) {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = GetCurrentThreadId();
        std::lock_guard lock(gQueuesMutex);
        auto it = gQueues.find(q->threadId);
        // A queue made for this thread by PostThreadMessage before it asked for one.
        if (it != gQueues.end()) {
            tQueue.queue = it->second;
        } else {
            gQueues[q->threadId] = q;
            tQueue.queue = q;
        }
    }
    return tQueue.queue;
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId, bool create) {
    if (threadId == GetCurrentThreadId()) return CurrentQueue();
    std::lock_guard lock(gQueuesMutex);
    auto it = gQueues.find(threadId);
    if (it != gQueues.end()) return it->second;
    if (!create) return nullptr;
    auto q = std::make_shared<ThreadQueue>();
    q->threadId = threadId;
    gQueues[threadId] = q;
    return q;
}

// Called with q.mutex held.
void WakeLocked(ThreadQueue& q) {
    q.cv.notify_all();
    if (q.dispatcher && !q.wakeQueued) {
        q.wakeQueued = true;
        QCoreApplication::postEvent(q.dispatcher, new QEvent(kWakeEvent));
    }
}

bool Matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

bool IsUserInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// More messages than a handful of paints' worth ahead of a key: the machine is not keeping up with what is posted.
constexpr size_t kInputBacklog = 256;

// Under a flood of posted records the user's input goes first, so a key waits no longer than the messages it finds
// ahead of it take to handle a backlog's worth; it passes sockets' readiness notices at once (each one's handler may
// read and apply a batch of records); otherwise every message keeps its place. Called with q.mutex held.
std::deque<QueuedMessage>::iterator InputAheadOfBacklog(ThreadQueue& q, std::deque<QueuedMessage>::iterator first,
                                                        HWND hwnd, UINT filterMin, UINT filterMax) {
    if (q.inputPosted == 0 || IsUserInput(first->message)) return first;
    size_t ahead = 0;
    bool onlyNotices = true;
    for (auto it = first; it != q.posted.end(); ++it) {
        if (!Matches(*it, hwnd, filterMin, filterMax)) continue;
        if (IsUserInput(it->message)) return onlyNotices || ahead >= kInputBacklog ? it : first;
        onlyNotices = onlyNotices && it->notice;
        ++ahead;
    }
    return first;
}

// A key goes to the focus of the moment it leaves the queue; its characters follow it there, as characters translated
// from a key do, so a Tab that moved the focus does not type into the window it moved to.
void RetargetKeyboardInput(MSG& m, TypedCharTarget to) {
    thread_local HWND keyPosted = nullptr, keyTaken = nullptr;
    if (to == TypedCharTarget::ItsKey) {
        if (m.hwnd == keyPosted) m.hwnd = keyTaken;
        return;
    }
    const HWND posted = m.hwnd;
    m.hwnd = VxKeyboardTargetNow(posted);
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) keyPosted = posted, keyTaken = m.hwnd;
}

// Takes the first queued message that matches, or input stuck behind a backlog; clears a timer's pending mark as its
// WM_TIMER leaves.
bool TakeMessage(ThreadQueue& q, MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, bool remove) {
    bool input = false;
    TypedCharTarget to = TypedCharTarget::Window;
    uint32_t modifiers = 0;
    {
        std::lock_guard lock(q.mutex);
        auto it = q.posted.begin();
        for (; it != q.posted.end(); ++it)
            if (Matches(*it, hwnd, filterMin, filterMax)) break;
        if (it == q.posted.end()) return false;
        it = InputAheadOfBacklog(q, it, hwnd, filterMin, filterMax);
        *out = *it;
        if (!remove) return true;
        if (it->message == WM_TIMER) {
            for (auto& t : q.timers)
                if (t.hwnd == it->hwnd && t.id == it->wParam) t.pending = false;
        }
        input = it->input;
        to = it->to;
        modifiers = it->modifiers;
        if (IsUserInput(it->message)) --q.inputPosted;
        q.posted.erase(it);
    }
    if (to != TypedCharTarget::Window) RetargetKeyboardInput(*out, to);
    if (input) VxInputMessageTaken(modifiers);
    return true;
}

int ServeCalls(ThreadQueue& q) {
    int served = 0;
    for (;;) {
        std::shared_ptr<CrossCall> call;
        {
            std::lock_guard lock(q.mutex);
            if (q.calls.empty()) break;
            call = q.calls.front();
            q.calls.pop_front();
        }
        ++tInSendMessage;
        call->fn();
        --tInSendMessage;
        ++served;
        auto waiter = call->waiter;
        std::lock_guard lock(waiter->mutex);
        call->done = true;
        waiter->cv.notify_all();
    }
    return served;
}

void DispatchQueued(MSG& msg) {
    tLastMessageTime = msg.time;
    // A worker's own queue never consults the filter: it belongs to the GUI thread.
    if (VxIsGuiThread() && gMessageFilter && gMessageFilter(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void DrainPosted(ThreadQueue& q) {
    // A snapshot's worth per wake, so a handler that posts to itself cannot starve Qt's own events.
    size_t count;
    {
        std::lock_guard lock(q.mutex);
        count = q.posted.size();
    }
    for (size_t i = 0; i < count; ++i) {
        MSG msg;
        if (!TakeMessage(q, &msg, nullptr, 0, 0, true)) break;
        DispatchQueued(msg);
    }
    std::lock_guard lock(q.mutex);
    if (!q.posted.empty()) WakeLocked(q);
}

void CheckTimers(ThreadQueue& q) {
    auto now = SteadyClock::now();
    std::lock_guard lock(q.mutex);
    for (auto& t : q.timers) {
        if (t.due > now) continue;
        t.due = now + std::chrono::milliseconds(t.interval);
        if (t.pending) continue;
        t.pending = true;
        MSG m{};
        m.hwnd = t.hwnd;
        m.message = WM_TIMER;
        m.wParam = t.id;
        m.lParam = reinterpret_cast<LPARAM>(t.proc);
        m.time = SteadyMillis32();
        q.posted.push_back(QueuedMessage{m});
        WakeLocked(q);
    }
}

std::optional<SteadyClock::time_point> EarliestTimer(ThreadQueue& q) {
    std::lock_guard lock(q.mutex);
    std::optional<SteadyClock::time_point> best;
    for (auto& t : q.timers)
        if (!best || t.due < *best) best = t.due;
    return best;
}

void RearmTimer(ThreadQueue& q) {
    if (!q.dispatcher) {
        q.cv.notify_all();
        return;
    }
    auto due = EarliestTimer(q);
    if (!due) {
        q.dispatcher->timer_.stop();
        return;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*due - SteadyClock::now()).count();
    q.dispatcher->timer_.start(static_cast<int>(std::max<int64_t>(0, ms)));
}

// Blocks a thread without a Qt loop until its queue changes or the next timer is due.
void WaitOnQueue(ThreadQueue& q, std::chrono::milliseconds limit) {
    auto deadline = SteadyClock::now() + limit;
    if (auto due = EarliestTimer(q); due && *due < deadline) deadline = *due;
    std::unique_lock lock(q.mutex);
    if (!q.posted.empty() || !q.calls.empty() || q.quitPosted) return;
    q.cv.wait_until(lock, deadline);
}

struct LoopMode {
    ThreadQueue& q;
    bool drains;
    LoopMode(ThreadQueue& queue, bool drainsPosted) : q(queue), drains(drainsPosted) { q.loopDrains.push_back(drains); }
    ~LoopMode() {
        q.loopDrains.pop_back();
        // A wake consumed while posted messages were left for the caller (PeekMessage without PM_REMOVE) is owed
        // to the loop around it, or those messages would wait for the next post.
        if (drains) return;
        std::lock_guard lock(q.mutex);
        if (!q.posted.empty()) WakeLocked(q);
    }
};

bool PostToQueue(const std::shared_ptr<ThreadQueue>& q, const QueuedMessage& m) {
    std::lock_guard lock(q->mutex);
    if (!q->alive) return false;
    q->posted.push_back(m);
    if (IsUserInput(m.message)) ++q->inputPosted;
    WakeLocked(*q);
    return true;
}

bool PostToQueue(const std::shared_ptr<ThreadQueue>& q, const MSG& m) {
    return PostToQueue(q, QueuedMessage{m});
}

}  // namespace

// ---- layer entry points ----

bool VxIsGuiThread() {
    return gGuiThread.load() != 0 && gGuiThread.load() == GetCurrentThreadId();
}

void VxInitApplication(int& argc, char** argv) {
    // Qt moves a widget by copying its old pixels from the window's backing store; when a window and its children
    // move in one pass (the trading area floated), the children's old place still holds what lay under the window
    // before, and they kept showing it. Every window paints from a backing image of its own, so a move repaints.
    if (!qEnvironmentVariableIsSet("QT_NO_FAST_MOVE")) qputenv("QT_NO_FAST_MOVE", "1");
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    VxInstallDialogTexts();
    gGuiThread = GetCurrentThreadId();
    auto q = CurrentQueue();
    if (!q->dispatcher) {
        q->dispatcher = new Dispatcher(q.get());
        // This loop watches the sockets of this thread's windows itself, so a record that arrives wakes this thread
        // alone; their events still go through the queue, behind what was posted before them.
        if (int sockets = vxsock::GuiLoopWatch(gGuiThread); sockets >= 0) {
            auto* notifier = new QSocketNotifier(sockets, QSocketNotifier::Read, q->dispatcher);
            QObject::connect(notifier, &QSocketNotifier::activated, [] { vxsock::ServeGuiLoop(); });
        }
    }
    {
        std::lock_guard lock(q->mutex);
        if (!q->posted.empty() || !q->calls.empty()) WakeLocked(*q);
    }
    // A sibling program started by the terminal joins its channel as it starts.
    VxPeerConnect();
}

bool VxHasApplication() {
    return QCoreApplication::instance() != nullptr;
}

void VxShutdownApplication() {
    // Windows still open at the end let go of their widgets while the application exists.
    VxReleaseWindowWidgets();
    auto q = CurrentQueue();
    vxsock::EndGuiLoopWatch();
    delete q->dispatcher;
    q->dispatcher = nullptr;
    gGuiThread = 0;
    delete QCoreApplication::instance();
}

void VxSetMessageFilter(std::function<bool(MSG&)> filter) {
    VxRunOnGuiThread([&] { gMessageFilter = std::move(filter); });
}

std::function<bool(MSG&)> VxGetMessageFilter() {
    std::function<bool(MSG&)> filter;
    VxRunOnGuiThread([&] { filter = gMessageFilter; });
    return filter;
}

void VxProcessEvents() {
    auto q = CurrentQueue();
    if (q->dispatcher) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        ServeCalls(*q);
        CheckTimers(*q);
        MSG msg;
        while (TakeMessage(*q, &msg, nullptr, 0, 0, true)) DispatchQueued(msg);
    }
}

// WM_QUIT is retrieved only once the queue holds nothing else, as in Win32.
static bool QuitPosted(ThreadQueue& q) {
    std::lock_guard lock(q.mutex);
    return q.quitPosted && q.posted.empty();
}

int VxRunMessageLoop() {
    auto q = CurrentQueue();
    if (!q->dispatcher) {
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return static_cast<int>(msg.wParam);
    }
    LoopMode mode(*q, true);
    while (!QuitPosted(*q)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::lock_guard lock(q->mutex);
    q->quitPosted = false;
    return q->quitCode;
}

void VxRunModalLoop(const std::function<bool()>& done) {
    auto q = CurrentQueue();
    LoopMode mode(*q, true);
    while (!done() && !QuitPosted(*q)) {
        if (q->dispatcher) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            ServeCalls(*q);
            CheckTimers(*q);
            MSG msg;
            if (TakeMessage(*q, &msg, nullptr, 0, 0, true))
                DispatchQueued(msg);
            else
                WaitOnQueue(*q, std::chrono::milliseconds(50));
        }
    }
}

int VxServeCrossThreadCalls() {
    return ServeCalls(*CurrentQueue());
}

void VxWakeWaiters() {
    std::lock_guard lock(gQueuesMutex);
    for (auto& [id, q] : gQueues) {
        std::lock_guard qlock(q->mutex);
        q->cv.notify_all();
    }
}

bool VxWaitServing(const std::function<bool()>& ready, uint32_t timeoutMs) {
    auto q = CurrentQueue();
    auto start = SteadyClock::now();
    for (;;) {
        ServeCalls(*q);
        if (ready()) return true;
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
        if (timeoutMs != 0xFFFFFFFFu && elapsed >= timeoutMs) return false;
        int64_t slice = 5;
        if (timeoutMs != 0xFFFFFFFFu) slice = std::min<int64_t>(slice, timeoutMs - elapsed);
        std::unique_lock lock(q->mutex);
        if (!q->calls.empty()) continue;
        q->cv.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(slice, 1)));
    }
}

void VxRunOnGuiThread(const std::function<void()>& fn) {
    DWORD gui = gGuiThread.load();
    if (gui == 0 || gui == GetCurrentThreadId()) {
        fn();
        return;
    }
    auto target = QueueOf(gui, false);
    if (!target) {
        fn();
        return;
    }
    auto self = CurrentQueue();
    auto call = std::make_shared<CrossCall>();
    call->fn = fn;
    call->waiter = self;
    {
        std::lock_guard lock(target->mutex);
        if (!target->alive) return;
        target->calls.push_back(call);
        WakeLocked(*target);
    }
    for (;;) {
        ServeCalls(*self);
        std::unique_lock lock(self->mutex);
        if (call->done) return;
        if (!self->calls.empty()) continue;
        self->cv.wait_for(lock, std::chrono::milliseconds(50));
    }
}

void VxEnsureThreadQueue() {
    CurrentQueue();
}

void VxKillWindowTimers(HWND hwnd) {
    auto q = CurrentQueue();
    {
        std::lock_guard lock(q->mutex);
        std::erase_if(q->timers, [&](const TimerEntry& t) { return t.hwnd == hwnd; });
        std::erase_if(q->posted, [&](const MSG& m) { return m.hwnd == hwnd && m.message == WM_TIMER; });
    }
    RearmTimer(*q);
}

// ---- Win32 ----

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = VxFindWindowData(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (w->thread == GetCurrentThreadId()) return VxCallWindow(hwnd, msg, wParam, lParam);
    auto target = QueueOf(w->thread, false);
    if (!target) return 0;
    auto self = CurrentQueue();
    auto call = std::make_shared<CrossCall>();
    auto result = std::make_shared<LRESULT>(0);
    call->fn = [hwnd, msg, wParam, lParam, result] { *result = VxCallWindow(hwnd, msg, wParam, lParam); };
    call->waiter = self;
    {
        std::lock_guard lock(target->mutex);
        if (!target->alive) return 0;
        target->calls.push_back(call);
        WakeLocked(*target);
    }
    // While blocked, serve what other threads send here, as Win32 does, so two threads sending to each other
    // never deadlock.
    for (;;) {
        ServeCalls(*self);
        std::unique_lock lock(self->mutex);
        if (call->done) break;
        if (!self->calls.empty()) continue;
        self->cv.wait_for(lock, std::chrono::milliseconds(50));
    }
    return *result;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT, DWORD_PTR* result) {
    LRESULT r = SendMessageA(hwnd, msg, wParam, lParam);
    if (result) *result = static_cast<DWORD_PTR>(r);
    return IsWindow(hwnd) ? 1 : 0;
}

BOOL InSendMessage() {
    return tInSendMessage > 0;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (VxIsAlias(hwnd)) return VxPeerPost(hwnd, msg, wParam, lParam);
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = SteadyMillis32();
    if (!hwnd) return PostToQueue(CurrentQueue(), m) ? TRUE : FALSE;
    auto w = VxFindWindowData(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto q = QueueOf(w->thread, true);
    return PostToQueue(q, m) ? TRUE : FALSE;
}

namespace {
// A message marked as the platform's own for a window's thread queue: input, and whom a key or character is for when
// it is taken, or a socket's notice.
bool PostMarked(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TypedCharTarget to, bool input, uint32_t modifiers,
                bool notice) {
    auto w = VxFindWindowData(hwnd);
    if (!w) return false;
    QueuedMessage m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = SteadyMillis32();
    m.input = input;
    m.to = to;
    m.modifiers = modifiers;
    m.notice = notice;
    return PostToQueue(QueueOf(w->thread, true), m);
}
}  // namespace

bool VxPostInputMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t modifiers) {
    return PostMarked(hwnd, msg, wParam, lParam, TypedCharTarget::Focus, true, modifiers, false);
}

bool VxPostTypedChar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, TypedCharTarget to) {
    return PostMarked(hwnd, msg, wParam, lParam, to, false, 0, false);
}

bool vxsock::PostNotice(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMarked(hwnd, msg, wParam, lParam, TypedCharTarget::Window, false, 0, true);
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto q = QueueOf(threadId, false);
    if (!q) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MSG m{};
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = SteadyMillis32();
    return PostToQueue(q, m) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    auto q = CurrentQueue();
    std::lock_guard lock(q->mutex);
    q->quitPosted = true;
    q->quitCode = exitCode;
    WakeLocked(*q);
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    auto q = CurrentQueue();
    if (q->dispatcher) {
        LoopMode mode(*q, false);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    ServeCalls(*q);
    CheckTimers(*q);
    if (TakeMessage(*q, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return TRUE;
    std::lock_guard lock(q->mutex);
    if (q->quitPosted) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(q->quitCode);
        if (removeFlags & PM_REMOVE) q->quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    auto q = CurrentQueue();
    LoopMode mode(*q, false);
    for (;;) {
        ServeCalls(*q);
        CheckTimers(*q);
        if (TakeMessage(*q, msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
        {
            std::lock_guard lock(q->mutex);
            if (q->quitPosted) {
                q->quitPosted = false;
                *msg = MSG{};
                msg->message = WM_QUIT;
                msg->wParam = static_cast<WPARAM>(q->quitCode);
                return FALSE;
            }
        }
        if (q->dispatcher)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        else
            WaitOnQueue(*q, std::chrono::milliseconds(1000));
    }
}

BOOL WaitMessage() {
    auto q = CurrentQueue();
    if (q->dispatcher) {
        LoopMode mode(*q, false);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        WaitOnQueue(*q, std::chrono::milliseconds(1000));
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    return VxCallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() {
    return tLastMessageTime;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd) {
        auto w = VxFindWindowData(hwnd);
        if (!w || w->thread != GetCurrentThreadId()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    auto q = CurrentQueue();
    elapseMs = std::max(elapseMs, kTimerMinimumMs);
    UINT_PTR result;
    {
        std::lock_guard lock(q->mutex);
        if (!hwnd) id = ++q->nextThreadTimerId;
        auto due = SteadyClock::now() + std::chrono::milliseconds(elapseMs);
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
        if (it != q->timers.end()) {
            it->interval = elapseMs;
            it->proc = proc;
            it->due = due;
        } else {
            q->timers.push_back(TimerEntry{hwnd, id, elapseMs, proc, due, false});
        }
        result = hwnd ? 1 : id;
        if (hwnd && id != 0) result = id;
    }
    RearmTimer(*q);
    return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto q = CurrentQueue();
    bool found;
    {
        std::lock_guard lock(q->mutex);
        auto before = q->timers.size();
        std::erase_if(q->timers, [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
        found = q->timers.size() != before;
        std::erase_if(q->posted,
                      [&](const MSG& m) { return m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id; });
    }
    RearmTimer(*q);
    return found ? TRUE : FALSE;
}
