// The option filter's form driven as a user drives it: the edits follow their boxes, a bad name starts nothing, the
// kind boxes fill the list, and a run stores its options in a user block (a new one, or one that takes only what it
// lacks) and tells the views.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_check_list_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_up_down.h"
#include "core/util_globals.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "options/option_filter.h"
#include "options/option_filter_form.h"
#include "options/option_filter_progress.h"
#include "testing/harness.h"
#include "tests/shared/board_services_fake.h"
#include "tests/shared/options_fixture.h"
#include "vcl/form.h"
#include "views/board_services.h"
#include "win32/win32.h"

namespace {

using namespace vxtest;

// 豆粕1707's options at 2900 … 3200 and the user's block "Opt" holding the 3000 call.
class OptionFilterScreen : public OptionTable {
  protected:
    // The loop adds eight options, the call before the put at each strike, and this order is the
    // one the stored blocks are later compared against. blocks.ini is written before
    // BlockLoadGroups reads it, and BlockClearAll first drops whatever blocks an earlier test left
    // in the global table.
    OptionFilterScreen() : OptionTable(Markets()) {
        std::vector<Contract> dce = {{"m1707", "豆粕1707", 0, "m1707"}};
        for (int strike = 2900; strike <= 3200; strike += 100)
            for (const char* side : {"C", "P"}) {
                const std::string code = "m1707-" + std::string(side) + "-" + std::to_string(strike);
                dce.push_back({code, "", 1, code});
            }
        Contracts("dce", dce);
        EXPECT_TRUE(Build());
        Index()->Init(nullptr);
        tree.Tree().WriteFile("VexaUser/blocks.ini", "[FileInfo]\r\nVersion=1\r\n[Opt]\r\nI1=dce m1707-C-3000\r\n");
        BlockClearAll(true);
        BlockLoadGroups();
        SetQuoteBoardServices(&services);
    }
    // The services pointer refers to a member of this fixture and the responders capture locals of
    // a test by reference, so neither may stay registered after the test.
    ~OptionFilterScreen() override {
        SetQuoteBoardServices(nullptr);
        SetModalFormResponder(nullptr);
        BlockClearAll(true);
    }
    // Static because its result is passed to the base constructor, before this object's own
    // members exist.
    static std::vector<MarketSetup> Markets() {
        std::vector<SessionSetup> day = {{900, 1130}, {1300, 1500}};
        return {OptionMarket(1000, 0, "sse", {{1, "ZS", day}}),
                OptionMarket(2100, 1, "dce", {{100, "M", day}, {110, "MO", day}})};
    }
    // Keeps the order in which the block stores its members, so comparisons also check where new
    // ones were added. An unknown name gives an empty list.
    std::vector<std::string> BlockCodes(const char* name) {
        std::vector<std::string> codes;
        const BlockRecord* b = BlockFindByName(name);
        for (int i = 0; b && i < b->memberCount; ++i)
            codes.push_back(CodeOf(GetNameItem(
                STKPTR(uint8_t(b->members[i].market), b->members[i].variety, uint16_t(b->members[i].index)))));
        return codes;
    }
    // Drain lets the posted messages run, so the form has reacted to the click before the caller
    // looks at it.
    static void ClickBox(TWinControl* box) {
        Click(box->Handle, 6, 8);
        Drain(box->Handle);
    }
    // The name typed into the combo box's edit, as a user types it.
    static void TypeName(TXPComboBox* combo, const std::string& name) {
        combo->Text = "";
        // The combo box's edit is its first child window; when there is none, the keys go to the
        // box itself.
        HWND edit = GetWindow(combo->Handle, GW_CHILD);
        HWND target = edit ? edit : combo->Handle;
        Click(target, 10, 8);
        Drain(target);
        for (size_t i = 0; i < name.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            // In GBK a byte from 0x81 up starts a two-byte character, and both bytes go into one
            // key press so that the pair is not split. "A一" is three bytes but two key presses.
            if (c >= 0x81 && i + 1 < name.size()) {
                PressKey(target, 0, name.substr(i, 2));
                ++i;
            } else {
                // The key code of a letter is its upper case form while the text keeps the case
                // typed: o is sent as key O with the text "o".
                PressKey(target, std::toupper(c), std::string(1, char(c)));
            }
        }
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to end the test as well.
        ASSERT_TRUE(PumpUntil([&] { return std::string(AnsiString(combo->Text).c_str()) == name; }))
            << AnsiString(combo->Text).c_str();
    }

