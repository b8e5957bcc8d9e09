// The order panels on a real display, the trading area opened by F12 over a session with two tradable contracts:
// a linked contract's quotes move the price band of 买入 under the grey line; the spin's up arrow writes ask 1; a
// link from a view moves panel B. VX_GRAB_DIR keeps the grabs as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/banner_splitter.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_check_box.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_push_radio_button.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_up_down.h"
#include "mainframe/shell_state.h"
#include "core/hot_keys.h"
#include "mainframe/tmframe.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/mainframe_xvfb/order_panel_band.h"
#include "tests/mainframe_xvfb/panel_typing.h"
#include "tests/shared/login_form_answer.h"
#include "tests/shared/market_fixture.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "trading/trade_area.h"
#include "trading/order_entry.h"
#include "trading/trade_events.h"
#include "trading/trade_stores.h"
#include "trading/trade_shortcuts.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/updown.h"
#include "win32/wingdi.h"
#include "views/view_services.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

// The single market of these tests, so it is the one GetMarket(0) answers with. Its folder name
// has to match the one the constructor passes to NameTable, or the two contracts would land in
// another market's table.
MarketSetup Shanghai() {
    MarketSetup m;
    m.id = 3100;
    m.kind = 1;
    m.folder = "shfe";
    m.varieties = {{1, "RB", {{900, 1130}, {1330, 1500}}}};
    return m;
}

// The characters are copied into the std::string before the temporary AnsiString dies at the end
// of the statement, so the result can be kept and compared by content.
std::string Text(TControl* c) {
    return AnsiString(c->Text).c_str();
}

// Each test gets its own frame over a temporary market tree, brought to the state a login leaves.
// The usual order in a test is OpenArea, then LinkRebar, then PushQuote: the area has to be laid
// out before anything in it can be clicked, and a quote moves a panel's captions only when it
// belongs to the linked contract.
class OrderPanelsOnScreen : public testing::Test {
  protected:
    // user_ takes its path from markets_, so markets_ has to be built first. Members are built in
    // the order they are declared, so the two declarations at the end of the class must not be
    // swapped.
    OrderPanelsOnScreen() : markets_({Shanghai()}), user_(markets_.Tree().User()) {
        // The program's own configuration goes in beside what the market tree has already written;
        // skip_existing lets the tree's files win where both have one. The copy stands before
        // Init, which then finds the complete folder.
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        // The folder bears the id that the GetInvestor stub below hands out, 8001. If one changes,
        // the other has to follow.
        std::filesystem::create_directories(markets_.Tree().User() + "/8001");
        // The order here fixes the indexes used all through the tests: rb2510 is entry 0 and
        // cu2605 entry 1, so Quote(0) is rebar and Quote(1) is copper.
        markets_.NameTable("shfe", {{"rb2510", "螺纹", 0}, {"cu2605", "沪铜", 0}});
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and
        // GoogleTest does not allow that in a constructor.
        EXPECT_TRUE(markets_.Init());
        // No hot keys, as a fresh process has them before the settings are read: the area is opened by the toggle the
        // creation posts, and an earlier test's table would let a key hide it again.
        memset(HotKeyTable, 0, sizeof HotKeyTable);
        // Set before the frame exists, so that the answer is ready whenever the login form comes
        // up. The destructor puts the default responder back for the next test.
        vxtest::AnswerLoginForm();
        // The fixture keeps the pointer, and the destructor closes the frame through
        // CloseTestFrame.
        frame_ = new TMFrame(nullptr);
        // A bound library, so the toggle the creation posts opens the area.
        TraderApi = {};
        // The stub answers with the program's own version constant, so a comparison of the
        // library's version with the expected one holds.
        TraderApi.GetTraderDllVersion = [] { return TRADER_DLL_VERSION; };
        TraderApi.TradeInitialize = [](HWND, UINT, int, const char*, const char*, const char*, const char*) {
            return 0;
        };
        // Only the second buffer is written; the caller's first and third arguments stay as they
        // were.
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, "8001");
            return 0;
        };
        // The options are a global that outlives a test, so they go back to their defaults before
        // the frame is shown. A test that needs another setting makes it after this.
        TradingOptions = {};
        frame_->Show();
        // The first wait of the fixture, and with it the messages posted so far begin to run. The
        // library stubs and the options have to be in place by now.
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->GetHandle()) != 0; }));
        // The session as the login leaves it: two tradable contracts, a shortcut, a today's long position.
        TradeStores& stores = frame_->Trade->Stores();
        // This list runs in another order than the name table: copper is position 0 here but table
        // index 1, rebar is position 1 here but table index 0. Code that needs a position in this
        // list, such as AddProducts, must not use the table's index.
        stores.contracts.Add(Contract("cu2605", 1, 10));
        stores.contracts.Add(Contract("rb2510", 0, 1));
        // The braces zero the whole record, so both texts end in a zero whatever their length.
        ShortContractName r{};
        strcpy(r.shortcut, "r");
        strcpy(r.code, "rb2510");
        stores.contractShortcuts.Add(r);
        InvestorPosition_Lite p;
        memset(&p, 0, sizeof p);
        strcpy(p.code, "rb2510");
        p.direction = '2';
        p.hedgeFlag = '1';
        p.positionKind = 2;
        // 5 held less 1 frozen leaves 4 that can be closed, the number the closable line shows in
        // the close-today test.
        p.volume = 5;
        p.frozenVolume = 1;
        p.stkptr = Quote(0);
        stores.positions.Add(p);
        // The place of a word counts, not just its text: key 2 picks the second word, and the
        // colours of the drop-down go by place. The list is cleared first, so that these three are
        // its whole content.
        frame_->ComboBox1002->Items->Clear();
        for (const char* word : {"订立", "转今", "转让"}) frame_->ComboBox1002->Items->Add(word);
        frame_->ComboBox1002->ItemIndex = 0;
        for (const char* code : {"cu2605", "rb2510"}) frame_->ComboBox1001->Items->Add(code);
    }
    ~OrderPanelsOnScreen() override {
        // The frame goes first, while the library stubs and the options are still set, since
        // closing it can still run the program's code. Only then are the responder, the shared
        // socket window and the two globals put back.
        CloseTestFrame(frame_, true);
        vxtest::InstallDefaultModalFormResponder();
        ESockWnd::DeleteShared();
        TraderApi = {};
        TradingOptions = {};
    }
    // The value comes from the entry's place in the name table, the same form in which the order
    // panel keeps its Contract, so the tests can compare the two directly.
    static uint32_t Quote(int index) { return STKPTR(GetMarket(0)->nameTable + index).ToInt(); }
    // The record is zeroed first, so fields not named here read as zero. The index is the one in
    // the name table and binds the code to its quote; a wrong one would pair the contract with the
    // other contract's prices.
    static CContractInfo Contract(const char* code, int index, double tick) {
        CContractInfo c;
        memset(&c, 0, sizeof c);
        strcpy(c.code, code);
        strcpy(c.exchangeId, "SHFE");
        c.priceTick = tick;
        c.DefVol = 1;
        c.stkptr = Quote(index);
        return c;
    }
    // The area, opened by the creation's toggle, on the order page with panel A or B as the mode gives.
    void OpenArea(int mode) {
        // The mode is written to the options and to the session alike, before the waiting below
        // lets the area appear. Only mode 1 turns keyboard ordering on; modes 0, 2 and 3 leave it
        // off.
        TradingOptions.OrderPanelMode = mode;
        TradingOptions.KeyboardOrderMode = mode == 1;
        frame_->Trade->Events().Session().OrderPanelMode = mode;
        // The area is not opened here: the wait lets the toggle posted at creation run. Setting
        // the page before that would work on an area that is still hidden.
        ASSERT_TRUE(PumpUntil([&] { return frame_->Panel7->Visible && IsWindowVisible(frame_->Panel7->GetHandle()); }));
        frame_->SetTradePage(TradingPage::Trade);
        // Called directly, so the controls take their places for the new page now and not at the
        // next change of size.
        frame_->Panel7Resize(nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !frame_->Panel11->Visible; })) << "the order page, not the login page";
    }
    // A quote of rb2510 (or another instrument) through the frame's fan-out, as the quote handler runs it.
    void PushQuote(int32_t bid, int32_t ask, int index = 0) {
        // Prices are whole numbers in thousandths: an ask of 3501000 is shown as 3501.00. Only the
        // first bid, the first ask and the last price change; the rest of the record keeps what it
        // held.
        QuoteRecord& q = GetMarket(0)->quotes[index];
        q.bid[0].price = bid;
        q.ask[0].price = ask;
        q.last = bid;
        QuoteUpdate u{STKPTR(GetMarket(0)->nameTable + index), 0, 0, &q, GetMarket(0)->nameTable + index};
        // Run calls the order panel's handlers before it returns, so a test may read captions and
        // hints on the next line. Pixels are another matter: they change once the paint messages
        // have been pumped.
        frame_->Shell->QuoteFanOut.Run(QuoteStage::OrderPanel, u);
    }
    // The contract linked in as a quote board's click links it.
    void LinkRebar() {
        // The pointer is checked on its own first, since the next line calls through it.
        ASSERT_TRUE(GetViewServices());
        ASSERT_TRUE(GetViewServices()->LinkContractToOrderPanel(STKPTR(GetMarket(0)->nameTable), 1));
    }
    // Made to be called inside PumpUntil: a grab that is not valid yet gives false and is tried
    // again after more messages. On success the image holds the grab that passed, ready for
    // further checks.
    static bool Painted(TWinControl* c, WindowImage& image) {
        image = GrabWindow(c->Handle);
        return image.Valid();
    }

    MarketTree markets_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

