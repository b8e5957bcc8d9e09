// The trading area on the real frame: its layout applied to the form's panels, the title buttons (float, lock,
// close) clicked, the floating frame's hit test and limits, the automatic lock, the navigation tree and the hooks of
// the contract boxes and the statement's links.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "trading/trade_nav.h"
#include "controls/banner_splitter.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_rich_edit.h"
#include "controls/xp_tab_control.h"
#include "commands/io_funds_validate_dlg.h"
#include "controls/xp_tree_view.h"
#include "core/logger_library.h"
#include "core/config_manager.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "tests/shared/trade_area_frame.h"
#include "tests/shared/trade_options_answer.h"
#include "trading/trade_area.h"
#include "trading/order_entry.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trade_hooks.h"
#include "trading/trade_layout.h"
#include "trading/trade_login.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/application.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/listbox.h"
#include "vcl/menus.h"
#include "win32/profile.h"
#include "win32/richedit.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// TradeFinalize's replacement captures nothing, so it counts its calls here at namespace scope;
// the fixture's constructor sets the count back to zero before each test.
int Finalized = 0;

// Each test gets a frame of fixed size with the trading library's finalize call counted and no
// feature rights granted. The helpers work the way a user does, through window messages, and then
// wait for the visible result instead of calling the handlers. ShowOnPage is the exception: it
// sets the page and the height directly.
class TradeAreaFrame : public vxtest::TradeAreaFrameTest {
  protected:
    TradeAreaFrame() {
        frame_->SetBounds(0, 0, 1600, 900);
        Finalized = 0;
        // The comma expression counts the call and then returns 0 as the library's result.
        TraderApi.TradeFinalize = [] { return ++Finalized, 0; };
        // FeatureRightBytes outlives the frame, so it is cleared here and again in the destructor;
        // otherwise a right granted by one test would still be there in the next.
        memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
    }
    ~TradeAreaFrame() override {
        // This runs before the base fixture's destructor, while the members the frame may still
        // use exist.
        CloseTestFrame(frame_, true);
        memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
    }

