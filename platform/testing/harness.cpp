// The shared test harness.
#include "testing/harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "win32/winuser.h"

namespace vxtest {

namespace fs = std::filesystem;

bool PumpUntil(const std::function<bool()>& cond, int limitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!cond()) {
        // The condition is asked once more at the deadline, so a limit of 0 still tests it and a
        // result that arrives at the last moment counts.
        if (std::chrono::steady_clock::now() >= deadline) return cond();
        VxProcessEvents();
        if (cond()) return true;
        // Block briefly for the next event instead of spinning; timers and socket events wake the loop.
        VxWaitServing([] { return false; }, 1);
        VxProcessEvents();
    }
    return true;
}

namespace {

// The markers Drain posts go to a hidden window of the harness's own on the caller's thread, which counts them:
// the thread has one queue, so a marker comes through after everything queued before it, whichever window it was
// for, and no filter or hook of the application's has to be shared.
constexpr UINT kDrainMarker = WM_APP + 0x3FF0;
// Counted per thread, as each thread has its own queue and its own marker window.
thread_local uint64_t drainMarkers = 0;

LRESULT CALLBACK DrainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kDrainMarker) {
        ++drainMarkers;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND DrainWindow() {
    thread_local HWND window = nullptr;
    // The window is kept between calls and made again if it was destroyed. Registering the class a
    // second time merely fails, so that result is not looked at.
    if (window && IsWindow(window)) return window;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DrainProc;
    wc.lpszClassName = "VxTestDrain";
    RegisterClassExA(&wc);
    // A child of HWND_MESSAGE is a message-only window: it is never shown, and it is not found
    // among the top-level windows a test may list.
    window = CreateWindowExA(0, "VxTestDrain", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return window;
}

}  // namespace

bool Drain(HWND hwnd, int limitMs) {
    // The window only names the queue; a window the input has closed already leaves the caller's.
    if (hwnd && IsWindow(hwnd)) {
        // Posting goes to the calling thread's queue, so draining for a window of another thread
        // would prove nothing about that window.
        EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());
    }
    // Taken before the post, so the marker posted next is sure to raise the count above it.
    const uint64_t before = drainMarkers;
    HWND marker = DrainWindow();
    const bool posted = marker && PostMessageA(marker, kDrainMarker, 0, 0);
    EXPECT_TRUE(posted) << "no marker could be posted";
    const bool drained = posted && PumpUntil([before] { return drainMarkers > before; }, limitMs);
    // Fails only if the marker was posted, so a failed post is reported once and not also as a
    // timeout.
    EXPECT_TRUE(!posted || drained) << "the queue was not drained within " << limitMs << " ms";
    return drained;
}

// Sleeps without serving the event loop, so it suits conditions that another thread or process
// fulfils. What depends on this thread's messages needs PumpUntil.
bool WaitFor(const std::function<bool()>& cond, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    auto pause = std::chrono::milliseconds(1);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= deadline) return cond();
        std::this_thread::sleep_for(pause);
        // Quick for what comes at once, light on the machine for what takes seconds.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return true;
}

// Serves events for the whole time with no condition to end it early, for tests that show that
// something does not happen.
void PumpFor(int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        VxProcessEvents();
        VxWaitServing([] { return false; }, 1);
    }
}

// ---- message boxes ----

struct MessageBoxes::State {
    mutable std::mutex mutex;
    std::deque<int> answers;
    int answerAll = 0;
    std::vector<VxMessageBoxRequest> asked;
};

MessageBoxes::MessageBoxes() : state_(new State) {
    State* s = state_;
    // The request is recorded before an answer is picked, so unexpected boxes show in Asked too.
    // Queued answers go first, then the answer for all, where 0 means none was set. With neither,
    // the test fails but the caller still gets a default answer and does not hang.
    VxSetMessageBoxResponder([s](const VxMessageBoxRequest& r) {
        std::lock_guard lock(s->mutex);
        s->asked.push_back(r);
        if (!s->answers.empty()) {
            int a = s->answers.front();
            s->answers.pop_front();
            return a;
        }
        if (s->answerAll) return s->answerAll;
        ADD_FAILURE() << "unexpected message box: [" << r.captionUtf8 << "] " << r.textUtf8;
        return VxDefaultMessageBoxAnswer(r.type);
    });
}

MessageBoxes::~MessageBoxes() {
    // The default responder goes in before the state is deleted, because the old one holds a bare
    // pointer to it. The other scoped hooks in this harness keep the same order.
    InstallDefaultMessageBoxResponder();
    delete state_;
}

