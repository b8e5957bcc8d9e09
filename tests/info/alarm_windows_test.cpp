/*
 * Drives the alarm windows as a user would, with real clicks and typing sent to their controls,
 * and checks grids, message boxes, stored items and the messages posted to the frame. The fixture
 * joins one alarm engine and one set of windows to the market table, clock and frame it inherits.
 * Items go straight into the engine, a quote written by hand makes them fire, and the grids are
 * then read back as text. Dialogs are modal, so their answers must be in place before the click
 * that opens them. One test stands apart and checks a drawn glyph pixel by pixel.
 */
#include "info/alarm_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util_globals.h"
#include "info/alarm_file.h"
#include "info/alarm_list_form.h"
#include "info/alarm_modify.h"
#include "info/alarm_window.h"
#include "tests/info/alarm_fixture.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/memory_surface.h"
#include "testing/harness.h"
#include "vcl/toolbar.h"
#include "win32/layer.h"

using vxtest::kUnset;

namespace {

class AlarmForms : public vxtest::AlarmTable {
  protected:
    // frame and clock are members of the base class, so they exist before alarm takes their
    // addresses and outlive both alarm and windows. windows is declared after alarm because it is
    // built from it.
    AlarmForms() : alarm(&frame, &clock), windows(alarm, frame) {}
    // The responder set by AnswerEdit captures this fixture, so it must not stay installed after
    // the fixture is gone.
    ~AlarmForms() override { SetModalFormResponder(nullptr); }

    // A negative index from AddItem counts as a refusal. The ASSERT leaves only this helper, so a
    // test goes on after a failed add.
    void Add(const STKPTR& p, std::vector<float> limits) {
        AlarmData item = Item(p, limits);
        ASSERT_GE(alarm.AddItem(item), 0);
    }
    // Prices are stored times 1000, so last = 7000 means 7.00. The quote must be written before
    // the check, which then runs on the test's own thread.
    void Fire(const STKPTR& p, int32_t last) {
        Quote(p).last = last;
        alarm.CheckQuote(p, &Quote(p));
    }
    TAlartfm* List() {
        windows.ShowList();
        TAlartfm* list = windows.ListForm();
        EXPECT_TRUE(vxtest::PumpUntil([&] { return list->HandleAllocated() && list->Visible; }));
        return list;
    }
    // A click on a tool button of the list window, where the user sees it.
    void ClickTool(TAlartfm* list, TToolButton* button) {
        // A tool button has no window of its own, so the click goes to the toolbar at the button's
        // centre, in toolbar coordinates. Draining handles the click, and any dialog it opens,
        // before the helper returns.
        vxtest::Click(list->ToolBar1->Handle, button->Left + button->Width / 2, button->Top + button->Height / 2);
        vxtest::Drain(list->ToolBar1->Handle);
    }
    void ClickRow(TStringGrid* grid, int row) {
        const TRect r = grid->CellRect(0, row);
        vxtest::Click(grid->Handle, r.left + 5, (r.top + r.bottom) / 2);
        // Later steps act on the selected row, so wait until the click has really moved the
        // selection.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return grid->Row == row; }));
    }
    static void ClickButton(TWinControl* button) {
        vxtest::Click(button->Handle, button->Width / 2, button->Height / 2);
        vxtest::Drain(button->Handle);
    }
    static std::vector<std::string> Row(TStringGrid* grid, int row) {
        std::vector<std::string> cells;
        // Cells is indexed by column first, then row.
        for (int c = 0; c < grid->ColCount; ++c) cells.push_back(AnsiString(grid->Cells[c][row]).c_str());
        return cells;
    }
    // The edit dialog answered as typed: each threshold's box ticked and its text typed, then OK (or Cancel).
    void AnswerEdit(std::vector<std::pair<int, std::string>> typed, bool ok, TModalResult* seen = nullptr) {
        // typed, ok and seen are captured by value, since the responder runs long after this call
        // has returned. The variable seen points to must still be alive then. The responder stays
        // installed until another replaces it.
        SetModalFormResponder([=, this](TCustomForm* form) {
            auto* dialog = dynamic_cast<TModifyAlert*>(form);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return mrCancel;
            // Both flags are copied while the dialog is up, because the tests can look only after
            // it has closed and they are back to 0.
            heldHotKeys = HotKeysBlocked;
            heldModal = ModalDialogActive;
            dialogCaption = AnsiString(dialog->Label5->Caption).c_str();
            // Boxes and edits share one order with the item's limits: upper price, lower price,
            // current volume, total volume, amount. A typed pair {3, "200"} therefore ticks
            // CheckBox4 and fills Edit_Vol.
            TXPCheckBox* boxes[] = {dialog->CheckBox1, dialog->CheckBox2, dialog->CheckBox3, dialog->CheckBox4,
                                    dialog->CheckBox5};
            TXPPriceEdit* edits[] = {dialog->Edit_Up, dialog->Edit_Low, dialog->Edit_CurVol, dialog->Edit_Vol,
                                     dialog->Edit_Amount};
            for (const auto& [row, text] : typed) {
                // A click on a box already ticked would clear it, so only an unticked one is
                // clicked. Its edit must be enabled before it can take the text.
                if (!boxes[row]->Checked) {
                    ClickButton(boxes[row]);
                    EXPECT_TRUE(vxtest::PumpUntil([&] { return edits[row]->Enabled; }));
                }
                vxtest::TypeInto(edits[row], text);
            }
            ClickButton(ok ? static_cast<TWinControl*>(dialog->Button1) : dialog->Button2);
            // Read after the button's handler has run: mrNone here means that OK was refused. The
            // mrCancel returned below is the same in every case and tells nothing about the
            // outcome.
            if (seen) *seen = dialog->ModalResult;
            return mrCancel;
        });
    }