    // The area shown by F12's message, on a trading page, at a height the user dragged it to.
    void ShowOnPage(TradingPage page, int height = 300) {
        // The toggle message makes the area visible first, because the page and the height are
        // then written straight into the session and the panel. Neither write goes through the
        // login or the splitter, so Panel7Resize is called by hand to lay the panels out for that
        // page.
        frame_->Show();
        SendMessageA(frame_->GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
        ASSERT_TRUE(frame_->Panel7->Visible);
        frame_->Trade->Events().Session().TradingPage = page;
        frame_->Panel7->Height = height;
        frame_->Panel7Resize(nullptr);
        // What showing the area queued (the focus going back to the active cell among it) runs before the user acts.
        ASSERT_TRUE(vxtest::Drain(frame_->GetHandle()));
    }
    // Packs left, top, width and height, relative to the control's parent, so that one comparison
    // checks a whole place and a failure prints all four numbers together.
    static TradeRect Bounds(TControl* c) { return {int(c->Left), int(c->Top), int(c->Width), int(c->Height)}; }
    // The condition must be false before the click, or the wait would end at once and prove
    // nothing; the float tests therefore wait for Align to leave alBottom and later to come back
    // to it. The return type is void because the ASSERT macros return from the function they stand
    // in.
    static void ClickButton(TWinControl* c, const std::function<bool()>& done) {
        ASSERT_TRUE(c->HandleAllocated());
        vxtest::Click(c->GetHandle(), 5, 5);
        ASSERT_TRUE(vxtest::PumpUntil(done));
    }
    // Reads the investor's file itself rather than the frame's state, so a match proves that the
    // value was written. A missing key gives an empty string.
    std::string Investor(const char* section, const char* key) const {
        char text[64] = {};
        GetPrivateProfileStringA(section, key, "", text, sizeof text,
                                 (std::string(UserPath) + "8001\\Consign.ini").c_str());
        return text;
    }
    // A key on the tree, as the user presses it, and the node it leads to.
    void TreeKey(int key, int selected) {
        // The queue is drained before the focus is set, so that a focus change still waiting there
        // cannot take the key away from the tree. The helper succeeds only if the selection
        // arrives at the given index, so a key that is refused needs another wait.
        HWND tree = frame_->XPTreeView1->GetHandle();
        ASSERT_TRUE(vxtest::Drain(tree));
        ::SetFocus(tree);
        vxtest::PressKey(tree, key);
        ASSERT_TRUE(vxtest::PumpUntil(
            [&] { return frame_->XPTreeView1->Selected && frame_->XPTreeView1->Selected->GetIndex() == selected; }));
    }
    // Takes a point in Panel7's client coordinates. WM_NCHITTEST carries screen coordinates, hence
    // the conversion before the message is sent.
    int HitAt(int x, int y) {
        POINT p{x, y};
        ClientToScreen(frame_->Panel7->GetHandle(), &p);
        return int(SendMessageA(frame_->Panel7->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
    }
};

// Checks the docked columns from left to right, first with the order panel shown and then
// collapsed. Only the list area's width depends on the frame; the other columns are fixed numbers.
TEST_F(TradeAreaFrame, TheOrderPageDockedPlacesTreeOrderPanelListsAndTitleButtonsAndSelectsItsNode) {
    ShowOnPage(TradingPage::Positions);
    const int w = frame_->Panel7->Width;
    ASSERT_GT(w, 600);
    EXPECT_EQ(Bounds(frame_->XPTreeView1), (TradeRect{0, 0, 121, 300}));
    EXPECT_FALSE(frame_->XPTabControl1->Visible);
    EXPECT_EQ(Bounds(frame_->Panel1012), (TradeRect{122, 0, 287, 218}));
    // The button starts one pixel above the area and is 219 high, so it ends at 218, level with
    // the bottom of the order panel.
    EXPECT_EQ(Bounds(frame_->XPButton48), (TradeRect{121 + 287, -1, 9, 219}));
    // The left edge is 121 + 287 + 9 + 1 = 418. With a width of w - 440 the lists end at w - 22,
    // one pixel before the title buttons' strip, which begins at w - 21.
    EXPECT_EQ(Bounds(frame_->Panel4), (TradeRect{121 + 287 + 9 + 1, 0, w - 440, 300}));
    EXPECT_EQ(Bounds(frame_->PanelCmdBtn), (TradeRect{w - 21, 0, 21, 300}));
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (TControl* hidden : {static_cast<TControl*>(frame_->Panel11), static_cast<TControl*>(frame_->Panel12),
                             static_cast<TControl*>(frame_->PanelF22), static_cast<TControl*>(frame_->Panel13)})
        EXPECT_FALSE(hidden->Visible) << AnsiString(hidden->Name).c_str();
    ASSERT_NE(frame_->XPTreeView1->Selected, nullptr);
    // Node indexes follow the order of the pages, and 3 is the positions node, the same index the
    // tree and tab strip tests use.
    EXPECT_EQ(frame_->XPTreeView1->Selected->GetIndex(), 3);
    EXPECT_EQ(frame_->Panel11->Tag, 15);

    // Collapsed, the lists take the order panel's width.
    frame_->XPButton48->Tag = 1;
    // The layout takes the collapsed state from the button's Tag, so running it again is enough.
    // Without the 287 pixels of the order panel the button moves from 408 to 121 and the lists
    // from 418 to 131.
    frame_->Panel7Resize(nullptr);
    EXPECT_FALSE(frame_->Panel1012->Visible);
    EXPECT_EQ(frame_->XPButton48->Left, 121);
    EXPECT_EQ(frame_->Panel4->Left, 121 + 9 + 1);
    EXPECT_STREQ(AnsiString(frame_->XPButton48->Hint).c_str(), "显示");
}

// On this page two lists share Panel4 with a splitter between them, while each of the other order
// pages gives the whole of it to one panel.
TEST_F(TradeAreaFrame, TheTradePageStacksTheListsByTheStoredShare) {
    // The last two values are equal, so the lists get half each. They are set before the area is
    // shown because the layout reads them then.
    frame_->Trade->ListSettings() = {false, 0, 1, 500000, 500000};
    ShowOnPage(TradingPage::Trade, 400);
    const int h = frame_->Panel4->Height;
    EXPECT_TRUE(frame_->OwnerDrawPanel3->Visible);
    EXPECT_TRUE(frame_->OwnerDrawPanel2->Visible);
    EXPECT_TRUE(frame_->Splitter3->Visible);
    // The lower list gets what the upper half leaves, less 3 pixels for the splitter: a height of
    // 400 gives 400 - 200 - 3 = 197, so it runs from 203 to 400. Subtracting h / 2 instead of
    // halving twice leaves the odd pixel of an odd height with the lower list.
    EXPECT_EQ(frame_->OwnerDrawPanel2->Height, h - h / 2 - 3);
    EXPECT_EQ(frame_->OwnerDrawPanel2->Top + frame_->OwnerDrawPanel2->Height, h);
    // Adding 1 turns the strict comparison into "not below": the upper list may end exactly where
    // the lower one begins, but may not overlap it.
    EXPECT_LT(frame_->OwnerDrawPanel3->Top + frame_->OwnerDrawPanel3->Height, frame_->OwnerDrawPanel2->Top + 1);
    EXPECT_FALSE(frame_->Panel14->Visible);
}

// Starts from the stacked layout, so each single page has to undo the sharing and the last step
// has to restore it.
TEST_F(TradeAreaFrame, EveryOtherOrderPageFillsTheListAreaWithItsOwnPanelAndTheTradePageSharesItAgain) {
    frame_->Trade->ListSettings() = {false, 0, 1, 500000, 500000};
    ShowOnPage(TradingPage::Trade, 400);
    // The cases name their panel by its index here, so this order and the numbers in the table
    // must change together.
    TControl* const panels[4] = {frame_->OwnerDrawPanel3, frame_->OwnerDrawPanel2, frame_->Panel14,
                                 frame_->XPTabControl4};
    const struct {
        TradingPage page;
        int shown;
    } cases[] = {{TradingPage::TodayOrders, 1},
                 {TradingPage::TodayTrades, 2},
                 {TradingPage::Positions, 0},
                 {TradingPage::ConditionOrders, 3}};
    // ConditionOrders is last on purpose for the check after the loop, which goes straight from
    // its tab control back to the stacked lists.
    for (const auto& c : cases) {
        frame_->Trade->Events().Session().TradingPage = c.page;
        frame_->Panel7Resize(nullptr);
        // Measured again after each layout, because the expected place is the list area's current
        // client size.
        const TradeRect whole{0, 0, int(frame_->Panel4->ClientWidth), int(frame_->Panel4->ClientHeight)};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(panels[i]->Visible, i == c.shown) << "page " << int(c.page) << " panel " << i;
        EXPECT_EQ(Bounds(panels[c.shown]), whole) << "page " << int(c.page);
        EXPECT_FALSE(frame_->Splitter3->Visible) << "page " << int(c.page);
    }
    // Back on 交易 the filling panel of 条件单 is hidden and the two panels are stacked again.
    frame_->Trade->Events().Session().TradingPage = TradingPage::Trade;
    frame_->Panel7Resize(nullptr);
    EXPECT_FALSE(frame_->XPTabControl4->Visible);
    EXPECT_TRUE(frame_->Splitter3->Visible);
    EXPECT_EQ(frame_->OwnerDrawPanel2->Height, frame_->Panel4->Height - frame_->Panel4->Height / 2 - 3);
    EXPECT_EQ(frame_->OwnerDrawPanel3->Top, 0);
}

// Goes through a full circle: docked, floating at the default place, moved, docked, and floating
// again at the place it was moved to. The investor's file is read after the first two switches to
// see what each one stores.
TEST_F(TradeAreaFrame, TheFloatButtonFloatsCentredWithATitleFrameAndDocksAgainStoringBothPlaces) {
    ShowOnPage(TradingPage::Trade);
    ClickButton(frame_->XPButtonCmdFloat, [&] { return frame_->Panel7->Align != alBottom; });
    const int cw = frame_->ClientWidth, ch = frame_->ClientHeight;
    // With no stored place the frame is 800 by 269 in the middle of the client area; a client
    // width of 1580, for example, gives a left edge of 390.
    EXPECT_EQ(Bounds(frame_->Panel7), (TradeRect{(cw - 800) / 2, (ch - 269) / 2, 800, 269}));
    EXPECT_EQ(Investor("Script", "FloatUI"), "1");
    // Floating stores the docked height, here the 300 that ShowOnPage gave the area.
    EXPECT_EQ(Investor("UI", "WndHeight"), "300");
    EXPECT_FALSE(frame_->XPTreeView1->Visible);
    // The strip keeps 3 pixels free on both sides, 800 - 6 = 794, and ends at 24 + 23 = 47, where
    // the order panel starts. The lists lose those 47 pixels and 3 more at the bottom, hence 269 -
    // 50.
    EXPECT_EQ(Bounds(frame_->XPTabControl1), (TradeRect{3, 24, 794, 23}));
    EXPECT_EQ(frame_->Panel1012->Top, 47);
    EXPECT_EQ(frame_->Panel4->Height, 269 - 50);

    // The title bar drags, the edges size, never below 320 by 265.
    EXPECT_EQ(HitAt(10, 3), HTCAPTION);
    // Rows 0 to 2 belong to the sizing edge and row 3 is the first of the title bar, so these two
    // points fix the border between them.
    EXPECT_EQ(HitAt(10, 2), HTTOP);
    EXPECT_EQ(HitAt(799, 100), HTRIGHT);
    EXPECT_EQ(HitAt(400, 100), HTCLIENT);
    // Zeroed first, so the two limits read afterwards can only come from the panel's handler.
    MINMAXINFO info{};
    SendMessageA(frame_->Panel7->GetHandle(), WM_GETMINMAXINFO, 0, LPARAM(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 320);
    EXPECT_EQ(info.ptMinTrackSize.y, 265);

    // Moved while floating, since docking is what writes FloatPos, as left, top, width and height.
    frame_->Panel7->SetBounds(40, 50, 700, 300);
    ClickButton(frame_->XPButtonCmdFloat, [&] { return frame_->Panel7->Align == alBottom; });
    EXPECT_EQ(frame_->Panel7->Height, 300);
    EXPECT_EQ(Investor("Script", "FloatUI"), "0");
    EXPECT_EQ(Investor("UI", "FloatPos"), "40,50,700,300");
    // The same point was the title bar while floating; docked, the area must not be draggable.
    EXPECT_EQ(HitAt(10, 3), HTCLIENT);
    // The stored place is taken at the next float.
    ClickButton(frame_->XPButtonCmdFloat, [&] { return frame_->Panel7->Align != alBottom; });
    EXPECT_EQ(Bounds(frame_->Panel7), (TradeRect{40, 50, 700, 300}));
}

// The page is a maximised child of the frame's client area: the docked area coming up after the login, its
// splitter dragged up and the area's minimise button each leave the page filling what the bars leave, never lying
// under the area.
TEST_F(TradeAreaFrame, ThePageFillsWhatTheDockedAreaLeavesAsItComesMovesAndGoes) {
    frame_->Show();
    ASSERT_NE(frame_->Page, nullptr);
    HWND page = frame_->Page->Window();
    ASSERT_NE(page, nullptr);
    auto pageRect = [&] {
        RECT r{};
        GetWindowRect(page, &r);
        return TradeRect{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
    };
    // GetClientRect always starts at 0,0, so the origin is mapped to the screen to make the result
    // comparable with the page's window rectangle.
    auto hostRect = [&] {
        RECT r{};
        GetClientRect(frame_->ClientHandle, &r);
        POINT origin{0, 0};
        ClientToScreen(frame_->ClientHandle, &origin);
        return TradeRect{int(origin.x), int(origin.y), int(r.right), int(r.bottom)};
    };
    // Nothing here asks for the area; it comes up by itself once the frame is shown. The first
    // measurement has to wait for that, or it would be taken without the area.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return frame_->Panel7->Visible; }));
    const TradeRect docked = hostRect();
    EXPECT_EQ(pageRect(), docked);
    RECT area{};
    GetWindowRect(frame_->Panel7->GetHandle(), &area);
    EXPECT_LE(docked.y + docked.height, int(area.top));

    // The splitter dragged up by 80 pixels: the area grows and the page gives up what it takes.
    const int x = frame_->Splitter2->Left + 100, y = frame_->Splitter2->Top + frame_->Splitter2->Height / 2;
    HWND frameWindow = frame_->GetHandle();
    vxtest::MouseDown(frameWindow, x, y);
    vxtest::MouseMove(frameWindow, x, y - 40, MK_LBUTTON);
    vxtest::MouseMove(frameWindow, x, y - 80, MK_LBUTTON);
    vxtest::MouseUp(frameWindow, x, y - 80);
    // The wait only asks for a smaller client area; that the page followed it is checked
    // separately afterwards.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return hostRect().height < docked.height; }));
    EXPECT_EQ(pageRect(), hostRect());

    ClickButton(frame_->XPButtonCmdMinimize, [&] { return !frame_->Panel7->Visible; });
    // Compared with the first docked height and not the one after the drag, so the whole area must
    // have been given back, not only the 80 pixels.
    ASSERT_GT(hostRect().height, docked.height);
    EXPECT_EQ(pageRect(), hostRect());
}

// Locking leads to the same result by both ways: the flag is set and the session moves to the
// login page. The button is clicked for real, while the idle time is simulated through the tick
// passed to the timer's step.
TEST_F(TradeAreaFrame, TheLockButtonAndTheIdleTimeShowTheLoginPageLocked) {
    ShowOnPage(TradingPage::TodayOrders);
    ClickButton(frame_->XPButtonCmdLock, [&] { return frame_->Trade->TradingLocked; });
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::Login);
    EXPECT_TRUE(frame_->Panel11->Visible);
    EXPECT_FALSE(frame_->PanelCmdBtn->Visible);
    EXPECT_STREQ(AnsiString(frame_->Label10->Caption).c_str(), "交易已锁定，请输入交易密码解锁。");
    EXPECT_STREQ(AnsiString(frame_->XPButton5->Caption).c_str(), "解锁");
    EXPECT_FALSE(frame_->XPEditSK1->Visible);

    // The automatic lock: after AutoLockSystem minutes without input, and only on a trading page.
    frame_->Trade->TradingLocked = false;
    TradingOptions.AutoLockSystem = 5;
    // GetLastInputInfo fails unless the structure's size is filled in beforehand.
    LASTINPUTINFO input{sizeof(LASTINPUTINFO), 0};
    ASSERT_TRUE(GetLastInputInfo(&input));
    frame_->Trade->Events().Session().TradingPage = TradingPage::Login;
    // The tick is counted from the real last input, so no waiting is needed: 5 minutes are 300000
    // ms. The time is already up here, so only the login page can be what prevents the lock.
    frame_->Shell->Timer1Steps.Run(TimerStage::IdleRules, input.dwTime + 5 * 60000);
    EXPECT_FALSE(frame_->Trade->TradingLocked) << "the login page does not lock";
    frame_->Trade->Events().Session().TradingPage = TradingPage::Trade;
    // One millisecond short, 299999 ms, must not lock; the next run at exactly 300000 ms must.
    frame_->Shell->Timer1Steps.Run(TimerStage::IdleRules, input.dwTime + 5 * 60000 - 1);
    EXPECT_FALSE(frame_->Trade->TradingLocked);
    frame_->Shell->Timer1Steps.Run(TimerStage::IdleRules, input.dwTime + 5 * 60000);
    EXPECT_TRUE(frame_->Trade->TradingLocked);
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::Login);
}

// Closes from the floating state, first refusing and then agreeing, and then once more from the
// login page, where no question is expected.
TEST_F(TradeAreaFrame, TheCloseButtonAsksOnATradingPageThenEndsDockedHiddenAndKeepsFloatUI) {
    ShowOnPage(TradingPage::Trade);
    ClickButton(frame_->XPButtonCmdFloat, [&] { return frame_->Panel7->Align != alBottom; });
    {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDNO);
        ClickButton(frame_->XPButtonCmdClose, [&] { return boxes.Count() == 1; });
        EXPECT_EQ(boxes.Asked().back().textGbk, "关闭交易系统？  ");
    }
    // After the refusal the library is still running and the page has not changed.
    EXPECT_EQ(Finalized, 0);
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::Trade);
    {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDYES);
        ClickButton(frame_->XPButtonCmdClose, [&] { return Finalized == 1; });
    }
    EXPECT_EQ(Finalized, 1);
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::Login);
    EXPECT_EQ(frame_->Panel7->Align, alBottom);
    EXPECT_FALSE(frame_->Panel7->Visible);
    EXPECT_FALSE(frame_->N37->Checked);
    // The area was docked for hiding, yet the stored flag stays 1, unlike docking with the float
    // button, which writes 0.
    EXPECT_EQ(Investor("Script", "FloatUI"), "1") << "the next login floats the area again";

    // On the login page nothing is asked.
    SendMessageA(frame_->GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
    vxtest::MessageBoxes none;
    // The counter still holds the first close, so the second one is seen as 2.
    ClickButton(frame_->XPButton6, [&] { return Finalized == 2; });
    EXPECT_EQ(none.Count(), 0u);
}

