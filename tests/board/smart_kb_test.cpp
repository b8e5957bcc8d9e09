// The keyboard wizard window driven by typed keys: the list narrowing as the user types, the blank row of a search
// that finds nothing, the arrows moving the list while the caret stays at the end, and Enter handing back the
// chosen instrument, indicator, page or command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/smart_kb.h"
#include "core/hot_keys.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/market_data.h"
#include "tests/board/board_fixture.h"
#include "testing/harness.h"
#include "views/page_list.h"

namespace {

using vxtest::BoardMarket;
using vxtest::MarketTree;

// Fixture that shows a wizard over two small markets and drives it only by keys sent to its edit
// box. Type and Enter each wait until the edit box shows the effect, so a test can read the grid,
// the search and the chosen fields right after them. The hot key table, the page count and the
// indicator store are shared by the whole process, so the first two are saved and put back and the
// store is emptied at the end.
class WizardWindow : public ::testing::Test {
  protected:
    WizardWindow() : tree({BoardMarket(1000, 0, "sh", {10}), BoardMarket(1001, 0, "sz", {10})}) {
        tree.NameTable("sh", {{"600519", "贵州茅台"}, {"601318", "中国平安"}});
        tree.NameTable("sz", {{"000519", "中兵红箭"}, {"000001", "平安银行"}});
        EXPECT_TRUE(tree.Init());
        memcpy(savedKeys, HotKeyTable, sizeof savedKeys);
        // With the table blank, the only commands a search can find are those a test enters
        // itself.
        memset(HotKeyTable, 0, sizeof HotKeyTable);
        savedPages = PageCount;
        wizard = new TSmartKB(nullptr);
        wizard->Show();
        // The keys go to the edit box, so no test starts before it has the focus.
        EXPECT_TRUE(vxtest::PumpUntil([&] { return wizard->Edit1->Focused(); }));
    }
    ~WizardWindow() override {
        // The window goes first, while the tables it searches still hold the test's entries.
        delete wizard;
        memcpy(HotKeyTable, savedKeys, sizeof savedKeys);
        PageCount = savedPages;
        CVxIndexManager::Instance()->Clear();
    }
    void Type(const std::string& text) {
        // A key press needs both the virtual key, which for a letter is its capital, and the
        // character as typed. The cast keeps the argument of toupper from being negative.
        for (char c : text) vxtest::PressKey(wizard->Edit1->Handle, toupper(uint8_t(c)), std::string(1, c));
        // Compares the whole text, so the edit box must be empty when Type is called; Enter leaves
        // it so.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return std::string(AnsiString(wizard->Edit1->Text).c_str()) == text; }));
    }
    void Enter() {
        vxtest::PressKey(wizard->Edit1->Handle, VK_RETURN, "\r");
        // The edit box is emptied whether or not something was chosen, so this wait serves both
        // outcomes.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return AnsiString(wizard->Edit1->Text).IsEmpty(); }));
    }

    MarketTree tree;
    TSmartKB* wizard = nullptr;
    HotKeyEntry savedKeys[kHotKeySlots];
    int32_t savedPages = 0;
};

TEST_F(WizardWindow, TypedDigitsListTheCompletedCodesAndEnterHandsBackTheRowUnderTheArrows) {
    Type("519");
    EXPECT_TRUE(wizard->DrawGrid1->Enabled);
    // 519 completes to 600519 in the first market and 000519 in the second, giving rows 0 and 1 in
    // that order.
    EXPECT_EQ(wizard->DrawGrid1->RowCount, 2);
    EXPECT_EQ(wizard->DrawGrid1->Row, 0);
    vxtest::PressKey(wizard->Edit1->Handle, VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return wizard->DrawGrid1->Row == 1; }));
    vxtest::PressKey(wizard->Edit1->Handle, VK_LEFT);  // the caret moves away; the next arrow puts it back
    // From 3, the end of the text, to 2. Without this step the later check for 3 would pass even
    // if the arrows never touched the caret.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return wizard->Edit1->SelStart == 2; }));
    vxtest::PressKey(wizard->Edit1->Handle, VK_UP);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return wizard->DrawGrid1->Row == 0; }));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return wizard->Edit1->SelStart == 3; }));
    // Back down to row 1, so that Enter has to hand back the row under the arrows and not simply
    // the first hit.
    vxtest::PressKey(wizard->Edit1->Handle, VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return wizard->DrawGrid1->Row == 1; }));
    EXPECT_EQ(wizard->Edit1->Text, "519");

    Enter();
    EXPECT_TRUE(wizard->Chosen);
    EXPECT_EQ(wizard->ModalResult, mrOk);
    EXPECT_EQ(wizard->ChosenKind, kSmartKbInstrument);
    EXPECT_EQ(wizard->ChosenAction, kSmartKbShowOrApply);
    const STKPTR chosen = wizard->Result.contract.Get();
    ASSERT_NE(GetMarket(chosen.market), nullptr);
    EXPECT_STREQ(GetMarket(chosen.market)->nameTable[chosen.index].code, "000519");
}

