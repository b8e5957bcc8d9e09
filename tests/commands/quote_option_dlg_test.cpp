// The display options dialog driven as a user does, over a market table in a temporary runtime tree: the page each
// caller shows, the quote-window page that writes at once, skins, the status-bar rows, the chart page's save with
// its order and refusals, the detail lists by kind, the side panels' bid/ask font and the colour tool.
#include "commands/quote_option_dlg.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board/sel_stock_dlg.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_check_list_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "controls/xp_tab_control.h"
#include "core/detail_items.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "testing/harness.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/options_fixture.h"
#include "vcl/panel.h"
#include "views/view_attr.h"
#include "views/view_helpers.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

// Gives a std::string so that EXPECT_EQ compares text and prints it when it differs.
std::string Str(const AnsiString& text) {
    return text.c_str();
}

// The main window's stand-in: it keeps the chart settings' notices, which the pumps of the clicks deliver.
std::vector<LPARAM>* gThemeChanges = nullptr;
LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_THEME_CHANGED && gThemeChanges) gThemeChanges->push_back(lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Owns a real window that the dialog can post to. One instance at a time is supported, since
// gThemeChanges points at the changes_ of the latest one.
class MainWindowStandIn {
  public:
    MainWindowStandIn() {
        // Every test builds a new fixture in the same process, and a window class name can be
        // registered only once there, so the flag outlives the instances.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = MainWindowProc;
            wc.lpszClassName = "VxOptionsMainStandIn";
            RegisterClassExA(&wc);
            registered = true;
        }
        hwnd_ = CreateWindowExA(0, "VxOptionsMainStandIn", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        gThemeChanges = &changes_;
    }
    ~MainWindowStandIn() {
        // The pointer is cleared before the window goes, so nothing handled during DestroyWindow
        // is written to a vector about to be destroyed.
        gThemeChanges = nullptr;
        DestroyWindow(hwnd_);
    }
    HWND Handle() const { return hwnd_; }
    // Drains first, so notices still waiting in the queue are counted, then hands them over and
    // leaves the list empty. A test calls it once to drop earlier notices and again to read those
    // of its own step.
    std::vector<LPARAM> Take() {
        vxtest::Drain(hwnd_);
        return std::exchange(changes_, {});
    }

  private:
    HWND hwnd_;
    std::vector<LPARAM> changes_;
};

// Stands in for the main frame and counts what the dialog asks of it. The counts also grow while a
// dialog opens, so tests compare against a value taken just before their step.
class RecordingFrame : public DisplayOptionsFrame {
  public:
    HWND MainWindow() const override { return window; }
    void ApplyStyleToBoards() override { ++boardRestyles; }
    void RefreshChartSidePanels() override { ++sidePanelRefreshes; }
    bool StartColourTool() override {
        ++toolStarts;
        // The first start fails and later ones succeed, so one test can see both the error message
        // and its absence.
        return toolStarts > 1;
    }
    HWND window = nullptr;
    int boardRestyles = 0, sidePanelRefreshes = 0, toolStarts = 0;
};

MarketSetup Market(int16_t id, uint8_t kind, const char* folder, const char* name, std::vector<VarietySetup> v) {
    MarketSetup m = OptionMarket(id, kind, folder, std::move(v));
    m.name = name;
    return m;
}

// Positions: 0 上海 (indices), 1 深圳 (an index and options), 2 现货 (a spot variety).
std::vector<MarketSetup> Markets() {
    std::vector<SessionSetup> day = {{900, 1130}, {1300, 1500}};
    return {Market(1000, 0, "sse", "上海", {{10, "ZS", day}}),
            Market(1001, 0, "szse", "深圳", {{10, "ZS", day}, {111, "QQ", day}}),
            Market(5000, 1, "spot", "现货", {{204, "XH", day}})};
}

// Each test writes settings files if it needs them, opens the dialog with Open, works it by clicks
// and keys, then reads back the files, the globals and the frame's counts. The dialog refers to
// frame_, and frame_ carries the window of main_, so both must outlive it.
class QuoteOptionDialog : public OptionTable {
  protected:
    QuoteOptionDialog() : OptionTable(Markets()) {
        Contracts("spot", {{"AG01", "白银现货", 0, ""}});
        // The contracts have to be in place before Build, which makes the table the dialog looks
        // them up in.
        EXPECT_TRUE(Build());
        frame_.window = main_.Handle();
        // Row style and zoom are globals that the dialog changes as it loads, so they are saved
        // here and put back by the destructor; otherwise one test's settings would show in the
        // next.
        savedStyle_ = BoardRowStyle;
        savedZoom_ = BoardZoomLevel;
        BoardRowStyle = 1;
        auto* group = new CVxIndexGroup;
        // The number says where an indicator may be used, as the refusal test shows: 2 is accepted
        // as the main chart's first indicator, 1 as an overlay on it and 0 in the sub-chart list.
        // MA with 1 is therefore refused both as a first indicator and as a sub-chart one.
        for (auto [name, placement] : std::vector<std::pair<const char*, uint32_t>>{
                 {"K", 2}, {"BAR", 2}, {"MA", 1}, {"BOLL", 1}, {"VOL", 0}, {"MACD", 0}}) {
            auto* index = new CVxIndex;
            strcpy(index->name, name);
            index->flags = placement;
            group->AddIndex(index);
        }
        // The manager is a singleton shared by all tests in the process, so the destructor clears
        // it again.
        CVxIndexManager::Instance()->AddGroup(group);
    }
    // The dialog is deleted in the body, before the members it refers to are destroyed. Deleting
    // null is harmless, so tests that closed their dialog themselves need only have reset dialog_.
    ~QuoteOptionDialog() override {
        delete dialog_;
        SetModalFormResponder(nullptr);
        CVxIndexManager::Instance()->Clear();
        BoardRowStyle = savedStyle_;
        BoardZoomLevel = savedZoom_;
        BoardZoomFactor = 1.0f;
    }

    // Takes the steps in the order the dialog needs: the contract first, then page, view and
    // settings, and only then the window. It overwrites dialog_, so a test opening a second dialog
    // must delete the first one before. The default contract lies outside the three markets of the
    // table.
    TQuoteOptionDlg& Open(int page, bool pageList, uint32_t viewKind,
                          const STKPTR& contract = STKPTR(255, 255, 0xFFFF)) {
        dialog_ = new TQuoteOptionDlg(nullptr, frame_);
        dialog_->Contract = contract;
        dialog_->SelectPage(page);
        dialog_->SetupForView(pageList, viewKind);
        dialog_->LoadSettings(false);
        dialog_->Show();
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog_->GetHandle()) != 0; }));
        // Drops the notices caused by opening, so ThemeChanges later returns only those of the
        // test's own actions.
        main_.Take();
        return *dialog_;
    }
    void User(const std::string& file, const std::string& text) { tree.Tree().WriteFile("VexaUser/" + file, text); }
    // Reads the file itself rather than the dialog's state. A missing key comes back as
    // "<absent>", which keeps "never written" apart from any value the dialog stores.
    std::string Read(const char* file, const char* section, const char* key) const {
        char value[512];
        GetPrivateProfileStringA(section, key, "<absent>", value, sizeof value,
                                 (tree.Tree().User() + "/" + file).c_str());
        return value;
    }
    std::string Ui(const char* key) const { return Read("defui.ini", "UI", key); }
    std::string Chart(const char* key) const { return Read("clrfont.ini", "Parameter", key); }
    std::string StatusBar(const char* key) const { return Read("Setting.ini", "StatusBar", key); }

    // Typed key by key at the end of the text, after emptying it; an edit that rewrites its text as it changes
    // (the zoom edits never go empty) still ends with what the keys typed, as far as it takes them.
    static void Type(TCustomEdit* edit, const std::string& text) {
        // A real click gives the edit the focus, and the keys are held back until it has it. A
        // failed ASSERT here leaves only this helper; the calling test runs on with the failure
        // recorded.
        Click(edit->Handle, edit->Width / 2, edit->Height / 2);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit->Handle; }));
        // The count is fixed before the first key, since an edit that refills itself would never
        // reach length zero. The two extra backspaces do nothing in an edit that is already empty.
        for (size_t n = EditText(edit).size() + 2; n > 0; --n) {
            PressKey(edit->Handle, VK_END);
            PressKey(edit->Handle, VK_BACK, "\b");
        }
        for (char c : text) {
            // The caret is sent to the end before each character, because an edit that rewrites
            // its text may have moved it.
            PressKey(edit->Handle, VK_END);
            // Letter keys have the code of the capital, so "k" presses K and delivers "k" as its
            // text. The cast keeps toupper defined for bytes above 127.
            PressKey(edit->Handle, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
        }
        vxtest::Drain(edit->Handle);
    }
    // A negative coordinate means the middle of the control. Check boxes are clicked at x = 6,
    // near the left edge.
    static void ClickOn(TWinControl* control, int x = -1, int y = -1) {
        Click(control->Handle, x < 0 ? control->Width / 2 : x, y < 0 ? control->Height / 2 : y);
        vxtest::Drain(control->Handle);
    }
    // Picks by keyboard, so the box's own change handling runs as it would for a user. Index 2 is
    // Home and then Down twice; the wait fails if the box has too few items to get there.
    static void Choose(TXPComboBox* box, int index) {
        ::SetFocus(box->Handle);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == box->Handle; }));
        PressKey(box->Handle, VK_HOME);
        for (int i = 0; i < index; ++i) PressKey(box->Handle, VK_DOWN);
        ASSERT_TRUE(PumpUntil([&] { return box->ItemIndex == index; }));
    }
    // The click lands 40 pixels into the row, to the right of the tick box, so in the check list
    // it selects the item and leaves its tick alone.
    void ClickListItem(TListBox* list, int index, UINT keys = 0) {
        const TRect r = list->ItemRect(index);
        Click(list->Handle, r.left + 40, (r.top + r.bottom) / 2, 1, keys);
        vxtest::Drain(list->Handle);
    }
    void ClickTab(int index) {
        const TRect r = dialog_->XPTabControl1->TabRect(index);
        // A tab without a rectangle would put the click somewhere else, so the helper stops here
        // and names the index.
        ASSERT_LT(r.left, r.right) << index;
        Click(dialog_->XPTabControl1->Handle, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return dialog_->XPTabControl1->TabIndex == index; }));
    }
    std::vector<LPARAM> ThemeChanges() { return main_.Take(); }
    // Reads the captions in their present order, for the tab now showing; a copy taken before a
    // move or a tab change has to be read again.
    std::vector<std::string> DetailNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < dialog_->XPCheckListBox1->Items->Count; ++i)
            names.push_back(AnsiString(dialog_->XPCheckListBox1->Items->Strings[i]).c_str());
        return names;
    }

    RecordingFrame frame_;
    MainWindowStandIn main_;
    TQuoteOptionDlg* dialog_ = nullptr;
    int savedStyle_ = 0, savedZoom_ = 0;
};

