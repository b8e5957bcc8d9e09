// TTechForm: the tips of a resting pointer: the ex-rights events near the bar in the strip above pane 0's bottom,
// else the drawn line under the pointer with the price there; and what the pointer leaving the chart takes away.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/minute_step.h"
#include "charts/chart_services.h"
#include "charts/line_object.h"
#include "charts/tech_form.h"
#include "charts/tech_period.h"
#include "formula/index_scale.h"

namespace {

// Tip names of the drawn-line kinds 1 to 27; 18 and 19 have none.
const char* const kLineTipNames[27] = {
    "两点直线", "两点线段", "平行线",         "正弦线", "黄金分割线", "百分比线",   "圆弧",
    "股票箱",   "甘氏线",   "费波拉契周期线", "周期线", "速阻线",     "线性回归带", "线性回归通道",
    "文字",     "上箭头",   "下箭头",         "",       "",           "右下箭头",   "左下箭头",
    "右上箭头", "左上箭头", "横线",           "竖线",   "上45度",     "下45度"};

// Midnight opening the calendar day after the given time, whatever hour that time carried.
uint32_t NextDateOf(uint32_t time) {
    PackedDateTime t = PackedDateTime::FromValue(time);
    t.hour = 0;
    t.minute = 0;
    NextDay(t);
    return t.Value();
}

}  // namespace

// True when FormatExRightsText wrote a tip to the buffer. The strip is y from bottom - 8 to bottom
// - 3 of pane 0; elsewhere OnMouseHover goes on to LineTipText.
bool TTechForm::ExRightsTipText(int x, int y, char* buffer, size_t size) const {
    const RECT& pane = paneRects[0];
    if (!timeAxis || axisCount == 0 || barCount == 0 || !(pane.bottom - 9 < y && y <= pane.bottom - 3)) return false;
    const BarStrip strip = Strip();
    const int slot = strip.SlotAt(x);
    if (slot < 0) return false;
    const double pitch = strip.Pitch();
    // Bars narrower than the pointer's aim are searched 3 pixels to either side: a pitch of 0.5
    // reaches 6 bars each way, a pitch of 5 none.
    const int reach = pitch > 0 ? static_cast<int>(3 / pitch) : 0;
    const int first = std::max(slot - reach, 0);
    const int last = std::min<int>(slot + reach, static_cast<int>(std::min(barCount, axisCount)) - 1);
    if (last < first) return false;
    const bool days = IsDayPeriod(static_cast<int8_t>(attr.period));
    uint32_t from = timeAxis[0];
    // The range opens just after the bar before, not at the first bar's own time, so an event
    // dated between two bars counts for the later one: with day bars on Friday and Monday,
    // Saturday's event shows at Monday.
    if (first > 0) from = days ? NextDateOf(timeAxis[first - 1]) : NextMinuteValue(timeAxis[first - 1]);
    uint32_t to = timeAxis[last];
    // A day bar stands for its whole date, so the range runs to 23:59.
    if (days) {
        PackedDateTime t = PackedDateTime::FromValue(to);
        t.hour = 23;
        t.minute = 59;
        to = t.Value();
    }
    return FormatExRightsText(weights.records, weights.count, nameEntry, buffer, size, from, to);
}

// Takes the first line in array order that the pointer hits; HitTest gives -1 for a miss. A hit on
// a kind outside 1 to 27 ends the search without a tip.
bool TTechForm::LineTipText(int x, int y, char* buffer, size_t size) {
    if (lineEditState != 0) return false;
    const POINT point{x, y};
    for (uint32_t i = 0; i < lineCount; ++i) {
        TLine* line = lines[i];
        if (!line || line->HitTest(&point) == -1) continue;
        if (line->toolKind < 1 || line->toolKind > 27) return false;
        // The price is read on the line's own pane: a line in a sub pane has that pane's scale, not the price pane's.
        const int at = std::clamp<int>(line->context.paneIndex, 0, std::max(PaneCount(), 1) - 1);
        const RECT& pane = paneRects[at];
        const double min = paneRanges[at][0], max = paneRanges[at][1];
        const double height = pane.bottom - pane.top - 20;
        // The minimum sits 3 pixels above the pane's bottom. With bottom 220, top 0 and a range of
        // 100 to 200, a unit is 2 pixels, so y 117 reads (220 - 117 - 3) / 2 + 100 = 150. A flat
        // range or a pane too low to scale gives the minimum instead of a division by zero.
        const double price = max > min && height > 0 ? min + (pane.bottom - y - 3) / (height / (max - min)) : min;
        const int decimals = std::clamp(GetDecimalDigits(max), 0, 4);
        char format[48];
        // The format is itself formatted: for 2 decimals the doubled signs leave %s and %.2f for
        // the second call.
        snprintf(format, sizeof format, "%%s（点击右键修改属性）\r\n%%.%if", decimals);
        snprintf(buffer, size, format, kLineTipNames[line->toolKind - 1], price);
        return true;
    }
    return false;
}

void TTechForm::OnMouseHover(int x, int y) {
    if (!hoverArmed) return;
    // One hover answers one arming; until hoverArmed is set again, further calls do nothing.
    hoverArmed = false;
    char text[1024];
    bool shown = false;
    if (axisCount > 0 && Strip().SlotAt(x) >= 0)
        shown = ExRightsTipText(x, y, text, sizeof text) || LineTipText(x, y, text, sizeof text);
    ChartServices* services = GetChartServices();
    if (shown) {
        POINT screen{x, y + 21};
        if (HandleAllocated()) ::ClientToScreen(GetHandle(), &screen);
        if (services) services->ShowToolTip(screen.x, screen.y, text);
        // An x of -1 in tipAnchor means no tip is up; both the next hover and the pointer's
        // leaving read it to know whether there is one to hide.
        tipAnchor = POINT{x, y};
        return;
    }
    if (tipAnchor.x != -1) {
        if (services) services->HideToolTip();
        tipAnchor = POINT{-1, -1};
    }
}

void TTechForm::OnMouseLeave() {
    if (!mouseTracking) return;
    cursorKind = 0;
    if (tipAnchor.x != -1) {
        tipAnchor = POINT{-1, -1};
        if (ChartServices* services = GetChartServices()) services->HideToolTip();
    }
    mouseTracking = false;
    hoverArmed = false;
    mousePoint = POINT{-1, -1};
    DrawAxisTags(true, nullptr);
    if (crosshairOn) {
        // crosshairPoint still holds the old place during this call and is cleared only after it.
        DrawCrosshairLines(nullptr);
        crosshairPoint = POINT{-1, -1};
    }
}