// Answers are used up in the order they were queued, one for each box, and the returned reference
// lets calls be chained.
MessageBoxes& MessageBoxes::Answer(int id) {
    std::lock_guard lock(state_->mutex);
    state_->answers.push_back(id);
    return *this;
}

MessageBoxes& MessageBoxes::AnswerAllWith(int id) {
    std::lock_guard lock(state_->mutex);
    state_->answerAll = id;
    return *this;
}

std::vector<VxMessageBoxRequest> MessageBoxes::Asked() const {
    std::lock_guard lock(state_->mutex);
    // A copy is made under the lock, so the caller can walk it while further boxes are recorded.
    return state_->asked;
}

size_t MessageBoxes::Count() const {
    std::lock_guard lock(state_->mutex);
    return state_->asked.size();
}

std::string MessageBoxes::LastText() const {
    std::lock_guard lock(state_->mutex);
    return state_->asked.empty() ? std::string() : state_->asked.back().textUtf8;
}

// ---- clock ----

int64_t TestClock::ChinaLocalToUtcMillis(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC, and China's clock is eight hours ahead all year with no
    // summer time. 09:30 local thus becomes 01:30 UTC, and 00:00 becomes 16:00 of the day before.
    int64_t utcSeconds = static_cast<int64_t>(timegm(&tm)) - 8 * 3600;
    return utcSeconds * 1000;
}

TestClock::TestClock(int year, int month, int day, int hour, int minute, int second) {
    SetLocal(year, month, day, hour, minute, second);
}

TestClock::~TestClock() {
    // Removes the override altogether and does not bring back one set earlier, so of two nested
    // clocks the inner one's end also ends the outer one's time.
    VxSetClockOverride(std::nullopt);
}

void TestClock::SetLocal(int year, int month, int day, int hour, int minute, int second) {
    VxSetClockOverride(ChinaLocalToUtcMillis(year, month, day, hour, minute, second));
}

void TestClock::Advance(int64_t millis) {
    VxAdvanceClock(millis);
}

// ---- runtime tree ----