TEST_F(QuoteOptionDialog, EachCallerSeesItsPage) {
    struct Case {
        int page;
        bool pageList;
        uint32_t kind;
        int shownPanel;  // 0 Panel3, 1 Panel2, 2 Panel1, 3 Panel4
        bool cancelShown, klineGroup, trendGroup, defaultsShown;
    };
    // The first row is the full dialog with its page list; the others show one page each. Kinds
    // 0x2001 and 0x2006 lose the Cancel button, 0x1002 keeps only the K-line group and 0x1001 only
    // the trend group. The defaults appear only in the full dialog.
    for (const Case& c : std::vector<Case>{{0, true, 0, 0, true, true, true, true},
                                           {1, false, 0x2001, 1, false, true, true, false},
                                           {1, false, 0x2006, 1, false, true, true, false},
                                           {2, false, 0x1002, 2, true, true, false, false},
                                           {2, false, 0x1001, 2, true, false, true, false},
                                           {3, false, 0, 3, true, true, true, false}}) {
        TQuoteOptionDlg& d = Open(c.page, c.pageList, c.kind);
        TPanel* const panels[4] = {d.Panel3, d.Panel2, d.Panel1, d.Panel4};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(panels[i]->Visible, i == c.shownPanel) << c.page << " panel " << i;
        EXPECT_EQ(d.XPListBox1->Visible, c.pageList);
        EXPECT_EQ(d.IsFullDialog(), c.pageList);
        EXPECT_EQ(d.XPButton2->Visible, c.cancelShown) << c.kind;
        EXPECT_EQ(d.GroupBox1->Visible, c.klineGroup) << c.kind;
        EXPECT_EQ(d.GroupBox2->Visible, c.trendGroup) << c.kind;
        EXPECT_EQ(d.XPEdit1->Visible, c.defaultsShown);
        EXPECT_EQ(d.XPComboBox1->Visible, c.defaultsShown);
        if (!c.pageList) {
            EXPECT_EQ(d.Panel1->Left, d.XPListBox1->Left);
            EXPECT_EQ(d.ClientWidth, d.Panel1->Left + d.Panel1->Width + 10);
            // With Cancel hidden, OK moves right from 286 to 365 pixels past the panel's edge.
            EXPECT_EQ(d.XPButton1->Left, d.Panel1->Left + (c.cancelShown ? 286 : 365));
        }
        // Open does not free the previous dialog, so each case deletes its own, and the null keeps
        // the destructor from deleting it twice.
        delete dialog_;
        dialog_ = nullptr;
    }

    // With the page list, a click on an entry swaps the visible panel: entry 3 shows Panel4 and
    // entry 1 shows Panel2.
    TQuoteOptionDlg& d = Open(0, true, 0);
    ClickListItem(d.XPListBox1, 3);
    EXPECT_TRUE(d.Panel4->Visible);
    EXPECT_FALSE(d.Panel3->Visible);
    ClickListItem(d.XPListBox1, 1);
    EXPECT_TRUE(d.Panel2->Visible);
    EXPECT_FALSE(d.Panel4->Visible);
    EXPECT_TRUE(d.XPButton2->Visible);
}

