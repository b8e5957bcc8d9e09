// The trading area's show and hide: the 交易 tool button, its menu item N37 (F12) and the area's own hide button, and
// the one writer of the area's layout for the investor, shared with the frame's close.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "commands/io_funds_validate_dlg.h"
#include "controls/banner_splitter.h"
#include "controls/owner_draw_panel.h"
#include "controls/scoped_gdi.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_list_view.h"
#include "core/openable_address.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_push_radio_button.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_tree_view.h"
#include "core/config_manager.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_state.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "trading/option_dlg.h"
#include "trading/order_entry.h"
#include "trading/trade_area.h"
#include "trading/auto_confirm.h"
#include "trading/trade_events.h"
#include "trading/trade_layout.h"
#include "trading/trade_log.h"
#include "trading/trade_login.h"
#include "trading/trade_stores.h"
#include "trading/trade_hooks.h"
#include "trading/trade_nav.h"
#include "trading/trade_window.h"
#include "trading/tongji_dlg.h"
#include "trading/trade_words.h"
#include "trading/trading_page.h"
#include "trading/trading_settings.h"
#include "trading/trader_api.h"
#include "vcl/application.h"
#include "vcl/button.h"
#include "vcl/extctrls.h"
#include "vcl/imagelist.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/menus.h"
#include "vcl/toolbar.h"
#include "views/mv_main.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/process.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// The three Panel7 entries of the handler table lead here, and the event, not the handler's name,
// picks the slot to fill. False means that the component is no TOwnerDrawPanel or that the event
// is none of the three. The lambdas keep a bare frame pointer, so the frame has to outlive the
// panel's events.
bool BindPanel7Frame(TMFrame& f, TComponent* c, const std::string& event) {
    auto* panel = dynamic_cast<TOwnerDrawPanel*>(c);
    if (!panel) return false;
    TMFrame* frame = &f;
    if (event == "OnNcHittest")
        panel->OnNcHittest = [frame](TObject* s, int x, int y, int& r) { frame->Panel7NcHittest(s, x, y, r); };
    else if (event == "OnSetCursor")
        panel->OnSetCursor = [frame](TObject* s, int hit, bool& handled) { frame->Panel7SetCursor(s, hit, handled); };
    else if (event == "OnGetMinMaxInfo")
        panel->OnGetMinMaxInfo = [frame](TObject* s, MINMAXINFO* info) { frame->Panel7GetMinMaxInfo(s, info); };
    else
        return false;
    return true;
}

// Works as BindPanel7Frame does, for the tree. The allow flag is passed on by reference, so a
// refusal set in NavigationChanging gets back to the tree.
bool BindTreeView(TMFrame& f, TComponent* c, const std::string& event) {
    auto* tree = dynamic_cast<TTreeView*>(c);
    if (!tree) return false;
    TMFrame* frame = &f;
    if (event == "OnChanging")
        tree->OnChanging = [frame](TObject* s, TTreeNode* node, bool& allow) {
            frame->XPTreeView1Changing(s, node, allow);
        };
    else if (event == "OnChange")
        tree->OnChange = [frame](TObject* s, TTreeNode* node) { frame->XPTreeView1Change(s, node); };
    else
        return false;
    return true;
}

// The tab strip's counterpart of BindTreeView. Its events carry no tab, so the handlers read the
// clicked or selected index from the control itself.
bool BindTabStrip(TMFrame& f, TComponent* c, const std::string& event) {
    auto* tabs = dynamic_cast<TXPTabControl*>(c);
    if (!tabs) return false;
    TMFrame* frame = &f;
    if (event == "OnChanging")
        tabs->OnChanging = [frame](TObject* s, bool& allow) { frame->XPTabControl1Changing(s, allow); };
    else if (event == "OnChange")
        tabs->OnChange = [frame](TObject* s) { frame->XPTabControl1Change(s); };
    else
        return false;
    return true;
}

// Gives an empty string when the broker library offers no GetInvestor. The last byte is set to
// zero after the call, so a name that fills all 16 bytes is cut to 15 characters and not read past
// its end.
std::string InvestorId() {
    char investor[16] = {};
    if (TraderApi.GetInvestor) {
        TraderApi.GetInvestor(nullptr, investor, nullptr);
        investor[15] = 0;
    }
    return std::string(investor, strnlen(investor, 16));
}

// The investor is asked for at each call, so the path follows a change of login. Code that needs
// the path more than once keeps the result, as OnTradeFloatClick does.
std::string InvestorFile() {
    return InvestorConsignFile(UserPath, InvestorId());
}

}  // namespace

// Handlers with ordinary signatures use the generic binders; the ones with extra arguments go to
// the three local binders above, which serve several names each. A new event of those kinds needs
// a branch in its binder as well as a line here.
const FrameHandlerBlock& TradeAreaHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"ToolButton17Click", BindMemberNotify<&TMFrame::ToolButton17Click>},
        {"N37Click", BindMemberNotify<&TMFrame::N37Click>},
        {"OnTradeHideClick", BindMemberNotify<&TMFrame::OnTradeHideClick>},
        {"OnTradeFloatClick", BindMemberNotify<&TMFrame::OnTradeFloatClick>},
        {"OnTradeLockClick", BindMemberNotify<&TMFrame::OnTradeLockClick>},
        {"OnTradeCloseClick", BindMemberNotify<&TMFrame::OnTradeCloseClick>},
        {"Panel7Resize", BindMemberNotify<&TMFrame::Panel7Resize>},
        {"Panel8Resize", BindMemberNotify<&TMFrame::Panel8Resize>},
        {"Panel4Resize", BindMemberNotify<&TMFrame::Panel4Resize>},
        {"Panel7NcHittest", BindPanel7Frame},
        {"Panel7SetCursor", BindPanel7Frame},
        {"Panel7GetMinMaxInfo", BindPanel7Frame},
        {"Panel7Draw", BindMemberDraw<&TMFrame::Panel7Draw>},
        {"PanelCmdBtnDraw", BindMemberDraw<&TMFrame::PanelCmdBtnDraw>},
        {"XPButtonCmdCloseDrawCaption", BindMemberDraw<&TMFrame::XPButtonCmdCloseDrawCaption>},
        {"XPTreeView1Changing", BindTreeView},
        {"XPTreeView1Change", BindTreeView},
        {"XPTabControl1Changing", BindTabStrip},
        {"XPTabControl1Change", BindTabStrip},
    };
    return block;
}

