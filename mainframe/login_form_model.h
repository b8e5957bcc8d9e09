// What the login form decides without its window: the order in which the other servers are tried after a failed
// login, the status line with its running dots, the status text of each progress message of the login thread,
// when the automatic speed test is due and what the offline link closes the form with.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "net/speed_server_row.h"
#include "win32/wintypes.h"

// The servers still to try in the current series of attempts: fastest stored speed first, untested (0) rows
// before any tested one, failed rows (2000) last, the lower row on ties. Rows at 2001 ms or more and the row the
// series started with never enter.
class ServerRetryQueue {
  public:
    // Clears the tried marks of the listed rows (listed: up to the first row without address or name, at most
    // count) and queues every other qualifying row, marking it tried.
    void Build(SpeedServerRow* rows, int count, int chosen);
    // The next row, removed from the queue; -1 when none is left.
    int Next();
    bool Empty() const { return queue_.empty(); }
    void Clear() { queue_.clear(); }

  private:
    std::deque<int32_t> queue_;
};

// The status line: a text followed by 0 to 3 dots while a login runs.
class LoginStatusLine {
  public:
    void Set(std::string text) { text_ = std::move(text); }
    // The 250 ms step: returns the line with one dot more, 1, 2, 3, then 1 again (after the third the count is
    // back at 0, so a new text set then shows no dots).
    std::string Tick();
    void ResetDots() { dots_ = 0; }
    std::string Shown() const { return text_ + std::string(size_t(dots_), '.'); }
    const std::string& Text() const { return text_; }
    int Dots() const { return dots_; }

  private:
    std::string text_;
    int dots_ = 0;
};

// The status text a progress message of the login thread sets (0xAA6, 0xAA8..0xAAB, 0xAB0); nothing for a
// message that leaves the status line alone. serverName is the selected row's name; marketName gives the name of
// a market number (empty when there is none).
std::optional<std::string> LoginProgressStatus(UINT message, WPARAM wParam, LPARAM lParam, const char* serverName,
                                               const std::function<std::string(int)>& marketName);
// The status text of a failed login; the text may be null.
std::string LoginFailedStatus(const char* text);

// Whether the automatic speed test runs: askSpeedTest, last test date (YYYYMMDD, 0 never), today and the interval
// of [SpeedTest].
bool SpeedTestDue(int askSpeedTest, int32_t lastTest, int32_t today, int intervalDays);

// The modal result of the offline link: 2 in a re-login, else 3 while the inputs are enabled, 2 otherwise.
int OfflineModalResult(bool relogin, bool inputsEnabled);