    RecordingBoardServices services;
};

TEST_F(OptionFilterScreen, EachEditFollowsItsBoxAndTheKindBoxesFillTheList) {
    TOptionFilterForm form(nullptr);
    form.Show();
    Drain(form.Handle);
    EXPECT_EQ(form.Alive, 1);
    EXPECT_EQ(form.FormStyle, fsStayOnTop);
    ASSERT_EQ(form.UnderlyingCodes.size(), 1u);
    // 110 is the number Markets() gives the MO variety of dce, so the one product listed is the
    // futures option.
    EXPECT_EQ(form.UnderlyingCodes, Calculator()->GetProductsOfKind(110));
    EXPECT_EQ(std::string(form.XPCheckListBox1->Items->Get(0).c_str()), form.UnderlyingCodes[0]);
    EXPECT_TRUE(form.XPCheckListBox1->Checked[0]);
    EXPECT_EQ(form.XPCheckListBox1->Columns, 4);
    for (TXPEdit* e : {form.XPEdit1, form.XPEdit2, form.XPEdit3, form.XPEdit4}) {
        EXPECT_FALSE(e->Enabled);
        EXPECT_EQ(std::string(AnsiString(e->Text).c_str()), "0");
    }
    struct Case {
        TWinControl* box;
        TXPEdit* edit;
        TXPUpDown* upDown;
    };
    for (const Case& c :
         {Case{form.XPCheckBox5, form.XPEdit1, form.XPUpDown1}, Case{form.XPCheckBox6, form.XPEdit2, form.XPUpDown2},
          Case{form.XPCheckBox7, form.XPEdit3, form.XPUpDown3}}) {
        // The first click ticks the box and must enable both controls; the second unticks it and
        // must disable both.
        ClickBox(c.box);
        EXPECT_TRUE(c.edit->Enabled && c.upDown->Enabled) << AnsiString(c.box->Caption).c_str();
        ClickBox(c.box);
        EXPECT_FALSE(c.edit->Enabled || c.upDown->Enabled) << AnsiString(c.box->Caption).c_str();
    }
    ClickBox(form.XPRadioButton6);
    EXPECT_TRUE(form.XPEdit4->Enabled && form.XPUpDown4->Enabled);
    // A radio button is not cleared by a second click on itself, so its neighbour is clicked to
    // turn the edit off.
    ClickBox(form.XPRadioButton5);
    EXPECT_FALSE(form.XPEdit4->Enabled || form.XPUpDown4->Enabled);
    // The block list: the user's own blocks only.
    ASSERT_EQ(form.XPComboBox1->Items->Count, 1);
    EXPECT_EQ(std::string(form.XPComboBox1->Items->Get(0).c_str()), "Opt");
    // 期货 unticked: the futures options' products go.
    ClickBox(form.XPCheckBox2);
    EXPECT_TRUE(form.UnderlyingCodes.empty());
    EXPECT_EQ(form.XPCheckListBox1->Items->Count, 0);
}

// The name is checked last; a failure shows its message and no progress dialog.
TEST_F(OptionFilterScreen, ANameOfSeventeenBytesStartsNothing) {
    TOptionFilterForm form(nullptr);
    form.Show();
    Drain(form.Handle);
    int dialogs = 0;
    // Counts each modal form that is about to open; mrCancel would close the progress dialog at
    // once if the run did start.
    SetModalFormResponder([&](TCustomForm*) {
        ++dialogs;
        return mrCancel;
    });
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    // In GBK the A takes one byte and the eight characters two each, 17 in all, one more than the
    // name the next test stores.
    ASSERT_NO_FATAL_FAILURE(TypeName(form.XPComboBox1, "A一二三四五六七八"));
    Click(form.XPButton1->Handle, 10, 10);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Asked()[0].textGbk, "板块名称过长或为空！");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
    EXPECT_EQ(dialogs, 0);
}