    TAlarm alarm;
    AlarmWindows windows;
    // -1 is neither state of the flags, so a dialog that never opened can't pass for one that was
    // seen.
    int heldHotKeys = -1, heldModal = -1;
    std::string dialogCaption;
};

TEST_F(AlarmForms, TheListShowsEveryItemWithItsFiguresAndAnEmptyListOneBlankRow) {
    TAlartfm* list = List();
    // One heading row and one blank row, even with no items.
    ASSERT_EQ(list->BaseGrid->RowCount, 2);
    EXPECT_EQ(Row(list->BaseGrid, 0), (std::vector<std::string>{"代码", "名称", "价格上限", "价格下限", "现手上限",
                                                                "成交量上限", "持仓（金额）上限", "状态"}));
    EXPECT_EQ(Row(list->BaseGrid, 1), std::vector<std::string>(8, ""));
    // The layout is measured in widths of one Chinese character in the grid's font. At 16 pixels
    // the window would be 33 * 16 + 118 = 646 wide and column 6 would be 8 * 16 + 10 = 138.
    const int w = AlarmTextSize(list->BaseGrid->Font, "商").cx;
    ASSERT_GT(w, 0);
    EXPECT_EQ(list->Width, 33 * w + 118);
    EXPECT_EQ(list->BaseGrid->ColWidths[6], 8 * w + 10);

    const STKPTR cu = Ref(0, "cu1705"), stock = Ref(1, "600000");
    Add(cu, {10.5f, kUnset, 5, 1000, 20000});
    Add(stock, {kUnset, 8});
    // 7.00 is under the stock's lower limit of 8, so this item fires while the copper one stays
    // armed.
    Fire(stock, 7000);
    ASSERT_EQ(list->BaseGrid->RowCount, 3) << "the shown list follows a trigger";
    // Prices show two decimals, volumes none, and an unset limit an empty cell. The state cell
    // differs only in its blanks: one space for an armed item, two for a fired one.
    EXPECT_EQ(Row(list->BaseGrid, 1),
              (std::vector<std::string>{"cu1705", "沪铜1705", "10.50", "", "5", "1000", "20000", " "}));
    EXPECT_EQ(Row(list->BaseGrid, 2), (std::vector<std::string>{"600000", "浦发银行", "", "8.00", "", "", "", "  "}));
}

TEST_F(AlarmForms, AddingPicksAContractTakesTheTypedLimitAndRenewsTheSubscription) {
    const STKPTR cu = Ref(0, "cu1709");
    frame.pick = &cu;
    TAlartfm* list = List();
    AnswerEdit({{0, "10.5"}, {3, "200"}}, true);
    ClickTool(list, list->BAdd);
    ASSERT_EQ(alarm.Count(), 1);
    EXPECT_EQ(dialogCaption, "沪铜1709(cu1709)");
    EXPECT_EQ(heldHotKeys, 1);
    EXPECT_EQ(heldModal, 1);
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
    EXPECT_FLOAT_EQ(alarm.Item(0).limits[kLimitPriceUp], 10.5f);
    EXPECT_FLOAT_EQ(alarm.Item(0).limits[kLimitTotalVolume], 200);
    EXPECT_FALSE(IsAlarmLimitSet(alarm.Item(0).limits[kLimitPriceDown]));
    EXPECT_EQ(Row(list->BaseGrid, 1)[0], "cu1709");
    // Posted empties the record as it reads, so this covers everything up to here and expects
    // exactly one message.
    EXPECT_EQ(frame.Posted(), std::vector<UINT>{WM_UPDATE_SUBSCRIPTION});

    // A full list refuses before the picker is even shown.
    while (alarm.Count() < kMaxAlarmItems) Add(cu, {1});
    // With no contract to pick, the picker returns false and would end the add without a word. The
    // error box can then only come from a check made before it.
    frame.pick = nullptr;
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    ClickTool(list, list->BAdd);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "报警项目个数已达到上限，无法添加。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    EXPECT_EQ(alarm.Count(), kMaxAlarmItems);
}

TEST_F(AlarmForms, TheEditDialogRefusesNothingSetAndAWordAndStaysOpen) {
    const STKPTR cu = Ref(0, "cu1709");
    frame.pick = &cu;
    TAlartfm* list = List();
    struct Case {
        std::vector<std::pair<int, std::string>> typed;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{{}, "必须设定至少一项报警条件。  "},
                                           {{{1, "-"}}, "“-”不是有效的数值。  "},
                                           {{{2, "."}}, "“.”不是有效的数值。  "}}) {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        // -7 is a value the test can tell from mrNone, so the check below fails if the dialog was
        // never answered.
        TModalResult seen = -7;
        AnswerEdit(c.typed, true, &seen);
        ClickTool(list, list->BAdd);
        EXPECT_EQ(seen, mrNone) << c.message << ": the dialog stays open";
        ASSERT_EQ(boxes.Count(), 1u) << c.message;
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.message);
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        EXPECT_EQ(alarm.Count(), 0);
    }
}