// The menu item and the area's hide button both end in ToolButton17Click, so the investor is
// fetched in one place for all three ways of toggling.
void TMFrame::N37Click(TObject*) {
    ToolButton17Click(ToolButton17);
}

void TMFrame::OnTradeHideClick(TObject*) {
    N37Click(N37);
}

void TMFrame::ToolButton17Click(TObject*) {
    char investor[16] = {};
    if (TraderApi.GetInvestor) {
        TraderApi.GetInvestor(nullptr, investor, nullptr);
        investor[15] = 0;
    }
    ToggleTradeArea(investor);
}

// Shows or hides the area, with the mark of N37 as the state. The caller supplies the investor
// because OnTradeCloseClick gets here after the library was released and can no longer ask for it.
void TMFrame::ToggleTradeArea(const char* investor) {
    // Without a broker library there is no area to show; the trading-program menu stands in for it.
    if (!TraderApi.TradeInitialize) {
        MenuItem142Click(nullptr);
        if (ToolBar1) ToolBar1->Invalidate();
        return;
    }
    // The mark is flipped first; the button and the branch below then follow its new value.
    N37->Checked = !N37->Checked;
    ToolButton17->SetDown(N37->Checked);
    if (N37->Checked) {
        Panel7->Visible = true;
        // Only a docked area has a splitter; a floating one is sized by its own frame.
        if (Panel7->Align == alBottom) ShowSplitterAboveArea();
        return;
    }
    // The layout is saved before anything is hidden, because the save reads Panel7's visibility
    // and bounds from the live controls.
    SaveTradeAreaLayout(investor);
    Splitter2->Visible = false;
    Panel7->Visible = false;
    // The focus may sit in a control that was just hidden, so it goes to the page's view, if that
    // has a window, and the keyboard works on there.
    if (TMultiViewMain* view = FramePageView(Page); view && view->HandleAllocated()) ::SetFocus(view->GetHandle());
    UpdateSubscription(true);
}

// The frame lays its bottom-aligned children from the bottom up in their order: the splitter follows the area, so it
// lies above it and a drag sizes the area, not the status bar under it.
void TMFrame::ShowSplitterAboveArea() {
    // The splitter is moved to the end of the order before it is shown, and Realign then lays out
    // the edge again with the new order.
    Splitter2->BringToFront();
    Splitter2->Visible = true;
    Realign();
}

// Collects the layout from the live controls, so it has to run while they still show the state to
// be kept. A null investor becomes an empty name, and at most 16 characters are read, so a full
// buffer without a terminator is not overrun.
void TMFrame::SaveTradeAreaLayout(const char* investor) {
    TradeLayoutSave save;
    save.userPath = UserPath;
    save.investor = investor ? std::string(investor, strnlen(investor, 16)) : std::string();
    save.visible = Panel7->Visible;
    save.docked = Panel7->Align == alBottom;
    save.area = {int(Panel7->Left), int(Panel7->Top), int(Panel7->Width), int(Panel7->Height)};
    save.splitterMinimum = Splitter2->MinSize;
    // The collapse button's Tag is the collapsed state itself: nonzero means collapsed.
    // Panel7Resize reads the same Tag, and likewise the Tag of XPListView1 for the order setting.
    save.collapsed = XPButton48->Tag != 0;
    save.share = Trade->ListSettings().share;
    save.shareWidth = Trade->ListSettings().shareWidth;
    save.orderTag = int(XPListView1->Tag);
    SaveTradeLayout(save);
}

void TMFrame::BindTradeArea() {
    // The list area is flat: its panels are aligned to its edges.
    Panel4->BevelOuter = bvNone;
    // The automatic lock runs after the trading step of the one-second timer.
    Shell->Timer1Steps.Add(TimerStage::IdleRules, [this](uint32_t now) { AutoLockTradeArea(now); });
    FillTradeNavigation();
}

// Fills the tree and the tab strip from the configuration. Both are cleared first, so a second
// call replaces the entries instead of doubling them.
void TMFrame::FillTradeNavigation() {
    NavigationItems items;
    items.showTransfer = GetPrivateProfileIntA("UI", "ShowTransfer", 1, "..\\cfg\\Consign.ini") != 0;
    items.showStatistics = GetPrivateProfileIntA("UI", "ShowStatistics", 1, "..\\cfg\\Consign.ini") != 0;
    std::string transfer = ConfigureMgr::Instance()->GetString(CFG_TRADING, "Option", "BankSecuName", "");
    std::vector<std::string> extra;
    for (int i = 1;; ++i) {
        char key[32], value[256] = {};
        snprintf(key, sizeof key, "treeItem%i", i);
        GetPrivateProfileStringA("treeView", key, "", value, sizeof value, "..\\cfg\\usersetting.ini");
        // The list ends at the first missing or empty key: with treeItem1, treeItem2 and treeItem4
        // set, only the first two are added.
        if (!*value) break;
        extra.emplace_back(value);
    }
    // Clearing and refilling the tree can move its selection, which would run the navigation. The
    // handlers are taken off meanwhile and put back once the entries stand.
    auto changing = std::move(XPTreeView1->OnChanging);
    auto change = std::move(XPTreeView1->OnChange);
    XPTreeView1->OnChanging = nullptr;
    XPTreeView1->OnChange = nullptr;
    XPTreeView1->Items->Clear();
    for (const std::string& text : NavigationTreeTexts(items, transfer, extra))
        XPTreeView1->Items->Add(nullptr, text.c_str());
    XPTreeView1->OnChanging = std::move(changing);
    XPTreeView1->OnChange = std::move(change);
    static const char* const kTabs[] = {"F1 交易",   "F2 当日委托", "F3 当日成交", "F4 持仓",
                                        "F5 条件单", "F6 查询",     "F8 参数设置", "F9 帮助及说明"};
    XPTabControl1->Tabs->Clear();
    for (const char* tab : kTabs) XPTabControl1->Tabs->Add(tab);
    // The transfer tab comes after the eight fixed ones, which gives it index 8, the number
    // OpenTradePage treats as the transfer page. A configured name replaces the default caption.
    if (items.showTransfer)
        XPTabControl1->Tabs->Add(("￥ " + (transfer.empty() ? std::string("银期转帐") : transfer)).c_str());
}

TradingPage TMFrame::TradePage() const {
    return Trade->Events().Session().TradingPage;
}

