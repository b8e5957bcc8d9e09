// The quick-order panel (快单手, order panel mode 2) in the main frame: its set-up after the login, contract entry,
// the price, volume and tick spins, 下单 straight to the library, the over-price ticks kept in the shortcut file,
// 查询 of the openable volume and the lock button. The rules live in trading/quick_order.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "controls/scoped_gdi.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_up_down.h"
#include "core/order_codes.h"
#include "core/string_helpers.h"
#include "mainframe/frame_click.h"
#include "mainframe/order_panel_helpers.h"
#include "mainframe/tmframe.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "trading/insert_order.h"
#include "trading/order_entry.h"
#include "trading/order_send.h"
#include "trading/quick_order.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_log.h"
#include "trading/trade_stores.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/panel.h"
#include "vcl/updown.h"
#include "views/shell_page.h"
#include "win32/systime.h"
#include "win32/winctrl.h"
#include "win32/winuser.h"
#include "win32/wingdi.h"

namespace {

// Drives a one-row order panel. Layout and set-up place the controls and fill keys, ticks and list
// items from the stored shortcuts; the item positions set there are what sending, querying and
// drawing later rely on. Typing a code only checks it, while leaving the box takes the contract
// into the shared OrderEntry, refreshes the panel and may start a volume query. The send button
// passes the field texts to SendQuickOrder and then reports and resets. A check box switches to a
// packed one-key layout filled from the active view.
template <void (TMFrame::*Handler)(TObject*, TMouseButton, TShiftState, int, int)>
bool BindButtonMouse(TMFrame& f, TComponent* c, const std::string& event) {
    auto* control = dynamic_cast<TControl*>(c);
    if (!control || (event != "OnMouseDown" && event != "OnMouseUp")) return false;
    TMFrame* frame = &f;
    (event == "OnMouseDown" ? control->OnMouseDown : control->OnMouseUp) =
        [frame](TObject* s, TMouseButton b, TShiftState shift, int x, int y) { (frame->*Handler)(s, b, shift, x, y); };
    return true;
}

// The handler is a template argument, so a single binder serves each combo box whose items are
// drawn by a frame member with this signature.
template <void (TMFrame::*Handler)(TWinControl*, int, TRect, uint16_t)>
bool BindComboDrawItem(TMFrame& f, TComponent* c, const std::string& event) {
    auto* box = dynamic_cast<TXPComboBox*>(c);
    if (!box || event != "OnDrawItem") return false;
    TMFrame* frame = &f;
    box->OnDrawItem = [frame](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        (frame->*Handler)(control, index, rect, state);
    };
    return true;
}

// A scaled quote price as the panel shows it, with the contract's decimals.
std::string QuotePriceText(const PanelQuote& q, int32_t raw) {
    char text[64];
    // Negative decimals count as 0. The small amount added below the line keeps the division
    // defined for a divisor of 0 and disappears in the rounding: raw 38505 with divisor 10 and 1
    // decimal prints 3850.5.
    snprintf(text, sizeof text, "%.*f", q.decimals < 0 ? 0 : q.decimals,
             (double(raw) + 0.000001) / (double(q.divisor) + 0.000001));
    return text;
}

}  // namespace