// Checks the prices in two stages. The hints are compared straight after each quote, and the drawn
// band is compared by two grabs, one taken before and one after the price moved.
TEST_F(OrderPanelsOnScreen, TheBuyBandFollowsTheLinkedContractsQuotesUnderTheGreyLine) {
    OpenArea(0);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->Panel1012->Handle) != 0; }));
    LinkRebar();
    EXPECT_EQ(Text(frame_->ComboBox1001), "rb2510");
    EXPECT_EQ(Text(frame_->XPEdit1002), "对手价");
    // 买入 takes the ask and 卖出 the bid, so 3500000 and 3501000 give ^3501.00 on the first button
    // and ^3500.00 on the second.
    PushQuote(3500000, 3501000);
    ASSERT_EQ(AnsiString(frame_->XPButton1032->Hint), "^3501.00");
    ASSERT_EQ(AnsiString(frame_->XPButton1033->Hint), "^3500.00");
    WindowImage first, second;
    ASSERT_TRUE(PumpUntil([&] { return Painted(frame_->XPButton1032, first); }));
    PushQuote(3600000, 3612000);
    ASSERT_EQ(AnsiString(frame_->XPButton1032->Hint), "^3612.00");
    // Index 1 is copper while rebar is linked. Its ask would read 101.00, so a panel that took the
    // wrong quote would show up at once.
    PushQuote(100000, 101000, 1);
    EXPECT_EQ(AnsiString(frame_->XPButton1032->Hint), "^3612.00") << "a quote of another contract changes nothing";
    // The hint has already changed, but the button is repainted later. Waiting for the band to
    // differ from the first grab makes sure that the second one shows the new price and not the
    // old picture.
    ASSERT_TRUE(
        PumpUntil([&] { return Painted(frame_->XPButton1032, second) && BandPixels(second) != BandPixels(first); }));
    ExpectBandLine(second);
    packgrab::SavePng("order_panel_a_buy_band", second.pixels, second.width, second.height);
}

// The offset box draws each word in the colour of its place in the list, whatever the word.
// The opposite prices over 买入 and 卖出 outlive the area floated by its button, docked again, and sized by the
// splitter above it.
TEST_F(OrderPanelsOnScreen, TheBuyAndSellPricesStayThroughFloatingDockingAndSizingTheArea) {
    OpenArea(0);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->Panel1012->Handle) != 0; }));
    LinkRebar();
    PushQuote(3500000, 3501000);
    ASSERT_EQ(AnsiString(frame_->XPButton1032->Hint), "^3501.00");
    // The drain after the click lets the posted messages run, so the next check sees the area
    // after it has been laid out again.
    const auto click = [&](TWinControl* c) {
        vxtest::Click(c->GetHandle(), c->Width / 2, c->Height / 2);
        vxtest::Drain(frame_->GetHandle());
    };
    const auto prices = [&](const char* after) {
        EXPECT_EQ(Text(frame_->XPEdit1002), "对手价") << after;
        EXPECT_EQ(AnsiString(frame_->XPButton1032->Hint), "^3501.00") << after;
        EXPECT_EQ(AnsiString(frame_->XPButton1033->Hint), "^3500.00") << after;
    };
    // One button does both: this click undocks the area, and the same click further down docks it
    // again.
    click(frame_->XPButtonCmdFloat);
    ASSERT_TRUE(PumpUntil([&] { return frame_->Panel7->Align == alNone; }));
    prices("floated");
    click(frame_->XPButtonCmdFloat);
    ASSERT_TRUE(PumpUntil([&] { return frame_->Panel7->Align == alBottom; }));
    prices("docked again");
    const int height = frame_->Panel7->Height;
    TControl* splitter = frame_->Splitter2;
    ASSERT_TRUE(splitter->Visible);
    HWND parent = splitter->Parent->GetHandle();
    // Left and Top count from the parent's corner, so the point is in the parent's coordinates,
    // and the parent's window is the one that receives the mouse messages.
    const int x = splitter->Left + splitter->Width / 2, y = splitter->Top + splitter->Height / 2;
    vxtest::MouseDown(parent, x, y);
    // The move carries MK_LBUTTON, as a real drag does; without it the move would look like one
    // with no button held.
    vxtest::MouseMove(parent, x, y - 60, MK_LBUTTON);
    vxtest::MouseUp(parent, x, y - 60);
    // Any new height will do, since the test is about the prices and not about how far the 60
    // pixels carry the edge.
    ASSERT_TRUE(PumpUntil([&] { return frame_->Panel7->Height != height; }));
    prices("sized");
}

TEST_F(OrderPanelsOnScreen, TheOffsetItemsAreDrawnInTheColoursOfTheirPlaces) {
    TComboBox* box = frame_->ComboBox1002;
    // Together with the three words of the fixture this makes five, one for each colour looked for
    // below.
    for (const char* word : {"转今优先", "转昨"}) box->Items->Add(word);
    OpenArea(0);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(box->Handle) != 0; }));
    // The match is exact, so a colour that only appears blended at the edge of a letter does not
    // count.
    auto holds = [](const WindowImage& image, COLORREF colour) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.At(x, y) == colour) return true;
        return false;
    };
    Click(box->Handle, box->Width / 2, box->Height / 2);
    COMBOBOXINFO info{};
    // Windows fails the query if the size is not filled in beforehand.
    info.cbSize = sizeof info;
    ASSERT_TRUE(
        PumpUntil([&] { return SendMessageA(box->Handle, CB_GETCOMBOBOXINFO, 0, LPARAM(&info)) && info.hwndList; }));
    WindowImage list;
    // Green belongs to the last of the five lines. Waiting for it keeps the test from judging a
    // list that is painted only in part.
    ASSERT_TRUE(PumpUntil([&] {
        list = GrabWindow(info.hwndList);
        return list.Valid() && holds(list, RGB(0, 0x80, 0));
    }));
    packgrab::SavePng("order_panel_offset_list", list.pixels, list.width, list.height);
    // The first, chosen line is in the highlight's colours; the others in blue, magenta, red and green.
    for (COLORREF colour : {RGB(0, 0, 255), RGB(0xD2, 0, 0xD2), RGB(255, 0, 0), RGB(0, 0x80, 0)})
        EXPECT_TRUE(holds(list, colour)) << std::hex << colour;
    EXPECT_TRUE(holds(list, GetSysColor(COLOR_HIGHLIGHT)));
    // Closes the list, so that it is not still open when the fixture takes the frame down.
    PressKey(box->Handle, VK_ESCAPE);
}

TEST_F(OrderPanelsOnScreen, TheSpinsUpArrowWritesAskOne) {
    OpenArea(0);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->Panel1012->Handle) != 0; }));
    LinkRebar();
    PushQuote(3500000, 3501000);
    ASSERT_EQ(Text(frame_->XPEdit1002), "对手价");
    // Three pixels from the top lies in the upper arrow. The step starts from the word 对手价 and
    // lands on a number: ask 3501000 becomes 3501.00.
    Click(frame_->XPUpDown1003->Handle, frame_->XPUpDown1003->Width / 2, 3);
    ASSERT_TRUE(PumpUntil([&] { return Text(frame_->XPEdit1002) == "3501.00"; })) << Text(frame_->XPEdit1002);
    EXPECT_EQ(frame_->XPUpDown1003->Position, 0) << "the spin itself never moves";
}

TEST_F(OrderPanelsOnScreen, ALinkFromAViewMovesPanelB) {
    OpenArea(1);
    ASSERT_TRUE(GetViewServices());
    // A true answer means that the panel took the contract. Its box and the entry's Contract are
    // then checked apart, since one is the text shown and the other the contract orders would go
    // out for.
    EXPECT_TRUE(GetViewServices()->LinkContractToOrderPanel(STKPTR(GetMarket(0)->nameTable), 1));
    EXPECT_EQ(Text(frame_->ComboBox1), "rb2510");
    EXPECT_EQ(frame_->Trade->Entry().Contract, Quote(0));
    PushQuote(3500000, 3501000);
    // Panel B shows its prices in labels: the ask is in Label36 and the bid in Label20.
    EXPECT_EQ(AnsiString(frame_->Label36->Caption), "3501.00");
    EXPECT_EQ(AnsiString(frame_->Label20->Caption), "3500.00");
    // The second link replaces the first without any step between, so the box and the contract
    // have to move together.
    EXPECT_TRUE(GetViewServices()->LinkContractToOrderPanel(STKPTR(GetMarket(0)->nameTable + 1), 1));
    EXPECT_EQ(Text(frame_->ComboBox1), "cu2605");
    EXPECT_EQ(frame_->Trade->Entry().Contract, Quote(1));
}

