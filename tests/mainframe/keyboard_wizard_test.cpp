// The main frame's keyboard wizard: a character typed into the main window opens it at the bottom right with the
// character in its edit (and only when it should), and the chosen hit goes where the frame sends it: an instrument
// to an open contract picker, the active chart, a linked chart or a new chart; a page through the page command; a
// command to the hot-key executor.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/sel_stock_dlg.h"
#include "board/smart_kb.h"
#include "core/hot_keys.h"
#include "core/util_globals.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/market_data.h"
#include "tests/board/board_fixture.h"
#include "tests/mainframe/frame_panels_fixture.h"
#include "vcl/application.h"
#include "vcl/menus.h"
#include "views/page_list.h"

namespace {

// A page whose active cell the test sets, recording the view commands.
class WizardPage : public paneltest::FakePage {
  public:
    struct Command {
        int cell, code;
        std::string code6;
        int32_t block;
    };
    std::vector<Command> commands;
    // The frame's timer sends its own periodic commands; only showing an instrument counts here.
    void ViewCommand(int cell, ::ViewCommand code, const STKPTR& instrument, int32_t a, int32_t) override {
        if (code == ViewCommand::ShowContract)
            commands.push_back({cell, int(code), GetMarket(instrument.market)->nameTable[instrument.index].code, a});
    }
};

class FrameWizard : public paneltest::FrameWithPanels {
  protected:
    FrameWizard() {
        Make();
        page_.active = 0;
        frame_->Page = &page_;
        frame_->WindowState = wsNormal;
        frame_->SetBounds(40, 30, 1000, 700);
        frame_->Show();
        // Made after the frame: the markets' tree is a runtime tree of its own.
        markets_ = std::make_unique<vxtest::MarketTree>(std::vector<vxtest::MarketSetup>{
            vxtest::BoardMarket(1000, 0, "sh", {10}), vxtest::BoardMarket(1001, 0, "sz", {10})});
        markets_->NameTable("sh", {{"600519", "贵州茅台"}});
        markets_->NameTable("sz", {{"000519", "中兵红箭"}});
        EXPECT_TRUE(markets_->Init());
        EXPECT_NE(KeyboardWizard(), nullptr);
        EXPECT_TRUE(Application->OnMessage != nullptr);
    }
    ~FrameWizard() override {
        DestroyKeyboardWizard();
        Application->OnMessage = nullptr;
        vxtest::InstallDefaultModalFormResponder();
        HotKeysBlocked = 0;
    }
    // Types a character into the main window; the wizard, when it opens, gets the rest of the text and then Enter
    // (or Escape with an empty rest).
    int TypeIntoFrame(char first, const std::string& rest, UINT keys = 0, int key = 0, HWND into = nullptr) {
        int openings = 0;
        SetModalFormResponder([&](TCustomForm* form) {
            auto* w = dynamic_cast<TSmartKB*>(form);
            EXPECT_NE(w, nullptr);
            if (!w) return mrCancel;
            ++openings;
            placed = {w->Left, w->Top, w->Width, w->Height};
            viewKind = w->Result.kind;
            const std::string typed = std::string(1, first);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return std::string(AnsiString(w->Edit1->Text).c_str()) == typed; }));
            for (char c : rest) vxtest::PressKey(w->Edit1->Handle, toupper(uint8_t(c)), std::string(1, c));
            if (rest.empty())
                vxtest::PressKey(w->Edit1->Handle, VK_ESCAPE, "\x1b");
            else
                vxtest::PressKey(w->Edit1->Handle, VK_RETURN, "\r");
            EXPECT_TRUE(vxtest::PumpUntil([&] { return w->ModalResult != mrNone; }));
            return mrNone;
        });
        HWND target = into ? into : frame_->GetHandle();
        SetFocus(target);
        // Held while the character is read, as a user holds Ctrl.
        vxtest::KeyDown(target, key ? key : toupper(uint8_t(first)), std::string(1, first), keys);
        // The wizard opens, or does not, while the key's character is handled: no time to wait out either way.
        vxtest::Drain(target);
        vxtest::KeyUp(target, key ? key : toupper(uint8_t(first)), keys);
        return openings;
    }

    std::unique_ptr<vxtest::MarketTree> markets_;
    WizardPage page_;
    std::vector<int> placed;
    ViewKind viewKind = ViewKind::Blank;
};

TEST_F(FrameWizard, ATypedCharacterOpensTheWizardAtTheBottomRightWithTheCharacterInItsEdit) {
    page_.kinds = {ViewKind::QuoteBoard};
    ASSERT_EQ(TypeIntoFrame('5', ""), 1);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0], frame_->Left + frame_->Width - placed[2] - 3);
    EXPECT_EQ(placed[1], frame_->Top + frame_->Height - placed[3] - 19);
    EXPECT_EQ(viewKind, ViewKind::QuoteBoard);
    EXPECT_TRUE(page_.records.empty());
    EXPECT_TRUE(page_.commands.empty());
}