// XPComboBoxF10DrawItem is entered with the draw method of XPComboBoxF9; that method tells the two
// boxes apart by the control it is given.
const FrameHandlerBlock& QuickOrderHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"XPComboBoxF1Change", BindMemberNotify<&TMFrame::XPComboBoxF1Change>},
        {"XPComboBoxF1Exit", BindMemberNotify<&TMFrame::XPComboBoxF1Exit>},
        {"XPComboBoxF9Change", BindMemberNotify<&TMFrame::XPComboBoxF9Change>},
        {"XPUpDownF12ChangingEx", BindMemberSpin<&TMFrame::XPUpDownF12ChangingEx>},
        {"XPUpDownF14ChangingEx", BindMemberSpin<&TMFrame::XPUpDownF14ChangingEx>},
        {"XPButtonF53Click", BindMemberNotify<&TMFrame::XPButtonF53Click>},
        {"XPButtonF54Click", BindMemberNotify<&TMFrame::XPButtonF54Click>},
        {"XPButtonF55Click", BindMemberNotify<&TMFrame::XPButtonF55Click>},
        {"XPEditF20Change", BindMemberNotify<&TMFrame::XPEditF20Change>},
        {"LabelF83DblClick", BindMemberNotify<&TMFrame::LabelF83DblClick>},
        {"LabelF84DblClick", BindMemberNotify<&TMFrame::LabelF84DblClick>},
        {"XPCheckBoxF4Click", BindMemberNotify<&TMFrame::XPCheckBoxF4Click>},
        {"XPCheckBoxF5Click", BindMemberNotify<&TMFrame::XPCheckBoxF5Click>},
        {"XPButtonF54DrawCaption", BindMemberDraw<&TMFrame::XPButtonF54DrawCaption>},
        {"XPComboBoxF9DrawItem", BindComboDrawItem<&TMFrame::XPComboBoxF9DrawItem>},
        {"XPComboBoxF10DrawItem", BindComboDrawItem<&TMFrame::XPComboBoxF9DrawItem>},
        {"XPButtonF53MouseDown", BindButtonMouse<&TMFrame::XPButtonF53MouseDown>},
        {"XPButtonF53MouseUp", BindButtonMouse<&TMFrame::XPButtonF53MouseUp>},
    };
    return block;
}

void TMFrame::LayOutQuickOrderPanel() {
    auto place = [](TControl* c, int left, int top, int width, int height) { c->SetBounds(left, top, width, height); };
    // One row of 42 pixels: the order row at the left, the one-key rows beside it while shown, the funds strip in
    // what is left.
    PanelF22->Height = 42;
    for (TPanel* panel : {PanelF22, PanelF24, PanelF25, PanelF29}) panel->BevelOuter = bvNone;
    // Bounds come before Align because left-aligned panels are stacked by their Left value: 681
    // puts PanelF25 behind PanelF24, which ends there.
    PanelF24->SetBounds(0, 0, 681, 42);
    PanelF24->Align = alLeft;
    PanelF25->SetBounds(681, 0, 284, 42);
    PanelF25->Align = alLeft;
    PanelF29->Align = alClient;
    // The order row, each control vertically centred.
    place(LabelF48, 4, 15, 30, 14);
    place(XPComboBoxF1, 36, 11, 80, 20);
    place(XPComboBoxF9, 120, 11, 68, 20);
    place(XPComboBoxF10, 192, 11, 68, 20);
    place(LabelF51, 266, 15, 32, 14);
    place(XPPriceEditF7, 300, 10, 72, 21);
    place(XPUpDownF12, 372, 10, 16, 21);
    // From here on each control is placed from its left neighbour, so the lines must stay in this
    // order: label 396, edit 428, spin 472, button 493, check boxes 552 to 670. XPCheckBoxF5Click
    // repeats these sums when it unpacks the row, so a change of spacing belongs in both places.
    place(LabelF52, XPUpDownF12->Left + XPUpDownF12->Width + 8, 15, 30, 14);
    place(XPEditF19, LabelF52->Left + LabelF52->Width + 2, 10, 44, 21);
    place(XPUpDownF13, XPEditF19->Left + XPEditF19->Width, 10, 16, 21);
    place(XPButtonF53, XPUpDownF13->Left + XPUpDownF13->Width + 5, 8, 54, 25);
    place(XPCheckBoxF4, XPButtonF53->Left + XPButtonF53->Width + 5, 3, 118, 17);
    place(XPCheckBoxF5, XPCheckBoxF4->Left, 22, 118, 17);
    // The one-key rows: the key of each over-price operation, then the row's over-price ticks.
    TLabel* const rows[2][6] = {{LabelF53, LabelF79, LabelF57, LabelF55, LabelF81, LabelF60},
                                {LabelF54, LabelF80, LabelF58, LabelF56, LabelF82, LabelF59}};
    // Left edges of the six labels of a row; the second row lies 20 pixels lower. LabelF56, row 1
    // and index 3, lands at 90, 25.
    static const int kColumns[6] = {4, 30, 56, 90, 116, 142};
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 6; ++i) place(rows[row][i], kColumns[i], 5 + row * 20, 26, 14);
    place(LabelF83, 176, 5, 50, 14);
    place(XPEditF20, 228, 2, 36, 19);
    place(XPUpDownF14, 264, 2, 16, 19);
    place(LabelF84, 176, 25, 50, 14);
    place(XPEditF21, 228, 22, 36, 19);
    place(XPUpDownF15, 264, 22, 16, 19);
    // The funds strip.
    place(LabelF61, 8, 6, 60, 14);
    place(LabelF65, 70, 6, 100, 14);
    place(LabelF62, 8, 24, 60, 14);
    place(LabelF66, 70, 24, 100, 14);
    place(XPButtonF54, 176, 8, 54, 25);
    place(XPButtonF55, 236, 8, 54, 25);

    // A COLORREF holds blue in its high byte and red in its low byte, so 0x0000FF is red and
    // 0xFF0000 is blue.
    constexpr COLORREF red = 0x0000FF, teal = 0x808000, blue = 0xFF0000;
    for (TLabel* word : {LabelF79, LabelF80}) word->Font->Color = TColor(red);
    for (TLabel* word : {LabelF81, LabelF82}) word->Font->Color = TColor(teal);
    for (TLabel* key : {LabelF57, LabelF58, LabelF59, LabelF60}) key->Font->Color = TColor(blue);
    for (TLabel* value : {LabelF65, LabelF66}) {
        value->Font->Color = TColor(blue);
        value->Font->Style = fsBold;
    }
    for (TControl* c : {static_cast<TControl*>(XPComboBoxF1), static_cast<TControl*>(XPComboBoxF9),
                        static_cast<TControl*>(XPComboBoxF10), static_cast<TControl*>(XPPriceEditF7),
                        static_cast<TControl*>(XPEditF19)})
        c->Font->Style = fsBold;
    // The direction and offset items are drawn in their colours.
    for (TComboBox* box : {static_cast<TComboBox*>(XPComboBoxF9), static_cast<TComboBox*>(XPComboBoxF10)})
        box->Style = csOwnerDrawFixed;
    XPComboBoxF1->DropDownCount = 12;
    // Setting Checked would raise OnClick, and XPCheckBoxF4Click moves the focus to the contract
    // box, which is not wanted during layout.
    Detached(XPCheckBoxF4->OnClick, [&] { XPCheckBoxF4->Checked = true; });
}