// F12 with the program's keys loaded hides the area the creation opened, and shows it again in keyboard ordering
// with the area unfolded: the click F12 gives panel B's button strip takes the keyboard there.
TEST_F(OrderPanelsOnScreen, F12HidesTheAreaAndShowingItInKeyboardOrderingGivesPanelBTheKeyboard) {
    // The constructor emptied the key table, so without this F12 would do nothing. It has to come
    // before the first key press.
    LoadHotKeys();
    ASSERT_NO_FATAL_FAILURE(OpenArea(1));
    PressKey(frame_->GetHandle(), VK_F12);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(frame_->Panel7->Handle); }));
    EXPECT_FALSE(frame_->N37->Checked);
    // The focus is put on the frame on purpose, so that finding it in the strip afterwards proves
    // that F12 moved it there.
    SetFocus(frame_->GetHandle());
    PressKey(frame_->GetHandle(), VK_F12);
    TWinControl* strip = frame_->OwnerDrawPanel1;
    ASSERT_TRUE(PumpUntil([&] {
        // The strip's own window or one of its children may hold the focus. The menu mark is part
        // of the same condition, so the wait ends only when the area counts as shown as well.
        const HWND focus = GetFocus();
        return frame_->N37->Checked && focus && (focus == strip->Handle || IsChild(strip->Handle, focus));
    })) << "shown "
        << frame_->N37->Checked;
    EXPECT_TRUE(IsWindowVisible(frame_->Panel7->Handle));
}

// ---- contract boxes, offset and focus, driven as a trader does ----

// The box's edit, where a click puts the caret.
HWND BoxEdit(TComboBox* box) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    SendMessageA(box->Handle, CB_GETCOMBOBOXINFO, 0, LPARAM(&info));
    // A combo box without an edit of its own reports none, and then the box itself takes the keys.
    // The structure starts zeroed, so a query that fails ends up here too.
    return info.hwndItem ? info.hwndItem : box->Handle;
}

// Compares exact colours and stops at the first hit. An image without pixels gives false.
bool Holds(const WindowImage& image, COLORREF colour) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) == colour) return true;
    return false;
}

// Adds the steps a trader makes in a combo box: typing a code, dropping the list, clicking a line.
// They go through the real windows of the box, its edit and its list, so the tests pass through
// the same messages as real use.
class ContractBoxesOnScreen : public OrderPanelsOnScreen {
  protected:
    // The products as the login builds them: copper, then rebar.
    void AddProducts() {
        // Call this before the list is dropped. The indexes are positions in the contracts list,
        // copper 0 and rebar 1, and first equals last because each product has one contract.
        EArray<ContractNameList>& groups = frame_->Trade->Stores().productGroups;
        for (auto [name, index] : {std::pair{"沪铜", 0}, std::pair{"螺纹", 1}}) {
            ContractNameList g{};
            strcpy(g.group, name);
            g.first = g.last = index;
            groups.Add(g);
        }
    }
    // Every mode but 1 gives panel A's box.
    TComboBox* Box(int mode) { return mode == 1 ? frame_->ComboBox1 : frame_->ComboBox1001; }
    // A click into the box's text, Ctrl+A to select it (a Backspace would stop at a shortcut), then the text key by
    // key over it.
    void TypeCode(TComboBox* box, const std::string& text) {
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(box->Handle) != 0; }));
        const HWND edit = BoxEdit(box);
        Click(edit, 4, box->Height / 2);
        // Without the focus the keys that follow would go astray, so the helper stops here with
        // its own message.
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; })) << "the box took no focus";
        PressCtrl(edit, 'A');
        // The key code of a letter is its capital: 'r' is sent as key 'R' with the text "r", while
        // a digit such as '2' stays the same. The cast keeps toupper within the range it is
        // defined for.
        for (char c : text) PressKey(edit, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
    }
    // The list dropped by a click on the box's arrow.
    HWND DropList(TComboBox* box) {
        // Six pixels from the right edge lies on the arrow. A click in the text would only place
        // the caret.
        Click(box->Handle, box->Width - 6, box->Height / 2);
        return ShownList(box);
    }
    static HWND ShownList(TComboBox* box) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        // The list window can exist while it is hidden, so having its handle is not enough and its
        // visibility is checked as well. If the wait runs out, the last handle known is returned,
        // which is null if there was none.
        PumpUntil([&] {
            return SendMessageA(box->Handle, CB_GETCOMBOBOXINFO, 0, LPARAM(&info)) && info.hwndList &&
                   IsWindowVisible(info.hwndList);
        });
        return info.hwndList;
    }
    static std::vector<std::string> Lines(HWND list) {
        std::vector<std::string> lines;
        // If the window is no list the count comes back as -1, the loop does not run, and the
        // result is empty.
        const int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = {};
            SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
            lines.push_back(text);
        }
        return lines;
    }
    // Enter leaves a contract box for the next field, as the order keys have it.
    static void LeaveByEnter() { PressKey(GetFocus(), VK_RETURN); }
    static void ClickLine(HWND list, int index) {
        RECT r{};
        // The rectangle is in the list's own coordinates, which Click takes here. The line has to
        // be within the visible part of the list, or its middle lies outside the window.
        SendMessageA(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
        Click(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

// Each panel's box by mode: 0 panel A, 1 panel B.
class ContractBoxOfEachPanel : public ContractBoxesOnScreen, public testing::WithParamInterface<int> {};

TEST_P(ContractBoxOfEachPanel, PickingAProductTakesItsFirstContractOnPanelAAndListsItsContractsOnPanelB) {
    const int mode = GetParam();
    AddProducts();
    ASSERT_NO_FATAL_FAILURE(OpenArea(mode));
    TComboBox* box = Box(mode);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(box->Handle) != 0; }));
    HWND list = DropList(box);
    ASSERT_TRUE(list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"沪铜", "螺纹"}));
    ClickLine(list, 1);
    if (mode == 1) {
        // The list comes back with the product's contracts; the second pick takes one.
        ASSERT_TRUE(PumpUntil([&] {
            list = ShownList(box);
            // The product list and the contract list appear in the same window, so a visible list
            // alone says nothing. Only when its one line reads rb2510 has the content been
            // changed.
            return list && Lines(list) == std::vector<std::string>{"rb2510"};
        }));
        ClickLine(list, 0);
    }
    // A tradable code sends the focus on to the volume, which takes the contract into the panel.
    TWinControl* volume = mode == 1 ? static_cast<TWinControl*>(frame_->XPEdit1) : frame_->XPEdit1001;
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == volume->Handle; }));
    EXPECT_EQ(Text(box), "rb2510");
    EXPECT_EQ(box->Tag, 0);
    // Four things have to agree after the pick: the box's text, its Tag back at 0, the contract
    // that orders use, and the code the session remembers.
    EXPECT_EQ(frame_->Trade->Entry().Contract, Quote(0));
    EXPECT_EQ(frame_->Trade->Events().Session().OrderPanelCode, "rb2510");
}

// An unknown code typed and the box left by Tab: panel A's red line, panel B's box, nothing taken.
TEST_P(ContractBoxOfEachPanel, AnUnknownCodeIsRefusedWhenTheBoxIsLeft) {
    const int mode = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenArea(mode));
    // A contract is linked first, so the checks below show that the refused code also drops the
    // one held before, not merely that no new one came in.
    LinkRebar();
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    ASSERT_NO_FATAL_FAILURE(TypeCode(Box(mode), "zz01"));
    LeaveByEnter();
    // Panel B reports with one message box, panel A with none, and the final count is held against
    // the same number.
    const size_t asked = mode == 1 ? 1 : 0;
    // On panel A a count of zero is true from the start, so the condition also waits for the
    // caption of the red line. Without that the checks would run before the code had been refused.
    ASSERT_TRUE(PumpUntil(
        [&] { return boxes.Count() == asked && (mode == 1 || AnsiString(frame_->Label1005->Caption) != ""); }));
    EXPECT_EQ(frame_->Trade->Entry().Contract, kInvalidStkPtr);
    EXPECT_EQ(frame_->Trade->Events().Session().OrderPanelCode, "");
    if (mode == 0) {
        EXPECT_EQ(AnsiString(frame_->Label1005->Caption), "指定的商品不存在或不可交易。");
        // A TColor holds red in its lowest byte, so 0x0000FF is pure red.
        EXPECT_EQ(frame_->Label1005->Font->Color, TColor(0x0000FF));
    } else {
        // The two spaces at the end belong to the text and are compared as well.
        EXPECT_EQ(boxes.Asked()[0].textGbk, "指定的商品不存在或不可交易。  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
    }
    // Twice: what the handled keys posted (the focus handed on) runs behind the first marker.
    Drain(frame_->GetHandle());
    Drain(frame_->GetHandle());
    EXPECT_EQ(boxes.Count(), asked);
}

// Runs each TEST_P of this suite twice, once per panel, including those written further down.
INSTANTIATE_TEST_SUITE_P(PanelAAndB, ContractBoxOfEachPanel, testing::Values(0, 1));

