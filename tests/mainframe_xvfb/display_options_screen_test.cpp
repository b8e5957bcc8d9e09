// The display options dialog from the terminal's own menus on a real display: "选项(&O)" shows the page list, and
// the bid/ask zoom typed on the quote-window page grows the board's current row at once; the board's popup 属性 and
// a candlestick chart's properties item open it on their one page, the chart's "确定" leaving the trend settings
// alone; the bars' 自定义(&C) renews the status bar's rows with a contract picked; a skin chosen there recolours the
// open page's borders and keeps the period buttons of an active chart; after every close the dialog flags are as
// they were, so keys reach the views again (grabs saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "analytics/data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "board/report_form.h"
#include "board/sel_stock_dlg.h"
#include "charts/tech_form.h"
#include "charts/tick_chart.h"
#include "charts/trend_form.h"
#include "commands/quote_option_dlg.h"
#include "controls/menu_bar.h"
#include "controls/msg_draw_grid.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "core/util_globals.h"
#include "mainframe/frame_page.h"
#include "mainframe/main_skin.h"
#include "mainframe/tmframe.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "testing/harness.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/frame_board.h"
#include "tests/shared/png_grab.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/toolbar.h"
#include "views/mv_main.h"
#include "views/view_attr.h"
#include "views/view_factory.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

// A view of the market's first contract made on the page's active cell; null unless it comes to be shown.
TMultiViewChild* OpenOnActiveCell(TMultiViewMain* page, ViewKind kind) {
    // The tests assert a CellCount() above 0 before calling, because with no active cell this
    // takes cell 0 without checking that the page has one.
    TMultiViewChild* cell = page->ActiveCell ? page->ActiveCell : page->Cells->GetAt(0);
    VIEW_ATTR_15 a;
    InitViewAttr(kind, a);
    a.contract.Set(STKPTR(GetMarket(0)->nameTable));
    TMultiViewChild* view = page->CreateView(cell->node, a, true, 1, false);
    // The null test comes first, so the lambda never reads through a null view. A view that was
    // made but does not come to be shown in time also gives null, which is why callers assert on
    // the result.
    return view && PumpUntil([&] { return view->shown != 0; }) ? view : nullptr;
}

// The zoom, row style and colour scheme are globals that outlive a test. The constructor saves
// them before loading schemes or showing the frame, and the destructor puts them back, so one
// test's dialog does not change what the next one starts from.
class DisplayOptionsOnScreen : public FrameOverCopper {
  protected:
    DisplayOptionsOnScreen() : FrameOverCopper(20) {
        savedZoom_ = BoardZoomLevel;
        savedStyle_ = BoardRowStyle;
        savedScheme_ = ColorScheme;
        // The shipped colours, so the grabs show the board as a user sees it.
        LoadColorScheme(0);
        // Both schemes are loaded before ShowFrame(), so the frame and its board come up with them
        // in place.
        LoadFontScheme(0);
        ShowFrame();
    }
    ~DisplayOptionsOnScreen() override {
        // The frame closes before the globals go back, so its views are closed while the values
        // they ran with still stand.
        CloseTestFrame(frame_, false);
        BoardZoomLevel = savedZoom_;
        // The factor is not saved but worked out again from the saved level: a saved level of 50
        // gives 2.0, a saved level of 0 gives 1.0.
        BoardZoomFactor = savedZoom_ > 0 ? 2.0f : 1.0f;
        BoardRowStyle = savedStyle_;
        ColorScheme = savedScheme_;
    }
    // Reads the ini file in the test's user folder rather than the program's memory, so a match
    // proves the value was written out. The "<absent>" default tells a missing key from one saved
    // with an empty value.
    std::string Read(const char* file, const char* section, const char* key) const {
        char value[256];
        GetPrivateProfileStringA(section, key, "<absent>", value, sizeof value,
                                 (markets_.Tree().User() + "/" + file).c_str());
        return value;
    }
    static void ClickOn(TWinControl* control) {
        Click(control->Handle, control->Width / 2, control->Height / 2);
        Drain(control->Handle);
    }
    // Types as a user would: click, wait for the focus, clear, then key in the text. Keys sent
    // before the focus arrives might not reach the edit. A failed ASSERT leaves this helper but
    // not the calling test.
    static void TypeZoom(TXPEdit* edit, const std::string& text) {
        Click(edit->Handle, edit->Width / 2, edit->Height / 2);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit->Handle; }));
        // The click may leave the caret mid-text and Backspace removes what stands before it, so
        // End comes first each time. Four rounds clear up to four characters; a longer old value
        // would leave a rest and fail the final wait.
        for (int n = 0; n < 4; ++n) {
            PressKey(edit->Handle, VK_END);
            PressKey(edit->Handle, VK_BACK, "\b");
        }
        for (char c : text) {
            PressKey(edit->Handle, VK_END);
            // Virtual-key codes of letters equal their capitals, hence toupper; digits pass
            // unchanged, so '5' goes as key 0x35 with the text "5". The cast keeps toupper defined
            // for characters above 127.
            PressKey(edit->Handle, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
        }
        ASSERT_TRUE(PumpUntil([&] { return EditText(edit) == text; }));
    }
    // A grab that is not valid is skipped quietly: the pictures are for people to look at and do
    // not decide whether a test passes.
    static void SaveGrab(const char* name, HWND window) {
        const WindowImage image = GrabWindow(window);
        if (image.Valid()) packgrab::SavePng(name, image.pixels, image.width, image.height);
    }

    int savedZoom_ = 0, savedStyle_ = 0;
    COLORSCHEME savedScheme_;
};

