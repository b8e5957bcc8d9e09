// The candlestick chart's sub pages: the bar table in place of the picture, and paging the active pane through
// the store's sub-chart indicators.
#include "charts/tech_sub_pages.h"

#include "charts/tech_form.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "views/mv_cmd_box.h"
#include "win32/winuser.h"

namespace {

// Turns sub-page commands into either the bar table in place of the picture or a change of
// indicator in the active pane. Paging walks the indicator store group by group, passes over
// entries whose placement bits are not 0, and compares by name, so entries of the current name are
// never chosen. The chosen name goes to ApplyIndicator; a null choice leaves the pane as it is.
bool IsSubChart(const CVxIndex* index) {
    return (index->flags & kIndexPlacementMask) == 0;
}

// Visits every sub-chart indicator in store order until fn answers true.
template <class F>
void WalkSubCharts(const CVxIndexGroup* firstGroup, F fn) {
    for (const CVxIndexGroup* group = firstGroup; group; group = group->next)
        for (const CVxIndex* index = group->first; index; index = index->next)
            if (IsSubChart(index) && fn(index)) return;
}

}  // namespace

// Keeps the last other name seen and stops at the first match if there is one by then. If current
// comes first, the walk runs on to the end, which makes the wrap: in A, B, C, B gives A and A
// gives C.
const char* PreviousSubChartIndicator(const CVxIndexGroup* firstGroup, const char* current) {
    const char* candidate = nullptr;
    bool matched = false;
    WalkSubCharts(firstGroup, [&](const CVxIndex* index) {
        if (SameIndexName(index->name, current)) {
            if (!matched && candidate) return true;
            matched = true;
            return false;
        }
        candidate = index->name;
        return false;
    });
    return candidate;
}

const char* NextSubChartIndicator(const CVxIndexGroup* firstGroup, const char* current) {
    const char* first = nullptr;
    const char* next = nullptr;
    bool matched = false;
    WalkSubCharts(firstGroup, [&](const CVxIndex* index) {
        if (SameIndexName(index->name, current)) {
            matched = true;
            return false;
        }
        // Remembered even before the match, so the wrap needs no second walk: in A, B, C, C gives
        // A.
        if (!first) first = index->name;
        if (matched) next = index->name;
        return next != nullptr;
    });
    if (!matched) return nullptr;
    return next ? next : first;
}

void TTechForm::ShowSubPage(uint8_t command) {
    switch (command) {
        case 28:
        case 29:
            ShowBarTable();
            break;
        case 77:
        case 78:
            PageIndicator(false);
            break;
        case 79:
        case 80:
            PageIndicator(true);
            break;
        default:
            break;
    }
}

void TTechForm::ShowBarTable() {
    if (Panel2->GetVisible()) {
        // The crosshair calls run before crosshairOn and cursorBar are reset, and before the panel
        // is hidden.
        if (crosshairOn) {
            DrawCrosshairLines(nullptr);
            DrawAxisTags(true, nullptr);
        }
        crosshairOn = false;
        cursorBar = -1;
        DrawLegends(nullptr, false);
        Panel2->SetVisible(false);
    }
    attr.modeBits |= 2;
    const int rows = static_cast<int>(barCount) + 1;
    DrawGrid1->SetRowCount(rows);
    // With no bars the header is the sole row and is not fixed; 250 bars give 251 rows, with row
    // 250 selected.
    if (rows >= 2) DrawGrid1->SetFixedRows(1);
    DrawGrid1->SetVisible(true);
    DrawGrid1->SetRow(rows - 1);
    DrawGrid1->Invalidate();
    if (DrawGrid1->CanFocus()) DrawGrid1->SetFocus();
    if (drawCmdBox && drawCmdBox->hwnd) ShowWindow(drawCmdBox->hwnd, SW_HIDE);
}

void TTechForm::PageIndicator(bool forward) {
    if (PaneCount() < 2 || activeSubPane < 0 || activeSubPane >= PaneCount() || !panes[activeSubPane]) return;
    const CVxIndexGroup* store = CVxIndexManager::Instance()->firstGroup;
    const char* current = panes[activeSubPane]->name;
    const char* chosen = forward ? NextSubChartIndicator(store, current) : PreviousSubChartIndicator(store, current);
    if (chosen) ApplyIndicator(chosen, true);
}