// Mode 3 folds the order panels away: a quote of panel A's contract through the frame's fan-out leaves its captions
// as they are; a price written into its edit (as the quick-deal strip writes it) still updates them.
TEST_F(ContractBoxesOnScreen, InModeThreeQuotesLeavePanelAsCaptionsAloneButItsPriceEditUpdatesThem) {
    ASSERT_NO_FATAL_FAILURE(OpenArea(3));
    LinkRebar();
    ASSERT_EQ(Text(frame_->ComboBox1001), "rb2510");
    // A copy of the text, taken before the quote, so the comparison does not depend on what the
    // button holds later.
    const std::string before = AnsiString(frame_->XPButton1032->Hint).c_str();
    PushQuote(3500000, 3501000);
    EXPECT_EQ(AnsiString(frame_->XPButton1032->Hint).c_str(), before);
    EXPECT_EQ(AnsiString(frame_->XPButton1033->Hint).c_str(), before);
    // A typed number takes the place of the opposite prices: both buttons read 3520.00, although
    // the bid is 3500.00 and the ask 3501.00.
    frame_->XPEdit1002->Text = "3520";
    EXPECT_EQ(AnsiString(frame_->XPButton1032->Hint), "^3520.00");
    EXPECT_EQ(AnsiString(frame_->XPButton1033->Hint), "^3520.00");
}

// 转今 chosen by keys: the panel turns blue and the closable line shows today's long less the
// frozen one.
TEST_F(ContractBoxesOnScreen, CloseTodayChosenByKeysColoursThePanelAndShowsTheClosableLine) {
    ASSERT_NO_FATAL_FAILURE(OpenArea(0));
    TComboBox* offset = frame_->ComboBox1002;
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(offset->Handle) != 0; }));
    LinkRebar();
    // From the contract box Enter goes on to the offset box, where 2 picks its second word.
    const HWND edit = BoxEdit(frame_->ComboBox1001);
    Click(edit, 4, frame_->ComboBox1001->Height / 2);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    PressKey(edit, VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == offset->Handle; }));
    // The key carries its character too. The box takes 2 as a choice by place, and the second word
    // is 转今.
    PressKey(offset->Handle, '2', "2");
    ASSERT_TRUE(PumpUntil([&] { return Text(offset) == "转今"; })) << Text(offset);
    // The session holds no short position, so nothing can be bought to close.
    EXPECT_EQ(AnsiString(frame_->Label1005->Caption), "可买平: 0  可卖平: 4");
    WindowImage panel;
    // The colour of the panel arrives with its repaint, after the caption, so this check has to
    // wait where the caption's did not.
    ASSERT_TRUE(PumpUntil([&] { return Painted(frame_->Panel1012, panel) && Holds(panel, RGB(223, 236, 252)); }));
    packgrab::SavePng("order_panel_a_close_today", panel.pixels, panel.width, panel.height);
}

// Panel B's button strip is yellow while the focus is on it, however it came there, and white once it has gone.
TEST_F(ContractBoxesOnScreen, PanelBsStripIsYellowWhileFocusedAndWhiteAfterwards) {
    ASSERT_NO_FATAL_FAILURE(OpenArea(1));
    TMFrame& f = *frame_;
    TWinControl* strip = f.OwnerDrawPanel1;
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(strip->Handle) != 0; }));
    constexpr COLORREF focused = RGB(252, 222, 139), white = RGB(255, 255, 255);
    // A point of the strip's own background, clear of its buttons.
    POINT background{-1, -1};
    // Goes row by row from the top left and stops at the first point that no visible child covers;
    // background.x still being negative means nothing has been found yet. The outermost pixels are
    // left out so that a border is not picked.
    for (int y = 1; y < strip->Height - 1 && background.x < 0; ++y)
        for (int x = 1; x < strip->Width - 1 && background.x < 0; ++x) {
            bool free = true;
            for (int i = 0; i < strip->ControlCount && free; ++i) {
                TControl* b = strip->Controls[i];
                // Keeps a pixel clear around each button. For one at Left 10 with Width 20, a
                // point in its rows is free up to x 8 and again from x 31.
                free = !b->Visible || x < b->Left - 1 || x > b->Left + b->Width || y < b->Top - 1 ||
                       y > b->Top + b->Height;
            }
            if (free) background = {x, y};
        }
    ASSERT_GE(background.x, 0);
    struct Way {
        const char* name;
        std::function<void()> in;
    };
    const Way ways[] = {
        {"the strip's background clicked", [&] { Click(strip->Handle, background.x, background.y); }},
        {"查可开 clicked", [&] { Click(f.XPButton39->Handle, f.XPButton39->Width / 2, f.XPButton39->Height / 2); }},
    };
    // Each round ends with the focus in the volume edit and the strip white, so the next one
    // starts from the same state.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.in();
        WindowImage image;
        ASSERT_TRUE(PumpUntil([&] {
            const HWND focus = GetFocus();
            // The focus must sit in a child of the strip, not in the strip's own window, even when
            // its bare background was clicked. The colour is read at the point found above.
            return focus && IsChild(strip->Handle, focus) && Painted(strip, image) &&
                   image.At(background.x, background.y) == focused;
        })) << std::hex
            << image.At(background.x, background.y);
        packgrab::SavePng("order_panel_b_strip_focused", image.pixels, image.width, image.height);
        // The focus to the volume edit: the check posted by the button it left whitens the strip.
        Click(f.XPEdit1->Handle, f.XPEdit1->Width / 2, f.XPEdit1->Height / 2);
        ASSERT_TRUE(PumpUntil([&] {
            return GetFocus() == f.XPEdit1->Handle && Painted(strip, image) &&
                   image.At(background.x, background.y) == white;
        })) << std::hex
            << image.At(background.x, background.y);
    }
}

// Leaving panel B's box for a new contract queries the openable volume at the panel's word, with no box.
TEST_F(ContractBoxesOnScreen, LeavingPanelBsBoxForANewContractQueriesTheOpenableVolumeWithoutABox) {
    // Static, so that the stub can fill it without capturing anything. It keeps its content
    // between runs and is therefore emptied first.
    static std::vector<double> prices;
    prices.clear();
    TraderApi.QueryMaxOrderVolume = [](const char*, const char*, double price, char, char, char) {
        prices.push_back(price);
        return 0;
    };
    ASSERT_NO_FATAL_FAILURE(OpenArea(1));
    frame_->XPButton1026->Enabled = true;  // as the login leaves it for a library that answers the query
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    // No quote yet: nothing can be priced, nothing is sent and nothing asked.
    ASSERT_NO_FATAL_FAILURE(TypeCode(frame_->ComboBox1, "cu2605"));
    LeaveByEnter();
    // The contract is taken although no price is known. This also marks the moment from which a
    // query for it would have gone out.
    ASSERT_TRUE(PumpUntil([&] { return frame_->Trade->Entry().Contract == Quote(1); }));
    // The quote belongs to rebar and arrives before rebar is chosen. It stays in the market's
    // record, from where it can be priced as soon as the box is left.
    PushQuote(3500000, 3501000);
    ASSERT_NO_FATAL_FAILURE(TypeCode(frame_->ComboBox1, "rb2510"));
    LeaveByEnter();
    ASSERT_TRUE(PumpUntil([&] { return !prices.empty(); }));
    // Comparing the whole list does two things: the one entry is ask 3501000 as 3501.0, and
    // nothing was sent for copper before it.
    EXPECT_EQ(prices, std::vector<double>{3501.0}) << "对手价 buys at ask 1";
    // A box would come with the keys or with what their handling posted.
    Drain(frame_->GetHandle());
    Drain(frame_->GetHandle());
    EXPECT_EQ(boxes.Count(), 0u);
}

// Panel A's box left for a contract with no quote yet: 对手价 has no price, so nothing is asked and no red
// "请填入正确的价格。" stands under the price the first quote then gives; with a quote the query goes out at ask 1.
TEST_F(ContractBoxesOnScreen, LeavingPanelAsBoxForAnUnquotedContractLeavesNoRedPriceLine) {
    static std::vector<double> prices;
    prices.clear();
    TraderApi.QueryMaxOrderVolume = [](const char*, const char*, double price, char, char, char) {
        prices.push_back(price);
        return 0;
    };
    ASSERT_NO_FATAL_FAILURE(OpenArea(0));
    frame_->XPButton1026->Enabled = true;
    // No answer is set here, since no box is expected; the object just counts.
    MessageBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(TypeCode(frame_->ComboBox1001, "cu2605"));
    LeaveByEnter();
    ASSERT_TRUE(PumpUntil([&] { return frame_->Trade->Entry().Contract == Quote(1); }));
    // Index 1, so this is the first quote of the contract just taken. From now on 对手价 has a price,
    // and a red line left from before would be wrong.
    PushQuote(3500000, 3501000, 1);
    Drain(frame_->GetHandle());
    EXPECT_EQ(Text(frame_->XPEdit1002), "对手价");
    EXPECT_EQ(AnsiString(frame_->Label1005->Caption), "") << "a red line under a price that is there";
    // Checked after the quote, so neither leaving the box nor the price arriving later has sent a
    // query.
    EXPECT_TRUE(prices.empty());
    PushQuote(3500000, 3501000, 0);
    ASSERT_NO_FATAL_FAILURE(TypeCode(frame_->ComboBox1001, "rb2510"));
    LeaveByEnter();
    ASSERT_TRUE(PumpUntil([&] { return !prices.empty(); }));
    EXPECT_EQ(prices, std::vector<double>{3501.0});
    EXPECT_EQ(boxes.Count(), 0u);
}

