// The trading area's initialisation stages shown in the frame's controls, and the login page's handlers: the login
// button, the account box's Enter, the seat and security-type boxes, the verification code, the soft keyboard and
// the page's layout. The rules are the trading area's; these handlers read and write the controls.
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "controls/banner_splitter.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_list_view.h"
#include "controls/xp_memo.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_push_radio_button.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_rich_edit.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_tree_view.h"
#include "controls/xp_up_down.h"
#include "core/window_messages.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_focus.h"
#include "trading/trade_init.h"
#include "trading/trade_lists.h"
#include "trading/trade_login.h"
#include "trading/trade_words.h"
#include "trading/trader_seats.h"
#include "trading/trading_settings.h"
#include "vcl/button.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/listview.h"
#include "vcl/updown.h"
#include "win32/profile.h"
#include "win32/richedit.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Key-up handlers take the key by reference and a shift state besides the sender, so they need a
// binder of their own. A component that is not a windowed control, or an event other than OnKeyUp,
// gives false and nothing is attached. The lambda keeps a plain pointer to the frame, so the frame
// must outlive the control's handler.
bool BindAccountKeyUp(TMFrame& f, TComponent* c, const std::string& event) {
    auto* control = dynamic_cast<TWinControl*>(c);
    if (!control || event != "OnKeyUp") return false;
    TMFrame* frame = &f;
    control->OnKeyUp = [frame](TObject* s, WORD& key, TShiftState shift) { frame->XPComboBox1KeyUp(s, key, shift); };
    return true;
}

// Follows the same pattern for owner-drawn panels, whose OnDraw passes a device context and a
// rectangle.
bool BindVerifyDraw(TMFrame& f, TComponent* c, const std::string& event) {
    auto* panel = dynamic_cast<TOwnerDrawPanel*>(c);
    if (!panel || event != "OnDraw") return false;
    TMFrame* frame = &f;
    panel->OnDraw = [frame](TObject* s, HDC dc, RECT* r) { frame->PanelVerifyDraw(s, dc, r); };
    return true;
}

// Replaces the whole list between BeginUpdate and EndUpdate so the control does not repaint for
// every item. An empty vector leaves the list empty. Clearing can lose the selection, so callers
// that need one set ItemIndex after this call.
void Fill(TStrings* items, const std::vector<std::string>& texts) {
    items->BeginUpdate();
    items->Clear();
    for (const std::string& t : texts) items->Add(t.c_str());
    items->EndUpdate();
}

std::vector<std::string> Texts(TStrings* items) {
    std::vector<std::string> texts;
    for (int i = 0; i < items->GetCount(); ++i) texts.push_back(items->Get(i).c_str());
    return texts;
}

// A missing list, or a column at or past the count, is skipped, so a width meant for a column the
// list lacks does no harm.
void SetColumnWidth(TXPListView* list, int column, int width) {
    if (list && column < list->Columns->Count) list->Columns->Items[column]->Width = width;
}

// TColor holds blue in the high byte and red in the low one, so 0x0000FF is red and 0xFF0000 is
// blue. Red text is also larger, 11 against 9.
void ShowLabel10(TLabel* label, const std::string& text, bool red) {
    label->Font->Color = red ? TColor(0x0000FF) : TColor(0xFF0000);
    label->Font->Size = red ? 11 : 9;
    label->Caption = text.c_str();
}

// Wipes the text a password edit gave, so it does not stay in freed memory.
void Wipe(std::string& text) {
    // The bytes are not read again, so the compiler could drop plain writes; volatile keeps them.
    // The loop has to run before clear(), which sets the size to zero and would leave nothing to
    // overwrite.
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

}  // namespace

