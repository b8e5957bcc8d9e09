// Random bytes as a contract's history-trend file, read as a past day of the trend chart: the day is loaded,
// completed and made per minute, then laid out beside the current day over one common scale. A damaged file gives
// an empty day or a day of whatever numbers it holds, never a crash, a hang or undefined arithmetic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "charts/history_day.h"
#include "charts/multi_trend.h"
#include "tools/fuzz/fuzz_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzztree::BuildMarkets();
    if (!ready) abort();
    if (size == 0) return 0;
    const DateTimeParts day(2024, 3, 11);
    const STKPTR contract(0, 0, static_cast<uint16_t>(data[0] % 2 ? 0 : 1));
    // Mode 1 puts a sound count and the day's header in front, so that the bytes reach the points.
    std::string file;
    if (data[0] & 2) {
        const uint32_t points = 361;
        file.append(reinterpret_cast<const char*>(&points), 4);
        TrendFileHeader header{};
        header.clock = day;
        file.append(reinterpret_cast<const char*>(&header), sizeof header);
    }
    file.append(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = fuzztree::Root() + "/vexa/data/f/htrend/" + (contract.index ? "c1" : "c0") + ".ot4";
    std::filesystem::create_directories(fuzztree::Root() + "/vexa/data/f/htrend");
    fuzztree::WriteBytes(path, file);

    CMultiTrend trend;
    trend.SetCurrentDay(nullptr, 0, contract);
    if (trend.AddHistoryDay(nullptr, 0, contract)) {
        _TickData* past = trend.GetDay(0);
        past->date = day;
        LoadHistoryDay(*past, contract, 0);
        trend.SetRect({0, 0, 1200, 600});
        trend.Layout(contract, 0, 60, 50, 8, 40, 16);
        trend.KeepLastDay();
    }
    std::remove(path.c_str());
    return 0;
}
