// The trading area's keys: the tree's function keys, and Enter, the arrows and the digits on the login page, the
// quick-deal strip, the order panels and the quick-order panel. A pure rule over what the frame reads at the key;
// the frame then does what it answers.
#pragma once

#include <cstdint>

#include "trading/trading_page.h"
#include "win32/wintypes.h"

// The trading area's controls the keys know by name; None for any other window.
enum class TradeCtl : uint8_t {
    None,
    XPComboBox1,
    XPEdit5,
    XPEditSK1,  // login page Panel11
    XPComboBox8,
    XPEdit12,
    XPPriceEdit2,
    XPButton42,
    XPButton45,
    XPButton47,
    XPButton43,
    XPButton44,
    XPButton46,  // quick-deal strip
    XPEdit6,
    ComboBox1,
    XPEdit1,
    ComboBox5,
    XPEdit2,
    XPButton33,
    XPButton34,
    XPButton37,
    XPButton32,
    XPButton2,
    XPButton35,
    XPButton38,
    XPButton39,
    XPButton58,  // panel B
    ComboBox1001,
    ComboBox1002,
    XPEdit1001,
    ComboBox1005,
    XPEdit1002,
    XPButton1032,
    XPButton1033,  // panel A
    XPComboBoxF1,
    XPComboBoxF9,
    XPComboBoxF10,
    XPPriceEditF7,
    XPEditF19,
    XPButtonF53,
    XPButtonF54,
    XPButtonF55,  // quick-order panel
    Count
};
// The control's name as the frame's component table has it ("" for None).
const char* TradeCtlName(TradeCtl ctl);

// What the frame reads when a key goes down.
struct TradeKeyState {
    int mode = 0;         // the order panel: 0 and 3 panel A, 1 panel B (keyboard ordering), 2 quick order
    bool locked = false;  // the area waits for the trading password
    TradingPage page = TradingPage::Login;
    TradeCtl focus = TradeCtl::None;  // the named control holding the focus (a combo's own edit counts as the combo)
    bool inPanel7 = false, inLogin = false, inQuickDeal = false, inPanelB = false, inPanelA = false;
    bool inButtons = false;             // in OwnerDrawPanel1
    bool inQuickOrder = false;          // in PanelF22
    bool blockQuoteKeys = false;        // XPCheckBoxF4 "屏蔽行情快捷键" ticked
    bool quickOrderPriceShown = false;  // PanelF24 visible
    bool panelListShown = false;        // the active panel's volume pick list or price word list is shown
    bool edit2Enabled = false, button39Enabled = false, edit1002Enabled = false, priceEdit2Enabled = false;
    int treeCount = 0, treeSelected = -1;
    int comboIndex = -1;    // the focused combo's selected item
    bool repeated = false;  // an auto-repeated key-down
    bool modal = false;     // an order is being sent, or a message box or modal dialog is open
};

enum class TradeKeyDo : uint8_t {
    Pass,           // not consumed: the hot keys may still take it
    Consume,        // consumed, nothing done
    Focus,          // the focus to target
    PickTree,       // tree item arg (absolute index); arg == treeSelected changes nothing
    StepVolume,     // target's volume edit by arg (+1/-1) with its up-down; XPEdit12: the active panel's volume
    StepPrice,      // target's price spin by arg; XPPriceEdit2: the active panel's price, then copied
    Select,         // target combo to item arg, its change handler when the item was not selected
    Press,          // XPButton32Click with target
    CancelAll,      // OnOrderCancelAllClick with XPButton38
    Condition,      // XPButton128Click with XPButton58
    QueryOpenable,  // XPButton39Click with XPButton39
    HideLists       // the active panel's volume pick list and price word list hidden
};

struct TradeKeyResult {
    TradeKeyDo action = TradeKeyDo::Pass;
    TradeCtl target = TradeCtl::None;
    int arg = 0;
    bool Consumed() const { return action != TradeKeyDo::Pass; }
};

// The rule for a virtual key going down in the trading area.
TradeKeyResult TradeKeyRule(const TradeKeyState& s, UINT key);
