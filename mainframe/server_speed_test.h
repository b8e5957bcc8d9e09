// What the speed-test dialog does, without its form: the server rows and their list lines, the test over every
// row with its countdown and the fastest row, and the speeds stored when it closes. The form shows the lines, the
// selection and the buttons' states, and hands results, timer ticks and clicks in.
#pragma once

#include <string>
#include <vector>

#include "net/speed_server_row.h"
#include "net/speed_test.h"
#include "win32/wintypes.h"

class ServerSpeedTest {
  public:
    // The window that receives the threads' results.
    explicit ServerSpeedTest(HWND window = nullptr) : window_(window) {}
    void SetWindow(HWND window) { window_ = window; }

    // Reads the server list and the last speeds of ".\SERVER.INI".
    void Load();

    // The start button: stops a running test; a new one starts unless results of the earlier one are still
    // awaited.
    void PressStart();
    void StartTest();
    // Stops and joins every thread; their results already posted are applied, so stopped rows read failed.
    void StopTest();
    // A thread's result (WM_SPEED_RESULT).
    void OnResult(int ms, int row);
    // The one-second timer: the countdown, and the stop when it runs out.
    void Tick();
    // Closing: stops the test; with OK the speed of every row whose test ended is stored.
    void Close(bool ok);

    int Count() const { return count_; }
    const std::string& Line(int row) const { return lines_[size_t(row)]; }
    const SpeedServerRow& Row(int row) const { return rows_[row]; }
    int Selection() const { return selection_; }
    void Select(int row) { selection_ = row >= 0 && row < count_ ? row : -1; }
    int Awaited() const { return awaited_; }
    int Countdown() const { return countdown_; }
    bool TimerOn() const { return timerOn_; }
    bool Testing() const { return run_.Running(); }
    bool StartEnabled() const { return startEnabled_; }
    // The OK button counts down while a test runs and can be pressed only once it reaches 0.
    std::string OkCaption() const;
    bool OkEnabled() const { return countdown_ <= 0; }

  private:
    // False for a row not listed or a result nobody waits for.
    bool Apply(int ms, int row);

    HWND window_;
    SpeedServerRow rows_[kMaxServerRows] = {};
    std::vector<std::string> lines_;
    int count_ = 0;
    SpeedTestRun run_;
    int best_ = 2000;
    int bestRow_ = -1;
    int awaited_ = 0;
    int selection_ = -1;
    int countdown_ = 0;
    bool timerOn_ = false;
    bool startEnabled_ = true;
};