TEST_F(QuoteOptionDialog, QuoteWindowPageWritesAsItChangesAndCancelKeepsIt) {
    TQuoteOptionDlg& d = Open(0, true, 0);
    ClickListItem(d.XPListBox1, 1);
    // Opening the dialog already restyles the boards, so only growth from this point shows that
    // typing did it.
    const int restyles = frame_.boardRestyles;
    // The edit caps at 100 and writes the file, the globals and the boards as it changes, with no
    // OK. Level 100 gives factor 2.0 and level 0 gives 1.0.
    Type(d.XPEditF3, "150");
    EXPECT_EQ(EditText(d.XPEditF3), "100");
    EXPECT_EQ(Ui("BSZoom2"), "100");
    EXPECT_EQ(BoardZoomLevel, 100);
    EXPECT_EQ(BoardZoomFactor, 2.0f);
    EXPECT_GT(frame_.boardRestyles, restyles);
    Type(d.XPEditF3, "0");
    EXPECT_EQ(Ui("BSZoom2"), "0");
    EXPECT_EQ(BoardZoomFactor, 1.0f);

    struct Step {
        TXPCheckBox* box;
        const char* word;
    };
    // The steps build on each other, so their order matters. Going from 3 to 7 sets bit 2, and
    // going from 7 to 6 clears bit 0; each click must change its own bit and leave the rest.
    for (const Step& s :
         std::vector<Step>{{d.XPCheckBoxF14, "3"}, {d.XPCheckBoxHighLightLimit, "7"}, {d.XPCheckBoxF13, "6"}}) {
        ClickOn(s.box, 6);
        EXPECT_EQ(Ui("SelectedRowParam"), s.word);
        EXPECT_EQ(BoardRowStyle, atoi(s.word));
    }
    Type(d.XPEditF3, "50");
    // Cancel does not take back what this page has written, while Layout, which waits for OK,
    // stays unwritten.
    ClickOn(d.XPButton2);
    EXPECT_EQ(Ui("BSZoom2"), "50");
    EXPECT_EQ(Ui("SelectedRowParam"), "6");
    EXPECT_EQ(Ui("Layout"), "<absent>");
}

