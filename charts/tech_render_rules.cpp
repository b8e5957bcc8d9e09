// The candlestick chart's picture rules that need no window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/minute_step.h"
#include "charts/tech_exrights.h"
#include "charts/tech_period.h"
#include "charts/tech_render.h"
#include "core/packed_date_time.h"
#include "formula/index_calc.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "vcl/sysutils.h"

namespace {

// A period's code is its position here, so the order must follow the period constants and the list
// must fill all kPeriodCount entries; an omitted one would be a null pointer, which
// ChartPeriodText can't turn into a string.
const char* const kPeriodNames[kPeriodCount] = {"即时", "1分",  "3分",  "任意分", "5分",    "15分",  "30分", "60分",
                                                "日线", "周线", "月线", "季线",   "任意天", "120分", "240分"};

uint32_t DayStart(uint32_t time) {
    PackedDateTime t = PackedDateTime::FromValue(time);
    t.hour = 0;
    t.minute = 0;
    return t.Value();
}

// The middle of "X_P_..." when it names a parameter: its index, else -1; prefix gets the part before it.
int UnderscoredParam(const CVxIndex* index, const char* name, std::string* prefix) {
    // Only the first two underscores count: "MA_N_X" gives the middle "N" and, when the index has
    // a parameter of that name, the prefix "MA".
    const char* first = strchr(name, '_');
    if (!first) return -1;
    const char* second = strchr(first + 1, '_');
    if (!second || second == first + 1) return -1;
    const std::string middle(first + 1, second);
    for (uint32_t i = 0; i < index->paramCount && i < 16; ++i) {
        if (SameIndexName(middle.c_str(), index->params[i].name)) {
            if (prefix) prefix->assign(name, first);
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

std::string ChartPeriodText(int code, int n) {
    if (code == kPeriodAnyMinutes) return Format("%d分", n).Str();
    if (code == kPeriodAnyDays) return Format("%d天", n).Str();
    // A code outside the table gives an empty text rather than an out-of-range read.
    return code >= 0 && code < kPeriodCount ? kPeriodNames[code] : "";
}

std::string ChartTitleText(const char* contractText, const std::string& periodText, int exRightsMode) {
    if (exRightsMode == 1 || exRightsMode == 2)
        return Format("%s<%s %s>", contractText, periodText.c_str(), exRightsMode == 1 ? "前复权" : "后复权").Str();
    return Format("%s<%s>", contractText, periodText.c_str()).Str();
}

// At height 200 the minimums win over the shares: 7 px exceeds 4 px and 14 px exceeds 6 px, so the
// room is 0.035 and 0.07. A height of zero or less skips the minimums, which would divide by it.
PaneHeadroom PaneHeadroomOf(int height, bool inverted) {
    PaneHeadroom room{inverted ? 0.03 : 0.02, inverted ? 0.02 : 0.03};
    const double top = inverted ? 14 : 7, bottom = inverted ? 7 : 14;
    if (height > 0) {
        if (top > height * room.top) room.top = top / height;
        if (bottom > height * room.bottom) room.bottom = bottom / height;
    }
    // Keeps the divisor in ExpandRange above zero. At height 20 the shares would be 0.35 and 0.7,
    // together 1.05, so no headroom is kept.
    if (room.top + room.bottom >= 1) room = PaneHeadroom{};
    return room;
}

void ExpandRange(double& min, double& max, const PaneHeadroom& room) {
    // The data must fill what the headroom leaves, so the full range is found by division, before
    // either bound moves. With 0 to 95 and shares 0.02 and 0.03, r is 100 and the range becomes -3
    // to 97. Equal bounds stay equal.
    const double r = (max - min) / (1 - room.top - room.bottom);
    max += room.top * r;
    min -= room.bottom * r;
}

std::vector<AxisLabel> LayoutTimeLabels(const BarStrip& strip, const uint32_t* times, uint32_t count, uint32_t capacity,
                                        bool dayPeriod, int barLeft, int barRight,
                                        const std::function<int(const char*)>& textWidth) {
    std::vector<AxisLabel> labels;
    const uint32_t first = strip.FirstVisible();
    if (!times || first >= count) return labels;
    // The sum is taken in 64 bits so that a large capacity can't wrap around and cut the range
    // short.
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(count, uint64_t{first} + capacity));
    auto keyOf = [&](PackedDateTime t) { return dayPeriod ? t.year * 100u + t.month : t.month * 100u + t.day; };
    uint32_t previousKey = keyOf(PackedDateTime::FromValue(times[first]));
    // The far-left start lets the first label pass the spacing test, and a major of -1 matches no
    // month or year, so that label is written in full.
    int lastX = -65535, lastWidth = 0;
    int lastMajor = -1;
    for (uint32_t k = first + 1; k < end; ++k) {
        const PackedDateTime t = PackedDateTime::FromValue(times[k]);
        const uint32_t key = keyOf(t);
        if (key == previousKey) continue;
        // Moves on even if the label is then dropped, so a day or month is tried only at its first
        // bar and never labelled from its middle.
        previousKey = key;
        const int major = static_cast<int>(dayPeriod ? t.year : t.month);
        std::string text;
        // Compares with the last label placed, not the last one tried: if "0301" found no room,
        // the next day still shows its month.
        if (major == lastMajor)
            text = Format("%02u", static_cast<unsigned>(dayPeriod ? t.month : t.day)).Str();
        else if (dayPeriod)
            text = Format("%u%02u", static_cast<unsigned>(t.year), static_cast<unsigned>(t.month)).Str();
        else
            text = Format("%02u%02u", static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)).Str();
        const int width = textWidth(text.c_str());
        const int centre = strip.SlotCentre(k);
        int x = centre - width / 2;
        if (x < barLeft + 2) x = barLeft + 2;
        // The gap runs from the last label's left edge to this slot's centre. After a label 80
        // wide at x 100, the centre must lie beyond 190; after one 40 wide, beyond 170.
        if (centre - lastX > std::max(70, lastWidth + 10) && x + width < barRight) {
            labels.push_back({x, text});
            lastMajor = major;
            lastX = x;
            lastWidth = width;
        }
    }
    return labels;
}

void ExRightsInterval(const uint32_t* times, uint32_t slot, bool dayPeriod, uint32_t* from, uint32_t* to) {
    if (dayPeriod) {
        if (slot == 0) {
            *from = DayStart(times[0]);
        } else {
            // The previous slot already answers for its own day up to 23:59, so this one starts
            // the day after. Days without a bar, such as a weekend, thus fall to the next slot.
            PackedDateTime after = PackedDateTime::FromValue(DayStart(times[slot - 1]));
            NextDay(after);
            *from = after.Value();
        }
        PackedDateTime end = PackedDateTime::FromValue(times[slot]);
        end.hour = 23;
        end.minute = 59;
        *to = end.Value();
        return;
    }
    *from = slot == 0 ? times[0] : NextMinuteValue(times[slot - 1]);
    *to = times[slot];
}

std::vector<uint32_t> ExRightsSlots(const uint32_t* times, uint32_t count, uint32_t first, uint32_t capacity,
                                    bool dayPeriod, const WeightRecord* records, uint32_t recordCount) {
    std::vector<uint32_t> slots;
    if (!times || !records || recordCount == 0) return slots;
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(count, uint64_t{first} + capacity));
    // The first visible slot also looks at the time before it, so an event in a gap at the left
    // edge is still marked.
    for (uint32_t k = first; k < end; ++k) {
        uint32_t from = 0, to = 0;
        ExRightsInterval(times, k, dayPeriod, &from, &to);
        if (HasExRightsInRange(records, recordCount, from, to)) slots.push_back(k);
    }
    return slots;
}

std::string IndexTitleText(const CVxIndex* index) {
    std::string title = index->name;
    const uint32_t n = std::min<uint32_t>(index->paramCount, 16);
    if (n == 0) return title;
    title += "(";
    for (uint32_t i = 0; i < n; ++i) title += Format("%.0f,", index->params[i].value).Str();
    // Turns the last comma into the bracket: "MA(5,10," becomes "MA(5,10)". Without parameters it
    // would overwrite the opening bracket, hence the early return.
    title.back() = ')';
    return title;
}

bool LegendLineKind(uint8_t kind) {
    // Leaves kinds 0 to 3 and 8 to 11.
    return kind != 4 && kind != 5 && kind != 6 && kind != 7 && kind < 12;
}

void AssignChainLineColors(CVxIndex* head) {
    uint32_t next = 3;
    for (CVxIndex* index = head; index; index = index->next) next = AssignLineColors(index, next);
}

bool TitleHiddenByOutputs(const CVxIndex* index) {
    for (CVxIndexVariable* v = index->variables; v; v = v->next)
        if (LegendLineKind(v->lineKind) && UnderscoredParam(index, v->name, nullptr) >= 0) return true;
    return false;
}

std::string OutputLegendName(const CVxIndex* index, const char* outputName) {
    std::string prefix;
    const int param = UnderscoredParam(index, outputName, &prefix);
    if (param < 0) return outputName;
    // "MA_N_" with N at 5 becomes "MA5". The added 0.1 lifts a half such as 2.5 to 3, where "%.0f"
    // alone may round to the even 2.
    return prefix + Format("%.0f", index->params[param].value + 0.1).Str();
}

std::string AmountText(double amount) {
    // The largest unit is tried first; 123456789 reads "1.23亿". Negative amounts, whatever their
    // size, reach the plain format at the end.
    if (amount >= 1e12) return Format("%.2f万亿", amount * 1e-12).Str();
    if (amount >= 1e8) return Format("%.2f亿", amount * 1e-8).Str();
    if (amount >= 1e4) return Format("%.2f万", amount * 1e-4).Str();
    return Format("%8.2f", amount).Str();
}

std::string TimeTagText(uint32_t displayTime, int period) {
    const PackedDateTime t = PackedDateTime::FromValue(displayTime);
    if (IsMinutePeriod(period))
        return Format("%02u-%02u %02u:%02u", unsigned(t.month), unsigned(t.day), unsigned(t.hour), unsigned(t.minute))
            .Str();
    static const char* const kWeekdays[7] = {"日", "一", "二", "三", "四", "五", "六"};
    const int weekday = PackedDateTime::DayOfWeek(t);
    // A weekday outside 0 to 6 falls back to the first name, which keeps the lookup inside the
    // table.
    return Format("%u-%02u-%02u(%s)", unsigned(t.year), unsigned(t.month), unsigned(t.day),
                  kWeekdays[weekday >= 0 && weekday < 7 ? weekday : 0])
        .Str();
}
