// The main window's small dialogs without the main window: a plain form stands for the frame. The market selection
// dialog and the test tools over it, the date picker, the user-information and about boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_frame.h"
#include "commands/commands.h"
#include "commands/about_boxes.h"
#include "commands/date_picker_dlg.h"
#include "commands/market_select_dlg.h"
#include "controls/xp_button.h"
#include "controls/xp_list_view.h"
#include "core/config_manager.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "tests/commands/form_frame.h"
#include "tests/shared/recording_opener.h"
#include "vcl/button.h"
#include "vcl/datetime.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/monthcalendar.h"
#include "views/view_dialogs.h"
#include "win32/profile.h"
#include "testing/harness.h"
#include "tests/shared/market_fixture.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_frame.h"
#include "vcl/form.h"
#include "win32/winuser.h"

namespace {

// The frame's window; it records the quote events posted to it.
class PlainFrame : public commandtest::FormFrame {
  public:
    // Quote events in the order they arrived; message, wParam and lParam are filled in, and the
    // other MSG fields stay zero.
    std::vector<MSG> quoteEvents;

    PlainFrame() {
        form->SetBounds(40, 40, 300, 200);
        form->Show();
        // The old WindowProc is captured by value before the assignment replaces it, so a recorded
        // message still reaches the form's own handling afterwards. The lambda also keeps a
        // pointer to this object, which therefore has to stay where it was built.
        form->WindowProc = [this, inherited = form->WindowProc](TMessage& m) {
            if (m.Msg == WM_QUOTE_EVENT) {
                MSG msg{};
                msg.message = m.Msg;
                msg.wParam = m.WParam;
                msg.lParam = m.LParam;
                quoteEvents.push_back(msg);
            }
            inherited(m);
        };
    }
};

// Markets in the table's slots, emptied again at the end.
class MarketSlots {
  public:
    // Pair i of the list fills slot i: its definition goes in first because the TMarketData
    // constructor is given it. The state is written straight into the market, which lets a test
    // use a value outside the named states, such as 7.
    explicit MarketSlots(const std::vector<std::pair<vxtest::MarketSetup, uint8_t>>& markets) {
        for (size_t i = 0; i < markets.size(); ++i) {
            MarketDefinitions[i] = vxtest::MakeDefinition(markets[i].first);
            auto* market = new TMarketData(int(i), MarketDefinitions[i]);
            market->marketState = markets[i].second;
            SetMarketInSlot(int(i), market);
        }
        // The count is one byte, so a list has to stay within 255 entries. The destructor walks
        // the slots by it, so a test must not change MarketCount while this object lives.
        MarketCount = uint8_t(markets.size());
    }
    // A dialog declared after the slots in a test is destroyed before them, so the markets outlive
    // the rows made from them. Clearing the slot after the delete leaves no pointer to a freed
    // market for the next test.
    ~MarketSlots() {
        for (int i = 0; i < MarketCount; ++i) {
            delete MarketInSlot(i);
            SetMarketInSlot(i, nullptr);
        }
        MarketCount = 0;
    }
};

// The remaining fields of the setup keep their defaults.
vxtest::MarketSetup Market(const char* name, uint8_t kind) {
    vxtest::MarketSetup setup;
    setup.name = name;
    setup.kind = kind;
    return setup;
}

// Column 0 is the item's caption and the later columns are its sub-items, shifted by one: column 3
// reads Strings[2]. The text is copied into the returned string before the temporary AnsiString
// goes.
std::string RowText(TXPListView* list, int row, int column) {
    TListItem* item = list->Items->Item[row];
    return column == 0 ? AnsiString(item->Caption).c_str() : AnsiString(item->SubItems->Strings[column - 1]).c_str();
}

// A row clicked, then "确定", as the user chooses a market.
void ChooseRow(TMarketSelectDlg* dialog, int row) {
    // The click lands 60 pixels from the row's left edge, past the 39 pixel number column and
    // inside the name column, at half the row's height. The selection is waited for before the
    // button is clicked, because OK without a selected row leaves the dialog open.
    TXPListView* list = dialog->XPListView1;
    const TRect r = list->ItemRect(row, drBounds);
    vxtest::Click(list->Handle, r.left + 60, (r.top + r.bottom) / 2);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return list->Selected == list->Items->Item[row]; }));
    vxtest::Click(dialog->XPButton1->Handle, 10, 10);
}