TEST_F(QuoteOptionDialog, WheelModeGoesToTheOtherBitsOfThePropertyOnOk) {
    User("defui.ini", "[UI]\nProperty=16513\n");  // bits 0, 7 and 14
    TQuoteOptionDlg& d = Open(1, false, 0x2001);
    // Wheel mode sits in bits 7 and 8. The stored 16513 is 0x4081, whose bit 7 reads as choice 1;
    // choice 2 clears bit 7 and sets bit 8, giving 0x4101 with bits 0 and 14 untouched.
    EXPECT_EQ(d.XPComboBox2->ItemIndex, 1);
    Choose(d.XPComboBox2, 2);
    // Unlike the zoom and row style on the same page, the choice is held in the box until OK.
    EXPECT_EQ(Ui("Property"), "16513");
    ClickOn(d.XPButton1);
    EXPECT_EQ(Ui("Property"), std::to_string(0x4101));
}

TEST_F(QuoteOptionDialog, LoadingAndRestoringDefaultsApplyThePageOneValuesButNothingElse) {
    // Every value differs from its default, so a setting that was not loaded or not reset would
    // show.
    User("defui.ini", "[UI]\nBSZoom2=7\nSelectedRowParam=6\nLayout=0\nSkin=0\nMainGraph=BAR\n");
    User("Setting.ini", "[StatusBar]\nStock1=甲,1001,399001,0\n");
    TQuoteOptionDlg& d = Open(0, true, 0);
    EXPECT_EQ(BoardZoomLevel, 7);
    EXPECT_EQ(BoardRowStyle, 6);
    EXPECT_GT(frame_.boardRestyles, 0);
    EXPECT_EQ(Str(d.StatusBarStock1->Text), "深圳/深证成指");
    // Restoring the defaults writes and applies zoom and row style at once, but only refills the
    // controls for everything else. Cancel then leaves Layout, MainGraph and the status-bar row in
    // the files as they were.
    ClickOn(d.XPButton5);
    EXPECT_EQ(Ui("BSZoom2"), "0");
    EXPECT_EQ(Ui("SelectedRowParam"), "1");
    EXPECT_EQ(BoardRowStyle, 1);
    EXPECT_EQ(EditText(d.XPEdit1), "K,MA");
    EXPECT_EQ(Str(d.StatusBarStock1->Text), "上海/上证指数");
    ClickOn(d.XPButton2);
    EXPECT_EQ(Ui("Layout"), "0");
    EXPECT_EQ(Ui("MainGraph"), "BAR");
    EXPECT_EQ(StatusBar("Stock1"), "甲,1001,399001,0");
}

TEST_F(QuoteOptionDialog, SkinsOfTheChosenLayoutAndAnIndexPastThemBecomesTheFirst) {
    // The folders are skin/<layout>/<index>: layout 1 gets two skins and layout 0 one, so a change
    // of layout must rebuild the list.
    tree.Tree().WriteFile("vexa/program/skin/1/0/skin.ini", "[GENERAL]\nNAME=经典\n");
    tree.Tree().WriteFile("vexa/program/skin/1/1/skin.ini", "[GENERAL]\nNAME=深蓝\n");
    tree.Tree().WriteFile("vexa/program/skin/0/0/skin.ini", "[GENERAL]\nNAME=左栏\n");
    User("defui.ini", "[UI]\nSkin=3\n");
    TQuoteOptionDlg& d = Open(0, true, 0);
    // No Layout is stored, so layout 1 is chosen. It has two skins, which puts the stored index 3
    // out of range, and the first is selected instead.
    EXPECT_EQ(d.XPComboBox4->ItemIndex, 1);
    ASSERT_EQ(d.XPComboBox5->Items->Count, 2);
    EXPECT_EQ(Str(d.XPComboBox5->Items->Strings[1]), "深蓝");
    EXPECT_EQ(d.XPComboBox5->ItemIndex, 0);
    Choose(d.XPComboBox5, 1);
    // Skin 1 was chosen just before, but layout 0 has a single skin, so the choice falls back to 0
    // and that is what OK saves.
    Choose(d.XPComboBox4, 0);
    ASSERT_EQ(d.XPComboBox5->Items->Count, 1);
    EXPECT_EQ(d.XPComboBox5->ItemIndex, 0);
    ClickOn(d.XPButton1);
    EXPECT_EQ(Ui("Layout"), "0");
    EXPECT_EQ(Ui("Skin"), "0");
}

