// Files and folders: handles and their dispositions, failures, finds with wildcards, copies and moves, file
// times, mapping, the current folder, the program's path, command line, disk space and version information.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

// The tests vary only path, access and disposition; sharing for reading and plain attributes are
// the same throughout.
HANDLE Open(const char* path, DWORD access, DWORD disposition) {
    return CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Returns names in the order the search yields them. A search that cannot start gives an empty
// list, so no match and a missing folder look alike here; tests that care about the error call
// FindFirstFileA themselves.
std::vector<std::string> Find(const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first entry, so it is stored before the next one is
    // asked for.
    do names.push_back(data.cFileName);
    while (FindNextFileA(h, &data));
    // Read before FindClose, which might change the last error. It tells a search that ran to its
    // end from one that broke off.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
}

// Lists entries directly in the folder whose names begin with ".vxtmp", the temporaries a finished
// or refused copy must not leave.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(".vxtmp", 0) == 0) names.push_back(e.path().string());
    return names;
}

// Builds a UTC file time. The 0 in third place is the day of the week, which the conversion
// ignores on input.
FILETIME MakeFileTime(WORD y, WORD m, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
    SYSTEMTIME st{y, m, 0, d, h, mi, s, ms};
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return ft;
}

}  // namespace

TEST(Files, WriteSeekReadAndTruncateRoundTrip) {
    vxtest::RuntimeTree tree;
    HANDLE h = Open(".\\Quote.DAT", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    // Four back from the end of ten bytes is offset 6, so the read that follows gets "6789"
    // although it asks for sixteen.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "6789");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);  // end of file reads nothing and succeeds

    LONG high = 0;
    // With a high part given, the distance is 64 bits wide and the upper half of the new position
    // comes back in it.
    EXPECT_EQ(SetFilePointer(h, 3, &high, FILE_BEGIN), 3u);
    EXPECT_EQ(high, 0);
    // Cuts at the current position, 3, which leaves "012".
    EXPECT_TRUE(SetEndOfFile(h));
    // Starts at 1 so that the 0 expected below must have been stored by the call.
    DWORD sizeHigh = 1;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 3u);
    EXPECT_EQ(sizeHigh, 0u);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 3);

    // From position 3, ten back would be -7; the seek is refused with an error of its own.
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(tree.ReadFile("vexa/program/Quote.DAT"), "012");

    // A closed handle is gone for good.
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Files, DispositionsAndTheirErrors) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/have.dat", "abc");
    struct Case {
        const char* path;
        DWORD disposition;
        bool opens;
        DWORD error;
    };
    // The cases share one folder and run in order. Opening an existing file with OPEN_ALWAYS or
    // CREATE_ALWAYS succeeds and still reports ERROR_ALREADY_EXISTS, so the last error is a result
    // here even on success.
    for (auto c : std::vector<Case>{{"have.dat", CREATE_NEW, false, ERROR_FILE_EXISTS},
                                    {"none.dat", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
                                    {"nofolder\\x.dat", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
                                    {"HAVE.DAT", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
                                    {"have.dat", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
                                    {"fresh.dat", OPEN_ALWAYS, true, ERROR_SUCCESS},
                                    {"..\\cfg", OPEN_EXISTING, false, ERROR_ACCESS_DENIED}}) {
        // A value no case expects, so the ERROR_SUCCESS for fresh.dat proves that the open cleared
        // the last error.
        SetLastError(12345);
        HANDLE h = Open(c.path, GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    EXPECT_EQ(tree.ReadFile("vexa/program/have.dat"), "");  // CREATE_ALWAYS emptied it
}

TEST(Files, InjectedWriteFailureWritesNothingAndSaysSo) {
    vxtest::RuntimeTree tree;
    HANDLE h = Open("log.dat", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The count starts here, after the open: the first write passes, the second fails and the
    // third passes again.
    vxtest::ScopedFault fault(VxFault::FileWrite, 2);
    DWORD n = 99;
    EXPECT_TRUE(WriteFile(h, "first", 5, &n, nullptr));
    EXPECT_FALSE(WriteFile(h, "second", 6, &n, nullptr));
    // n held 5 from the first write, so this 0 was stored by the failing call.
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    EXPECT_TRUE(WriteFile(h, "third", 5, &n, nullptr));
    CloseHandle(h);
    // Nothing of "second" reached the file, and the third write went on directly behind the first.
    EXPECT_EQ(tree.ReadFile("vexa/program/log.dat"), "firstthird");
}

TEST(Files, FindFirstFileMatchesWildcardsCaseInsensitively) {
    vxtest::RuntimeTree tree;
    for (auto name : {"KSInterB2C20240101.klg", "ksinterb2c20240102.KLG", "KSInterB2C.txt", "other.txt", "noext"})
        tree.WriteFile(std::string("vexa/program/") + name, "x");
    // A relative name is taken from the current folder, here the program folder, so Sub is counted
    // in the listing below.
    ASSERT_TRUE(CreateDirectoryA("Sub", nullptr));

    using Names = std::vector<std::string>;
    EXPECT_EQ(Find("KSInterB2C*.klg"), (Names{"KSInterB2C20240101.klg", "ksinterb2c20240102.KLG"}));
    // Five question marks fit "other" but not the ten characters of "KSInterB2C".
    EXPECT_EQ(Find(".\\?????.TXT"), (Names{"other.txt"}));
    EXPECT_EQ(Find("NOEXT"), (Names{"noext"}));
    // By the Win32 rule "*.*" also matches names without a dot, such as noext and Sub.
    Names all = Find("*.*");
    EXPECT_EQ(all.size(), 10u);  // ".", "..", the dump and update folders, Sub and the five files
    EXPECT_EQ(all[0], ".");
    EXPECT_EQ(all[1], "..");
    EXPECT_NE(std::find(all.begin(), all.end(), "noext"), all.end());
    EXPECT_EQ(Find("*"), all);

    tree.WriteFile("vexa/cfg/Setting.ini", "");
    tree.WriteFile("vexa/cfg/clrfont.INI", "");
    // The order ignores case as well: by plain byte values the capital S of Setting.ini would come
    // before the small c of clrfont.INI.
    EXPECT_EQ(Find("..\\CFG\\*.ini"), (Names{"clrfont.INI", "Setting.ini"}));

    WIN32_FIND_DATAA data;
    // Without a wildcard the search finds the folder itself, not what is in it.
    HANDLE h = FindFirstFileA("sub", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    // A folder that exists but holds no match and a folder that does not exist must give different
    // errors.
    EXPECT_EQ(FindFirstFileA("*.none", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA("missing\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(Files, CopyKeepsTheLastWriteTimeAndNeverLeavesHalfATarget) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/src.dat", std::string(200000, 'q'));
    // The half second matters: a copy that kept only whole seconds would fail the comparison
    // below.
    FILETIME stamp = MakeFileTime(2020, 1, 2, 3, 4, 5, 500);
    HANDLE h = Open("src.dat", GENERIC_WRITE, OPEN_EXISTING);
    // The null pointers leave the creation and access times as they are.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &stamp));
    CloseHandle(h);

    ASSERT_TRUE(CopyFileA(".\\SRC.DAT", "..\\cfg\\Copy.dat", FALSE));
    WIN32_FILE_ATTRIBUTE_DATA info;
    // The copy is looked up in another spelling than the one it was made with; reading it as
    // Copy.dat below shows which spelling it got.
    ASSERT_TRUE(GetFileAttributesExA("..\\cfg\\copy.dat", GetFileExInfoStandard, &info));
    EXPECT_EQ(CompareFileTime(&info.ftLastWriteTime, &stamp), 0);
    EXPECT_EQ(info.nFileSizeLow, 200000u);
    EXPECT_EQ(tree.ReadFile("vexa/cfg/Copy.dat"), std::string(200000, 'q'));

    tree.WriteFile("vexa/cfg/keep.dat", "keep");
    // TRUE means fail if the target exists; the four old bytes must survive the refusal.
    EXPECT_FALSE(CopyFileA("src.dat", "..\\cfg\\keep.dat", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(tree.ReadFile("vexa/cfg/keep.dat"), "keep");
    EXPECT_TRUE(CopyFileA("src.dat", "..\\cfg\\keep.dat", FALSE));
    EXPECT_EQ(tree.ReadFile("vexa/cfg/keep.dat").size(), 200000u);

    // A copy onto itself must not empty the file.
    EXPECT_FALSE(CopyFileA("src.dat", ".\\Src.dat", FALSE));
    EXPECT_EQ(tree.ReadFile("vexa/program/src.dat").size(), 200000u);
    EXPECT_FALSE(CopyFileA("missing.dat", "x.dat", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Checked after successful and refused copies alike, in both folders that served as a target.
    EXPECT_TRUE(Leftovers(tree.Cfg()).empty());
    EXPECT_TRUE(Leftovers(tree.Program()).empty());
}

TEST(Files, MoveRefusesAnExistingTargetUnlessToldToReplace) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/a.dat", "A");
    tree.WriteFile("vexa/program/b.dat", "B");
    // B.DAT is the same file as b.dat, so a spelling that differs only in case counts as an
    // existing target.
    EXPECT_FALSE(MoveFileA("a.dat", "B.DAT"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExA("A.DAT", "b.dat", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(tree.Exists("vexa/program/a.dat"));
    EXPECT_EQ(tree.ReadFile("vexa/program/b.dat"), "A");
    EXPECT_TRUE(MoveFileA("b.dat", "..\\CFG\\Moved.dat"));
    EXPECT_EQ(tree.ReadFile("vexa/cfg/Moved.dat"), "A");
    // Only the case changes: the file takes the new spelling.
    EXPECT_TRUE(MoveFileA("..\\cfg\\Moved.dat", "..\\cfg\\MOVED.DAT"));
    // The file must answer to the new exact spelling and no longer to the old one, so both are
    // checked.
    EXPECT_TRUE(tree.Exists("vexa/cfg/MOVED.DAT"));
    EXPECT_FALSE(tree.Exists("vexa/cfg/Moved.dat"));
}

TEST(Files, FoldersAndDeletionReportWin32Errors) {
    vxtest::RuntimeTree tree;
    EXPECT_TRUE(CreateDirectoryA("..\\data\\SHFE", nullptr));
    EXPECT_FALSE(CreateDirectoryA("..\\DATA\\shfe", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last part of a path is created: the folder "a" is missing, so "b" cannot be made.
    EXPECT_FALSE(CreateDirectoryA("..\\data\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    tree.WriteFile("vexa/data/SHFE/day.dat", "d");
    // Compared for equality, so a folder must carry this attribute and no other.
    EXPECT_EQ(GetFileAttributesA("..\\data\\shfe"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // INVALID_FILE_ATTRIBUTES has every bit set, so this also fails if the file is not found.
    EXPECT_FALSE(GetFileAttributesA("..\\data\\shfe\\DAY.DAT") & FILE_ATTRIBUTE_DIRECTORY);
    // The folder still holds day.dat; the same call succeeds further down, once that file is
    // deleted.
    EXPECT_FALSE(RemoveDirectoryA("..\\data\\shfe"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(DeleteFileA("..\\data\\shfe"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileA("..\\data\\shfe\\DAY.DAT"));
    EXPECT_FALSE(DeleteFileA("..\\data\\shfe\\DAY.DAT"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA("..\\data\\shfe\\DAY.DAT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(RemoveDirectoryA("..\\data\\shfe"));
    EXPECT_FALSE(tree.Exists("vexa/data/SHFE"));
}

TEST(FileTimes, SystemTimesConvertBothWaysAndBadDatesAreRefused) {
    FILETIME epoch = MakeFileTime(1970, 1, 1, 0, 0, 0, 0);
    // File times count 100-nanosecond steps from 1601: the 11644473600 seconds up to 1970, times
    // ten million.
    EXPECT_EQ((static_cast<uint64_t>(epoch.dwHighDateTime) << 32) | epoch.dwLowDateTime, 116444736000000000ull);
    struct Case {
        SYSTEMTIME st;
        WORD dayOfWeek;
    };
    // The first representable day, a leap day, the last millisecond of a leap year, and the first
    // second that no longer fits a signed 32-bit count from 1970.
    for (auto c : std::vector<Case>{{{1601, 1, 0, 1, 0, 0, 0, 0}, 1},
                                    {{2024, 2, 0, 29, 13, 45, 30, 250}, 4},
                                    {{2000, 12, 0, 31, 23, 59, 59, 999}, 0},
                                    {{2038, 1, 0, 19, 3, 14, 8, 0}, 2}}) {
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
        // The input carried 0 for the weekday, so this value was worked out from the date; Sunday
        // is 0, and 29 February 2024 is a Thursday, 4.
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.st.wYear;
    }
    FILETIME ft;
    // 29 February in a year without one, a thirteenth month, a date before 1601 and an hour of 24
    // must be refused, not carried over into the next unit.
    for (SYSTEMTIME bad : {SYSTEMTIME{2023, 2, 0, 29, 0, 0, 0, 0}, SYSTEMTIME{2024, 13, 0, 1, 0, 0, 0, 0},
                           SYSTEMTIME{1600, 12, 0, 31, 0, 0, 0, 0}, SYSTEMTIME{2024, 1, 0, 1, 24, 0, 0, 0}})
        EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft)) << bad.wYear << "-" << bad.wMonth << "-" << bad.wDay;

    // China time is UTC+8 all year.
    FILETIME utc = MakeFileTime(2024, 7, 1, 20, 0, 0, 0), local, again;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    // 20:00 UTC plus eight hours is 04:00 on the following day, so the date must move along with
    // the hour.
    FILETIME expected = MakeFileTime(2024, 7, 2, 4, 0, 0, 0);
    EXPECT_EQ(CompareFileTime(&local, &expected), 0);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &again));
    EXPECT_EQ(CompareFileTime(&again, &utc), 0);
    EXPECT_EQ(CompareFileTime(&utc, &local), -1);
    EXPECT_EQ(CompareFileTime(&local, &utc), 1);
}

TEST(FileTimes, SetFileTimeIsWhatGetFileTimeAndFindSee) {
    vxtest::RuntimeTree tree;
    HANDLE h = Open("bars.day", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The two times differ by a day, so mixing them up would show in the comparisons.
    FILETIME write = MakeFileTime(2024, 3, 8, 7, 0, 0, 0), access = MakeFileTime(2024, 3, 9, 7, 0, 0, 0);
    ASSERT_TRUE(SetFileTime(h, nullptr, &access, &write));
    FILETIME gotWrite, gotAccess;
    ASSERT_TRUE(GetFileTime(h, nullptr, &gotAccess, &gotWrite));
    EXPECT_EQ(CompareFileTime(&gotWrite, &write), 0);
    EXPECT_EQ(CompareFileTime(&gotAccess, &access), 0);
    // A null time leaves that time alone.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, nullptr));
    // A time that is not wanted can be passed as null here as well.
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &gotWrite));
    EXPECT_EQ(CompareFileTime(&gotWrite, &write), 0);
    CloseHandle(h);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("BARS.DAY", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &write), 0);
    FindClose(find);
}

// A program that reads the time of a file it wrote reads the clock it runs on: a test's settable clock stamps every
// write, and the real clock's stamp is the system's.
TEST(FileTimes, AWriteUnderASettableClockCarriesThatClocksTime) {
    vxtest::RuntimeTree tree;
    // The structure is zeroed first, so a failed lookup fails its own expectation and returns a
    // zero time instead of stray bytes.
    auto writeTime = [](const char* path) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        EXPECT_TRUE(GetFileAttributesExA(path, GetFileExInfoStandard, &data)) << path;
        return data.ftLastWriteTime;
    };
    auto stamped = [&](const char* path, const FILETIME& expected) {
        const FILETIME got = writeTime(path);
        return CompareFileTime(&got, &expected) == 0;
    };
    // The clock is set in China time: 23:59:58 less eight hours is 15:59:58 UTC.
    vxtest::TestClock clock(2026, 12, 18, 23, 59, 58);
    const FILETIME first = MakeFileTime(2026, 12, 18, 15, 59, 58, 0);  // the clock's time in UTC
    HANDLE h = Open("made.dat", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(stamped("made.dat", first)) << "a file made empty";
    // 58.0 seconds plus 1.5 is 59.5, the time a write from now on must carry.
    clock.Advance(1500);
    const FILETIME later = MakeFileTime(2026, 12, 18, 15, 59, 59, 500);
    // Opened after the clock has moved on, so a stamp made by the open would differ from the first
    // one.
    h = Open("made.dat", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(stamped("made.dat", first)) << "opening writes nothing";
    DWORD wrote = 0;
    ASSERT_TRUE(WriteFile(h, "abc", 3, &wrote, nullptr));
    EXPECT_TRUE(stamped("made.dat", later)) << "a write";
    // One second after 15:59:59.500 is 16:00:00.500 UTC, which is already the next day in China.
    clock.Advance(1000);
    const FILETIME third = MakeFileTime(2026, 12, 18, 16, 0, 0, 500);
    // SetEndOfFile cuts at the file pointer, so the pointer goes to 1 first and the three bytes
    // become one.
    ASSERT_NE(SetFilePointer(h, 1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_TRUE(stamped("made.dat", third)) << "a cut";
    CloseHandle(h);
    // The clock has not moved since the cut, so this save and the profile write below are held to
    // the same time.
    ASSERT_TRUE(VxReplaceFileWhole("whole.dat", "x", 1));
    EXPECT_TRUE(stamped("whole.dat", third)) << "a whole-file save";
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "v", ".\\saved.ini"));
    EXPECT_TRUE(stamped("saved.ini", third)) << "a profile write";
    FILETIME copied = writeTime("made.dat");
    // Moves the clock a minute past the source's time; otherwise a copy stamped by the clock could
    // not be told from one that kept the time.
    clock.Advance(60000);
    ASSERT_TRUE(CopyFileA("made.dat", "copy.dat", FALSE));
    EXPECT_TRUE(stamped("copy.dat", copied)) << "a copy keeps its source's time";

    // Under the real clock the system's stamp stands.
    VxSetClockOverride(std::nullopt);
    // The moments before and after the save bracket the stamp it may carry.
    const int64_t before = VxNowUtcMillis();
    ASSERT_TRUE(VxReplaceFileWhole("real.dat", "x", 1));
    const int64_t after = VxNowUtcMillis();
    const FILETIME real = writeTime("real.dat");
    // Dividing 100-nanosecond steps by 10000 gives milliseconds, and the subtraction moves the
    // start from 1601 to 1970, which makes the value comparable with before and after.
    const int64_t realMillis =
        int64_t((uint64_t(real.dwHighDateTime) << 32 | real.dwLowDateTime) / 10000) - 11644473600000LL;
    // Two seconds of slack on either side allow for file times that are coarser than the clock.
    EXPECT_GE(realMillis, before - 2000);
    EXPECT_LE(realMillis, after + 2000);
}

TEST(FileMapping, AViewReadsTheFileAndAWritableViewWritesIt) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/data/names.dat", "hello mapping");
    HANDLE file = Open("..\\DATA\\Names.dat", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A size of 0 maps the file at its present length; a length of 0 in MapViewOfFile likewise
    // reaches to the end of the mapping.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    CloseHandle(file);  // the mapping keeps the file
    auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, 13), "hello mapping");
    EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);  // read-only mapping
    EXPECT_TRUE(UnmapViewOfFile(view));
    // The address stopped being a view with the first call, so a second one must fail.
    EXPECT_FALSE(UnmapViewOfFile(view));
    CloseHandle(mapping);

    file = Open("..\\data\\names.dat", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    // The text has 13 bytes, so three zero bytes are added behind it.
    mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 16, nullptr);  // grows the file to 16
    ASSERT_NE(mapping, nullptr);
    auto* writable = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(writable, nullptr);
    memcpy(writable, "HELLO", 5);
    // The view, the mapping and the file are all closed before the content is read back.
    EXPECT_TRUE(UnmapViewOfFile(writable));
    CloseHandle(mapping);
    CloseHandle(file);
    // The length is given because a string built from the literal alone would stop at the first
    // zero byte.
    EXPECT_EQ(tree.ReadFile("vexa/data/names.dat"), std::string("HELLO mapping\0\0\0", 16));

    tree.WriteFile("vexa/data/empty.dat", "");
    file = Open("..\\data\\empty.dat", GENERIC_READ, OPEN_EXISTING);
    // With the size left at 0 the mapping would have the file's own length, and an empty file
    // offers nothing to map.
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
    CloseHandle(file);
}

TEST(Folders, CurrentDirectoryFollowsSystemPathsAndAnswersWithWin32Sizes) {
    vxtest::RuntimeTree tree;
    // From here on relative paths start in the cfg folder, including those further down in this
    // test.
    ASSERT_TRUE(SetCurrentDirectoryA("..\\CFG"));
    char buf[4096];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    // The answer is a system path in the spelling found on disk, not the "CFG" that was asked for.
    EXPECT_EQ(std::string(buf, n), tree.Cfg());
    EXPECT_EQ(GetCurrentDirectoryA(3, buf), n + 1);  // too small: the size needed, NUL included
    EXPECT_FALSE(SetCurrentDirectoryA("..\\nowhere"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    char* filePart = nullptr;
    tree.WriteFile("vexa/program/Order.exe", "");
    // The result takes the stored spelling too: "PROGRAM\order.EXE" comes back with Order.exe at
    // its end, and filePart points at that last part inside buf.
    n = GetFullPathNameA("..\\PROGRAM\\order.EXE", sizeof buf, buf, &filePart);
    EXPECT_EQ(std::string(buf, n), tree.Program() + "/Order.exe");
    ASSERT_NE(filePart, nullptr);
    EXPECT_STREQ(filePart, "Order.exe");

    n = GetTempPathA(sizeof buf, buf);
    // Must hold before buf[n - 1] is read, since a length of 0 would index in front of the buffer.
    ASSERT_GT(n, 0u);
    EXPECT_EQ(buf[n - 1], '/');
    EXPECT_NE(GetFileAttributesA(buf), INVALID_FILE_ATTRIBUTES);
}

TEST(Folders, ModuleFileNameIsTheProgramsPath) {
    vxtest::RuntimeTree tree;
    char buf[1024];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), tree.Program() + "/vexan");
    // Too short for the path: the call returns the buffer size, 8, and keeps seven characters plus
    // the closing NUL.
    char small[8];
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 8u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[7], '\0');
    // A handle that belongs to no module returns length 0, unlike null, which stands for the
    // program itself.
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x7777000), buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Folders, CommandLineIsTheProcesssOrTheOneATestSets) {
    // Copied into a string so that it can be compared after the command line has been replaced.
    std::string real = GetCommandLineA();
    EXPECT_NE(real.find("platform_tests"), std::string::npos) << real;
    VxSetCommandLine("vexan /latency");
    EXPECT_STREQ(GetCommandLineA(), "vexan /latency");
    VxSetCommandLine("");
    EXPECT_EQ(std::string(GetCommandLineA()), real);
}

TEST(Folders, DiskSpaceOfTheFolderAndItsMountPoint) {
    vxtest::RuntimeTree tree;
    ULARGE_INTEGER available, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceExA(".", &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    // Space available to the user may be less than the free space, for instance where the system
    // keeps a reserve, so the two are ordered and not equal.
    EXPECT_LE(available.QuadPart, free.QuadPart);
    EXPECT_LE(free.QuadPart, total.QuadPart);
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    ASSERT_TRUE(GetDiskFreeSpaceA(nullptr, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters));
    // Widened to 64 bits before multiplying: a 32-bit product would wrap at 4 GiB.
    EXPECT_GT(static_cast<uint64_t>(freeClusters) * sectorsPerCluster * bytesPerSector, 0u);
    EXPECT_FALSE(GetDiskFreeSpaceExA("..\\nowhere", &available, nullptr, nullptr));

    std::string mount = VxMountPoint("..\\..\\VexaUser");
    ASSERT_FALSE(mount.empty());
    // The user folder's path must start with the mount point. The root already ends in a slash;
    // adding another would give "//", which no path here begins with.
    EXPECT_EQ(tree.User().rfind(mount == "/" ? "/" : mount + "/", 0), 0u) << mount;
    struct stat a, b;
    ASSERT_EQ(stat(mount.c_str(), &a), 0);
    ASSERT_EQ(stat(tree.User().c_str(), &b), 0);
    // An equal device number confirms that both lie on the same file system, which a matching path
    // alone would not show.
    EXPECT_EQ(a.st_dev, b.st_dev);
}

TEST(Version, TheProgramsFileCarriesTheBuildVersion) {
    vxtest::RuntimeTree tree;
    char path[1024];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    // Any value but 0 would do; it lets the check see that the call stored 0.
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The query for "\" returns the fixed part. The pointer leads into block, so block has to stay
    // alive and unmoved while fixed is in use.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    // The major number sits in the upper 16 bits and the minor in the lower: 2.5 would be
    // 0x00020005.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>((VX_VERSION_MAJOR << 16) | VX_VERSION_MINOR));
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), static_cast<DWORD>(VX_VERSION_PATCH));
    // Packs the three parts into one decimal number: 1.2.3 would give 10000000 + 20000 + 3 =
    // 10020003.
    uint32_t buildNumber = HIWORD(fixed->dwFileVersionMS) * 10000000u + LOWORD(fixed->dwFileVersionMS) * 10000u +
                           HIWORD(fixed->dwFileVersionLS);
    EXPECT_EQ(buildNumber, VX_VERSION_MAJOR * 10000000u + VX_VERSION_MINOR * 10000u + VX_VERSION_PATCH);

    char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\080404B0\\FileVersion",
                               reinterpret_cast<LPVOID*>(&text), &length));
    // The "+ 0" keeps the expression valid even if the build macro expands to nothing, in which
    // case the last part is 0.
    std::string expected = std::to_string(VX_VERSION_MAJOR) + "." + std::to_string(VX_VERSION_MINOR) + "." +
                           std::to_string(VX_VERSION_PATCH) + "." + std::to_string(VX_VERSION_BUILD + 0);
    EXPECT_EQ(std::string(text), expected);
    // The reported length includes the closing NUL.
    EXPECT_EQ(length, expected.size() + 1);
    // Only the language and code page key differs from the query above, so the strings must be
    // found under their own key and no other.
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion",
                                reinterpret_cast<LPVOID*>(&text), &length));

    tree.WriteFile("vexa/program/plain.dat", "x");
    // A file that exists without version data and a file that is missing both give size 0; only
    // the last error tells them apart.
    EXPECT_EQ(GetFileVersionInfoSizeA("plain.dat", &handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(GetFileVersionInfoSizeA("absent.exe", &handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FopenHelpers, ResolvePathsAsTheLayerDoes) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/a.ini", "abc");
    FILE* f = VxFopen("..\\CFG\\A.INI", "rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    // Eight bytes are asked for and three exist, so the count returned is the file's length.
    EXPECT_EQ(fread(buf, 1, sizeof buf, f), 3u);
    fclose(f);
    // No file matches this name in any case, so the new one is created with the spelling given
    // here.
    f = VxFopen("..\\cfg\\New.TXT", "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(tree.Exists("vexa/cfg/New.TXT"));
    // Mode 0 asks only whether the file exists; the answer is 0 for yes and -1 for no.
    EXPECT_EQ(_access("..\\CFG\\a.INI", 0), 0);
    EXPECT_EQ(_access("..\\cfg\\none.wav", 0), -1);
}