// Walks down the tree one key at a time, so each node's index and the page it opens are checked
// together, including the two cases in which a key must not move the selection.
TEST_F(TradeAreaFrame, TheTreeGoesFromTheTradePageToThePositionsAndRefusesConditionOrdersWithoutTheRight) {
    ShowOnPage(TradingPage::Trade);
    TreeKey(VK_DOWN, 1);
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::TodayOrders);
    TreeKey(VK_DOWN, 2);
    TreeKey(VK_DOWN, 3);
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::Positions);
    {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        ASSERT_TRUE(vxtest::Drain(frame_->GetHandle()));
        ::SetFocus(frame_->XPTreeView1->GetHandle());
        // The key is pressed directly because TreeKey would wait for a selection that a refusal
        // never makes; the message box is the sign to wait for.
        vxtest::PressKey(frame_->XPTreeView1->GetHandle(), VK_DOWN);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked().back().textGbk, "您没有使用条件单的权限。  ");
    }
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::Positions);
    EXPECT_EQ(frame_->XPTreeView1->Selected->GetIndex(), 3);
    FeatureRightBytes[0] = 0x08;
    TreeKey(VK_DOWN, 4);
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::ConditionOrders);
    // The options item runs its dialog and keeps the page and the node.
    int dialogs = 0;
    // Counts the dialogs and answers false, so no options are taken over. It must exist before the
    // key that opens the dialog.
    const vxtest::TradeOptionsAnswer answer([&](TOptionDlg&) { return ++dialogs, false; });
    TreeKey(VK_DOWN, 5);
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::Query);
    // The selection has to stay on node 5, so the wait is for the dialog and not for the tree.
    vxtest::PressKey(frame_->XPTreeView1->GetHandle(), VK_DOWN);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialogs == 1; }));
    EXPECT_EQ(frame_->XPTreeView1->Selected->GetIndex(), 5);
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::Query);
}