TEST_F(QuoteOptionDialog, StatusBarRowsShowWhatTheyCanAndKeepWhatTheyCannot) {
    // A row is label, market id, code and column. The first is complete, the second names a code
    // missing from the table, and the third has no column.
    User("Setting.ini", "[StatusBar]\nStock1=上证指数,1000,000001,1\nStock2=乙,1001,999999,1\nStock3=丙,1000,000300\n");
    TQuoteOptionDlg& d = Open(3, false, 0, STKPTR(0, 0, 0));
    struct Row {
        TXPEdit *name, *contract;
        TXPComboBox* column;
        const char *label, *shown;
        int index;
    };
    // The readable row shows its contract and column, with the label cut to two characters. The
    // second keeps its label but no contract, the third shows nothing, and both have their column
    // box disabled at -1.
    for (const Row& r :
         std::vector<Row>{{d.StatusBarStock1Name, d.StatusBarStock1, d.StatusBarStock1Vol, "上证", "上海/上证指数", 1},
                          {d.StatusBarStock2Name, d.StatusBarStock2, d.StatusBarStock2Vol, "乙", "", -1},
                          {d.StatusBarStock3Name, d.StatusBarStock3, d.StatusBarStock3Vol, "", "", -1}}) {
        EXPECT_EQ(EditText(r.name), r.label);
        EXPECT_EQ(EditText(r.contract), r.shown);
        EXPECT_EQ(r.column->Enabled, r.index >= 0) << r.shown;
        EXPECT_EQ(r.column->ItemIndex, r.index) << r.shown;
    }

    // A contract picked for the unreadable row: its column box comes on at the first column. The picker is the
    // plain one: no option panels, the hint and buttons right under the tree, no block chosen beforehand.
    const STKPTR csi300 = Ref(0, "000300");
    // The responder plays the user in the picker: it checks the plain layout, sets Chosen and
    // returns mrOk, with no click needed. ModalDialogActive must be 1 during this and 0 once the
    // click has been handled.
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* picker = dynamic_cast<TSelStockDlg*>(form);
        EXPECT_NE(picker, nullptr);
        EXPECT_EQ(ModalDialogActive, 1);
        if (!picker) return mrCancel;
        EXPECT_EQ(picker->Label1->Top, picker->XPTreeView1->Top + picker->XPTreeView1->Height + 14);
        EXPECT_EQ(picker->XPTreeView1->Selected, nullptr);
        picker->Chosen = csi300;
        return mrOk;
    });
    ClickOn(d.StatusBarStock3Select);
    EXPECT_EQ(ModalDialogActive, 0);
    EXPECT_EQ(EditText(d.StatusBarStock3), "上海/沪深300");
    EXPECT_TRUE(d.StatusBarStock3Vol->Enabled);
    EXPECT_EQ(d.StatusBarStock3Vol->ItemIndex, 0);
    // The comma separates the fields of a stored row, so the edit must not take one into the
    // label.
    Type(d.StatusBarStock3Name, "a,b");
    EXPECT_EQ(EditText(d.StatusBarStock3Name), "ab");
    Choose(d.StatusBarStock1Vol, 2);

    ClickOn(d.XPButton1);
    // Row 1 is written with its shortened label and the new column 2. Row 2 was never readable and
    // keeps its stored text exactly, so an unknown contract is not lost by pressing OK. Row 3 gets
    // the market's id 1000, not its table position 0.
    EXPECT_EQ(StatusBar("Stock1"), "上证,1000,000001,2");
    EXPECT_EQ(StatusBar("Stock2"), "乙,1001,999999,1");
    EXPECT_EQ(StatusBar("Stock3"), "ab,1000,000300,0");
}