TEST_F(DisplayOptionsOnScreen, TheBidAskZoomTypedInTheMenusDialogGrowsTheBoardsRowAtOnce) {
    TReport* board = ShowBoard({0, 9, 6});
    ASSERT_NE(board, nullptr);
    // The row number and its height are taken before the dialog opens, so the later comparison is
    // about the same row.
    const int row = board->DrawGrid1->Row;
    const int before = board->DrawGrid1->RowHeights[row];
    bool pageList = false;
    int grown = 0;
    // Starts at 1 while the check below wants 0, so the test fails if the responder never gets as
    // far as reading the bit.
    uint32_t wheelBefore = 1;
    uint8_t hotKeysInside = 0;
    // The responder runs inside the menu item's Click() further down, while the dialog is up. What
    // it sees goes into locals captured by reference and is checked after the click returns.
    // Returning mrNone leaves the result to the dialog's own OK button.
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* d = dynamic_cast<TQuoteOptionDlg*>(form);
        // ASSERT macros need a function returning void, so this lambda uses EXPECT and then leaves
        // by itself; mrCancel ends an unexpected form.
        EXPECT_NE(d, nullptr);
        if (!d) return mrCancel;
        hotKeysInside = HotKeysBlocked;
        pageList = d->XPListBox1->Visible && d->Panel3->Visible;
        SaveGrab("display_options_page0.png", d->GetHandle());
        // Item 1 is the second entry of the page list. The click lands 20 pixels in from its left
        // edge at half its height: a top of 24 and a bottom of 48 give y = 36.
        const TRect item = d->XPListBox1->ItemRect(1);
        Click(d->XPListBox1->Handle, item.left + 20, (item.top + item.bottom) / 2);
        EXPECT_TRUE(PumpUntil([&] { return d->Panel2->Visible; }));
        TypeZoom(d->XPEditF3, "50");
        // This wait comes before OK is pressed, so it shows the board following the typed zoom
        // while the dialog is still open.
        EXPECT_TRUE(PumpUntil([&] { return board->DrawGrid1->RowHeights[row] > before; }));
        grown = board->DrawGrid1->RowHeights[row];
        SaveGrab("display_options_page1.png", d->GetHandle());
        SaveGrab("display_options_board_zoomed.png", board->DrawGrid1->GetHandle());
        // 滚动一页, which the board takes only once the dialog's OK has told every view.
        ::SetFocus(d->XPComboBox2->Handle);
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == d->XPComboBox2->Handle; }));
        // Home goes to the first entry whatever was selected, and Down then moves to index 1, so
        // the outcome does not depend on the saved setting.
        PressKey(d->XPComboBox2->Handle, VK_HOME);
        PressKey(d->XPComboBox2->Handle, VK_DOWN);
        EXPECT_TRUE(PumpUntil([&] { return d->XPComboBox2->ItemIndex == 1; }));
        // Read just before OK is clicked: 0 here and 0x80 after the dialog has closed show that OK
        // brought the change, not the selection in the combo box.
        wheelBefore = board->attr.property & 0x80;
        ClickOn(d->XPButton1);
        return mrNone;
    });
    frame_->O2->Click();
    Drain(frame_->GetHandle());
    SaveGrab("display_options_board_after.png", board->DrawGrid1->GetHandle());
    EXPECT_TRUE(pageList);
    EXPECT_EQ(hotKeysInside, 1);
    EXPECT_GT(grown, before);
    // The new zoom is checked twice, in the running program and in the saved file, since either
    // could be right without the other.
    EXPECT_EQ(BoardZoomLevel, 50);
    EXPECT_EQ(Read("defui.ini", "UI", "BSZoom2"), "50");
    EXPECT_EQ(wheelBefore, 0u);
    EXPECT_EQ(board->attr.property & 0x80, 0x80u);
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
}