// The session holds the page, and Panel11's Tag is a copy of it. Nothing is laid out here, so a
// caller that wants the new page on screen calls Panel7Resize afterwards.
void TMFrame::SetTradePage(TradingPage page) {
    Trade->Events().Session().TradingPage = page;
    Panel11->Tag = int(page);
}

// Lays out the whole area: it gathers page, mode and sizes, lets LayOutTradePage decide, and
// applies the result to the controls. It is also called directly, with a null sender, after a
// change of page or docking, since such a change need not alter the size.
void TMFrame::Panel7Resize(TObject*) {
    // A resize that arrives before the trading objects exist has no session to read.
    if (!Trade) return;
    // Selecting the page's node and tab below must not run the navigation.
    auto treeChanging = std::move(XPTreeView1->OnChanging);
    auto treeChange = std::move(XPTreeView1->OnChange);
    auto tabChanging = std::move(XPTabControl1->OnChanging);
    auto tabChange = std::move(XPTabControl1->OnChange);
    XPTreeView1->OnChanging = nullptr;
    XPTreeView1->OnChange = nullptr;
    XPTabControl1->OnChanging = nullptr;
    XPTabControl1->OnChange = nullptr;

    const TradeSession& session = Trade->Events().Session();
    // Renews the copy of the page, in case the session was changed without SetTradePage.
    Panel11->Tag = int(session.TradingPage);
    TradePageInput in;
    in.page = session.TradingPage;
    in.mode = session.OrderPanelMode;
    in.docked = Panel7->Align == alBottom;
    in.collapsed = XPButton48->Tag != 0;
    // The system's name matters only for the transfer page, which has two forms. The name compared
    // here has seven letters, so with its terminator it just fills the 8-byte buffer.
    if (in.page == TradingPage::BankTransfer) {
        char system[8] = {};
        TradeSystemShortName(system);
        in.forlink = strcmp(system, "FORLINK") == 0;
    }
    in.orderTag = int(XPListView1->Tag);
    in.areaWidth = Panel7->Width;
    in.areaHeight = Panel7->Height;
    in.treeWidth = XPTreeView1->Width;
    in.tabHeight = XPTabControl1->Height;
    in.cmdWidth = PanelCmdBtn->Width;
    in.collapseWidth = XPButton48->Width;
    in.splitterMinimum = Splitter2->MinSize;
    in.stripHeight = PanelF22->Height;
    const TradePageLayout out = LayOutTradePage(in);
    XPButton48->Hint = out.collapseHint;

    using B = TradeBox;
    // Pairs each box of the layout with the control that shows it. The pairs may stand in any
    // order, because the loop below files them by enumerator.
    const std::pair<TradeBox, TControl*> controls[] = {{B::LoginPage, Panel11},
                                                       {B::TextPage, Panel13},
                                                       {B::AutoConfirm, Panel21},
                                                       {B::OrderPanelA, Panel1012},
                                                       {B::OrderPanelB, Panel12},
                                                       {B::QuickOrderStrip, PanelF22},
                                                       {B::CollapseButton, XPButton48},
                                                       {B::Lists, Panel4},
                                                       {B::TradePanel, Panel14},
                                                       {B::QueryPage, XPTabControl2},
                                                       {B::BankPage, XPTabControl3},
                                                       {B::ForlinkFundsPage, XPTabControl6},
                                                       {B::ConditionTabs, XPTabControl4},
                                                       {B::TradeRecordTab, XPTabControl5},
                                                       {B::HelpPage, Panel25},
                                                       {B::NavigationTree, XPTreeView1},
                                                       {B::NavigationTabs, XPTabControl1},
                                                       {B::TitleButtons, PanelCmdBtn}};
    // The assertion only compares counts. Listing one box twice and leaving out another would pass
    // it and leave a null pointer in boxes, which the placing loop would then use, so each
    // enumerator has to appear exactly once.
    static_assert(sizeof controls / sizeof controls[0] == kTradeBoxCount, "a trading-area box without its control");
    std::array<TControl*, kTradeBoxCount> boxes{};
    for (auto [box, control] : controls) boxes[static_cast<size_t>(box)] = control;
    // Panel4's own layout runs once, after it is placed, not at every move.
    auto listResize = std::move(Panel4->OnResize);
    Panel4->OnResize = nullptr;
    for (int i = 0; i < kTradeBoxCount; ++i) {
        const TradeBoxPlace& place = out.boxes[i];
        TControl* box = boxes[i];
        switch (place.action) {
            case TradeBoxPlace::Hide:
                box->Visible = false;
                break;
            case TradeBoxPlace::Show:
                box->Visible = true;
                break;
            case TradeBoxPlace::Place:
                // The bounds are set before the control is shown, so it does not appear at its old
                // place first.
                box->SetBounds(place.rect.x, place.rect.y, place.rect.width, place.rect.height);
                box->Visible = true;
                break;
            // Keep leaves both the bounds and the visibility as they are, unlike Show, which makes
            // the control visible where it stands.
            case TradeBoxPlace::Keep:
                break;
        }
    }
    if (out.volumeEditShown) XPEdit1001->Visible = true;
    if (out.filter == TradeFilter::Cancellable) XPPushRadioButton3->Checked = true;
    if (out.filter == TradeFilter::All) XPPushRadioButton4->Checked = true;
    if (out.listsResized) {
        // Called by hand because Panel4's own handler is still detached. The lists are arranged
        // for the new size before the panel is shown.
        Panel4Resize(Panel4);
        Panel4->Visible = true;
    }
    Panel4->OnResize = std::move(listResize);
    // A negative index leaves the selection alone. Each control is checked against its own length:
    // FillTradeNavigation gives the strip eight or nine tabs, so an index of 9 can select a tree
    // node but no tab.
    if (out.navIndex >= 0) {
        const auto& roots = XPTreeView1->Items->Roots();
        if (out.navIndex < int(roots.size())) XPTreeView1->Selected = roots[out.navIndex];
        if (out.navIndex < XPTabControl1->Tabs->Count) XPTabControl1->TabIndex = out.navIndex;
    }
    // For any other focus value the pointer stays null and the focus remains where it is.
    TWinControl* focus = out.focus == TradeFocus::XPButton19   ? static_cast<TWinControl*>(XPButton19)
                         : out.focus == TradeFocus::XPButton50 ? static_cast<TWinControl*>(XPButton50)
                                                               : nullptr;
    // A hidden area must not take the focus, for instance when it is laid out again while the user
    // works in a chart.
    if (focus && focus->HandleAllocated() && Panel7->Visible) ::SetFocus(focus->GetHandle());

    // The handlers go back only after the selection above has been set; any sooner and choosing
    // the node or tab would start the navigation.
    XPTreeView1->OnChanging = std::move(treeChanging);
    XPTreeView1->OnChange = std::move(treeChange);
    XPTabControl1->OnChanging = std::move(tabChanging);
    XPTabControl1->OnChange = std::move(tabChange);
    // A hidden area shows no contract: its layout leaves the subscription alone.
    if (HandleAllocated() && Panel7->Visible) PostMessageA(GetHandle(), WM_UPDATE_SUBSCRIPTION, 0, 0);
    Panel7->Invalidate();
}

