// The order panels in the main frame: panel A (Panel1012) and panel B (Panel12) set up, their handlers, the quote
// step that keeps their prices, and the links that bring a contract in from the boards, charts and views. The rules
// are the trading area's OrderEntry; each handler reads its controls, asks it and writes the answer back.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/owner_draw_panel.h"
#include "controls/scoped_gdi.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_push_radio_button.h"
#include "controls/xp_up_down.h"
#include "core/order_codes.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/shell_state.h"
#include "mainframe/frame_click.h"
#include "mainframe/order_panel_helpers.h"
#include "mainframe/tmframe.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "trading/local_link.h"
#include "trading/order_entry.h"
#include "trading/order_send.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trade_focus.h"
#include "trading/trade_words.h"
#include "trading/trading_page.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/updown.h"
#include "views/shell_page.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// A COLORREF is laid out as 0x00BBGGRR, so the low byte is red: 0x0000FF is pure red and 0xFF0000
// pure blue, the reverse of the usual web order.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x008000, kBlue = 0xFF0000, kGrey = 0x99A8AC;
constexpr COLORREF kStripFocused = 0x8BDEFC;
// A contract box's Tag while its list waits to be shown again on a product's contracts (then 2).
constexpr int kReopeningOnContracts = 3;

// Only the low byte decides. A contract whose low byte is 255 counts as none, whatever its upper
// half holds, and RefreshOrderPanel lets such a value through its contract filter.
bool IsValid(uint32_t contract) {
    return (contract & 0xFF) != 255;
}

// The first characters of a GBK text, a character being one byte below 0x80 and two from it.
std::string FirstCharacters(const std::string& text, int count) {
    // The walk counts characters but moves in bytes: with a count of 3, a text of one digit and
    // two Chinese characters stops at 1, then 3, then 5 bytes. If the text ends in half a
    // character the last step goes one past the end, and the minimum below holds it to the size.
    size_t at = 0;
    for (int n = 0; n < count && at < text.size(); ++n) at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : 2;
    return text.substr(0, std::min(at, text.size()));
}

// Each call creates a new font, so the caller has to own it; the painters here hand it straight to
// a ScopedFont. The positive height of 16 asks for a cell height, unlike the negative heights that
// SetUpOrderPanels gives the controls' fonts.
HFONT SystemFont(bool underline) {
    return CreateFontA(16, 0, 0, 0, 400, 0, underline, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "System");
}

// Measures with whatever font is selected into the device context, so select the font first. If
// the measuring call fails, the size stays 0 by 0.
SIZE TextSize(HDC dc, const std::string& text) {
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &s);
    return s;
}

// The position list scrolled to each of the contract's rows, so that the last of them ends in view.
void ShowContractPositions(TMFrame& f, const STKPTR& contract) {
    // The code relies on row i of the list being position i of the store. Both counts bound the
    // loop, so a list that lags behind the store is not read past its end.
    const EArray<InvestorPosition_Lite>& positions = f.Trade->Stores().positions;
    TListItems* items = f.XPListView3->Items;
    for (int i = 0; i < positions.GetCount() && i < items->Count; ++i) {
        const STKPTR p(positions.GetItems()[i].stkptr);
        if (p.market == contract.market && p.index == contract.index) items->Item[i]->MakeVisible(false);
    }
}

// Returns false when the component is not a control or the event is another one, so that nothing
// is bound. The handler keeps a bare pointer to the frame, so the frame must outlive the panel's
// handler.
bool BindPanelMouseMove(TMFrame& f, TComponent* c, const std::string& event) {
    auto* panel = dynamic_cast<TControl*>(c);
    if (!panel || event != "OnMouseMove") return false;
    TMFrame* frame = &f;
    panel->OnMouseMove = [frame](TObject* sender, TShiftState, int, int) { frame->OrderPanelMouseMove(sender); };
    return true;
}

// The offset box draws its items through its owner: each item's drawing reaches the box as CN_DRAWITEM.
bool BindOffsetDrawItem(TMFrame& f, TComponent* c, const std::string& event) {
    auto* box = dynamic_cast<TComboBox*>(c);
    if (!box || event != "OnDrawItem") return false;
    TMFrame* frame = &f;
    // The box's present window procedure is kept by value and called for each message other than
    // an item's drawing. Without that chain the box would lose its normal behaviour.
    TWndMethod inner = box->WindowProc;
    box->WindowProc = [frame, box, inner](TMessage& m) {
        if (m.Msg == CN_DRAWITEM && m.LParam) {
            const DRAWITEMSTRUCT& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam);
            // For an empty box Windows sends an item number of -1, which is unsigned in the
            // structure. The cast to int makes it negative again, and ComboBox1002DrawItem then
            // returns without drawing.
            frame->ComboBox1002DrawItem(box, d.hDC, int(d.itemID), TRect(d.rcItem), uint16_t(d.itemState & 0x13FF));
            // A result of 1 reports the drawing as done, and the return keeps the inner procedure
            // from handling the same item as well.
            m.Result = 1;
            return;
        }
        inner(m);
    };
    return true;
}

}  // namespace

// Pairs a handler's name with the code that attaches the member serving it. Two names may share a
// member: XPEdit2Click and XPButton127Click both open panel B's price words, and XPButton58 is
// painted by XPButton38DrawCaption. The table is built at the first call and handed out by
// reference.
const FrameHandlerBlock& OrderEntryHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"XPEdit1002Change", BindMemberNotify<&TMFrame::XPEdit1002Change>},
        {"XPEdit2Change", BindMemberNotify<&TMFrame::XPEdit2Change>},
        {"XPEdit1002Exit", BindMemberNotify<&TMFrame::XPEdit1002Exit>},
        {"XPEdit2Exit", BindMemberNotify<&TMFrame::XPEdit2Exit>},
        {"XPEdit1002Click", BindMemberNotify<&TMFrame::XPEdit1002Click>},
        {"XPEdit2Click", BindMemberNotify<&TMFrame::XPButton127Click>},
        {"XPButton127Click", BindMemberNotify<&TMFrame::XPButton127Click>},
        {"XPListBox1012Click", BindMemberNotify<&TMFrame::XPListBox1012Click>},
        {"XPListBox2Click", BindMemberNotify<&TMFrame::XPListBox2Click>},
        {"XPUpDown1003ChangingEx", BindMemberSpin<&TMFrame::XPUpDown1003ChangingEx>},
        {"XPUpDown3ChangingEx", BindMemberSpin<&TMFrame::XPUpDown3ChangingEx>},
        {"UpDown1001ChangingEx", BindMemberSpin<&TMFrame::UpDown1001ChangingEx>},
        {"XPEdit1001Exit", BindMemberNotify<&TMFrame::XPEdit1001Exit>},
        {"XPEdit1Exit", BindMemberNotify<&TMFrame::XPEdit1Exit>},
        {"UpDown1ChangingEx", BindMemberSpin<&TMFrame::UpDown1ChangingEx>},
        {"ComboBox1005Change", BindMemberNotify<&TMFrame::ComboBox1005Change>},
        {"ComboBox5Change", BindMemberNotify<&TMFrame::ComboBox5Change>},
        {"Label20Click", BindMemberNotify<&TMFrame::Label20Click>},
        {"XPButton1032DrawCaption", BindMemberDraw<&TMFrame::XPButton1032DrawCaption>},
        {"XPButton32DrawCaption", BindMemberDraw<&TMFrame::XPButton32DrawCaption>},
        {"XPButton38DrawCaption", BindMemberDraw<&TMFrame::XPButton38DrawCaption>},
        {"XPButton58DrawCaption", BindMemberDraw<&TMFrame::XPButton38DrawCaption>},
        {"OwnerDrawPanel1Enter", BindMemberNotify<&TMFrame::OwnerDrawPanel1Enter>},
        {"OwnerDrawPanel1Exit", BindMemberNotify<&TMFrame::OwnerDrawPanel1Exit>},
        {"XPButton39Exit", BindMemberNotify<&TMFrame::XPButton39Exit>},
        {"OwnerDrawPanel1Click", BindMemberNotify<&TMFrame::OwnerDrawPanel1Click>},
        {"Panel1012Click", BindMemberNotify<&TMFrame::Panel1012Click>},
        {"Panel12Click", BindMemberNotify<&TMFrame::Panel12Click>},
        {"Panel1012MouseMove", BindPanelMouseMove},
        {"Panel12MouseMove", BindPanelMouseMove},
        {"ComboBox1001Change", BindMemberNotify<&TMFrame::ComboBox1001Change>},
        {"ComboBox1Change", BindMemberNotify<&TMFrame::ComboBox1Change>},
        {"ComboBox1001DropDown", BindMemberNotify<&TMFrame::ComboBox1001DropDown>},
        {"ComboBox1DropDown", BindMemberNotify<&TMFrame::ComboBox1DropDown>},
        {"ComboBox1001Exit", BindMemberNotify<&TMFrame::ComboBox1001Exit>},
        {"ComboBox1Exit", BindMemberNotify<&TMFrame::ComboBox1Exit>},
        {"ComboBox1002YYChange", BindMemberNotify<&TMFrame::ComboBox1002YYChange>},
        {"ComboBox1002DrawItem", BindOffsetDrawItem},
        {"ComboBoxHedge2Change", BindMemberNotify<&TMFrame::ComboBoxHedge2Change>},
        {"ComboBoxHedgeChange", BindMemberNotify<&TMFrame::ComboBoxHedgeChange>},
        {"XPButton1002Click", BindMemberNotify<&TMFrame::XPButton1002Click>},
        {"XPEdit1001Click", BindMemberNotify<&TMFrame::XPEdit1001Click>},
        {"XPEdit1Click", BindMemberNotify<&TMFrame::XPEdit1Click>},
        {"XPButton80Click", BindMemberNotify<&TMFrame::XPButton80Click>},
        {"XPButton118Click", BindMemberNotify<&TMFrame::XPButton118Click>},
        {"XPEdit1001Change", BindMemberNotify<&TMFrame::XPEdit1001Change>},
        {"XPEdit1Change", BindMemberNotify<&TMFrame::XPEdit1Change>},
        {"XPButton1032Click", BindMemberNotify<&TMFrame::XPButton1032Click>},
        {"XPButton32Click", BindMemberNotify<&TMFrame::XPButton32Click>},
    };
    return block;
}

