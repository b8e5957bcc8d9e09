// The frame's side of the price alarms: their posts go to the frame's window, their dialogs belong to the frame, the
// contract picker is the boards' and "查看走势" opens the trend chart in the frame's page.
#include "board/sel_stock_dlg.h"
#include "core/window_messages.h"
#include "info/alarm_frame.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "views/mv_main.h"
#include "marketdata/blocks.h"
#include "vcl/menus.h"
#include "views/view_attr.h"
#include "win32/winuser.h"

namespace {

// Serves the price alarms from the main window through an adapter holding only a reference to the
// frame, which must outlive it. Picking a contract runs a modal dialog and reports through an out
// parameter. Showing a trend packs the contract into a view record, offers it to the page, then
// reuses an existing trend cell or creates one. The frame's window and page are looked up at each
// call, as either may still be missing.
class FrameAlarmSide : public AlarmFrame {
  public:
    explicit FrameAlarmSide(TMFrame& frame) : f_(frame) {}
    HWND FrameWindow() const override { return f_.HandleAllocated() ? f_.GetHandle() : nullptr; }
    TComponent* DialogOwner() override { return &f_; }

    bool PickContract(STKPTR& picked) override {
        // No option panel, opened on the first block.
        auto* picker = new TSelStockDlg(&f_, 0, 0);
        ActiveContractPicker = picker;
        // OK without a contract counts as cancelled, and picked then keeps its old value.
        const bool ok = picker->ShowModal() == mrOk && picker->Chosen.ToInt() != 0;
        ActiveContractPicker = nullptr;
        if (ok) picked = picker->Chosen;
        delete picker;
        return ok;
    }

    void ShowTrend(const STKPTR& contract) override {
        ShellPage* page = f_.Page;
        if (!page) return;
        VIEW_ATTR_15 attr;
        InitViewAttr(ViewKind::Trend, attr);
        attr.contract.Set(contract);
        attr.blockShown = BlockFindByInstrument(contract);
        // Address of a local: it must not be used after this function returns.
        const LPARAM record = LPARAM(&attr);
        page->BroadcastStock(record, page->HasZoomedCell());
        const bool ticksFirst = f_.T1 && f_.T1->Checked;
        const int cell = page->FindView(ViewKind::Trend, false);
        if (cell >= 0) {
            page->ActivateCell(cell);
            const int zoomed = page->ZoomedCell();
            if (zoomed >= 0 && zoomed != cell && page->Window())
                PostMessageA(page->Window(), WM_CELL_ZOOM, 0, LPARAM(page->CellWindow(cell)));
            // Ticks can only be toggled here, so the current state is compared first.
            if (ticksFirst != page->TrendShowsTicks(cell)) page->ToggleTrendTicks(cell);
            return;
        }
        // A negative result means no cell was made, so there is nothing to toggle.
        const int made = page->CreateViewInActiveCell(record);
        if (made >= 0 && !ticksFirst && page->TrendShowsTicks(made)) page->ToggleTrendTicks(made);
    }

    void TakeKeyboardBack() override {
        if (!f_.HandleAllocated() || !IsWindowVisible(f_.GetHandle()) || !IsWindowEnabled(f_.GetHandle())) return;
        SetForegroundWindow(f_.GetHandle());
        if (TMultiViewMain* page = FramePageView(f_.Page)) page->FocusActiveCell();
    }

  private:
    TMFrame& f_;
};

}  // namespace

std::unique_ptr<AlarmFrame> MakeAlarmSide(TMFrame& frame) {
    return std::make_unique<FrameAlarmSide>(frame);
}
