// The main window and the page's quote boards.
#include "mainframe/frame_boards.h"

#include <memory>

#include "board/board_services.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "info/f10_form.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "net/real_clnt.h"
#include "options/tboard_services.h"
#include "vcl/application.h"
#include "views/mv_main.h"
#include "win32/win32.h"

namespace {

// The quote boards', the T-boards' and the F10 views' services, one object.
class FrameBoardServices : public QuoteBoardServices, public TBoardServices, public F10Services {
  public:
    explicit FrameBoardServices(TMFrame& frame) : f_(frame) {}
    void NotifyViews(ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) override {
        if (f_.Shell) f_.Shell->NotifyViews(code, contract, a, b);
    }
    bool HasMarketRight(int market, int variety) override { return ::HasMarketRight(market, variety); }
    bool TrendChartFirst() override { return f_.MenuItem94 && f_.MenuItem94->Checked; }
    void EditBlocks() override {
        if (f_.MenuItem144 && f_.MenuItem144->OnClick) f_.MenuItem144->OnClick(f_.MenuItem144);
    }
    void BuildUserBlockMenu() override { f_.BuildUserBlockMenu(); }
    void ClearLinkedMenuCheck() override {
        if (f_.N11) f_.N11->Checked = false;
    }
    void PressReportButton() override {
        if (f_.CycleReport) f_.CycleReport->Down = true;
    }

  private:
    TMFrame& f_;
};

FrameBoardServices* attached = nullptr;

// Holds the frame until the frame is freed.
class FrameWatch : public TComponent {
  public:
    explicit FrameWatch(TMFrame& f) : TComponent(nullptr), frame(&f) { f.FreeNotification(this); }
    ~FrameWatch() override {
        if (frame) frame->RemoveFreeNotification(this);
    }
    TMFrame* frame;

  protected:
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == opRemove && component == frame) frame = nullptr;
        TComponent::Notification(component, operation);
    }
};

}  // namespace

TReport* CellBoard(TMultiViewChild* cell) {
    return dynamic_cast<TReport*>(cell);
}

void AttachBoardServices(TMFrame* frame) {
    if (attached && GetQuoteBoardServices() == attached) SetQuoteBoardServices(nullptr);
    if (attached && GetTBoardServices() == attached) SetTBoardServices(nullptr);
    if (attached && GetF10Services() == attached) SetF10Services(nullptr);
    delete attached;
    attached = nullptr;
    if (!frame) return;
    attached = new FrameBoardServices(*frame);
    SetQuoteBoardServices(attached);
    SetTBoardServices(attached);
    SetF10Services(attached);
}

bool BoardWheelAsKeys(TMFrame& frame, const MSG& msg) {
    if (msg.message != WM_MOUSEWHEEL) return false;
    TMultiViewMain* page = FramePageView(frame.Page);
    TReport* board = page ? CellBoard(page->ActiveCell) : nullptr;
    if (!board || !board->HandleAllocated() || !board->DrawGrid1->HandleAllocated()) return false;
    const HWND view = board->GetHandle();
    if (msg.hwnd != view && !IsChild(view, msg.hwnd)) return false;
    const int delta = GET_WHEEL_DELTA_WPARAM(msg.wParam);
    if (delta == 0) return false;
    board->WheelAsKeys(delta);
    // The frame's timer asks for the new subscription once the wheel has rested.
    if (frame.Shell) frame.Shell->BoardScrollTick = GetTickCount() | 1u;
    return true;
}

void InstallBoardWheel(TMFrame& frame) {
    // The hook outlives the frame in the application: it forgets the frame when the frame goes.
    auto watch = std::make_shared<FrameWatch>(frame);
    TMessageEvent previous = Application->OnMessage;
    Application->OnMessage = [watch, previous](MSG& msg, bool& handled) {
        if (watch->frame && BoardWheelAsKeys(*watch->frame, msg)) {
            handled = true;
            return;
        }
        if (previous) previous(msg, handled);
    };
}
