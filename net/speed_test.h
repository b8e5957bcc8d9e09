// The server speed test: one thread per server that times echo requests and posts the average to a window, the
// run of such threads over a server list, and the grading of a result into a list line.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/my_thread.h"
#include "net/speed_server_row.h"
#include "win32/wintypes.h"

class TNormalClnt;

class NetSpeedTestThread : public MyThread {
  public:
    NetSpeedTestThread(HWND resultWindow, int row, const SpeedServerRow& server);
    // Waits for a thread still running (its socket is closed first) and deletes the client.
    ~NetSpeedTestThread() override;

    // Clears the running flag, closes the client's socket, which ends a blocking call at once, and waits for the
    // thread within the login threads' limit; the client is deleted when it ended. Its result is still posted.
    void Stop() override;
    bool StopWithin(DWORD limitMs);
    // Measures and posts WM_SPEED_RESULT (WParam milliseconds or -1, LParam row).
    void Run() override;

    // Stops and deletes the thread. One that does not end within the limit is left to delete itself when its
    // measurement returns, so no stop ever hangs its dialog.
    static void Dispose(NetSpeedTestThread* thread);
    // For a thread whose stop gave up waiting: deleted now when it has ended, else by itself when it ends.
    void Abandon();

    int Row() const { return row_; }
    // Whether the measurement failed because a stop broke it.
    bool ResultAfterStop() const { return resultAfterStop_; }

  private:
    TNormalClnt* client_;
    HWND window_;
    SpeedServerRow server_;
    int row_;
    std::mutex endMutex_;
    bool ended_ = false;
    bool abandoned_ = false;
    bool resultAfterStop_ = false;
};

// The threads of one timing of a server list.
class SpeedTestRun {
  public:
    SpeedTestRun() = default;
    ~SpeedTestRun();
    SpeedTestRun(const SpeedTestRun&) = delete;
    SpeedTestRun& operator=(const SpeedTestRun&) = delete;

    // A thread per row, each started with its own copy of the row.
    void Start(HWND window, const SpeedServerRow* rows, int count);
    // Stops and deletes every thread, then takes every result already posted to the window off its queue and
    // hands it to apply (milliseconds, row, whether the thread got it only because it was stopped), so nothing
    // of this run reaches a later one.
    void Stop(HWND window, const std::function<void(int ms, int row, bool stopped)>& apply);
    bool Running() const { return !threads_.empty(); }

  private:
    std::vector<NetSpeedTestThread*> threads_;
};

// Which list a line is made for: the speed-test dialog (35 columns, 33 with more than five rows), the network
// dialog (26, or 24) or the login form (27, or 25).
enum class SpeedLineStyle { SpeedTest, QuoteNetwork, LoginForm };

// A row's line: the name, then the result graded and right-aligned at the dialog's column; the name alone for an
// untested row (0 ms).
std::string FormatSpeedRow(const char* name, int ms, int rowCount, SpeedLineStyle style);
// A row's line while its test runs.
std::string FormatTestingRow(const char* name, int rowCount, SpeedLineStyle style);
