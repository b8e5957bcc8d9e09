// The trading dialogs as drawn on the display: the stop dialog's rows, title and red note, and the options dialog's
// pages with the automatic-stop list's highlighted line. Grabs go to VX_GRAB_DIR when it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_tree_view.h"
#include "controls/xp_list_box.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_tab_control.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "core/util_globals.h"
#include "mainframe/shell_state.h"
#include "marketdata/stkptr.h"
#include "testing/harness.h"
#include "tests/mainframe_xvfb/paper_login_fixture.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/trade_account.h"
#include "trading/option_dlg.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/stop_orders.h"
#include "trading/trade_area.h"
#include "trading/order_scripts.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trade_shortcuts.h"
#include "trading/trader_api.h"
#include "vcl/label.h"
#include "win32/profile.h"

namespace {

using namespace vxtest;
using packgrab::SavePng;

class TradeDialogsScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.WriteFile("VexaUser/8001/Consign.ini", "");
        tree_.WriteFile("vexa/cfg/usersetting.ini", "[Parameter]\r\nSelectContractTwice=1\r\n");
    }
    void TearDown() override { ReleasePositionStopOrders(area_.Stores().positions); }
    // The number of pixels of a colour inside a control's rectangle of a form's grab.
    static int Count(const WindowImage& image, TControl* c, COLORREF colour) {
        int n = 0;
        for (int y = c->Top; y < c->Top + c->Height && y < image.height; ++y)
            for (int x = c->Left; x < c->Left + c->Width && x < image.width; ++x)
                if ((image.At(x, y) & 0xFFFFFF) == colour) ++n;
        return n;
    }

    RuntimeTree tree_;
    TestClock clock_{2024, 3, 12, 9, 30, 0};
    tradetest::Account8001 account_;
    vxtest::TradeFrameStandIn frame_;
    TradeArea area_{frame_, ProgramStopDialog()};
};

TEST_F(TradeDialogsScreen, TheStopDialogShowsItsRowsTitleAndNote) {
    area_.Stores().positions.Add(tradetest::PositionLine("cu2405", '2', 5));
    InvestorPosition_Lite& line = area_.Stores().positions.GetItems()[0];
    ASSERT_TRUE(AddStopOrder(area_.Stores().positions, line, 2, 69950, 0, 71000, 0, 0));
    TSetStopOrderDlg dialog(nullptr, area_);
    dialog.SetPosition(line, 10, 2);
    dialog.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog.XPListView1->Handle); }));
    EXPECT_EQ(dialog.ClientWidth, 434);
    EXPECT_EQ(dialog.ClientHeight, 373);
    EXPECT_EQ(dialog.XPListView1->Items->Count, 2);
    WindowImage image;
    ASSERT_TRUE(PumpUntil([&] {
        image = GrabWindow(dialog.Handle);
        return image.Valid() && Count(image, dialog.Label12, RGB(255, 0, 0)) > 20;
    })) << "the note is red";
    SavePng("stop_dialog", image.pixels, image.width, image.height);
}

TEST_F(TradeDialogsScreen, TheOptionPagesAsTheTabsShowThem) {
    for (const char* code : {"cu1905", "cu1906", "ru1905"}) {
        CContractInfo c;
        memset(&c, 0, sizeof c);
        strcpy(c.code, code);
        c.DefVol = 1;
        c.buyStopTicks = code[0] == 'c' ? 5 : 0;
        area_.Stores().contracts.Add(c);
    }
    TOptionDlg dialog(nullptr, area_);
    dialog.Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog.XPButton1->Handle); }));
    EXPECT_EQ(dialog.ClientWidth, 648);
    EXPECT_EQ(dialog.ClientHeight, 443);
    const char* names[] = {"options_0", "options_1", "options_2", "options_3",
                           "options_4", "options_5", "options_6", "options_7"};
    for (int tab = 0; tab < 8; ++tab) {
        const TRect r = dialog.XPTabControl1->TabRect(tab);
        Click(dialog.XPTabControl1->Handle, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return dialog.XPTabControl1->TabIndex == tab; })) << tab;
        Drain(dialog.Handle);
        const WindowImage image = GrabWindow(dialog.Handle);
        ASSERT_TRUE(image.Valid());
        SavePng(names[tab], image.pixels, image.width, image.height);
        if (tab == 3) {
            // The cu long line carries stops: its background is light blue.
            const WindowImage list = GrabWindow(dialog.XPListBox2->Handle);
            ASSERT_TRUE(list.Valid());
            EXPECT_EQ(list.At(list.width - 8, 6) & 0xFFFFFF, RGB(185, 217, 255));
            EXPECT_EQ(list.At(list.width - 8, 6 + 20) & 0xFFFFFF, RGB(255, 255, 255)) << "the short line has none";
        }
    }
}

}  // namespace