TEST_F(QuoteOptionDialog, ChartPageSavesInOrderAndTellsTheFrameOfEachChartSetting) {
    // Stored values the dialog cannot show as they are: OK must replace them with usable ones,
    // here cycle 8, zoom 16 and tick zoom 3.
    User("defui.ini", "[UI]\nDefCycle=3\nProperty=0\n");
    User("clrfont.ini", "[Parameter]\nTickZoomLevel=9\nZoomLevel=abc\n");
    TQuoteOptionDlg& d = Open(0, true, 0);
    ClickListItem(d.XPListBox1, 2);
    EXPECT_EQ(d.XPComboBox6->ItemIndex, -1);
    EXPECT_EQ(d.XPComboBox3->ItemIndex, 16);
    // The captions count from 1 and the stored value from 0, so the entry named 17 is index 16 and
    // is saved as 16.
    EXPECT_EQ(Str(d.XPComboBox3->Items->Strings[16]), "17(默认)");
    EXPECT_EQ(d.XPComboBox1->ItemIndex, 0);
    // Starting from Property 0, each click flips one bit: box 7 bit 0, box 1 bit 4, box 10 bit 9
    // and box 12 bit 12, together 0x1211. Box 10 sets its bit by being unticked.
    ClickOn(d.XPCheckBox7, 6);
    ClickOn(d.XPCheckBox10, 6, 8);
    ClickOn(d.XPCheckBox12, 6);
    ClickOn(d.XPCheckBox1, 6);
    // The trailing comma is accepted and saved as typed, not tidied away.
    Type(d.XPEdit1, "K,MA,");
    Type(d.XPEdit2, "");
    main_.Take();

    ClickOn(d.XPButton1);
    EXPECT_EQ(Ui("MainGraph"), "K,MA,");
    // Accepted: an empty value is what the store keeps as no value of the user's.
    EXPECT_EQ(Ui("SubGraph"), "<absent>");
    EXPECT_EQ(Ui("DefCycle"), "8");
    EXPECT_EQ(Chart("ZoomLevel"), "16");
    EXPECT_EQ(Chart("TickZoomLevel"), "3");
    EXPECT_EQ(Chart("KLineMode"), "1");
    EXPECT_EQ(Chart("AntiAlias"), "1");
    EXPECT_EQ(Ui("TodayMinOnly"), "1");
    EXPECT_EQ(Ui("Property"), std::to_string(0x1 | 0x10 | 0x200 | 0x1000));
    // The order of the notices is part of the check. A single chart's dialog, which leaves
    // TickZoomLevel unwritten, sends the same list without the 5.
    EXPECT_EQ(ThemeChanges(), (std::vector<LPARAM>{3, 5, 2, 4}));
    EXPECT_EQ(Ui("DetailItem30"), kDetailItemsDefault);
}

TEST_F(QuoteOptionDialog, EachChartBoxIsOnePropertyBitReadAndWrittenWithItsSense) {
    struct Case {
        // A pointer to member, because every case opens new dialogs and the box has to be found
        // again in each.
        TXPCheckBox* TQuoteOptionDlg::*box;
        uint32_t bit;
        // True when ticking the box sets the bit, false when ticking clears it.
        bool tickedSets;
    };
    const Case cases[] = {
        {&TQuoteOptionDlg::XPCheckBox7, 1u << 0, true},   {&TQuoteOptionDlg::XPCheckBox3, 1u << 2, true},
        {&TQuoteOptionDlg::XPCheckBox5, 1u << 3, false},  {&TQuoteOptionDlg::XPCheckBox1, 1u << 4, true},
        {&TQuoteOptionDlg::XPCheckBox6, 1u << 5, true},   {&TQuoteOptionDlg::XPCheckBox4, 1u << 6, true},
        {&TQuoteOptionDlg::XPCheckBox10, 1u << 9, false}, {&TQuoteOptionDlg::XPCheckBox11, 1u << 10, false},
        {&TQuoteOptionDlg::XPCheckBox12, 1u << 12, true}, {&TQuoteOptionDlg::XPCheckBox13, 1u << 13, false},
        {&TQuoteOptionDlg::XPCheckBox14, 1u << 14, false}};
    // Two rounds per box. For XPCheckBox5, bit 3 with the reversed sense, Property=8 shows it
    // unticked; the click ticks it and OK writes 0. From Property=0 it shows ticked; the click
    // unticks it and OK writes 8. Since no other bit is set, one leaking in from another box would
    // change the number.
    for (const Case& c : cases) {
        // Bit 4 is shown from TodayMinOnly, which the box writes beside the bit.
        User("defui.ini", "[UI]\nProperty=" + std::to_string(c.bit) +
                              "\nTodayMinOnly=" + std::to_string(c.bit == 0x10 ? 1 : 0) + "\n");
        TQuoteOptionDlg& d = Open(2, true, 0);
        TXPCheckBox* box = d.*c.box;
        EXPECT_EQ(box->Checked, c.tickedSets) << c.bit;
        ClickOn(box, 6, 8);
        ClickOn(d.XPButton1);
        EXPECT_EQ(Ui("Property"), "0") << c.bit;
        delete dialog_;
        dialog_ = nullptr;

        User("defui.ini", "[UI]\nProperty=0\n");
        Open(2, true, 0);
        ClickOn(dialog_->*c.box, 6, 8);
        ClickOn(dialog_->XPButton1);
        EXPECT_EQ(Ui("Property"), std::to_string(c.bit)) << c.bit;
        delete dialog_;
        dialog_ = nullptr;
    }
}