TEST_F(TradeAreaFrame, TheFloatingTabStripSwitchesPagesByClickAndKeyAndRefusesAsTheTreeDoes) {
    ShowOnPage(TradingPage::Trade);
    ClickButton(frame_->XPButtonCmdFloat, [&] { return frame_->Panel7->Align != alBottom; });
    TXPTabControl* tabs = frame_->XPTabControl1;
    ASSERT_TRUE(tabs->Visible);
    ASSERT_EQ(tabs->Tabs->Count, 9);
    EXPECT_EQ(tabs->TabIndex, 0);
    // Aims at the middle of the tab's own rectangle, so the test does not depend on the tabs'
    // widths. An empty rectangle fails here instead of clicking on the strip's corner.
    auto clickTab = [&](int i) {
        const TRect r = tabs->TabRect(i);
        ASSERT_GT(r.Width(), 0) << i;
        vxtest::Click(tabs->GetHandle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    auto page = [&] { return frame_->Trade->Events().Session().TradingPage; };

    // Tabs and tree nodes share their numbering: 3 is the positions page in both.
    clickTab(3);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page() == TradingPage::Positions; }));
    EXPECT_EQ(tabs->TabIndex, 3);
    EXPECT_TRUE(frame_->Panel1012->Visible);
    EXPECT_FALSE(frame_->XPTreeView1->Visible) << "floating, the strip stands for the tree";

    // 条件单 without the right, by the arrow key and by a click: refused both ways, the old tab kept.
    {
        vxtest::MessageBoxes boxes;
        // Two answers are queued because the refusal is asked for twice, once by key and once by
        // click.
        boxes.Answer(IDOK).Answer(IDOK);
        // The key first: the last click was on 持仓, and the key's own target is what is decided on.
        ::SetFocus(tabs->GetHandle());
        vxtest::PressKey(tabs->GetHandle(), VK_RIGHT);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
        clickTab(4);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 2; }));
        for (const VxMessageBoxRequest& asked : boxes.Asked()) EXPECT_EQ(asked.textGbk, "您没有使用条件单的权限。  ");
    }
    EXPECT_EQ(tabs->TabIndex, 3);
    EXPECT_EQ(page(), TradingPage::Positions);

    // With the right the key goes on to it; the options tab runs its dialog and stays where it was.
    FeatureRightBytes[0] = 0x08;
    ::SetFocus(tabs->GetHandle());
    vxtest::PressKey(tabs->GetHandle(), VK_RIGHT);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page() == TradingPage::ConditionOrders; }));
    EXPECT_EQ(tabs->TabIndex, 4);
    int dialogs = 0;
    const vxtest::TradeOptionsAnswer answer([&](TOptionDlg&) { return ++dialogs, false; });
    // Tab 6 opens only the dialog, so both the tab index and the page must still be those of 条件单.
    clickTab(6);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialogs == 1; }));
    EXPECT_EQ(tabs->TabIndex, 4);
    EXPECT_EQ(page(), TradingPage::ConditionOrders);
    clickTab(7);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return page() == TradingPage::Help; }));
    EXPECT_TRUE(frame_->Panel25->Visible);
}