// Tab in a panel's contract box takes the code and moves the focus on within the panel, as panel B's does; it
// opens no keyboard wizard (which would hold the buttons until closed).
TEST_P(ContractBoxOfEachPanel, TabInTheContractBoxMovesTheFocusOnWithinThePanel) {
    const int mode = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenArea(mode));
    TComboBox* box = Box(mode);
    ASSERT_NO_FATAL_FAILURE(TypeCode(box, "rb2510"));
    PressKey(GetFocus(), VK_TAB, "\t");
    // The window that holds the panel's controls, used to tell a move within the panel from one
    // that leaves it.
    TWinControl* panel = mode == 1 ? static_cast<TWinControl*>(frame_->Panel12) : frame_->Panel1012;
    ASSERT_TRUE(PumpUntil([&] {
        const HWND focus = GetFocus();
        // The box and its edit are two windows, so both are ruled out before the focus counts as
        // moved on.
        return focus && focus != BoxEdit(box) && focus != box->Handle && IsChild(panel->Handle, focus);
    })) << "the focus stayed in the box or left the panel";
    Drain(frame_->GetHandle());
    // The contract is set by leaving the box, which shows that Tab takes the code as well as
    // moving on.
    EXPECT_EQ(frame_->Trade->Entry().Contract, Quote(0));
}

// A click on a panel's volume shows its pick list over the panel's buttons: Esc puts it away and leaves the focus in
// the volume; so does Up, which moves the focus back a field, and the next click where the buttons lie reaches them,
// not a volume of the list.
TEST_P(ContractBoxOfEachPanel, EscOrTheFocusLeavingTheVolumePutsItsPickListAway) {
    const int mode = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenArea(mode));
    auto* edit = mode == 1 ? static_cast<TXPEdit*>(frame_->XPEdit1) : frame_->XPEdit1001;
    TPanel* list = mode == 1 ? frame_->Panel24 : frame_->Panel22;
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(edit->Handle) != 0; }));
    // A failed ASSERT in here only leaves the lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test itself.
    const auto showList = [&] {
        Click(edit->Handle, edit->Width / 2, edit->Height / 2);
        ASSERT_TRUE(PumpUntil([&] { return list->Visible && GetFocus() == edit->Handle; }));
    };
    ASSERT_NO_FATAL_FAILURE(showList());
    PressKey(edit->Handle, VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !list->Visible; })) << "Esc left the pick list up";
    EXPECT_EQ(GetFocus(), edit->Handle);
    ASSERT_NO_FATAL_FAILURE(showList());
    PressKey(edit->Handle, VK_UP);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() != edit->Handle; }));
    Drain(frame_->GetHandle());
    EXPECT_FALSE(list->Visible) << "the pick list stayed over the buttons";
    // Where the list's 100 lay, a click now reaches what lies beneath.
    RECT r{};
    GetWindowRect(list->Handle, &r);
    // A hidden window keeps its rectangle, so the list's last place can still be asked for. The
    // point is in screen coordinates, five pixels above its lower edge.
    const POINT at{(r.left + r.right) / 2, r.bottom - 5};
    // Windows passes over hidden windows in this search, so the answer is what a real click at
    // that point would reach.
    const HWND under = WindowFromPoint(at);
    EXPECT_FALSE(under == list->Handle || IsChild(list->Handle, under));
    // Neither Esc nor Up may count as a choice, so the volume is still what it was at the start.
    EXPECT_EQ(Text(edit), "1");
}

// Each panel's volume spin steps the number its edit shows, typed or stepped, within 1..32767.
TEST_P(ContractBoxOfEachPanel, TheVolumeSpinsArrowsStepTheVolume) {
    const int mode = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenArea(mode));
    auto* edit = mode == 1 ? static_cast<TXPEdit*>(frame_->XPEdit1) : frame_->XPEdit1001;
    TUpDown* spin = mode == 1 ? frame_->UpDown1 : frame_->UpDown1001;
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(spin->Handle) != 0; }));
    const auto press = [&](bool up) {
        // Three pixels from the top hit the upper arrow, three from the bottom the lower one.
        Click(spin->Handle, spin->Width / 2, up ? 3 : spin->Height - 3);
        Drain(frame_->GetHandle());
    };
    ASSERT_EQ(Text(edit), "1");
    press(true);
    press(true);
    EXPECT_EQ(Text(edit), "3");
    press(false);
    EXPECT_EQ(Text(edit), "2");
    // The spin has no count of its own to go by: 7 is typed after it had stepped to 2, and one
    // step down has to give 6, not 1.
    ASSERT_NO_FATAL_FAILURE(TypeIntoPanelEdit(edit, "7"));
    press(false);
    EXPECT_EQ(Text(edit), "6") << "from the typed volume";
    // From 6 five steps reach 1, and the other three must change nothing.
    for (int i = 0; i < 8; ++i) press(false);
    EXPECT_EQ(Text(edit), "1") << "the spin stops at one";
}

TEST_F(OrderPanelsOnScreen, PanelBsKeyedCaptionsAreDrawnWhole) {
    OpenArea(1);
    constexpr COLORREF red = RGB(255, 0, 0), green = RGB(0, 0x80, 0);
    TMFrame& f = *frame_;
    struct Face {
        TXPButton* button;
        COLORREF colour;
    };
    // The caption's colour is the means of finding it in the picture, so each button is listed
    // with its own: red or green.
    for (const Face& face : {Face{f.XPButton32, red}, Face{f.XPButton33, green}, Face{f.XPButton34, red},
                             Face{f.XPButton2, green}, Face{f.XPButton37, red}, Face{f.XPButton35, green}}) {
        SCOPED_TRACE(AnsiString(face.button->Caption).c_str());
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(face.button->Handle) != 0; }));
        // The button lies inside the panel, and the caption's last character ends clear of the button's edge.
        RECT button{}, panel{};
        GetWindowRect(face.button->Handle, &button);
        GetWindowRect(f.Panel12->Handle, &panel);
        EXPECT_LE(button.right, panel.right);
        WindowImage image;
        int right = -1;
        ASSERT_TRUE(PumpUntil([&] {
            if (!Painted(face.button, image)) return false;
            // Set back on every try, so that a result from an earlier, half-painted grab is not
            // carried on. It stays at -1 as long as no pixel of the caption's colour is there.
            right = -1;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    if (image.At(x, y) == face.colour) right = std::max(right, x);
            return right >= 0;
        }));
        // The last coloured pixel must leave at least eight columns free at the right. In a grab
        // 60 wide it may be at column 51 at most.
        EXPECT_LT(right, image.width - 8) << "the caption runs into the button's edge";
    }
    WindowImage strip;
    ASSERT_TRUE(PumpUntil([&] { return Painted(f.Panel12, strip); }));
    packgrab::SavePng("order_panel_b", strip.pixels, strip.width, strip.height);
}

// ---- the quick-deal strip ----

TEST_F(OrderPanelsOnScreen, TheCollapseChevronIsDrawnPixelByPixelPointingLeftThenRight) {
    OpenArea(0);
    TXPButton* b = frame_->XPButton48;
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(b->Handle) != 0; }));
    constexpr COLORREF light = RGB(0xC0, 0xC0, 0xC0), grey = RGB(0x80, 0x80, 0x80), pale = RGB(0xD8, 0xD8, 0xD8),
                       black = RGB(0, 0, 0);
    // Columns count from the tip of the chevron towards its open end, and rows from the button's
    // middle line, negative ones above it. One table therefore serves both directions.
    struct Dot {
        int column, row;
        COLORREF colour;
    };
    const Dot dots[] = {
        {0, -1, light}, {0, 0, light}, {1, -1, black}, {1, 0, black}, {1, -2, light}, {1, 1, light},
        {2, -2, black}, {2, 1, black}, {2, -3, light}, {2, 2, light}, {2, -1, grey},  {2, 0, grey},
        {3, -3, black}, {3, 2, black}, {3, -4, light}, {3, 3, light}, {3, -2, grey},  {3, 1, grey},
        {4, -4, pale},  {4, 3, pale},  {4, -3, grey},  {4, 2, grey},
    };
    // The first round finds the button with Tag 0 and its click turns it to 1, which the second
    // round relies on. The order 0, 1 cannot be changed.
    for (int tag : {0, 1}) {
        SCOPED_TRACE(tag);
        ASSERT_EQ(b->Tag, tag);
        // step mirrors the picture. With Tag 0 column 0 lies at x - 2 and column 4 at x + 2, so
        // the tip points left; with Tag 1 column 0 lies at x + 2 and column 4 at x - 2.
        const int x = b->Width / 2, y = b->Height / 2, step = tag == 0 ? 1 : -1;
        WindowImage image;
        auto drawn = [&] {
            if (!Painted(b, image)) return false;
            for (const Dot& d : dots)
                if (image.At(x - 2 * step + d.column * step, y + d.row) != d.colour) return false;
            return true;
        };
        EXPECT_TRUE(PumpUntil(drawn)) << "the chevron's pixels";
        packgrab::SavePng(tag ? "collapse_chevron_right" : "collapse_chevron_left", image.pixels, image.width,
                          image.height);
        // A corner of the button is enough to press it.
        Click(b->Handle, 2, 2);
        ASSERT_TRUE(PumpUntil([&] { return b->Tag != tag; }));
    }
}

