// The speed-test threads and the grading of their results.
#include "net/speed_test.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "core/window_messages.h"
#include "net/login_threads.h"
#include "net/normal_clnt.h"
#include "win32/handle_table.h"
#include "win32/synch.h"
#include "win32/winuser.h"

// Times quote servers, one thread to a row, and turns the milliseconds into graded list lines. A
// run starts the threads; each measures through its own client and posts its result to the window,
// so the results are applied from that window's message queue. Stopping closes the socket to break
// a blocking call and waits for a limited time. A thread that outlasts the wait is left to delete
// itself, and endMutex_ settles which side does the deleting. The formatting functions at the end
// keep no state.
NetSpeedTestThread::NetSpeedTestThread(HWND resultWindow, int row, const SpeedServerRow& server)
    : client_(new TNormalClnt()), window_(resultWindow), server_(server), row_(row) {}

// The join comes before the delete because Run uses client_ without a lock.
NetSpeedTestThread::~NetSpeedTestThread() {
    running_ = false;
    if (client_) client_->ESock::Close();
    Join();
    delete client_;
}

void NetSpeedTestThread::Stop() {
    StopWithin(kThreadStopLimitMs);
}

// False means the thread still runs, so its handle and client are kept for it; true means both are
// gone, and a second call then returns true at once.
bool NetSpeedTestThread::StopWithin(DWORD limitMs) {
    running_ = false;
    if (client_) client_->ESock::Close();
    if (thread_) {
        if (WaitForSingleObject(thread_, limitMs) != WAIT_OBJECT_0) return false;
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    delete client_;
    client_ = nullptr;
    return true;
}

void NetSpeedTestThread::Run() {
    const int ms = client_->MeasureSpeed(server_.quoteAddress, server_.quotePort);
    // A measurement that ended well counts even when a stop came just after it.
    resultAfterStop_ = ms < 0 && !IsRunning();
    // Posted before ended_ is set, so whoever sees the thread as ended can rely on the message
    // having been posted. The cast through intptr_t carries -1 through WPARAM, and
    // SpeedTestRun::Stop casts it back.
    PostMessage(window_, WM_SPEED_RESULT, static_cast<WPARAM>(static_cast<intptr_t>(ms)), row_);
    bool abandoned;
    {
        // Setting ended_ and reading abandoned_ under one lock leaves one owner: if Abandon came
        // first, this thread deletes the object; if this came first, Abandon does.
        std::lock_guard lock(endMutex_);
        ended_ = true;
        abandoned = abandoned_;
    }
    if (!abandoned) return;
    // Nobody waits for this thread any more: it cleans up after itself.
    CloseHandle(thread_);
    // Cleared so that the destructor's Join finds no handle of the very thread it runs on.
    thread_ = nullptr;
    delete this;
}

void NetSpeedTestThread::Dispose(NetSpeedTestThread* thread) {
    if (!thread) return;
    if (thread->StopWithin(kThreadStopLimitMs))
        delete thread;
    else
        thread->Abandon();
}

// The lock's scope closes before the delete, since the mutex is a member of the object being
// destroyed.
void NetSpeedTestThread::Abandon() {
    {
        std::lock_guard lock(endMutex_);
        if (!ended_) {
            abandoned_ = true;
            return;
        }
    }
    // It ended just after the wait gave up.
    delete this;
}

SpeedTestRun::~SpeedTestRun() {
    for (NetSpeedTestThread* t : threads_) NetSpeedTestThread::Dispose(t);
}

// Rows past kMaxServerRows get no thread. The index in rows comes back as the message's LParam.
void SpeedTestRun::Start(HWND window, const SpeedServerRow* rows, int count) {
    for (int i = 0; i < count && i < kMaxServerRows; ++i) {
        auto* thread = new NetSpeedTestThread(window, i, rows[i]);
        threads_.push_back(thread);
        thread->Start();
    }
}

void SpeedTestRun::Stop(HWND window, const std::function<void(int ms, int row, bool stopped)>& apply) {
    std::map<int, bool> stoppedRows;
    std::vector<NetSpeedTestThread*> threads;
    // Running() is false from here on, also while apply is called.
    threads.swap(threads_);
    for (NetSpeedTestThread* t : threads) {
        // Read before the thread may go away: a joined thread has posted its result already.
        const int row = t->Row();
        const bool joined = t->StopWithin(kThreadStopLimitMs);
        // ResultAfterStop is read only after a join, as a thread still running may yet write it.
        stoppedRows[row] = !joined || t->ResultAfterStop();
        if (joined)
            delete t;
        else
            t->Abandon();
    }
    MSG msg;
    while (window && PeekMessageA(&msg, window, WM_SPEED_RESULT, WM_SPEED_RESULT, PM_REMOVE)) {
        const int row = static_cast<int>(msg.lParam);
        auto it = stoppedRows.find(row);
        if (apply)
            apply(static_cast<int>(static_cast<intptr_t>(msg.wParam)), row, it != stoppedRows.end() && it->second);
    }
}

namespace {

struct LineFormat {
    int wide, narrow;  // the column, and the column with more than five rows
    const char* failed;
    const char* slow;
    const char* fair;
    const char* fast;
    const char* testing;
};

constexpr LineFormat kSpeedTestFormat{35, 33, "  测试失败", "ms    较慢", "ms    一般", "ms    很快", "  正在测试"};
constexpr LineFormat kQuoteNetworkFormat{26, 24, "测试失败", "ms  较慢", "ms  一般", "ms  很快", "正在测试"};
constexpr LineFormat kLoginFormFormat{27, 25, "测试失败", "ms  较慢", "ms  一般", "ms  很快", "正在测试"};

const LineFormat& FormatOf(SpeedLineStyle style) {
    switch (style) {
        case SpeedLineStyle::SpeedTest:
            return kSpeedTestFormat;
        case SpeedLineStyle::QuoteNetwork:
            return kQuoteNetworkFormat;
        default:
            return kLoginFormFormat;
    }
}

// The width of the field after the name; a name longer than the column gets no padding rather than a
// left-aligned field.
int PadOf(const char* name, int rowCount, const LineFormat& f) {
    // The length is in bytes. A 10-byte name among six speed-test rows gets 33 - 10 = 23, so "120"
    // follows 20 spaces.
    const int column = rowCount > 5 ? f.narrow : f.wide;
    const int pad = column - static_cast<int>(strlen(name));
    return pad > 0 ? pad : 0;
}

std::string Compose(const char* name, int pad, const char* value, const char* tail) {
    char text[160];
    snprintf(text, sizeof text, "%s%*s%s", name, pad, value, tail);
    return text;
}

}  // namespace

std::string FormatSpeedRow(const char* name, int ms, int rowCount, SpeedLineStyle style) {
    const LineFormat& f = FormatOf(style);
    const int pad = PadOf(name, rowCount, f);
    if (ms == 0) return name;
    // From 2000 ms on a server counts as failed. Below that, 1 to 49 is fast, 50 to 99 fair and
    // 100 to 1999 slow.
    if (ms < 0 || ms > 1999) return Compose(name, pad, "", f.failed);
    char number[16];
    snprintf(number, sizeof number, "%d", ms);
    return Compose(name, pad, number, ms >= 100 ? f.slow : ms >= 50 ? f.fair : f.fast);
}

std::string FormatTestingRow(const char* name, int rowCount, SpeedLineStyle style) {
    const LineFormat& f = FormatOf(style);
    return Compose(name, PadOf(name, rowCount, f), "", f.testing);
}
