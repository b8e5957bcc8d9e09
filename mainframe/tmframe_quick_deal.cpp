// The quick-deal strip of the floating trading area and the small controls beside the lists: the strip's contract,
// price and spin handed to the active order panel's own handlers, its six send buttons and their captions, the
// collapse button and its chevron, the trade list's minimum width and the filter strip beside the order list.
#include <string>
#include <utility>

#include "controls/owner_draw_panel.h"
#include "controls/scoped_gdi.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_push_radio_button.h"
#include "controls/xp_up_down.h"
#include "mainframe/frame_click.h"
#include "mainframe/order_panel_helpers.h"
#include "mainframe/tmframe.h"
#include "trading/order_entry.h"
#include "trading/trade_area.h"
#include "trading/trade_stores.h"
#include "trading/trading_page.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "vcl/updown.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Runs a compact order strip that keeps no order logic of its own. A change on the strip is copied
// to the order panel, the handler of the panel chosen by TradingOptions.OrderPanelMode does the
// work, and the settled values are copied back. The send buttons follow the same path and derive
// side and offset from the button that was clicked. The rest draws the captions and the chevron by
// hand and keeps the neighbouring lists and filter buttons in step.
constexpr COLORREF kStripRed = 0x0000FF, kStripGreen = 0x008000, kStripBlue = 0xFF0000;

// The strip button's caption and colours by its Tag: the side's colour for the first character, the offset's for
// the other two.
struct StripCaption {
    const char* caption;
    COLORREF side, offset;
};
// A tag outside 0 to 5 falls back to the first entry, so the index stays inside the table. Tag 3,
// for example, gives 卖转今 with a green first character and blue for the other two.
StripCaption StripCaptionOf(int tag) {
    static const StripCaption captions[6] = {
        {"买订立", kStripRed, kStripRed},    {"卖订立", kStripGreen, kStripRed}, {"买转今", kStripRed, kStripBlue},
        {"卖转今", kStripGreen, kStripBlue}, {"买转让", kStripRed, kStripGreen}, {"卖转让", kStripGreen, kStripGreen},
    };
    return captions[tag >= 0 && tag < 6 ? tag : 0];
}

}  // namespace

const FrameHandlerBlock& QuickDealHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"XPComboBox8Change", BindMemberNotify<&TMFrame::XPComboBox8Change>},
        {"XPComboBox8Exit", BindMemberNotify<&TMFrame::XPComboBox8Exit>},
        {"XPPriceEdit2Exit", BindMemberNotify<&TMFrame::XPPriceEdit2Exit>},
        {"XPUpDown2ChangingEx", BindMemberSpin<&TMFrame::XPUpDown2ChangingEx>},
        {"XPButton42Click", BindMemberNotify<&TMFrame::XPButton42Click>},
        {"XPButton42DrawCaption", BindMemberDraw<&TMFrame::XPButton42DrawCaption>},
        {"XPButton48Click", BindMemberNotify<&TMFrame::XPButton48Click>},
        {"XPButton48DrawCaption", BindMemberDraw<&TMFrame::XPButton48DrawCaption>},
        {"XPListView2Resize", BindMemberNotify<&TMFrame::XPListView2Resize>},
        {"OwnerDrawPanel2Click", BindMemberNotify<&TMFrame::OwnerDrawPanel2Click>},
    };
    return block;
}