// Switches from panel A to panel B and back through the options dialog, checking that the contract
// and its default volume go along each way. The warning appears only on the way to keyboard
// orders.
TEST_F(TradeAreaFrame, TheOptionsDialogTurningKeyboardOrdersOnAndOffCarriesTheContractBetweenThePanels) {
    // Set before the area is shown, so that the first layout already uses panel A.
    frame_->Trade->Events().Session().OrderPanelMode = 0;
    ShowOnPage(TradingPage::Positions);
    // Panel A holds a tradable contract.
    CContractInfo cu{};
    strcpy(cu.code, "cu2605");
    // An unusual default volume: the 3 found in the other panel's volume box later must have come
    // from this contract.
    cu.DefVol = 3;
    cu.stkptr = 0x00050001;
    frame_->Trade->Stores().contracts.Add(cu);
    // What the views posted at start-up has run (a board links its row into the order panel).
    Application->ProcessMessages();
    // The box and the entry's contract are filled after the queue was emptied, or a link made by a
    // waiting message could replace them.
    frame_->ComboBox1001->Text = "cu2605";
    frame_->Trade->Entry().Contract = cu.stkptr;
    // The keyboard is in panel A's box, as after typing the code there.
    ::SetFocus(GetWindow(frame_->ComboBox1001->GetHandle(), GW_CHILD));
    int mode = 1, dialogs = 0;
    // The mode is captured by reference, so the same answer serves both switches; setting it to 0
    // later turns the second dialog into the way back. Returning true accepts the dialog.
    const vxtest::TradeOptionsAnswer answer([&](TOptionDlg& d) {
        ++dialogs;
        vxtest::LeaveOrderPanelMode(d, mode);
        d.XPComboBoxF5->ItemIndex = 1;
        return true;
    });
    auto clickOptions = [&] {
        const TRect r = frame_->XPTreeView1->Items->Roots()[6]->DisplayRect(true);
        vxtest::Click(frame_->XPTreeView1->GetHandle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };

    {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        clickOptions();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked().back().textGbk, kKeyboardOrdersWarning);
    }
    // The area was on the positions page, so accepting the change also moves it to the trade page.
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::Trade);
    EXPECT_EQ(frame_->Trade->Events().Session().OrderPanelMode, 1);
    EXPECT_TRUE(TradingOptions.KeyboardOrderMode);
    EXPECT_TRUE(frame_->Panel12->Visible);
    EXPECT_FALSE(frame_->Panel1012->Visible);
    EXPECT_STREQ(AnsiString(frame_->ComboBox1->Text).c_str(), "cu2605");
    EXPECT_STREQ(AnsiString(frame_->XPEdit1->Text).c_str(), "3") << "the contract's default volume";
    EXPECT_STREQ(AnsiString(frame_->ComboBox5->Text).c_str(), "1.限价");
    EXPECT_TRUE(frame_->XPEdit2->Enabled);
    EXPECT_STREQ(AnsiString(frame_->XPEdit2->Text).c_str(), "挂单价") << "the limit price starts from the word";
    EXPECT_STREQ(AnsiString(frame_->XPEdit1002->Text).c_str(), "挂单价");
    EXPECT_EQ(frame_->Trade->Entry().PriceKindA, 1);
    EXPECT_EQ(frame_->Trade->Entry().PriceKindB, 1);
    EXPECT_STREQ(AnsiString(frame_->XPComboBox8->Text).c_str(), "cu2605") << "the quick-deal strip follows";

    // Back to panel A: panel B's contract goes with it, reset, and nothing is asked.
    frame_->ComboBox1->Text = "cu2605";
    mode = 0;
    vxtest::MessageBoxes none;
    clickOptions();
    // No box is expected this time, so the second dialog is the only sign to wait for.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return dialogs == 2; }));
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_FALSE(TradingOptions.KeyboardOrderMode);
    EXPECT_TRUE(frame_->Panel1012->Visible);
    EXPECT_FALSE(frame_->Panel12->Visible);
    EXPECT_STREQ(AnsiString(frame_->ComboBox1001->Text).c_str(), "cu2605");
    EXPECT_STREQ(AnsiString(frame_->XPEdit1001->Text).c_str(), "3");
    EXPECT_STREQ(AnsiString(frame_->XPEdit1002->Text).c_str(), "挂单价");
}