// The list area by page: 交易 shows two panels as the investor arranged them, the other order pages one panel
// over the whole area.
void TMFrame::Panel4Resize(TObject*) {
    if (!Trade) return;
    const TradingPage page = TradePage();
    // SetPositionLeftOrNot keeps an array in this same order, and the layout functions answer with
    // indexes into it. Reordering one without the other would move the wrong panels.
    TControl* const panels[4] = {OwnerDrawPanel3, OwnerDrawPanel2, Panel14, XPTabControl4};
    if (page == TradingPage::Trade) {
        // All four panels are hidden and unaligned first, because SetPositionLeftOrNot touches
        // only the ones it shows: a panel left over from another page would otherwise keep its
        // edge.
        for (TControl* c : panels) {
            c->Visible = false;
            c->Align = alNone;
        }
        Splitter3->Visible = false;
        Splitter3->Align = alNone;
        SetPositionLeftOrNot();
    } else if (const int fill = ListPanelFillingPage(page); fill >= 0) {
        Splitter3->Visible = false;
        for (int i = 0; i < 4; ++i)
            if (i != fill) panels[i]->Visible = false;
        panels[fill]->Align = alClient;
        panels[fill]->Visible = true;
    }
}

// Arranges the two lists of the trading page as the settings ask, one above the other or side by
// side. It relies on Panel4Resize having hidden and unaligned the panels just before.
void TMFrame::SetPositionLeftOrNot() {
    const TradeListSettings& lists = Trade->ListSettings();
    ListLayoutInput in;
    in.sideBySide = lists.sideBySide;
    in.first = lists.first;
    in.second = lists.second;
    in.share = lists.share;
    in.shareWidth = lists.shareWidth;
    in.width = Panel4->Width;
    in.height = Panel4->Height;
    const ListLayout out = LayOutLists(in);
    TControl* const panels[4] = {OwnerDrawPanel3, OwnerDrawPanel2, Panel14, XPTabControl4};
    const ListSplitterPlace& sp = out.splitter;
    // Controls aligned to one edge stack in their parent's order: the edge panel, then the splitter inside it, then
    // the fill, each brought to the end of that order as it is aligned.
    int edge = 0;
    for (int i = 0; i < 4; ++i) {
        const ListPanelPlace& p = out.panels[i];
        // The first pass takes only the panel at an edge; the one filling the rest has to wait
        // until that panel and the splitter have their places.
        if (!p.shown || p.align == ListAlign::Client) continue;
        edge = p.size;
        panels[i]->BringToFront();
        if (p.align == ListAlign::Bottom) {
            // The bounds are set beside the intended edge before the alignment takes over. In a
            // Panel4 300 high, an edge panel of 120 starts at 180.
            panels[i]->SetBounds(0, in.height - p.size, in.width, p.size);
            panels[i]->Align = alBottom;
        } else {
            panels[i]->SetBounds(0, 0, p.size, in.height);
            panels[i]->Align = alLeft;
        }
        panels[i]->Visible = true;
    }
    if (sp.shown) {
        Splitter3->MinSize = sp.minimum;
        Splitter3->BringToFront();
        if (sp.align == ListAlign::Bottom) {
            // Continues from the edge panel: with the height 300, an edge of 120 and a splitter of
            // 4, it starts at 300 - 120 - 4 = 176, directly above the panel.
            Splitter3->SetBounds(0, in.height - edge - sp.size, in.width, sp.size);
            Splitter3->Align = alBottom;
        } else {
            Splitter3->SetBounds(sp.left, sp.top, sp.size, in.height);
            Splitter3->Align = alLeft;
        }
        Splitter3->Visible = true;
    }
    for (int i = 0; i < 4; ++i) {
        const ListPanelPlace& p = out.panels[i];
        if (!p.shown || p.align != ListAlign::Client) continue;
        // The fill gets its size along the divided direction first; the alignment then settles its
        // position and the other dimension.
        if (sp.align == ListAlign::Bottom)
            panels[i]->Height = p.size;
        else
            panels[i]->Width = p.size;
        panels[i]->BringToFront();
        panels[i]->Align = alClient;
        panels[i]->Visible = true;
    }
}

void TMFrame::Panel8Resize(TObject*) {
    const TradeRect r = OrderListRect(Panel8->Width, Panel8->Height);
    XPListView1->SetBounds(r.x, r.y, r.width, r.height);
    for (TControl* button : {static_cast<TControl*>(XPButton1), static_cast<TControl*>(XPButton3),
                             static_cast<TControl*>(XPButton30), static_cast<TControl*>(XPButton4)})
        button->Visible = true;
}

