// The test harness every suite shares: pumping the event loop until a condition holds, answering message boxes,
// a settable clock in China time, a temporary runtime tree, fault injection and the name-resolver hook.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32/layer.h"
#include "win32/vxgui.h"

namespace vxtest {

// The bound of every wait for something that must happen: it returns as soon as it happens, so only a failure runs
// it out. Generous for a loaded 2-core machine under a sanitizer, where a step's second of CPU takes many seconds.
constexpr int kWaitLimitMs = 60000;

// Runs the GUI thread's events (posted messages, timers, socket events) until cond() holds or limitMs pass.
bool PumpUntil(const std::function<bool()>& cond, int limitMs = kWaitLimitMs);
// Runs what is pending now, repeatedly, for the given real time (for checks that something does NOT happen).
void PumpFor(int ms);
// Handles everything the window's thread (the caller's) had queued before the call, injected input among it: a
// marker is posted behind it and the events run until the marker comes through. Fails the test when it does not
// within limitMs.
bool Drain(HWND hwnd, int limitMs = kWaitLimitMs);
// Polls cond() until it holds or limitMs pass, without running the GUI thread's events: for what another process
// or thread does. A generous bound, never a pause: it returns as soon as cond() holds.
bool WaitFor(const std::function<bool()>& cond, int limitMs = kWaitLimitMs);

// Answers message boxes in order while alive; a box beyond the queued answers fails the test and gets the default.
class MessageBoxes {
  public:
    MessageBoxes();
    ~MessageBoxes();
    MessageBoxes& Answer(int id);         // queue one answer
    MessageBoxes& AnswerAllWith(int id);  // answer every box with id, none unexpected
    std::vector<VxMessageBoxRequest> Asked() const;
    size_t Count() const;
    std::string LastText() const;  // UTF-8

  private:
    struct State;
    State* state_;
};

// A settable clock: GetLocalTime reads China local time, GetSystemTime UTC, GetTickCount follows it.
class TestClock {
  public:
    TestClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    ~TestClock();
    void SetLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    void Advance(int64_t millis);
    static int64_t ChinaLocalToUtcMillis(int year, int month, int day, int hour, int minute, int second);
};

// A temporary runtime tree laid out as run/ is: user folder, program folder (the current directory and the
// module's folder while alive), cfg and data.
class RuntimeTree {
  public:
    RuntimeTree();
    ~RuntimeTree();
    const std::string& Root() const { return root_; }
    std::string User() const { return root_ + "/VexaUser"; }
    std::string Program() const { return root_ + "/vexa/program"; }
    std::string Cfg() const { return root_ + "/vexa/cfg"; }
    std::string Data() const { return root_ + "/vexa/data"; }
    // Writes a file (creating folders) below the root; the path is relative to the root, with '/'.
    void WriteFile(const std::string& relative, const std::string& content) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

  private:
    std::string root_;
    std::string previousDir_;
};

// Switches the process's time zone (TZ) for one test and back.
class ScopedTz {
  public:
    explicit ScopedTz(const char* tz) {
        const char* old = getenv("TZ");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool had_ = false;
    std::string old_;
};

class ScopedFault {
  public:
    ScopedFault(VxFault kind, int nth) { VxInjectFault(kind, nth); }
    ~ScopedFault() { VxClearFaults(); }
};

// Names the hook resolves while alive; any other name does not resolve. Without one, the suite's default hook
// resolves only "localhost".
class ScopedResolver {
  public:
    explicit ScopedResolver(std::map<std::string, std::string> hosts);
    ~ScopedResolver();
    std::vector<std::string> Asked() const;

  private:
    struct State;
    State* state_;
};

// The suite's defaults: a message box nobody expected fails the test; only "localhost" resolves.
void InstallDefaultMessageBoxResponder();
void InstallDefaultResolver();
// A modal form nobody expected fails the test with its caption and is answered mrCancel.
void InstallDefaultModalFormResponder();

// Input sent into a window through the path real input takes (Qt events on its widget); client coordinates,
// button 1 left, 2 right, 3 middle, keys MK_SHIFT/MK_CONTROL. The messages arrive through the thread's queue.
void MouseMove(HWND hwnd, int x, int y, UINT keys = 0);
void MouseDown(HWND hwnd, int x, int y, int button = 1, UINT keys = 0);
void MouseUp(HWND hwnd, int x, int y, int button = 1, UINT keys = 0);
void Click(HWND hwnd, int x, int y, int button = 1, UINT keys = 0);
void DoubleClick(HWND hwnd, int x, int y, int button = 1, UINT keys = 0);
void Wheel(HWND hwnd, int x, int y, int delta, UINT keys = 0);
void MouseLeave(HWND hwnd);
// A key press and release; text is what the press types (GBK, as the system's literals are).
void PressKey(HWND hwnd, int virtualKey, const std::string& text = "", UINT keys = 0, bool alt = false);
void KeyDown(HWND hwnd, int virtualKey, const std::string& text = "", UINT keys = 0, bool alt = false);
void KeyUp(HWND hwnd, int virtualKey, UINT keys = 0, bool alt = false);
// Text committed by an input method (GBK).
void CommitText(HWND hwnd, const std::string& text);

// What a window's widget shows, grabbed from the widget itself once what is invalidated in it is painted.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    bool Valid() const { return width > 0 && height > 0; }
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
WindowImage GrabWindow(HWND hwnd);

// Answers popup menus while alive: each menu opened gets the next queued command (0 cancels) once ready()
// holds; a menu nobody expected fails the test and is cancelled.
class PopupMenus {
  public:
    PopupMenus();
    ~PopupMenus();
    PopupMenus& Choose(UINT command, std::function<bool()> ready = nullptr);
    std::vector<VxPopupMenuRequest> Shown() const;

  private:
    struct State;
    State* state_;
};
void InstallDefaultPopupMenuChooser();

// Answers the common dialogs (open, save, colour, font, print) in order while alive and records what they were
// given; a dialog beyond the queued answers fails the test and is cancelled.
class CommonDialogs {
  public:
    CommonDialogs();
    ~CommonDialogs();
    CommonDialogs& Choose(const std::string& pathGbk);  // a file, or for Print the PDF to print to ("": printer)
    CommonDialogs& PickColor(COLORREF color);
    CommonDialogs& PickFont(const std::string& faceGbk, int points, bool bold);
    CommonDialogs& Cancel();
    std::vector<VxCommonDialogRequest> Asked() const;

  private:
    struct State;
    State* state_;
};
void InstallDefaultCommonDialogResponder();

// The test source folder's data and the project root, for fixtures shipped in the tree.
std::string ProjectRoot();

}  // namespace vxtest
