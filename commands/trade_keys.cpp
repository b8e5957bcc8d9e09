// The trading area's key tables.
#include "commands/trade_keys.h"

#include "win32/winuser.h"

namespace {

using C = TradeCtl;
using Do = TradeKeyDo;

// A default result carries the action Pass, so Consumed() is false. TradeKeyRule relies on that to
// go on after TreeKeys or QuickOrderKeys, and a Pass that reaches the frame leaves the key to the
// hot keys.
TradeKeyResult Pass() {
    return {};
}
// Takes the key and does nothing, which is not the same as Pass: the tables answer it at the ends
// of a focus chain and for a refused button press, so that the hot keys do not get the key
// instead.
TradeKeyResult Consume() {
    return {Do::Consume, C::None, 0};
}
TradeKeyResult FocusOn(C target) {
    return {Do::Focus, target, 0};
}
// The meaning of arg depends on the action: a tree item for PickTree, a combo item for Select, +1
// or -1 for the two steps. The other actions leave it 0.
TradeKeyResult Act(Do action, C target, int arg = 0) {
    return {action, target, arg};
}

// 0..9 for a top-row or keypad digit, else -1.
int DigitOf(UINT key) {
    // The virtual-key codes of the top-row digits equal their ASCII characters, so '7' - '0' gives
    // 7. The keypad sends the VK_NUMPAD codes while Num Lock is on; without it the same keys
    // arrive as arrows and the like.
    if (key >= '0' && key <= '9') return int(key - '0');
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return int(key - VK_NUMPAD0);
    return -1;
}

// One step of a focus chain: the control after `from` in `order`, or None.
C Next(const C* order, int n, C from) {
    // The bound i + 1 < n keeps order[i + 1] inside the array and makes the chain stop at its last
    // entry instead of wrapping. A control that is not in the chain gives None too, so callers
    // test for None and then try their special cases.
    for (int i = 0; i + 1 < n; ++i)
        if (order[i] == from) return order[i + 1];
    return C::None;
}

// An order, cancel-all or condition button held down repeats its key: only the first press counts. Nor does a key
// queued while a confirmation or dialog is up press anything (its loop runs the hook).
TradeKeyResult Button(const TradeKeyState& s, Do action, C target) {
    // A refused press is consumed and not passed, since a passed digit could still start a hot key
    // while the button is held or a dialog is open.
    return s.repeated || s.modal ? Consume() : Act(action, target);
}

// F1 to F6 pick items 0 to 5, F8 item 6 and F9 item 7, while F7 names the item already selected.
// TradeKeyRule asks this table before the order panels, so the function keys work whichever
// control of the trading area has the focus.
TradeKeyResult TreeKeys(const TradeKeyState& s, UINT key) {
    int item = -1;
    if (key >= VK_F1 && key <= VK_F6)
        item = int(key - VK_F1);
    else if (key == VK_F8)
        item = 6;
    else if (key == VK_F9)
        item = 7;
    else if (key == VK_F7)
        item = s.treeSelected;
    // Covers a key that is no tree key, F7 with nothing selected (-1) and an item the tree does
    // not have: with 6 items, F8 gives item 6 and passes to the hot keys.
    if (item < 0 || item >= s.treeCount) return Pass();
    return Act(Do::PickTree, C::None, item);
}

// The chain is XPComboBox1, XPEdit5, XPEditSK1. Up and Down walk it without wrapping and are
// consumed even where there is nowhere to go; Enter moves on from XPEdit5 alone and passes on the
// other controls.
TradeKeyResult LoginKeys(const TradeKeyState& s, UINT key) {
    switch (key) {
        case VK_RETURN:
            return s.focus == C::XPEdit5 ? FocusOn(C::XPEditSK1) : Pass();
        case VK_UP:
            if (s.focus == C::XPEditSK1) return FocusOn(C::XPEdit5);
            if (s.focus == C::XPEdit5) return FocusOn(C::XPComboBox1);
            return Consume();
        case VK_DOWN:
            if (s.focus == C::XPComboBox1) return FocusOn(C::XPEdit5);
            if (s.focus == C::XPEdit5) return FocusOn(C::XPEditSK1);
            return Consume();
        default:
            return Pass();
    }
}

// The strip is one row: XPComboBox8, XPEdit12, XPPriceEdit2 when enabled, then the six buttons.
// Left and Right walk the whole row, Enter walks the fields up to the first button, and Up and
// Down change the value in the two edits.
TradeKeyResult QuickDealKeys(const TradeKeyState& s, UINT key) {
    // The buttons left to right, as 1 to 6 name them.
    static constexpr C buttons[] = {C::XPButton42, C::XPButton45, C::XPButton47,
                                    C::XPButton43, C::XPButton44, C::XPButton46};
    static constexpr C leftwards[] = {C::XPButton46, C::XPButton44, C::XPButton43,
                                      C::XPButton47, C::XPButton45, C::XPButton42};
    bool onButton = false;
    for (C b : buttons) onButton = onButton || s.focus == b;
    // The price edit is left out of the row while it is disabled, so that the focus is not sent to
    // a control that cannot take it. Left from XPButton42 makes the same choice in reverse.
    const C afterVolume = s.priceEdit2Enabled ? C::XPPriceEdit2 : C::XPButton42;
    const int digit = DigitOf(key);
    // A digit moves the focus to a button and does not press it: 4 goes to XPButton43, buttons[3].
    // In the fields the digit passes, so that it can be typed there.
    if (digit >= 1 && digit <= 6) return onButton ? FocusOn(buttons[digit - 1]) : Pass();
    switch (key) {
        case VK_LEFT:
            // Next moves forwards through an array, so going left needs the reversed one: from
            // XPButton43 it gives XPButton47. XPButton42 is last there and yields None, which
            // leads on to the fields below.
            if (C to = Next(leftwards, 6, s.focus); to != C::None) return FocusOn(to);
            if (s.focus == C::XPButton42) return FocusOn(s.priceEdit2Enabled ? C::XPPriceEdit2 : C::XPEdit12);
            if (s.focus == C::XPPriceEdit2) return FocusOn(C::XPEdit12);
            if (s.focus == C::XPEdit12) return FocusOn(C::XPComboBox8);
            return Consume();
        case VK_RIGHT:
            if (C to = Next(buttons, 6, s.focus); to != C::None) return FocusOn(to);
            if (s.focus == C::XPPriceEdit2) return FocusOn(C::XPButton42);
            if (s.focus == C::XPEdit12) return FocusOn(afterVolume);
            if (s.focus == C::XPComboBox8) return FocusOn(C::XPEdit12);
            return Consume();
        case VK_UP:
        case VK_DOWN: {
            const int step = key == VK_UP ? 1 : -1;
            if (s.focus == C::XPEdit12) return Act(Do::StepVolume, C::XPEdit12, step);
            if (s.focus == C::XPPriceEdit2) return Act(Do::StepPrice, C::XPPriceEdit2, step);
            // Passed so that the combo box may use Up and Down itself; on the buttons the two keys
            // are consumed.
            if (s.focus == C::XPComboBox8) return Pass();
            return Consume();
        }
        case VK_RETURN:
            if (s.focus == C::XPPriceEdit2) return FocusOn(C::XPButton42);
            if (s.focus == C::XPEdit12) return FocusOn(afterVolume);
            if (s.focus == C::XPComboBox8) return FocusOn(C::XPEdit12);
            // On a button Enter is not consumed, so the key itself can still act on it.
            return Pass();
        default:
            return Pass();
    }
}

// The field after a panel's edit or box, as Enter and Down move through them; None for other controls.
C NextPanelField(const TradeKeyState& s, C f) {
    // Prefers XPButton39 and falls back to XPButton38 while that one is disabled.
    const C after2 = s.button39Enabled ? C::XPButton39 : C::XPButton38;
    switch (f) {
        case C::ComboBox1:
            return C::XPEdit1;
        case C::XPEdit1:
            // With XPEdit2 enabled the chain skips ComboBox5, which then leads into XPEdit2 when
            // it is focused by other means. With XPEdit2 disabled the chain is XPEdit1, ComboBox5,
            // then the button.
            return s.edit2Enabled ? C::XPEdit2 : C::ComboBox5;
        case C::ComboBox5:
            return s.edit2Enabled ? C::XPEdit2 : after2;
        case C::XPEdit2:
            return after2;
        case C::XPEdit6:
            return C::ComboBox1;
        case C::ComboBox1001:
            return C::ComboBox1002;
        case C::ComboBox1002:
            return C::XPEdit1001;
        case C::XPEdit1001:
            return C::ComboBox1005;
        case C::ComboBox1005:
            return s.edit1002Enabled ? C::XPEdit1002 : C::XPButton1032;
        case C::XPEdit1002:
            return C::XPButton1032;
        default:
            return C::None;
    }
}

// Left and right: volume and price steps in the edits, and along the rows of send buttons.
TradeKeyResult PanelSideways(const TradeKeyState& s, UINT key) {
    const C f = s.focus;
    // OrderPanelKeys calls this for VK_LEFT and VK_RIGHT alone, so a key that is not Right is Left
    // and steps down by 1.
    const int step = key == VK_RIGHT ? 1 : -1;
    if (f == C::XPEdit1 || f == C::XPEdit1001) return Act(Do::StepVolume, f, step);
    if (f == C::XPEdit2 || f == C::XPEdit1002) return Act(Do::StepPrice, f, step);
    if (f == C::ComboBox1) return Pass();
    // The rows as they stand on the panel, with reversed copies for Left because Next runs
    // forwards. They do not wrap: Right on XPButton37 finds no next control and is consumed at the
    // end.
    static constexpr C top[] = {C::XPButton33, C::XPButton34, C::XPButton37};
    static constexpr C middle[] = {C::XPButton32, C::XPButton2, C::XPButton35};
    static constexpr C topBack[] = {C::XPButton37, C::XPButton34, C::XPButton33};
    static constexpr C middleBack[] = {C::XPButton35, C::XPButton2, C::XPButton32};
    if (key == VK_LEFT) {
        if (C to = Next(topBack, 3, f); to != C::None) return FocusOn(to);
        if (C to = Next(middleBack, 3, f); to != C::None) return FocusOn(to);
        if (f == C::XPButton39) return FocusOn(C::XPButton38);
    } else {
        if (C to = Next(top, 3, f); to != C::None) return FocusOn(to);
        if (C to = Next(middle, 3, f); to != C::None) return FocusOn(to);
        // XPButton39 is entered only while enabled; leaving it to the left needs no such test,
        // since XPButton38 is the fallback used throughout.
        if (f == C::XPButton38 && s.button39Enabled) return FocusOn(C::XPButton39);
    }
    return Consume();
}

// Up: back through the fields and up the button rows.
TradeKeyResult PanelUp(const TradeKeyState& s) {
    // The field just above the top button row: XPEdit2, or ComboBox5 while that edit is disabled.
    const C afterVolumeB = s.edit2Enabled ? C::XPEdit2 : C::ComboBox5;
    switch (s.focus) {
        case C::XPEdit1:
            return FocusOn(C::ComboBox1);
        case C::XPEdit2:
        case C::ComboBox5:
            // Both fields go back to XPEdit1, so Up from XPEdit2 skips ComboBox5 just as Enter and
            // Down do on the way in.
            return FocusOn(C::XPEdit1);
        case C::XPButton33:
        case C::XPButton34:
        case C::XPButton37:
            return FocusOn(afterVolumeB);
        case C::XPButton32:
            return FocusOn(C::XPButton33);
        case C::XPButton2:
            return FocusOn(C::XPButton34);
        case C::XPButton35:
            return FocusOn(C::XPButton37);
        case C::XPButton38:
            // The last row has two buttons under three, so Up does not always undo Down: Down from
            // XPButton35 can reach XPButton39, and Up from there goes to XPButton2.
            return FocusOn(C::XPButton32);
        case C::XPButton39:
            return FocusOn(C::XPButton2);
        case C::XPEdit6:
            return FocusOn(C::ComboBox1);
        case C::ComboBox1002:
            return FocusOn(C::ComboBox1001);
        case C::XPEdit1001:
            return FocusOn(C::ComboBox1002);
        case C::XPEdit1002:
            return FocusOn(C::ComboBox1005);
        case C::ComboBox1005:
            return FocusOn(C::XPEdit1001);
        case C::XPButton1032:
            return FocusOn(s.edit1002Enabled ? C::XPEdit1002 : C::ComboBox1005);
        case C::XPButton1033:
            return FocusOn(C::XPButton1032);
        default:
            return Consume();  // the contract combos among them
    }
}

// Down: on through the fields, then down the button rows.
TradeKeyResult PanelDown(const TradeKeyState& s) {
    // The fields come first; a button has no next field and falls through to the rows. From the
    // last field the focus lands on XPButton39 or XPButton38, below the two send rows, which Up
    // then reaches.
    if (const C next = NextPanelField(s, s.focus); next != C::None) return FocusOn(next);
    const C after2 = s.button39Enabled ? C::XPButton39 : C::XPButton38;
    switch (s.focus) {
        case C::XPButton33:
            return FocusOn(C::XPButton32);
        case C::XPButton34:
            return FocusOn(C::XPButton2);
        case C::XPButton37:
            return FocusOn(C::XPButton35);
        case C::XPButton32:
            return FocusOn(C::XPButton38);
        case C::XPButton2:
        case C::XPButton35:
            return FocusOn(after2);
        case C::XPButton1032:
            return FocusOn(C::XPButton1033);
        default:
            return Consume();
    }
}

// Digits: a choice in the focused box, a move between the condition buttons, or a send button while ordering by
// keyboard from the buttons.
TradeKeyResult PanelDigit(const TradeKeyState& s, UINT key) {
    const C f = s.focus;
    // The digits press buttons only in panel B with the focus among its buttons. Elsewhere they
    // must stay free for typing a contract, a volume or a price.
    const bool buttonKeys = s.mode == 1 && s.inButtons;
    // OrderPanelKeys sends every key it has no case for to this switch. A key that is no digit
    // gives -1, takes the default and passes.
    switch (DigitOf(key)) {
        case 0:
            if (buttonKeys) return Button(s, Do::CancelAll, C::XPButton38);
            break;
        case 1:
            // Item numbers start at 0, so digit 1 selects item 0. The focused box is tested before
            // buttonKeys and therefore wins over a send button.
            if (f == C::ComboBox5 || f == C::ComboBox1005 || f == C::ComboBox1002) return Act(Do::Select, f, 0);
            if (f == C::XPButton1033) return FocusOn(C::XPButton1032);
            if (buttonKeys) return Button(s, Do::Press, C::XPButton32);
            break;
        case 2:
            if (f == C::ComboBox1002) return Act(Do::Select, f, 1);
            if (buttonKeys) return Button(s, Do::Press, C::XPButton2);
            break;
        case 3:
            // A price kind has no third item: the box keeps its choice.
            if (f == C::ComboBox5 || f == C::ComboBox1005) return Consume();
            if (f == C::ComboBox1002) return Act(Do::Select, f, 2);
            if (f == C::XPButton1032) return FocusOn(C::XPButton1033);
            if (buttonKeys) return Button(s, Do::Press, C::XPButton35);
            break;
        case 4:
            // The send digits follow the keypad: 4, 5, 6 press the top row XPButton33, 34, 37, and
            // 1, 2, 3 the row under it, XPButton32, 2, 35. Rearranging a row means changing these
            // cases and the arrays in PanelSideways together.
            if (buttonKeys) return Button(s, Do::Press, C::XPButton33);
            break;
        case 5:
            if (buttonKeys) return Button(s, Do::Press, C::XPButton34);
            break;
        case 6:
            if (buttonKeys) return Button(s, Do::Press, C::XPButton37);
            break;
        case 8:
            if (buttonKeys) return Button(s, Do::Condition, C::XPButton58);
            break;
        default:
            break;
    }
    return Pass();
}

// Serves both order panels: panel B when mode is 1 and panel A when it is 0. The plus and point
// keys belong to keyboard ordering and pass in panel A.
TradeKeyResult OrderPanelKeys(const TradeKeyState& s, UINT key) {
    const bool ordering = s.mode == 1;
    switch (key) {
        case VK_ESCAPE:
            // Escape is taken only while there is a list to hide, so a second Escape passes and
            // keeps its usual use.
            return s.panelListShown ? Act(Do::HideLists, C::None) : Pass();
        case VK_RETURN: {
            const C next = NextPanelField(s, s.focus);
            return next != C::None ? FocusOn(next) : Pass();
        }
        case VK_LEFT:
        case VK_RIGHT:
            return PanelSideways(s, key);
        case VK_UP:
            return PanelUp(s);
        case VK_DOWN:
            return PanelDown(s);
        case VK_ADD:
        case VK_OEM_PLUS:
            if (!ordering) return Pass();
            // Plus switches between the two halves of the panel: from the buttons to ComboBox1,
            // and from anywhere else to XPButton39, or XPButton38 while that one is disabled.
            return FocusOn(s.inButtons ? C::ComboBox1 : s.button39Enabled ? C::XPButton39 : C::XPButton38);
        case VK_DECIMAL:
        case VK_OEM_PERIOD:
            return ordering && s.inButtons ? Act(Do::QueryOpenable, C::XPButton39) : Pass();
        default:
            return PanelDigit(s, key);
    }
}

// Keys that find no step here are passed and not consumed, because TradeKeyRule then lets
// BlockingRule decide about them.
TradeKeyResult QuickOrderKeys(const TradeKeyState& s, UINT key) {
    static constexpr C rightwards[] = {C::XPComboBoxF1, C::XPComboBoxF9, C::XPComboBoxF10, C::XPPriceEditF7,
                                       C::XPEditF19,    C::XPButtonF53,  C::XPButtonF54};
    static constexpr C leftwards[] = {C::XPButtonF53,   C::XPEditF19,    C::XPPriceEditF7,
                                      C::XPComboBoxF10, C::XPComboBoxF9, C::XPComboBoxF1};
    const C f = s.focus;
    switch (key) {
        case VK_LEFT:
            // What lies left of XPButtonF54 depends on whether the price part is shown, so this
            // step is settled before the fixed chain, which starts at XPButtonF53.
            if (f == C::XPButtonF54) return FocusOn(s.quickOrderPriceShown ? C::XPButtonF53 : C::XPButtonF55);
            if (C to = Next(leftwards, 6, f); to != C::None) return FocusOn(to);
            return Pass();
        case VK_RIGHT:
            if (C to = Next(rightwards, 7, f); to != C::None) return FocusOn(to);
            return Pass();
        case VK_RETURN:
            if (f == C::XPButtonF53) return Pass();
            // The length 6 leaves out XPButtonF54: Enter ends at XPButtonF53, while Right, with
            // length 7, goes one button further.
            if (C to = Next(rightwards, 6, f); to != C::None) return FocusOn(to);
            return Pass();
        case VK_UP:
        case VK_DOWN: {
            const int step = key == VK_UP ? 1 : -1;
            if (f == C::XPEditF19) return Act(Do::StepVolume, f, step);
            if (f == C::XPPriceEditF7) return Act(Do::StepPrice, f, step);
            return Pass();
        }
        default:
            return Pass();
    }
}

// With "屏蔽行情快捷键" ticked, the quick-order panel keeps the keys pressed outside the trading area from the hot
// keys and the wizard; the navigation keys still reach the views.
TradeKeyResult BlockingRule(const TradeKeyState& s, UINT key) {
    switch (key) {
        case VK_ESCAPE:
        case VK_RETURN:
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_PRIOR:
        case VK_NEXT:
            return Pass();
        default:
            // Consuming is what blocks the key, since a passed one still reaches the hot keys.
            // Keys pressed inside the trading area pass even with the box ticked.
            return s.blockQuoteKeys && !s.inPanel7 ? Consume() : Pass();
    }
}

}  // namespace