// The table is built on the first call and shared afterwards. Handlers that take just the sender
// go through BindMemberNotify; the key-up and draw handlers use the binders above. A new entry
// needs a binder that matches its event's signature.
const FrameHandlerBlock& TradeLoginHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"XPButton5Click", BindMemberNotify<&TMFrame::XPButton5Click>},
        {"XPComboBox1KeyUp", BindAccountKeyUp},
        {"XPComboBoxSeatsChange", BindMemberNotify<&TMFrame::XPComboBoxSeatsChange>},
        {"XPComboBoxSecurityTypeChange", BindMemberNotify<&TMFrame::XPComboBoxSecurityTypeChange>},
        {"PanelVerifyClick", BindMemberNotify<&TMFrame::PanelVerifyClick>},
        {"Label1Click", BindMemberNotify<&TMFrame::Label1Click>},
        {"PanelVerifyDraw", BindVerifyDraw},
        {"ImageSoftKeyClick", BindMemberNotify<&TMFrame::ImageSoftKeyClick>},
        {"XPButton7Click", BindMemberNotify<&TMFrame::XPButton7Click>},
        {"XPButton7Exit", BindMemberNotify<&TMFrame::XPButton7Exit>},
        {"XPEdit5Exit", BindMemberNotify<&TMFrame::XPEdit5Exit>},
        {"XPRadioButtonUI1Click", BindMemberNotify<&TMFrame::XPRadioButtonUI1Click>},
        {"Panel11Resize", BindMemberNotify<&TMFrame::Panel11Resize>},
        {"XPButton50Click", BindMemberNotify<&TMFrame::XPButton50Click>},
        {"XPButton19Click", BindMemberNotify<&TMFrame::XPButton19Click>},
    };
    return block;
}

// The trading area runs its stage first, and the controls are then filled from the state it
// leaves, so the two steps cannot be swapped. Stages other than 0 and 1 do nothing. Stage 0 also
// runs again when another seat is chosen.
void TMFrame::InitTradePanel(int stage) {
    if (stage != 0 && stage != 1) return;
    Trade->InitTradePanel(stage);
    if (stage == 0)
        ShowTradePanelState();
    else
        ShowStage1();
}