// Runs the item twice, first with no program to start and then with a small script that records
// its arguments and its standard input.
TEST_F(TradeAreaFrame, TheWebItemStartsItsProgramWithThePasswordOnStandardInputOnly) {
    // The caption ends at the first colon and the rest is the address, which has colons of its
    // own; the -L and -A arguments below show the two parts. Both keys are written before
    // FillTradeNavigation, which builds the items.
    WritePrivateProfileStringA("treeView", "treeItem1", "网上交易:http://127.0.0.1/web", "..\\cfg\\usersetting.ini");
    WritePrivateProfileStringA("treeView", "treeItem1T_M_ID", "7", "..\\cfg\\usersetting.ini");
    TraderApi.GetShortNameOfTradeSystem = [](char* name) { return strcpy(name, "GNNT"), 0; };
    frame_->FillTradeNavigation();
    ShowOnPage(TradingPage::Trade);
    // The added item is the last of the 11 roots, index 10, which is why the End key reaches it.
    ASSERT_EQ(frame_->XPTreeView1->Items->Roots().size(), 11u);
    EXPECT_STREQ(AnsiString(frame_->XPTreeView1->Items->Roots()[10]->Text).c_str(), "网上交易");
    // The session's account and password, as the login button leaves them; it opens the day's log first.
    std::filesystem::copy_file(VX_DIZIDERE_SO, tree_.Program() + "/dizidere.so");
    ASSERT_TRUE(LoadLoggerLibrary());
    TradeLogin& login = frame_->Trade->Login();
    login.SetVerifyCode("1234");
    TradeLoginInput in;
    in.server = 2;
    in.account = "8001";
    in.password = "s3cret-pw";
    in.second = "1234";
    ASSERT_TRUE(login.Press(in).called);
    // The page is put back by hand, and the layout run again, so the item is chosen from the trade
    // page with node 0 selected.
    frame_->Trade->Events().Session().TradingPage = TradingPage::Trade;
    frame_->Panel7Resize(nullptr);
    // Does not wait for a result, since the selection is expected to return to node 0; each caller
    // waits for its own sign, a message box or the script's file.
    auto selectWebItem = [&] {
        ASSERT_TRUE(vxtest::Drain(frame_->GetHandle()));
        ::SetFocus(frame_->XPTreeView1->GetHandle());
        vxtest::PressKey(frame_->XPTreeView1->GetHandle(), VK_END);
    };

    // Without the program its text is shown, and the selection stays.
    {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        selectWebItem();
        ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked().back().textGbk, "webpost.exe文件未找到或损坏  ");
    }
    EXPECT_EQ(frame_->XPTreeView1->Selected->GetIndex(), 0);

    // A program that keeps its arguments and what it reads.
    const std::string program = tree_.Program() + "/webpost";
    // The script writes both files under temporary names and renames args last, so once args
    // exists both files are complete and can be read.
    tree_.WriteFile("vexa/program/webpost",
                    "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/args.tmp\"\ncat > \"$d/input.tmp\"\n"
                    "mv \"$d/input.tmp\" \"$d/input\"\nmv \"$d/args.tmp\" \"$d/args\"\n");
    // The program is started as a process, so the script needs the right to execute.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    vxtest::MessageBoxes none;
    selectWebItem();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return tree_.Exists("vexa/program/args"); }, 30000));
    EXPECT_EQ(none.Count(), 0u);
    // The script prints one argument per line, so this comparison covers the whole command line
    // and shows that the password is not on it.
    EXPECT_EQ(tree_.ReadFile("vexa/program/args"), "-L网上交易\n-Ahttp://127.0.0.1/web\n-U8001\n-M7\n-I02\n");
    EXPECT_EQ(tree_.ReadFile("vexa/program/input"), "s3cret-pw\n");
    EXPECT_EQ(frame_->XPTreeView1->Selected->GetIndex(), 0) << "the web item opens no page";
}