// Calls the parser directly, without a dialog. Only the upper price has text; the other four stay
// empty, so a blank text there means nothing is set at all. Blanks around a number are allowed, 0
// is a real limit, and "12abc" is refused, not cut to 12.
TEST_F(AlarmForms, ThresholdTextsCountOnlyAsWholeNumbers) {
    struct Case {
        std::string text;
        AlarmEditCheck check;
        float value;
    };
    for (const Case& c : std::vector<Case>{{"10.5", AlarmEditCheck::Accepted, 10.5f},
                                           {"  -3 ", AlarmEditCheck::Accepted, -3},
                                           {"0", AlarmEditCheck::Accepted, 0},
                                           {"abc", AlarmEditCheck::NotANumber, 0},
                                           {"12abc", AlarmEditCheck::NotANumber, 0},
                                           {"   ", AlarmEditCheck::NothingSet, 0}}) {
        AnsiString texts[kLimitCount];
        texts[kLimitPriceUp] = c.text.c_str();
        AlarmData record = NewAlarmItem(Ref(0, "cu1705"));
        AnsiString bad;
        EXPECT_EQ(ReadAlarmThresholds(texts, record, bad), c.check) << c.text;
        if (c.check == AlarmEditCheck::Accepted) {
            EXPECT_FLOAT_EQ(record.limits[kLimitPriceUp], c.value) << c.text;
        }
        if (c.check == AlarmEditCheck::NotANumber) {
            // The rejected text comes back unchanged, ready to be quoted in the error message.
            EXPECT_EQ(std::string(bad.c_str()), c.text);
        }
    }
}