void TMFrame::ShowTradePanelState() {
    const TradePanelState& p = Trade->Panels();
    // The seat box's handler is detached while its items and index change: XPComboBoxSeatsChange
    // runs stage 0, which leads back here, so an event raised by the refill would re-enter this
    // method.
    TNotifyEvent seatChange = std::move(XPComboBoxSeats->OnChange);
    XPComboBoxSeats->OnChange = nullptr;
    Fill(XPComboBoxSeats->Items, p.seatsShown ? p.seats : std::vector<std::string>{});
    XPComboBoxSeats->ItemIndex = p.seatIndex;
    XPComboBoxSeats->OnChange = std::move(seatChange);
    XPComboBoxSeats->Visible = p.seatsShown;
    LabelSeats->Visible = p.seatsShown;
    // The messages go out only once the edit has a window. The current event mask is read and
    // ENM_LINK added to it, so notifications that were already switched on stay on.
    if (XPRichEdit1->HandleAllocated()) {
        HWND edit = XPRichEdit1->GetHandle();
        SendMessageA(edit, EM_AUTOURLDETECT, TRUE, 0);
        SendMessageA(edit, EM_SETEVENTMASK, 0, SendMessageA(edit, EM_GETEVENTMASK, 0, 0) | ENM_LINK);
    }
    // Without a bound library just the seat box and the link detection have been set; the order
    // controls, the navigation and the login page keep what they had.
    if (!p.libraryBound) return;

    Fill(ComboBox1005->Items, p.priceTypes);
    Fill(XPListBox1012->Items, p.priceWords);
    // A height of zero means there is nothing to apply and the control keeps its present one; the
    // drop-down count below follows the same rule.
    if (p.priceWordsHeight) XPListBox1012->Height = p.priceWordsHeight;
    Fill(ComboBox1002->Items, p.offsetItems);
    if (p.offsetDropDownCount) ComboBox1002->DropDownCount = p.offsetDropDownCount;
    XPButton1026->Enabled = p.maxVolumeButtons;
    if (XPButton39) XPButton39->Enabled = p.maxVolumeButtons;

    // The navigation, with its change check detached while the items move.
    TTVChangingEvent changing = std::move(XPTreeView1->OnChanging);
    XPTreeView1->OnChanging = nullptr;
    TTreeNodes* nodes = XPTreeView1->Items;
    nodes->BeginUpdate();
    nodes->Clear();
    for (const TradeTreeItem& item : p.tree) {
        // A null parent puts the item at the top level. The normal and selected images are the
        // same, so the icon does not change when the item is selected.
        TTreeNode* node = nodes->Add(nullptr, item.text.c_str());
        node->ImageIndex = item.image;
        node->SelectedIndex = item.image;
    }
    nodes->EndUpdate();
    XPTreeView1->FullExpand();
    XPTreeView1->OnChanging = std::move(changing);
    Fill(XPTabControl1->Tabs, p.navTabs);
    Fill(XPTabControl2->Tabs, p.queryTabs);

    XPListViewInOut->Visible = false;
    XPButton53->Visible = false;
    Splitter2->Height = LinkBannerHeight(Trade->Events().Session().TradeLinkState);
    Splitter2->Invalidate();
    Fill(XPComboBoxSecurityType->Items, p.securityTypes);
    PanelCmdBtn->Visible = false;
    XPListView5->Items->Clear();
    Fill(XPComboBox2->Items, p.passwordKinds);
    XPComboBox2->ItemIndex = 0;
    // List 1 means XPListView1, 2 means XPListView2, and any other number falls through to
    // XPListView3. An entry with list 2, column 4 and width 80 sets the fifth column of
    // XPListView2 to 80.
    for (const TradeColumnWidth& c : p.columnWidths)
        SetColumnWidth(c.list == 1 ? XPListView1 : c.list == 2 ? XPListView2 : XPListView3, c.column, c.width);
    XPRadioButton1->Visible = p.positionGrouping;
    XPRadioButton2->Visible = p.positionGrouping;
    Fill(XPTabControl6->Tabs, p.fundsTabs);

    // The login page.
    Fill(XPListBox1->Items, p.servers);
    XPListBox1->ItemIndex = p.serverIndex;
    // The account text is emptied here and filled again further down, when the saved accounts are
    // loaded and the first one is selected. With no saved accounts it stays empty.
    XPComboBox1->Text = "";
    XPEdit5->Text = "";
    XPEdit5->PasswordChar = '*';
    XPEdit5->MaxLength = 31;
    XPEditSK1->Text = "";
    XPEditSK1->MaxLength = 31;
    // A login attempt may have left these controls disabled, so a fresh stage 0 has to enable them
    // again.
    EnableLoginControls(true);
    for (TControl* c : {static_cast<TControl*>(LabelSK1), static_cast<TControl*>(XPEditSK1),
                        static_cast<TControl*>(XPComboBoxSecurityType)})
        c->Visible = true;
    XPButton5->Caption = "登录";
    XPButton28->Visible = p.openAccountShown;
    // Called directly for its effect on Label10: the site hint in small blue text replaces
    // whatever an earlier login attempt left there.
    XPRadioButtonUI1Click(XPRadioButtonUI1);
    if (!p.disclaimer.empty()) Label27->Caption = p.disclaimer.c_str();
    // The order matters: keys[i] takes its caption from softKeys[i] and its place from i, so
    // softKeys must hold at least ten entries. XPButton7Click types the first character of the
    // caption, not the button's position, so captions can be in any order.
    TXPButton* keys[] = {XPButton7,  XPButton8,  XPButton9,  XPButton10, XPButton11,
                         XPButton12, XPButton13, XPButton14, XPButton15, XPButton16};
    for (size_t i = 0; i < 10; ++i) keys[i]->Caption = p.softKeys[i].c_str();
    // The soft keyboard's keys, three columns 34 pixels apart and four rows 26 apart, backspace at the bottom right.
    for (int i = 0; i < 10; ++i) keys[i]->SetBounds((i % 3) * 34, (i / 3) * 26, 33, 25);
    // The width of 67 is two keys and the gap between them, 33 + 1 + 33, so it fills the two
    // columns beside key 9.
    XPButton17->SetBounds(34, 3 * 26, 67, 25);
    // The null sender draws the code already made by stage 0 instead of asking for another.
    PanelVerifyClick(nullptr);
    // The handler is detached while the index is set and then called once by hand, so the
    // verification panel's visibility is right whether or not setting the index raises a change
    // event.
    TNotifyEvent typeChange = std::move(XPComboBoxSecurityType->OnChange);
    XPComboBoxSecurityType->OnChange = nullptr;
    XPComboBoxSecurityType->ItemIndex = p.securityType;
    XPComboBoxSecurityType->OnChange = std::move(typeChange);
    XPComboBoxSecurityTypeChange(XPComboBoxSecurityType);
    XPCheckBox1->Checked = p.saveAccount;
    Fill(XPComboBox1->Items, p.accounts);
    if (!p.accounts.empty()) XPComboBox1->ItemIndex = 0;
    // Mode 1 checks XPRadioButtonUI2, mode 2 checks XPRadioButtonUI3, and any other value checks
    // XPRadioButtonUI1.
    const int mode = TradingOptions.OrderPanelMode;
    (mode == 1 ? XPRadioButtonUI2 : mode == 2 ? XPRadioButtonUI3 : XPRadioButtonUI1)->Checked = true;
    Label18->Caption = p.bankHint.c_str();
    XPButtonCFMMC->Visible = p.cfmmcShown;
    Panel11->Tag = int(Trade->Events().Session().TradingPage);
}

