// Random bytes as the user's ALARM.SET, read by the alarm engine against two loaded markets, saved and read back. A
// damaged file must be set aside or read within its records' bounds; what was read saves and reads back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "info/alarm_file.h"
#include "tools/fuzz/fuzz_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzztree::BuildMarkets();
    if (!ready) abort();
    const AlarmFileContents read = ParseAlarmFile(std::string(reinterpret_cast<const char*>(data), size));
    if (read.items.size() > size_t(kMaxAlarmItems)) abort();
    for (const AlarmData& item : read.items) {
        if (item.flags || !GetNameItem(item.contract)) abort();
        if (std::strlen(item.soundPath) >= sizeof item.soundPath) abort();
    }
    const AlarmFileContents again = ParseAlarmFile(BuildAlarmFile(read.switches, read.items));
    if (again.items.size() != read.items.size()) abort();
    for (size_t i = 0; i < read.items.size(); ++i) {
        if (!(again.items[i].contract == read.items[i].contract)) abort();
        for (int l = 0; l < kLimitCount; ++l) {
            const float a = read.items[i].limits[l], b = again.items[i].limits[l];
            if (std::isnan(a) != std::isnan(b) || (!std::isnan(a) && a != b)) abort();
        }
    }
    return 0;
}
