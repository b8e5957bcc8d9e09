// TTechForm: its drawn lines: loaded from and saved to the line file with the bar series, their pane mappings, and
// deleting all of them or a pane's.
#include <cstring>

#include "charts/line_files.h"
#include "charts/line_object.h"
#include "charts/tech_form.h"
#include "formula/index_record.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"

namespace {

// Gives an empty string rather than null for an unknown market, so the key and file calls below
// still get a readable string.
const char* MarketFolderOf(const STKPTR& contract) {
    const TMarketData* market = GetMarket(contract.market);
    return market ? market->info.folder : "";
}

}  // namespace

LineChartKey TTechForm::LineKey() const {
    return LineChartKey{MarketFolderOf(attr.contract.Get()), nameEntry ? nameEntry->code : "",
                        static_cast<int8_t>(attr.period)};
}

// Gives a line the geometry and data of its pane. A pane number outside 0 to kMaxChartPanes - 1
// falls back to pane 0, which keeps the array reads below in bounds.
void TTechForm::InitLineContext(CLineContext& context, int pane) const {
    if (pane < 0 || pane >= kMaxChartPanes) pane = 0;
    const BarStrip strip = Strip();
    const ZoomStep step = ZoomStepOf(zoomLevel);
    const RECT& p = paneRects[pane];
    // Space is taken off only when the axis is on the right and not hidden: with p.right 800 and
    // axisWidth 60 the drawing area ends at 740, otherwise at 800.
    const int right = (attr.property & kPropertyValueAxisRight) && !(attr.property & kPropertyNoValueAxis)
                          ? p.right - axisWidth
                          : p.right;
    const RECT area{p.left + strip.AxisOffset(), p.top + kPaneLegendRow, right, p.bottom - kPaneBottomInset};
    context.Init(pane, attr.contract.Get(), timeAxis, static_cast<int32_t>(axisCount), bars, bars ? barCount : 0,
                 static_cast<int32_t>(strip.FirstVisible()), strip.VisibleCount(), &area, paneRanges[pane][0],
                 paneRanges[pane][1], step.width, step.gap);
}

void TTechForm::UpdateLineContexts() {
    for (uint32_t i = 0; i < lineCount; ++i)
        if (lines[i]) InitLineContext(lines[i]->context, lines[i]->context.paneIndex);
}

void TTechForm::ClearLines() {
    // Walks the whole array, not just lineCount entries, and nulls each slot so that a second call
    // deletes nothing twice.
    for (TLine*& line : lines) {
        delete line;
        line = nullptr;
    }
    lineCount = 0;
    currentLine = 0;
}

void TTechForm::LoadLines() {
    // Clearing comes before the nameEntry test, so a chart without an instrument ends up with no
    // lines instead of keeping the previous ones.
    ClearLines();
    if (!nameEntry) return;
    LinePane shown[kMaxChartPanes];
    const int count = PaneCount();
    for (int i = 0; i < count; ++i) {
        shown[i].indicatorName = attr.graphNames[i];
        InitLineContext(shown[i].context, i);
    }
    const int loaded = LoadChartLines(LineFilePath(), LineKey(), shown, count, lines, kMaxChartLines);
    // A zero or negative result counts as no lines. currentLine then equals lineCount, one past
    // the last stored line.
    lineCount = loaded > 0 ? static_cast<uint32_t>(loaded) : 0;
    currentLine = lineCount;
}

bool TTechForm::SaveLines() {
    if (!nameEntry) return false;
    const char* names[kMaxChartPanes];
    for (int i = 0; i < kMaxChartPanes; ++i) names[i] = attr.graphNames[i];
    return SaveChartLines(LineFilePath(), LineKey(), names, PaneCount(), lines, static_cast<int>(lineCount));
}

void TTechForm::DeleteAllLines() {
    // The save must follow the clearing: it writes the empty set, without which the next LoadLines
    // would bring the lines back.
    ClearLines();
    SaveLines();
    RedrawChart(true);
}

void TTechForm::SetLuoliPanel(bool shown) {
    luoliOn = shown;
    RedrawChart(true);
}

void TTechForm::SetLineToolsChecked(bool checked) {
    if (NLine) NLine->Checked = checked;
}

void TTechForm::DeletePaneLines(int pane) {
    // The table closes up in order, so the remaining lines keep their drawing and hit-test order.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < lineCount; ++i) {
        TLine* line = lines[i];
        // The slot is emptied before the line is stored again at kept. With A, B, C and only B in
        // the pane, the result is A, C, null and a count of 2.
        lines[i] = nullptr;
        if (line && line->context.paneIndex == pane) {
            delete line;
            continue;
        }
        lines[kept++] = line;
    }
    lineCount = kept;
    currentLine = kept;
}

void TTechForm::LoadRefLines() {
    if (!panes[0]) return;
    // Reset before reading, so a missing instrument or a failed read leaves no reference lines.
    panes[0]->refLineCount = 0;
    RefLineSet set;
    if (!nameEntry || !::LoadRefLines(RefLineFilePath(), MarketFolderOf(attr.contract.Get()), nameEntry->code, &set))
        return;
    for (int i = 0; i < set.count && i < 16; ++i) panes[0]->AddRefLine(set.values[i], set.attributes[i]);
}

bool TTechForm::SaveRefLines() {
    if (!panes[0] || !nameEntry) return false;
    RefLineSet set;
    // At most 16 lines are saved, the same limit LoadRefLines applies when reading.
    for (uint32_t i = 0; i < panes[0]->refLineCount && i < 16; ++i) {
        set.values[set.count] = panes[0]->refLines[i].value;
        set.attributes[set.count] = static_cast<uint8_t>(panes[0]->refLines[i].decimals);
        ++set.count;
    }
    return ::SaveRefLines(RefLineFilePath(), MarketFolderOf(attr.contract.Get()), nameEntry->code, set);
}
