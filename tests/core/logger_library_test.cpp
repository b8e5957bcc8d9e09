// Binding the logging library from the program folder, and the stand-in library's logs.
#include "core/logger_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

namespace fs = std::filesystem;

// The tests build a fresh runtime tree, place a built library in it as dizidere.so and call
// LoadLoggerLibrary, which succeeds only for a library in the program folder that reports version
// 1 and has the log functions. The Logger function pointers may be called only after a load that
// returned true. This helper overwrites an existing copy, where copy_file would otherwise throw.
void Install(const vxtest::RuntimeTree& tree, const char* built, const std::string& folder = "vexa/program") {
    fs::copy_file(built, fs::path(tree.Root()) / folder / "dizidere.so", fs::copy_options::overwrite_existing);
}

TEST(LoggerLibrary, AbsentLibraryIsNotBound) {
    vxtest::RuntimeTree tree;
    EXPECT_FALSE(LoadLoggerLibrary());
    EXPECT_EQ(LoggerGetDllVersion, nullptr);
}

TEST(LoggerLibrary, OnlyTheProgramFolderIsSearched) {
    vxtest::RuntimeTree tree;
    Install(tree, VX_DIZIDERE_SO, "vexa/cfg");
    Install(tree, VX_DIZIDERE_SO, "VexaUser");
    EXPECT_FALSE(LoadLoggerLibrary());
}

TEST(LoggerLibrary, AnotherVersionIsRefusedAndAskedAgainLater) {
    vxtest::RuntimeTree tree;
    Install(tree, VX_DIZIDERE_PROBE_SO);
    EXPECT_FALSE(LoadLoggerLibrary());
    EXPECT_EQ(LoggerGetDllVersion, nullptr);
    // The library stays loaded; once it reports version 1 the next call binds it.
    HMODULE module = GetModuleHandleA("dizidere.dll");
    ASSERT_NE(module, nullptr);
    // The probe library exports this setter, so the test can change the reported version without
    // replacing the loaded module.
    auto setVersion = reinterpret_cast<void (*)(int)>(GetProcAddress(module, "SetProbeVersion"));
    ASSERT_NE(setVersion, nullptr);
    setVersion(1);
    EXPECT_TRUE(LoadLoggerLibrary());
    EXPECT_NE(LoggerLogs, nullptr);
}

TEST(LoggerLibrary, RightVersionWithoutTheLogFunctionsCountsAsAbsent) {
    vxtest::RuntimeTree tree;
    Install(tree, VX_DIZIDERE_BARE_SO);
    EXPECT_FALSE(LoadLoggerLibrary());
}

TEST(LoggerLibrary, StandInWritesOneLinePerRecord) {
    vxtest::RuntimeTree tree;
    Install(tree, VX_DIZIDERE_SO);
    ASSERT_TRUE(LoadLoggerLibrary());
    EXPECT_EQ(LoggerGetDllVersion(), 1);
    vxtest::TestClock clock(2024, 3, 12, 9, 30, 5);
    // CreateDirectoryA makes only the last folder of a path, so the parent has to be created
    // first.
    CreateDirectoryA("..\\..\\VexaUser\\8001\\", nullptr);
    CreateDirectoryA("..\\..\\VexaUser\\8001\\tradelog\\", nullptr);
    const char* path = "..\\..\\VexaUser\\8001\\tradelog\\20240312.phl";
    // The second session opens the same path, so the doubled text expected below shows that
    // opening appends and does not truncate.
    for (int session = 0; session < 2; ++session) {
        void* handle = nullptr;
        ASSERT_EQ(LoggerOpen(path, 1, &handle), 0);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(LoggerLog(handle, 3072, "1|1|", 0, 0), 0);
        const char* texts[2] = {"0|", "000012"};
        EXPECT_EQ(LoggerLogs(handle, 3012, texts, 2, 0, 0), 0);
        LoggerClose(handle);
    }
    // LoggerLogs puts a bar between its texts: "0|" and "000012" give 0||000012. The single text
    // 1|1| of LoggerLog is written as it stands.
    std::string once = "2024-03-12 09:30:05.000|3072|1|1|\r\n2024-03-12 09:30:05.000|3012|0||000012\r\n";
    EXPECT_EQ(tree.ReadFile("VexaUser/8001/tradelog/20240312.phl"), once + once);
}

TEST(LoggerLibrary, FailedOpenHasAnErrorText) {
    vxtest::RuntimeTree tree;
    Install(tree, VX_DIZIDERE_SO);
    ASSERT_TRUE(LoadLoggerLibrary());
    // The non-null start value lets the null check below prove that a failed open clears the
    // handle.
    void* handle = reinterpret_cast<void*>(1);
    int code = LoggerOpen("..\\..\\VexaUser\\nobody\\tradelog\\20240312.phl", 1, &handle);
    EXPECT_NE(code, 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_STRNE(LoggerGetErrorMsg(code), "");
}

}  // namespace