// ---- set-up ----

OrderEntry& TMFrame::Entry() {
    // The sources are set again on each call, so code that needs them current must come through
    // here rather than keep an older view of the entry. The contract table is given only while
    // trading is logged in, which is why ContractBoxChange tests it for null before listing
    // contracts.
    OrderEntry& e = Trade->Entry();
    TradeStores& stores = Trade->Stores();
    const bool loggedIn = TradingLoggedIn(Trade->Events().Session().TradingPage);
    e.Sources.contracts = loggedIn ? &stores.contracts : nullptr;
    e.Sources.positions = &stores.positions;
    e.Sources.orders = &stores.orders;
    e.Sources.forlink = IsForlinkSystem != 0;
    return e;
}

void TMFrame::SetUpOrderPanels() {
    // The strip is entered and left through any of its buttons: the toolkit tells a focus change to the focused
    // control only, not to the strip that holds it.
    for (TXPButton* b : {XPButton38, XPButton39, XPButton58}) {
        // These three buttons share one pair of handlers, so moving from one to another runs an
        // exit and an enter on the strip as a whole.
        b->OnEnter = [this](TObject* sender) { OwnerDrawPanel1Enter(sender); };
        b->OnExit = [this](TObject* sender) { XPButton39Exit(sender); };
    }
    for (TComboBox* box : {static_cast<TComboBox*>(ComboBoxHedge2), static_cast<TComboBox*>(ComboBoxHedge),
                           static_cast<TComboBox*>(ComboBox1005), static_cast<TComboBox*>(ComboBox5)})
        box->Style = csDropDownList;
    ComboBox1002->Style = csOwnerDrawFixed;
    ComboBox1001->DropDownCount = 12;
    ComboBox1->DropDownCount = 12;
    for (TComboBox* box : {static_cast<TComboBox*>(ComboBoxHedge2), static_cast<TComboBox*>(ComboBoxHedge)}) {
        // The places matter, not only the words: the hedge flag is worked out from the index.
        // These two items hold places 0 and 1, and SetArbitrageItem adds or removes the third at
        // place 2.
        box->Items->Clear();
        box->Items->Add("投机");
        box->Items->Add("保值");
        box->ItemIndex = 0;
    }
    // Place 0 is the limit price and place 1 the market price. The rest of the code tests the
    // index against 1, so the order must hold in both panels' boxes even though their words
    // differ.
    if (ComboBox1005->Items->GetCount() == 0) {
        ComboBox1005->Items->Add("限价");
        ComboBox1005->Items->Add("市价");
    }
    ComboBox1005->ItemIndex = 0;
    ComboBox5->Items->Clear();
    ComboBox5->Items->Add("1.限价");
    ComboBox5->Items->Add("3.市价");
    ComboBox5->ItemIndex = 0;
    for (TXPListBox* list : {static_cast<TXPListBox*>(XPListBox1012), static_cast<TXPListBox*>(XPListBox2)})
        if (list->Items->GetCount() == 0)
            for (const char* word : kOrderPriceWords) list->Items->Add(word);
    // These ends are also the limits of the volume itself: StepPanelVolume clamps to them, and the
    // sending code passes them on with the order. The lower end of 1 keeps the arrows from
    // reaching a zero volume.
    for (TUpDown* spin : {static_cast<TUpDown*>(UpDown1001), static_cast<TUpDown*>(UpDown1)}) {
        spin->Min = 1;
        spin->Max = 32767;
    }
    // The price spins serve only for their direction. SpinPrice refuses each change of position,
    // so the range needs no more than one step open on either side of zero.
    for (TUpDown* spin : {static_cast<TUpDown*>(XPUpDown1003), static_cast<TUpDown*>(XPUpDown3)}) {
        spin->Min = -1;
        spin->Max = 1;
    }
    // Bold is set in each case, while the other three arguments can be left out: a colour of -1, a
    // height of 0 and a null face keep what the control has. The height is negated because a
    // negative font height means the height of the characters, without the internal leading.
    auto bold = [](TControl* c, COLORREF colour, int height, const char* face) {
        TFont* font = c->Font;
        font->Style = fsBold;
        if (colour != COLORREF(-1)) font->Color = TColor(colour);
        if (height) font->Height = -height;
        if (face) font->Name = face;
    };
    bold(XPButton1032, kRed, 23, nullptr);
    bold(XPButton1033, kGreen, 23, nullptr);
    for (TXPButton* b : {XPButton32, XPButton34, XPButton37}) bold(b, kRed, 19, nullptr);
    for (TXPButton* b : {XPButton33, XPButton2, XPButton35}) bold(b, kGreen, 19, nullptr);
    bold(Label20, kGreen, 20, "Arial");
    bold(Label36, kRed, 20, "Arial");
    for (TControl* c :
         {static_cast<TControl*>(XPEdit1002), static_cast<TControl*>(XPEdit2), static_cast<TControl*>(ComboBox1002)})
        bold(c, COLORREF(-1), 0, nullptr);
    // The price captions come with the first quote of the panel's contract.
    XPButton1032->Hint = "";
    XPButton1033->Hint = "";
    Panel1012->Color = TColor(0xFFFFFF);
    Panel12->Color = TColor(0xFFFFFF);
    OwnerDrawPanel1->Color = TColor(0xFFFFFF);

    LayOutQuickDealStrip();

    // Each quote that the fan-out delivers comes here, whatever its instrument; RefreshOrderPanel
    // drops those of other contracts. The subscription holds this frame's pointer, so it must not
    // be called after the frame is gone.
    Shell->QuoteFanOut.Add(QuoteStage::OrderPanel, [this](const QuoteUpdate& q) {
        if (q.quote) RefreshOrderPanel(q.instrument.ToInt(), q.quote);
    });
}

// ---- prices ----

void TMFrame::RefreshOrderPanel(uint32_t contract, const QuoteRecord* quote) {
    // Reads the shown panel into a view, lets OrderEntry work on it and writes back only what
    // changed. A null quote asks for a refresh without a new tick. Passing kInvalidStkPtr gets
    // past the contract filter below, which compares only when both contracts are valid, and then
    // only the low byte and the upper half: 0x00070002 and 0x00071002 count as the same.
    OrderEntry& e = Entry();
    if (!e.HasTable()) return;
    // A quote of another contract than the panel's changes nothing on it, nor the strip's copy of its price.
    if (IsValid(e.Contract) && IsValid(contract) &&
        ((contract & 0xFF) != (e.Contract & 0xFF) || (contract >> 16) != (e.Contract >> 16)))
        return;
    const int mode = TradingOptions.OrderPanelMode;
    if (mode == 0) {
        // Panel A keeps its two prices in the buttons' hints behind a leading caret. The caret is
        // taken off here, since ShowPriceCaptions puts it back: "^3512" is handed over as "3512".
        PanelAView v{TextOf(XPEdit1002->Text), ComboBox1005->ItemIndex == 1, TextOf(XPButton1032->Hint),
                     TextOf(XPButton1033->Hint)};
        for (std::string* caption : {&v.buyCaption, &v.sellCaption})
            if (!caption->empty()) caption->erase(0, 1);
        const std::string price = v.price;
        e.RefreshA(v, contract, quote);
        // This write leaves the change handler attached, so a new price runs XPEdit1002Change as
        // typing would. The comparison keeps an unchanged price from setting that off at every
        // tick.
        if (v.price != price) XPEdit1002->Text = v.price.c_str();
        ShowPriceCaptions(v.buyCaption, v.sellCaption);
    } else if (mode == 1) {
        PanelBView v{TextOf(XPEdit2->Text), ComboBox5->ItemIndex == 1, TextOf(Label20->Caption),
                     TextOf(Label36->Caption)};
        const PanelBView before = v;
        e.RefreshB(v, contract, quote);
        if (v.bid != before.bid) Label20->Caption = v.bid.c_str();
        if (v.ask != before.ask) Label36->Caption = v.ask.c_str();
        // XPEdit2Change calls RefreshOrderPanel itself, so the handler is detached here. Otherwise
        // the refresh would run again from inside its own write.
        if (v.price != before.price) Detached(XPEdit2->OnChange, [&] { XPEdit2->Text = v.price.c_str(); });
    } else if (mode == 2) {
        if (!IsValid(e.Contract)) {
            XPPriceEditF7->Text = "";
        } else if ((contract & 0xFF) == (e.Contract & 0xFF) && (contract >> 16) == (e.Contract >> 16)) {
            // With no quote passed in, the one that PanelQuoteOf supplies is used; a live quote
            // takes its place. If there is neither, the price stays as it is.
            PanelQuote pq = PanelQuoteOf(e.Contract);
            if (quote) pq.quote = quote;
            const int side = XPComboBoxF9->ItemIndex;
            if (pq.quote && (side == 0 || side == 1)) {
                // Choice 0 shows the first ask and choice 1 the first bid. The raw price is an
                // integer scaled by the divisor: 35125 with a divisor of 10 stands for 3512.5.
                const int32_t raw = side == 0 ? pq.quote->ask[0].price : pq.quote->bid[0].price;
                XPPriceEditF7->Text = PanelPriceText(double(raw) / pq.divisor, pq.decimals).c_str();
            }
        }
    }
    // Only modes 0 and 1 have an effect here, because the copy returns at once in the others. It
    // also carries the price edit's enabled state across, so the strip follows a switch between
    // limit and market price.
    CopyOrderPanelToQuickDeal(false, false, true);
}

