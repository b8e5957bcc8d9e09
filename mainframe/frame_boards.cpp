// The main window and the page's quote boards.
#include "mainframe/frame_boards.h"

#include <cstring>
#include <memory>

#include "board/adjust_title.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "info/f10_form.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "options/tboard_table_defs.h"
#include "vcl/application.h"
#include "views/board_services.h"
#include "views/mv_main.h"
#include "win32/win32.h"

namespace {

// The quote boards', the T-boards' and the F10 views' services, one object.
class FrameBoardServices : public QuoteBoardServices, public F10Services {
  public:
    explicit FrameBoardServices(TMFrame& frame) : f_(frame) {}
    // Without a shell the notice is dropped, not queued for later.
    void NotifyViews(ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        if (f_.Shell) f_.Shell->NotifyViews(code, contract, a, b);
    }
    bool TrendChartFirst() override { return f_.MenuItem94 && f_.MenuItem94->Checked; }
    void EditBlocks() override {
        // Runs whatever handler the menu item carries, so the board's command and the menu stay
        // the same; an item without a handler does nothing.
        if (f_.MenuItem144 && f_.MenuItem144->OnClick) f_.MenuItem144->OnClick(f_.MenuItem144);
    }
    void BuildUserBlockMenu() override { f_.BuildUserBlockMenu(); }
    void ClearLinkedMenuCheck() override {
        if (f_.N11) f_.N11->Checked = false;
    }
    void PressReportButton() override {
        if (f_.CycleReport) f_.CycleReport->Down = true;
    }
    // Edited on a copy of the T-board's buffer (the two buffers have one shape), written back when confirmed.
    bool EditTBoardColumns(TComponent* owner, OptionTableDefsBlock* defs) override {
        static_assert(sizeof(OptionTableDefsBlock) == sizeof(QuoteTableDefsBlock));
        QuoteTableDefsBlock edited;
        // The dialog works on this copy, so cancelling leaves the caller's definitions untouched.
        memcpy(&edited, defs, sizeof edited);
        auto dialog = std::make_unique<TAdjTitle>(owner);
        dialog->Setup(0, 1, &edited);
        const bool confirmed = dialog->ShowModal() == mrOk;
        // The dialog is destroyed before the copy is written back; its result has already been
        // saved in confirmed.
        dialog.reset();
        if (confirmed) memcpy(defs, &edited, sizeof edited);
        return confirmed;
    }

  private:
    TMFrame& f_;
};

}  // namespace

// A null cell and a cell showing another kind of view both give null, so callers need only one
// test.
TReport* CellBoard(TMultiViewChild* cell) {
    return dynamic_cast<TReport*>(cell);
}

// The caller owns the services object, which keeps a reference to the frame and must not be used
// after the frame is gone.
std::unique_ptr<QuoteBoardServices> MakeFrameBoardServices(TMFrame& frame) {
    return std::make_unique<FrameBoardServices>(frame);
}
