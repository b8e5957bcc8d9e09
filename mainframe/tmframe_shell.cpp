// The shell's handlers of the main frame that hand over to the areas already built: the timers and the connection
// commands to the shell's area, the skin's drawing and layout to MainSkin, and the shell's side of the frame.
#include <memory>

#include "controls/banner_splitter.h"
#include "controls/owner_draw_panel.h"
#include "info/alarm_engine.h"
#include "core/window_messages.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "trading/local_link.h"
#include "trading/trade_area.h"
#include "trading/stop_monitor.h"
#include "vcl/menus.h"
#include "vcl/timer.h"
#include "views/mv_main.h"

namespace {

// Joins the main frame to its shell and its skin in both directions. Two small adapters let the
// shell and the skin reach the frame's controls through their own interfaces. Each keeps only a
// reference to the frame and reads its members at the time of the call, so a changed Page or Alarm
// is seen at once. In the other direction the frame's timer, login, drawing and resize handlers
// pass straight on to Shell or Skin. The layout and resize calls work on SkinParts, which
// FillSkinParts has to fill first.
class FrameShellSide : public ShellFrame {
  public:
    explicit FrameShellSide(TMFrame& frame) : f_(frame) {}

    HWND Handle() const override { return f_.GetHandle(); }
    ShellPage* Page() override { return f_.Page; }
    void InvalidateClock() override { f_.Panel6->Invalidate(); }
    void InvalidateStatusStocks() override { f_.Panel2->Invalidate(); }
    int32_t IndicatorTag() const override { return int32_t(f_.Panel5->Tag); }
    // Storing the tag and repainting are separate calls: Panel5Draw reads the tag back when it
    // paints the indicator, so RepaintIndicator has to follow.
    void SetIndicatorTag(int32_t tag) override { f_.Panel5->Tag = tag; }
    void SetIndicatorHint(const char* hint) override { f_.Panel5->Hint = hint; }
    void RepaintIndicator() override { f_.Panel5->Invalidate(); }
    int TickerPanelWidth() const override { return f_.Panel1->Width; }
    void RepaintTicker() override { f_.Panel1->Invalidate(); }
    bool QuoteStripVisible() const override { return f_.DrawGrid1->Visible; }
    void QuoteStripUpdate(const STKPTR& instrument) override {
        // Packs the contract into one key, market in the low 16 bits and index in the high 16:
        // market 2, index 5 gives 0x00050002. The cast to unsigned comes before the shift, so an
        // index of 32768 or more does not overflow a signed int.
        f_.RedrawQuoteStripCell(int(instrument.market | (uint32_t(instrument.index) << 16)));
    }
    int32_t StripBlockId() const override { return f_.StripBlockId; }
    void ResizeQuoteStrip(bool keepColumns) override { f_.ResizeQuoteStrip(keepColumns); }
    void InvalidateQuoteStrip() override { f_.DrawGrid1->Invalidate(); }
    bool TickFirst() const override { return f_.T1->Checked; }
    void SetReconnectWatchdog(bool enabled) override { f_.Timer3->Enabled = enabled; }
    void CloseForm() override { f_.Close(); }
    void UpdateSubscription(bool incremental) override { f_.UpdateSubscription(incremental); }
    void StartLocalLink() override { LocalLinkStart(); }
    void WriteTradeLog(int record, const char* text) override { f_.Trade->WriteTradeLog(record, text); }
    void ResetAlarmDay() override {
        if (f_.Alarm) f_.Alarm->DayReset();
    }

  private:
    TMFrame& f_;
};

// The page as the skin reaches it: a skin loaded later (显示设置) recolours and repaints the open page's borders,
// and a layout change keeps the period buttons while the active cell is a chart or a board.
class FrameSkinSide : public MainSkinSide {
  public:
    explicit FrameSkinSide(TMFrame& frame) : f_(frame) {}

    bool PageWindowExists() override { return f_.Page && f_.Page->Window(); }
    void SetPageBorders(COLORREF active, COLORREF border, COLORREF inner) override {
        // With no page view to be had the colours are dropped. They are only stored here;
        // InvalidatePageWindow makes them show.
        if (TMultiViewMain* page = FramePageView(f_.Page)) {
            page->ActiveSubWndBorder = active;
            page->SubWndBorder = border;
            page->SubWndBorderInner = inner;
        }
    }
    void InvalidatePageWindow() override {
        // The test for null matters: InvalidateRect with a null window makes Windows redraw every
        // window on the desktop.
        if (HWND window = f_.Page ? f_.Page->Window() : nullptr) InvalidateRect(window, nullptr, FALSE);
    }
    ViewKind ActiveViewKind() override {
        const int cell = f_.Page ? f_.Page->ActiveCell() : -1;
        // A missing page gives cell -1, so Page is dereferenced only when it exists; no page and
        // no active cell both read as Blank.
        return cell >= 0 ? f_.Page->CellViewKind(cell) : ViewKind::Blank;
    }
    void ShowViewTools(bool show, int group) override { f_.ShowViewTools(show, group); }

