// The stop dialog's working copy: unpriced rows by unit, in-place edits checked against the last price, price steps,
// the save into the key's shared list and file, and trades on the key while the dialog is open.
#include "trading/stop_dialog_list.h"

#include <gtest/gtest.h>

#include "tests/trading/stop_dialog_fixture.h"

namespace {

using namespace stopdialogtest;

// The key holds 3 + 2 = 5 long lots without a stop. Cut by a default of 2 they become 2, 2 and 1,
// the last row taking what is left.
TEST_F(StopDialog, UncoveredVolumeBecomesRowsOfTheChosenUnit) {
    struct Case {
        StopRowUnit unit;
        int defaultVolume;
        const char* rows;
    };
    const std::vector<Case> cases = {
        {StopRowUnit::Automatic, 2, "5,,,,永久;"},
        {StopRowUnit::OneLot, 2, "1,,,,永久;1,,,,永久;1,,,,永久;1,,,,永久;1,,,,永久;"},
        {StopRowUnit::DefaultVolume, 2, "2,,,,永久;2,,,,永久;1,,,,永久;"},
        // A default of no lots takes the uncovered volume; a negative one the rest at once, never looping.
        {StopRowUnit::DefaultVolume, 0, "5,,,,永久;"},
        {StopRowUnit::DefaultVolume, -3, "5,,,,永久;"},
    };
    for (const Case& c : cases) {
        area_.Stores().positions.SetCount(0);
        Add('2', 3);
        // A line of another kind counts towards the same key. The four short lots below do not, or
        // the rows would add up to 9.
        Add('2', 2, 2);
        Add('3', 4);
        StopDialogList list(area_, At(0), 1, c.defaultVolume);
        list.Unit = c.unit;
        list.Rebuild(true);
        EXPECT_EQ(Rows(list), c.rows) << int(c.unit) << " " << c.defaultVolume;
    }
}

// Only the three lots without a price are cut anew. The row of 2 at 2900 stays whole although the
// new unit is one lot.
TEST_F(StopDialog, ChangingTheUnitKeepsPricedRowsAndCutsTheRest) {
    InvestorPosition_Lite& p = Add('2', 5);
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, p, 2, 2900, 0, 0, 0, 0));
    StopDialogList list(area_, p, 1, 0);
    list.Rebuild(true);
    EXPECT_EQ(Rows(list), "2,2900,,,永久;3,,,,永久;");
    // The rows are cut to the new unit by the Rebuild that follows.
    list.Unit = StopRowUnit::OneLot;
    list.Rebuild(true);
    EXPECT_EQ(Rows(list), "2,2900,,,永久;1,,,,永久;1,,,,永久;1,,,,永久;");
}

TEST_F(StopDialog, AVolumeEditKeepsItsRowAndMakesTheRestUnpriced) {
    InvestorPosition_Lite& p = Add('2', 5);
    StopDialogList list(area_, p, 1, 0);
    list.Rebuild(true);
    // The row shrinks from 5 to 2 and the other 3 lots come back as a row of their own, so the
    // volumes still add up to the position.
    list.CommitVolume(0, "2");
    EXPECT_EQ(Rows(list), "2,,,,永久;3,,,,永久;");
    // A priced row may take what the unpriced rows hold.
    EXPECT_EQ(list.CommitPrice(StopField::Stop, 0, "2950"), kNoticeNone);
    // The priced row may grow to its own 2 plus the 3 unpriced lots. The unpriced row has only its
    // own 3.
    EXPECT_EQ(list.VolumeMax(0), 5);
    EXPECT_EQ(list.VolumeMax(1), 3);
    // Typed above its maximum it is taken: no unpriced row is left.
    list.CommitVolume(0, "7");
    EXPECT_EQ(Rows(list), "7,2950,,,永久;");
    // A volume of 0 removes the row along with its price, and all five lots are unpriced again.
    list.CommitVolume(0, "0");
    EXPECT_EQ(Rows(list), "5,,,,永久;");
}

