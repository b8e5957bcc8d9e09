// The program laid into a runtime tree as run.sh lays it: it loads its own libraries from its own folder, never
// from the build folder it came from.
#ifdef VX_RUNTIME_TREE_TESTS

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/harness.h"

namespace {

std::string Shell(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

// Lays the program folder into a fresh tree with the build's own install step and the shipped settings beside it,
// as run.sh does.
class InstalledProgram : public testing::Test {
  protected:
    void SetUp() override {
        int status = 0;
        std::string out = Shell(Quote(VX_CMAKE_COMMAND) + " --install " + Quote(VX_BUILD_DIR) + " --prefix " +
                                    Quote(tree_.Program()) + " --component program",
                                &status);
        ASSERT_EQ(status, 0) << out;
        std::filesystem::copy(VX_SOURCE_DIR "/dist/cfg", tree_.Cfg(), std::filesystem::copy_options::recursive);
    }
    vxtest::RuntimeTree tree_;
};

TEST_F(InstalledProgram, LibrariesResolveOnlyInsideTheProgramFolder) {
    std::string program = std::filesystem::canonical(tree_.Program()).string();
    int elves = 0;
    for (const auto& entry : std::filesystem::directory_iterator(program)) {
        std::string name = entry.path().filename().string();
        if (name != "vexan" && entry.path().extension() != ".so") continue;
        ++elves;
        int status = 0;
        std::string dynamic = Shell("readelf -d " + Quote(entry.path().string()), &status);
        ASSERT_EQ(status, 0) << dynamic;
        std::istringstream lines(dynamic);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("RUNPATH") == std::string::npos && line.find("RPATH") == std::string::npos) continue;
            std::string paths = line.substr(line.find('[') + 1);
            paths = paths.substr(0, paths.find(']'));
            // Only the program folder itself: no bare '$', no path into the build.
            EXPECT_EQ(paths, "$ORIGIN") << name;
        }
    }
    EXPECT_GE(elves, 2);
}

TEST_F(InstalledProgram, StartsAndLoadsThePlatformLibraryBesideItself) {
    std::string program = std::filesystem::canonical(tree_.Program()).string();
    std::string trace = tree_.Root() + "/loader.txt";
    std::string beside = program + "/libvxplatform.so";
    // The program runs until its login form is answered: it is ended once the loader has initialised the
    // platform library (or after a generous limit), and it must still be running then.
    int status = 0;
    std::string out = Shell("cd " + Quote(program) + " && (QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                                "LD_DEBUG=libs LD_DEBUG_OUTPUT=" + Quote(trace) + " ./vexan & pid=$!; " +
                                "for i in $(seq 1200); do grep -qs " + Quote("calling init: " + beside) + " " +
                                Quote(trace) + ".* && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done; " +
                                "kill -0 $pid 2>/dev/null; alive=$?; kill $pid 2>/dev/null; wait $pid; exit $alive)",
                            &status);
    EXPECT_EQ(status, 0) << out;
    // The loader writes its trace to <name>.<pid>.
    std::string loaded;
    for (const auto& entry : std::filesystem::directory_iterator(tree_.Root())) {
        if (entry.path().filename().string().rfind("loader.txt", 0) != 0) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        loaded += text.str();
    }
    EXPECT_NE(loaded.find("calling init: " + beside), std::string::npos) << loaded.substr(0, 4000);
    EXPECT_EQ(loaded.find(std::string(VX_BUILD_DIR) + "/platform/libvxplatform.so"), std::string::npos);
}

}  // namespace

#endif  // VX_RUNTIME_TREE_TESTS