// Puts the order, query and list controls back to their starting state, taking the values that
// vary from the stage 1 view and the trading options. It relies on Trade having run stage 1 just
// before.
void TMFrame::ShowStage1() {
    const TradeStage1View& v = Trade->Stage1View();
    XPListViewConditionOrder->Items->Clear();
    XPEdit6->Text = "";
    Label9->Caption = "可 开: ";
    for (TLabel* l : {Label1005, LabelF66, LabelF65}) l->Caption = "";
    for (TComboBox* box : {static_cast<TComboBox*>(ComboBox1), static_cast<TComboBox*>(ComboBox1001),
                           static_cast<TComboBox*>(XPComboBoxF1), static_cast<TComboBox*>(XPComboBox8)})
        box->Items->Clear();
    // The first item is selected only where there is one; an empty box is left alone.
    for (TComboBox* box : {static_cast<TComboBox*>(ComboBox5), static_cast<TComboBox*>(ComboBoxHedge),
                           static_cast<TComboBox*>(ComboBoxHedge2), static_cast<TComboBox*>(ComboBox1005)})
        if (box->Items->GetCount() > 0) box->ItemIndex = 0;
    for (TControl* c :
         {static_cast<TControl*>(XPEdit2), static_cast<TControl*>(XPEdit1002), static_cast<TControl*>(XPPriceEdit2)})
        c->Text = "";
    XPButton1032->Hint = "";
    XPButton1033->Hint = "";
    ComboBox1002->ItemIndex = v.offsetItem;
    // The volume boxes and their up-down controls are set to 1 together, so the next arrow press
    // counts from the number shown.
    XPEdit1->Text = "1";
    XPEdit1001->Text = "1";
    XPEdit12->Text = "1";
    UpDown1->Position = 1;
    UpDown1001->Position = 1;
    XPUpDown1->Position = 1;
    Panel12->Color = TColor(0xFFFFFF);
    Panel1012->Color = TColor(0xFFFFFF);
    for (TControl* panel :
         {static_cast<TControl*>(PanelF24), static_cast<TControl*>(PanelF25), static_cast<TControl*>(PanelF29)})
        panel->Color = TColor(OrderPanelColour(TradingOptions.OrderColor));
    // These two were emptied in the loop above and now take the view's price text; XPPriceEdit2
    // stays empty.
    XPEdit1002->Text = v.priceText.c_str();
    XPEdit2->Text = v.priceText.c_str();
    XPRichEdit1->Clear();
    XPButton19->Caption = "确认";
    XPButton18->Caption = "退出";
    XPMemo3->Clear();
    XPMemo2->Clear();
    for (TXPTabControl* tabs : {XPTabControl2, XPTabControl3, XPTabControl5})
        if (tabs->Tabs->GetCount() > 0) tabs->TabIndex = 0;
    XPButton4->Tag = 0;
    Panel8->Tag = 0;
    XPListView1->Tag = v.orderListTag;
    XPPushRadioButton4->Visible = v.allShown;
    (v.cancellableOnly ? XPPushRadioButton3 : XPPushRadioButton4)->Checked = true;
    // This can tick the box but does not untick it: when oneKeyOrder is false the box keeps its
    // present state.
    if (v.oneKeyOrder) XPCheckBoxF5->Checked = true;
    XPListView1->Items->Clear();
    Panel14->Tag = 0;
    XPRadioButton3->Checked = true;
    XPListView2->Items->Clear();
    Label15->Visible = false;
    XPPushRadioButton2->Visible = v.arbitrageShown;
    Panel16->Tag = 0;
    XPListView3->Items->Clear();
    XPButton48->Tag = TradingOptions.HideTradePanel;
}