TEST_F(TradeAreaFrame, AnEmptyContractBoxShowsItsGreyHintAndALongLinkIsRefused) {
    ShowOnPage(TradingPage::Trade);
    // The combo box's first child window is its edit, which is the window that draws the hint.
    HWND edit = GetWindow(frame_->ComboBox1001->GetHandle(), GW_CHILD);
    ASSERT_NE(edit, nullptr);
    // Lets the edit erase its background into a bitmap of the test's own and counts the pixels in
    // the hint's colour. Filling it white first keeps undefined bitmap contents out of the count.
    auto hintPixels = [&] {
        HDC screen = GetDC(edit);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 20);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 100, 20};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
        SendMessageA(edit, WM_ERASEBKGND, WPARAM(dc), 0);
        int grey = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x) grey += GetPixel(dc, x, y) == kContractBoxHintColour;
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(edit, screen);
        return grey;
    };
    EXPECT_GT(hintPixels(), 0);
    ::SetFocus(edit);
    vxtest::PressKey(edit, 'C', "c");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return GetWindowTextLengthA(edit) == 1; }));
    EXPECT_EQ(hintPixels(), 0);
    // Emptied by the program (a reset of the order panel), the box shows the hint again.
    SendMessageA(edit, WM_SETTEXT, 0, LPARAM(""));
    EXPECT_GT(hintPixels(), 0);

    // The notification is built by hand and sent to Panel13, naming the rich edit as its sender.
    // Its range of 600 characters is the long link; no such text has to be in the control.
    ENLINK link{};
    link.nmhdr.hwndFrom = frame_->XPRichEdit1->GetHandle();
    link.nmhdr.code = EN_LINK;
    link.msg = WM_LBUTTONDOWN;
    link.chrg = {0, 600};
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    // SendMessage returns only after the handler has finished, so the box has already been
    // answered. The result 1 marks the click as handled, whereas a mere mouse move over the same
    // link gives 0.
    EXPECT_EQ(SendMessageA(frame_->Panel13->GetHandle(), WM_NOTIFY, 0, LPARAM(&link)), 1);
    EXPECT_EQ(boxes.Asked().back().textGbk, "链接地址太长。  ");
    link.msg = WM_MOUSEMOVE;
    EXPECT_EQ(SendMessageA(frame_->Panel13->GetHandle(), WM_NOTIFY, 0, LPARAM(&link)), 0);
}

}  // namespace