// The two dialogs over the whole program: a typed login at the paper broker, a position bought there, its stop set
// through the list's cell and the options set through the trading tree, each driven by mouse and keys.
class TradeDialogsAtThePaperBroker : public TradeLoginFlowOnScreen {
  protected:
    void TearDown() override {
        SetModalFormResponder(nullptr);
        FeatureRightBytes[0] = savedRights_;
        TradeLoginFlowOnScreen::TearDown();
    }
    // The centre of a cell of a report list, in its client coordinates.
    // The centre of a cell, the list scrolled across first when the cell lies beyond its right edge, as a trader
    // scrolls to it.
    static POINT Cell(TListView* list, int row, int column) {
        auto centre = [&]() -> POINT {
            const TRect r = list->Items->Item[row]->DisplayRect(drBounds);
            int x = r.left;
            for (int c = 0; c < column; ++c) x += list->Columns->Items[c]->Width;
            return {x + list->Columns->Items[column]->Width / 2, (r.top + r.bottom) / 2};
        };
        POINT p = centre();
        if (p.x >= list->ClientWidth) {
            list->Scroll(p.x - list->ClientWidth / 2, 0);
            p = centre();
        }
        return p;
    }
    // How often a text stands in the account's trade log as the logging library wrote it.
    size_t TradeLogCount(const std::string& text) const {
        std::string log;
        for (const auto& file : std::filesystem::recursive_directory_iterator(markets_.Tree().User()))
            if (file.path().extension() == ".phl") {
                std::ifstream in(file.path(), std::ios::binary);
                log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // After a dialog: the focus is back in the trading area and keys typed there reach panel A's code box. The box
    // is emptied by keys first, so a code typed before cannot stand for this one, and every key is taken before the
    // check passes: none is left queued for whatever window has the focus next.
    void KeysReachTheTradingArea(const char* code) {
        TMFrame& f = *frame_;
        ASSERT_TRUE(PumpUntil([&] {
            const HWND focus = GetFocus();
            return focus && IsChild(f.Panel7->Handle, focus);
        })) << "the focus stayed away from the trading area";
        const HWND focus = GetFocus();
        PressKey(focus, VK_END);
        for (int n = AnsiString(f.ComboBox1001->Text).Length(); n > 0; --n) PressKey(focus, VK_BACK, "\b");
        ASSERT_TRUE(PumpUntil([&] { return AnsiString(f.ComboBox1001->Text).Length() == 0; }))
            << AnsiString(f.ComboBox1001->Text).c_str();
        for (const char* c = code; *c; ++c)
            PressKey(focus, std::toupper(static_cast<unsigned char>(*c)), std::string(1, *c));
        ASSERT_TRUE(PumpUntil([&] {
            return std::string(AnsiString(f.ComboBox1001->Text).c_str()).find(code) != std::string::npos;
        })) << AnsiString(f.ComboBox1001->Text).c_str();
    }
    std::string Consign(const char* section, const char* key) {
        char value[300] = {};
        GetPrivateProfileStringA(section, key, "<none>", value, sizeof value,
                                 (markets_.Tree().User() + "/8001/Consign.ini").c_str());
        return value;
    }
    std::vector<std::string> Keys(const char* section) {
        std::vector<char> buffer(1 << 16);
        const DWORD got = GetPrivateProfileSectionA(section, buffer.data(), DWORD(buffer.size()),
                                                    (markets_.Tree().User() + "/8001/Consign.ini").c_str());
        std::vector<std::string> keys;
        for (const char* line = buffer.data(); *line && line < buffer.data() + got; line += strlen(line) + 1)
            keys.emplace_back(line, strcspn(line, "="));
        return keys;
    }

    // Logged in with the stop right the skipped quote login would grant and two copper lots held: the contract
    // and its price tick.
    void HoldCopperWithTheStopRight(int& ask, const CContractInfo*& contract, int& tick) {
        TMFrame& f = *frame_;
        ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
        ASSERT_TRUE(
            PumpUntil([&] { return IsWindowVisible(f.Panel7->Handle) && !IsWindowVisible(f.Panel11->Handle); }));
        FeatureRightBytes[0] |= 0x04;
        ASSERT_NO_FATAL_FAILURE(BuyTwoCopperLots(ask));
        contract = FindTradeContract(f.Trade->Stores().contracts, "cu2601");
        ASSERT_NE(contract, nullptr);
        tick = int(contract->priceTick + 0.5);
        ASSERT_GT(tick, 0);
    }

    uint8_t savedRights_ = FeatureRightBytes[0];
};

TEST_F(TradeDialogsAtThePaperBroker, AStopSetInThePositionsCellAndTheOptionsWalkedByMouse) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    int ask = 0, tick = 0;
    const CContractInfo* contract = nullptr;
    ASSERT_NO_FATAL_FAILURE(HoldCopperWithTheStopRight(ask, contract, tick));
    // The last price the dialog checks the stop against.
    const STKPTR quote(contract->stkptr);
    const NAMEITEM* item = GetNameItem(quote);
    ASSERT_NE(item, nullptr);
    GetMarket(quote.market)->quotes[quote.index].last = ask * int32_t(item->divisor ? item->divisor : 1000);

    // The 止损/数量 cell of the position's row clicked: the dialog on its key; the stop typed in its cell, a wheel
    // step down, 保存.
    int row = -1;
    for (int i = 0; i < f.XPListView3->Items->Count; ++i)
        if (std::string(AnsiString(f.XPListView3->Items->Item[i]->Caption).c_str()).find("cu2601") != std::string::npos)
            row = i;
    if (row < 0) row = int(Held("cu2601") - f.Trade->Stores().positions.GetItems());
    const std::string typed = std::to_string(ask - 30 * tick);
    const std::string stepped = std::to_string(ask - 31 * tick);
    bool shown = false;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* d = dynamic_cast<TSetStopOrderDlg*>(form);
        EXPECT_NE(d, nullptr) << AnsiString(form->Caption).c_str();
        if (!d) return mrCancel;
        shown = true;
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d->XPListView1->Handle); }));
        EXPECT_EQ(AnsiString(d->Label1->Caption), "为 cu2601 （买入,投机）设置止损止盈。");
        EXPECT_EQ(d->XPListView1->Items->Count, 1);
        const POINT p = Cell(d->XPListView1, 0, 2);
        Click(d->XPListView1->Handle, p.x, p.y);
        EXPECT_TRUE(PumpUntil([&] { return d->XPPriceEdit1->Visible && d->XPPriceEdit1->Focused(); }));
        PressKey(d->XPPriceEdit1->Handle, VK_END);
        for (size_t n = EditText(d->XPPriceEdit1).size(); n > 0; --n) PressKey(d->XPPriceEdit1->Handle, VK_BACK, "\b");
        for (char c : typed) PressKey(d->XPPriceEdit1->Handle, c, std::string(1, c));
        EXPECT_TRUE(PumpUntil([&] { return EditText(d->XPPriceEdit1) == typed; })) << EditText(d->XPPriceEdit1);
        Wheel(d->XPPriceEdit1->Handle, 5, 5, -120);
        EXPECT_TRUE(PumpUntil([&] { return EditText(d->XPPriceEdit1) == stepped; })) << EditText(d->XPPriceEdit1);
        Save(d, "trade_stop_dialog_typed");
        Click(d->XPButton4->Handle, d->XPButton4->Width / 2, d->XPButton4->Height / 2);
        EXPECT_TRUE(PumpUntil([&] { return d->ModalResult != mrNone; }));
        return mrNone;
    });
    {
        MessageBoxes boxes;
        const POINT cell = Cell(f.XPListView3, row, 9);
        Click(f.XPListView3->Handle, cell.x, cell.y);
        ASSERT_TRUE(PumpUntil([&] { return shown && !ActiveStopOrderDialog; }));
        EXPECT_EQ(boxes.Count(), 0u);
    }
    SetModalFormResponder(nullptr);
    InvestorPosition_Lite* held = Held("cu2601");
    ASSERT_TRUE(held && held->stopList && held->stopList->Head());
    EXPECT_DOUBLE_EQ(held->stopList->Head()->stop, ask - 31 * tick);
    EXPECT_EQ(held->stopList->Head()->volume, 2);
    std::string file = StopFilePath(*held);
    std::replace(file.begin(), file.end(), '\\', '/');
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 8u + 56u) << file;
    double stored = 0;
    memcpy(&stored, bytes.data() + 8 + 16, 8);
    EXPECT_DOUBLE_EQ(stored, ask - 31 * tick);
    EXPECT_EQ(std::string(AnsiString(f.XPListView3->Items->Item[row]->SubItems->Strings[8]).c_str()), stepped + "/2");
    Save(f.Panel7, "trade_stop_column");
    ASSERT_NO_FATAL_FAILURE(KeysReachTheTradingArea("rb"));

    // 参数设置 in the trading tree: every tab clicked, the re-order wait typed, a contract shortcut typed and added,
    // 确定.
    const size_t settingsLogged = TradeLogCount("|3004|");
    bool options = false;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* d = dynamic_cast<TOptionDlg*>(form);
        EXPECT_NE(d, nullptr) << AnsiString(form->Caption).c_str();
        if (!d) return mrCancel;
        options = true;
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d->XPButton1->Handle); }));
        const int tabs = d->XPTabControl1->Tabs->Count;
        EXPECT_EQ(tabs, 8);
        for (int tab = 0; tab < tabs; ++tab) {
            const TRect r = d->XPTabControl1->TabRect(tab);
            Click(d->XPTabControl1->Handle, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            EXPECT_TRUE(PumpUntil([&] { return d->XPTabControl1->TabIndex == tab; })) << tab;
        }
        const auto type = [](TXPEdit* edit, const std::string& text) {
            Click(edit->Handle, 4, edit->Height / 2);
            EXPECT_TRUE(PumpUntil([&] { return GetFocus() == edit->Handle; }));
            PressKey(edit->Handle, VK_END);
            for (size_t n = EditText(edit).size(); n > 0; --n) PressKey(edit->Handle, VK_BACK, "\b");
            for (char c : text) PressKey(edit->Handle, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
            EXPECT_TRUE(PumpUntil([&] { return EditText(edit) == text; })) << EditText(edit);
        };
        // The shortcut page is the last tab, open now.
        type(d->XPEdit17, "tt");
        type(d->XPEdit18, "cu2601");
        Click(d->XPButton34->Handle, d->XPButton34->Width / 2, d->XPButton34->Height / 2);
        EXPECT_TRUE(PumpUntil([&] { return d->XPListBox1->Items->Count == 1; }));
        Save(d, "trade_options_shortcut");
        // The re-order wait is on 快捷操作.
        const TRect second = d->XPTabControl1->TabRect(1);
        Click(d->XPTabControl1->Handle, (second.left + second.right) / 2, (second.top + second.bottom) / 2);
        EXPECT_TRUE(PumpUntil([&] { return d->XPTabControl1->TabIndex == 1 && IsWindowVisible(d->XPEdit9->Handle); }));
        if (!d->XPCheckBox27->Checked) {
            Click(d->XPCheckBox27->Handle, 6, d->XPCheckBox27->Height / 2);
            EXPECT_TRUE(PumpUntil([&] { return d->XPCheckBox27->Checked; }));
        }
        type(d->XPEdit9, "12");
        Save(d, "trade_options_typed");
        Click(d->XPButton1->Handle, d->XPButton1->Width / 2, d->XPButton1->Height / 2);
        EXPECT_TRUE(PumpUntil([&] { return d->ModalResult != mrNone; }));
        return mrNone;
    });
    {
        MessageBoxes boxes;
        TTreeNode* node = nullptr;
        for (TTreeNode* n : f.XPTreeView1->Items->Roots())
            if (std::string(AnsiString(n->Text).c_str()) == "参数设置") node = n;
        ASSERT_NE(node, nullptr);
        const TRect r = node->DisplayRect(true);
        Click(f.XPTreeView1->Handle, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return options && !ModalDialogActive; }));
        EXPECT_EQ(boxes.Count(), 0u);
    }
    SetModalFormResponder(nullptr);
    // The account's settings: the dialog's keys, each in its section and form.
    const std::vector<std::string> script = {"FloatUI",
                                             "FloatUIAutoHide",
                                             "QuickDeal",
                                             "Alpha",
                                             "DirectCancelOrder",
                                             "ClickOrderToClose",
                                             "FastClosePosition",
                                             "ResetUI",
                                             "ResetToNow",
                                             "ResetToOpen",
                                             "UseLastClose",
                                             "StopLPrice",
                                             "StopPPrice",
                                             "ReInputOrder",
                                             "ReInputOrderS",
                                             "ActionOnLimit",
                                             "ActionOnLimitS",
                                             "StopExpiredDefault",
                                             "StopTriggerMethodL",
                                             "StopTriggerMethodP",
                                             "SyncContract",
                                             "PlayDealSound",
                                             "DealSound",
                                             "Autopending1",
                                             "ManualOffset",
                                             "PriceOffset",
                                             "PriceOffsetReInOrder",
                                             "PriceOffsetS",
                                             "PriceOffsetSSell",
                                             "PriceOffsetReInOrderS",
                                             "TimeOut",
                                             "TimeOutS",
                                             "StopTrigger",
                                             "StopTriggerP",
                                             "DefaultPrice",
                                             "RefreshPrice",
                                             "AutoLockSystem",
                                             "AutoAdjustPrice",
                                             "AutoCancleOrder",
                                             "OrderColor"};
    std::vector<std::string> written = Keys("Script");
    for (const std::string& key : script)
        EXPECT_NE(std::find(written.begin(), written.end(), key), written.end()) << key << " not written";
    for (const std::string& key : written)
        EXPECT_NE(std::find(script.begin(), script.end(), key), script.end()) << key << " written besides";
    EXPECT_EQ(Consign("Config", "ExpressOrder"), "0");
    EXPECT_EQ(Consign("Script", "TimeOut"), "12");
    EXPECT_EQ(Consign("Script", "ReInputOrder"), "1");
    EXPECT_EQ(Consign("Script", "SyncContract"), "1");
    EXPECT_EQ(Consign("ShortCut", "sc1"), "tt,cu2601");
    EXPECT_EQ(TradingOptions.TimeOut, 12);
    // The settings went to the trade log as the dialog closed, and the focus is back where orders are typed.
    EXPECT_EQ(TradeLogCount("|3004|"), settingsLogged + 1);
    ASSERT_NO_FATAL_FAILURE(KeysReachTheTradingArea("rb"));
}

