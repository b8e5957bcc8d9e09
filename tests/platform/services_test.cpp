// The system services the screens rely on: the application-data folder of the runtime tree, the reported
// Windows version, the tick of the last input for idle locks, and pointer confinement.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "win32/shlobj.h"
#include "win32/sysinfo.h"
#include "win32/win32.h"

// Calls the system services directly and compares their answers with values the test can work out
// itself. The folder tests get a RuntimeTree of their own, and the idle test sets a TestClock. The
// tests that need a pointer or keyboard target open a PlainWindow, which takes the focus as it is
// built. The steps inside a test build on one another: the folder is asked for before and after it
// is made, and the pointer is checked while confined and again once released.
TEST(ShellFolders, AppDataIsOneFolderOfTheRuntimeTreeMadeWhenAsked) {
    vxtest::RuntimeTree tree;
    char path[260] = {};
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, FALSE));  // missing, not to be made
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
    EXPECT_EQ(std::string(path), tree.Root() + "/AppData");
    struct stat st {};
    ASSERT_EQ(stat(path, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, FALSE));  // now it exists
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x0005, TRUE));         // a folder the layer does not keep
}

TEST(ShellFolders, AppDataFailsWhenItCannotBeMade) {
    vxtest::RuntimeTree tree;
    // A plain file already holds the folder's name, so no directory can be made there, and the
    // call must not take the existing path for success.
    tree.WriteFile("AppData", "a file in the way");
    char path[260] = {};
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
}

TEST(Version, GetVersionExReportsWindows61ForEitherRecord) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    // Folding both parts into one number lets one check cover them: 6 * 10000 + 1 = 60001.
    EXPECT_EQ(info.dwMajorVersion * 10000 + info.dwMinorVersion, 60001u);
    EXPECT_EQ(info.dwBuildNumber, 7601u);
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    // The longer record starts with the same fields, so it travels through a pointer to the
    // shorter one. The size field tells the callee which it got, and the service pack lies beyond
    // the short record.
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.wServicePackMajor, 1);
    // 12 is the size of neither record, so the call has to refuse.
    info.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&info));
}

namespace {
struct PlainWindow {
    HWND hwnd;
    PlainWindow(int x, int y, int w, int h) {
        // The class is registered once per process, because registering the same name again would
        // fail.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "VxServicesWindow";
            RegisterClassExA(&wc);
            registered = true;
        }
        hwnd = CreateWindowExA(0, "VxServicesWindow", "", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr,
                               nullptr);
        SetFocus(hwnd);
    }
    ~PlainWindow() { DestroyWindow(hwnd); }
};
}  // namespace

TEST(LastInput, TheTickOfTheLastKeyOrMouseInput) {
    vxtest::TestClock clock(2024, 6, 3, 9, 30);
    PlainWindow w(10, 10, 100, 60);
    LASTINPUTINFO info{};
    // The record is two 4-byte fields, so a size of 4 is too small and is refused.
    info.cbSize = 4;
    EXPECT_FALSE(GetLastInputInfo(&info));
    info.cbSize = sizeof info;
    vxtest::PressKey(w.hwnd, 'A', "a");
    DWORD pressed = GetTickCount();
    ASSERT_TRUE(GetLastInputInfo(&info));
    EXPECT_EQ(info.dwTime, pressed);
    clock.Advance(300000);
    ASSERT_TRUE(GetLastInputInfo(&info));
    EXPECT_EQ(GetTickCount() - info.dwTime, 300000u);  // five idle minutes
    vxtest::MouseMove(w.hwnd, 5, 5);
    ASSERT_TRUE(GetLastInputInfo(&info));
    EXPECT_EQ(info.dwTime, GetTickCount());
}

TEST(ClipCursor, ThePointerStaysInsideTheRectangleUntilReleased) {
    PlainWindow w(0, 0, 300, 200);
    // Left and top belong to the rectangle, right and bottom do not. The pointer may be at x 50 to
    // 149 and y 40 to 119, which gives the corners expected below.
    RECT clip{50, 40, 150, 120};
    ASSERT_TRUE(ClipCursor(&clip));
    RECT back{};
    GetClipCursor(&back);
    EXPECT_TRUE(EqualRect(&back, &clip));
    POINT p{};
    SetCursorPos(10, 10);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 40);
    vxtest::MouseMove(w.hwnd, 280, 190);  // the pointer ran out of the rectangle: it is put back
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 149);
    EXPECT_EQ(p.y, 119);
    ClipCursor(nullptr);
    SetCursorPos(10, 10);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 10);
    GetClipCursor(&back);
    // The reported rectangle must have grown past the old right edge. The check names no screen
    // size.
    EXPECT_GT(back.right, 150);
}