// The table is indexed by the enum value, so its order must follow TradeCtl exactly: XPComboBox8
// is 4 and finds names[4].
const char* TradeCtlName(TradeCtl ctl) {
    static constexpr const char* names[] = {"",
                                            "XPComboBox1",
                                            "XPEdit5",
                                            "XPEditSK1",
                                            "XPComboBox8",
                                            "XPEdit12",
                                            "XPPriceEdit2",
                                            "XPButton42",
                                            "XPButton45",
                                            "XPButton47",
                                            "XPButton43",
                                            "XPButton44",
                                            "XPButton46",
                                            "XPEdit6",
                                            "ComboBox1",
                                            "XPEdit1",
                                            "ComboBox5",
                                            "XPEdit2",
                                            "XPButton33",
                                            "XPButton34",
                                            "XPButton37",
                                            "XPButton32",
                                            "XPButton2",
                                            "XPButton35",
                                            "XPButton38",
                                            "XPButton39",
                                            "XPButton58",
                                            "ComboBox1001",
                                            "ComboBox1002",
                                            "XPEdit1001",
                                            "ComboBox1005",
                                            "XPEdit1002",
                                            "XPButton1032",
                                            "XPButton1033",
                                            "XPComboBoxF1",
                                            "XPComboBoxF9",
                                            "XPComboBoxF10",
                                            "XPPriceEditF7",
                                            "XPEditF19",
                                            "XPButtonF53",
                                            "XPButtonF54",
                                            "XPButtonF55"};
    // Catches a control added to the enum without a name, or the reverse. It compares the counts
    // only, so two swapped names would still compile.
    static_assert(sizeof names / sizeof names[0] == size_t(TradeCtl::Count));
    const auto i = size_t(ctl);
    // Count and any value beyond it give the empty name instead of reading past the table.
    return i < size_t(TradeCtl::Count) ? names[i] : "";
}

