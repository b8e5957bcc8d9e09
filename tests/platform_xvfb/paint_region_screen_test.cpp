// Painting a window's update region onto the display: a region of rows far apart (a quote feed's changed rows)
// reaches the screen whole, on the GUI thread alone, without waking the toolkit's paint helper threads.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/screen_grab.h"
#include "win32/win32.h"

namespace {

// The toolkit's helper threads of this process: thread id to the times it has been switched in.
std::map<std::string, long> PaintHelperThreads() {
    std::map<std::string, long> out;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return out;
    while (dirent* e = readdir(tasks)) {
        const std::string tid = e->d_name;
        // Leaves out the "." and ".." entries; the remaining names are the thread ids.
        if (tid[0] == '.') continue;
        std::string comm;
        std::getline(std::ifstream("/proc/self/task/" + tid + "/comm"), comm);
        // A thread that ended since the directory was read leaves comm empty and is passed over
        // here. The name is exactly 15 characters, the most the kernel keeps for a thread, so it
        // can be compared whole.
        if (comm != "Thread (pooled)") continue;
        long switches = 0;
        std::ifstream status("/proc/self/task/" + tid + "/status");
        // Both counters are summed, so a helper that woke and went back to sleep between two
        // readings shows a higher number whichever way it left the processor.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::stol(line.substr(line.find(':') + 1));
        out[tid] = switches;
    }
    closedir(tasks);
    return out;
}

}  // namespace

// The window is first shown blue, then fill turns red and only two bands are invalidated. OnPaint
// always fills the whole client area, so the rows between stay blue only if the paint is clipped
// to the update region.
TEST(PaintRegionOnDisplay, RowsFarApartReachTheScreenWithoutWakingHelperThreads) {
    constexpr int kLeft = 1400, kTop = 300, kWidth = 200, kHeight = 400;
    TColor fill = clBlue;
    TForm* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(kLeft, kTop, kWidth, kHeight);
    form->OnPaint = [form, &fill](TObject*) {
        form->Canvas->Brush->Color = fill;
        form->Canvas->FillRect(TRect(0, 0, kWidth, kHeight));
    };
    form->Show();
    std::vector<COLORREF> screen;
    auto shows = [&](int x, int y, COLORREF c) {
        return VclGrabScreen(kLeft, kTop, kWidth, kHeight, screen) && screen[size_t(y * kWidth + x)] == c;
    };
    // A COLORREF is 0x00BBGGRR, so 0xFF0000 is blue and 0x0000FF is red.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shows(50, 350, 0xFF0000u); }));

    // Read after the first paint is on the display, so helpers started by showing the window count
    // as already there.
    const std::map<std::string, long> before = PaintHelperThreads();
    fill = clRed;
    // The bottom edge of a RECT is exclusive: the bands are rows 0-99 and 300-399, with 100-299
    // untouched.
    const RECT top{0, 0, kWidth, 100}, bottom{0, 300, kWidth, kHeight};
    InvalidateRect(form->GetHandle(), &top, FALSE);
    InvalidateRect(form->GetHandle(), &bottom, FALSE);
    // Each call of shows grabs the window anew into screen, so the checks below read the last grab
    // made here.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return shows(50, 50, 0x0000FFu) && shows(50, 350, 0x0000FFu); }));
    // Row 99 is the last of the top band, and row 300 below is the first of the bottom one.
    EXPECT_EQ(screen[size_t(99 * kWidth + 10)], 0x0000FFu);
    EXPECT_EQ(screen[size_t(200 * kWidth + 50)], 0xFF0000u) << "the rows between were left alone";
    EXPECT_EQ(screen[size_t(300 * kWidth + 190)], 0x0000FFu);

    const std::map<std::string, long> after = PaintHelperThreads();
    for (const auto& [tid, switches] : after) {
        const auto was = before.find(tid);
        if (was == before.end()) {
            ADD_FAILURE() << "helper thread " << tid << " started for the paint";
        } else {
            EXPECT_EQ(switches, was->second) << "helper thread " << tid << " woken";
        }
    }
    delete form;
}