TEST_F(DisplayOptionsOnScreen, TheBoardsPopupOpensTheQuoteWindowPageAlone) {
    TReport* board = ShowBoard({0, 9, 6});
    ASSERT_NE(board, nullptr);
    bool alone = false;
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* d = dynamic_cast<TQuoteOptionDlg*>(form);
        if (!d) return mrCancel;
        // The two flags have to be read in here, while the dialog is open; after the click returns
        // both are expected to be 0 again.
        alone = !d->XPListBox1->Visible && d->Panel2->Visible && !d->Panel1->Visible && !d->XPButton2->Visible &&
                std::string(AnsiString(d->XPButton1->Caption).c_str()) == "确定" && ModalDialogActive == 1 &&
                HotKeysBlocked == 1;
        SaveGrab("display_options_board.png", d->GetHandle());
        ClickOn(d->XPButton1);
        return mrNone;
    });
    board->O1->Click();
    EXPECT_TRUE(alone);
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
}

TEST_F(DisplayOptionsOnScreen, ACandlestickChartsPropertiesShowItsOnePageAndLeaveTheTrendSettings) {
    TMultiViewMain* page = FramePageView(frame_->Page);
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->CellCount(), 0);
    auto* chart = dynamic_cast<TTechForm*>(OpenOnActiveCell(page, ViewKind::KLine));
    ASSERT_NE(chart, nullptr);
    bool onePage = false;
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* d = dynamic_cast<TQuoteOptionDlg*>(form);
        if (!d) return mrCancel;
        onePage = !d->XPListBox1->Visible && d->Panel1->Visible && d->GroupBox1->Visible && !d->GroupBox2->Visible &&
                  d->XPButton2->Visible;
        SaveGrab("display_options_kline.png", d->GetHandle());
        ClickOn(d->XPButton1);
        return mrNone;
    });
    chart->NProperty->Click();
    EXPECT_TRUE(onePage);
    // The two keys share a file. The chart's own key being present proves that OK did save, so the
    // missing trend key means it was left out and not that nothing was written.
    EXPECT_EQ(Read("clrfont.ini", "Parameter", "TickZoomLevel"), "<absent>");
    EXPECT_NE(Read("clrfont.ini", "Parameter", "ZoomLevel"), "<absent>");
    EXPECT_EQ(HotKeysBlocked, 0);
    EXPECT_EQ(ModalDialogActive, 0);
}