// Picks one table by the state of the area. Unlocked and logged in, the tree comes first, then the
// order panel of the current mode; otherwise the login page or the quick-deal strip may take the
// key. It changes nothing itself, and the result tells the frame what to do.
TradeKeyResult TradeKeyRule(const TradeKeyState& s, UINT key) {
    const bool open = !s.locked && TradingLoggedIn(s.page);
    if (open && s.inPanel7) {
        if (TradeKeyResult r = TreeKeys(s, key); r.Consumed()) return r;
    }
    if (open) {
        if ((s.mode == 1 && s.inPanelB) || (s.mode == 0 && s.inPanelA)) return OrderPanelKeys(s, key);
        // With blocking ticked this branch runs even when the focus is outside the quick-order
        // panel. QuickOrderKeys then finds none of its controls focused and passes, and
        // BlockingRule has the last word.
        if (s.mode == 2 && (s.blockQuoteKeys || s.inQuickOrder)) {
            if (TradeKeyResult r = QuickOrderKeys(s, key); r.Consumed()) return r;
            return BlockingRule(s, key);
        }
        // Returning here keeps an open area away from the login and quick-deal tables below.
        return Pass();
    }
    if (s.inLogin) return LoginKeys(s, key);
    if (!s.locked && (s.mode == 0 || s.mode == 1) && s.inQuickDeal) return QuickDealKeys(s, key);
    return Pass();
}
