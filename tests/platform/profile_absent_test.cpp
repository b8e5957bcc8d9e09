// Profile files that are not there: read again and again they answer the default, and the moment one appears
// (in an old folder, under another case, or with the folders on its way) the next read sees it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

std::string Read(const char* key, const char* file) {
    char buf[64] = {};
    GetPrivateProfileStringA("MARKET", key, "default", buf, sizeof buf, file);
    return buf;
}

// Makes a folder look untouched for an hour, as a user's configuration folder is.
void Age(const std::string& folder) {
    struct timespec old {};
    clock_gettime(CLOCK_REALTIME, &old);
    old.tv_sec -= 3600;
    const struct timespec times[2] = {old, old};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0) << folder;
}

}  // namespace

TEST(ProfileAbsent, AMissingFileReadsAsDefaultUntilItAppears) {
    struct Case {
        const char* name;
        const char* spelling;  // as the program names it, from the program folder
        const char* written;   // where the file then appears, below the root
        std::vector<const char*> aged;
    };
    for (const Case& c : std::vector<Case>{
             {"in the folder", "..\\cfg\\usersetting.ini", "vexa/cfg/usersetting.ini", {"vexa/cfg"}},
             {"under another case", "..\\CFG\\UserSetting.INI", "vexa/cfg/usersetting.ini", {"vexa/cfg"}},
             {"with its folder", "..\\extra\\more.ini", "vexa/extra/more.ini", {"vexa"}},
         }) {
        SCOPED_TRACE(c.name);
        vxtest::RuntimeTree tree;
        tree.WriteFile("vexa/cfg/other.ini", "[MARKET]\r\n1000_3=elsewhere\r\n");
        for (const char* folder : c.aged) Age(tree.Root() + "/" + folder);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Read("1000_3", c.spelling), "default");
        tree.WriteFile(c.written, "[MARKET]\r\n1000_3=现价\r\n");
        EXPECT_EQ(Read("1000_3", c.spelling), "现价");
    }
}