// A width saved on a chart's own page reaches the open chart at once: the candlestick chart's bar width and the
// trend's tick-chart width, both set to the widest.
TEST_F(DisplayOptionsOnScreen, ASavedChartWidthReachesTheOpenChart) {
    RegisterTrendChart();
    TMultiViewMain* page = FramePageView(frame_->Page);
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->CellCount(), 0);
    // The combo box is passed as a pointer to member because the dialog does not exist yet; the
    // responder applies it once the form is there. The dialog runs inside the Click() calls below,
    // while the captured parameters are still alive.
    auto widest = [&](TMultiViewChild* view, auto combo) {
        SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
            auto* d = dynamic_cast<TQuoteOptionDlg*>(form);
            if (!d) return mrCancel;
            TXPComboBox* box = d->*combo;
            ::SetFocus(box->Handle);
            EXPECT_TRUE(PumpUntil([&] { return GetFocus() == box->Handle; }));
            PressKey(box->Handle, VK_END);
            // End should select the last entry, so with seven entries the index waited for is 6.
            EXPECT_TRUE(PumpUntil([&] { return box->ItemIndex == box->Items->Count - 1; }));
            ClickOn(d->XPButton1);
            return mrNone;
        });
        // The view's real type decides which properties item is clicked; a cast that does not fit
        // gives null and its line does nothing.
        if (auto* chart = dynamic_cast<TTechForm*>(view)) chart->NProperty->Click();
        if (auto* trend = dynamic_cast<TRendForm*>(view)) trend->NProperty->Click();
    };

    auto* chart = dynamic_cast<TTechForm*>(OpenOnActiveCell(page, ViewKind::KLine));
    ASSERT_NE(chart, nullptr);
    widest(chart, &TQuoteOptionDlg::XPComboBox3);
    EXPECT_TRUE(PumpUntil([&] { return chart->zoomLevel == 28; })) << chart->zoomLevel;

    auto* trend = dynamic_cast<TRendForm*>(OpenOnActiveCell(page, ViewKind::Trend));
    ASSERT_NE(trend, nullptr);
    widest(trend, &TQuoteOptionDlg::XPComboBox6);
    EXPECT_TRUE(PumpUntil([&] { return trend->Tick.zoom == TickZoomOfLevel(6); })) << trend->Tick.zoom;
    // Undoes the registration made at the top of the test, so the trend view class does not stay
    // registered for later tests.
    RegisterViewClass(ViewKind::Trend, nullptr);
}

TEST_F(DisplayOptionsOnScreen, TheBarsCustomiseItemRenewsTheStatusBarRowsWithTheContractPicked) {
    auto* rows = static_cast<SBStockDataCenter*>(GetCenterByType(GetDataCenter(), kSBStockDataCenter));
    ASSERT_NE(rows, nullptr);
    // The fifth entry of the name table, which the checks at the end expect to be cu2405.
    const STKPTR picked(GetMarket(0)->nameTable + 4);
    bool statusPage = false;
    // Both start at the opposite of the expected value, so the checks fail if the responder never
    // reaches the options dialog.
    uint8_t hotKeysInside = 1, modalInside = 0;
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        // This one responder answers two forms. Clicking the select button in the options dialog
        // opens the contract picker, which comes back into this lambda; it gets its contract and
        // mrOk, and the outer call then goes on with the edit already filled.
        if (auto* picker = dynamic_cast<TSelStockDlg*>(form)) {
            picker->Chosen = picked;
            return mrOk;
        }
        auto* d = dynamic_cast<TQuoteOptionDlg*>(form);
        if (!d) return mrCancel;
        statusPage = d->Panel4->Visible && !d->XPListBox1->Visible;
        hotKeysInside = HotKeysBlocked;
        modalInside = ModalDialogActive;
        ClickOn(d->StatusBarStock1Select);
        EXPECT_EQ(EditText(d->StatusBarStock1), "市场/沪铜");
        SaveGrab("display_options_status_bar.png", d->GetHandle());
        ClickOn(d->XPButton1);
        return mrNone;
    });
    frame_->C3->Click();
    EXPECT_TRUE(statusPage);
    // Opened from this menu the dialog leaves the hot keys unblocked, unlike the 选项 item and the
    // board's popup, where the flag is 1; the modal flag is set in all three cases.
    EXPECT_EQ(hotKeysInside, 0);
    EXPECT_EQ(modalInside, 1);
    EXPECT_EQ(ModalDialogActive, 0);
    EXPECT_EQ(Read("Setting.ini", "StatusBar", "Stock1"), "沪,3100,cu2405,0");
    // Row 0 of the data centre must hold the new contract without a restart: the saved line above
    // proves the file, this proves the running rows.
    const NAMEITEM* item = rows->GetNameItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->code, "cu2405");
}