TEST_F(FrameWizard, SomeCharactersAndStatesLeaveTheWizardClosed) {
    struct Case {
        const char* what;
        char typed;
        UINT keys;
        int key;
        bool hotKeysOff;
    };
    const Case cases[] = {
        {"space", ' ', 0, VK_SPACE, false},
        {"Ctrl+A", '\x01', MK_CONTROL, 'A', false},
        {"hot keys off", '5', 0, 0, true},
    };
    for (const Case& c : cases) {
        HotKeysBlocked = c.hotKeysOff;
        EXPECT_EQ(TypeIntoFrame(c.typed, "19", c.keys, c.key), 0) << c.what;
    }
    HotKeysBlocked = 0;
    ASSERT_EQ(TypeIntoFrame('5', ""), 1) << "and a plain character opens it";
}

TEST_F(FrameWizard, AChineseCharacterOpensTheWizardWhole) {
    page_.kinds = {ViewKind::QuoteBoard};
    const std::string copper = "\xcd\xad";  // 铜 in GBK: a lead and a trail byte, two characters
    std::string seen;
    int openings = 0;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* w = dynamic_cast<TSmartKB*>(form);
        if (!w) return mrCancel;
        ++openings;
        vxtest::PumpUntil([&] { return std::string(AnsiString(w->Edit1->Text).c_str()).size() >= 2; });
        seen = AnsiString(w->Edit1->Text).c_str();
        return mrCancel;
    });
    SetFocus(frame_->GetHandle());
    vxtest::CommitText(frame_->GetHandle(), copper);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return openings > 0; }));
    vxtest::Drain(frame_->GetHandle());
    EXPECT_EQ(openings, 1) << "the trail byte opens no second wizard";
    EXPECT_EQ(seen, copper);
}

// (Over a board, the chosen instrument goes to the linked charts: the page's own tests, with the real page; an open
// contract picker takes it: AnOpenContractPickerTakesTheChosenInstrumentAndIsConfirmed.)
TEST_F(FrameWizard, AChosenInstrumentGoesToTheActiveChartOrF10View) {
    for (ViewKind active : {ViewKind::Trend, ViewKind::F10Text}) {
        page_.kinds = {active};
        page_.commands.clear();
        page_.records.clear();
        ASSERT_EQ(TypeIntoFrame('5', "19"), 1) << int(active);
        ASSERT_EQ(page_.commands.size(), 1u) << int(active);
        EXPECT_EQ(page_.commands[0].cell, 0) << int(active);
        EXPECT_EQ(page_.commands[0].code, 1) << int(active);
        EXPECT_EQ(page_.commands[0].code6, "600519") << int(active);
        EXPECT_TRUE(page_.records.empty()) << int(active);
    }
}

TEST_F(FrameWizard, AChosenPageOpensThroughThePageCommandAndACommandRunsByItsEntryNumber) {
    const int32_t savedPages = PageCount;
    PageCount = 2;
    side_.pages = {{"一", "..\\user\\p1.ppg"}, {"二", "..\\user\\p2.ppg"}};
    page_.name = "..\\user\\p1.ppg";  // a named page: leaving it asks nothing
    ASSERT_EQ(TypeIntoFrame('.', "1"), 1);
    EXPECT_EQ(side_.chosen, 1);
    EXPECT_EQ(page_.opened, std::vector<std::string>{"..\\user\\p2.ppg|0"});
    PageCount = savedPages;

    HotKeyEntry saved[kHotKeySlots];
    memcpy(saved, HotKeyTable, sizeof saved);
    memset(HotKeyTable, 0, sizeof HotKeyTable);
    // Command 59 is the full-screen switch.
    HotKeyTable[58].number = 59;
    HotKeyTable[58].flags = kHotKeyEnter;
    strcpy(HotKeyTable[58].keys, "81");
    ASSERT_EQ(TypeIntoFrame('8', "1"), 1);
    EXPECT_TRUE(frame_->MenuItem95->Checked);
    frame_->MenuItem95Click(frame_->MenuItem95);
    memcpy(HotKeyTable, saved, sizeof saved);
}

TEST_F(FrameWizard, AnOpenContractPickerTakesTheChosenInstrumentAndIsConfirmed) {
    page_.kinds = {ViewKind::Trend};
    auto* picker = new TSelStockDlg(nullptr, 0, -1);
    picker->Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(picker->GetHandle()) != FALSE; }));
    ActiveContractPicker = picker;
    ASSERT_EQ(TypeIntoFrame('5', "19", 0, 0, picker->ListBox1->Handle), 1);
    EXPECT_EQ(picker->ModalResult, mrOk);
    EXPECT_EQ(GetMarket(picker->Chosen.market)->nameTable[picker->Chosen.index].code, std::string("600519"));
    EXPECT_TRUE(page_.commands.empty()) << "the active chart is left alone";
    ActiveContractPicker = nullptr;
    delete picker;
}

}  // namespace