// Not to be confused with SetupQuickOrderPanel, whose name differs by one capital: this one does
// the layout, edit styles and spin ranges, the other fills in shortcut keys, ticks, colours and
// list items.
void TMFrame::SetUpQuickOrderPanel() {
    LayOutQuickOrderPanel();
    // Digits only, typed or pasted.
    for (TWinControl* edit : {static_cast<TWinControl*>(XPEditF19), static_cast<TWinControl*>(XPEditF20),
                              static_cast<TWinControl*>(XPEditF21)}) {
        const HWND h = edit->GetHandle();
        // The style belongs to the window, so GetHandle has to supply one first. It filters
        // keystrokes but not text set by code, so a spin can still show a tick value such as -1.
        SetWindowLongPtrA(h, GWL_STYLE, GetWindowLongPtrA(h, GWL_STYLE) | ES_NUMBER);
    }
    // With position 0 between -1 and 1 there is room for a step both ways. The changing handlers
    // refuse each move, so the spin stays in the middle and keeps serving as a pair of step
    // buttons.
    XPUpDownF12->Min = -1;
    XPUpDownF12->Max = 1;
    XPUpDownF12->Position = 0;
    for (TUpDown* spin :
         {static_cast<TUpDown*>(XPUpDownF13), static_cast<TUpDown*>(XPUpDownF14), static_cast<TUpDown*>(XPUpDownF15)}) {
        spin->Min = -1;
        spin->Max = 1;
        spin->Position = 0;
    }
}

