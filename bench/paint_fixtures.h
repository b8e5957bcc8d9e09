#pragma once
// What the painting benchmarks paint on: a memory DC with a bitmap of its own, and a borderless dialog form in the
// dialogs' font that owns the controls measured.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "vcl/form.h"
#include "win32/vxgui.h"
#include "win32/win32.h"

namespace bench {

struct MemDc {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    MemDc(int w, int h) : bitmap(CreateCompatibleBitmap(dc, w, h)), old(SelectObject(dc, bitmap)) {}
    ~MemDc() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemDc(const MemDc&) = delete;
    MemDc& operator=(const MemDc&) = delete;
};

inline TForm* DialogForm(int width, int height) {
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(0, 0, width, height);
    form->Font->Name = "宋体";
    form->Font->Height = -12;
    return form;
}

// The paints a window ran over a benchmark's loop, per iteration, as its "paints" counter; an error when an
// iteration painted nothing, so a loop that only marks its window does not pass for one that paints it.
inline void ReportPaints(benchmark::State& state, HWND window, uint64_t before) {
    const uint64_t paints = VxPaintCount(window) - before;
    state.counters["paints"] = benchmark::Counter(static_cast<double>(paints), benchmark::Counter::kAvgIterations);
    if (paints < static_cast<uint64_t>(state.iterations())) state.SkipWithError("a loop's turn painted nothing");
}

}  // namespace bench