TEST_F(AlarmForms, ModifyMovesTheItemLastCancelKeepsItFiredOkArmsIt) {
    const STKPTR a = Ref(0, "cu1705"), b = Ref(0, "cu1709"), c = Ref(0, "au1706");
    Add(a, {10});
    Add(b, {10});
    Add(c, {10});
    Fire(a, 20000);
    // Throws away what the trigger posted, so that the last check of this test sees only the
    // edits.
    frame.Posted();
    TAlartfm* list = List();

    AnswerEdit({}, false);
    ClickRow(list->BaseGrid, 1);
    vxtest::DoubleClick(list->BaseGrid->Handle, 5, list->BaseGrid->CellRect(0, 1).top + 5);
    // The order a, b, c becomes b, c, a. Grid row r shows item r - 1, so the moved item is found
    // in row 3.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return alarm.Item(2).contract == a; }));
    EXPECT_NE(alarm.Item(2).flags, 0u) << "Cancel keeps it fired";
    EXPECT_EQ(alarm.Item(0).contract, b);
    EXPECT_EQ(Row(list->BaseGrid, 3)[0], "cu1705");
    EXPECT_EQ(Row(list->BaseGrid, 3)[7], "  ");

    AnswerEdit({{0, "30"}}, true);
    ClickRow(list->BaseGrid, 3);
    ClickTool(list, list->BModify);
    EXPECT_EQ(list->BaseGrid->Row, 3) << "the edited item's new row is selected";
    EXPECT_EQ(alarm.Item(2).contract, a);
    EXPECT_EQ(alarm.Item(2).flags, 0u) << "OK arms it again";
    // Arming clears both the flags and the trigger time; a year of 0 stands for no trigger.
    EXPECT_EQ(alarm.Item(2).triggerTime.wYear, 0);
    EXPECT_FLOAT_EQ(alarm.Item(2).limits[kLimitPriceUp], 30);
    EXPECT_EQ(Row(list->BaseGrid, 3)[7], " ");
    EXPECT_TRUE(frame.Posted().empty()) << "an edit posts no subscription update";
}