void TMFrame::LayOutQuickDealStrip() {
    // One line under the toolbar: contract, volume, price, then the six send buttons in their order.
    PanelQuickDeal->Align = alTop;
    PanelQuickDeal->Height = 22;
    PanelQuickDeal->BevelOuter = bvNone;
    auto place = [](TControl* c, int left, int top, int width, int height) { c->SetBounds(left, top, width, height); };
    place(XPComboBox8, 2, 1, 88, 20);
    place(Label37, 96, 4, 30, 14);
    place(XPEdit12, 126, 1, 60, 20);
    place(XPUpDown1, 170, 1, 16, 20);
    place(Label39, 194, 4, 30, 14);
    place(XPPriceEdit2, 224, 1, 72, 20);
    place(XPUpDown2, 296, 1, 16, 20);
    int left = 318;
    // The list order is the order on screen, not the numeric order of the names: the buttons start
    // at 318, 382, 446, 510, 574 and 638, each 62 wide with a gap of 2. XPButton42Click maps them
    // to buy '0', sell '3', sell '1', sell '0', buy '3', buy '1'.
    for (TXPButton* b : {XPButton42, XPButton45, XPButton47, XPButton43, XPButton44, XPButton46}) {
        place(b, left, 1, 62, 20);
        left += 64;
    }
    XPComboBox8->Font->Name = "宋体";
    XPComboBox8->Font->Style = fsBold;
    XPComboBox8->DropDownCount = 12;
    XPUpDown1->Min = 1;
    XPUpDown1->Max = 32767;
    XPUpDown1->Position = 1;
    // The volume spin steps the strip's edit and sits at its right edge.
    Detached(XPEdit12->OnChange, [&] { XPUpDown1->Associate = XPEdit12; });
    // One step either way is enough, since XPUpDown2ChangingEx refuses each move and only passes
    // the step on to the panel.
    XPUpDown2->Min = -1;
    XPUpDown2->Max = 1;
}

