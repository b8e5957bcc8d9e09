// The trading area's keys as a table of (mode, where the focus is, key) and what happens, without a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/trade_keys.h"
#include "win32/winuser.h"

namespace {

using C = TradeCtl;
using Do = TradeKeyDo;

// The area after a trading login, the focus on a control of the panel that holds it.
TradeKeyState At(int mode, C focus) {
    // Builds the state the rule reads. The focus decides which containing-panel flags are set, so
    // that a row of a table cannot name a control and a panel that do not belong together; a test
    // changes anything else afterwards.
    TradeKeyState s;
    s.mode = mode;
    s.page = TradingPage::Trade;
    s.focus = focus;
    s.inPanel7 = true;
    // Nine items with the first selected: enough for the function keys tested below, whose highest
    // index is 7.
    s.treeCount = 9;
    s.treeSelected = 0;
    s.edit2Enabled = s.button39Enabled = s.edit1002Enabled = s.priceEdit2Enabled = true;
    switch (focus) {
        case C::XPComboBox1:
        case C::XPEdit5:
        case C::XPEditSK1:
            // The page stays Trade here; a test of the login page sets it itself.
            s.inLogin = true;
            break;
        case C::XPEdit6:
        case C::ComboBox1:
        case C::XPEdit1:
        case C::ComboBox5:
        case C::XPEdit2:
            s.inPanelB = true;
            break;
        case C::XPButton33:
        case C::XPButton34:
        case C::XPButton37:
        case C::XPButton32:
        case C::XPButton2:
        case C::XPButton35:
        case C::XPButton38:
        case C::XPButton39:
        case C::XPButton58:
            // Panel B's buttons lie in two areas at once. The second flag matters because digits
            // press order buttons only from the button area, while in the panel's edits they are
            // input.
            s.inPanelB = s.inButtons = true;
            break;
        case C::ComboBox1001:
        case C::ComboBox1002:
        case C::XPEdit1001:
        case C::ComboBox1005:
        case C::XPEdit1002:
        case C::XPButton1032:
        case C::XPButton1033:
            // Panel A's two buttons do not set the button-area flag; their digits move the focus
            // and press nothing.
            s.inPanelA = true;
            break;
        case C::XPComboBoxF1:
        case C::XPComboBoxF9:
        case C::XPComboBoxF10:
        case C::XPPriceEditF7:
        case C::XPEditF19:
        case C::XPButtonF53:
        case C::XPButtonF54:
        case C::XPButtonF55:
            s.inQuickOrder = true;
            break;
        case C::XPComboBox8:
        case C::XPEdit12:
        case C::XPPriceEdit2:
        case C::XPButton42:
        case C::XPButton45:
        case C::XPButton47:
        case C::XPButton43:
        case C::XPButton44:
        case C::XPButton46:
            s.inPanel7 = false;  // the strip lies above the area
            s.inQuickDeal = true;
            // The strip is tested with the login page showing, so its keys cannot depend on a
            // trading login.
            s.page = TradingPage::Login;
            break;
        // Other values, None among them, still count as inside the area through inPanel7, so a
        // test with the focus on the page has to clear that flag itself.
        default:
            break;
    }
    return s;
}

// One line of a table: the situation, the key, and what the rule should answer. Target and
// argument have defaults, so rows whose action carries neither can leave them out.
struct Row {
    int mode;
    C focus;
    UINT key;
    Do action;
    C target = C::None;
    int arg = 0;
};

std::string Describe(const Row& r) {
    return "mode " + std::to_string(r.mode) + ", focus " + TradeCtlName(r.focus) + ", key 0x" + std::to_string(r.key);
}

// The adjustment runs after the state is built and so overrides it. It is a plain function
// pointer, which means that a lambda passed here cannot capture anything. A mismatch does not stop
// the loop, so one run reports the other failing rows too.
void ExpectRows(const std::vector<Row>& rows, void (*adjust)(TradeKeyState&) = nullptr) {
    for (const Row& r : rows) {
        TradeKeyState s = At(r.mode, r.focus);
        if (adjust) adjust(s);
        const TradeKeyResult got = TradeKeyRule(s, r.key);
        EXPECT_EQ(int(got.action), int(r.action)) << Describe(r);
        // The target is compared just for the actions that use one. For the others, such as
        // PickTree or Consume, a row's None says nothing about what the rule put there.
        if (r.action == Do::Focus || r.action == Do::Press || r.action == Do::Select || r.action == Do::StepVolume ||
            r.action == Do::StepPrice) {
            EXPECT_STREQ(TradeCtlName(got.target), TradeCtlName(r.target)) << Describe(r);
        }
        // Likewise the argument: an item index for Select and PickTree, a signed step for the
        // volume and price. For Focus and Press it is ignored.
        if (r.action == Do::Select || r.action == Do::StepVolume || r.action == Do::StepPrice ||
            r.action == Do::PickTree) {
            EXPECT_EQ(got.arg, r.arg) << Describe(r);
        }
    }
}

TEST(TradeKeys, TheTreeFunctionKeysPickItemsAndF7KeepsTheSelection) {
    // F1 to F6 give items 0 to 5 where tested. F7 takes no item of its own and returns the current
    // one, so the later keys move down by one: F8 is item 6 and F9 item 7.
    ExpectRows({{1, C::XPEdit1, VK_F1, Do::PickTree, C::None, 0},
                {1, C::XPEdit1, VK_F6, Do::PickTree, C::None, 5},
                {0, C::XPEdit1001, VK_F8, Do::PickTree, C::None, 6},
                {2, C::XPEditF19, VK_F9, Do::PickTree, C::None, 7},
                {1, C::XPEdit1, VK_F7, Do::PickTree, C::None, 0},  // the current item: nothing changes
                {1, C::XPEdit1, VK_F10, Do::Pass},
                {1, C::XPEdit1, VK_F11, Do::Pass}});
    // Locked, or before the trading login, the function keys go on to the hot keys.
    TradeKeyState s = At(1, C::XPEdit1);
    // A fresh state is built before each change, so every check differs from the working F1 case,
    // or from F6 with a full tree, in one field.
    s.locked = true;
    EXPECT_FALSE(TradeKeyRule(s, VK_F1).Consumed());
    s = At(1, C::XPEdit1);
    s.page = TradingPage::Login;
    EXPECT_FALSE(TradeKeyRule(s, VK_F1).Consumed());
    s = At(1, C::XPEdit1);
    // Three items have the indexes 0 to 2, while F6 asks for 5.
    s.treeCount = 3;
    EXPECT_FALSE(TradeKeyRule(s, VK_F6).Consumed()) << "an item the tree does not have";
}

TEST(TradeKeys, PanelBDigitsPressTheOrderButtonsOnlyFromTheButtonArea) {
    // A digit names its button whichever button has the focus: 1, 2, 3 are XPButton32, XPButton2,
    // XPButton35 and 4, 5, 6 are XPButton33, XPButton34, XPButton37, with the number pad tested
    // alike. In a combo, digit n selects item n - 1, so '3' gives index 2; where the combo has no
    // such item the key is consumed, so that it does not travel on and act elsewhere.
    ExpectRows({{1, C::XPButton32, '1', Do::Press, C::XPButton32},
                {1, C::XPButton38, VK_NUMPAD2, Do::Press, C::XPButton2},
                {1, C::XPButton33, '3', Do::Press, C::XPButton35},
                {1, C::XPButton33, '4', Do::Press, C::XPButton33},
                {1, C::XPButton33, VK_NUMPAD5, Do::Press, C::XPButton34},
                {1, C::XPButton33, '6', Do::Press, C::XPButton37},
                {1, C::XPButton33, '0', Do::CancelAll},
                {1, C::XPButton33, '8', Do::Condition},
                {1, C::XPButton33, '7', Do::Pass},
                {1, C::XPButton33, '9', Do::Pass},
                {1, C::XPButton33, VK_DECIMAL, Do::QueryOpenable},
                {1, C::XPButton33, VK_OEM_PERIOD, Do::QueryOpenable},
                {1, C::XPButton33, VK_ADD, Do::Focus, C::ComboBox1},
                {1, C::XPEdit1, VK_OEM_PLUS, Do::Focus, C::XPButton39},
                {1, C::XPEdit1, '1', Do::Pass},  // the volume edit takes the digit
                {1, C::ComboBox1, '4', Do::Pass},
                // Mode 0: panel A's digits change only its focused combo; the plus key does nothing.
                {0, C::ComboBox1002, '2', Do::Select, C::ComboBox1002, 1},
                {0, C::ComboBox1002, '3', Do::Select, C::ComboBox1002, 2},
                {0, C::ComboBox1005, '1', Do::Select, C::ComboBox1005, 0},
                {0, C::ComboBox1005, '3', Do::Consume},  // a price kind has no item 3: nothing changes
                {0, C::XPEdit1001, '1', Do::Pass},
                {0, C::XPButton1032, '3', Do::Focus, C::XPButton1033},
                {0, C::XPButton1033, '1', Do::Focus, C::XPButton1032},
                {0, C::XPButton1032, VK_ADD, Do::Pass},
                {1, C::ComboBox5, '1', Do::Select, C::ComboBox5, 0},
                {1, C::ComboBox5, '3', Do::Consume}});
    // Panel B's buttons in mode 0 (the panel hidden) or panel A's focus in mode 1: nothing of the table.
    TradeKeyState s = At(0, C::XPButton32);
    // The state still says the focus is in panel B, so it is the mode that rules the table out.
    EXPECT_FALSE(TradeKeyRule(s, '1').Consumed());
    s = At(1, C::XPEdit1001);
    EXPECT_FALSE(TradeKeyRule(s, VK_RETURN).Consumed());
}

TEST(TradeKeys, AHeldOrQueuedOrderKeyPressesNothing) {
    // The keys that press an order button, cancel everything or open the condition, one or two of
    // each sort.
    for (UINT key : {UINT('1'), UINT('6'), UINT('0'), UINT('8')}) {
        TradeKeyState s = At(1, C::XPButton32);
        s.repeated = true;
        // Consume and not Pass: the key is swallowed, so a repeat cannot reach another handler
        // either. The dialog case below is answered the same way.
        EXPECT_EQ(int(TradeKeyRule(s, key).action), int(Do::Consume)) << "repeated " << key;
        s = At(1, C::XPButton32);
        s.modal = true;
        EXPECT_EQ(int(TradeKeyRule(s, key).action), int(Do::Consume)) << "under a dialog " << key;
    }
    TradeKeyState s = At(1, C::XPButton32);
    s.repeated = true;
    // The repeat block covers the order keys alone. Down from XPButton32 is an ordinary focus
    // move, to XPButton38 in the table of the next test.
    EXPECT_EQ(int(TradeKeyRule(s, VK_DOWN).action), int(Do::Focus)) << "a held arrow still moves";
}

TEST(TradeKeys, PanelFocusChainsByEnterAndArrows) {
    // The arrows treat the buttons as rows laid out like a number pad: XPButton33, 34, 37 on top,
    // XPButton32, 2, 35 below, then XPButton38 and 39. An arrow past an edge of this grid is
    // consumed. In the edits left and right step the value by -1 and 1 instead of moving. Enter
    // goes from XPEdit1 straight to XPEdit2 and passes over ComboBox5, which the up arrow does
    // visit; Enter on an order button is left to the button.
    ExpectRows({{1, C::ComboBox1, VK_RETURN, Do::Focus, C::XPEdit1},
                {1, C::XPEdit1, VK_RETURN, Do::Focus, C::XPEdit2},
                {1, C::ComboBox5, VK_RETURN, Do::Focus, C::XPEdit2},
                {1, C::XPEdit2, VK_RETURN, Do::Focus, C::XPButton39},
                {1, C::XPEdit6, VK_RETURN, Do::Focus, C::ComboBox1},
                {1, C::XPButton32, VK_RETURN, Do::Pass},
                {1, C::XPEdit1, VK_LEFT, Do::StepVolume, C::XPEdit1, -1},
                {1, C::XPEdit1, VK_RIGHT, Do::StepVolume, C::XPEdit1, 1},
                {1, C::XPEdit2, VK_LEFT, Do::StepPrice, C::XPEdit2, -1},
                {1, C::XPButton37, VK_LEFT, Do::Focus, C::XPButton34},
                {1, C::XPButton34, VK_LEFT, Do::Focus, C::XPButton33},
                {1, C::XPButton33, VK_LEFT, Do::Consume},
                {1, C::XPButton2, VK_LEFT, Do::Focus, C::XPButton32},
                {1, C::XPButton39, VK_LEFT, Do::Focus, C::XPButton38},
                {1, C::XPButton32, VK_RIGHT, Do::Focus, C::XPButton2},
                {1, C::XPButton38, VK_RIGHT, Do::Focus, C::XPButton39},
                {1, C::ComboBox1, VK_LEFT, Do::Pass},
                {1, C::ComboBox1, VK_UP, Do::Consume},
                {1, C::XPEdit1, VK_UP, Do::Focus, C::ComboBox1},
                {1, C::ComboBox5, VK_UP, Do::Focus, C::XPEdit1},
                {1, C::XPButton34, VK_UP, Do::Focus, C::XPEdit2},
                {1, C::XPButton2, VK_UP, Do::Focus, C::XPButton34},
                {1, C::XPButton39, VK_UP, Do::Focus, C::XPButton2},
                {1, C::XPButton33, VK_DOWN, Do::Focus, C::XPButton32},
                {1, C::XPButton32, VK_DOWN, Do::Focus, C::XPButton38},
                {1, C::XPButton35, VK_DOWN, Do::Focus, C::XPButton39},
                {1, C::XPButton38, VK_DOWN, Do::Consume},
                {0, C::ComboBox1001, VK_RETURN, Do::Focus, C::ComboBox1002},
                {0, C::ComboBox1005, VK_RETURN, Do::Focus, C::XPEdit1002},
                {0, C::XPEdit1002, VK_RETURN, Do::Focus, C::XPButton1032},
                {0, C::XPEdit1001, VK_RIGHT, Do::StepVolume, C::XPEdit1001, 1},
                {0, C::XPEdit1002, VK_LEFT, Do::StepPrice, C::XPEdit1002, -1},
                {0, C::ComboBox1005, VK_UP, Do::Focus, C::XPEdit1001},
                {0, C::XPButton1032, VK_DOWN, Do::Focus, C::XPButton1033},
                {0, C::XPButton1033, VK_DOWN, Do::Consume}});
    // Disabled price edit and 查可开: the chains skip them.
    ExpectRows({{1, C::XPEdit1, VK_RETURN, Do::Focus, C::ComboBox5},
                {1, C::ComboBox5, VK_DOWN, Do::Focus, C::XPButton38},
                {1, C::XPButton37, VK_UP, Do::Focus, C::ComboBox5},
                {1, C::XPButton38, VK_RIGHT, Do::Consume},
                {1, C::XPEdit1, VK_ADD, Do::Focus, C::XPButton38},
                {0, C::ComboBox1005, VK_DOWN, Do::Focus, C::XPButton1032},
                {0, C::XPButton1032, VK_UP, Do::Focus, C::ComboBox1005}},
               [](TradeKeyState& s) { s.edit2Enabled = s.button39Enabled = s.edit1002Enabled = false; });
}

// Esc puts away a panel's shown pick list (volumes or price words) and is otherwise left to the hot keys.
TEST(TradeKeys, EscHidesAShownPickListOfThePanel) {
    // The same focus and key as below, without a list showing: Esc is not taken.
    ExpectRows({{0, C::XPEdit1001, VK_ESCAPE, Do::Pass}, {1, C::XPEdit1, VK_ESCAPE, Do::Pass}});
    ExpectRows({{0, C::XPEdit1001, VK_ESCAPE, Do::HideLists},
                {0, C::XPEdit1002, VK_ESCAPE, Do::HideLists},
                {1, C::XPEdit1, VK_ESCAPE, Do::HideLists}},
               [](TradeKeyState& s) { s.panelListShown = true; });
}

TEST(TradeKeys, QuickOrderTableAndTheBlockingOfQuoteKeys) {
    // Here the arrows trade roles compared with panels A and B: up and down step the volume or
    // price by 1 and -1, while left and right move the focus.
    ExpectRows({{2, C::XPComboBoxF1, VK_RIGHT, Do::Focus, C::XPComboBoxF9},
                {2, C::XPButtonF53, VK_RIGHT, Do::Focus, C::XPButtonF54},
                {2, C::XPButtonF54, VK_LEFT, Do::Focus, C::XPButtonF55},  // PanelF24 hidden in this row
                {2, C::XPComboBoxF9, VK_LEFT, Do::Focus, C::XPComboBoxF1},
                {2, C::XPEditF19, VK_RETURN, Do::Focus, C::XPButtonF53},
                {2, C::XPButtonF53, VK_RETURN, Do::Pass},
                {2, C::XPEditF19, VK_UP, Do::StepVolume, C::XPEditF19, 1},
                {2, C::XPPriceEditF7, VK_DOWN, Do::StepPrice, C::XPPriceEditF7, -1},
                {2, C::XPEditF19, 'A', Do::Pass}});  // in the area: the blocking leaves it
    // The focus on the page, "屏蔽行情快捷键" ticked: F9 and letters are taken, the navigation keys reach the board.
    auto onPage = [](TradeKeyState& s) {
        // The state builder marks the focus as inside the area by default, and blocking applies
        // just outside it.
        s.inPanel7 = s.inQuickOrder = false;
        s.blockQuoteKeys = true;
    };
    // The consumed keys are ones the quote page would otherwise act on, while up, page down, Esc
    // and Enter pass.
    ExpectRows({{2, C::None, VK_F9, Do::Consume},
                {2, C::None, 'A', Do::Consume},
                {2, C::None, VK_UP, Do::Pass},
                {2, C::None, VK_NEXT, Do::Pass},
                {2, C::None, VK_ESCAPE, Do::Pass},
                {2, C::None, VK_RETURN, Do::Pass}},
               onPage);
    TradeKeyState s = At(2, C::None);
    // The same focus as in the rows above with blockQuoteKeys left at its default, so the box
    // alone makes the difference for F9.
    s.inPanel7 = false;
    EXPECT_FALSE(TradeKeyRule(s, VK_F9).Consumed()) << "the box not ticked";
}

TEST(TradeKeys, LoginPageAndQuickDealStrip) {
    // Despite its name this sets the page back to Login and leaves the locked field alone; the
    // last check of this test sets that field.
    auto locked = [](TradeKeyState& s) { s.page = TradingPage::Login; };
    // The chain runs XPComboBox1, XPEdit5, XPEditSK1. The arrows stop at both ends and are
    // consumed there, letters go to the edit, and Enter on the combo is left to it.
    ExpectRows({{1, C::XPEdit5, VK_RETURN, Do::Focus, C::XPEditSK1},
                {1, C::XPComboBox1, VK_RETURN, Do::Pass},
                {1, C::XPEditSK1, VK_UP, Do::Focus, C::XPEdit5},
                {1, C::XPEdit5, VK_UP, Do::Focus, C::XPComboBox1},
                {1, C::XPComboBox1, VK_UP, Do::Consume},
                {1, C::XPComboBox1, VK_DOWN, Do::Focus, C::XPEdit5},
                {1, C::XPEditSK1, VK_DOWN, Do::Consume},
                {1, C::XPEdit5, 'A', Do::Pass}},
               locked);
    // Digits move the focus between the strip's buttons without pressing them: 1 goes to
    // XPButton42 and 3 to XPButton47. In an edit they stay input. Left from the first button leads
    // back into the price edit, and the outer ends consume the arrow. Up and down step volume or
    // price by 1 and -1. Rows with modes 0 and 1 show the strip working in both.
    ExpectRows({{1, C::XPButton42, '3', Do::Focus, C::XPButton47},
                {0, C::XPButton46, VK_NUMPAD1, Do::Focus, C::XPButton42},
                {1, C::XPEdit12, '3', Do::Pass},
                {1, C::XPButton46, VK_LEFT, Do::Focus, C::XPButton44},
                {1, C::XPButton42, VK_LEFT, Do::Focus, C::XPPriceEdit2},
                {1, C::XPEdit12, VK_LEFT, Do::Focus, C::XPComboBox8},
                {1, C::XPComboBox8, VK_LEFT, Do::Consume},
                {1, C::XPButton43, VK_RIGHT, Do::Focus, C::XPButton44},
                {1, C::XPButton46, VK_RIGHT, Do::Consume},
                {1, C::XPComboBox8, VK_RIGHT, Do::Focus, C::XPEdit12},
                {1, C::XPEdit12, VK_UP, Do::StepVolume, C::XPEdit12, 1},
                {0, C::XPPriceEdit2, VK_DOWN, Do::StepPrice, C::XPPriceEdit2, -1},
                {1, C::XPComboBox8, VK_DOWN, Do::Pass},
                {1, C::XPButton42, VK_UP, Do::Consume},
                {1, C::XPEdit12, VK_RETURN, Do::Focus, C::XPPriceEdit2},
                {1, C::XPButton42, VK_RETURN, Do::Pass},
                {2, C::XPEdit12, VK_UP, Do::Pass}});  // the quick-order mode has no strip
    // A disabled price edit is skipped; a locked area keeps the strip's keys for the views.
    ExpectRows(
        {{1, C::XPEdit12, VK_RETURN, Do::Focus, C::XPButton42}, {1, C::XPButton42, VK_LEFT, Do::Focus, C::XPEdit12}},
        [](TradeKeyState& s) { s.priceEdit2Enabled = false; });
    // The same key steps the volume by 1 when the area is not locked.
    ExpectRows({{1, C::XPEdit12, VK_UP, Do::Pass}}, [](TradeKeyState& s) { s.locked = true; });
}

}  // namespace

