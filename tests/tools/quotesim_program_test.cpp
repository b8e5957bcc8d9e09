// The quotesim program's test accounts: never taken from the command line, where every local user can read them,
// and from a file only when that file is the user's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "testing/harness.h"

namespace {

// Runs the program with the arguments; its exit code and what it wrote.
int RunProgram(const std::string& arguments, std::string& output) {
    FILE* pipe = popen((std::string(VX_QUOTESIM_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(QuotesimProgram, RefusesAccountsOnTheCommandLineAndInAFileOthersCanRead) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("accounts", "demo=demo\n");
    const std::string file = tree.Root() + "/accounts";
    struct Case {
        std::string arguments;
        mode_t mode;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{{"--account demo=demo", 0600, "usage"},
                                           {"--account-file '" + file + "'", 0644, "mode 0600"},
                                           {"--account-file '" + file + "'", 0640, "mode 0600"},
                                           {"--account-file '" + file + ".missing'", 0600, "cannot read"}}) {
        chmod(file.c_str(), c.mode);
        std::string output;
        EXPECT_EQ(RunProgram(c.arguments, output), 2) << c.arguments;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.arguments << ": " << output;
    }
}

}  // namespace