// The destructor takes the modal responder away, since the one TestTools installs points back into
// the fixture and must not answer a form in a later test.
class MarketSelection : public testing::Test {
  protected:
    ~MarketSelection() override { SetModalFormResponder(nullptr); }
    // Declared before user_, which is built from this tree's user directory; members are
    // initialised in this order and destroyed in reverse.
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_{tree_.User()};
};

TEST_F(MarketSelection, RowsShowNumberNameKindAndStateWithUnknownOutsideTheTables) {
    // The four markets cover both ends of the lookups: kinds 1, 8 and 0 have names while 9 does
    // not, and state 7 has none either. A value without a name has to read "未知" in its own column
    // and leave the rest of the row alone.
    MarketSlots markets({{Market("上期所", 1), kMarketDormant},
                         {Market("大商所", 8), kMarketInitialising},
                         {Market("郑商所", 9), kMarketRunning},
                         {Market("中金所", 0), 7}});
    // Built after the markets, because its rows are expected to show what is in the table.
    TMarketSelectDlg dialog(nullptr);
    dialog.Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(dialog.Handle) != 0; }));
    EXPECT_EQ(AnsiString(dialog.Caption), "市场选择");
    TXPListView* list = dialog.XPListView1;
    EXPECT_FALSE(list->ShowColumnHeaders);
    ASSERT_EQ(list->Columns->Count, 4);
    const int widths[] = {39, 118, 64, 48};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(list->Column[c]->Width, widths[c]) << c;
    const std::vector<std::vector<std::string>> rows = {{"0", "上期所", "国内期货", "休眠"},
                                                        {"1", "大商所", "债券", "初始化"},
                                                        {"2", "郑商所", "未知", "转码"},
                                                        {"3", "中金所", "国内股票", "未知"}};
    ASSERT_EQ(list->Items->Count, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(RowText(list, r, c), rows[r][c]) << r << "," << c;
    // The picture is saved for looking at; no check here compares it.
    const vxtest::WindowImage shown = vxtest::GrabWindow(dialog.Handle);
    packgrab::SavePng("market_select_dialog", shown.pixels, shown.width, shown.height);

    // OK without a row stays; a row then OK returns that market's own index.
    vxtest::Click(dialog.XPButton1->Handle, 10, 10);
    // A click that must have no effect gives no condition to wait for. Draining the button's
    // messages first keeps the check from passing merely because the click was still waiting.
    vxtest::Drain(dialog.XPButton1->Handle);
    EXPECT_EQ(dialog.ModalResult, mrNone);
    // Row 2 is the third market, so an index counted from one or left at zero would show up in
    // SelectedMarket.
    ChooseRow(&dialog, 2);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog.ModalResult == mrOk; }));
    EXPECT_EQ(dialog.SelectedMarket, 2);
}

// No MarketSlots object is made here, so the test rests on the table being empty, as the
// MarketSlots destructor leaves it.
TEST_F(MarketSelection, WithNoMarketTheListIsEmptyAndOkDoesNothing) {
    TMarketSelectDlg dialog(nullptr);
    dialog.Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(dialog.Handle) != 0; }));
    EXPECT_EQ(dialog.XPListView1->Items->Count, 0);
    vxtest::Click(dialog.XPButton1->Handle, 10, 10);
    vxtest::Drain(dialog.XPButton1->Handle);
    EXPECT_EQ(dialog.ModalResult, mrNone);
    // The second button still closes the dialog with mrCancel, so an empty list does not trap the
    // user.
    vxtest::Click(dialog.XPButton2->Handle, 10, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialog.ModalResult == mrCancel; }));
}