// Switches the area between floating and docked. The branch follows the FloatUI setting, not the
// panel, and each branch checks separately whether the panel has to move. A null Sender docks the
// area without touching the setting, which is how OnTradeCloseClick docks it for the login page.
void TMFrame::OnTradeFloatClick(TObject* Sender) {
    TradingSettings& w = TradingOptions;
    const std::string investorFile = InvestorFile();
    const bool docked = Panel7->Align == alBottom;
    char text[64];
    if (w.FloatUI) {
        PanelQuickDeal->Visible = false;
        if (Sender) {
            w.FloatUI = false;
            WriteFloatUI(investorFile, false);
        }
        if (docked) return;
        // The floating bounds are written before docking overwrites them, in the form
        // "120,80,900,320"; the other branch reads them back through FloatingRect.
        snprintf(text, sizeof text, "%i,%i,%i,%i", int(Panel7->Left), int(Panel7->Top), int(Panel7->Width),
                 int(Panel7->Height));
        WritePrivateProfileStringA("UI", "FloatPos", text, investorFile.c_str());
        char stored[32] = {};
        GetPrivateProfileStringA("UI", "WndHeight", "", stored, sizeof stored, investorFile.c_str());
        // The height is set while the panel is not aligned yet, because bottom alignment keeps the
        // height and takes over the position and width.
        Panel7->Height = DockedHeight(stored, Splitter2->MinSize);
        Panel7->Align = alBottom;
        if (Panel7->Visible) ShowSplitterAboveArea();
    } else {
        w.FloatUI = true;
        WriteFloatUI(investorFile, true);
        if (docked) {
            // The docked height is stored no smaller than the splitter's minimum: a panel of 90
            // with a minimum of 120 is stored as "120". It goes to both the investor's file and
            // the user's file, while docking above reads the investor's.
            snprintf(text, sizeof text, "%i", std::max(int(Panel7->Height), int(Splitter2->MinSize)));
            WritePrivateProfileStringA("UI", "WndHeight", text, investorFile.c_str());
            WritePrivateProfileStringA("UI", "WndHeight", text, UserConsignFile(UserPath).c_str());
            // The splitter belongs to the docked area, so it goes before the panel leaves the
            // edge. The alignment is cleared before the bounds are set, or the frame would pull
            // the panel back to the bottom.
            Splitter2->Visible = false;
            Panel7->Align = alNone;
            char stored[64] = {};
            // With no stored position four zeros go to FloatingRect, together with the client size
            // and the minimum it has to work with.
            GetPrivateProfileStringA("UI", "FloatPos", "0,0,0,0", stored, sizeof stored, investorFile.c_str());
            const TradeRect r = FloatingRect(stored, ClientWidth, ClientHeight, Splitter2->MinSize);
            Panel7->SetBounds(r.x, r.y, r.width, r.height);
            Panel7->BringToFront();
        }
        if (w.QuickDeal) PanelQuickDeal->Visible = true;
    }
    // Called even if the moves above already caused a resize, because the arrangement depends on
    // docking as well as on size.
    Panel7Resize(nullptr);
}

// Tells the setting, not the present state: after OnTradeCloseClick has docked a floating area,
// the panel is at the bottom while this still returns true.
bool TMFrame::FloatingTradeWindow() const {
    return TradingOptions.FloatUI;
}

void TMFrame::Panel7NcHittest(TObject*, int X, int Y, int& Result) {
    // The coordinates are cut to signed 16 bits, so a point left of or above the main screen keeps
    // its sign: 65526 becomes -10. They are then turned from screen to panel coordinates for the
    // hit test.
    POINT p{int16_t(X), int16_t(Y)};
    if (Panel7->HandleAllocated()) ::ScreenToClient(Panel7->GetHandle(), &p);
    Result = TradeAreaHitTest(p.x, p.y, Panel7->Width, Panel7->Height, Panel7->Align == alBottom);
}

// A docked area, or a hit without a cursor of its own, leaves Handled untouched, so the usual
// cursor handling goes on.
void TMFrame::Panel7SetCursor(TObject*, int HitTest, bool& Handled) {
    if (Panel7->Align == alBottom) return;
    if (LPCSTR cursor = TradeAreaCursor(HitTest)) {
        ::SetCursor(LoadCursorA(nullptr, cursor));
        Handled = true;
    }
}

void TMFrame::Panel7GetMinMaxInfo(TObject*, MINMAXINFO* Info) {
    // The minimum size applies only while floating; a docked area is limited by its splitter.
    if (Panel7->Align == alBottom || !Info) return;
    Info->ptMinTrackSize.x = kTradeMinWidth;
    Info->ptMinTrackSize.y = kTradeMinHeight;
}

