// The main frame from its component table to the shown frame: the 564 components built and placed, the handlers
// bound, the skin loaded, the creation steps up to the login (answered at once), the steps the frame runs after it,
// and the first show with its pending paints. A runtime tree with the shipped settings and skins.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "analytics/data_center.h"
#include "bench/application_main.h"
#include "bench/login_form_pass.h"
#include "core/user_path.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "net/esock_wnd.h"
#include "vcl/application.h"
#include "tests/shared/test_frame.h"

namespace {

namespace fs = std::filesystem;

// The runtime tree: the user folder, the program folder with the skins (the current directory), the shipped cfg.
class FrameTree {
  public:
    FrameTree() {
        char pattern[] = "/tmp/vxframe-XXXXXX";
        if (const char* made = mkdtemp(pattern)) root_ = made;
        if (root_.empty()) return;
        std::error_code ec;
        fs::create_directories(root_ / "VexaUser", ec);
        fs::create_directories(root_ / "vexa/program", ec);
        fs::create_directories(root_ / "vexa/data", ec);
        fs::copy(VX_PROJECT_ROOT "/dist/cfg", root_ / "vexa/cfg", fs::copy_options::recursive, ec);
        fs::copy(VX_GENERATED_SKINS, root_ / "vexa/program/skin", fs::copy_options::recursive, ec);
        made_ = !ec;
        previous_ = fs::current_path();
        fs::current_path(root_ / "vexa/program");
        snprintf(savedUser_, sizeof savedUser_, "%s", UserPath);
        snprintf(UserPath, sizeof UserPath, "%s/VexaUser/", root_.c_str());
    }
    ~FrameTree() {
        if (root_.empty()) return;
        snprintf(UserPath, sizeof UserPath, "%s", savedUser_);
        std::error_code ec;
        fs::current_path(previous_, ec);
        fs::remove_all(root_, ec);
    }
    FrameTree(const FrameTree&) = delete;
    FrameTree& operator=(const FrameTree&) = delete;
    bool Made() const { return made_; }

  private:
    fs::path root_, previous_;
    bool made_ = false;
    char savedUser_[sizeof UserPath] = {};
};

void CloseFrame(TMFrame* frame) {
    CloseTestFrame(frame, false);
    ESockWnd::DeleteShared();
    DataCenter::FreeInstance();
}

void BM_TableToShownFrame(benchmark::State& state) {
    FrameTree tree;
    if (!tree.Made()) return state.SkipWithError("runtime tree not made");
    bench::PassLoginForm();
    // The first frame loads what stays loaded for the process (fonts, the indicator store's files).
    CloseFrame(new TMFrame(nullptr));
    for (auto _ : state) {
        auto* frame = new TMFrame(nullptr);
        frame->Show();
        Application->ProcessMessages();
        benchmark::DoNotOptimize(frame->Visible);
        state.PauseTiming();
        if (!frame->CreatedPastLogin || !frame->Visible) state.SkipWithError("the frame did not show");
        CloseFrame(frame);
        state.ResumeTiming();
    }
    bench::StopAnsweringForms();
}
BENCHMARK(BM_TableToShownFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