// Switches the login page's inputs as one group. The login button is among them, so it cannot be
// pressed again while they are disabled.
void TMFrame::EnableLoginControls(bool enabled) {
    for (TControl* c :
         {static_cast<TControl*>(XPListBox1), static_cast<TControl*>(XPRadioButtonUI1),
          static_cast<TControl*>(XPRadioButtonUI2), static_cast<TControl*>(XPRadioButtonUI3),
          static_cast<TControl*>(XPRadioButtonUI4), static_cast<TControl*>(XPComboBox1),
          static_cast<TControl*>(XPEdit5), static_cast<TControl*>(XPComboBoxSecurityType),
          static_cast<TControl*>(XPEditSK1), static_cast<TControl*>(XPCheckBox1), static_cast<TControl*>(Label1),
          static_cast<TControl*>(XPButton5), static_cast<TControl*>(XPComboBoxSeats)})
        c->Enabled = enabled;
}

// Collects the page's controls into one input, lets Press decide, and then applies the result's
// flags to the controls. The flags are independent, so several can act in one call and their order
// below matters.
void TMFrame::XPButton5Click(TObject*) {
    TradeLoginInput in;
    in.server = XPListBox1->ItemIndex;
    in.account = AnsiString(XPComboBox1->Text).c_str();
    in.password = AnsiString(XPEdit5->Text).c_str();
    in.second = AnsiString(XPEditSK1->Text).c_str();
    // Only index 1 counts as the second type; anything else, including no selection, is sent as 0.
    in.securityType = XPComboBoxSecurityType->ItemIndex == 1 ? 1 : 0;
    in.mode = XPRadioButtonUI2->Checked ? 1 : XPRadioButtonUI3->Checked ? 2 : XPRadioButtonUI4->Checked ? 3 : 0;
    in.saveAccount = XPCheckBox1->Checked;
    in.accounts = Texts(XPComboBox1->Items);
    // A combo box's edit field is a child window of the box, so while the user types, GetFocus
    // gives the child. Both the box itself and a focused window whose parent is the box count as
    // focus in the account box.
    if (XPComboBox1->HandleAllocated()) {
        HWND focus = GetFocus(), box = XPComboBox1->GetHandle();
        in.focusInAccountBox = focus && (focus == box || ::GetParent(focus) == box);
    }
    const TradeLoginResult r = Trade->Login().Press(in);
    // Both secrets are wiped before the first return below, so the ignored case clears them too.
    Wipe(in.password);
    Wipe(in.second);
    // An ignored press leaves the message and the controls exactly as they were.
    if (r.ignored) return;
    ShowLabel10(Label10, r.text, r.colour == TradeLoginResult::Red);
    if (r.newCode) PanelVerifyClick(nullptr);
    if (r.unlocked) {
        Panel11->Tag = int(Trade->Events().Session().TradingPage);
        XPButton5->Caption = "登录";
    }
    if (r.controlsDisabled) EnableLoginControls(false);
    // This comes after the disabling above, so the controls end up enabled if both flags are set.
    // They are enabled and shown before the click because a disabled window does not receive mouse
    // input.
    if (r.focusPassword) {
        EnableLoginControls(true);
        for (TControl* c : {static_cast<TControl*>(LabelSK1), static_cast<TControl*>(XPComboBoxSecurityType),
                            static_cast<TControl*>(XPEditSK1)})
            c->Visible = true;
        // Focus is moved by a click at a screen point inside the password edit's rectangle as
        // FocusClickPoint works it out. If the edit has no window, its rectangle cannot be read or
        // no point is found, no click is made.
        RECT screen{};
        POINT at{};
        if (XPEdit5->HandleAllocated() && GetWindowRect(XPEdit5->GetHandle(), &screen) &&
            FocusClickPoint(screen, 2, at))
            ClickAtScreenPoint(at);
    }
}