// Docked, the area is a plain surface. Floating, it draws its own frame from the outside in: one
// ring a pixel wide for each frame colour, then the title band, then the rest, with the title
// written last so that no fill covers it.
void TMFrame::Panel7Draw(TObject*, HDC DC, RECT* Rect) {
    RECT r = *Rect;
    const COLORREF face = ColorToRGB(Panel7->Color);
    if (Panel7->Align == alBottom) {
        FillSolid(DC, r, face);
        return;
    }
    for (COLORREF colour : kTradeFrameColors) {
        FrameSolid(DC, r, colour);
        InflateRect(&r, -1, -1);
    }
    RECT band = r;
    // The band is cut at the bottom of the area, so a very low panel does not get a band beyond
    // its edge, and the rest below it is then empty.
    band.bottom = std::min(r.bottom, r.top + kTradeBandHeight);
    FillSolid(DC, band, kTradeFrameColors[2]);
    RECT rest = r;
    rest.top = band.bottom;
    FillSolid(DC, rest, face);
    const TradeTitle title =
        TradeTitleFor(Trade->Events().Session().TradeLinkState, AnsiString(Application->Title).c_str());
    ScopedFont font(DC, CreateFontA(12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体"));
    const int oldMode = SetBkMode(DC, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(DC, title.color);
    // The length is counted in bytes, as TextOutA expects: a two-byte Chinese character counts as
    // 2.
    TextOutA(DC, r.left + 4, r.top + 5, title.text.c_str(), int(title.text.size()));
    SetTextColor(DC, oldColour);
    SetBkMode(DC, oldMode);
}

// Draws the investor's name, taken from Label14, as pieces one under another at x = 4. The height
// of each piece depends on the number of pieces, its own index and whether the lists stand side by
// side.
void TMFrame::PanelCmdBtnDraw(TObject*, HDC DC, RECT* Rect) {
    FillSolid(DC, *Rect, RGB(255, 255, 255));
    const std::string name = AnsiString(Label14->Caption).c_str();
    const std::vector<std::string> pieces = InvestorNamePieces(name.c_str());
    ScopedFont font(DC, CreateFontA(14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma"));
    const int oldMode = SetBkMode(DC, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(DC, RGB(64, 64, 64));
    const int n = int(pieces.size());
    for (int k = 0; k < n; ++k)
        TextOutA(DC, 4, InvestorNamePieceY(Rect->bottom, n, k, Trade->ListSettings().sideBySide), pieces[k].c_str(),
                 int(pieces[k].size()));
    SetTextColor(DC, oldColour);
    SetBkMode(DC, oldMode);
}

void TMFrame::XPButtonCmdCloseDrawCaption(TObject* Sender, HDC DC, RECT*) {
    auto* button = dynamic_cast<TXPButton*>(Sender);
    if (!button) return;
    const int tag = int(button->Tag);
    // Tag is both the image index and the kind of button. The list must hold more images than the
    // tag's value: with three images, tags 0 to 2 use them and tag 3 falls through to the drawn
    // sign.
    if (ImageListCmdButton->Count > tag) {
        TCanvas canvas;
        canvas.Handle = DC;
        ImageListCmdButton->Draw(&canvas, 3, 3, tag);
        return;
    }
    // Without images each button draws its sign in the 15-pixel square at (3, 3).
    ScopedPen pen(DC, PS_SOLID, 2, RGB(64, 64, 64));
    switch (tag) {
        case 0:  // close
            // LineTo leaves out its end point, so each stroke's path stops one pixel short of the
            // coordinates given here.
            MoveToEx(DC, 6, 6, nullptr);
            LineTo(DC, 14, 14);
            MoveToEx(DC, 14, 6, nullptr);
            LineTo(DC, 6, 14);
            break;
        case 1: {  // float or dock
            // The right and bottom edges of a RECT lie outside it: this outline covers x from 5 to
            // 15 and y from 5 to 14.
            RECT outer{5, 5, 16, 15};
            FrameSolid(DC, outer, RGB(64, 64, 64));
            RECT bar{5, 5, 16, 7};
            FillSolid(DC, bar, RGB(64, 64, 64));
            break;
        }
        case 2:  // hide
            MoveToEx(DC, 5, 13, nullptr);
            LineTo(DC, 15, 13);
            break;
        default: {  // lock
            RECT body{5, 10, 15, 16};
            FillSolid(DC, body, RGB(64, 64, 64));
            Arc(DC, 7, 4, 14, 13, 14, 9, 7, 9);
            break;
        }
    }
}

// Locks the display without releasing the broker library: the page goes to the login page, whose
// controls are turned into an unlock form with an empty password box. The page is set before the
// layout, which reads it.
void TMFrame::OnTradeLockClick(TObject*) {
    Trade->TradingLocked = true;
    SetTradePage(TradingPage::Login);
    Panel7Resize(nullptr);
    Label10->Caption = "交易已锁定，请输入交易密码解锁。";
    XPButton5->Caption = "解锁";
    XPButton5->Enabled = true;
    XPEdit5->Enabled = true;
    XPEdit5->Text = "";
    LabelSK1->Visible = false;
    XPComboBoxSecurityType->Visible = false;
    XPEditSK1->Visible = false;
}

// Runs from the one-second timer. The cheap tests come first: already locked, switched off by zero
// or fewer minutes, or not logged in.
void TMFrame::AutoLockTradeArea(uint32_t now) {
    const int minutes = TradingOptions.AutoLockSystem;
    if (Trade->TradingLocked || minutes <= 0 || !TradingLoggedIn(TradePage())) return;
    LASTINPUTINFO input{sizeof(LASTINPUTINFO), 0};
    // Windows reports the last input of the whole session, so typing in another program also puts
    // off the lock.
    if (!GetLastInputInfo(&input)) return;
    // The unsigned difference bridges the wrap of the 32-bit tick count: now 0x10 and a last input
    // at 0xFFFFFFF0 give 0x20, or 32 ms. It needs both values on the same clock, with now not the
    // earlier one.
    if (AutoLockDue(Trade->TradingLocked, TradePage(), minutes, now - input.dwTime)) OnTradeLockClick(XPButtonCmdLock);
}

// Ends the trading session and returns the area to its login page. The steps are ordered around
// the release of the library: what still has to be asked of it comes before TradeFinalize, and
// clearing the data it supplied comes after.
void TMFrame::OnTradeCloseClick(TObject* Sender) {
    TradeSession& session = Trade->Events().Session();
    // The question comes up only if CloseAsks wants it. Answering no returns before anything is
    // changed.
    if (CloseAsks(session.AutoRelogin, session.TradingPage) &&
        MessageBoxA(GetHandle(), "关闭交易系统？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) {
        if (TradingLoggedIn(session.TradingPage)) RestoreTradeAreaFocus();
        return;
    }
    Application->Title = ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "AppTitle", "Title", "衡舟").c_str();
    // Automatic orders are disarmed and reconnecting is turned off before the library is released,
    // so neither is still set once it is gone.
    Trade->DisarmAutoOrders();
    session.AutoRelogin = false;
    char investor[16] = {};
    if (TraderApi.GetInvestor) TraderApi.GetInvestor(nullptr, investor, nullptr);
    investor[15] = 0;
    if (TraderApi.TradeFinalize) TraderApi.TradeFinalize();
    Trade->Login().Forget();
    Trade->Stores().contracts.Clear();
    for (TCustomListControl* box :
         {static_cast<TCustomListControl*>(ComboBox1), static_cast<TCustomListControl*>(ComboBox1001),
          static_cast<TCustomListControl*>(XPComboBoxF1), static_cast<TCustomListControl*>(XPComboBox8)})
        box->Items->Clear();
    Trade->Log().Close();
    PanelQuickDeal->Visible = false;
    // The null sender docks a floating area while the FloatUI setting stays as the user chose it.
    if (Panel7->Align != alBottom) OnTradeFloatClick(nullptr);
    SetTradePage(TradingPage::Login);
    Panel7Resize(nullptr);
    // Only the four listed buttons also hide the area and prepare the login panel again; another
    // sender, or none, leaves it showing the login page.
    if (Sender && (Sender == XPButtonCmdClose || Sender == XPButton6 || Sender == XPButton18 || Sender == XPButton52)) {
        // The layout is stored for the investor the released library had.
        if (N37->Checked) ToggleTradeArea(investor);
        InitTradePanel(0);
    }
    if (HandleAllocated()) PostMessageA(GetHandle(), WM_LINK_EVENT, 0, 0);
}

// The navigation: the tree while docked, the tab strip while floating, one index for both.
void TMFrame::XPTreeView1Changing(TObject*, TTreeNode* Node, bool& AllowChange) {
    // The tree reports a node and the strip a number; both become a parent and an index. A strip
    // entry has no parent, so it counts as a top-level entry.
    if (Node) NavigationChanging(Node->GetParent(), Node->GetIndex(), AllowChange);
}

void TMFrame::XPTabControl1Changing(TObject*, bool& AllowChange) {
    // The strip's selection has not moved yet, so the tab being clicked is read here, while
    // XPTabControl1Change reads the selected TabIndex.
    NavigationChanging(nullptr, XPTabControl1->TabClicking, AllowChange);
    if (!AllowChange) XPTabControl1->Invalidate();
}

void TMFrame::XPTreeView1Change(TObject*, TTreeNode* Node) {
    if (Node) OpenTradePage(Node->GetParent(), Node->GetIndex());
}

void TMFrame::XPTabControl1Change(TObject*) {
    OpenTradePage(nullptr, XPTabControl1->TabIndex);
}

namespace {

// Reads the same two keys with the same defaults as FillTradeNavigation. If they differed, a
// click's position would be matched against another set of entries than the one on screen.
NavigationItems ShownNavigationItems() {
    NavigationItems items;
    items.showTransfer = GetPrivateProfileIntA("UI", "ShowTransfer", 1, "..\\cfg\\Consign.ini") != 0;
    items.showStatistics = GetPrivateProfileIntA("UI", "ShowStatistics", 1, "..\\cfg\\Consign.ini") != 0;
    return items;
}

bool FundsTransferProgram() {
    return GetPrivateProfileIntA("UI", "FundsTransfer", 0, "..\\cfg\\consign.ini") != 0;
}

// Starts a sibling program; with input, it is written to the program's standard input and the pipe closed.
bool StartProgram(const std::string& commandLine, const std::string* input) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    // The child can use the pipe only if the handle is inheritable and CreateProcessA is told to
    // pass handles on. Without input no handle is inherited.
    if (input) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = readEnd;
    }
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, input ? TRUE : FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
    if (input) {
        CloseHandle(readEnd);
        if (started) {
            // The text ends with a line feed, so the program can read it as one line.
            const std::string text = *input + "\n";
            DWORD written = 0;
            WriteFile(writeEnd, text.data(), DWORD(text.size()), &written, nullptr);
        }
        CloseHandle(writeEnd);
    }
    if (!started) return false;
    // Closing these handles only gives up this program's hold on them; the started program runs
    // on, and nothing here waits for it to end.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

// Decides what a click on a navigation entry does before the selection moves. Steps that are no
// page, such as a message, a dialog or another program, are carried out here; a change that goes
// through then reaches OpenTradePage. Child nodes of the tree are ignored.
void TMFrame::NavigationChanging(TTreeNode* Parent, int Index, bool& AllowChange) {
    if (Parent) return;
    // Index is a position among the entries shown; with the two switches it is turned into the
    // number that NavigationStepOf and OpenTradePage work with.
    const int nav = NavigationIndexOf(Index, ShownNavigationItems());
    ConfigureMgr* config = ConfigureMgr::Instance();
    NavigationSettings settings;
    settings.conditionRight = FeatureRightGranted(0, 0x08);
    settings.fundsPassword = config->GetInt(CFG_TRADING, "Option", "IOfundpwd", 0) != 0;
    settings.fundsTransfer = FundsTransferProgram();
    settings.bankWeb = config->GetString(CFG_TRADING, "Option", "BankSecuWeb", "");
    char system[8] = {};
    TradeSystemShortName(system);
    settings.tradeSystem = system;
    const NavigationStep step = NavigationStepOf(nav, settings);
    // AllowChange is only ever cleared here, so a refusal already made by someone else stands.
    if (!NavigationAllows(step)) AllowChange = false;
    switch (step) {
        case NavigationStep::NoRight:
            MessageBoxA(GetHandle(), "您没有使用条件单的权限。  ", "警告", MB_OK | MB_ICONWARNING);
            RestoreTradeAreaFocus();
            break;
        case NavigationStep::FundsPassword: {
            std::string password;
            if (AskFundsPassword(this, password) && !password.empty()) {
                password.resize(std::min<size_t>(password.size(), 63));
                const int result = TraderApi.IOfundPwdValidate ? TraderApi.IOfundPwdValidate(password.c_str()) : 0;
                std::fill(password.begin(), password.end(), '\0');
                if (result != 0) {
                    char text[64];
                    snprintf(text, sizeof text, "密码验证失败 (%i) 。  ", result);
                    MessageBoxA(GetHandle(), text, "错误", MB_OK | MB_ICONERROR);
                    return;
                }
            }
            Panel7Resize(nullptr);
            RestoreTradeAreaFocus();
            break;
        }
        case NavigationStep::FundsProgram:
            // Window handles have only 32 significant bits, also in a 64-bit program, so passing
            // one as an unsigned long loses nothing.
            if (!StartProgram(FundFlowCommandLine(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetHandle())),
                                                  Trade->Login().TradeAccount()),
                              nullptr))
                MessageBoxA(GetHandle(), "fundflow.exe文件未找到或损坏  ", "错误", MB_OK | MB_ICONERROR);
            RestoreTradeAreaFocus();
            break;
        case NavigationStep::BankWeb:
            // Only a web address is handed to the browser: a configured program or file would be run.
            if (!OpenableAddress(settings.bankWeb) || !OpenAddress(settings.bankWeb))
                MessageBoxA(GetHandle(), "无法启动浏览器。  ", "错误", MB_OK | MB_ICONERROR);
            break;
        case NavigationStep::Statistics:
            ShowSettlementReport(this);
            break;
        case NavigationStep::Options:
            RunTradeOptions();
            break;
        case NavigationStep::WebProgram: {
            // Leads from the navigation number back to the configuration key: a number of 10 gives
            // 1 and so reads treeItem1 and treeItem1T_M_ID.
            const int i = nav - 9;
            char key[32], value[512] = {};
            snprintf(key, sizeof key, "treeItem%i", i);
            GetPrivateProfileStringA("treeView", key, "", value, sizeof value, "..\\cfg\\usersetting.ini");
            snprintf(key, sizeof key, "treeItem%iT_M_ID", i);
            const int moduleId = int(GetPrivateProfileIntA("treeView", key, -1, "..\\cfg\\usersetting.ini"));
            // A negative server index is passed on as 0, since the command line takes it unsigned.
            const int server = std::max(0, Trade->Login().TradeServerIndex());
            // The password goes to the program through its standard input and is not an argument
            // of the command line built below.
            const std::string password = Trade->Login().TradePassword();
            if (!StartProgram(
                    WebPostCommandLine(SplitTreeItem(value), Trade->Login().TradeAccount(), moduleId, unsigned(server)),
                    &password))
                MessageBoxA(GetHandle(), "webpost.exe文件未找到或损坏  ", "错误", MB_OK | MB_ICONERROR);
            break;
        }
        default:
            break;
    }
}

// Runs the options dialog and then carries its changes over to the open area. The old mode,
// floating and quick-deal settings are noted before the dialog, because it writes straight into
// the shared settings record.
void TMFrame::RunTradeOptions() {
    TradeSession& session = Trade->Events().Session();
    TradingSettings& w = TradingOptions;
    OptionsChange change{w.OrderPanelMode, 0, w.FloatUI, false, w.QuickDeal, false};
    const bool sideBySide = Trade->ListSettings().sideBySide;
    const bool ok = RunTradeOptionsDialog(*Trade, this);
    // The dialog changes the settings record; the session follows its order-panel mode.
    session.OrderPanelMode = w.OrderPanelMode;
    if (ok) {
        if (Trade->ListSettings().sideBySide && !sideBySide)
            Panel7->Height = Panel7->Height + 1;
        else
            Panel7Resize(nullptr);
        SetTradePage(TradingPage::Trade);
        // Both panels start again from the configured price kind.
        OrderEntry& entry = Entry();
        entry.PriceKindA = entry.PriceKindB = w.DefaultPrice;
        XPEdit1002->Text = DefaultPriceWord(w.DefaultPrice);
        XPEdit2->Text = DefaultPriceWord(w.DefaultPrice);
    }
    Trade->Confirm().LogTradeSettings();
    // The new values are filled in after the dialog, and OptionsAftermathOf compares the two sets.
    // This also runs when the dialog was not confirmed.
    change.newMode = w.OrderPanelMode;
    change.newFloat = w.FloatUI;
    change.newQuickDeal = w.QuickDeal;
    const OptionsAftermath after = OptionsAftermathOf(change);
    if (after.copyToPanelB) {
        // Panel B takes the contract panel A had, as a tradable code, with a fresh volume and a limit price.
        // Found before the box is emptied: its change handler lets the panel's contract go.
        const CContractInfo* contract = Entry().ContractOf(Entry().Contract);
        const std::string code = contract ? contract->code : "";
        ComboBox1->Text = "";
        if (!code.empty()) ComboBox1->Text = code.c_str();
        SetDefaultOrderVolume(1);
        XPEdit2->Text = "";
        ComboBox5->ItemIndex = ComboBox5->Items->IndexOf("1.限价");
        ComboBox5Change(ComboBox5);
    }
    if (after.copyToPanelA) {
        // The other direction of the same move: panel A takes the contract text of panel B, and
        // the button's handler is then run by hand.
        ComboBox1001->Text = ComboBox1->Text;
        XPButton1002Click(nullptr);
    }
    if (after.relayout) {
        CopyOrderPanelToQuickDeal(true, true, true);
        Panel7Resize(nullptr);
    }
    // Keyboard ordering belongs to panel B, so the flag is derived from the mode instead of being
    // kept on its own. The buttons below are redrawn when the aftermath reports a change in it.
    w.KeyboardOrderMode = w.OrderPanelMode == kOrderPanelB;
    if (after.keyboardOrdersChanged)
        for (TControl* button :
             {XPButton32, XPButton33, XPButton34, XPButton2, XPButton37, XPButton35, XPButton38, XPButton39})
            button->Invalidate();
    if (after.warnKeyboardOrders) MessageBoxA(GetHandle(), kKeyboardOrdersWarning, "警告", MB_OK | MB_ICONWARNING);
    if (after.refloat) {
        // OnTradeFloatClick flips the setting itself, so the old value is put back first. If the
        // dialog changed false to true, false is restored and the click then makes it true and
        // undocks the area; without this the click would undo the choice.
        w.FloatUI = change.oldFloat;
        OnTradeFloatClick(XPButtonCmdFloat);
    }
    if (after.setQuickDeal) PanelQuickDeal->Visible = after.quickDealShown;
    Label1005->Caption = "";
    RestoreTradeAreaFocus();
}

// Opens the page of a navigation entry once the selection has moved. The page's own controls are
// prepared first, then the session's page is set, and the layout follows.
void TMFrame::OpenTradePage(TTreeNode* Parent, int Index) {
    if (Parent) return;
    const int nav = NavigationIndexOf(Index, ShownNavigationItems());
    const int mode = Trade->Events().Session().OrderPanelMode;
    if (nav == 0 && mode == 2) XPPushRadioButton4->Visible = false;
    if (nav == 1 && mode == 2) XPPushRadioButton4->Visible = true;
    if (nav == 4 && XPTabControl4->Tabs->Count > 0) {
        // The condition page opens on its first tab. The tab's handler is called by hand, so the
        // contents load even if that tab was selected already.
        XPTabControl4->TabIndex = 0;
        if (XPTabControl4->OnChange) XPTabControl4->OnChange(XPTabControl4);
    }
    if (nav == 5 && XPTabControl2->TabIndex < 0) XPTabControl2->Visible = false;
    // The query page keeps the tab last used; its handler is run again to refresh what that tab
    // shows.
    if (nav == 5 && XPTabControl2->TabIndex >= 0 && XPTabControl2->OnChange) XPTabControl2->OnChange(XPTabControl2);
    // With the separate transfer program in use, this entry opens no page here. The session's page
    // stays, and the layout selects that page's node and tab again.
    if (nav == 8 && FundsTransferProgram()) {
        Panel7Resize(nullptr);
        return;
    }
    if (nav == 8) {
        // The transfer form starts empty at each visit, and both result panels go back to "待查", so
        // figures from an earlier query do not look current.
        XPEditBank1->Text = "";
        XPEditBank2->Text = "";
        XPPriceEditBank2->Text = "";
        PanelBank2->Caption = "待查";
        PanelBank3->Caption = "待查";
        if (XPTabControl3->OnChange) XPTabControl3->OnChange(XPTabControl3);
    }
    const std::optional<TradingPage> page = TradePageOf(nav, false);
    // An entry without a page of its own leaves the page as it is.
    if (!page) return;
    SetTradePage(*page);
    Panel7Resize(nullptr);
}

// Hands over window handles, not controls, so it has to run once the windows exist: a list or box
// without a handle is left out. The leading :: in the last call reaches the free function, which
// this method's own name would otherwise hide.
void TMFrame::SubclassTradeWindows() {
    TradeHookedWindows windows;
    for (TXPListView* list : {XPListView1, XPListView2, XPListView3, XPListViewConditionOrder, XPListView5})
        if (list && list->HandleAllocated()) windows.lists.push_back(list->GetHandle());
    for (TComboBox* box : {ComboBox1001, ComboBox1})
        if (box && box->HandleAllocated()) windows.contractBoxes.push_back(box->GetHandle());
    if (Panel13->HandleAllocated()) windows.linkParent = Panel13->GetHandle();
    ::SubclassTradeWindows(windows);
}