// Works with two texts: typed, cut to 31 bytes, is what the contract lookup uses, while text may
// be replaced by a shortcut's expansion and is what the box shows. A contract that is found goes
// to the panel and the focus moves on to the volume, except in keyboard order mode. One that is
// not found clears the entry's contract and sets the volume back to 1.
void TMFrame::XPComboBox8Change(TObject*) {
    const std::string typed = TextOf(XPComboBox8->Text).substr(0, 31);
    std::string text = typed;
    if (!text.empty() && ApplyContractShortcut(text, Trade->Stores().contractShortcuts, false)) {
        // The new text is set under Detached because this method handles the box's own change
        // event and could otherwise be entered again.
        Detached(XPComboBox8->OnChange, [&] { XPComboBox8->Text = text.c_str(); });
        const HWND focus = GetFocus();
        const HWND box = XPComboBox8->HandleAllocated() ? XPComboBox8->GetHandle() : nullptr;
        // The focus may lie on the box or on the edit inside it, hence IsChild. With the focus
        // elsewhere the caret is left alone.
        if (box && focus && (focus == box || IsChild(box, focus))) {
            const HWND edit = XPComboBox8->EditHandle ? HWND(XPComboBox8->EditHandle) : box;
            // Equal start and end select nothing and put the caret behind the last character, so
            // typing goes on at the end; a text of 6 bytes gives 6, 6.
            SendMessageA(edit, EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
        }
    }
    OrderEntry& e = Entry();
    // The text as it was typed decides, not the shortcut's code.
    if (e.FindContract(typed.c_str())) {
        // As the calls in these methods use them, the three flags stand for contract, volume and
        // price in that order.
        CopyQuickDealToOrderPanel(true, false, false);
        if (!TradingOptions.KeyboardOrderMode && XPEdit12->CanFocus()) XPEdit12->SetFocus();
        return;
    }
    e.Contract = kInvalidStkPtr;
    XPEdit12->Text = "1";
    XPUpDown1->Position = 1;
    CopyQuickDealToOrderPanel(true, true, false);
    RefreshOrderPanel(kInvalidStkPtr, nullptr);
    if (TradingOptions.OrderPanelMode == kOrderPanelA && TradingOptions.ExpressOrder) ShowWarningLine();
}

// The panel's exit handler reads the panel's own fields, so the strip's contract has to be copied
// there first. Afterwards all three values come back, because taking up a contract can change
// volume and price too. In a mode other than 0 and 1 no exit handler runs and only the copies are
// made.
void TMFrame::XPComboBox8Exit(TObject*) {
    CopyQuickDealToOrderPanel(true, false, false);
    const int mode = TradingOptions.OrderPanelMode;
    if (mode == 0)
        ComboBox1001Exit(nullptr);
    else if (mode == 1)
        ComboBox1Exit(nullptr);
    CopyOrderPanelToQuickDeal(true, true, true);
}

// All three values go to the panel so that its handler judges the price together with the strip's
// contract and volume. Only the price returns, which leaves the other two fields as the user typed
// them.
void TMFrame::XPPriceEdit2Exit(TObject*) {
    CopyQuickDealToOrderPanel(true, true, true);
    const int mode = TradingOptions.OrderPanelMode;
    if (mode == 0)
        XPEdit1002Exit(nullptr);
    else if (mode == 1)
        XPEdit2Exit(nullptr);
    CopyOrderPanelToQuickDeal(false, false, true);
}

void TMFrame::XPUpDown2ChangingEx(TObject*, bool& allowChange, short value, TUpDownDirection direction) {
    // The strip's own spin never moves: the panel's spin steps the price.
    allowChange = false;
    CopyQuickDealToOrderPanel(true, true, true);
    // Receives the panel handler's answer for its own spin and is then dropped; the strip's
    // refusal above stands whatever it says.
    bool allow = false;
    const int mode = TradingOptions.OrderPanelMode;
    if (mode == 0)
        XPUpDown1003ChangingEx(XPUpDown1003, allow, value, direction);
    else if (mode == 1)
        XPUpDown3ChangingEx(XPUpDown3, allow, value, direction);
    CopyOrderPanelToQuickDeal(false, false, true);
}

// The sender alone decides side and offset. XPButton44 gives buy with '3'; XPButton47 is in none
// of the lists, so it gives sell with '1'.
void TMFrame::XPButton42Click(TObject* sender) {
    const bool buy = sender == XPButton42 || sender == XPButton44 || sender == XPButton46;
    const char offset = sender == XPButton42 || sender == XPButton43   ? '0'
                        : sender == XPButton45 || sender == XPButton44 ? '3'
                                                                       : '1';
    CopyQuickDealToOrderPanel(true, true, true);
    // Leaving here keeps the strip as it was, so the user can correct the entry and send again.
    if (!SendPanelOrder(buy, offset, 0)) return;
    if (TradingOptions.ResetToNow && XPPriceEdit2->Enabled) {
        // The price kind indexes a table of words; a value outside 0 to 4 is replaced by
        // kPriceLast. Since the text is set under Detached, the price is copied to the panel
        // explicitly afterwards.
        const int kind = Entry().PriceKindA;
        Detached(XPPriceEdit2->OnChange,
                 [&] { XPPriceEdit2->Text = kOrderPriceWords[kind >= 0 && kind < 5 ? kind : kPriceLast]; });
        CopyQuickDealToOrderPanel(false, false, true);
        RefreshOrderPanel(kInvalidStkPtr, nullptr);
    }
    AfterPanelSend();
    if (!Panel7->Visible) N37Click(nullptr);
}

void TMFrame::XPButton42DrawCaption(TObject* sender, HDC dc, RECT* rect) {
    auto* button = dynamic_cast<TXPButton*>(sender);
    if (!button || !rect) return;
    const StripCaption c = StripCaptionOf(int(button->Tag));
    SetBkMode(dc, TRANSPARENT);
    ScopedFont font(dc, CreateFontA(14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体"));
    SIZE first{0, 0};
    // Lengths are in bytes at two per character, so the captions need a double-byte encoding: 2
    // bytes make the first character, the 4 bytes from caption + 2 the rest.
    GetTextExtentPoint32A(dc, c.caption, 2, &first);
    // The first character's width stands for all three. In a rect from 0 to 62 with characters 14
    // wide, x is (62 - 42 - 1) / 2 = 9 and the second part starts at 23.
    const int x = (rect->left + rect->right - 3 * first.cx - 1) / 2;
    const int y = (rect->top + rect->bottom - first.cy) / 2;
    SetTextColor(dc, c.side);
    TextOutA(dc, x, y, c.caption, 2);
    SetTextColor(dc, c.offset);
    TextOutA(dc, x + first.cx, y, c.caption + 2, 4);
}

// The button's Tag holds the state, 0 for open and 1 for collapsed, and is flipped before
// Panel7Resize runs. Only a real click that collapses moves the focus to the list of the current
// page; a call with a null sender just toggles.
void TMFrame::XPButton48Click(TObject* sender) {
    XPButton48->Tag = XPButton48->Tag ? 0 : 1;
    Panel7Resize(nullptr);
    if (XPButton48->Tag != 1 || !sender) return;
    TWinControl* list = nullptr;
    switch (TradePage()) {
        case TradingPage::Trade:
        case TradingPage::Positions:
            list = XPListView3;
            break;
        case TradingPage::TodayOrders:
            list = XPListView1;
            break;
        case TradingPage::TodayTrades:
            list = XPListView2;
            break;
        default:
            break;
    }
    if (list && list->CanFocus()) list->SetFocus();
}

void TMFrame::XPButton48DrawCaption(TObject* sender, HDC dc, RECT* rect) {
    auto* button = dynamic_cast<TXPButton*>(sender);
    if (!button || !rect) return;
    constexpr COLORREF light = 0xC0C0C0, grey = 0x808080, pale = 0xD8D8D8, black = 0x000000;
    const int x = (rect->left + rect->right) / 2, y = (rect->top + rect->bottom) / 2;
    // Columns counted from the tip: left of the centre while open, right of it while collapsed.
    const int step = button->Tag == 0 ? 1 : -1;
    // Starting two columns before the centre keeps the five columns centred in both directions.
    // With x = 10, Tag 0 draws from 8 up to 12 and Tag 1 from 12 down to 8.
    const int tip = x - 2 * step;
    // Rows are relative to the centre and mirrored between -1 and 0, so row r is paired with -1 -
    // r: column 3 has light dots at -4 and 3. Changing one dot means changing its partner.
    struct Dot {
        int column, row;
        COLORREF colour;
    };
    static const Dot dots[] = {
        {0, -1, light}, {0, 0, light}, {1, -1, black}, {1, 0, black}, {1, -2, light}, {1, 1, light},
        {2, -2, black}, {2, 1, black}, {2, -3, light}, {2, 2, light}, {2, -1, grey},  {2, 0, grey},
        {3, -3, black}, {3, 2, black}, {3, -4, light}, {3, 3, light}, {3, -2, grey},  {3, 1, grey},
        {4, -4, pale},  {4, 3, pale},  {4, -3, grey},  {4, 2, grey},
    };
    for (const Dot& d : dots) SetPixel(dc, tip + d.column * step, y + d.row, d.colour);
}

void TMFrame::XPListView2Resize(TObject*) {
    // Setting the width can raise another resize, but by then the test fails, so the chain ends
    // after one correction.
    if (OwnerDrawPanel3->Width < 460) OwnerDrawPanel3->Width = 460;
}

void TMFrame::OwnerDrawPanel2Click(TObject*) {
    // A click event carries no position, so the cursor is read and turned into panel coordinates.
    // The upper half picks XPPushRadioButton4, the lower half XPPushRadioButton3; in a panel 40
    // high, y = 20 already belongs to the lower half.
    POINT at{};
    GetCursorPos(&at);
    if (OwnerDrawPanel2->HandleAllocated()) ::ScreenToClient(OwnerDrawPanel2->GetHandle(), &at);
    TXPPushRadioButton* pressed = at.y < OwnerDrawPanel2->Height / 2 ? XPPushRadioButton4 : XPPushRadioButton3;
    // Checked is set before the button's handler is called, so that the handler already finds the
    // new choice.
    pressed->Checked = true;
    if (pressed->OnClick) pressed->OnClick(pressed);
    OwnerDrawPanel2->Invalidate();
}