// A run needing no quotes ends within its first message: the new block of 16 bytes is made in the user group and
// holds the calls; run again into "opt" (another case), "Opt" takes only the calls it lacks.
TEST_F(OptionFilterScreen, ARunStoresItsOptionsInANewBlockOrAddsWhatAListedBlockLacks) {
    TOptionFilterForm form(nullptr);
    form.Show();
    Drain(form.Handle);
    ClickBox(form.XPCheckBox4);  // calls only
    ASSERT_FALSE(form.XPCheckBox4->Checked);
    int progressShown = 0;
    uint8_t modalDuring = 0;
    // Called as the dialog opens, which is the moment to read ModalDialogActive. Returning
    // mrRunModalLoop lets the dialog run its real loop, so the filter does its work instead of
    // getting a canned result.
    SetModalFormResponder([&](TCustomForm* f) {
        if (dynamic_cast<TVXProgressForm*>(f)) ++progressShown;
        modalDuring = ModalDialogActive;
        return mrRunModalLoop;
    });
    const std::vector<std::string> calls = {"m1707-C-2900", "m1707-C-3000", "m1707-C-3100", "m1707-C-3200"};
    // Eight characters of two bytes each in GBK, the longest name these tests store.
    const std::string sixteen = "期权一二三四五六";
    {
        MessageBoxes boxes;
        boxes.Answer(IDOK);
        ASSERT_NO_FATAL_FAILURE(TypeName(form.XPComboBox1, sixteen));
        Click(form.XPButton1->Handle, 10, 10);
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
        // Four of the eight options are calls, and the message repeats the name as it was typed.
        EXPECT_EQ(boxes.Asked()[0].textGbk, "筛选到4个期权品种\r\n并成功存储到" + sixteen + "板块");
    }
    EXPECT_EQ(progressShown, 1);
    EXPECT_EQ(modalDuring, 1);
    EXPECT_EQ(ModalDialogActive, 0);
    EXPECT_TRUE(form.Progress->Done);
    EXPECT_FALSE(IsWindowVisible(form.GetHandle())) << "the form closes after a stored run";
    const BlockRecord* made = BlockFindByName(sixteen.c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind, kBlockUser);
    EXPECT_EQ(made->groupId, BlockFindUserGroup()->groupId);
    EXPECT_EQ(BlockCodes(sixteen.c_str()), calls);
    EXPECT_GE(services.menuBuilds, 1);
    ASSERT_FALSE(services.notices.empty());
    EXPECT_EQ(services.notices.back().code, 10);
    // The notice carries the new block's id, so it can be checked only after the block has been
    // looked up.
    EXPECT_EQ(services.notices.back().a, made->blockId);
    EXPECT_EQ(services.notices.back().b, 0);
    // The user's file holds the new block under its whole name.
    EXPECT_NE(tree.Tree().ReadFile("VexaUser/blocks.ini").find("[" + sixteen + "]"), std::string::npos);

    form.Show();
    Drain(form.Handle);
    ASSERT_EQ(form.XPComboBox1->Items->Count, 2) << "the list is made again on show";
    // Taken before the second run, so that a second block made for "opt" would show up as a higher
    // count.
    const int blocks = BlockCount;
    {
        MessageBoxes boxes;
        boxes.Answer(IDOK);
        ASSERT_NO_FATAL_FAILURE(TypeName(form.XPComboBox1, "opt"));
        Click(form.XPButton1->Handle, 10, 10);
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
        // The count is of the options found, not of those added: the 3000 call was in the block
        // already, so only three are new.
        EXPECT_EQ(boxes.Asked()[0].textGbk, "筛选到4个期权品种\r\n并成功存储到opt板块");
    }
    EXPECT_EQ(BlockCount, blocks) << "an existing block, matched without case";
    // The member already held keeps its first place and the missing calls follow in strike order.
    EXPECT_EQ(BlockCodes("Opt"),
              (std::vector<std::string>{"m1707-C-3000", "m1707-C-2900", "m1707-C-3100", "m1707-C-3200"}));
}

// Neither kind ticked, with levels: no underlying to ask about, so the run asks nothing and finds nothing.
TEST_F(OptionFilterScreen, WithoutUnderlyingsARunFindsNoOption) {
    TOptionFilterForm form(nullptr);
    form.Show();
    Drain(form.Handle);
    ClickBox(form.XPCheckBox1);
    ClickBox(form.XPCheckBox2);
    ASSERT_TRUE(form.UnderlyingCodes.empty());
    // Ticking this box enables XPEdit3, whose level of 1 makes the run one that would need quotes
    // if there were an underlying.
    ClickBox(form.XPCheckBox7);
    form.XPEdit3->Text = "1";
    SetModalFormResponder([](TCustomForm*) { return mrRunModalLoop; });
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    Click(form.XPButton1->Handle, 10, 10);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Asked()[0].textGbk, "筛选到的期权个数为0！");
    // Unlike a stored run, an empty result leaves the form open.
    EXPECT_TRUE(IsWindowVisible(form.GetHandle()));
}

TEST_F(OptionFilterScreen, AFullBlockTakesNoMoreAndNothingToStoreFails) {
    BlockRecord* opt = BlockFindByName("Opt");
    ASSERT_NE(opt, nullptr);
    const STKPTR call = Ref(1, "m1707-C-2900");
    // An empty result fails even though the block exists.
    EXPECT_FALSE(SaveOptionFilterResults({}, opt->blockId, "Opt", &services));
    opt->memberCount = kMaxBlockMembers;
    // Copies the first member into each remaining slot, so the block is full of valid entries and
    // still lacks the 2900 call.
    for (int i = 1; i < kMaxBlockMembers; ++i) opt->members[i] = opt->members[0];
    // A full block is not a failure: the call reports success and the member count stays at the
    // limit.
    EXPECT_TRUE(SaveOptionFilterResults({call}, opt->blockId, "Opt", &services));
    EXPECT_EQ(opt->memberCount, kMaxBlockMembers);
    EXPECT_FALSE(SaveOptionFilterResults({call}, 999, "Opt", &services)) << "a vanished block";
    // Names match without regard to case but only as a whole, so "OPT" finds the block and the
    // prefix "Op" gives -1.
    EXPECT_EQ(FindOptionFilterBlock(OptionFilterBlocks(), "OPT"), opt->blockId);
    EXPECT_EQ(FindOptionFilterBlock(OptionFilterBlocks(), "Op"), -1);
}

}  // namespace