TEST_F(WizardWindow, ASearchThatFindsNothingShowsOneBlankDisabledRowAndEnterOnlyClears) {
    Type("zzz");
    EXPECT_FALSE(wizard->DrawGrid1->Enabled);
    EXPECT_EQ(wizard->DrawGrid1->RowCount, 1);
    // The blank row is a match entry of four spaces, so a row count of 1 does not by itself mean a
    // hit; the disabled grid tells the two apart.
    EXPECT_STREQ(wizard->Search.matches[0].code, "    ");
    Enter();
    EXPECT_FALSE(wizard->Chosen);
    EXPECT_EQ(wizard->ModalResult, mrNone);
    EXPECT_TRUE(wizard->Visible);
}

TEST_F(WizardWindow, EnterOnACommandIndicatorOrPageSaysWhatTheFrameIsToDo) {
    // The number is one more than the slot, and the choice is expected to carry the slot, 60, not
    // the number.
    HotKeyTable[60].number = 61;
    HotKeyTable[60].flags = kHotKeyEnter;
    strcpy(HotKeyTable[60].keys, "81");
    strcpy(HotKeyTable[60].name, "行情");
    auto* group = new CVxIndexGroup;
    for (const char* name : {"MACD", "KDJ"}) {
        auto* index = new CVxIndex;
        strcpy(index->name, name);
        group->AddIndex(index);
    }
    CVxIndexManager::Instance()->AddGroup(group);
    // Pages run from 0 to 2, so ".2" picks the last one.
    PageCount = 3;

    struct Case {
        const char* typed;
        uint16_t kind, action;
        // For an indicator this stays at the 0 set before typing, though KDJ is second in its
        // group: the choice is handed back by name in graphNames.
        int32_t index;
        const char* graph;
    };
    const Case cases[] = {
        {"81", kSmartKbCommand, kSmartKbRunCommand, 60, ""},
        {"KD", kSmartKbIndicator, kSmartKbShowOrApply, 0, "KDJ"},
        {".2", kSmartKbPage, kSmartKbOpenPage, 2, ""},
    };
    for (const Case& c : cases) {
        // One wizard serves all the cases, so the last answer is wiped first. Otherwise "KDJ"
        // would still stand in graphNames when the page case expects an empty name.
        wizard->Chosen = false;
        wizard->ChosenIndex = 0;
        memset(wizard->Result.graphNames[0], 0, kNameSize);
        wizard->ModalResult = mrNone;
        Type(c.typed);
        Enter();
        EXPECT_TRUE(wizard->Chosen) << c.typed;
        EXPECT_EQ(wizard->ChosenKind, c.kind) << c.typed;
        EXPECT_EQ(wizard->ChosenAction, c.action) << c.typed;
        EXPECT_EQ(wizard->ChosenIndex, c.index) << c.typed;
        EXPECT_STREQ(wizard->Result.graphNames[0], c.graph) << c.typed;
    }
}

TEST_F(WizardWindow, EscapeClosesWithoutAChoice) {
    Type("519");
    // Set by hand so that the final check proves Escape clears the flag, and not merely that
    // nothing had been chosen.
    wizard->Chosen = true;
    vxtest::PressKey(wizard->Edit1->Handle, VK_ESCAPE, "\x1b");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return wizard->ModalResult == mrCancel; }));
    EXPECT_FALSE(wizard->Chosen);
}

}  // namespace
