// The period cycle dialog: lines in the cycle's order with their checks, selected blocks moved up and down but not
// past the ends, and OK that needs two checked periods before it saves and closes.
#include "charts/cycle_order_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/cycle_order.h"
#include "testing/harness.h"
#include "tests/formula/form_input.h"

namespace {

class CycleOrderDialog : public ::testing::Test {
  protected:
    CycleOrderDialog() { LoadCycleOrder(); }  // no setting yet: the default cycle
    void TearDown() override {
        SetModalFormResponder(nullptr);
        LoadCycleOrder();
    }
    static std::vector<std::string> Captions(const TCycleOrder& d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.XPCheckListBox1->Items->Count; ++i)
            out.push_back(AnsiString(d.XPCheckListBox1->Items->Strings[i]).c_str());
        return out;
    }
    static std::string Saved() {
        return ConfigureMgr::Instance()->GetString(CFG_SETTING, "Parameter", "CycleOrder", "");
    }
    vxtest::RuntimeTree tree;
};

}  // namespace

TEST_F(CycleOrderDialog, LinesFollowTheCycleWithTheirChecksAndUnknownPeriodsAreLeftOut) {
    CycleOrderIds[9] = 99;
    TCycleOrder dialog(nullptr);
    EXPECT_EQ(dialog.Caption, AnsiString("周期循环次序"));
    const std::vector<std::string> expected = {"闪电图",  "1分钟",   "3分钟", "5分钟", "15分钟", "30分钟", "60分钟",
                                               "120分钟", "240分钟", "日线",  "周线",  "月线",   "季线",   "任意天"};
    EXPECT_EQ(Captions(dialog), expected);
    EXPECT_FALSE(dialog.XPCheckListBox1->Checked[0]);
    EXPECT_TRUE(dialog.XPCheckListBox1->Checked[1]);
    EXPECT_FALSE(dialog.XPCheckListBox1->Checked[13]);
    EXPECT_EQ(dialog.PeriodOf(7), 13);
    EXPECT_EQ(dialog.PeriodOf(13), 12);
}

TEST_F(CycleOrderDialog, SelectedBlocksMoveOneLineAndStopAtTheEnds) {
    TCycleOrder dialog(nullptr);
    TXPCheckListBox* list = dialog.XPCheckListBox1;
    dialog.Show();
    // The first line and the block of lines 3 and 4 (5分钟, 15分钟) up: the first stays, the block passes 3分钟.
    list->Selected[0] = true;
    list->Selected[3] = true;
    list->Selected[4] = true;
    list->Checked[4] = false;
    forminput::ClickOn(dialog.Button1, [&] { return list->Items->Strings[2] == AnsiString("5分钟"); });
    EXPECT_EQ(Captions(dialog)[0], std::string("闪电图"));
    EXPECT_EQ(Captions(dialog)[3], std::string("15分钟"));
    EXPECT_EQ(Captions(dialog)[4], std::string("3分钟"));
    EXPECT_TRUE(list->Selected[2]);
    EXPECT_TRUE(list->Selected[3]);
    EXPECT_FALSE(list->Selected[4]);
    EXPECT_TRUE(list->Checked[2]);
    EXPECT_FALSE(list->Checked[3]);  // the check goes with its line
    EXPECT_TRUE(list->Checked[4]);
    EXPECT_EQ(dialog.PeriodOf(3), 5);

    // The last line down changes nothing.
    for (int i = 0; i < list->Items->Count; ++i) list->Selected[i] = i == list->Items->Count - 1;
    const std::vector<std::string> before = Captions(dialog);
    forminput::ClickOn(dialog.Button2, [] { return true; });
    vxtest::Drain(dialog.Button2->Handle);
    EXPECT_EQ(Captions(dialog), before);
    // A line above the last moves down past it.
    list->Selected[list->Items->Count - 1] = false;
    list->Selected[0] = true;
    forminput::ClickOn(dialog.Button2, [&] { return list->Items->Strings[1] == AnsiString("闪电图"); });
    EXPECT_EQ(Captions(dialog)[0], std::string("1分钟"));
}

TEST_F(CycleOrderDialog, OkWithOneCheckedPeriodWarnsAndStaysOpenWithTwoItSavesAndCloses) {
    TCycleOrder dialog(nullptr);
    TXPCheckListBox* list = dialog.XPCheckListBox1;
    for (int i = 0; i < list->Items->Count; ++i) list->Checked[i] = i == 2;
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    int result = mrNone;
    SetModalFormResponder([&](TCustomForm*) {
        forminput::ClickOn(dialog.Button3, [&] { return boxes.Asked().size() == 1; });
        vxtest::Drain(dialog.Button3->Handle);
        EXPECT_EQ(dialog.ModalResult, mrNone);
        // The tables hold the copied lines though nothing was saved.
        EXPECT_TRUE(CycleOrderShown[2]);
        EXPECT_FALSE(CycleOrderShown[1]);
        EXPECT_EQ(Saved(), "");
        list->Checked[6] = true;
        forminput::ClickOn(dialog.Button3, [&] { return dialog.ModalResult == mrOk; });
        return mrNone;
    });
    result = dialog.ShowModal();
    EXPECT_EQ(result, mrOk);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, std::string(kCycleOrderTooFewText));
    EXPECT_EQ(boxes.Asked()[0].captionGbk, std::string("错误"));
    EXPECT_NE(boxes.Asked()[0].type & MB_ICONWARNING, 0u);
    EXPECT_EQ(Saved(), "0T,01,13,05,015,030,160,0120,0240,0Y,0D,0W,0M,0S,0X");
}
