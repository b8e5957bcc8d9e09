// The candlestick charts' process-wide settings.
#include "charts/tech_settings.h"

#include "core/config_manager.h"
#include "core/gui_thread.h"
#include "formula/index_record.h"

// Loads the chart settings from the configuration into unlocked globals, which is why both
// functions touching them assert the GUI thread, and separately hands each overlay its line
// colour.
int32_t ChartKLineMode = -1;
bool ChartReverseSub = true;
bool ChartMaOnK = true;
bool ChartAntiAlias = true;

void ReadChartSettings(bool withReverse) {
    AssertGuiThread();
    ConfigureMgr* settings = ConfigureMgr::Instance();
    // Without withReverse the value in memory stands, whatever the configuration now holds.
    if (withReverse) ChartReverseSub = settings->GetInt(CFG_CLRFONT_CHART, "Parameter", "ReverseSub", 1) != 0;
    ChartKLineMode = settings->GetInt(CFG_CLRFONT_CHART, "Parameter", "KLineMode", 0);
    ChartMaOnK = settings->GetInt(CFG_CLRFONT_CHART, "Parameter", "MaOnK", 1) != 0;
    ChartAntiAlias = settings->GetInt(CFG_CLRFONT_CHART, "Parameter", "AntiAlias", 1) != 0;
}

void WriteChartMaOnK(bool on) {
    AssertGuiThread();
    ChartMaOnK = on;
    ConfigureMgr::Instance()->WriteInt(CFG_CLRFONT_CHART, "Parameter", "MaOnK", on ? 1 : 0);
}

uint32_t AssignOverlayColours(CVxIndex* index, uint32_t start) {
    // Every line of one overlay in its one colour, so the contracts tell apart.
    for (CVxIndexVariable* v = index ? index->variables : nullptr; v; v = v->next) {
        if (!(v->flags & kVariableDrawn)) continue;
        v->flags |= kVariableSchemeColour | kVariableColourGiven;
        v->colour = start;
    }
    // A null overlay, or one with no drawn line, still uses up its colour: 9 gives 10, and 10
    // gives 4.
    return start >= 10 ? 4 : start + 1;
}