TEST_F(QuoteOptionDialog, ARefusedIndicatorListKeepsTheDialogOpenAndWritesNothingAfterIt) {
    struct Case {
        const char* main;
        const char* sub;
        const char* message;
        const char* mainSaved;
    };
    // The first four cases fail on the main list, so nothing is saved. In the last two the main
    // list is good and is written before the sub-chart list is checked, so "K" stays in the file
    // although the save then stops.
    for (const Case& c : std::vector<Case>{{"", "VOL", "主图指标不能为空。  ", "<absent>"},
                                           {"MA", "VOL", "MA 不是主图指标。  ", "<absent>"},
                                           {"K,ZZ", "VOL", "主图叠加指标 ZZ 不存在。  ", "<absent>"},
                                           {"K,VOL", "VOL", "VOL 不是主图叠加指标。  ", "<absent>"},
                                           {"K", "VOL,MA", "MA 不是副图指标。  ", "K"},
                                           {"K", "VOL,QQ", "副图指标 QQ 不存在。  ", "K"}}) {
        MessageBoxes boxes;
        boxes.Answer(IDOK);
        TQuoteOptionDlg& d = Open(2, true, 0);
        Type(d.XPEdit1, c.main);
        Type(d.XPEdit2, c.sub);
        // Drops anything queued by opening and typing, so the empty list below speaks for the
        // refused OK alone.
        main_.Take();
        ClickOn(d.XPButton1);
        ASSERT_EQ(boxes.Asked().size(), 1u) << c.message;
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.message);
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        EXPECT_TRUE(boxes.Asked()[0].type & MB_TOPMOST);
        EXPECT_EQ(d.ModalResult, mrNone);
        EXPECT_EQ(Ui("MainGraph"), c.mainSaved);
        // These are written after both lists have passed, so a refusal at either one must leave
        // them all absent.
        for (const char* key : {"SubGraph", "DefCycle", "Property", "Layout", "DetailItem30"})
            EXPECT_EQ(Ui(key), "<absent>") << key << " after " << c.message;
        EXPECT_EQ(Chart("ZoomLevel"), "<absent>");
        EXPECT_TRUE(ThemeChanges().empty());
        delete dialog_;
        dialog_ = nullptr;
        // Empties the settings so that "K" saved by one case is not loaded by the next. It comes
        // after the dialog is gone.
        tree.Tree().WriteFile("VexaUser/defui.ini", "");
    }
}

TEST_F(QuoteOptionDialog, DetailListsByKindKeepTheirTicksAcrossTabsAndMoveSelectedItems) {
    TQuoteOptionDlg& d = Open(2, true, 0);
    ASSERT_EQ(d.XPTabControl1->Tabs->Count, 9);
    std::vector<std::string> names = DetailNames();
    ASSERT_EQ(names.size(), 40u);
    EXPECT_EQ(names[0], "卖五");
    EXPECT_EQ(names[10], "最新");
    EXPECT_EQ(names[22], "持仓");
    // 卖五 unticked by its box, 卖四 selected and moved up above it.
    ClickOn(d.XPCheckListBox1, 6, (d.XPCheckListBox1->ItemRect(0).top + d.XPCheckListBox1->ItemRect(0).bottom) / 2);
    EXPECT_FALSE(d.XPCheckListBox1->Checked[0]);
    // The click selects the second item without touching its tick. Moving it up must carry the
    // ticks with the items: the ticked one goes to the top and the unticked one to index 1.
    ClickListItem(d.XPCheckListBox1, 1);
    ClickOn(d.XPButton3);
    names = DetailNames();
    EXPECT_EQ(names[0], "卖四");
    EXPECT_EQ(names[1], "卖五");
    EXPECT_TRUE(d.XPCheckListBox1->Checked[0]);
    EXPECT_FALSE(d.XPCheckListBox1->Checked[1]);

    // Another kind has its own captions and order, and looking at it must not disturb the edits
    // made on the first tab.
    ClickTab(6);
    names = DetailNames();
    EXPECT_EQ(names[10], "现价");
    EXPECT_EQ(names[23], "订货差");
    EXPECT_EQ(names.back(), "金额");
    ClickTab(0);
    names = DetailNames();
    EXPECT_EQ(names[0], "卖四");
    // Coming back rebuilds the list from the ticked items in their order, so the unticked one no
    // longer holds second place.
    EXPECT_NE(names[1], "卖五");

    ClickOn(d.XPButton1);
    const std::string futures = Ui("DetailItem30");
    // The saved list starts with the moved item's 30, followed directly by 29, and the unticked
    // item's 31 is left out altogether.
    EXPECT_EQ(futures.rfind("30,29,28,27,17,", 0), 0u) << futures;
    EXPECT_EQ(futures.find("31"), std::string::npos) << futures;
    // Tab 6 was visited but not changed, so its key receives the default list.
    EXPECT_EQ(Ui("DetailItem36"), kDetailItemsDefault);
}