RuntimeTree::RuntimeTree() {
    std::string pattern = (fs::temp_directory_path() / "vxtree-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer with its
    // own terminator. If it fails, the unfilled pattern itself serves as the directory name.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    char* made = mkdtemp(buf.data());
    root_ = made ? made : pattern;
    for (auto sub : {"VexaUser", "vexa/program", "vexa/program/dump", "vexa/program/update", "vexa/cfg", "vexa/data"})
        fs::create_directories(fs::path(root_) / sub);
    fs::permissions(fs::path(root_) / "VexaUser", fs::perms::owner_all, fs::perm_options::replace);
    // The old directory is saved before the change and restored at the end. Both the current
    // directory and the module file name belong to the whole process, so two trees alive at once
    // would disturb each other.
    previousDir_ = fs::current_path().string();
    fs::current_path(Program());
    VxSetModuleFileName(Program() + "/vexan");
}

RuntimeTree::~RuntimeTree() {
    std::error_code ec;
    // The process leaves the tree before it is removed. Both calls take an error code because an
    // exception from a destructor would end the test program.
    fs::current_path(previousDir_, ec);
    VxSetModuleFileName("");
    fs::remove_all(root_, ec);
}

void RuntimeTree::WriteFile(const std::string& relative, const std::string& content) const {
    fs::path p = fs::path(root_) / relative;
    // Parent directories are made as needed, and a file that exists is replaced, not appended to.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string RuntimeTree::ReadFile(const std::string& relative) const {
    std::ifstream in(fs::path(root_) / relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    // A file that cannot be opened reads as an empty string, so a test that must tell it from an
    // empty file asks Exists as well.
    return ss.str();
}

bool RuntimeTree::Exists(const std::string& relative) const {
    return fs::exists(fs::path(root_) / relative);
}

// ---- resolver ----

struct ScopedResolver::State {
    std::map<std::string, std::string> hosts;
    mutable std::mutex mutex;
    std::vector<std::string> asked;
};

ScopedResolver::ScopedResolver(std::map<std::string, std::string> hosts) : state_(new State) {
    state_->hosts = std::move(hosts);
    State* s = state_;
    VxSetResolverHook([s](const std::string& host, uint32_t& ip) {
        std::lock_guard lock(s->mutex);
        // Each lookup is recorded first, so Asked also lists hosts that were then refused. A host
        // outside the map, or one whose text is not four numbers, fails to resolve and no real
        // lookup follows.
        s->asked.push_back(host);
        auto it = s->hosts.find(host);
        if (it == s->hosts.end()) return false;
        unsigned a, b, c, d;
        if (sscanf(it->second.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return false;
        unsigned char bytes[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                  static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
        memcpy(&ip, bytes, 4);
        return true;
    });
}

ScopedResolver::~ScopedResolver() {
    InstallDefaultResolver();
    delete state_;
}

std::vector<std::string> ScopedResolver::Asked() const {
    std::lock_guard lock(state_->mutex);
    return state_->asked;
}

// ---- input and pixels ----

void MouseMove(HWND hwnd, int x, int y, UINT keys) {
    VxInjectMouse(hwnd, VxMouseAction::Move, 0, x, y, keys, 0);
}
void MouseDown(HWND hwnd, int x, int y, int button, UINT keys) {
    VxInjectMouse(hwnd, VxMouseAction::Press, button, x, y, keys, 0);
}
void MouseUp(HWND hwnd, int x, int y, int button, UINT keys) {
    VxInjectMouse(hwnd, VxMouseAction::Release, button, x, y, keys, 0);
}
void Click(HWND hwnd, int x, int y, int button, UINT keys) {
    MouseDown(hwnd, x, y, button, keys);
    MouseUp(hwnd, x, y, button, keys);
}
void DoubleClick(HWND hwnd, int x, int y, int button, UINT keys) {
    // Follows the order Windows uses: press, release, then a double-click message in place of the
    // second press, then the last release.
    Click(hwnd, x, y, button, keys);
    VxInjectMouse(hwnd, VxMouseAction::DoubleClick, button, x, y, keys, 0);
    MouseUp(hwnd, x, y, button, keys);
}
void Wheel(HWND hwnd, int x, int y, int delta, UINT keys) {
    VxInjectMouse(hwnd, VxMouseAction::Wheel, 0, x, y, keys, delta);
}
void MouseLeave(HWND hwnd) {
    VxInjectMouse(hwnd, VxMouseAction::Leave, 0, 0, 0, 0, 0);
}
void KeyDown(HWND hwnd, int vk, const std::string& text, UINT keys, bool alt) {
    VxInjectKey(hwnd, true, vk, text, keys, alt);
}
void KeyUp(HWND hwnd, int vk, UINT keys, bool alt) {
    VxInjectKey(hwnd, false, vk, "", keys, alt);
}
void PressKey(HWND hwnd, int vk, const std::string& text, UINT keys, bool alt) {
    KeyDown(hwnd, vk, text, keys, alt);
    KeyUp(hwnd, vk, keys, alt);
    // The modifiers held for the press are let go after it, so the next test starts with none down.
    if (alt) KeyUp(hwnd, VK_MENU);
    if (keys & MK_SHIFT) KeyUp(hwnd, VK_SHIFT);
    if (keys & MK_CONTROL) KeyUp(hwnd, VK_CONTROL);
}
void CommitText(HWND hwnd, const std::string& text) {
    VxInjectCommittedText(hwnd, text);
}

WindowImage GrabWindow(HWND hwnd) {
    // A window paints at the next frame tick what was invalidated since its last paint; the grab shows it painted.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    WindowImage image;
    // A failed grab gives an empty image, so pixels or sizes half filled in by the call do not
    // reach the test.
    if (!VxGrabWindow(hwnd, image.pixels, image.width, image.height)) image = WindowImage{};
    return image;
}

// ---- popup menus ----

struct PopupMenus::State {
    mutable std::mutex mutex;
    // Each choice is a command with an optional condition that must hold before it is given.
    std::deque<std::pair<UINT, std::function<bool()>>> choices;
    std::vector<VxPopupMenuRequest> shown;
    HMENU current = nullptr;
};

PopupMenus::PopupMenus() : state_(new State) {
    State* s = state_;
    VxSetPopupMenuChooser([s](const VxPopupMenuRequest& r, UINT& command) {
        std::lock_guard lock(s->mutex);
        // The chooser can be asked repeatedly about one open menu while its choice is not ready. A
        // request for the same menu in the same window is therefore recorded only once, and
        // current is cleared after a choice so that a later opening counts as new.
        if (s->current != r.menu || s->shown.empty() || s->shown.back().menuWindow != r.menuWindow) {
            s->current = r.menu;
            s->shown.push_back(r);
        }
        if (s->choices.empty()) {
            ADD_FAILURE() << "unexpected popup menu";
            command = 0;
            return true;
        }
        auto& next = s->choices.front();
        // Returning false leaves the choice queued and the menu open until a later call. The
        // condition runs under the lock, so it must not call Choose or Shown on this object:
        // std::mutex is not recursive, and the call would deadlock.
        if (next.second && !next.second()) return false;
        command = next.first;
        s->choices.pop_front();
        s->current = nullptr;
        return true;
    });
}

PopupMenus::~PopupMenus() {
    InstallDefaultPopupMenuChooser();
    delete state_;
}

PopupMenus& PopupMenus::Choose(UINT command, std::function<bool()> ready) {
    std::lock_guard lock(state_->mutex);
    state_->choices.emplace_back(command, std::move(ready));
    return *this;
}

std::vector<VxPopupMenuRequest> PopupMenus::Shown() const {
    std::lock_guard lock(state_->mutex);
    return state_->shown;
}

void InstallDefaultPopupMenuChooser() {
    VxSetPopupMenuChooser([](const VxPopupMenuRequest&, UINT& command) {
        ADD_FAILURE() << "unexpected popup menu";
        command = 0;
        return true;
    });
}

// ---- common dialogs ----

struct CommonDialogs::State {
    mutable std::mutex mutex;
    // The flag tells an accepted dialog from a cancelled one, whose answer is left unused.
    std::deque<std::pair<bool, VxCommonDialogAnswer>> answers;
    std::vector<VxCommonDialogRequest> asked;
};

CommonDialogs::CommonDialogs() : state_(new State) {
    State* s = state_;
    VxSetCommonDialogResponder([s](const VxCommonDialogRequest& r, VxCommonDialogAnswer& answer) {
        std::lock_guard lock(s->mutex);
        s->asked.push_back(r);
        if (s->answers.empty()) {
            ADD_FAILURE() << "unexpected common dialog: " << r.titleUtf8;
            return false;
        }
        auto next = s->answers.front();
        s->answers.pop_front();
        if (next.first) {
            // Only the fields that belong to the dialog's kind are copied, and the rest of answer
            // stays as the caller set it. A font dialog takes face, size and weight; a colour
            // dialog takes the colour along with the path.
            VxCommonDialogAnswer given = next.second;
            if (r.kind != VxCommonDialogKind::Font) answer.path = given.path;
            if (r.kind == VxCommonDialogKind::Color) answer.color = given.color;
            if (r.kind == VxCommonDialogKind::Font) {
                answer.faceName = given.faceName;
                answer.pointSize = given.pointSize;
                answer.bold = given.bold;
            }
        }
        // False tells the caller that the dialog was cancelled, and answer is then untouched.
        return next.first;
    });
}

CommonDialogs::~CommonDialogs() {
    InstallDefaultCommonDialogResponder();
    delete state_;
}

CommonDialogs& CommonDialogs::Choose(const std::string& pathGbk) {
    VxCommonDialogAnswer a;
    a.path = pathGbk;
    std::lock_guard lock(state_->mutex);
    // The queue does not know which kind of dialog will come, so answers must be queued in the
    // order the dialogs open.
    state_->answers.emplace_back(true, a);
    return *this;
}

CommonDialogs& CommonDialogs::PickColor(COLORREF color) {
    VxCommonDialogAnswer a;
    a.color = color;
    std::lock_guard lock(state_->mutex);
    state_->answers.emplace_back(true, a);
    return *this;
}

CommonDialogs& CommonDialogs::PickFont(const std::string& faceGbk, int points, bool bold) {
    VxCommonDialogAnswer a;
    a.faceName = faceGbk;
    a.pointSize = points;
    a.bold = bold;
    std::lock_guard lock(state_->mutex);
    state_->answers.emplace_back(true, a);
    return *this;
}

CommonDialogs& CommonDialogs::Cancel() {
    std::lock_guard lock(state_->mutex);
    state_->answers.emplace_back(false, VxCommonDialogAnswer{});
    return *this;
}

std::vector<VxCommonDialogRequest> CommonDialogs::Asked() const {
    std::lock_guard lock(state_->mutex);
    return state_->asked;
}

void InstallDefaultCommonDialogResponder() {
    VxSetCommonDialogResponder([](const VxCommonDialogRequest& r, VxCommonDialogAnswer&) {
        ADD_FAILURE() << "unexpected common dialog: " << r.titleUtf8;
        // An unexpected dialog fails the test and is answered as cancelled, so the code under test
        // goes on instead of waiting for a user.
        return false;
    });
}

std::string ProjectRoot() {
#ifdef VX_PROJECT_ROOT
    return VX_PROJECT_ROOT;
#else
    // This fallback is relative to the current directory, which a RuntimeTree changes while it
    // lives, so in such a build the path leads elsewhere during that time.
    return ".";
#endif
}

}  // namespace vxtest