namespace {

// A configured document path is cut at 128 bytes without splitting a Chinese character.
TEST(GbkPrefix, CutsOnlyBetweenWholeCharacters) {
    // With single bytes any place is a boundary, so the cut falls exactly on the limit.
    const std::string ascii(200, 'a');
    // The first two-byte character takes bytes 128 and 129, so keeping 128 would split it and the
    // result is 127.
    std::string mixed(127, 'a');
    mixed += "\xcd\xad\xcd\xad";  // a character across byte 128
    // One byte fewer in front: the first character ends exactly at byte 128 and is kept whole,
    // giving 128.
    std::string even(126, 'a');
    even += "\xcd\xad\xcd\xad";
    struct Case {
        std::string text;
        size_t limit, expected;
    };
    // Text shorter than the limit is kept whole: "short" gives 5 and an empty string 0. A lone
    // lead byte at the end of the text counts as one byte, so nothing is read past the terminator
    // as its second half.
    for (const Case& c : {Case{ascii, 128, 128}, Case{mixed, 128, 127}, Case{even, 128, 128}, Case{"short", 128, 5},
                          Case{"\xcd", 128, 1}, Case{"", 128, 0}})
        EXPECT_EQ(GbkPrefixLength(c.text.c_str(), c.limit), c.expected) << c.text.size();
}

}  // namespace