TEST_F(AlarmForms, DeleteAndClearAskFirstAndRenewTheSubscription) {
    const STKPTR a = Ref(0, "cu1705"), b = Ref(1, "600000");
    Add(a, {10});
    Add(b, {10});
    TAlartfm* list = List();
    vxtest::MessageBoxes boxes;
    // The answers are used in order: No then Yes for the single delete, No then Yes for clearing
    // the list.
    boxes.Answer(IDNO).Answer(IDYES).Answer(IDNO).Answer(IDYES);
    ClickRow(list->BaseGrid, 2);
    ClickTool(list, list->BEraise);
    EXPECT_EQ(alarm.Count(), 2);
    // Row 2 is still selected after the No, so the same item is asked about again without a new
    // click on it.
    ClickTool(list, list->BEraise);
    ASSERT_EQ(alarm.Count(), 1);
    EXPECT_EQ(alarm.Item(0).contract, a);
    EXPECT_EQ(frame.Posted(), std::vector<UINT>{WM_UPDATE_SUBSCRIPTION});
    ClickTool(list, list->BRemoveAll);
    EXPECT_EQ(alarm.Count(), 1);
    ClickTool(list, list->BRemoveAll);
    EXPECT_EQ(alarm.Count(), 0);
    EXPECT_EQ(frame.Posted(), std::vector<UINT>{WM_UPDATE_SUBSCRIPTION});
    ASSERT_EQ(boxes.Count(), 4u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "删除 浦发银行 ？  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "确认");
    EXPECT_EQ(boxes.Asked()[2].textGbk, "删除全部项目？  ");
    ClickTool(list, list->BRemoveAll);
    EXPECT_EQ(boxes.Count(), 4u) << "an empty list asks nothing";
}

TEST_F(AlarmForms, TheTriggeredWindowListsFiredItemsLastAddedFirstWithTheirReason) {
    vxtest::ScopedTz tz("Asia/Shanghai");
    VxSetClockOverride(int64_t(1718000000) * 1000);  // 2024-06-10 14:13:20 in Shanghai
    const STKPTR a = Ref(0, "cu1705"), b = Ref(0, "cu1709"), c = Ref(1, "600000");
    Add(a, {10, kUnset, 1});
    Add(b, {10});
    Add(c, {kUnset, 10});
    // 12.345 is above the upper limit of 10 and is shown rounded as 12.35.
    Fire(a, 12345);
    Fire(c, 9000);
    // The clock is released before the window is filled, so the times in the grid must have been
    // stored when the items fired.
    VxSetClockOverride(std::nullopt);
    windows.AlarmFired();
    TAlarmWin* win = windows.TriggeredForm();
    ASSERT_NE(win, nullptr);
    // The heading and two fired items; b is still armed and is left out.
    ASSERT_EQ(win->AlarmGrid->RowCount, 3);
    EXPECT_EQ(Row(win->AlarmGrid, 0), (std::vector<std::string>{"商品名称", "报警时间", "当前价格", "报警原因"}));
    EXPECT_EQ(Row(win->AlarmGrid, 1),
              (std::vector<std::string>{"浦发银行", "2024-06-10 14:13", "9.00", "低于价格下限"}));
    EXPECT_EQ(Row(win->AlarmGrid, 2),
              (std::vector<std::string>{"沪铜1705", "2024-06-10 14:13", "12.35", "超过价格上限"}));
    // RowContracts has no entry for the heading: entry 0 belongs to grid row 1.
    EXPECT_EQ(win->RowContracts, (std::vector<STKPTR>{c, a}));

    // Shown, the window is refreshed by the next trigger and nothing is posted for it.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return win->Visible; }));
    frame.Posted();
    // Items are walked from the last to the first, giving c, b, a, so b lands in row 2 although it
    // fired last.
    Fire(b, 11000);
    EXPECT_EQ(win->AlarmGrid->RowCount, 4);
    EXPECT_EQ(Row(win->AlarmGrid, 2)[0], "沪铜1709") << "list order from the last item, not trigger order";
    EXPECT_EQ(frame.Posted(), std::vector<UINT>{WM_UPDATE_SUBSCRIPTION});
}

TEST_F(AlarmForms, TheTrendIsOpenedOnlyWithoutAModalDialogAndStopEmptiesTheSounds) {
    const STKPTR a = Ref(0, "cu1705");
    Add(a, {10});
    Fire(a, 20000);
    windows.ShowTriggered();
    TAlarmWin* win = windows.TriggeredForm();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return win->HandleAllocated() && win->Visible; }));
    ClickRow(win->AlarmGrid, 1);

    // Activated while a dialog of the alarms is up, the window offers no trend; a click finds it inert anyway.
    ModalDialogActive = 1;
    // Hiding and showing again makes the window look at ModalDialogActive anew and set its button
    // to match.
    win->Hide();
    windows.ShowTriggered();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !win->XPButton1->Enabled; }));
    // Enabled by force so that the click reaches the handler, which must refuse by itself while
    // the flag is set.
    win->XPButton1->Enabled = true;
    ClickButton(win->XPButton1);
    EXPECT_TRUE(frame.trends.empty());
    EXPECT_TRUE(win->Visible);
    ModalDialogActive = 0;
    win->Hide();
    windows.ShowTriggered();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return win->XPButton1->Enabled; }));
    ClickButton(win->XPButton1);
    EXPECT_EQ(frame.trends, std::vector<STKPTR>{a});
    EXPECT_FALSE(win->Visible);

    {
        // The inner block gives the lock back before the window and its stop button run, as code
        // there that takes it would wait forever on this same thread.
        std::lock_guard hold(alarm.Sounds().lock);
        alarm.Sounds().Queue("BEP");
    }
    windows.ShowTriggered();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return win->Visible; }));
    ClickButton(win->XPButton4);
    std::lock_guard hold(alarm.Sounds().lock);
    // Requests may stay in the pool after a stop; what counts is that nothing refers to them and
    // that each queue's first slot is empty.
    for (const SoundRequest& r : alarm.Sounds().pool) EXPECT_LE(r.refs, 0);
    for (const auto& queue : alarm.Sounds().queues) EXPECT_EQ(queue[0], nullptr);
}

TEST(AlarmPlayGlyph, ATriangleWithItsTipAtSixteenElevenAndTwoDots) {
    vxtest::MemorySurface surface(24, 24);
    DrawAlarmPlayGlyph(surface.dc, 0, 0);
    // The last black column of rows 7 to 15, counted inclusively. Row 7 runs from x = 6 to 9, and
    // row 11, at index 4, reaches the tip at 16.
    const int ends[] = {9, 11, 13, 15, 16, 15, 13, 11, 9};
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            bool black = false;
            if (y >= 7 && y <= 15) black = x >= 6 && x <= ends[y - 7];
            if (x == 6 && (y == 6 || y == 16)) black = true;
            // All 24 * 24 = 576 pixels are compared, so a stray black pixel outside the shape
            // fails as surely as a gap within it.
            EXPECT_EQ(GetPixel(surface.dc, x, y) == 0, black) << x << "," << y;
        }
    }
}

}  // namespace