// Runs the commands against the plain frame. Choose has to be called before the command, since the
// command shows its dialog modally and does not return until the installed responder has answered
// it.
class TestTools : public MarketSelection {
  protected:
    // The market selection answered by choosing a row (-1: cancelled), noting the flags it was shown under.
    void Choose(int row) {
        // The responder stays installed until the next Choose or the end of the fixture. For a row
        // it returns mrNone, because the dialog already carries mrOk from its own button by then;
        // for -1 it returns mrCancel without touching the dialog or the noted flags.
        SetModalFormResponder([this, row](TCustomForm* form) -> TModalResult {
            auto* dialog = dynamic_cast<TMarketSelectDlg*>(form);
            EXPECT_NE(dialog, nullptr);
            if (!dialog || row < 0) return mrCancel;
            // Read while the dialog is up, because the command is expected to have cleared the
            // modal flag again by the time it returns.
            hotKeysShown = HotKeysBlocked;
            modalShown = ModalDialogActive;
            ChooseRow(dialog, row);
            EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->ModalResult == mrOk; }));
            return mrNone;
        });
    }
    // Neither 0 nor 1, so a responder that never ran cannot satisfy the checks on these two.
    uint8_t hotKeysShown = 9, modalShown = 9;
    // The order of these members matters: trade is built on frame, and commands on both, so they
    // are also destroyed in the opposite order.
    PlainFrame frame;
    TradeArea trade{frame, ProgramStopDialog()};
    Commands commands{frame, trade};
};

TEST_F(TestTools, ASimulatedOpeningRunsTheMarketAndTellsTheFrameAsTheClientWould) {
    MarketSlots markets({{Market("上期所", 1), kMarketDormant}, {Market("大商所", 1), kMarketInitialising}});
    Choose(1);
    // Slot 1 is chosen rather than slot 0, so that a command ignoring the choice would change the
    // wrong market; the untouched state of slot 0 is checked below.
    ASSERT_TRUE(commands.SimulateMarketOpening());
    EXPECT_EQ(hotKeysShown, 0) << "only the modal flag";
    EXPECT_EQ(modalShown, 1);
    EXPECT_EQ(ModalDialogActive, 0);
    EXPECT_EQ(GetMarket(1)->marketState, kMarketRunning);
    EXPECT_EQ(GetMarket(0)->marketState, kMarketDormant);
    // The event arrives through the message queue, so it may not be there yet when the command
    // returns.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return !frame.quoteEvents.empty(); }));
    EXPECT_EQ(frame.quoteEvents[0].wParam, WPARAM(3));
    // The shifts bind tighter than the ors, so the expected value is 2 + 256 + 65536 = 65794, with
    // 2 in the lowest byte and 1 in the next two.
    EXPECT_EQ(frame.quoteEvents[0].lParam, LPARAM(2 | 1 << 8 | 1 << 16));

    // A cancelled selection makes the command report false.
    Choose(-1);
    EXPECT_FALSE(commands.SimulateMarketOpening());
}

TEST_F(TestTools, TheMarketClockStepsOneCalendarDayBack) {
    MarketSlots markets({{Market("上期所", 1), kMarketRunning}});
    struct Case {
        DateTimeParts now, back;
    };
    // Each case crosses a month's start: 1 March goes back to 29 February in the leap year 2024
    // but to the 28th in 2023, and 1 January 2025 goes back to 31 December 2024, taking the year
    // with it. The hour has to stay as it was.
    for (const Case& c : std::vector<Case>{{{2024, 3, 1, 10, 15, 30}, {2024, 2, 29, 10, 15, 30}},
                                           {{2023, 3, 1, 9, 0, 0}, {2023, 2, 28, 9, 0, 0}},
                                           {{2025, 1, 1, 21, 5, 0}, {2024, 12, 31, 21, 5, 0}}}) {
        // The clock is set anew for each case, so no case builds on the day the previous one
        // stepped back to.
        GetMarket(0)->SetServerTime(c.now);
        Choose(0);
        ASSERT_TRUE(commands.MarketClockDayBack());
        const DateTimeParts& clock = GetMarket(0)->marketClock;
        EXPECT_EQ(clock.year, c.back.year);
        EXPECT_EQ(clock.month, c.back.month);
        EXPECT_EQ(clock.day, c.back.day) << c.now.year << "-" << c.now.month;
        EXPECT_EQ(clock.hour, c.back.hour);
    }
}

