// Fuzz target: random bytes as a picture file of a drawing statement (cfg\Bmp or cfg\Icon), read through the
// bitmap reader behind LoadImage and, when it loads, copied opaque and transparent into a chart bitmap. Any bytes
// load or are refused; none crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "controls/dib_bitmap.h"
#include "formula/statement_pictures.h"
#include "tools/fuzz/fuzz_tree.h"
#include "win32/wingdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        std::error_code error;
        std::filesystem::create_directories(fuzztree::Root() + "/vexa/cfg/Bmp", error);
        return !error;
    }();
    if (!ready) abort();
    fuzztree::WriteBytes(fuzztree::Root() + "/vexa/cfg/Bmp/FUZZ.bmp", data, size);
    char path[300];
    if (!StatementPicturePath("FUZZ", path, sizeof path)) abort();
    HBITMAP picture = LoadStatementPicture(path);
    if (!picture) return 0;
    BITMAP shape{};
    GetObjectA(picture, sizeof shape, &shape);
    if (shape.bmWidth <= 0 || shape.bmHeight <= 0) abort();
    HDC dc = CreateCompatibleDC(nullptr);
    EDibBitmap chart;
    chart.Create(dc, 64, 64);
    HGDIOBJ previousChart = chart.Select(dc);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, picture);
    BitBlt(dc, 3, 3, 40, 40, memory, 0, 0, SRCCOPY);
    TransparentBlt(dc, 10, 10, 40, 40, memory, 1, 1, 40, 40, 0xFF00FF);
    SelectObject(memory, previous);
    DeleteDC(memory);
    chart.Deselect(previousChart);
    DeleteDC(dc);
    DeleteObject(picture);
    return 0;
}