TEST_F(QuoteOptionDialog, AChartsDialogShowsTheOneKindOfItsContract) {
    // 12296 is 0x3008. Bits 3 and 13 belong to boxes with the reversed sense and bit 12 to one
    // with the direct sense, so an OK without touching them must give back the same number from
    // both kinds.
    User("defui.ini", "[UI]\nProperty=12296\n");  // bits 3, 12 and 13
    // A domestic index has its panel fixed.
    TQuoteOptionDlg& trend = Open(2, false, 0x1001, Ref(0, "000001"));
    ASSERT_EQ(trend.XPTabControl1->Tabs->Count, 1);
    EXPECT_EQ(Str(trend.XPTabControl1->Tabs->Strings[0]), "股票");
    EXPECT_FALSE(trend.XPCheckListBox1->Enabled);
    EXPECT_FALSE(trend.XPButton3->Enabled);
    EXPECT_FALSE(trend.XPButton4->Enabled);
    delete dialog_;
    dialog_ = nullptr;

    // Position 2 is the spot market, so the single tab is its kind and edits go to DetailItem36.
    TQuoteOptionDlg& kline = Open(2, false, 0x1002, Ref(2, "AG01"));
    ASSERT_EQ(kline.XPTabControl1->Tabs->Count, 1);
    EXPECT_EQ(Str(kline.XPTabControl1->Tabs->Strings[0]), "现货");
    EXPECT_TRUE(kline.XPCheckListBox1->Enabled);
    EXPECT_EQ(DetailNames()[10], "现价");
    ClickOn(kline.XPCheckListBox1, 6,
            (kline.XPCheckListBox1->ItemRect(0).top + kline.XPCheckListBox1->ItemRect(0).bottom) / 2);
    ClickOn(kline.XPButton1);
    // A K-line dialog saves only what belongs to it. The tick zoom, the indicator list, the
    // default cycle and the other kinds' detail lists stay absent rather than being filled with
    // defaults.
    EXPECT_EQ(Chart("TickZoomLevel"), "<absent>");
    EXPECT_EQ(Chart("KLineMode"), "1");
    EXPECT_EQ(Ui("MainGraph"), "<absent>");
    EXPECT_EQ(Ui("DefCycle"), "<absent>");
    EXPECT_EQ(Ui("Property"), "12296");
    EXPECT_EQ(Ui("DetailItem30"), "<absent>");
    EXPECT_EQ(Ui("DetailItem36").rfind("30,29,", 0), 0u);
    EXPECT_EQ(ThemeChanges(), (std::vector<LPARAM>{3, 2, 4}));
}

TEST_F(QuoteOptionDialog, SidePanelBidAskZoomOfZeroIsTheBaseFont) {
    TQuoteOptionDlg& d = Open(2, true, 0);
    EXPECT_EQ(EditText(d.XPEditF4), "6");
    const int refreshes = frame_.sidePanelRefreshes;
    // Zero means no enlargement: the shared ViewFonts[2] itself is used. Any font made for another
    // zoom must compare different from it, as the 100 below checks.
    Type(d.XPEditF4, "0");
    EXPECT_EQ(Ui("BSZoom1"), "0");
    EXPECT_EQ(ViewBidAskFont, ViewFonts[2]);
    EXPECT_GT(frame_.sidePanelRefreshes, refreshes);
    Type(d.XPEditF4, "150");
    EXPECT_EQ(EditText(d.XPEditF4), "100");
    EXPECT_EQ(Ui("BSZoom1"), "100");
    EXPECT_NE(ViewBidAskFont, ViewFonts[2]);
    // These fonts are globals that the fixture's destructor does not release, so the test that
    // made them does.
    DeleteViewFonts();
}

TEST_F(QuoteOptionDialog, ColourToolThatDoesNotStartIsReported) {
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    TQuoteOptionDlg& d = Open(0, true, 0);
    ClickOn(d.XPButton6);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "启动配置程序失败。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
    // The second start succeeds, so the frame has been asked twice while the number of message
    // boxes stays at one.
    ClickOn(d.XPButton6);
    EXPECT_EQ(frame_.toolStarts, 2);
    EXPECT_EQ(boxes.Asked().size(), 1u);
}

TEST_F(QuoteOptionDialog, TheViewsDialogRunsModallyOnItsPageAndAnswersOk) {
    // The runner makes its own dialog, so dialog_ stays null and the fixture has nothing to
    // delete.
    QuoteOptionRunner runner(frame_);
    SetModalFormResponder([&](TCustomForm* form) -> TModalResult {
        auto* d = dynamic_cast<TQuoteOptionDlg*>(form);
        EXPECT_NE(d, nullptr);
        if (!d) return mrCancel;
        EXPECT_TRUE(d->Panel1->Visible);
        EXPECT_FALSE(d->GroupBox2->Visible);
        ClickOn(d->XPButton1);
        // OK was clicked on the form, so the answer must come from the form's own ModalResult; Run
        // is expected to return true even though the responder gives mrNone.
        return mrNone;
    });
    EXPECT_TRUE(runner.Run(nullptr, Ref(2, "AG01"), 2, 0x1002));
    // Kind 0x1002 is the K-line view, so its zoom is saved at the default 16 and the tick zoom is
    // left alone.
    EXPECT_EQ(Chart("TickZoomLevel"), "<absent>");
    EXPECT_EQ(Chart("ZoomLevel"), "16");
}

}  // namespace