TEST_F(OrderPanelsOnScreen, CollapsingOnTheCancelPageFocusesTheOrderList) {
    OpenArea(0);
    // Set after OpenArea, which itself ends on the order page. The layout is then run again for
    // the new page.
    frame_->SetTradePage(TradingPage::TodayOrders);
    frame_->Panel7Resize(nullptr);
    TXPButton* b = frame_->XPButton48;
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(b->Handle) != 0; }));
    Click(b->Handle, 2, 2);
    // The focus tells that the collapse has been handled, so the Tag can be read right after.
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == frame_->XPListView1->Handle; }));
    EXPECT_EQ(b->Tag, 1);
}

TEST_F(OrderPanelsOnScreen, TheLowerHalfOfTheFilterStripShowsOnlyCancellableOrders) {
    OpenArea(0);
    frame_->SetTradePage(TradingPage::TodayOrders);
    frame_->Panel7Resize(nullptr);
    TWinControl* strip = frame_->OwnerDrawPanel2;
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(strip->Handle) != 0; }));
    // The strip is one window and the height of the click decides: three quarters down checks
    // XPPushRadioButton3, one quarter down checks XPPushRadioButton4.
    Click(strip->Handle, strip->Width / 2, strip->Height * 3 / 4);
    ASSERT_TRUE(PumpUntil([&] { return frame_->XPPushRadioButton3->Checked; }));
    Click(strip->Handle, strip->Width / 2, strip->Height / 4);
    ASSERT_TRUE(PumpUntil([&] { return frame_->XPPushRadioButton4->Checked; }));
}

// The strip shown as the floating area shows it.
class QuickDealStripOnScreen : public OrderPanelsOnScreen {
  protected:
    void FloatWithStrip() {
        OpenArea(0);
        // Has to be set before the click that floats the area, as the strip is expected to come up
        // with it.
        TradingOptions.QuickDeal = true;
        Click(frame_->XPButtonCmdFloat->Handle, frame_->XPButtonCmdFloat->Width / 2,
              frame_->XPButtonCmdFloat->Height / 2);
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->PanelQuickDeal->Handle) != 0; }));
    }
};

TEST_F(QuickDealStripOnScreen, EachCaptionsFirstCharacterIsCentredInItsSidesColourAndTheRestInItsOffsets) {
    ASSERT_NO_FATAL_FAILURE(FloatWithStrip());
    constexpr COLORREF red = RGB(255, 0, 0), green = RGB(0, 0x80, 0), blue = RGB(0, 0, 255);
    struct Face {
        TXPButton* button;
        int tag;
        COLORREF side, offset;
    };
    TMFrame& f = *frame_;
    // Even tags are buys with a red first character, odd ones sells with a green one. The offset's
    // colour changes with each pair: red for tags 0 and 1, blue for 2 and 3, green for 4 and 5.
    const Face faces[] = {{f.XPButton42, 0, red, red},   {f.XPButton43, 1, green, red},
                          {f.XPButton44, 2, red, blue},  {f.XPButton45, 3, green, blue},
                          {f.XPButton46, 4, red, green}, {f.XPButton47, 5, green, green}};
    // The width of one character of the caption's font.
    HDC dc = CreateCompatibleDC(nullptr);
    // Height, weight and face have to equal those the buttons draw with, or the measured width
    // would not fit the picture.
    HFONT font = CreateFontA(14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE one{0, 0};
    // The length counts bytes, and a Chinese character takes two in GBK.
    GetTextExtentPoint32A(dc, "买", 2, &one);
    // A font must not be deleted while a device context still holds it, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    ASSERT_GT(one.cx, 0);
    for (const Face& face : faces) {
        SCOPED_TRACE(face.tag);
        EXPECT_EQ(face.button->Tag, face.tag);
        // Where three characters begin when centred. With a button 80 wide and characters of 14
        // that is (80 - 42 - 1) / 2 = 18, so the first character covers columns 18 to 31.
        const int x = (face.button->Width - 3 * one.cx - 1) / 2;
        WindowImage image;
        ASSERT_TRUE(PumpUntil([&] { return Painted(face.button, image); }));
        // Leftmost and rightmost pixels of each colour.
        auto span = [&](COLORREF colour, int& left, int& right) {
            // Starting values that any hit replaces. A right of -1 afterwards means that the
            // colour was not found.
            left = image.width;
            right = -1;
            for (int py = 0; py < image.height; ++py)
                for (int px = 0; px < image.width; ++px)
                    if (image.At(px, py) == colour) {
                        left = std::min(left, px);
                        right = std::max(right, px);
                    }
        };
        int sideLeft = 0, sideRight = 0, offsetLeft = 0, offsetRight = 0;
        span(face.side, sideLeft, sideRight);
        span(face.offset, offsetLeft, offsetRight);
        ASSERT_GE(sideRight, 0) << "no pixel of the side's colour";
        EXPECT_GE(sideLeft, x);
        EXPECT_LT(sideLeft, x + one.cx);
        // With tags 0 and 5 both parts have the same colour, so the picture cannot tell where one
        // ends and the other begins.
        if (face.side != face.offset) {
            EXPECT_LT(sideRight, x + one.cx) << "the side's colour on the first character only";
            EXPECT_GE(offsetLeft, x + one.cx) << "the offset's colour from the second character";
        }
        EXPECT_LT(offsetRight, x + 3 * one.cx);
    }
    WindowImage strip;
    ASSERT_TRUE(PumpUntil([&] { return Painted(f.PanelQuickDeal, strip); }));
    packgrab::SavePng("quick_deal_strip", strip.pixels, strip.width, strip.height);
}

TEST_F(QuickDealStripOnScreen, ATypedCodeGoesToThePanelAndTheFocusToTheStripsVolume) {
    ASSERT_NO_FATAL_FAILURE(FloatWithStrip());
    Click(frame_->XPComboBox8->Handle, 10, 10);
    ASSERT_TRUE(PumpUntil([&] { return frame_->XPComboBox8->Focused(); }));
    // The code comes in whole, pasted: typed key by key its first letter would be the session's shortcut.
    ASSERT_NO_FATAL_FAILURE(SetClipboardText("rb2510"));
    PressCtrl(GetFocus(), 'V');
    // The strip's box passes the code on to panel A's box, and that is where the order will take
    // its contract from.
    EXPECT_TRUE(PumpUntil([&] { return Text(frame_->ComboBox1001) == "rb2510"; })) << Text(frame_->ComboBox1001);
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == frame_->XPEdit12->Handle; }));
}

TEST_F(QuickDealStripOnScreen, ASendLeavesPanelAsPriceWordInTheStrip) {
    ASSERT_NO_FATAL_FAILURE(FloatWithStrip());
    TradingOptions.ResetToNow = true;
    // The exchange closes today's positions apart.
    TraderApi.ProcessCloseToday = [](const char*) { return 1; };
    // Static for the sake of the stub, which captures nothing, and cleared because it lives on
    // after the test.
    static std::vector<std::string> sent;
    sent.clear();
    TraderApi.OrderInsert = [](const char* code, const char*, double price, int volume, char direction, char offset,
                               char, char, char* ref, char*) {
        // One line holds code, price, volume, direction and offset in that order, so a single
        // comparison covers the whole order. With %g the price 3502 is written without decimals.
        char line[96];
        snprintf(line, sizeof line, "%s|%g|%d|%c|%c", code, price, volume, direction, offset);
        sent.push_back(line);
        // The order's reference, which the library hands back through this buffer.
        strcpy(ref, "1");
        return 0;
    };
    LinkRebar();
    PushQuote(3500000, 3501000);
    ASSERT_EQ(Text(frame_->XPComboBox8), "rb2510");
    TypeIntoPanelEdit(frame_->XPPriceEdit2, "3502");
    TypeIntoPanelEdit(frame_->XPEdit12, "4");
    MessageBoxes boxes;
    // Yes to whatever is asked on the way, so a question before sending does not hold the order
    // up.
    boxes.AnswerAllWith(IDYES);
    Click(frame_->XPButton45->Handle, frame_->XPButton45->Width / 2, frame_->XPButton45->Height / 2);
    ASSERT_TRUE(PumpUntil([&] { return !sent.empty(); }));
    EXPECT_EQ(sent.front(), "rb2510|3502|4|1|3") << "卖转今: a sell closing today at the strip's price and volume";
    // 3502 was typed into the strip before the click, so the word in its place shows that the send
    // has put the price back.
    EXPECT_EQ(Text(frame_->XPPriceEdit2), "对手价") << "panel A's price word back in the strip";
}