// The hints serve as storage for the prices that XPButton1032DrawCaption paints. A price of 3512
// is kept as "^3512" and an empty price as an empty hint. A button is repainted only when its own
// text changed, which spares both of them a redraw at each quote.
void TMFrame::ShowPriceCaptions(const std::string& buy, const std::string& sell) {
    const std::string buyHint = buy.empty() ? "" : "^" + buy, sellHint = sell.empty() ? "" : "^" + sell;
    if (TextOf(XPButton1032->Hint) != buyHint) {
        XPButton1032->Hint = buyHint.c_str();
        XPButton1032->Invalidate();
    }
    if (TextOf(XPButton1033->Hint) != sellHint) {
        XPButton1033->Hint = sellHint.c_str();
        XPButton1033->Invalidate();
    }
}

void TMFrame::XPEdit1002Change(TObject* sender) {
    // The copy to the strip comes before the test for a contract table, so the strip follows the
    // typing even while there is no table.
    OrderPanelPriceChange(sender);
    OrderEntry& e = Entry();
    if (!e.HasTable()) return;
    PanelAView v{TextOf(XPEdit1002->Text), ComboBox1005->ItemIndex == 1, "", ""};
    v.buyCaption = TextOf(XPButton1032->Hint);
    v.sellCaption = TextOf(XPButton1033->Hint);
    for (std::string* caption : {&v.buyCaption, &v.sellCaption})
        if (!caption->empty()) caption->erase(0, 1);
    e.PriceTypedA(v);
    ShowPriceCaptions(v.buyCaption, v.sellCaption);
}

void TMFrame::XPEdit2Change(TObject* sender) {
    OrderPanelPriceChange(sender);
    // The panel's own contract passes the filter in RefreshOrderPanel, and the null quote makes
    // this a recalculation for the typed text. Anything the refresh writes back is written with
    // this handler detached, so the call does not come round again.
    RefreshOrderPanel(Entry().Contract, nullptr);
}

namespace {

// A price edit's word list is its drop-down: it closes when the focus leaves the edit for anything but the list,
// or it would stay open over 卖出 while the keys work 买入.
void CloseWordList(TWinControl* list) {
    const HWND focus = ::GetFocus();
    // The focus may sit on the list or on a child of it; both count as staying. A null focus, as
    // when another program has taken it, counts as leaving, and the list closes.
    if (list->HandleAllocated() && focus && (focus == list->GetHandle() || IsChild(list->GetHandle(), focus))) return;
    if (list->Visible) list->Visible = false;
}

}  // namespace

void TMFrame::XPEdit1002Exit(TObject*) {
    CloseWordList(XPListBox1012);
    std::string text = TextOf(XPEdit1002->Text);
    // The entry may rewrite the text it is given, and its last argument is true for panel B. The
    // edit is written only if the text really changed, because a write runs the change handler.
    Entry().PriceEditLeft(text, false);
    if (text != TextOf(XPEdit1002->Text)) XPEdit1002->Text = text.c_str();
}

void TMFrame::XPEdit2Exit(TObject*) {
    CloseWordList(XPListBox2);
    std::string text = TextOf(XPEdit2->Text);
    Entry().PriceEditLeft(text, true);
    if (text != TextOf(XPEdit2->Text)) XPEdit2->Text = text.c_str();
}

void TMFrame::XPEdit1002Click(TObject*) {
    // The list overlaps other controls of the panel, so showing it is not enough; it must also
    // come to the front. XPEdit1002Exit, a pick, or the mouse moving over the panel closes it
    // again.
    XPListBox1012->Visible = true;
    XPListBox1012->BringToFront();
}

void TMFrame::XPButton127Click(TObject*) {
    XPListBox2->Visible = true;
    XPListBox2->BringToFront();
}

void TMFrame::XPListBox1012Click(TObject*) {
    const int index = XPListBox1012->ItemIndex;
    if (index < 0) return;
    OrderEntry& e = Entry();
    // Panel A's list index is turned into a price kind by PickedKind, while panel B below stores
    // its index as it stands. The two lists therefore can't share one handler.
    e.PriceKindA = e.PickedKind(index, false);
    XPEdit1002->Text = XPListBox1012->Items->Get(index);
    XPListBox1012->Visible = false;
}

void TMFrame::XPListBox2Click(TObject*) {
    const int index = XPListBox2->ItemIndex;
    if (index < 0) return;
    Entry().PriceKindB = index;
    XPEdit2->Text = XPListBox2->Items->Get(index);
    XPListBox2->Visible = false;
}

void TMFrame::SpinPrice(bool panelB, bool& allowChange, TUpDownDirection direction) {
    // The position change is refused on every path, so the spin stays where it is and only the
    // direction is used. The new price comes from the entry, worked out from the contract box, the
    // edit's text and the limit or market choice.
    allowChange = false;
    TComboBox* box = panelB ? ComboBox1 : ComboBox1001;
    TEdit* edit = panelB ? static_cast<TEdit*>(XPEdit2) : static_cast<TEdit*>(XPEdit1002);
    TComboBox* kind = panelB ? ComboBox5 : ComboBox1005;
    OrderEntry& e = Entry();
    if (!e.HasTable() || direction == updNone) return;
    std::string price;
    if (!e.Spin(direction == updUp ? 1 : -1, TextOf(box->Text), TextOf(edit->Text), kind->ItemIndex == 1, price))
        return;
    // The focus goes to the edit before the new text is written, so the trader can type on from
    // the stepped price.
    if (edit->CanFocus()) edit->SetFocus();
    edit->Text = price.c_str();
}

void TMFrame::XPUpDown1003ChangingEx(TObject*, bool& allowChange, short, TUpDownDirection direction) {
    SpinPrice(false, allowChange, direction);
}

void TMFrame::XPUpDown3ChangingEx(TObject*, bool& allowChange, short, TUpDownDirection direction) {
    SpinPrice(true, allowChange, direction);
}

void TMFrame::ComboBox1005Change(TObject* sender) {
    // A market price leaves nothing to type, so the edit is disabled. This must come before the
    // copy at the end, which reads the enabled state and hands it to the strip.
    XPEdit1002->Enabled = ComboBox1005->ItemIndex != 1;
    RefreshOrderPanel(Entry().Contract, nullptr);
    OrderPanelPriceChange(sender);
}

void TMFrame::ComboBox5Change(TObject* sender) {
    XPEdit2->Enabled = ComboBox5->ItemIndex != 1;
    // The invalid contract gets past the filter in RefreshOrderPanel, so the panel is worked out
    // again whatever contract it holds.
    RefreshOrderPanel(kInvalidStkPtr, nullptr);
    OrderPanelPriceChange(sender);
}

void TMFrame::Label20Click(TObject* sender) {
    auto* label = dynamic_cast<TLabel*>(sender);
    if (!label) return;
    std::string text = TextOf(label->Caption).substr(0, 15);
    // The leading spaces go first. A caption of spaces alone is emptied whole, since the search
    // then finds no other character and the full size is erased.
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    double price = 0;
    // Only a caption that reads as a price reaches panel B's edit; a placeholder or an empty label
    // changes nothing.
    if (TypedPrice(text, price)) XPEdit2->Text = text.c_str();
}

// ---- painting ----