  private:
    TMFrame& f_;
};

}  // namespace

// The caller owns the returned object, which refers back to the frame and so must not outlive it.
std::unique_ptr<ShellFrame> MakeShellSide(TMFrame& frame) {
    return std::make_unique<FrameShellSide>(frame);
}

std::unique_ptr<MainSkinSide> MakeFrameSkinSide(TMFrame& frame) {
    return std::make_unique<FrameSkinSide>(frame);
}

// Shell has to exist before this runs, because the quote stage is added to its QuoteFanOut at
// once. Both handlers capture the frame itself.
void TMFrame::AddShellMessages() {
    AddMessage(WM_QUOTE_EVENT, [this](TMessage& m) { Shell->OnQuoteEvent(m.WParam, m.LParam); });
    // A linked companion gets every traded contract's quote as it arrives, then the stops of its positions are
    // tested.
    Shell->QuoteFanOut.Add(QuoteStage::StopMonitor, [this](const QuoteUpdate& q) {
        if (!q.quote) return;
        // One or the other for each quote: with a trading area its monitor tests the stops here,
        // without one the quote goes out over the local link. Trade is read again on every update.
        if (Trade)
            Trade->Monitor().CheckStopOrders(q.instrument, *q.quote);
        else
            LocalLinkSendQuote(q.instrument, *q.quote);
    });
}

void TMFrame::Timer1Timer(TObject*) {
    Shell->Timer1Timer();
}

void TMFrame::Timer2Timer(TObject*) {
    Shell->Timer2Timer();
    // Tested after the shell's tick, so a tick that ends the last work also stops the timer.
    // Whatever later needs the ticker or the board scroll must enable Timer2 again.
    if (!Shell->NewsTicker && Shell->BoardScrollTick == 0) Timer2->Enabled = false;
}

void TMFrame::C1Click(TObject*) {
    Shell->C1Click();
}

void TMFrame::N73Click(TObject*) {
    Shell->ChangePassword();
}

void TMFrame::LoadViewTimings() {
    Shell->LoadViewTimings();
}

bool TMFrame::ShowLoginForm(bool relogin) {
    return Shell->ShowLoginForm(relogin) != 0;
}

// Copies the frame's window handle and borrowed control pointers into SkinParts. The frame keeps
// ownership, and a control or handle that changes later is not followed until this runs again.
void TMFrame::FillSkinParts() {
    MainSkinParts& p = SkinParts;
    p.frame = GetHandle();
    p.Panel9 = Panel9;
    p.MenuBar = MenuBar.get();
    p.ToolBar1 = ToolBar1;
    // The order is the list's own, not that of the button numbers, and ToolButton1 stands at both
    // ends: 16 entries for 15 buttons.
    p.wrapList = {ToolButton1,  ToolButton2,  ToolButton3,  ToolButton4,  ToolButton5,  ToolButton14,
                  ToolButton9,  ToolButton6,  ToolButton7,  ToolButton15, ToolButton23, LineBtn,
                  ToolButton19, ToolButton18, ToolButton17, ToolButton1};
    p.ToolButton2 = ToolButton2;
    p.ToolButton3 = ToolButton3;
    p.PagePanel = PagePanel;
    p.PageLeftPanel = PageLeftPanel;
    p.PageBar = PageBar;
    // Page1 to Page13 take positions 0 to 12, so page n is at n - 1, and PageOther comes last at
    // 13.
    p.pageButtons = {Page1, Page2, Page3,  Page4,  Page5,  Page6,  Page7,
                     Page8, Page9, Page10, Page11, Page12, Page13, PageOther};
    p.StatusBar = StatusBar;
    p.Panel1 = Panel1;
    p.Panel2 = Panel2;
    p.Panel5 = Panel5;
    p.Panel6 = Panel6;
    p.Splitter1 = Splitter1;
    p.Splitter2 = Splitter2;
}

void TMFrame::ApplyLayout() {
    Skin.ApplyLayout(SkinParts);
}

void TMFrame::StatusBarResize(TObject*) {
    Skin.StatusBarResize(SkinParts);
}

void TMFrame::ToolBar1AdvancedCustomDraw(TToolBar* Sender, const TRect& ARect, TCustomDrawStage Stage,
                                         bool& DefaultDraw) {
    // DefaultDraw is handed on by reference, so the skin's decision goes back to the toolbar.
    Skin.ToolBar1AdvancedCustomDraw(Sender, ARect, Stage, DefaultDraw);
}

void TMFrame::ToolBar1AdvancedCustomDrawButton(TToolBar* Sender, TToolButton* Button, TCustomDrawState State,
                                               TCustomDrawStage Stage, bool& DefaultDraw) {
    Skin.ToolBar1AdvancedCustomDrawButton(Sender, Button, State, Stage, DefaultDraw);
}

void TMFrame::PageLeftPanelDraw(TObject*, HDC DC, RECT* Rect) {
    if (Rect) Skin.PageLeftPanelDraw(DC, *Rect);
}

void TMFrame::Panel9Resize(TObject*) {
    Skin.Panel9Resize(SkinParts);
}
