// Random bytes as the drawn-line file or the reference-line file, loaded into a chart pane of a fixed mapping and
// every loaded object drawn into a bitmap: a damaged file loads fewer objects, never a crash, a hang or undefined
// arithmetic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "charts/line_files.h"
#include "charts/line_object.h"
#include "controls/dib_bitmap.h"
#include "core/color_scheme.h"
#include "marketdata/data_records.h"
#include "tools/fuzz/fuzz_tree.h"
#include "win32/wingdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static std::vector<BarRecord> bars;
    static std::vector<uint32_t> times;
    if (bars.empty()) {
        ColorScheme.colors[34] = 0x00FFFF;
        for (int i = 0; i < 60; ++i) {
            BarRecord b{};
            b.time = static_cast<uint32_t>(10 * (i + 1));
            b.close = (100 + i) * 1000;
            b.high = b.close + 5000;
            b.low = b.close - 5000;
            bars.push_back(b);
            times.push_back(b.time);
        }
    }
    const bool refLines = data[0] & 1;
    const std::string path = fuzztree::Root() + (refLines ? "/RefLine.dat" : "/linerec.dat");
    std::string file;
    // Mode 2 puts a sound magic and count in front, so that the bytes reach the records.
    if (data[0] & 2) {
        file = refLines ? "PSR1" : "PSL6";
        const uint32_t count = static_cast<uint32_t>(size);
        file.append(reinterpret_cast<const char*>(&count), 4);
    }
    file.append(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzztree::WriteBytes(path, file);

    if (refLines) {
        RefLineSet set;
        LoadRefLines(path, "SHFE", "cu2501", &set);
        if (set.count < 0 || set.count > 16) abort();
        return 0;
    }
    const RECT plot{60, 20, 700, 420};
    LinePane panes[2] = {{"KLINE", {}}, {"MACD", {}}};
    for (int p = 0; p < 2; ++p)
        panes[p].context.Init(p, STKPTR(0, 255, 0), times.data(), static_cast<int32_t>(times.size()), bars.data(),
                              static_cast<uint32_t>(bars.size()), 10, 50, &plot, 80, 180, 9, 3);
    TLine* table[kMaxChartLines] = {};
    const int n = LoadChartLines(path, LineChartKey{"SHFE", "cu2501", 8}, panes, 2, table, kMaxChartLines);
    HDC dc = CreateCompatibleDC(nullptr);
    EDibBitmap dib;
    dib.Create(dc, 760, 440);
    HGDIOBJ previous = dib.Select(dc);
    for (int i = 0; i < n; ++i) {
        table[i]->RecalcAndDraw(dc, true);
        const POINT probe{table[i]->anchors[0].x, table[i]->anchors[0].y};
        table[i]->HitTest(&probe);
        delete table[i];
    }
    dib.Deselect(previous);
    DeleteDC(dc);
    return 0;
}