TEST(DatePickerDialog, OpensOnTodayWhateverItShowedBeforeSizedRoundTheCalendar) {
    // The clock is fixed before the dialog exists, so "today" is 15 December 2026 throughout. The
    // late hour, 23:30, shows that the time of day does not push the date on.
    vxtest::TestClock clock(2026, 12, 15, 23, 30);
    TDatePickerDlg dialog(nullptr);
    // Another date is put in before the showing; if the dialog kept it, the check below would read
    // 20250309.
    dialog.MonthCalendar1->Date = EncodeDate(2025, 3, 9);
    dialog.Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(dialog.Handle) != 0; }));
    EXPECT_EQ(AnsiString(dialog.Caption), "选择日期");
    WORD year = 0, month = 0, day = 0;
    DecodeDate(dialog.MonthCalendar1->Date, year, month, day);
    // Folding the date into one number compares three fields at once: 2026 * 10000 + 12 * 100 + 15
    // = 20261215.
    EXPECT_EQ(year * 10000 + month * 100 + day, 20261215);
    // The expected size is worked out from the system's border and caption and the calendar's own
    // content size, so the test does not depend on one font or theme.
    const int b = GetSystemMetrics(SM_CXBORDER), c = GetSystemMetrics(SM_CYCAPTION);
    const TPoint calendar = dialog.MonthCalendar1->ContentSize();
    const int calendarWidth = calendar.x, calendarHeight = calendar.y;
    EXPECT_EQ(dialog.Width, calendarWidth + 2 * b + 4);
    EXPECT_EQ(dialog.Height, calendarHeight + dialog.Button1->Height + b + c + 18);
    EXPECT_EQ(dialog.Button1->Top, calendarHeight + 7);
    EXPECT_EQ(dialog.Button2->Left, dialog.Width - dialog.Button2->Width - 12);
    // Button2 ends 12 pixels from the dialog's right edge, and Button1 ends 17 pixels plus
    // Button2's width from it, which leaves a gap of 5 pixels between them.
    EXPECT_EQ(dialog.Button1->Left, dialog.Width - dialog.Button2->Width - dialog.Button1->Width - 17);
    const vxtest::WindowImage shown = vxtest::GrabWindow(dialog.Handle);
    packgrab::SavePng("date_picker_dialog", shown.pixels, shown.width, shown.height);

    // The second showing repeats the sizing. A size computed from the previous one instead of from
    // the calendar would grow or shrink here.
    const int width = dialog.Width;
    dialog.Hide();
    dialog.MonthCalendar1->Date = EncodeDate(2025, 3, 9);
    dialog.Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(dialog.Handle) != 0; }));
    EXPECT_EQ(dialog.Width, width) << "the same size at every showing";
    DecodeDate(dialog.MonthCalendar1->Date, year, month, day);
    EXPECT_EQ(year * 10000 + month * 100 + day, 20261215);
}

TEST(DatePickerDialog, TheViewsPickerGivesTheDayClickedOnOkAndNothingOnCancel) {
    // December 2026 is the month the dialog opens on, so the cell for the 3rd that the responder
    // clicks is on the visible page.
    vxtest::TestClock clock(2026, 12, 15, 10, 0);
    SetModalFormResponder([](TCustomForm* form) -> TModalResult {
        auto* dialog = dynamic_cast<TDatePickerDlg*>(form);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        // The click goes to the middle of the day's cell, clear of its neighbours.
        const TRect r = dialog->MonthCalendar1->DayRect(EncodeDate(2026, 12, 3));
        vxtest::Click(dialog->MonthCalendar1->Handle, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        vxtest::Click(dialog->Button1->Handle, 10, 10);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return dialog->ModalResult == mrOk; }));
        return mrNone;
    });
    // The starting date differs from the picked one in month and day, so a picker that left it
    // alone would fail the check after it.
    DateTimeParts date(2026, 1, 1);
    ASSERT_TRUE(DatePickerDialog().PickDate(nullptr, date));
    EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, 20261203);
    // Replaces the first responder, so the second call is cancelled and has to leave its date as
    // it was.
    SetModalFormResponder([](TCustomForm*) { return mrCancel; });
    DateTimeParts untouched(2026, 1, 1);
    EXPECT_FALSE(DatePickerDialog().PickDate(nullptr, untouched));
    EXPECT_EQ(untouched.day, 1);
    // There is no fixture here to take the responder away, and it would go on answering modal
    // forms in later tests.
    SetModalFormResponder(nullptr);
}