// ---- the quick-order panel ----

// The quick-order panel shown on the order page, its texts and keys set up as after a login.
class QuickOrderPanelOnScreen : public OrderPanelsOnScreen {
  protected:
    void ShowPanel() {
        OpenArea(2);
        TMFrame& f = *frame_;
        // The keys have to be stored before SetupQuickOrderPanel, which builds the texts from
        // them. Slot 0 gives 买入 its "B." and slots 5, 6 and 7 fill the key labels; the last number
        // of each is its ticks.
        EArray<OptionShortcut>& shortcuts = f.Trade->Stores().optionShortcuts;
        SetOptionShortcut(shortcuts, 5, 'Q', 2);
        SetOptionShortcut(shortcuts, 6, 'A', 1);
        SetOptionShortcut(shortcuts, 7, 'W', 2);
        SetOptionShortcut(shortcuts, 0, 'B', 0);
        f.SetupQuickOrderPanel();
        f.XPComboBoxF9->ItemIndex = 0;
        f.XPComboBoxF10->ItemIndex = 0;
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPCheckBoxF5->Handle) != 0; }));
    }
    static int Right(TControl* c) { return c->Left + c->Width; }
    void ClickBox(TXPCheckBox* box, bool checked) {
        // Six pixels in lies on the square itself, left of the text.
        Click(box->Handle, 6, box->Height / 2);
        ASSERT_TRUE(PumpUntil([&] { return box->Checked == checked; }));
    }
};

TEST_F(QuickOrderPanelOnScreen, TheOrderRowLiesInOneLineWithinItsPanel) {
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    TMFrame& f = *frame_;
    EXPECT_EQ(f.PanelF22->Height, 42);
    EXPECT_EQ(f.PanelF24->Width, 681);
    // Left to right without overlap, each inside the row.
    TControl* const row[] = {f.LabelF48,  f.XPComboBoxF1,  f.XPComboBoxF9, f.XPComboBoxF10,
                             f.LabelF51,  f.XPPriceEditF7, f.XPUpDownF12,  f.LabelF52,
                             f.XPEditF19, f.XPUpDownF13,   f.XPButtonF53,  f.XPCheckBoxF4};
    for (size_t i = 0; i < std::size(row); ++i) {
        SCOPED_TRACE(AnsiString(row[i]->Name).c_str());
        EXPECT_TRUE(row[i]->Visible);
        EXPECT_GE(row[i]->Top, 0);
        EXPECT_LE(row[i]->Top + row[i]->Height, 42);
        EXPECT_LE(Right(row[i]), f.PanelF24->Width);
        if (i > 0) {
            // Equal values pass, so two neighbours may touch, as an edit and its spin do.
            EXPECT_GE(row[i]->Left, Right(row[i - 1]));
        }
    }
    EXPECT_EQ(f.XPCheckBoxF5->Left, f.XPCheckBoxF4->Left);
    EXPECT_GE(f.XPCheckBoxF5->Top, f.XPCheckBoxF4->Top + f.XPCheckBoxF4->Height) << "一键下单 under 屏蔽行情快捷键";
    EXPECT_TRUE(f.XPCheckBoxF4->Checked);
    // 买入 has the key B from ShowPanel and shows it in front; 卖出 has none and stays plain.
    EXPECT_EQ(AnsiString(f.XPComboBoxF9->Items->Strings[0]), "B.买入");
    EXPECT_EQ(AnsiString(f.XPComboBoxF9->Items->Strings[1]), "卖出");
    WindowImage image;
    ASSERT_TRUE(PumpUntil([&] { return Painted(f.PanelF22, image); }));
    packgrab::SavePng("quick_order_row", image.pixels, image.width, image.height);
}

TEST_F(QuickOrderPanelOnScreen, OneKeyOrderingPacksTheRowAndShowsTheKeysThenUncheckedLaysItOutAgain) {
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    TMFrame& f = *frame_;
    // Kept before the row is packed, since the volume's label moves to where the direction box
    // stood.
    const int directionLeft = f.XPComboBoxF9->Left;
    ASSERT_NO_FATAL_FAILURE(ClickBox(f.XPCheckBoxF5, true));
    for (TControl* gone : {static_cast<TControl*>(f.XPComboBoxF9), static_cast<TControl*>(f.XPComboBoxF10),
                           static_cast<TControl*>(f.LabelF51), static_cast<TControl*>(f.XPPriceEditF7),
                           static_cast<TControl*>(f.XPUpDownF12), static_cast<TControl*>(f.XPButtonF53)})
        EXPECT_FALSE(gone->Visible) << AnsiString(gone->Name).c_str();
    // The positions form a chain: label, edit, spin and check box are each placed from the right
    // edge of the one before. If one gap is changed, those behind it move along.
    EXPECT_EQ(f.LabelF52->Left, directionLeft + 2);
    EXPECT_EQ(f.XPEditF19->Left, Right(f.LabelF52) + 2);
    EXPECT_EQ(f.XPUpDownF13->Left, Right(f.XPEditF19));
    EXPECT_EQ(f.XPCheckBoxF4->Left, Right(f.XPUpDownF13) + 5);
    EXPECT_EQ(f.XPCheckBoxF5->Left, f.XPCheckBoxF4->Left);
    EXPECT_EQ(f.PanelF24->Width, Right(f.XPCheckBoxF4) + 5);
    // Still checked but no longer free to be changed, as long as one-key ordering is on.
    EXPECT_TRUE(f.XPCheckBoxF4->Checked);
    EXPECT_FALSE(f.XPCheckBoxF4->Enabled);
    for (TWinControl* off : {static_cast<TWinControl*>(f.XPComboBoxF1), static_cast<TWinControl*>(f.XPEditF19),
                             static_cast<TWinControl*>(f.XPEditF20), static_cast<TWinControl*>(f.XPEditF21)})
        EXPECT_FALSE(off->Enabled) << AnsiString(off->Name).c_str();
    // The key rows beside the packed row, each over-price operation's key shown.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.PanelF25->Handle) != 0; }));
    EXPECT_EQ(f.PanelF25->Left, f.PanelF24->Width);
    EXPECT_EQ(AnsiString(f.LabelF57->Caption), "Q");
    EXPECT_EQ(AnsiString(f.LabelF58->Caption), "A");
    EXPECT_EQ(AnsiString(f.LabelF60->Caption), "W");
    // No key was stored for this operation, so its label is empty and not hidden.
    EXPECT_EQ(AnsiString(f.LabelF59->Caption), "");
    WindowImage packed;
    ASSERT_TRUE(PumpUntil([&] { return Painted(f.PanelF22, packed); }));
    packgrab::SavePng("quick_order_one_key", packed.pixels, packed.width, packed.height);

    ASSERT_NO_FATAL_FAILURE(ClickBox(f.XPCheckBoxF5, false));
    EXPECT_TRUE(f.XPButtonF53->Visible);
    EXPECT_TRUE(f.XPComboBoxF9->Visible);
    EXPECT_FALSE(f.PanelF25->Visible);
    EXPECT_TRUE(f.XPCheckBoxF4->Enabled);
    EXPECT_TRUE(f.XPComboBoxF1->Enabled);
    // Unpacked, the label follows the price's spin at a distance of 8. In the packed row it stood
    // 2 from the direction box's left edge.
    EXPECT_EQ(f.LabelF52->Left, Right(f.XPUpDownF12) + 8);
    EXPECT_EQ(f.XPButtonF53->Left, Right(f.XPUpDownF13) + 5);
    EXPECT_EQ(f.XPCheckBoxF4->Left, Right(f.XPButtonF53) + 5);
    EXPECT_EQ(f.PanelF24->Width, 681);
    EXPECT_TRUE(
        PumpUntil([&] { return GetFocus() == f.XPComboBoxF1->Handle || IsChild(f.XPComboBoxF1->Handle, GetFocus()); }));
}

TEST_F(QuickOrderPanelOnScreen, TheButtonFacesTakeTheOrderColourAndDarkenWhilePressed) {
    // Chosen before the panel is shown, so its first painting already has the colour.
    TradingOptions.OrderColor = 1;
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    TXPButton* b = frame_->XPButtonF54;
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(b->Handle) != 0; }));
    WindowImage image;
    auto face = [&](COLORREF want) {
        // The pixel sampled is three columns in at half height, on the bare face beside the
        // caption. The grab stays in image, so a failure can print the colour it found.
        return PumpUntil([&] { return Painted(b, image) && image.At(3, b->Height / 2) == want; });
    };
    EXPECT_TRUE(face(RGB(0xEC, 0xEF, 0xF9))) << std::hex << image.At(3, b->Height / 2);
    // Press and release are sent apart, so that the pressed face can be looked at in between.
    MouseDown(b->Handle, b->Width / 2, b->Height / 2);
    EXPECT_TRUE(face(RGB(0xDC, 0xE2, 0xF3))) << std::hex << image.At(3, b->Height / 2);
    packgrab::SavePng("quick_order_query_pressed", image.pixels, image.width, image.height);
    MouseUp(b->Handle, b->Width / 2, b->Height / 2);
    EXPECT_TRUE(face(RGB(0xEC, 0xEF, 0xF9)));
}

