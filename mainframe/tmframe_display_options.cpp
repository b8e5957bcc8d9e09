// The main frame's display options: "选项(&O)" and the bars' "自定义(&C)", the dialog the views open from their
// properties items, and the restyling of the boards and the charts' side panels that the dialog asks for.
#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "charts/draw_view.h"
#include "commands/commands.h"
#include "commands/quote_option_dlg.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/frame_click.h"
#include "mainframe/main_skin.h"
#include "mainframe/tmframe.h"
#include "vcl/extctrls.h"
#include "views/shell_page.h"
#include "views/view_dialogs.h"
#include "win32/fileapi.h"
#include "win32/winuser.h"

namespace {

// Connects the display options dialog to the main frame. The frame registers a runner that other
// code can fetch, and the adapter class here passes the dialog's requests back to the frame: its
// window, restyling boards, redrawing chart panels, the colour tool. The two click handlers run
// the dialog directly with the same adapter, so it must exist before either is used. An accepted
// dialog ends in renewed status bar rows; O2Click first announces the change and reloads the skin
// if needed.
class FrameDisplayOptions : public DisplayOptionsFrame {
  public:
    explicit FrameDisplayOptions(TMFrame& frame) : f_(frame) {}
    // Asking a VCL control for its handle creates the window, so a frame without one answers null
    // instead.
    HWND MainWindow() const override { return f_.HandleAllocated() ? f_.GetHandle() : nullptr; }
    void ApplyStyleToBoards() override { f_.ApplyStyleToBoards(); }
    void RefreshChartSidePanels() override { f_.RefreshChartSidePanels(); }
    bool StartColourTool() override { return f_.Command->StartColourTool(LastTheme); }

  private:
    TMFrame& f_;
};

}  // namespace

void TMFrame::SetUpDisplayOptions() {
    displayOptionsSide = std::make_unique<FrameDisplayOptions>(*this);
    DisplayOptions = std::make_unique<QuoteOptionRunner>(*displayOptionsSide);
    SetDisplayOptionsDialog(DisplayOptions.get());
}

void TMFrame::DropDisplayOptions() {
    // Clears the registration only while it is still this frame's runner; one registered since
    // stays. It comes before the reset, so the getter can't return a destroyed runner.
    if (GetDisplayOptionsDialog() == DisplayOptions.get()) SetDisplayOptionsDialog(nullptr);
    // The runner was built on the adapter, so it goes first.
    DisplayOptions.reset();
    displayOptionsSide.reset();
}

void TMFrame::O2Click(TObject*) {
    bool ok;
    {
        // The inner scope ends the hold before the change is announced and the skin reloaded.
        DialogHold hold;
        ok = RunQuoteOptionDlg(this, *displayOptionsSide, STKPTR(255, 255, 0xFFFF), 0, true, 0);
    }
    if (!ok) return;
    SendMessageA(GetHandle(), WM_OPTIONS_CHANGED, 0, 0);
    ConfigureMgr* config = ConfigureMgr::Instance();
    const int layout = config->GetInt(CFG_DEFUI, "UI", "Layout", 1);
    const int skin = config->GetInt(CFG_DEFUI, "UI", "Skin", 1);
    // With 2 and 1 stored and 1 and 1 in use, the skin reloads; equal pairs skip it. After the
    // fallback to 0 and 0, the same stored pair differs again, so the next accepted dialog retries
    // it.
    if (layout != SkinLayout || skin != SkinNumber) {
        SkinLayout = layout;
        SkinNumber = skin;
        // As at start-up: a layout or skin without its files (no skin was listed to choose) takes the first.
        if (GetFileAttributesA(SkinIniPath().c_str()) == INVALID_FILE_ATTRIBUTES) SkinLayout = SkinNumber = 0;
        ApplyLayout();
        Skin.LoadSkin(SkinParts);
    }
    RenewStatusBarRows();
}

void TMFrame::C3Click(TObject*) {
    bool ok;
    {
        DialogHold hold(DialogHold::ModalOnly);
        ok = RunQuoteOptionDlg(this, *displayOptionsSide, STKPTR(0, 0, 0), 3, false, 0);
    }
    if (ok) RenewStatusBarRows();
}

void TMFrame::RenewStatusBarRows() {
    // The cast is unchecked and relies on the type constant matching the class; a missing centre
    // skips only the Init.
    if (auto* rows = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter)))
        rows->Init(nullptr);
    UpdateSubscription(true);
    Panel2->Invalidate();
}

void TMFrame::ApplyStyleToBoards() {
    for (ViewKind kind : {ViewKind::QuoteBoard, ViewKind::OptionTBoard})
        ForEachCell(kind, [&](int cell) { Page->ApplyCellStyle(cell); });
}

void TMFrame::RefreshChartSidePanels() {
    for (ViewKind kind : {ViewKind::Trend, ViewKind::KLine})
        ForEachCell(kind, [&](int cell) {
            // A cell whose view is not a TDrawView is passed over.
            if (auto* chart = dynamic_cast<TDrawView*>(Page->CellView(cell))) {
                chart->PaintQuotePanel();
                if (chart->PriceVolume) chart->PriceVolume->Invalidate();
            }
        });
}

const FrameHandlerBlock& DisplayOptionsHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"O2Click", BindMemberClick<&TMFrame::O2Click>},
        {"C3Click", BindMemberClick<&TMFrame::C3Click>},
    };
    return block;
}