class UserInformationBox : public testing::Test {
  protected:
    // The box is shown before it has any data; Load then fills the fields and calls LoadUserInfo,
    // so the tests see a visible box being refreshed.
    UserInformationBox() { box_->Show(); }
    // Runs before the members are destroyed, so the box goes while the runtime tree and the user
    // path still exist.
    ~UserInformationBox() override { delete box_; }
    void Load(unsigned connection, const char* user, uint32_t expiry) {
        box_->ConnectionState = connection;
        // At most 16 bytes are copied and a shorter name is padded with zeros, so nothing of an
        // earlier name remains. A name has to be under 16 bytes to end in a zero here.
        strncpy(box_->UserName, user, 16);
        box_->ExpiryDate = expiry;
        box_->LoadUserInfo();
        // A fatal assertion ends this function and not the test that called it.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(box_->Handle) != 0; }));
    }
    static std::string Text(TLabel* label) { return AnsiString(label->Caption).c_str(); }
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_{tree_.User()};
    TAboutBox* box_ = new TAboutBox(nullptr);
};

TEST_F(UserInformationBox, NotConnectedShowsPlaceholdersGreyed) {
    // A server, a user and an expiry date are all given, so the placeholders below come from
    // connection state 0 and not from missing data.
    tree_.WriteFile("vexa/program/server.ini", "[Server]\r\ndsActual=127.0.0.1:13792\r\n");
    Load(0, "trader01", 20270105);
    EXPECT_EQ(AnsiString(box_->Caption), "用户信息");
    EXPECT_EQ(Text(box_->Label9), "未登录");
    EXPECT_EQ(Text(box_->Label7), "－");
    EXPECT_EQ(Text(box_->Label8), "－");
    for (TLabel* label : {box_->Label9, box_->Label7, box_->Label8}) EXPECT_FALSE(label->Enabled);
    EXPECT_EQ(Text(box_->Label3), "衡舟数据公司");
}

TEST_F(UserInformationBox, ConnectedShowsServerUserAndPaddedExpiryUnderTheWhiteBand) {
    // 200 bytes of which the first 63 end inside a character: the cut keeps 62.
    std::string server = "ab";
    // With two bytes to a character, 62 bytes are "ab" and 30 whole characters; byte 63 would be
    // the first half of the 31st.
    for (int i = 0; i < 99; ++i) server += "国";
    tree_.WriteFile("vexa/program/server.ini", "[Server]\r\ndsActual=" + server + "\r\n");
    // Written after the box was built and shown, so the caption expected below has to be read
    // afresh during Load.
    ConfigureMgr::Instance()->WriteString(CFG_USERSETTING, "UserInfo", "company", "测试公司");
    Load(3, "trader01", 20270105);
    EXPECT_EQ(Text(box_->Label7), "trader01");
    // The date number splits by its decimal digits, 2027 | 01 | 05, and month and day keep their
    // leading zero.
    EXPECT_EQ(Text(box_->Label8), "2027年01月05日");
    EXPECT_EQ(Text(box_->Label9), server.substr(0, 62));
    EXPECT_EQ(Text(box_->Label3), "测试公司");
    for (TLabel* label : {box_->Label9, box_->Label7, box_->Label8}) EXPECT_TRUE(label->Enabled);
    EXPECT_EQ(ExpiryDateText(20261231), "2026年12月31日");

    const vxtest::WindowImage shown = vxtest::GrabWindow(box_->Handle);
    packgrab::SavePng("user_information_box", shown.pixels, shown.width, shown.height);
    ASSERT_TRUE(shown.Valid());
    POINT origin = {0, 0};
    // The client's corner in screen coordinates, less the window's corner, gives the thickness of
    // the border and caption.
    ClientToScreen(box_->Handle, &origin);
    RECT window;
    GetWindowRect(box_->Handle, &window);
    // The grab may hold the frame; the client's origin within it.
    const int dx = shown.width > box_->ClientWidth ? origin.x - window.left : 0;
    const int dy = shown.height > box_->ClientHeight ? origin.y - window.top : 0;
    // Four points down the column at x = 300: white in the band, a grey line at 52, white again
    // right below it at 53, and the form's own colour by 60.
    EXPECT_EQ(shown.At(dx + 300, dy + 10), RGB(255, 255, 255));
    EXPECT_EQ(shown.At(dx + 300, dy + 52), RGB(172, 168, 153));
    EXPECT_EQ(shown.At(dx + 300, dy + 53), RGB(255, 255, 255));
    EXPECT_NE(shown.At(dx + 300, dy + 60), RGB(255, 255, 255));
}