// A long's stop must lie below the last price and its take-profit above; a short's are the other
// way round. A price equal to the last is refused, and a refused edit leaves the row as it was.
// With no last price a stop of 3100 is taken unchecked, but a trailing step is refused.
TEST_F(StopDialog, PricesAreCheckedAgainstTheLast) {
    struct Case {
        char direction;
        StopField field;
        const char* text;
        double last;
        int notice;
        const char* rows;
    };
    const std::vector<Case> cases = {
        {'2', StopField::Stop, "3000", 3000, kNoticeLongStopAtLast, "1,,,,永久;"},
        {'2', StopField::Stop, "2999", 3000, kNoticeNone, "1,2999,,,永久;"},
        {'3', StopField::Stop, "3000", 3000, kNoticeShortStopAtLast, "1,,,,永久;"},
        {'3', StopField::Stop, "3001", 3000, kNoticeNone, "1,3001,,,永久;"},
        {'2', StopField::Profit, "3000", 3000, kNoticeLongProfitAtLast, "1,,,,永久;"},
        {'3', StopField::Profit, "3000", 3000, kNoticeShortProfitAtLast, "1,,,,永久;"},
        {'3', StopField::Profit, "2990", 3000, kNoticeNone, "1,,,2990,永久;"},
        {'2', StopField::Stop, "3100", 0, kNoticeNone, "1,3100,,,永久;"},
        {'2', StopField::Trail, "5", 0, kNoticeTrailWithoutLast, "1,,,,永久;"},
        // A trailing step without a stop-loss is kept but not shown.
        {'2', StopField::Trail, "5", 3000, kNoticeNone, "1,,,,永久;"},
    };
    for (const Case& c : cases) {
        area_.Stores().positions.SetCount(0);
        // Set before the edit, because CommitPrice compares with the last price of that moment.
        SetLast(c.last);
        StopDialogList list(area_, Add(c.direction, 1), 1, 0);
        list.Rebuild(true);
        EXPECT_EQ(list.CommitPrice(c.field, 0, c.text), c.notice) << c.direction << c.text;
        EXPECT_EQ(Rows(list), c.rows) << c.direction << c.text;
    }
    SetLast(3000);
    StopDialogList list(area_, At(0), 1, 0);
    list.Rebuild(true);
    list.CommitPrice(StopField::Stop, 0, "2990");
    list.CommitPrice(StopField::Trail, 0, "5");
    // The trailing stop starts to follow from the last price, 3000, not from the stop at 2990.
    EXPECT_EQ(list.Node(0)->reference, 3000);
    list.CommitExpiry(0, true);
    // An expiry for the day is kept as the date itself and shown as 当日 in place of 永久.
    EXPECT_EQ(list.Node(0)->expiry, 20240312);
    EXPECT_EQ(Rows(list), "1,2990,5,,当日;");
}

// An empty price field steps to the last price first, and a filled one by one tick. A price off
// the grid goes to the next grid price, 2999.6 up to 3000 and not 3000.6. A trailing step counts
// from 0 and does not go below it.
TEST_F(StopDialog, StepsLandOnTheTickGrid) {
    StopDialogList list(area_, Add('2', 1), 1, 0);
    struct Case {
        StopField field;
        const char* text;
        bool up;
        const char* result;
    };
    const std::vector<Case> cases = {
        {StopField::Stop, "", true, "3000"},    {StopField::Stop, "3000", true, "3001"},
        {StopField::Profit, "", false, "3000"}, {StopField::Stop, "2999.6", true, "3000"},
        {StopField::Trail, "", true, "1"},      {StopField::Trail, "0", false, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(list.Step(c.field, c.text, c.up), c.result) << c.text << c.up;
    // With a tick of 0 there is no grid to step on, so the text comes back unchanged.
    StopDialogList noTick(area_, At(0), 0, 0);
    EXPECT_EQ(noTick.Step(StopField::Stop, "2990", true), "2990");
    // Without a last price an empty field has nothing to start from but 0, and one tick up gives
    // 1.
    SetLast(0);
    EXPECT_EQ(list.Step(StopField::Stop, "", true), "1");
}

// CheckForSave has to come before Save: it tests the nodes again at the current last price and
// also tidies them.
TEST_F(StopDialog, ASaveChecksEveryNodeThenReplacesTheSharedListAndFile) {
    InvestorPosition_Lite& a = Add('2', 3, 1);
    Add('2', 2, 2);
    StopDialogList list(area_, a, 1, 0);
    list.Rebuild(true);
    list.CommitVolume(0, "2");
    SetLast(0);
    list.CommitPrice(StopField::Profit, 0, "2990");  // taken while there is no last price
    SetLast(3000);
    // The take-profit of 2990 was accepted without a last price, but at 3000 it is no longer above
    // the last, so the save is refused.
    EXPECT_EQ(list.CheckForSave(),
              "止损止盈设置有误：\n\n止损价必须低于该商品的最新价，止盈价必须高于该商品的最新价。  ");
    EXPECT_EQ(At(0).stopList, nullptr) << "nothing reaches the position before a good save";
    list.CommitPrice(StopField::Profit, 0, "3050");
    list.CommitPrice(StopField::Trail, 0, "4");  // no stop-loss: cleared at save
    EXPECT_EQ(list.CheckForSave(), "");
    EXPECT_EQ(list.Node(0)->trail, 0);
    ASSERT_TRUE(list.Save());
    ASSERT_NE(At(0).stopList, nullptr);
    // Both lines of the key point to one list. Its volume is 2 of the 5 lots held, since unpriced
    // rows are not saved.
    EXPECT_EQ(At(0).stopList, At(1).stopList);
    EXPECT_EQ(At(0).stopList->TotalVolume(), 2);
    EXPECT_EQ(At(0).stopList->Head()->profit, 3050);
    // After the save the working copy holds no nodes; they are found in the shared list.
    EXPECT_EQ(list.Working().Head(), nullptr);
    const std::string file = market_->Tree().ReadFile("VexaUser/8001/stoporder/cu240521.sto");
    // The file has 8 bytes ahead of the nodes and 56 for the single node.
    EXPECT_EQ(file.size(), 8u + 56u);
    // Comes last, as reading the log closes it.
    EXPECT_EQ(Logged3009(), "1|;");
}

// An emptied list is still saved: the position keeps its list object without nodes, and the file
// shrinks to its first 8 bytes instead of going away.
TEST_F(StopDialog, DeletingAllThenSavingLeavesTheListEmpty) {
    InvestorPosition_Lite& p = Add('3', 4);
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, p, 4, 3100, 0, 0, 0, 0));
    StopDialogList list(area_, p, 1, 0);
    list.Rebuild(true);
    list.DeleteAll();
    EXPECT_EQ(Rows(list), "4,,,,永久;");
    EXPECT_EQ(At(0).stopList->TotalVolume(), 4) << "the copy only, until saved";
    EXPECT_EQ(list.CheckForSave(), "");
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(At(0).stopList->Head(), nullptr);
    EXPECT_EQ(market_->Tree().ReadFile("VexaUser/8001/stoporder/cu240531.sto").size(), 8u);
}