namespace {

// Like the finalize counter, these two stand at namespace scope because the replaced library
// function captures nothing: one keeps the password it was given, the other is the result it
// returns.
std::string FundsPasswordSeen;
int FundsPasswordAnswer = 0;

// 银期转帐 clicked with the funds password asked: the password typed into the prompt reaches the broker library,
// whose refusal is shown with its number; the page stays.
TEST_F(TradeAreaFrame, TheTransferItemAsksTheFundsPasswordAndShowsTheLibrarysRefusal) {
    // This option turns the question for the funds password on, so it is set before the item is
    // clicked.
    ConfigureMgr::Instance()->WriteString(CFG_TRADING, "Option", "IOfundpwd", "1");
    TraderApi.IOfundPwdValidate = [](const char* password) {
        FundsPasswordSeen = password;
        return FundsPasswordAnswer;
    };
    ShowOnPage(TradingPage::Trade);
    TTreeNode* transfer = nullptr;
    // The item is looked up by its caption, so the test does not depend on its place in the tree.
    for (int i = 0; i < frame_->XPTreeView1->Items->Count; ++i)
        if (TTreeNode* node = frame_->XPTreeView1->Items->GetItem(i);
            std::string(AnsiString(node->Text).c_str()) == "银期转帐")
            transfer = node;
    ASSERT_NE(transfer, nullptr);
    // Any result other than 0 would do as a refusal; 7 is what the message must show in brackets.
    FundsPasswordAnswer = 7;
    int prompts = 0;
    // Takes the place of the user while the prompt is modal. An unexpected form is cancelled so
    // that the test fails instead of hanging; for the right one mrNone is returned, because the
    // button has already set the form's own ModalResult.
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* prompt = dynamic_cast<TIOfundsValidateDiag*>(form);
        EXPECT_NE(prompt, nullptr);
        if (!prompt) return mrCancel;
        ++prompts;
        vxtest::TypeInto(prompt->XPEdit1, "fund8");
        vxtest::Click(prompt->XPButton1->GetHandle(), 5, 5);
        EXPECT_TRUE(vxtest::PumpUntil([&] { return prompt->ModalResult != mrNone; }));
        return mrNone;
    });
    {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        const TRect r = transfer->DisplayRect(true);
        vxtest::Click(frame_->XPTreeView1->GetHandle(), (r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
        ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked()[0].textGbk, "密码验证失败 (7) 。  ");
    }
    // The responder refers to a local counter, so it must be removed before the test returns.
    SetModalFormResponder(nullptr);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(FundsPasswordSeen, "fund8");
    EXPECT_EQ(frame_->Trade->Events().Session().TradingPage, TradingPage::Trade);
    // TraderApi outlives this test, so its function is taken out again and later tests do not find
    // it set.
    TraderApi.IOfundPwdValidate = nullptr;
}

}  // namespace
