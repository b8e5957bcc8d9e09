// The property dialog of a drawn object: one block for one-anchor objects, prices shown with the contract's
// decimals, and OK reading the edits and pickers back into the anchors' copies.
#include <cstring>

#include "charts/line_property_dialog.h"
#include "core/packed_date_time.h"
#include "line_fixture.h"
#include "marketdata/stkptr.h"
#include "testing/harness.h"
#include "tests/formula/form_input.h"

using namespace linetest;

TEST(LinePropertyDlg, OneAnchorObjectShowsOneBlock) {
    Pane pane;
    auto line = pane.Make(LTK_HORIZONTAL);
    line->anchors[0].time = PackedDateTime::Make(2024, 3, 12, 14, 35).Value();
    line->anchors[0].price = 123.45f;
    // The null second argument stands in place of a name entry, so the dialog has to fall back on
    // its own number of decimals. The fourth argument is the drawn object whose one anchor fills
    // the first block.
    TLinePropertyDlg dialog(0, nullptr, nullptr, line.get());
    EXPECT_EQ(dialog.Caption, AnsiString("自画线属性"));
    EXPECT_EQ(dialog.Height, 158);
    EXPECT_EQ(dialog.pointCount, 1);
    EXPECT_FALSE(dialog.Edit2->Visible);
    EXPECT_FALSE(dialog.Label4->Visible);
    EXPECT_EQ(dialog.XPButton2->Top, 92);
    // Without a name entry prices show 4 decimals.
    EXPECT_EQ(dialog.Edit1->Text, AnsiString("123.4500"));
    WORD year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(dialog.DateTimePicker1->Date, year, month, day);
    DecodeTime(dialog.DateTimePicker2->Time, hour, minute, second, msec);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(day, 12);
    EXPECT_EQ(hour, 14);
    EXPECT_EQ(minute, 35);
}

TEST(LinePropertyDlg, TwoAnchorsWithTheContractsDecimalsAndOkReadsTheEdits) {
    Pane pane;
    auto line = pane.Make(LTK_DOT_DOT);
    line->anchors[0].time = PackedDateTime::Make(2024, 3, 12, 9, 0).Value();
    line->anchors[0].price = 3500;
    line->anchors[1].time = PackedDateTime::Make(2024, 3, 14, 10, 30).Value();
    line->anchors[1].price = 3612.5f;
    line->color = 0x00FF00;
    // Value-initialised, so decimals is the only field that is not zero; with 1 decimal the price
    // 3500 must read "3500.0" rather than "3500.0000".
    NAMEITEM contract{};
    contract.decimals = 1;
    TLinePropertyDlg dialog(0, &contract, nullptr, line.get());
    EXPECT_EQ(dialog.pointCount, 2);
    EXPECT_TRUE(dialog.Edit2->Visible);
    EXPECT_EQ(dialog.Edit1->Text, AnsiString("3500.0"));
    EXPECT_EQ(dialog.Edit2->Text, AnsiString("3612.5"));
    EXPECT_EQ(dialog.color, 0x00FF00u);
    // Typing into the edits changes nothing in points yet; the texts are read only when OK is
    // clicked inside ShowModal below.
    dialog.Edit1->Text = "3520.5";
    // Text that is no number must neither block OK nor keep the old 3612.5: the second price is
    // expected to come back as 0.
    dialog.Edit2->Text = "not a price";
    // The responder acts as the user while ShowModal runs. It returns mrNone, so the mrOk expected
    // from ShowModal can only come from the click on the button.
    SetModalFormResponder([&](TCustomForm*) {
        forminput::ClickOn(dialog.XPButton2, [&] { return dialog.ModalResult == mrOk; });
        return mrNone;
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    // The lambda holds references to this test's locals, so it is removed before they go out of
    // scope.
    SetModalFormResponder(nullptr);
    EXPECT_FLOAT_EQ(dialog.points[0].price, 3520.5f);
    EXPECT_FLOAT_EQ(dialog.points[1].price, 0);
    // The pickers were not touched, so each time must survive the trip from packed value to
    // pickers and back unchanged.
    EXPECT_EQ(dialog.points[0].time, line->anchors[0].time);
    EXPECT_EQ(dialog.points[1].time, line->anchors[1].time);
}

TEST(LinePropertyDlg, TheColourButtonTakesTheChosenColourWithoutItsTopByteAndACancelKeepsIt) {
    Pane pane;
    auto line = pane.Make(LTK_DDLINE);
    line->color = 0x00FF00;
    TLinePropertyDlg dialog(0, nullptr, nullptr, line.get());
    vxtest::CommonDialogs dialogs;
    // Answers are used in order: the first colour dialog picks, the second cancels. The picked
    // value carries 0x7F in its top byte, and only the lower three bytes, 0x123456, may reach
    // dialog.color.
    dialogs.PickColor(0x7F123456).Cancel();
    SetModalFormResponder([&](TCustomForm*) {
        // Asked() counts up over the whole test, so the first click waits for a size of 1 and the
        // second for 2.
        forminput::ClickOn(dialog.XPButton1, [&] { return dialogs.Asked().size() == 1; });
        EXPECT_EQ(dialog.color, 0x123456u);
        forminput::ClickOn(dialog.XPButton1, [&] { return dialogs.Asked().size() == 2; });
        EXPECT_EQ(dialog.color, 0x123456u);
        forminput::ClickOn(dialog.XPButton3, [&] { return dialog.ModalResult == mrCancel; });
        return mrNone;
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    SetModalFormResponder(nullptr);
    EXPECT_EQ(dialogs.Asked()[0].kind, VxCommonDialogKind::Color);
    // The object itself takes the colour only when the chart applies the dialog.
    EXPECT_EQ(line->color, 0x00FF00u);
}