TEST_F(QuickOrderPanelOnScreen, TheDirectionAndOffsetItemsAreDrawnInTheirColours) {
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    TMFrame& f = *frame_;
    constexpr COLORREF red = RGB(255, 0, 0), green = RGB(0, 0x80, 0);
    auto shows = [&](TWinControl* c, COLORREF colour) {
        WindowImage image;
        // Grabs anew on each try, as the box may be repainted some time after the focus has gone.
        return PumpUntil([&] {
            if (!Painted(c, image)) return false;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    if (image.At(x, y) == colour) return true;
            return false;
        });
    };
    // The dropped list draws each item in its own colour.
    Click(f.XPComboBoxF9->Handle, f.XPComboBoxF9->Width / 2, f.XPComboBoxF9->Height / 2);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(PumpUntil(
        [&] { return SendMessageA(f.XPComboBoxF9->Handle, CB_GETCOMBOBOXINFO, 0, LPARAM(&info)) && info.hwndList; }));
    WindowImage list;
    ASSERT_TRUE(PumpUntil([&] {
        list = GrabWindow(info.hwndList);
        return list.Valid();
    }));
    packgrab::SavePng("quick_order_direction_list", list.pixels, list.width, list.height);
    auto holds = [&](COLORREF colour) {
        for (int y = 0; y < list.height; ++y)
            for (int x = 0; x < list.width; ++x)
                if (list.At(x, y) == colour) return true;
        return false;
    };
    // 买入 is the chosen line, in the highlight's colours.
    EXPECT_TRUE(holds(green)) << "卖出 green in the list";
    // The list has to be closed before the next click, which would otherwise only put it away.
    PressKey(f.XPComboBoxF9->Handle, VK_ESCAPE);
    // The focus elsewhere: the box shows its item in the item's colour.
    Click(f.XPEditF19->Handle, f.XPEditF19->Width / 2, f.XPEditF19->Height / 2);
    EXPECT_TRUE(shows(f.XPComboBoxF9, red)) << "买入 red in the box";
}

TEST_F(QuickOrderPanelOnScreen, SendGivesTheLibraryARoomForTheOrdersReference) {
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    TMFrame& f = *frame_;
    static int sent = 0;
    sent = 0;
    // A library writes the new order's reference where it is told to.
    TraderApi.OrderInsert = [](const char*, const char*, double, int, char, char, char, char, char* ref, char*) {
        // Twelve characters and the closing zero: the buffer handed to the library needs room for
        // 13 bytes.
        strcpy(ref, "000000000123");
        ++sent;
        return 0;
    };
    LinkRebar();
    f.XPComboBoxF1->Text = "rb2510";
    TypeIntoPanelEdit(f.XPPriceEditF7, "3500");
    TypeIntoPanelEdit(f.XPEditF19, "2");
    Click(f.XPButtonF53->Handle, f.XPButtonF53->Width / 2, f.XPButtonF53->Height / 2);
    // The count goes up after the reference has been written, so reaching 1 shows that the stub's
    // copy ran through.
    ASSERT_TRUE(PumpUntil([&] { return sent == 1; }));
}

TEST_F(QuickOrderPanelOnScreen, ARefusedSendShowsTheLibrarysWholeText) {
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    TMFrame& f = *frame_;
    TraderApi.OrderInsert = [](const char*, const char*, double, int, char, char, char, char, char*, char* message) {
        strcpy(message, "交易状态是收盘Server message: 30");
        // Any order the stub gets is refused: a result other than 0 makes the program show the
        // message.
        return 1;
    };
    LinkRebar();
    f.XPComboBoxF1->Text = "rb2510";
    TypeIntoPanelEdit(f.XPPriceEditF7, "3500");
    TypeIntoPanelEdit(f.XPEditF19, "2");
    MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    Click(f.XPButtonF53->Handle, f.XPButtonF53->Width / 2, f.XPButtonF53->Height / 2);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Asked()[0].textGbk, "交易状态是收盘Server message: 30") << "the quick order cuts nothing";
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "下单出错");
    // The type also holds the buttons, so only the bits of the icon are compared.
    EXPECT_EQ(boxes.Asked()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
}

TEST_F(OrderPanelsOnScreen, TheQuickOrderSpinsKeepTheVolumeFromOneAndStoreTickValuesBelowZeroWithTheirKeys) {
    OpenArea(2);
    TMFrame& f = *frame_;
    EArray<OptionShortcut>& shortcuts = f.Trade->Stores().optionShortcuts;
    SetOptionShortcut(shortcuts, 5, 'Q', 0);
    SetOptionShortcut(shortcuts, 7, 'W', 0);
    // Two different methods whose names differ in one capital. Both are called, this one first.
    f.SetUpQuickOrderPanel();
    f.SetupQuickOrderPanel();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPUpDownF13->Handle) != 0; }));
    LinkRebar();
    TypeIntoPanelEdit(f.XPEditF19, "1");
    // Down at 1 stays at 1, so the up after it reads 2.
    Click(f.XPUpDownF13->Handle, f.XPUpDownF13->Width / 2, f.XPUpDownF13->Height - 3);
    Click(f.XPUpDownF13->Handle, f.XPUpDownF13->Width / 2, 3);
    ASSERT_TRUE(PumpUntil([&] { return Text(f.XPEditF19) == "2"; })) << Text(f.XPEditF19);

    // The tick value starts at 0 from the shortcuts above, so one step down gives -1. Unlike the
    // volume, it has no lower limit at one.
    Click(f.XPUpDownF14->Handle, f.XPUpDownF14->Width / 2, f.XPUpDownF14->Height - 3);
    ASSERT_TRUE(PumpUntil([&] { return Text(f.XPEditF20) == "-1"; })) << Text(f.XPEditF20);
    // Loaded into a fresh list, so the values found are the stored ones and not those still in the
    // session's memory.
    EArray<OptionShortcut> stored;
    LoadOptionShortcuts(stored);
    // One click on this spin has to reach two slots, 5 and 7, and each must keep its own key, Q
    // and W, while its ticks change.
    for (auto [slot, key] : {std::pair{5, 'Q'}, std::pair{7, 'W'}}) {
        char k = 0;
        int32_t ticks = 0;
        FindOptionShortcut(stored, slot, k, &ticks);
        EXPECT_EQ(ticks, -1) << slot;
        EXPECT_EQ(k, key) << slot;
    }
}

TEST_F(OrderPanelsOnScreen, QuickOrdersRefuseAPriceOfZeroAndASecondQueryWithinTheInterval) {
    // The clock is set before the area opens, so that the times kept for the interval between
    // queries all come from it.
    TestClock clock(2026, 1, 5, 10, 0, 0);
    OpenArea(2);
    TMFrame& f = *frame_;
    f.SetUpQuickOrderPanel();
    f.SetupQuickOrderPanel();
    static int inserts = 0, queries = 0;
    // Set to zero at each start, since the statics keep their last values.
    inserts = queries = 0;
    TraderApi.OrderInsert = [](const char*, const char*, double, int, char, char, char, char, char*, char*) {
        ++inserts;
        return 0;
    };
    TraderApi.QueryMaxOrderVolume = [](const char*, const char*, double, char, char, char) {
        ++queries;
        return 0;
    };
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.XPButtonF53->Handle) != 0; }));
    LinkRebar();
    PushQuote(3500000, 3501000);
    f.XPComboBoxF10->ItemIndex = 0;
    TypeIntoPanelEdit(f.XPPriceEditF7, "0");
    TypeIntoPanelEdit(f.XPEditF19, "2");
    {
        // Each block has a MessageBoxes of its own, so the count in the second one starts at zero
        // again.
        MessageBoxes boxes;
        boxes.AnswerAllWith(IDOK);
        Click(f.XPButtonF53->Handle, f.XPButtonF53->Width / 2, f.XPButtonF53->Height / 2);
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked()[0].textGbk, "请填入正确的下单价格。  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "下单出错");
        EXPECT_EQ(inserts, 0);
    }
    {
        MessageBoxes boxes;
        boxes.AnswerAllWith(IDOK);
        TypeIntoPanelEdit(f.XPPriceEditF7, "3500");
        // 20 seconds on, so that the next query is beyond the interval of any earlier one.
        clock.Advance(20000);
        // The first query is counted from here, so one sent earlier in the test does not disturb
        // the result.
        const int before = queries;
        Click(f.XPButtonF54->Handle, f.XPButtonF54->Width / 2, f.XPButtonF54->Height / 2);
        ASSERT_TRUE(PumpUntil([&] { return queries == before + 1; }));
        // 5 seconds are less than the 10 the message names, so the second click is answered with a
        // box and the library is not asked.
        clock.Advance(5000);
        Click(f.XPButtonF54->Handle, f.XPButtonF54->Width / 2, f.XPButtonF54->Height / 2);
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Asked()[0].textGbk, "两次查询之间应间隔 10 秒。");
        EXPECT_EQ(queries, before + 1);
    }
}

}  // namespace