void TMFrame::SetupQuickOrderPanel() {
    EArray<OptionShortcut>& shortcuts = Trade->Stores().optionShortcuts;
    char key = 0;
    int32_t ticks = 0;
    // A key of 0 means that none is assigned and gives an empty caption instead of a string
    // holding a zero byte.
    auto keyText = [](char k) { return k ? std::string(1, k) : std::string(); };
    FindOptionShortcut(shortcuts, 5, key, &ticks);
    XPEditF20->Text = std::to_string(ticks).c_str();
    LabelF57->Caption = keyText(key).c_str();
    FindOptionShortcut(shortcuts, 6, key, &ticks);
    XPEditF21->Text = std::to_string(ticks).c_str();
    LabelF58->Caption = keyText(key).c_str();
    // Shortcut 7 belongs to LabelF60 and 8 to LabelF59, against the order of the names; the key
    // table in XPCheckBoxF5Click follows the same pairing.
    FindOptionShortcut(shortcuts, 7, key, nullptr);
    LabelF60->Caption = keyText(key).c_str();
    FindOptionShortcut(shortcuts, 8, key, nullptr);
    LabelF59->Caption = keyText(key).c_str();
    const COLORREF colour = OrderPanelColour(TradingOptions.OrderColor);
    for (TPanel* panel : {PanelF24, PanelF25, PanelF29}) panel->Color = TColor(colour);
    // The item order is relied on elsewhere: XPButtonF53Click takes index 0 as buy, and
    // XPComboBoxF9DrawItem colours the items by index.
    XPComboBoxF9->Items->Clear();
    XPComboBoxF9->Items->Add(QuickOrderItemText(shortcuts, 0, "买入").c_str());
    XPComboBoxF9->Items->Add(QuickOrderItemText(shortcuts, 1, "卖出").c_str());
    // Index 0 must remain 订立, since the volume query runs only there and the reset after sending
    // returns to it. The other two swap shortcut numbers: index 1 shows shortcut 4 and index 2
    // shows shortcut 3.
    XPComboBoxF10->Items->Clear();
    XPComboBoxF10->Items->Add(QuickOrderItemText(shortcuts, 2, "订立").c_str());
    XPComboBoxF10->Items->Add(QuickOrderItemText(shortcuts, 4, "转今").c_str());
    XPComboBoxF10->Items->Add(QuickOrderItemText(shortcuts, 3, "转让").c_str());
}