// Enter moves on to the password only when an account has been typed. CanFocus is checked first
// because SetFocus on a hidden or disabled control raises an error in the VCL.
void TMFrame::XPComboBox1KeyUp(TObject*, WORD& key, TShiftState) {
    if (key == VK_RETURN && !AnsiString(XPComboBox1->Text).IsEmpty() && XPEdit5->CanFocus()) XPEdit5->SetFocus();
}

// The seat's file is applied and the seat recorded before stage 0 runs, so the page is rebuilt for
// the new seat. With the library bound, that rebuild also empties the typed password. An index
// below zero means no seat is chosen and nothing changes.
void TMFrame::XPComboBoxSeatsChange(TObject*) {
    const int index = XPComboBoxSeats->ItemIndex;
    if (index < 0) return;
    TraderSeatMgr* seats = TraderSeatMgr::Instance();
    seats->ApplySeatFile(index);
    seats->SetSelectedSeat(index);
    InitTradePanel(0);
}

// The code picture belongs to the first security type, the one XPButton5Click sends as 0, and is
// hidden for the others.
void TMFrame::XPComboBoxSecurityTypeChange(TObject*) {
    PanelVerify->Visible = XPComboBoxSecurityType->ItemIndex == 0;
}

void TMFrame::PanelVerifyClick(TObject* sender) {
    // From the panel itself a click asks for another code; stage 0 and a wrong code have drawn theirs.
    if (sender) Trade->Login().NewVerifyCode();
    // The frame owns the bitmap, so the previous one is released before its handle is overwritten.
    // The new one is made at the panel's current size, and painting is left to PanelVerifyDraw
    // through Invalidate.
    if (VerifyBitmap) DeleteObject(VerifyBitmap);
    VerifyBitmap = Trade->Login().DrawVerifyPicture(PanelVerify->Width, PanelVerify->Height);
    PanelVerify->Invalidate();
}

// Copies the stored picture pixel for pixel from its top left corner, without scaling. Before the
// first code is drawn there is no bitmap and nothing is painted.
void TMFrame::PanelVerifyDraw(TObject*, HDC dc, RECT* rect) {
    if (!VerifyBitmap || !rect) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, VerifyBitmap);
    BitBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, memory, 0, 0, SRCCOPY);
    // The old bitmap goes back before the context is deleted; a bitmap still selected into a
    // context could not be deleted by PanelVerifyClick later.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void TMFrame::ImageSoftKeyClick(TObject*) {
    PanelSoftKey->Visible = true;
    PanelSoftKey->BringToFront();
}

// Takes the typed character from the sender's caption, so one handler can serve several keys. Keys
// are ignored while the password edit is disabled, as during a login. An empty caption passes 0 to
// SoftKeyTyped, which gets the whole password and returns the text to show. Both local copies are
// wiped afterwards.
void TMFrame::XPButton7Click(TObject* sender) {
    if (!XPEdit5->Enabled) return;
    auto* key = dynamic_cast<TControl*>(sender);
    if (!key) return;
    const AnsiString caption = key->Caption;
    std::string password = AnsiString(XPEdit5->Text).c_str();
    std::string typed = SoftKeyTyped(password, caption.IsEmpty() ? 0 : caption.c_str()[0]);
    XPEdit5->Text = typed.c_str();
    Wipe(password);
    Wipe(typed);
}

