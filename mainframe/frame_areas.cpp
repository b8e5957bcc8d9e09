// The frame's side of its areas: what the commands and the trading area ask of the main frame, answered from its
// components and its page.
#include "commands/command_frame.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_edit.h"
#include "controls/xp_tab_control.h"
#include "mainframe/frame_page.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "trading/account_pages.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_events_view.h"
#include "trading/trade_frame.h"
#include "trading/trade_lists.h"
#include "trading/trading_page.h"
#include "vcl/control.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "vcl/toolbar.h"

namespace {

// Lets the command code and the trading area work on the main frame without knowing its
// components. Commands are mostly forwarded to the click handler of the matching menu item or
// button, so they take the same path as a user's click. The trading area reaches its lists,
// account pages, labels and events through separate view objects that one trade adapter owns. All
// of them keep a reference to the same frame and store no display state of their own here, so the
// frame must outlive them.
class FrameCommandSide : public CommandFrame {
  public:
    explicit FrameCommandSide(TMFrame& frame) : f_(frame) {}
    HWND Handle() const override { return f_.HandleAllocated() ? f_.GetHandle() : nullptr; }
    TComponent* DialogOwner() override { return &f_; }
    ShellPage* Page() override { return f_.Page; }
    TMultiViewMain* PageView() override { return FramePageView(f_.Page); }
    bool TickFirst() const override { return f_.T1 && f_.T1->Checked; }
    void ToggleFullScreen() override { f_.MenuItem95Click(f_.MenuItem95); }
    void RebuildUserBlockMenu() override { f_.BuildUserBlockMenu(); }
    void ToggleTradeArea() override { f_.N37Click(f_.N37); }
    void ClickKeyboardOrderPanel() override { f_.ClickKeyboardOrderPanel(); }
    void CyclePage() override { f_.ToolButton23Click(f_.ToolButton23); }
    void ExitProgram() override { f_.MenuItem109Click(f_.MenuItem109); }
    void ShowAlarmList() override { f_.S1Click(f_.S1); }
    void RunQuoteCycling() override { f_.N55Click(f_.N55); }
    // The click handler takes its program from a sender, so a temporary item without an owner
    // carries the tag. It is destroyed on return, so the handler must not keep the pointer.
    void RunTradingProgram(int tag) override {
        TMenuItem item(nullptr);
        item.Tag = tag;
        f_.MenuItem142Click(&item);
    }
    // A hint can be set on any control, a caption only on a menu item. An unknown name or a
    // component of another type is passed over silently, as the cast then yields null.
    void SetCommandText(const char* component, bool hint, const char* text) override {
        TComponent* c = f_.FindFrameComponent(component);
        if (hint) {
            if (auto* control = dynamic_cast<TControl*>(c)) control->Hint = text;
        } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
            item->Caption = text;
        }
    }

  private:
    TMFrame& f_;
};

class FrameLabelsSide : public TradeLabelsView {
  public:
    explicit FrameLabelsSide(TMFrame& frame) : f_(frame) {}
    void ShowLoginMessage(const std::string& text) override { f_.Label10->Caption = text.c_str(); }
    // The caption is written only when the text differs, while the colour is set on each call.
    void ShowTradeMessage(const TradeLabel& label) override {
        TLabel* l = f_.Label15;
        if (AnsiString(l->Caption) != label.text.c_str()) l->Caption = label.text.c_str();
        l->Font->Color = TColor(label.colour);
        // Panel14's layout is rerun only when the label appears or disappears; a mere change of
        // text or colour does not trigger it here.
        if (bool(l->Visible) != label.visible) {
            l->Visible = label.visible;
            f_.Panel14Resize(f_.Panel14);
        }
    }
    void ShowQueryStatus(const TradeLabel& label) override {
        TLabel* l = f_.Label22;
        if (AnsiString(l->Caption) != label.text.c_str()) l->Caption = label.text.c_str();
        l->Font->Color = TColor(label.colour);
        l->Visible = label.visible;
    }
    std::string OrderPanelMessage() override { return AnsiString(f_.Label1005->Caption).c_str(); }
    void ShowOrderPanelMessage(const TradeLabel& label) override {
        f_.Label1005->Caption = label.text.c_str();
        f_.Label1005->Font->Color = TColor(label.colour);
        f_.Label1005->Visible = label.visible;
    }
    void ShowOrderPanelFunds(const std::string& text) override { f_.Label1005->Caption = text.c_str(); }
    std::string OpenableVolume() override { return AnsiString(f_.Label9->Caption).c_str(); }
    void ShowOpenableVolume(const std::string& text) override { f_.Label9->Caption = text.c_str(); }
    void ShowPanelBFunds(const std::string& text) override { f_.XPEdit6->Text = text.c_str(); }
    void ShowQuickOrderFunds(const std::string& text) override { f_.LabelF65->Caption = text.c_str(); }
    // The openable volume keeps its caption prefix with no figure after it, while the other three
    // fields become empty.
    void ClearVolumeFigures() override {
        f_.Label9->Caption = "可 开: ";
        f_.XPEdit6->Text = "";
        f_.LabelF65->Caption = "";
        f_.LabelF66->Caption = "";
    }

  private:
    TMFrame& f_;
};

// Owns the views handed out to the trading area. The references returned by ListsView,
// AccountView, LabelsView and EventsView stay valid only as long as this object lives. Members are
// initialised in their declared order, so f_ is set before the views are made.
class FrameTradeSide : public TradeFrame {
  public:
    explicit FrameTradeSide(TMFrame& frame)
        : f_(frame),
          lists_(MakeListsSide(frame)),
          account_(MakeAccountSide(frame)),
          labels_(frame),
          events_(MakeEventsSide(frame)) {}
    // Null until Panel7 exists and has its window; asking does not create one.
    HWND AreaWindow() const override {
        return f_.Panel7 && f_.Panel7->HandleAllocated() ? f_.Panel7->GetHandle() : nullptr;
    }
    HWND FrameWindow() const override { return f_.HandleAllocated() ? f_.GetHandle() : nullptr; }
    void UpdateSubscription(bool incremental) override { f_.UpdateSubscription(incremental); }
    TradeListsView& ListsView() override { return *lists_; }
    AccountPagesView& AccountView() override { return *account_; }
    // Refreshes by replaying the tab change, and only while the condition orders page is open on
    // its first tab. In other states nothing is redrawn here.
    void ConditionOrdersFired() override {
        if (f_.Trade->Events().Session().TradingPage == TradingPage::ConditionOrders && f_.XPTabControl4->TabIndex == 0)
            f_.XPTabControl4Change(nullptr);
    }
    TradeLabelsView& LabelsView() override { return labels_; }
    TradeEventsView& EventsView() override { return *events_; }

  private:
    TMFrame& f_;
    std::unique_ptr<TradeListsView> lists_;
    std::unique_ptr<AccountPagesView> account_;
    FrameLabelsSide labels_;
    std::unique_ptr<TradeEventsView> events_;
};

}  // namespace

std::unique_ptr<CommandFrame> MakeCommandSide(TMFrame& frame) {
    return std::make_unique<FrameCommandSide>(frame);
}

// Builds the four views along with the adapter; the caller owns the result, and destroying it
// frees them too.
std::unique_ptr<TradeFrame> MakeTradeSide(TMFrame& frame) {
    return std::make_unique<FrameTradeSide>(frame);
}