// The shipped skins in the program folder, the frame started on 1\0 (toolbar on top).
class SkinChoiceOnScreen : public FrameOverCopper {
  protected:
    SkinChoiceOnScreen() : FrameOverCopper(5), savedLayout_(SkinLayout), savedSkin_(SkinNumber) {
        // The skins and the two settings have to be in place before ShowFrame(), since the frame
        // takes its layout and skin as it starts. Files already in the skin folder are
        // overwritten.
        std::filesystem::copy(
            VX_GENERATED_SKINS, std::filesystem::path(markets_.Tree().Program()) / "skin",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "Layout", 1);
        ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "Skin", 0);
        ShowFrame();
    }
    ~SkinChoiceOnScreen() override {
        CloseTestFrame(frame_, false);
        SkinLayout = savedLayout_;
        SkinNumber = savedSkin_;
    }
    int32_t savedLayout_, savedSkin_;
};

TEST_F(SkinChoiceOnScreen, ASkinChosenInTheOptionsRecoloursThePagesBordersAndKeepsTheChartsPeriodButtons) {
    ASSERT_EQ(SkinLayout, 1);
    ASSERT_EQ(SkinNumber, 0);
    TMultiViewMain* page = FramePageView(frame_->Page);
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->CellCount(), 0);
    auto* chart = dynamic_cast<TTechForm*>(OpenOnActiveCell(page, ViewKind::KLine));
    ASSERT_NE(chart, nullptr);
    // The period buttons must be visible before the skin changes, otherwise the check at the end
    // that they are kept would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return frame_->Cycle1->Visible; }));

    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* d = dynamic_cast<TQuoteOptionDlg*>(form);
        if (!d) return mrCancel;
        ::SetFocus(d->XPComboBox5->Handle);
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == d->XPComboBox5->Handle; }));
        PressKey(d->XPComboBox5->Handle, VK_HOME);
        PressKey(d->XPComboBox5->Handle, VK_DOWN);
        EXPECT_TRUE(PumpUntil([&] { return d->XPComboBox5->ItemIndex == 1; }));
        Click(d->XPButton1->Handle, d->XPButton1->Width / 2, d->XPButton1->Height / 2);
        // The click is handled through messages, so the responder waits for mrOk before it
        // returns; leaving earlier could end the dialog without the new skin applied.
        EXPECT_TRUE(PumpUntil([&] { return d->ModalResult == mrOk; }));
        return mrNone;
    });
    frame_->O2->Click();
    ASSERT_EQ(SkinNumber, 1);
    // Asked for after the change, so the path should lead to the new skin's file; the expected
    // colours are read from there and not written into the test.
    const std::string ini = SkinIniPath();
    const auto active = COLORREF(GetPrivateProfileIntA("Color", "ActiveSubWndBorder", 0, ini.c_str()));
    // If both skins used the same colour, a page that was never recoloured would pass too, so the
    // test stops here in that case.
    ASSERT_NE(active, COLORREF(GetPrivateProfileIntA(
                          "Color", "ActiveSubWndBorder", 0,
                          (std::filesystem::path(markets_.Tree().Program()) / "skin/1/0/skin.ini").c_str())))
        << "the two skins frame the active cell in colours of their own";
    EXPECT_EQ(page->ActiveSubWndBorder, active);
    EXPECT_EQ(page->SubWndBorder, COLORREF(GetPrivateProfileIntA("Color", "SubWndBorder", 0, ini.c_str())));
    EXPECT_EQ(page->SubWndBorderInner, COLORREF(GetPrivateProfileIntA("Color", "SubWndBorderInner", 0, ini.c_str())));
    // The page shows it: the active cell's frame at the page's left edge.
    EXPECT_TRUE(PumpUntil([&] {
        const WindowImage shown = GrabWindow(page->GetHandle());
        // Samples the leftmost column at half height, for example (0, 300) in a window 600 high.
        // The mask drops the top byte, which is no part of the colour. The wait gives the page
        // time to repaint, as its fields may change before its pixels do.
        return shown.Valid() && (shown.At(0, shown.height / 2) & 0xFFFFFF) == active;
    }));
    EXPECT_TRUE(frame_->Cycle1->Visible) << "the active chart keeps its period buttons";
    EXPECT_TRUE(frame_->CycleTrend->Visible);
}

}  // namespace