void TMFrame::XPButton1032DrawCaption(TObject* sender, HDC dc, RECT* rect) {
    auto* button = dynamic_cast<TXPButton*>(sender);
    if (!button || !rect) return;
    const RECT r = *rect;
    const COLORREF colour = button->Enabled ? COLORREF(button->Font->Color) : kGrey;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    // The price takes the top five fourteenths of the button, and the rest is laid out from there.
    // On a button 56 pixels high the band ends at 20, the dividing line lies at 22 and the caption
    // starts at 27.
    RECT band{r.left, r.top, r.right, r.top + (r.bottom - r.top) * 5 / 14};
    const std::string hint = TextOf(button->Hint);
    // A hint of one character is the caret alone and holds no price, so nothing is drawn in the
    // band.
    if (hint.size() > 1) {
        ScopedFont font(dc, SystemFont(false));
        std::string price = hint.substr(1);
        DrawTextA(dc, price.data(), int(price.size()), &band,
                  DT_SINGLELINE | DT_CENTER | DT_BOTTOM | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    {
        ScopedPen pen(dc, PS_SOLID, 1, kGrey);
        MoveToEx(dc, r.left + 2, band.bottom + 2, nullptr);
        LineTo(dc, r.right - 2, band.bottom + 2);
    }
    // The font belongs to the button, so it is only borrowed here. The earlier font must be
    // selected back before returning, or the device context would go on holding a font it does not
    // own.
    const HGDIOBJ previous = SelectObject(dc, button->Font->GetHandle());
    const std::string caption = TextOf(button->Caption);
    RECT below{r.left, band.bottom + 7, r.right, r.bottom};
    DrawTextA(dc, caption.data(), int(caption.size()), &below, DT_SINGLELINE | DT_CENTER | DT_TOP | DT_NOPREFIX);
    SelectObject(dc, previous);
}

void TMFrame::XPButton32DrawCaption(TObject* sender, HDC dc, RECT* rect) {
    auto* button = dynamic_cast<TXPButton*>(sender);
    if (!button || !rect) return;
    const RECT r = *rect;
    // The digits show in keyboard mode and also whenever panel B is the chosen panel. They come
    // from the button's Tag, and the caption then starts at 12 pixels instead of 6 to leave them
    // room.
    const bool keyboard = TradingOptions.KeyboardOrderMode || TradingOptions.OrderPanelMode == kOrderPanelB;
    SetBkMode(dc, TRANSPARENT);
    if (keyboard) {
        ScopedFont font(dc, SystemFont(true));
        SetTextColor(dc, button->Enabled ? 0x000000 : kGrey);
        const std::string digit = std::to_string(int(button->Tag));
        RECT at{r.left + 3, r.top, r.right, r.bottom};
        DrawTextA(dc, digit.data(), int(digit.size()), &at, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
    const HGDIOBJ previous = SelectObject(dc, button->Font->GetHandle());
    SetTextColor(dc, button->Enabled ? COLORREF(button->Font->Color) : kGrey);
    // The cut is by characters, not bytes, so a two-byte character is not split at the edge of the
    // button.
    const std::string caption = FirstCharacters(TextOf(button->Caption), 3);
    RECT at{r.left + (keyboard ? 12 : 6), r.top, r.right, r.bottom};
    DrawTextA(dc, caption.data(), int(caption.size()), &at, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, previous);
}

void TMFrame::XPButton38DrawCaption(TObject* sender, HDC dc, RECT* rect) {
    auto* button = dynamic_cast<TXPButton*>(sender);
    if (!button || !rect) return;
    const RECT r = *rect;
    const bool keyboard = TradingOptions.KeyboardOrderMode;
    const int centre = (r.top + r.bottom) / 2;
    SetBkMode(dc, TRANSPARENT);
    if (keyboard) {
        ScopedFont font(dc, SystemFont(true));
        SetTextColor(dc, 0x000000);
        std::string hint = TextOf(button->Hint);
        // The key's name is kept in the hint with an optional leading caret, which is not part of
        // what is shown.
        if (!hint.empty() && hint[0] == '^') hint.erase(0, 1);
        const SIZE s = TextSize(dc, hint);
        TextOutA(dc, r.left + 3, centre - 8 - s.cy / 2, hint.data(), int(hint.size()));
    }
    const HGDIOBJ previous = SelectObject(dc, button->Font->GetHandle());
    SetTextColor(dc, button->Enabled ? COLORREF(button->Font->Color) : kGrey);
    const std::string caption = FirstCharacters(TextOf(button->Caption), 15);
    const SIZE s = TextSize(dc, caption);
    // With a key name shown, 12 pixels on the left are set aside and the caption is centred in
    // what remains. On a button 100 pixels wide with a caption of 40, x is 30 without the key and
    // 36 with it.
    const int x = keyboard ? (r.left + r.right - s.cx - 12) / 2 + 12 : (r.left + r.right - s.cx) / 2;
    TextOutA(dc, x, centre - s.cy / 2 + 1, caption.data(), int(caption.size()));
    SelectObject(dc, previous);
}

// ---- focus ----

void TMFrame::OwnerDrawPanel1Enter(TObject*) {
    OwnerDrawPanel1->Color = TColor(kStripFocused);
    OwnerDrawPanel1->Invalidate();
}

void TMFrame::OwnerDrawPanel1Exit(TObject*) {
    OwnerDrawPanel1->Color = TColor(0xFFFFFF);
    OwnerDrawPanel1->Invalidate();
}

void TMFrame::XPButton39Exit(TObject*) {
    // Posted rather than sent, so it is handled after the focus change now under way has finished.
    // SetUpOrderPanels gives this handler to all three strip buttons, and the message carries
    // XPButton39's handle whichever of them was left.
    if (HandleAllocated() && XPButton39->HandleAllocated())
        PostMessageA(GetHandle(), WM_TRADE_FOCUS_OUT, 0, LPARAM(XPButton39->GetHandle()));
}

void TMFrame::OwnerDrawPanel1Click(TObject*) {
    // A disabled button can't take the focus, so the strip falls back to XPButton38 when
    // XPButton39 is disabled.
    TXPButton* target = XPButton39->Enabled ? XPButton39 : XPButton38;
    if (target->CanFocus()) target->SetFocus();
}

void TMFrame::FocusFromPanel(TPanel* panel, TComboBox* box) {
    // The panel's Tag can hold a window handle for a single use: FrameSendHost::FocusPriceEdit
    // stores the price edit there just before it clicks the panel. The handle is checked, since
    // the window may have gone meanwhile. With none stored, the focus goes to the contract box.
    const HWND window = HWND(panel->Tag);
    if (window && IsWindow(window))
        ::SetFocus(window);
    else if (box->CanFocus())
        box->SetFocus();
    // Both Tags are cleared whichever way the focus went. The next plain click then goes to the
    // contract box again, and that box no longer treats its list as one of products or contracts.
    panel->Tag = 0;
    box->Tag = 0;
}

void TMFrame::Panel1012Click(TObject*) {
    FocusFromPanel(Panel1012, ComboBox1001);
}

void TMFrame::Panel12Click(TObject*) {
    FocusFromPanel(Panel12, ComboBox1);
}

// The mouse over the bare panel means it has left the pop-up lists, so the panel's volume picks
// and price words are hidden. Any sender other than Panel12 counts as panel A.
void TMFrame::OrderPanelMouseMove(TObject* sender) {
    const bool panelB = sender == Panel12;
    for (TControl* c : {panelB ? static_cast<TControl*>(Panel24) : static_cast<TControl*>(Panel22),
                        panelB ? static_cast<TControl*>(XPListBox2) : static_cast<TControl*>(XPListBox1012)})
        if (c->Visible) c->Visible = false;
}

// ---- offset, volume and hedge ----

OffsetItems TMFrame::PanelOffset() {
    return ReadOffsetItems(ComboBox1002->Items, ComboBox1002->ItemIndex);
}

// The line shares Label1005 with the closable volumes and the unknown-contract text, so whichever
// is written last is what the trader sees.
void TMFrame::ShowWarningLine() {
    Label1005->Font->Color = TColor(kRed);
    Label1005->Caption = kExpressOrderWarning;
    Label1005->Visible = true;
}

void TMFrame::UpdatePanelForOffset() {
    // Both sides are opened first, because picking a position may have left only the closing side
    // enabled.
    XPButton1032->Enabled = true;
    XPButton1033->Enabled = true;
    const OffsetItems offset = PanelOffset();
    const int word = OffsetWordIndex(offset.selectedText.c_str());
    Trade->Events().Session().OrderPanelOffset = OffsetFlagOfWordIndex(word);
    // An offset text that matches no word has already set the session's flag from the index of -1;
    // the colour, the line and the query button stay as they were.
    if (word < 0) return;
    Panel1012->Color = TColor(OffsetPanelColour(offset));
    Panel1012->Invalidate();
    // Word 0 is the opening offset, the only one for which XPButton1026 is shown. The closing
    // offsets hide it and show what can be closed instead.
    if (word == 0) {
        if (TradingOptions.ExpressOrder) ShowWarningLine();
        XPButton1026->Visible = true;
        return;
    }
    XPButton1026->Visible = false;
    ShowClosableVolumes();
}

void TMFrame::ShowClosableVolumes() {
    if (TradingOptions.OrderPanelMode != kOrderPanelA) return;
    std::string line;
    bool warning = false;
    // When the entry has no line to give, the label keeps its present text rather than being
    // emptied. Otherwise red marks a warning and blue the plain volumes.
    if (!Entry().ClosableVolumesLine(TextOf(ComboBox1001->Text), PanelOffset(), TradingOptions.HedgeFlag, line,
                                     warning))
        return;
    Label1005->Font->Color = TColor(warning ? kRed : kBlue);
    Label1005->Caption = line.c_str();
    Label1005->Visible = true;
}

void TMFrame::SetDefaultOrderVolume(int context) {
    const int mode = TradingOptions.OrderPanelMode;
    // Mode 2 is left alone. Mode 1 writes panel B, and the remaining modes, 3 included, write
    // panel A.
    if (mode == 2) return;
    const bool panelB = mode == 1;
    TComboBox* box = panelB ? ComboBox1 : ComboBox1001;
    TEdit* edit = panelB ? static_cast<TEdit*>(XPEdit1) : static_cast<TEdit*>(XPEdit1001);
    TUpDown* spin = panelB ? static_cast<TUpDown*>(UpDown1) : static_cast<TUpDown*>(UpDown1001);
    TComboBox* hedgeBox = panelB ? ComboBoxHedge : ComboBoxHedge2;
    TListItem* position = XPListView3->Selected;
    // The two selections are passed on differently: a position by its row in the list, an order by
    // the number kept in its item's data. With nothing selected, -1 goes in for either.
    TListItem* order = XPListView1->Selected;
    const int v =
        Entry().DefaultVolume(mode, context, TextOf(box->Text), PanelOffset(), HedgeFlagOfIndex(hedgeBox->ItemIndex),
                              position ? position->Index : -1, order ? int(intptr_t(order->GetData())) : -1);
    edit->Text = std::to_string(v).c_str();
    // The spin is set after the text, so the next step of the arrows starts from the volume shown.
    spin->Position = v;
}

void TMFrame::ComboBox1002YYChange(TObject*) {
    UpdatePanelForOffset();
    SetDefaultOrderVolume(1);
}

void TMFrame::ComboBox1002DrawItem(TWinControl* control, HDC dc, int index, TRect rect, uint16_t state) {
    auto* box = dynamic_cast<TComboBox*>(control);
    if (!box || !dc || index < 0 || index >= box->Items->Count) return;
    // A selected item takes both system highlight colours, so the text stays readable on the dark
    // bar. The colour by place applies only to the others, and an item past the fifth is black.
    const bool selected = (state & odSelected) != 0;
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    FillSolid(dc, r, selected ? GetSysColor(COLOR_HIGHLIGHT) : ColorToRGB(box->Color));
    // By the item's place, not its word.
    static const COLORREF kByPlace[] = {0x000000, 0xFF0000, 0xD200D2, 0x0000FF, 0x008000};
    const COLORREF colour = index < 5 ? kByPlace[index] : 0x000000;
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : colour);
    SetBkMode(dc, TRANSPARENT);
    const std::string text = TextOf(box->Items->Strings[index]).substr(0, 31);
    RECT at = r;
    const HGDIOBJ previous = SelectObject(dc, box->Font->GetHandle());
    DrawTextA(dc, text.data(), int(text.size()), &at, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, previous);
}

// Adds or removes the arbitrage item in both boxes, and does nothing when the state is already
// right. The selection may change here without the hedge flag following, so callers run
// ComboBoxHedge2Change afterwards.
void TMFrame::SetArbitrageItem(bool offer) {
    for (TComboBox* box : {static_cast<TComboBox*>(ComboBoxHedge2), static_cast<TComboBox*>(ComboBoxHedge)}) {
        if (offer && box->Items->GetCount() < 3) {
            box->Items->Add("套利");
        } else if (!offer && box->Items->GetCount() > 2) {
            // An item that is about to go can't stay selected, so the choice falls back to the
            // first. The handler is off, because the flag is settled once by the caller.
            if (box->ItemIndex >= 2) Detached(box->OnChange, [&] { box->ItemIndex = 0; });
            box->Items->Delete(2);
        }
    }
}

// Moves both boxes together with their handlers off. The flag and the default volume do not follow
// until ComboBoxHedge2Change runs, which the callers do once after their last change.
void TMFrame::SetHedgeIndex(int index) {
    for (TComboBox* box : {static_cast<TComboBox*>(ComboBoxHedge2), static_cast<TComboBox*>(ComboBoxHedge)})
        Detached(box->OnChange, [&] { box->ItemIndex = index; });
}

void TMFrame::HedgeBoxChanged(TComboBox* box, TComboBox* other) {
    const char flag = HedgeFlagOfIndex(box->ItemIndex);
    // An unchanged flag ends it here, so calling this after setting the boxes does no harm and
    // does not overwrite a volume the trader has typed.
    if (flag == TradingOptions.HedgeFlag) return;
    TradingOptions.HedgeFlag = flag;
    Trade->Events().Session().HedgeFlag = flag;
    // The other panel's box is brought along with its handler detached, or the two handlers would
    // call each other.
    Detached(other->OnChange, [&] { other->ItemIndex = box->ItemIndex; });
    SetDefaultOrderVolume(2);
}

void TMFrame::ComboBoxHedge2Change(TObject*) {
    HedgeBoxChanged(ComboBoxHedge2, ComboBoxHedge);
}

void TMFrame::ComboBoxHedgeChange(TObject*) {
    HedgeBoxChanged(ComboBoxHedge, ComboBoxHedge2);
}

void TMFrame::SetHedgeBoxes(char hedge, const char* code) {
    const int index = HedgeIndexOfFlag(hedge);
    // The arbitrage item must be offered before the index is tried, since otherwise index 2 would
    // lie beyond the list and be skipped.
    SetArbitrageItem(PickedCodeOffersArbitrage(code));
    if (index < ComboBoxHedge2->Items->GetCount()) SetHedgeIndex(index);
    ComboBoxHedge2Change(nullptr);
    // Marks the hedge choice as set from outside. The next ContractBoxExit that takes a new
    // contract sees the 1, keeps this choice instead of the contract's default, and puts the Tag
    // back to 0.
    ComboBoxHedge2->Tag = 1;
}

void TMFrame::XPButton1002Click(TObject*) {
    XPButton1032->Enabled = true;
    XPButton1033->Enabled = true;
    const OffsetItems offset = PanelOffset();
    // The box's handler is detached and UpdatePanelForOffset called directly, so its work is done
    // once and also when the opening item was already chosen.
    Detached(ComboBox1002->OnChange, [&] { ComboBox1002->ItemIndex = offset.open; });
    UpdatePanelForOffset();
    OrderEntry& e = Entry();
    XPEdit1002->Text = DefaultPriceWord(TradingOptions.DefaultPrice);
    // Set after the text, because writing the text runs XPEdit1002Change, which calls PriceTypedA
    // on the same entry. In this order the default kind is the one that stands.
    e.PriceKindA = TradingOptions.DefaultPrice;
    Detached(ComboBox1005->OnChange, [&] { ComboBox1005->ItemIndex = 0; });
    // Called by hand after the detached change, so the price edit is enabled and the strip updated
    // even if the box already stood on the limit price.
    ComboBox1005Change(ComboBox1005);
    if (const CContractInfo* c = e.FindContract(TextOf(ComboBox1001->Text).c_str())) {
        // The bound is the present length of the list, so a default of 2 is passed over while the
        // arbitrage item is not offered.
        if (c->DefaultHeage >= 0 && c->DefaultHeage < ComboBoxHedge2->Items->GetCount()) SetHedgeIndex(c->DefaultHeage);
        ComboBoxHedge2Change(nullptr);
    }
    if (TradingOptions.ExpressOrder) ShowWarningLine();
    SetDefaultOrderVolume(2);
}

void TMFrame::XPEdit1001Click(TObject*) {
    Panel22->Visible = true;
    Panel22->BringToFront();
}

void TMFrame::XPEdit1Click(TObject*) {
    Panel24->Visible = true;
    Panel24->BringToFront();
}

void TMFrame::XPButton80Click(TObject* sender) {
    // The button's caption is the volume itself. Writing it runs XPEdit1001Change, which sets the
    // spin and copies the volume to the strip.
    if (auto* b = dynamic_cast<TXPButton*>(sender)) XPEdit1001->Text = b->Caption;
    Panel22->Visible = false;
}

void TMFrame::XPButton118Click(TObject* sender) {
    if (auto* b = dynamic_cast<TXPButton*>(sender)) XPEdit1->Text = b->Caption;
    Panel24->Visible = false;
}

namespace {

// The spin stands at the volume typed, so its next step starts there and its ends hold.
void KeepSpinAtVolume(TWinControl* edit, TUpDown* spin) {
    // Empty text or text that does not start with a number reads as 0, below the minimum of 1, and
    // leaves the spin where it was. So does 40000, which is above 32767. The edit keeps what was
    // typed in either case.
    const long value = std::strtol(TextOf(edit->Text).c_str(), nullptr, 10);
    if (value >= spin->Min && value <= spin->Max) spin->Position = int(value);
}

}  // namespace

void TMFrame::XPEdit1001Change(TObject* sender) {
    Panel22->Visible = false;
    // The spin is brought into line before the copy, which then sets the strip's spin from the
    // same text.
    KeepSpinAtVolume(XPEdit1001, UpDown1001);
    OrderPanelVolumeChange(sender);
}

void TMFrame::XPEdit1Change(TObject* sender) {
    Panel24->Visible = false;
    KeepSpinAtVolume(XPEdit1, UpDown1);
    OrderPanelVolumeChange(sender);
}

namespace {

// The pick list stays only while the focus goes into it (a click on one of its volumes): shown over the panel's
// buttons, it would otherwise take the next click meant for 买入.
void HidePickListOnExit(TControl* list) {
    auto* pick = dynamic_cast<TWinControl*>(list);
    // The focus is null when another program has it; the list is then hidden as well.
    const HWND focus = GetFocus();
    const bool into =
        pick && pick->HandleAllocated() && focus && (focus == pick->GetHandle() || IsChild(pick->GetHandle(), focus));
    if (!into) list->Visible = false;
}

}  // namespace

void TMFrame::XPEdit1001Exit(TObject*) {
    HidePickListOnExit(Panel22);
}

void TMFrame::XPEdit1Exit(TObject*) {
    HidePickListOnExit(Panel24);
}

void TMFrame::StepPanelVolume(TWinControl* edit, TUpDown* spin, int direction) {
    if (!edit || !spin) return;
    // The step starts from the text, not from the spin's position, and is then clamped. With an
    // increment of 1, "5" stepped down gives 4, "1" stepped down gives 0 and is held at 1, and
    // empty text stepped up gives 1.
    long value = std::strtol(TextOf(edit->Text).c_str(), nullptr, 10) + long(direction) * int(spin->Increment);
    value = std::clamp(value, long(spin->Min), long(spin->Max));
    edit->Text = std::to_string(value).c_str();
    spin->Position = int(value);
}

// The spin steps from the number the edit shows.
void TMFrame::UpDown1001ChangingEx(TObject*, bool& allowChange, short, TUpDownDirection direction) {
    // The built-in move is refused, because StepPanelVolume sets the position itself; letting both
    // happen would step twice.
    allowChange = false;
    StepPanelVolume(XPEdit1001, UpDown1001, direction == updUp ? 1 : -1);
}

void TMFrame::UpDown1ChangingEx(TObject*, bool& allowChange, short, TUpDownDirection direction) {
    allowChange = false;
    StepPanelVolume(XPEdit1, UpDown1, direction == updUp ? 1 : -1);
}

// ---- contract boxes ----

void TMFrame::ContractBoxDropDown(TComboBox* box) {
    // Panel B's list shown again on a product's contracts keeps them.
    if (box->Tag == kReopeningOnContracts) {
        // The box's Tag tells what its list holds: 0 a plain code, 1 the products, 2 one product's
        // contracts, 3 a list about to open again. Going from 3 to 2 here leaves the contracts in
        // place for this opening, while a later one starts again from the products.
        box->Tag = 2;
        return;
    }
    const EArray<ContractNameList>& groups = Trade->Stores().productGroups;
    box->Items->BeginUpdate();
    box->Items->Clear();
    for (int i = 0; i < groups.GetCount(); ++i) {
        const ContractNameList& g = groups.GetItems()[i];
        // The group name may fill its array without an ending zero, so its length is bounded by
        // the array's size.
        box->Items->Add(std::string(g.group, strnlen(g.group, sizeof g.group)).c_str());
    }
    box->Items->EndUpdate();
    box->Tag = 1;
}

void TMFrame::ComboBox1001DropDown(TObject*) {
    ContractBoxDropDown(ComboBox1001);
}

void TMFrame::ComboBox1DropDown(TObject*) {
    ContractBoxDropDown(ComboBox1);
}

void TMFrame::ContractBoxChange(bool panelB) {
    TComboBox* box = panelB ? ComboBox1 : ComboBox1001;
    if (panelB) {
        // A new contract lifts the limit to one side that a picked position had put on the
        // buttons.
        for (TXPButton* b : {XPButton32, XPButton33, XPButton34, XPButton2, XPButton37, XPButton35}) b->Enabled = true;
    } else {
        XPButton1032->Enabled = true;
        XPButton1033->Enabled = true;
    }
    // The pick's own close-up, before the list comes back on the product's contracts.
    if (box->Tag == kReopeningOnContracts) return;
    OrderEntry& e = Entry();
    // With the products listed, a pick names a product, not a contract, so the list is filled
    // again with that product's codes.
    if (box->Tag == 1) {
        const EArray<ContractNameList>& groups = Trade->Stores().productGroups;
        const int picked = box->ItemIndex;
        // Covers an empty pick, a store that has changed since the list was filled, and a
        // logged-out state without a table. The Tag goes back to 0, so the box is then read as
        // plain text.
        if (picked < 0 || picked >= groups.GetCount() || !e.Sources.contracts) {
            box->Tag = 0;
            return;
        }
        const ContractNameList& g = groups.GetItems()[picked];
        const EArray<CContractInfo>& table = *e.Sources.contracts;
        Detached(box->OnChange, [&] {
            box->Items->BeginUpdate();
            box->Items->Clear();
            // The range is inclusive at both ends and cut to the table: first 10 and last 13 give
            // four codes, and a first of -1 starts at 0.
            for (int i = std::max(0, g.first); i <= g.last && i < table.GetCount(); ++i)
                box->Items->Add(table.GetItems()[i].code);
            box->Items->EndUpdate();
        });
        box->Tag = 2;
        if (!panelB) {
            // Panel A takes the product's first contract at once. The call below comes in with Tag
            // 2, so it skips the product branch and goes on to read the box's text as a code; it
            // goes no deeper than that.
            Detached(box->OnChange, [&] { box->ItemIndex = 0; });
            ContractBoxChange(false);
        } else if (box->HandleAllocated()) {
            // Posted: the pick closes the list after this change, and would close a list reopened here.
            box->Tag = kReopeningOnContracts;
            PostMessageA(box->GetHandle(), CB_SHOWDROPDOWN, TRUE, 0);
        }
        return;
    }
    box->Tag = 0;
    // From here on the box's text is a contract code or a shortcut for one. A shortcut is replaced
    // in the local text first and written to the box with the handler off.
    std::string text = TextOf(box->Text).substr(0, 31);
    if (!text.empty() && ApplyContractShortcut(text, Trade->Stores().contractShortcuts, panelB)) {
        Detached(box->OnChange, [&] {
            if (panelB && e.Sources.contracts) {
                const CContractInfo* c = e.FindContract(text.c_str());
                // The item is selected before the text is written, because selecting an item sets
                // the box's text too and would overwrite it.
                if (c) box->ItemIndex = box->Items->IndexOf(c->code);
            }
            box->Text = text.c_str();
        });
        const HWND focus = GetFocus();
        if (box->HandleAllocated() && focus && (focus == box->GetHandle() || IsChild(box->GetHandle(), focus))) {
            // The caret goes to the end, so typing continues after the expanded code. The message
            // has to reach the edit inside the box where there is one, and it is sent only while
            // the box has the focus.
            const HWND edit = box->EditHandle ? HWND(box->EditHandle) : box->GetHandle();
            SendMessageA(edit, EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
        }
    }
    if (e.FindContract(text.c_str())) {
        CopyOrderPanelToQuickDeal(true, false, false);
        TEdit* volume = panelB ? static_cast<TEdit*>(XPEdit1) : static_cast<TEdit*>(XPEdit1001);
        // The jump happens in panel B when keyboard ordering is on and in panel A when it is off.
        // The entry's contract is not set here: moving the focus leaves the box, and
        // ContractBoxExit takes the contract over.
        if (panelB == TradingOptions.KeyboardOrderMode && volume->CanFocus()) volume->SetFocus();
        return;
    }
    // Text that is not yet a known contract empties the panel's contract and puts the volume back
    // to 1, so a half-typed code does not leave the last contract's price standing behind it.
    e.Contract = kInvalidStkPtr;
    TEdit* volume = panelB ? static_cast<TEdit*>(XPEdit1) : static_cast<TEdit*>(XPEdit1001);
    TUpDown* spin = panelB ? static_cast<TUpDown*>(UpDown1) : static_cast<TUpDown*>(UpDown1001);
    volume->Text = "1";
    spin->Position = 1;
    CopyOrderPanelToQuickDeal(true, true, false);
    RefreshOrderPanel(kInvalidStkPtr, nullptr);
    if (!panelB) Label1005->Caption = "";
}

void TMFrame::ComboBox1001Change(TObject*) {
    ContractBoxChange(false);
}

void TMFrame::ComboBox1Change(TObject*) {
    ContractBoxChange(true);
}

void TMFrame::SyncActiveView(uint32_t contract) {
    if (!Page) return;
    // Only a page with an active cell that holds a view is touched. Trend and K-line views switch
    // to the contract, a quote board only looks up its row, and other kinds stay as they are.
    const int cell = Page->ActiveCell();
    if (cell < 0 || !Page->CellHasView(cell)) return;
    const STKPTR p(contract);
    const ViewKind kind = Page->CellViewKind(cell);
    if (kind == ViewKind::Trend || kind == ViewKind::KLine)
        Page->ViewCommand(cell, ViewCommand::ShowContract, p, BlockFindByInstrument(p), 0);
    else if (kind == ViewKind::QuoteBoard)
        Page->BoardLocateStock(cell, p);
}

namespace {

// A panel's openable volume, asked as its box is left for a new contract. The price edit shows the panel's word
// from the next quote on; the query prices that word now, and is left out while the word has no price yet: the query
// would refuse "请填入正确的价格。" at a trader who only chose a contract (panel B in a box, panel A in its red line,
// which the quote that then prices the word would leave standing).
void QueryOpenableOfNewContract(TMFrame& f, bool panelB) {
    const OrderEntry& e = f.Entry();
    TComboBox* kindBox = panelB ? static_cast<TComboBox*>(f.ComboBox5) : static_cast<TComboBox*>(f.ComboBox1005);
    if (kindBox->ItemIndex != 1) {
        const int chosen = panelB ? e.PriceKindB : e.PriceKindA;
        // Kinds 0 to 4 have a word of their own; any other value falls back to the last price.
        const int kind = chosen >= 0 && chosen <= 4 ? chosen : int(kPriceLast);
        // Written as a negated comparison, so a price that is not a number is left out along with
        // zero and negative ones. The market price skips this test, as it needs no word.
        if (!(WordPrice(kind, true, PanelQuoteOf(e.Contract), TradingOptions.UseLastClose, true) > 0)) return;
        if (panelB) f.XPEdit2->Text = kOrderPriceWords[kind];
    }
    if (panelB)
        f.XPButton39Click(nullptr);
    else
        f.XPButton1026Click(nullptr);
}

}  // namespace

// Takes the box's text over as the panel's contract. With a sender the trader left the box;
// without one the call comes from code, and then the mode and focus tests, the message box, the
// full reset of panel A and the query are skipped.
void TMFrame::ContractBoxExit(bool panelB, bool withSender) {
    TComboBox* box = panelB ? ComboBox1 : ComboBox1001;
    box->Tag = 0;
    // The focus leaving the box of a panel the mode does not show (kept there from before the switch) says
    // nothing of the shown panel's contract, which both share: it must not unlink it and empty its price.
    const int mode = TradingOptions.OrderPanelMode;
    if (withSender && (panelB ? mode != 1 : mode != 0 && mode != 3)) return;
    if (withSender) {
        // When the focus went to one of these three lists, the exit stops here and the panel keeps
        // the contract it had.
        const HWND focus = GetFocus();
        for (TWinControl* list : {static_cast<TWinControl*>(XPListView3), static_cast<TWinControl*>(XPListView1),
                                  static_cast<TWinControl*>(XPListView2)})
            if (focus && list->HandleAllocated() && focus == list->GetHandle()) return;
    }
    OrderEntry& e = Entry();
    const std::string text = TextOf(box->Text).substr(0, 31);
    TradeSession& session = Trade->Events().Session();
    const CContractInfo* c = e.FindContract(text.c_str());
    if (!c) {
        e.Contract = kInvalidStkPtr;
        session.OrderPanelCode.clear();
        RefreshOrderPanel(kInvalidStkPtr, nullptr);
        if (!panelB) {
            // An empty box is no mistake, so only a text that matches no contract brings up the
            // red line, and only while the panel is shown. Panel B answers the same case with a
            // message box instead, and then gives the focus back.
            const bool shown = Panel1012->Visible && !text.empty();
            Label1005->Font->Color = TColor(kRed);
            Label1005->Caption = shown ? kUnknownContractText : "";
            return;
        }
        Label9->Caption = "可 开: ";
        LabelF66->Caption = "";
        if (withSender && !text.empty()) {
            MessageBoxA(GetHandle(), (std::string(kUnknownContractText) + "  ").c_str(), "提示",
                        MB_OK | MB_ICONWARNING | MB_TOPMOST);
            RestoreTradeAreaFocus();
        }
        return;
    }
    session.OrderPanelCode = c->code;
    if (c->stkptr != e.Contract) {
        // Tag 0 means nobody has chosen the hedge for this contract, so its default applies. A Tag
        // of 1 from SetHedgeBoxes protects the choice for this one change and is then used up.
        if (ComboBoxHedge2->Tag == 0) {
            SetArbitrageItem(TypedCodeOffersArbitrage(c->code));
            if (c->DefaultHeage >= 0 && c->DefaultHeage < ComboBoxHedge2->Items->GetCount())
                SetHedgeIndex(c->DefaultHeage);
            ComboBoxHedge2Change(nullptr);
        }
        ComboBoxHedge2->Tag = 0;
        // Set before the resets below: RefreshOrderPanel compares against it, and the queries
        // price the words from it.
        e.Contract = c->stkptr;
        if (!panelB) {
            XPButton1032->Enabled = true;
            XPButton1033->Enabled = true;
            if (withSender)
                XPButton1002Click(nullptr);
            else
                XPEdit1002->Text = "";
            RefreshOrderPanel(e.Contract, nullptr);
            // Cleared only now, since the reset above may have written a line. What belongs to the
            // new contract, the closable volumes or the query's answer, is written after it.
            Label1005->Caption = "";
            if (!PanelOffset().OpenChosen())
                ShowClosableVolumes();
            else if (withSender)
                QueryOpenableOfNewContract(*this, false);
        } else {
            for (TXPButton* b : {XPButton32, XPButton33, XPButton34, XPButton2, XPButton37, XPButton35})
                b->Enabled = true;
            Label9->Caption = "可 开: ";
            LabelF66->Caption = "";
            XPEdit2->Text = "";
            RefreshOrderPanel(kInvalidStkPtr, nullptr);
            if (withSender) QueryOpenableOfNewContract(*this, true);
        }
        if (TradingOptions.SyncContract) SyncActiveView(e.Contract);
        // Comes last in the change of contract, so the default is worked out from the new code and
        // the offset and hedge already settled.
        SetDefaultOrderVolume(2);
    }
    if (panelB || session.PositionViewByProduct == 1) ShowContractPositions(*this, STKPTR(c->stkptr));
}

void TMFrame::ComboBox1001Exit(TObject* sender) {
    ContractBoxExit(false, sender != nullptr);
}

void TMFrame::ComboBox1Exit(TObject* sender) {
    ContractBoxExit(true, sender != nullptr);
}

// ---- links ----

bool TMFrame::LinkContractToOrderPanel(const STKPTR& contract, bool notify) {
    if (notify && contract.market < MarketCount) {
        TMarketData* market = GetMarket(contract.market);
        if (market && market->extraCodes && contract.index < market->instrumentCount &&
            market->IsTradableVariety(market->nameTable[contract.index].variety) &&
            market->extraCodes[contract.index][0]) {
            // Twenty bytes are copied into 21 zeroed ones, so the code ends in a zero even when it
            // fills its field.
            char code[21] = {};
            memcpy(code, market->extraCodes[contract.index], 20);
            char shortCode[8];
            LinkShortCode(market->marketId, code, shortCode);
            LocalLinkSendCode(code, shortCode, 0, 0, 0);
        }
    }
    OrderEntry& e = Entry();
    // The code has already gone out over the local link by now, so other programs follow even
    // while this panel has no contract table.
    if (!e.HasTable()) return false;
    const int mode = TradingOptions.OrderPanelMode;
    if (mode == 3 && !XPPushRadioButton1->Checked) {
        XPPushRadioButton1->Checked = true;
        if (XPPushRadioButton1->OnClick) XPPushRadioButton1->OnClick(XPPushRadioButton1);
    }
    const uint32_t id = contract.ToInt();
    const CContractInfo* c = e.ContractOf(id);
    SetArbitrageItem(c && TypedCodeOffersArbitrage(c->code));
    // The hedge choice falls back to the first item unless the code offers arbitrage, and a usable
    // default of the contract then replaces it. The one call of ComboBoxHedge2Change that follows
    // settles the flag for whatever stands at the end.
    if (!c || !TypedCodeOffersArbitrage(c->code)) SetHedgeIndex(0);
    if (c && c->DefaultHeage >= 0 && c->DefaultHeage < ComboBoxHedge2->Items->GetCount())
        SetHedgeIndex(c->DefaultHeage);
    ComboBoxHedge2Change(nullptr);
    // Linking the contract already on the panel changes neither price nor volume, so what the
    // trader has typed survives a second click on the same row. Only the position list is
    // scrolled.
    const bool same = (id & 0xFF) == (e.Contract & 0xFF) && (id >> 16) == (e.Contract >> 16);
    if (same) {
        ShowContractPositions(*this, contract);
        return c != nullptr;
    }

    XPEdit6->Text = "";
    Label9->Caption = "可 开: ";
    Label1005->Caption = "";
    LabelF65->Caption = "";
    LabelF66->Caption = "";
    TradeSession& session = Trade->Events().Session();
    if (c) {
        if (mode == 1) {
            Detached(ComboBox1->OnChange, [&] { ComboBox1->Text = c->code; });
            // The contract's default volume is held within the spin's ends, so a default of 0
            // becomes 1.
            const int volume = std::max(int(UpDown1->Min), std::min(int(c->DefVol), int(UpDown1->Max)));
            XPEdit1->Text = std::to_string(volume).c_str();
            UpDown1->Position = volume;
        } else if (mode == 2) {
            Detached(XPComboBoxF1->OnChange, [&] {
                XPComboBoxF1->ItemIndex = XPComboBoxF1->Items->IndexOf(c->code);
                XPComboBoxF1->Text = c->code;
            });
            XPPriceEditF7->Text = "";
        }
        if (mode == 1 || mode == 2) {
            e.Contract = id;
            RefreshOrderPanel(id, nullptr);
        } else {
            Detached(ComboBox1001->OnChange, [&] { ComboBox1001->Text = c->code; });
            // Both the box's text and the entry's contract are in place before the reset, which
            // looks the contract up by the text and refreshes prices against the entry.
            e.Contract = id;
            XPButton1002Click(nullptr);
            if (TradingOptions.ExpressOrder) ShowWarningLine();
        }
        session.OrderPanelCode = c->code;
        SetDefaultOrderVolume(2);
        ShowClosableVolumes();
        ShowContractPositions(*this, contract);
    } else {
        if (mode == 1) {
            Detached(ComboBox1->OnChange, [&] { ComboBox1->Text = ""; });
            XPEdit1->Text = "1";
            UpDown1->Position = 1;
        } else if (mode == 2) {
            Detached(XPComboBoxF1->OnChange, [&] { XPComboBoxF1->Text = ""; });
        } else {
            Detached(ComboBox1001->OnChange, [&] { ComboBox1001->Text = ""; });
            XPEdit1001->Text = "1";
            UpDown1001->Position = 1;
        }
        // The contract is cleared before the refresh, so the refresh works on an empty panel
        // rather than on the previous contract.
        e.Contract = kInvalidStkPtr;
        session.OrderPanelCode.clear();
        RefreshOrderPanel(kInvalidStkPtr, nullptr);
    }
    e.PriceKindB = TradingOptions.DefaultPrice;
    // Panel B's price word is set in every mode, not only while that panel is shown, and matches
    // the kind stored just above.
    XPEdit2->Text = DefaultPriceWord(TradingOptions.DefaultPrice);
    CopyOrderPanelToQuickDeal(true, true, true);
    return c != nullptr;
}

bool TMFrame::LinkContractWithPrice(const STKPTR& contract, double price, int side) {
    if (contract.market < MarketCount) {
        TMarketData* market = GetMarket(contract.market);
        if (market && market->extraCodes && contract.index < market->instrumentCount &&
            market->IsTradableVariety(market->nameTable[contract.index].variety) &&
            market->extraCodes[contract.index][0]) {
            char code[21] = {};
            memcpy(code, market->extraCodes[contract.index], 20);
            char shortCode[8];
            LinkShortCode(market->marketId, code, shortCode);
            // The side and price go out with the code here, which is why the call to
            // LinkContractToOrderPanel below passes false; the code would be sent twice otherwise.
            LocalLinkSendCode(code, shortCode, uint8_t(side), 0, price);
        }
    }
    const int mode = TradingOptions.OrderPanelMode;
    if (mode == 0) {
        const OffsetItems offset = PanelOffset();
        // Mode 0 resets panel A each time. Mode 1 resets it only if no offset is chosen, or if one
        // of the first three is and both sides are enabled, so a panel set up to close a position
        // keeps its state. Other values leave it alone.
        if (GrapPriceMode == 0)
            XPButton1002Click(nullptr);
        else if (GrapPriceMode == 1 &&
                 ((offset.selected < 3 && XPButton1032->Enabled && XPButton1033->Enabled) || offset.selected < 0))
            XPButton1002Click(XPButton1002);
    }
    if (!LinkContractToOrderPanel(contract, false)) return false;
    const PanelQuote q = PanelQuoteOf(Entry().Contract);
    char text[64];
    // The price is written with the contract's own number of decimals: 3512.5 with two decimals
    // becomes "3512.50".
    snprintf(text, sizeof text, "%.*f", q.decimals, price);
    // Written after the link, which puts the default price word into the edit for a new contract
    // and would otherwise overwrite the clicked price. Modes 2 and 3 take over only the contract.
    if (mode == 0)
        XPEdit1002->Text = text;
    else if (mode == 1)
        XPEdit2->Text = text;
    CopyOrderPanelToQuickDeal(true, true, true);
    return true;
}

void TMFrame::GetContractPositionsAndOrders(const char* code, const char* secondCode, LinkPositionRow* positions,
                                            int positionRoom, LinkOrderRow* orders, int orderRoom,
                                            const STKPTR& contract) {
    // On the login page there are no rows of this program's own account to show, so they are asked
    // for over the local link. After that they come from the stores.
    if (Trade->Events().Session().TradingPage == TradingPage::Login) {
        LocalLinkSelectRows(code, secondCode, positions, positionRoom, orders, orderRoom);
        return;
    }
    int positionCount = 0, orderCount = 0;
    ContractRowsForChart(Entry().Sources, code, secondCode, contract.ToInt(), positions, positionRoom, orders,
                         orderRoom, positionCount, orderCount);
}

// ---- sending ----

namespace {

// The active panel's controls, by the panel mode: panel A in modes 0 and 3, panel B in 1, the quick-order row in 2.
struct SendControls {
    TComboBox* contract;
    TComboBox* priceKind;  // null: the panel has none
    TEdit* volume;
    TUpDown* spin;
    TEdit* price;
    TWinControl* panel;
    TWinControl* confirmTarget;
};

SendControls ActiveSendControls(TMFrame& f) {
    switch (TradingOptions.OrderPanelMode) {
        case 1:
            return {f.ComboBox1, f.ComboBox5, f.XPEdit1, f.UpDown1, f.XPEdit2, f.Panel12, f.OwnerDrawPanel1};
        case 2:
            return {f.XPComboBoxF1, nullptr, f.XPEditF19, f.XPUpDownF13, f.XPPriceEditF7, f.PanelF24, f.PanelF24};
        default:
            return {f.ComboBox1001, f.ComboBox1005, f.XPEdit1001, f.UpDown1001, f.XPEdit1002, f.Panel1012, f.Panel1012};
    }
}

// A left click one pixel inside the control's top-left corner, as the trader would give it the focus; none on a
// hidden control, where it would land on whatever lies under it.
void ClickTopLeft(TWinControl* control) {
    RECT r{};
    if (!control || !control->HandleAllocated() || !IsWindowVisible(control->GetHandle()) ||
        !GetWindowRect(control->GetHandle(), &r))
        return;
    ClickAtScreenPoint(POINT{r.left + 1, r.top + 1});
}

// Lets the sending rules, which know nothing of the frame's controls, show boxes and move the
// focus. It holds references to the frame and its controls and lives only for one SendPanelOrder
// call.
class FrameSendHost : public OrderSendHost {
  public:
    FrameSendHost(TMFrame& f, const SendControls& c) : f_(f), c_(c) {}
    int Box(const char* text, const char* title, UINT flags) override {
        return MessageBoxA(f_.GetHandle(), text, title, flags);
    }
    bool AreaShown() const override { return f_.Panel7->Visible; }
    void FocusPriceEdit() override {
        // The click on the panel runs FocusFromPanel, which takes the handle left in the Tag and
        // puts the focus into the price edit. Without the Tag the same click would lead to the
        // contract box.
        if (c_.price->HandleAllocated()) c_.panel->Tag = reinterpret_cast<intptr_t>(c_.price->GetHandle());
        ClickTopLeft(c_.panel);
    }
    void FocusAfterConfirmation() override { ClickTopLeft(c_.confirmTarget); }
    void RestoreTradeAreaFocus() override { f_.RestoreTradeAreaFocus(); }
    void SetSpinPosition(int volume) override { c_.spin->Position = volume; }
    void ShowExpressWarning() override { f_.ShowWarningLine(); }

  private:
    TMFrame& f_;
    SendControls c_;
};

}  // namespace

bool TMFrame::SendPanelOrder(bool buy, char offset, int volume) {
    const SendControls c = ActiveSendControls(*this);
    OrderPanelFields panel;
    panel.contract = TextOf(c.contract->Text);
    // The quick-order row has no limit or market box, so the pointer is null there. The flag tells
    // the rules so, and the test on the next line keeps the null from being followed.
    panel.hasPriceKind = c.priceKind != nullptr;
    panel.marketPrice = c.priceKind && c.priceKind->ItemIndex == 1;
    panel.price = TextOf(c.price->Text);
    panel.volume = TextOf(c.volume->Text);
    panel.spinMin = c.spin->Min;
    panel.spinMax = c.spin->Max;
    // Called only for its effect: it renews the entry's sources, which the sending rules then read
    // through the trading area.
    Entry();
    FrameSendHost host(*this, c);
    // The leading colons pick the free function. Inside this member the plain name would find the
    // member itself.
    return ::SendPanelOrder(*Trade, panel, buy, offset, volume, host);
}

void TMFrame::AfterPanelSend() {
    // The page changes only if the option asks for it, and the trade and today's orders pages are
    // left as they are. The resize then lays the area out for the new page.
    if (TradingOptions.ResetUI && TradePage() != TradingPage::Trade && TradePage() != TradingPage::TodayOrders) {
        SetTradePage(TradingPage::Trade);
        Panel7Resize(nullptr);
    }
}

void TMFrame::XPButton1032Click(TObject* sender) {
    if (TradingOptions.OrderPanelMode == kArbitragePanel && !XPPushRadioButton1->Checked) {
        XPPushRadioButton1->Checked = true;
        if (XPPushRadioButton1->OnClick) XPPushRadioButton1->OnClick(XPPushRadioButton1);
    }
    const char offset = OffsetFlagOfWordIndex(OffsetWordIndex(PanelOffset().selectedText.c_str()));
    // An offset text that matches no word counts as opening. If the order is not sent, the handler
    // stops here and the panel keeps its fields for another try.
    if (!SendPanelOrder(sender == XPButton1032, offset ? offset : kOffsetOpen, 0)) return;
    XPButton1032->Enabled = true;
    XPButton1033->Enabled = true;
    if (TradingOptions.ResetToOpen) {
        const int open = FindOffsetItem(ComboBox1002->Items, TradeSystemTerm("订立"));
        Detached(ComboBox1002->OnChange, [&] { ComboBox1002->ItemIndex = open; });
        UpdatePanelForOffset();
        SetDefaultOrderVolume(2);
    }
    // Only a limit price is put back to its word. The typed number gives way to the word of the
    // panel's price kind, and the refresh then works the price out again; a kind outside 0 to 4
    // gives the last price.
    if (TradingOptions.ResetToNow && ComboBox1005->ItemIndex == 0) {
        const int kind = Entry().PriceKindA;
        XPEdit1002->Text = kOrderPriceWords[kind >= 0 && kind < 5 ? kind : kPriceLast];
        RefreshOrderPanel(kInvalidStkPtr, nullptr);
    }
    AfterPanelSend();
}

void TMFrame::XPButton32Click(TObject* sender) {
    // Direction and offset are both read from which button was pressed. XPButton32, XPButton34 and
    // XPButton37 buy and the other three sell, so a button added to this handler must be entered
    // in both tests.
    const bool buy = sender == XPButton32 || sender == XPButton34 || sender == XPButton37;
    const char offset = sender == XPButton32 || sender == XPButton33  ? kOffsetOpen
                        : sender == XPButton34 || sender == XPButton2 ? '3'
                                                                      : '1';
    if (!SendPanelOrder(buy, offset, 0)) return;
    for (TXPButton* b : {XPButton32, XPButton33, XPButton34, XPButton2, XPButton37, XPButton35}) b->Enabled = true;
    if (TradingOptions.ResetToNow && ComboBox5->ItemIndex == 0) {
        const int kind = Entry().PriceKindB;
        // Kinds 0, 1, 3 and 4 keep their own word; any other, 2 included, gets the word of
        // kPriceLast.
        XPEdit2->Text = kOrderPriceWords[kind == 0 || kind == 1 || kind == 3 || kind == 4 ? kind : kPriceLast];
        RefreshOrderPanel(kInvalidStkPtr, nullptr);
    }
    AfterPanelSend();
}

void TMFrame::ChartDoubleClickOrder() {
    // Only a closing offset: a picked position enabled the one side that closes it.
    const int word = OffsetWordIndex(PanelOffset().selectedText.c_str());
    // Word 0 opens a position and a negative one is unknown; a double click on the chart sends
    // neither.
    if (word < 1 || word > 4) return;
    // Both sides enabled means no position has been picked to close, so there is no single side to
    // press.
    if (XPButton1032->Enabled && XPButton1033->Enabled) return;
    XPButton1032Click(XPButton1032->Enabled ? XPButton1032 : XPButton1033);
}
