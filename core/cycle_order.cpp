// Chart period order from and to the settings.
#include "core/cycle_order.h"

#include <cstring>
#include <string>

#include "core/config_manager.h"
#include "core/gui_thread.h"

const char* const kCycleOrderDefault = "0T,11,13,15,115,130,160,1120,1240,0Y,1D,1W,1M,1S,0X";

uint8_t CycleOrderIds[kChartPeriodCount];
bool CycleOrderShown[kChartPeriodCount];

namespace {

// The period code of each chart period id.
const char* const kPeriodCodes[kChartPeriodCount] = {"T", "1", "3", "Y", "5", "15",  "30", "60",
                                                     "D", "W", "M", "S", "X", "120", "240"};

// The id whose code starts at text and is followed by a comma or the end; -1 when none.
int MatchCode(const char* text) {
    for (int id = 0; id < kChartPeriodCount; ++id) {
        size_t n = strlen(kPeriodCodes[id]);
        if (strncmp(text, kPeriodCodes[id], n) == 0 && (text[n] == ',' || text[n] == '\0')) return id;
    }
    return -1;
}

}  // namespace

void LoadCycleOrder() {
    AssertGuiThread();
    // Room for one more NUL after the text's own, so a look one character past the end is safe.
    char text[66] = {};
    ConfigureMgr::Instance()->CopyToBuffer(
        text, 64, ConfigureMgr::Instance()->GetString(CFG_SETTING, "Parameter", "CycleOrder", kCycleOrderDefault));
    size_t length = strlen(text);
    size_t p = 0;
    int n = 0;
    while (p < length && text[p] != '\0' && n < kChartPeriodCount) {
        CycleOrderShown[n] = text[p] != '0';
        int id = MatchCode(text + p + 1);
        if (id < 0) {
            p += 2;
            continue;
        }
        CycleOrderIds[n++] = static_cast<uint8_t>(id);
        p += 2 + strlen(kPeriodCodes[id]);
        if (n > 1 && memchr(CycleOrderIds, id, n - 1)) --n;
    }
    for (int id = 0; id < kChartPeriodCount && n < kChartPeriodCount; ++id) {
        if (memchr(CycleOrderIds, id, n)) continue;
        CycleOrderIds[n] = static_cast<uint8_t>(id);
        CycleOrderShown[n] = false;
        ++n;
    }
}

void SaveCycleOrder() {
    std::string text;
    for (int i = 0; i < kChartPeriodCount; ++i) {
        if (CycleOrderIds[i] >= kChartPeriodCount) continue;
        text += CycleOrderShown[i] ? '1' : '0';
        text += kPeriodCodes[CycleOrderIds[i]];
        text += ',';
    }
    if (!text.empty()) text.pop_back();
    ConfigureMgr::Instance()->WriteString(CFG_SETTING, "Parameter", "CycleOrder", text);
}