TEST(AboutBox, ShowsTheVersionOfTheBuildAndOpensItsUpdateLog) {
    vxtest::RuntimeTree tree;
    nettest::ScopedUserPath user(tree.User());
    RecordingOpener opener(tree.Root() + "/opener");
    Trighrbox box(nullptr, 20030017);
    box.Show();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(box.Handle) != 0; }));
    EXPECT_EQ(AnsiString(box.Caption), "关于");
    EXPECT_EQ(box.ClientWidth, 418);
    EXPECT_EQ(box.ClientHeight, 267);
    // The number splits into the part above ten million, the next three digits and the last four:
    // 20030017 gives 2, 003 and 0017, shown without leading zeros. In the same way 123456789 gives
    // 12, 345 and 6789 below.
    EXPECT_EQ(AnsiString(box.Label10->Caption), "2.3.17");
    // The system's own name, never a stand-in's.
    for (TLabel* label : {box.Label1, box.Label2, box.Label5, box.Label6})
        EXPECT_NE(AnsiString(label->Caption).Pos("衡舟"), 0) << AnsiString(label->Caption).c_str();
    EXPECT_EQ(box.Label10->Cursor, crHandPoint);
    EXPECT_EQ(VersionText(10000001), "1.0.1");
    EXPECT_EQ(VersionText(123456789), "12.345.6789");
    const vxtest::WindowImage shown = vxtest::GrabWindow(box.Handle);
    packgrab::SavePng("about_box", shown.pixels, shown.width, shown.height);

    // Written while the box is already open, so the click has to look the setting up at that
    // moment.
    tree.WriteFile("vexa/cfg/UserSetting.ini", "[UserInfo]\r\nUpdateLog=https://127.0.0.1/log?b=\r\n");
    // A label has no window of its own, so the click goes to its parent's window at a point 3
    // pixels inside the label.
    vxtest::Click(box.Label10->Parent->Handle, box.Label10->Left + 3, box.Label10->Top + 3);
    ASSERT_TRUE(opener.WaitCalls(1));
    // The plain number 20030017 is appended to the configured address, not the dotted text the
    // label shows.
    EXPECT_EQ(opener.LastTarget(), "https://127.0.0.1/log?b=20030017");
}

TEST(AboutBox, AnAboutPictureTakesTheBannersPlaceUnlessItIsDamaged) {
    vxtest::RuntimeTree tree;
    nettest::ScopedUserPath user(tree.User());
    // The colour of one point of the built-in banner, taken while no about.bmp exists yet. The
    // cases below look at the same point, (200, 5).
    const COLORREF builtIn = [] {
        Trighrbox box(nullptr, 20030017);
        return GetPixel(box.Image1->Picture->Bitmap->CanvasDc(), 200, 5);
    }();
    // The file starts with the two letters of a bitmap but holds no picture, so recognising the
    // signature is not enough to accept it.
    tree.WriteFile("vexa/program/about.bmp", "BM this is not a picture");
    {
        // A new box is built for each case, since the picture is expected to be in place straight
        // after construction, without a showing.
        Trighrbox box(nullptr, 20030017);
        EXPECT_EQ(box.Image1->Picture->Width, 418);
        EXPECT_EQ(GetPixel(box.Image1->Picture->Bitmap->CanvasDc(), 200, 5), builtIn);
    }
    TBitmap picture;
    picture.SetSize(418, 80);
    HDC dc = picture.CanvasDc();
    const RECT all = {0, 0, 418, 80};
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(dc, &all, green);
    // The brush was never selected into the device context, so it can go as soon as the fill is
    // done.
    DeleteObject(green);
    // Replaces the damaged file under the same name, so the change in the last check comes from
    // the content alone.
    ASSERT_TRUE(picture.SaveToFile((tree.Program() + "/about.bmp").c_str()));
    Trighrbox box(nullptr, 20030017);
    EXPECT_EQ(GetPixel(box.Image1->Picture->Bitmap->CanvasDc(), 200, 5), RGB(0, 160, 0));
}

}  // namespace