// Each step changes the stored line first and then tells the list, which compares the new volume
// with its copy. The steps build on each other, so their order matters.
TEST_F(StopDialog, TradesOnTheKeyChangeTheCopy) {
    InvestorPosition_Lite& p = Add('2', 5);
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, p, 3, 2900, 0, 0, 0, 0));
    StopDialogList list(area_, p, 1, 0);
    list.Rebuild(true);
    EXPECT_EQ(Rows(list), "3,2900,,,永久;2,,,,永久;");

    InvestorPosition_Lite other = p;
    // The direction is part of the key, so a change of a short line leaves this long key's dialog
    // alone.
    other.direction = '3';
    EXPECT_EQ(list.OnPositionChanged(other, nullptr), StopKeyChange::OtherKey);

    At(0).volume = 4;  // one closed: the unpriced rows shrink, the stop keeps its volume
    EXPECT_EQ(list.OnPositionChanged(At(0), nullptr), StopKeyChange::Rebuilt);
    EXPECT_EQ(Rows(list), "3,2900,,,永久;1,,,,永久;");

    At(0).volume = 2;  // a close below the priced volume trims the stop
    EXPECT_EQ(list.OnPositionChanged(At(0), nullptr), StopKeyChange::RebuiltTrimmed);
    EXPECT_EQ(Rows(list), "2,2900,,,永久;");

    At(0).volume = 3;  // an opening trade with its automatic stop
    StopOrder added;
    added.volume = 1;
    added.stop = 2950;
    // The added stop goes in front and takes one lot of the three; the older stop keeps its 2, so
    // no unpriced row appears.
    EXPECT_EQ(list.OnPositionChanged(At(0), &added), StopKeyChange::StopAdded);
    EXPECT_EQ(Rows(list), "1,2950,,,永久;2,2900,,,永久;");

    At(0).volume = 4;
    // A volume that grows with no stop passed along is reported as VolumeChanged, where the
    // shrinking one above gave Rebuilt.
    EXPECT_EQ(list.OnPositionChanged(At(0), nullptr), StopKeyChange::VolumeChanged);

    At(0).volume = 0;  // the last unit closed
    EXPECT_EQ(list.OnPositionChanged(At(0), nullptr), StopKeyChange::Close);
    EXPECT_EQ(list.Line(), nullptr);
    EXPECT_FALSE(list.Save()) << "a key no longer held is never written";
}

// The flag leaves out the kind, 投机, from the title; without it the title names both direction and
// kind.
TEST_F(StopDialog, TitleAndLogNameTheKey) {
    StopDialogList list(area_, Add('3', 1), 1, 0);
    EXPECT_EQ(list.Title(true), "为 cu2405 （卖出）设置止损止盈。");
    EXPECT_EQ(list.Title(false), "为 cu2405 （卖出,投机）设置止损止盈。");
    EXPECT_EQ(StopDialogLogText('3', list.Key()), "3|手动修改|cu2405|3|1");
}

}  // namespace
