// The platform layer's hot paths: a cached profile read on a settings file of 500 keys, and the GBK conversion
// behind every measure and draw of a Chinese text.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "win32/layer.h"
#include "win32/win32.h"

namespace {

// A folder holding a 500-key settings file, the current directory while alive.
class SettingsFolder {
  public:
    SettingsFolder() {
        char pattern[] = "/tmp/vxbench-XXXXXX";
        root_ = mkdtemp(pattern) ? pattern : "/tmp";
        previous_ = std::filesystem::current_path().string();
        std::filesystem::create_directories(root_ + "/program");
        std::filesystem::create_directories(root_ + "/cfg");
        std::string text;
        for (int s = 0; s < 10; ++s) {
            text += "[Section" + std::to_string(s) + "]\r\n";
            for (int k = 0; k < 50; ++k)
                text += "Key" + std::to_string(k) + "=" + std::to_string(s * 1000 + k) + "\r\n";
        }
        std::string path = root_ + "/cfg/Setting.ini";
        if (FILE* f = fopen(path.c_str(), "wb")) {
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);
        }
        // An old file: a file changed in the last moments is compared byte for byte on every read.
        struct timespec times[2] = {{0, UTIME_OMIT}, {1500000000, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        std::filesystem::current_path(root_ + "/program");
    }
    ~SettingsFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(root_, ec);
    }

  private:
    std::string root_;
    std::string previous_;
};

void BM_CachedGetPrivateProfileInt(benchmark::State& state) {
    SettingsFolder folder;
    const char* file = "..\\cfg\\Setting.ini";
    if (GetPrivateProfileIntA("Section5", "Key25", -1, file) != 5025u) state.SkipWithError("settings not read");
    for (auto _ : state) benchmark::DoNotOptimize(GetPrivateProfileIntA("Section5", "Key25", -1, file));
}
BENCHMARK(BM_CachedGetPrivateProfileInt);

void BM_CachedGetPrivateProfileIntOtherCase(benchmark::State& state) {
    SettingsFolder folder;
    const char* file = "..\\CFG\\SETTING.INI";
    for (auto _ : state) benchmark::DoNotOptimize(GetPrivateProfileIntA("SECTION5", "KEY25", -1, file));
}
BENCHMARK(BM_CachedGetPrivateProfileIntOtherCase);

}  // namespace

// A board row's name as the quote path measures it, once per record.
void BM_GbkToUtf16ChineseName(benchmark::State& state) {
    const std::string name = "螺纹钢2601";
    for (auto _ : state) benchmark::DoNotOptimize(VxGbkToUtf16(name));
}
BENCHMARK(BM_GbkToUtf16ChineseName);

BENCHMARK_MAIN();