namespace {

// A click on a position's row focuses the list, as a click on a list view does, while the row's contract goes into
// the order panel: writing the panel's contract box is no typing, so the box's change does not take the focus on
// to the volume.
TEST_F(TradeDialogsAtThePaperBroker, AClickOnAPositionRowFocusesThePositionList) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    ASSERT_NO_FATAL_FAILURE(LogInToTradingPages());
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.Panel7->Handle); }));
    int ask = 0;
    ASSERT_NO_FATAL_FAILURE(BuyTwoCopperLots(ask));
    ASSERT_FALSE(f.XPListView3->Focused());
    ASSERT_NE(AnsiString(f.ComboBox1001->Text), "cu2601");

    const POINT cell = Cell(f.XPListView3, 0, 1);
    Click(f.XPListView3->Handle, cell.x, cell.y);
    ASSERT_TRUE(PumpUntil([&] { return AnsiString(f.ComboBox1001->Text) == "cu2601"; }))
        << AnsiString(f.ComboBox1001->Text).c_str();
    Drain(f.GetHandle());
    EXPECT_TRUE(f.XPListView3->Focused());
}

// The stops of the position the stop dialog is open on wait for it: a price through them while the trader edits
// neither moves nor fires them, and the same price once the dialog is closed fires the stop.
TEST_F(TradeDialogsAtThePaperBroker, AStopUnderTheOpenStopDialogDoesNotFireUntilTheDialogCloses) {
    TestClock clock(2026, 1, 5, 10, 0, 0);
    TMFrame& f = *frame_;
    int ask = 0, tick = 0;
    const CContractInfo* contract = nullptr;
    ASSERT_NO_FATAL_FAILURE(HoldCopperWithTheStopRight(ask, contract, tick));
    const double stop = ask - 30 * tick;
    ASSERT_TRUE(AddStopOrder(f.Trade->Stores().positions, *Held("cu2601"), 2, stop, 0, 0, 0, 0));
    f.Trade->Events().Session().AutoOrdersArmed = true;
    TradingOptions.StopTrigger = 1;
    // A deal under the stop, as the quote fan-out hands it to the stop monitor.
    const STKPTR instrument(contract->stkptr);
    const NAMEITEM* item = GetNameItem(instrument);
    ASSERT_NE(item, nullptr);
    QuoteRecord& quote = GetMarket(instrument.market)->quotes[instrument.index];
    const int scale = item->divisor ? int(item->divisor) : 1000;
    auto dealUnderTheStop = [&] {
        quote.last = int32_t((stop - 2 * tick) * scale);
        f.Shell->QuoteFanOut.RunAll(QuoteUpdate{instrument, 0, 0, &quote, item});
    };
    auto fired = [&] { return f.Trade->Scripts().Queue().GetCount() > 0 || !Held("cu2601")->stopList->Head(); };

    int row = -1;
    for (int i = 0; i < f.XPListView3->Items->Count; ++i)
        if (std::string(AnsiString(f.XPListView3->Items->Item[i]->Caption).c_str()).find("cu2601") != std::string::npos)
            row = i;
    ASSERT_GE(row, 0);
    bool shown = false, firedUnderTheDialog = true;
    SetModalFormResponder([&](TCustomForm* form) {
        auto* d = dynamic_cast<TSetStopOrderDlg*>(form);
        if (!d) return mrCancel;
        shown = true;
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(d->XPListView1->Handle); }));
        dealUnderTheStop();
        firedUnderTheDialog = fired();
        return mrCancel;
    });
    {
        // The row selected, then 止损止盈.
        MessageBoxes boxes;
        const POINT cell = Cell(f.XPListView3, row, 1);
        Click(f.XPListView3->Handle, cell.x, cell.y);
        ASSERT_TRUE(PumpUntil([&] { return f.XPListView3->Selected != nullptr; }));
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPButton31->Handle) != 0; }));
        Click(f.XPButton31->Handle, f.XPButton31->Width / 2, f.XPButton31->Height / 2);
        ASSERT_TRUE(PumpUntil([&] { return shown && !ActiveStopOrderDialog; }));
    }
    SetModalFormResponder(nullptr);
    EXPECT_FALSE(firedUnderTheDialog) << "the stop fired while the dialog edited it";
    ASSERT_TRUE(Held("cu2601") && Held("cu2601")->stopList && Held("cu2601")->stopList->Head());
    EXPECT_DOUBLE_EQ(Held("cu2601")->stopList->Head()->stop, stop);

    dealUnderTheStop();
    EXPECT_TRUE(PumpUntil(fired)) << "the stop did not fire afterwards";
}

}  // namespace