// Checks the code while it is typed and does not take it up: a known one returns at once and waits
// for XPComboBoxF1Exit. The lookup uses the typed text, not a shortcut's expansion; the exit
// handler later reads what the box shows, expansion included.
void TMFrame::XPComboBoxF1Change(TObject*) {
    const std::string typed = TextOf(XPComboBoxF1->Text).substr(0, 31);
    std::string text = typed;
    if (!text.empty() && ApplyContractShortcut(text, Trade->Stores().contractShortcuts, false)) {
        Detached(XPComboBoxF1->OnChange, [&] { XPComboBoxF1->Text = text.c_str(); });
        const HWND focus = GetFocus();
        const HWND box = XPComboBoxF1->HandleAllocated() ? XPComboBoxF1->GetHandle() : nullptr;
        if (box && focus && (focus == box || IsChild(box, focus))) {
            const HWND edit = XPComboBoxF1->EditHandle ? HWND(XPComboBoxF1->EditHandle) : box;
            // Puts the caret behind the replaced text, so the next keystroke is added at the end.
            SendMessageA(edit, EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
        }
    }
    if (Entry().FindContract(typed.c_str())) return;
    Entry().Contract = kInvalidStkPtr;
    XPEditF19->Text = "1";
}

// Makes the typed code the current contract. A null sender marks a call from code, which skips the
// focus test, the default volume and the volume query.
void TMFrame::XPComboBoxF1Exit(TObject* sender) {
    if (sender) {
        const HWND focus = GetFocus();
        // When the focus has gone to one of the three lists, the entry is left as it is and the
        // code is not looked up.
        for (TWinControl* list : {static_cast<TWinControl*>(XPListView3), static_cast<TWinControl*>(XPListView1),
                                  static_cast<TWinControl*>(XPListView2)})
            if (focus && list->HandleAllocated() && focus == list->GetHandle()) return;
    }
    OrderEntry& e = Entry();
    const CContractInfo* c = e.FindContract(TextOf(XPComboBoxF1->Text).substr(0, 31).c_str());
    if (!c) {
        e.Contract = kInvalidStkPtr;
        RefreshOrderPanel(kInvalidStkPtr, nullptr);
        return;
    }
    // Leaving the box with the same contract changes nothing, so a volume typed by the user
    // survives. For a new contract the volume starts at DefVol, or at 1 when DefVol is 0 or less.
    if (c->stkptr != e.Contract) {
        e.Contract = c->stkptr;
        if (sender) {
            XPEditF19->Text = std::to_string(c->DefVol > 0 ? c->DefVol : 1).c_str();
            RefreshOrderPanel(kInvalidStkPtr, nullptr);
            // The null sender makes this query quiet: it passes the interval test and shows no
            // message when the price is missing or the call fails.
            if (XPComboBoxF10->ItemIndex == 0) XPButtonF54Click(nullptr);
        } else {
            RefreshOrderPanel(kInvalidStkPtr, nullptr);
        }
        if (TradingOptions.SyncContract) SyncActiveView(e.Contract);
    }
}

void TMFrame::XPComboBoxF9Change(TObject*) {
    RefreshOrderPanel(kInvalidStkPtr, nullptr);
}

// The spin itself is refused and only its direction is used: the price text is stepped one up or
// down from what it holds now, using the contract's tick and quote. Without a contract the text
// stays as it is.
void TMFrame::XPUpDownF12ChangingEx(TObject*, bool& allowChange, short, TUpDownDirection direction) {
    allowChange = false;
    OrderEntry& e = Entry();
    const CContractInfo* c = e.ContractOf(e.Contract);
    if (!c || direction == updNone) return;
    XPPriceEditF7->Text = QuickOrderPriceStep(TextOf(XPPriceEditF7->Text), direction == updUp ? 1 : -1, c->priceTick,
                                              PanelQuoteOf(e.Contract))
                              .c_str();
}

void TMFrame::XPUpDownF14ChangingEx(TObject* sender, bool& allowChange, short, TUpDownDirection direction) {
    allowChange = false;
    if (direction == updNone) return;
    const int step = direction == updUp ? 1 : -1;
    // One handler serves the tick spins and the volume spin; a sender other than the two tick
    // spins means the volume.
    TEdit* edit = sender == XPUpDownF14   ? static_cast<TEdit*>(XPEditF20)
                  : sender == XPUpDownF15 ? static_cast<TEdit*>(XPEditF21)
                                          : static_cast<TEdit*>(XPEditF19);
    // Text that is no whole number counts as 0. An empty volume therefore becomes 1 on a step up,
    // and also on a step down, where -1 is raised to 1.
    int32_t value = WholeNumberOr(TextOf(edit->Text), 0) + step;
    // The volume stays at 1 or more; the tick values may go below 0.
    if (edit == XPEditF19 && value < 1) value = 1;
    // The text is set under Detached, so the tick value has to be stored explicitly on the next
    // line. Storing numbers the two values 1 and 2, whereas SetupQuickOrderPanel reads ticks for
    // the same two edits under 5 and 6.
    Detached(edit->OnChange, [&] { edit->Text = std::to_string(value).c_str(); });
    if (edit != XPEditF19) StoreOverPriceTicks(Trade->Stores().optionShortcuts, edit == XPEditF20 ? 1 : 2, value);
}

// Writes both tick values whichever edit has changed. An empty or unreadable text is stored as 0.
void TMFrame::XPEditF20Change(TObject*) {
    EArray<OptionShortcut>& shortcuts = Trade->Stores().optionShortcuts;
    StoreOverPriceTicks(shortcuts, 1, WholeNumberOr(TextOf(XPEditF20->Text), 0));
    StoreOverPriceTicks(shortcuts, 2, WholeNumberOr(TextOf(XPEditF21->Text), 0));
}

// Stores the 0 itself, since the edit is then changed under Detached. LabelF84DblClick does the
// same for the second value.
void TMFrame::LabelF83DblClick(TObject*) {
    StoreOverPriceTicks(Trade->Stores().optionShortcuts, 1, 0);
    Detached(XPEditF20->OnChange, [&] { XPEditF20->Text = "0"; });
}

void TMFrame::LabelF84DblClick(TObject*) {
    StoreOverPriceTicks(Trade->Stores().optionShortcuts, 2, 0);
    Detached(XPEditF21->OnChange, [&] { XPEditF21->Text = "0"; });
}

void TMFrame::XPButtonF53Click(TObject*) {
    const bool buy = XPComboBoxF9->ItemIndex == 0;
    const QuickOrderResult result = SendQuickOrder(*Trade, {TextOf(XPComboBoxF1->Text), TextOf(XPPriceEditF7->Text),
                                                            TextOf(XPEditF19->Text), buy, XPComboBoxF10->ItemIndex});
    const CContractInfo* c = result.contract;
    if (!c) return;
    // A refusal ends the method before the resets below, so the fields stay filled for correction.
    // A rejection by the library shows its message too, but the resets still follow.
    if (result.refusal) {
        MessageBoxA(GetHandle(), result.refusal, "下单出错", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    // The quick order shows the library's text whole, its server part included.
    if (!result.insert.Accepted())
        MessageBoxA(GetHandle(), result.insert.message.c_str(), "下单出错", MB_OK | MB_ICONERROR | MB_TOPMOST);
    if (TradingOptions.ResetToNow) {
        const PanelQuote q = PanelQuoteOf(c->stkptr);
        if (q.quote) {
            // True when exactly both or neither of the two conditions hold. With DefaultPrice 0 a
            // buy takes the ask and a sell the bid; with another value a buy takes the bid and a
            // sell the ask.
            const bool ask = buy == (TradingOptions.DefaultPrice == 0);
            XPPriceEditF7->Text = QuotePriceText(q, ask ? q.quote->ask[0].price : q.quote->bid[0].price).c_str();
        }
    }
    if (TradingOptions.ResetToOpen) XPComboBoxF10->ItemIndex = 0;
}

// Asks the library for the largest order volume at a price, and only while 订立 is chosen. A null
// sender means an automatic query, which skips the interval test and the price and failure
// messages.
void TMFrame::XPButtonF54Click(TObject* sender) {
    if (XPComboBoxF10->ItemIndex != 0) return;
    const std::string code = TextOf(XPComboBoxF1->Text).substr(0, 31);
    if (code.empty()) return;
    TradeSession& s = Trade->Events().Session();
    uint32_t now = GetTickCount();
    // A stored tick of 0 means no query so far, so a clock reading of exactly 0 is moved to 1.
    if (now == 0) now = 1;
    // Only a repeat for the same code within the interval is held back; a different code goes
    // through at once.
    if (sender && Entry().LastVolumeQueryTick != 0 &&
        !TicksElapsed(Entry().LastVolumeQueryTick, now, s.QueryIntervalMs) && code == Entry().LastVolumeQueryCode) {
        char text[64];
        snprintf(text, sizeof text, "两次查询之间应间隔 %u 秒。", s.QueryIntervalMs / 1000);
        MessageBoxA(GetHandle(), text, "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    // Noted before the contract and the price are checked, so a click that stops at one of those
    // checks starts the interval as well.
    Entry().LastVolumeQueryTick = now;
    Entry().LastVolumeQueryCode = code;
    const CContractInfo* c = Entry().FindContract(code.c_str());
    if (!c) return;
    double price = 0;
    // A typed price has priority; otherwise the best ask is used, scaled down by the divisor, or 0
    // when there is no quote.
    if (!TypedPrice(TextOf(XPPriceEditF7->Text), price)) {
        const PanelQuote q = PanelQuoteOf(c->stkptr);
        price = q.quote ? double(q.quote->ask[0].price) / double(q.divisor) : 0;
    }
    if (!(price > 0.0001)) {
        if (sender) MessageBoxA(GetHandle(), "请填入正确的价格。", "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    // The entry is a function pointer that can be unset, in which case the query ends without a
    // message.
    if (!TraderApi.QueryMaxOrderVolume) return;
    // exchangeId is a fixed-size array that may be full without a closing zero, so strnlen limits
    // the copy.
    const int result = TraderApi.QueryMaxOrderVolume(
        code.c_str(), std::string(c->exchangeId, strnlen(c->exchangeId, sizeof c->exchangeId)).c_str(), price, '1', '0',
        TradingOptions.HedgeFlag);
    if (result != 0) {
        if (sender) {
            char text[64];
            snprintf(text, sizeof text, "查询可开数量失败 (%i) ", result);
            MessageBoxA(GetHandle(), text, "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        }
        return;
    }
    // Emptied only after the call has returned 0; a query that fails leaves the earlier figures in
    // place.
    LabelF65->Caption = "";
    LabelF66->Caption = "";
}

void TMFrame::XPCheckBoxF4Click(TObject*) {
    if (XPComboBoxF1->CanFocus()) XPComboBoxF1->SetFocus();
}

void TMFrame::XPButtonF55Click(TObject*) {
    OnTradeLockClick(XPButtonF55);
    Label10->Caption = "";
}

// Switches between the full row and one-key mode. One-key mode disables the row's inputs, shows
// PanelF25, rereads the shortcut keys and packs the row; switching back reverses the packing and
// puts the focus on the contract box.
void TMFrame::XPCheckBoxF5Click(TObject*) {
    TWinControl* const rowInputs[] = {XPComboBoxF1, XPComboBoxF9, XPComboBoxF10, XPPriceEditF7, XPEditF19};
    TControl* const packedAway[] = {XPComboBoxF9, XPComboBoxF10, LabelF51, XPPriceEditF7, XPUpDownF12, XPButtonF53};
    if (XPCheckBoxF5->Checked) {
        // Checked is set under Detached so that XPCheckBoxF4Click does not move the focus. The box
        // is then disabled and stays ticked for the whole of one-key mode.
        Detached(XPCheckBoxF4->OnClick, [&] { XPCheckBoxF4->Checked = true; });
        XPCheckBoxF4->Enabled = false;
        for (TWinControl* c : rowInputs) c->Enabled = false;
        XPEditF20->Enabled = false;
        XPEditF21->Enabled = false;
        PanelF25->Visible = true;
        EArray<OptionShortcut>& shortcuts = Trade->Stores().optionShortcuts;
        TLabel* const keys[4] = {LabelF57, LabelF58, LabelF60, LabelF59};
        for (int i = 0; i < 4; ++i) {
            char key = 0;
            FindOptionShortcut(shortcuts, 5 + i, key, nullptr);
            keys[i]->Caption = key ? std::string(1, key).c_str() : "";
        }
        // The row packs to the contract and the volume.
        const int left = XPComboBoxF9->Left;
        for (TControl* c : packedAway) c->Visible = false;
        // The controls are moved from left to right because each position is read from the one
        // before. With the widths from the layout, the label goes to 122, the edit to 154, the
        // spin to 198 and the check boxes to 219, and the panel becomes 219 + 118 + 5 = 342 wide.
        LabelF52->Left = left + 2;
        XPEditF19->Left = LabelF52->Left + LabelF52->Width + 2;
        XPUpDownF13->Left = XPEditF19->Left + XPEditF19->Width;
        XPCheckBoxF4->Left = XPUpDownF13->Left + XPUpDownF13->Width + 5;
        XPCheckBoxF5->Left = XPCheckBoxF4->Left;
        PanelF24->Width = XPCheckBoxF4->Left + XPCheckBoxF4->Width + 5;
        OneKeyFromActiveView();
        return;
    }
    for (TWinControl* c : rowInputs) c->Enabled = true;
    XPCheckBoxF4->Enabled = true;
    PanelF25->Visible = false;
    for (TControl* c : packedAway) c->Visible = true;
    // The same sums as in LayOutQuickOrderPanel, again from left to right, bring the row back to
    // its full 681 pixels.
    LabelF52->Left = XPUpDownF12->Left + XPUpDownF12->Width + 8;
    XPEditF19->Left = LabelF52->Left + LabelF52->Width + 2;
    XPUpDownF13->Left = XPEditF19->Left + XPEditF19->Width;
    XPButtonF53->Left = XPUpDownF13->Left + XPUpDownF13->Width + 5;
    XPCheckBoxF4->Left = XPButtonF53->Left + XPButtonF53->Width + 5;
    XPCheckBoxF5->Left = XPCheckBoxF4->Left;
    PanelF24->Width = 681;
    if (XPComboBoxF1->CanFocus()) XPComboBoxF1->SetFocus();
}

// One-key mode starts on the contract of the active view when it is tradable.
void TMFrame::OneKeyFromActiveView() {
    // Without a page the cell is -1, and the tests below then give no contract. In that case only
    // the contract box is emptied and the other fields keep their values.
    const int cell = Page ? Page->ActiveCell() : -1;
    const CContractInfo* c =
        cell >= 0 && Page->CellHasView(cell) ? Entry().ContractOf(Page->CellInstrument(cell).ToInt()) : nullptr;
    if (!c) {
        XPComboBoxF1->Text = "";
        return;
    }
    if (XPComboBoxF9->Items->Count > 0) XPComboBoxF9->ItemIndex = 0;
    // Red is the colour XPComboBoxF9DrawItem gives to item 0, so the box matches the buy direction
    // just chosen.
    XPComboBoxF9->Font->Color = TColor(0x0000FF);
    if (XPComboBoxF10->Items->Count > 0) XPComboBoxF10->ItemIndex = 0;
    XPComboBoxF1->Text = std::string(c->code, strnlen(c->code, sizeof c->code)).c_str();
    const PanelQuote q = PanelQuoteOf(c->stkptr);
    if (q.quote)
        XPPriceEditF7->Text =
            QuotePriceText(q, TradingOptions.DefaultPrice == 0 ? q.quote->ask[0].price : q.quote->bid[0].price).c_str();
    XPEditF19->Text = std::to_string(c->DefVol > 0 ? c->DefVol : 1).c_str();
    if (XPComboBoxF1->CanFocus()) {
        XPComboBoxF1->SetFocus();
        const HWND edit = XPComboBoxF1->EditHandle ? HWND(XPComboBoxF1->EditHandle) : XPComboBoxF1->GetHandle();
        // 0 and -1 select the whole code, so the next key typed replaces it.
        SendMessageA(edit, EM_SETSEL, 0, -1);
    }
}

// Tag 1 marks the button as held down and XPButtonF53MouseUp sets it back to 0.
// XPButtonF54DrawCaption reads it for the face colour, so each change needs a repaint.
void TMFrame::XPButtonF53MouseDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    if (auto* button = dynamic_cast<TXPButton*>(sender)) {
        button->Tag = 1;
        button->Invalidate();
    }
}

void TMFrame::XPButtonF53MouseUp(TObject* sender, TMouseButton, TShiftState, int, int) {
    if (auto* button = dynamic_cast<TXPButton*>(sender)) {
        button->Tag = 0;
        button->Invalidate();
    }
}

void TMFrame::XPButtonF54DrawCaption(TObject* sender, HDC dc, RECT* rect) {
    auto* button = dynamic_cast<TXPButton*>(sender);
    if (!button || !rect) return;
    const bool pressed = button->Tag == 1;
    const int colour = TradingOptions.OrderColor;
    if (colour == 1 || colour == 2) {
        // The caption rect is smaller than the face, so the fill reaches two pixels further on
        // each side: 4, 4, 50, 21 becomes 2, 2, 52, 23. Only colour settings 1 and 2 paint a face
        // here, slightly darker while pressed.
        const RECT face{rect->left - 2, rect->top - 2, rect->right + 2, rect->bottom + 2};
        FillSolid(dc, face, colour == 1 ? (pressed ? 0xF3E2DC : 0xF9EFEC) : (pressed ? 0xD2D1D3 : 0xD7D6D8));
    }
    SetBkMode(dc, TRANSPARENT);
    // The dc belongs to the caller, so the previous font is kept and selected again before
    // returning.
    const HGDIOBJ previous = SelectObject(dc, button->Font->GetHandle());
    SetTextColor(dc, COLORREF(button->Font->Color));
    const std::string caption = TextOf(button->Caption);
    RECT at = *rect;
    DrawTextA(dc, caption.data(), int(caption.size()), &at, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, previous);
}

void TMFrame::XPComboBoxF9DrawItem(TWinControl* control, int index, TRect rect, uint16_t state) {
    auto* box = dynamic_cast<TXPComboBox*>(control);
    // An index of -1 can arrive when nothing is selected, so the range is checked before Items is
    // read.
    if (!box || index < 0 || index >= box->Items->Count) return;
    HDC dc = box->Canvas->Handle;
    const bool selected = (state & odSelected) != 0;
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    FillSolid(dc, r, selected ? GetSysColor(COLOR_HIGHLIGHT) : ColorToRGB(box->Color));
    // Both tables follow the item order from SetupQuickOrderPanel: red and green for 买入 and 卖出;
    // black, blue and magenta for 订立, 转今 and 转让. Further items stay black, and a selected item
    // uses the system highlight colours instead.
    static const COLORREF kDirection[] = {0x0000FF, 0x008000};
    static const COLORREF kOffset[] = {0x000000, 0xFF0000, 0xD200D2};
    COLORREF colour = 0x000000;
    if (box == XPComboBoxF9 && index < 2) colour = kDirection[index];
    if (box == XPComboBoxF10 && index < 3) colour = kOffset[index];
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : colour);
    SetBkMode(dc, TRANSPARENT);
    const std::string text = TextOf(box->Items->Strings[index]).substr(0, 31);
    RECT at = r;
    DrawTextA(dc, text.data(), int(text.size()), &at, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}
