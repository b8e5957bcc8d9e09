// The trend chart's display options: the options dialog run from the chart's menu, and the property bits read again
// after the options changed, each change applied to the side panel, the tick chart's average line, the chart and the
// side panel's pages.
#include <cstring>

#include "charts/chart_services.h"
#include "charts/display_property.h"
#include "charts/trend_form.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "views/view_services.h"
#include "win32/win32.h"
#include "views/view_dialogs.h"

namespace {

// The options dialog's page of the trend and candlestick chart options.
constexpr int kChartOptionsPage = 2;

}  // namespace

void TRendForm::NPropertyClick(TObject*) {
    DisplayOptionsDialog* dialog = GetDisplayOptionsDialog();
    if (!dialog) return;
    const uint8_t modalBefore = ModalDialogActive;
    ModalDialogActive = 1;
    const bool ok = dialog->Run(this, attr.contract.Get(), kChartOptionsPage, static_cast<uint32_t>(attr.kind));
    // Every view applies the stored options, this one included, before the guard is let go.
    if (ok)
        if (ViewServices* services = GetViewServices())
            if (HWND frame = services->MainWindow()) SendMessageA(frame, WM_OPTIONS_CHANGED, 0, 0);
    ModalDialogActive = modalBefore;
}

void TRendForm::ApplyDisplayProperty() {
    const DisplayPropertyChange change = ReloadDisplayProperty(attr);
    const uint32_t changed = change.changed;

    Panel1->SetAlign((attr.property & kPropertyPanelLeft) ? alLeft : alRight);
    if (changed & kPropertyPanelLeft) {
        // Forget the laid-out chart area so that the resize places it beside the moved panel.
        ChartRect = RECT{};
        FormResize(this);
    }
    if (changed & kPropertyNoTickAverage) Tick.showAverage = (attr.property & kPropertyNoTickAverage) ? 0 : 1;
    if (changed &
        (kPropertyNotCentred | kPropertyNoTickAverage | kPropertyVolumeByDirection | kPropertyFlatOpenInterest)) {
        Invalidate(TrendDirty::Layout);
        if (changed & kPropertyNotCentred) PriceVolume->Invalidate();
    }
    if (change.detailItemsChanged) {
        MsgPage->Invalidate();
        PriceVolume->Invalidate();
    }
    if (changed & kPropertyNewestFirst) {
        browseMode = false;
        FillDealGrid(true);
        StringGrid1->Invalidate();
        StringGrid1->Update();
        PriceVolume->Invalidate();
    }
    if (changed & kPropertyNoMarks) Invalidate(TrendDirty::Ticks);
}