// Leaving a soft key is reported as leaving the password edit: the message carries XPEdit5, just
// as in XPEdit5Exit. SendMessage waits for the answer, so the frame has dealt with it before the
// exit handler returns.
void TMFrame::XPButton7Exit(TObject*) {
    SendMessageA(GetHandle(), WM_TRADE_FOCUS_OUT, 0, LPARAM(XPEdit5));
}

void TMFrame::XPEdit5Exit(TObject*) {
    SendMessageA(GetHandle(), WM_TRADE_FOCUS_OUT, 0, LPARAM(XPEdit5));
}

void TMFrame::XPRadioButtonUI1Click(TObject*) {
    ShowLabel10(Label10, "电信、联通用户请分别登录电信、联通站点。", false);
}

// Reads the positions and widths before moving anything, since the layout is worked out from where
// the controls stand now. Moving one earlier would mix old and new places in the same calculation.
void TMFrame::Panel11Resize(TObject*) {
    LoginPageInput in{};
    in.pageWidth = Panel11->Width;
    in.serverListLeft = XPListBox1->Left;
    in.softKeyRight = PanelSoftKey->Left + PanelSoftKey->Width;
    in.label7Left = Label7->Left;
    in.comboLeft = XPComboBox1->Left;
    in.imageLeft = ImageSoftKey->Left;
    in.edit5Width = XPEdit5->Width;
    in.label27Width = Label27->Width;
    in.checkWidth = XPCheckBox1->Width;
    const LoginPageLayout l = LayOutLoginPage(in);
    for (TControl* c :
         {static_cast<TControl*>(Label26), static_cast<TControl*>(XPListBox1), static_cast<TControl*>(Label10)})
        c->Left = l.serverLeft;
    Label10->Width = l.blockWidth;
    for (TControl* c : {static_cast<TControl*>(LabelSeats), static_cast<TControl*>(Label7),
                        static_cast<TControl*>(Label8), static_cast<TControl*>(LabelSK1)})
        c->Left = l.labelLeft;
    for (TControl* c : {static_cast<TControl*>(XPComboBoxSeats), static_cast<TControl*>(XPComboBox1),
                        static_cast<TControl*>(XPEdit5), static_cast<TControl*>(XPComboBoxSecurityType)})
        c->Left = l.fieldLeft;
    XPEditSK1->Left = l.secondLeft;
    Label27->Left = l.disclaimerLeft;
    XPCheckBox1->Left = l.checkLeft;
    Label1->Left = l.clearLeft;
    // The soft keyboard moves with the picture's column as the buttons do, keeping its place beside the check
    // boxes; put at the picture's left it covered them and narrowed the block, so the next resize moved it all.
    for (TControl* c : {static_cast<TControl*>(XPButton5), static_cast<TControl*>(XPButton6),
                        static_cast<TControl*>(XPButton28), static_cast<TControl*>(PanelSoftKey)})
        c->Left = c->Left + l.buttonShift;
    for (TControl* c : {static_cast<TControl*>(ImageSoftKey), static_cast<TControl*>(PanelVerify)})
        c->Left = l.pictureLeft;
}

// The saved accounts are removed from the settings first, under the trading system's short name as
// the section. If ForgetSavedAccounts returns false, the box keeps its list and text, so the page
// does not show accounts as gone when they were not removed.
void TMFrame::Label1Click(TObject*) {
    char section[8] = {};
    TradeSystemShortName(section);
    if (!Command->ForgetSavedAccounts(Trade->LoginSettingsFile(), section)) return;
    XPComboBox1->Items->Clear();
    XPComboBox1->Text = "";
}
