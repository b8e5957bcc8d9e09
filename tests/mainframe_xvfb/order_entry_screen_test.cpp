// The order panels on a real display, the trading area opened by F12 over a session with two tradable contracts:
// a linked contract's quotes move the price band of 买入 under the grey line; the spin's up arrow writes ask 1; a
// link from a view moves panel B. VX_GRAB_DIR keeps the grabs as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_up_down.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/market_fixture.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "trading/trade_area.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/updown.h"
#include "views/view_services.h"
#include "win32/winuser.h"

namespace {

using namespace vxtest;

MarketSetup Shanghai() {
    MarketSetup m;
    m.id = 3100;
    m.kind = 1;
    m.folder = "shfe";
    m.varieties = {{1, "RB", {{900, 1130}, {1330, 1500}}}};
    return m;
}

std::string Text(TControl* c) {
    return AnsiString(c->Text).c_str();
}

constexpr COLORREF kBandLine = RGB(172, 168, 153);

class OrderPanelsOnScreen : public testing::Test {
  protected:
    OrderPanelsOnScreen() : markets_({Shanghai()}), user_(markets_.Tree().User()) {
        std::filesystem::copy(ProjectRoot() + "/dist/cfg", markets_.Tree().Cfg(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        std::filesystem::create_directories(markets_.Tree().User() + "/8001");
        markets_.NameTable("shfe", {{"rb2510", "螺纹", 0}, {"cu2605", "沪铜", 0}});
        EXPECT_TRUE(markets_.Init());
        SetLoginFormEntry([](HWND, bool) { return 1; });
        frame_ = new TMFrame(nullptr);
        // A bound library, so F12 opens the area.
        TraderApi = {};
        TraderApi.GetTraderDllVersion = [] { return TRADER_DLL_VERSION; };
        TraderApi.TradeInitialize = [](HWND, UINT, int, const char*, const char*, const char*, const char*) {
            return 0;
        };
        TraderApi.GetInvestor = [](char*, char* id, void*) {
            strcpy(id, "8001");
            return 0;
        };
        TradingOptions = {};
        frame_->Show();
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->GetHandle()) != 0; }));
        // The session as the login leaves it: two tradable contracts, a shortcut, a today's long position.
        TradeStores& stores = frame_->Trade->Stores();
        stores.contracts.Add(Contract("cu2605", 1, 10));
        stores.contracts.Add(Contract("rb2510", 0, 1));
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
        p.volume = 5;
        p.frozenVolume = 1;
        p.stkptr = Quote(0);
        stores.positions.Add(p);
        frame_->ComboBox1002->Items->Clear();
        for (const char* word : {"订立", "转今", "转让"}) frame_->ComboBox1002->Items->Add(word);
        frame_->ComboBox1002->ItemIndex = 0;
        for (const char* code : {"cu2605", "rb2510"}) frame_->ComboBox1001->Items->Add(code);
    }
    ~OrderPanelsOnScreen() override {
        CloseTestFrame(frame_, true);
        SetLoginFormEntry(nullptr);
        MainFrameEntries() = FrameEntries();
        ESockWnd::DeleteShared();
        TraderApi = {};
        TradingOptions = {};
    }
    static uint32_t Quote(int index) { return STKPTR(GetMarket(0)->nameTable + index).ToInt(); }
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
    // F12 opens the area on the order page with panel A or B as the mode gives.
    void OpenArea(int mode) {
        TradingOptions.OrderPanelMode = mode;
        TradingOptions.KeyboardOrderMode = mode == 1;
        frame_->Trade->Events().Session().OrderPanelMode = mode;
        PressKey(frame_->GetHandle(), VK_F12);
        ASSERT_TRUE(PumpUntil([&] { return frame_->Panel7->Visible && IsWindowVisible(frame_->Panel7->GetHandle()); }));
        frame_->SetTradePage(12);
        frame_->Panel7Resize(nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !frame_->Panel11->Visible; })) << "the order page, not the login page";
    }
    // A quote of rb2510 (or another instrument) through the frame's fan-out, as the quote handler runs it.
    void PushQuote(int32_t bid, int32_t ask, int index = 0) {
        QuoteRecord& q = GetMarket(0)->quotes[index];
        q.bid[0].price = bid;
        q.ask[0].price = ask;
        q.last = bid;
        QuoteUpdate u{STKPTR(GetMarket(0)->nameTable + index), 0, 0, &q, GetMarket(0)->nameTable + index};
        frame_->Shell->QuoteFanOut.Run(QuoteStage::OrderPanel, u);
    }
    // The contract linked in as a quote board's click links it.
    void LinkRebar() {
        ASSERT_TRUE(GetViewServices());
        ASSERT_TRUE(GetViewServices()->LinkContractToOrderPanel(STKPTR(GetMarket(0)->nameTable), 1));
    }
    static bool Painted(TWinControl* c, WindowImage& image) {
        image = GrabWindow(c->Handle);
        return image.Valid();
    }

    MarketTree markets_;
    nettest::ScopedUserPath user_;
    TMFrame* frame_ = nullptr;
};

TEST_F(OrderPanelsOnScreen, TheBuyBandFollowsTheLinkedContractsQuotesUnderTheGreyLine) {
    OpenArea(0);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->Panel1012->Handle) != 0; }));
    LinkRebar();
    EXPECT_EQ(Text(frame_->ComboBox1001), "rb2510");
    EXPECT_EQ(Text(frame_->XPEdit1002), "对手价");
    PushQuote(3500000, 3501000);
    ASSERT_EQ(AnsiString(frame_->XPButton1032->Hint), "^3501.00");
    ASSERT_EQ(AnsiString(frame_->XPButton1033->Hint), "^3500.00");
    WindowImage first, second;
    ASSERT_TRUE(PumpUntil([&] { return Painted(frame_->XPButton1032, first); }));
    PushQuote(3600000, 3612000);
    ASSERT_EQ(AnsiString(frame_->XPButton1032->Hint), "^3612.00");
    PushQuote(100000, 101000, 1);
    EXPECT_EQ(AnsiString(frame_->XPButton1032->Hint), "^3612.00") << "a quote of another contract changes nothing";
    const int h = frame_->XPButton1032->Height, w = frame_->XPButton1032->Width;
    const int bandBottom = 4 + (h - 8) * 5 / 14;
    auto band = [&](const WindowImage& image) {
        std::vector<COLORREF> px;
        for (int y = 4; y < bandBottom; ++y)
            for (int x = 4; x < w - 4; ++x) px.push_back(image.At(x, y));
        return px;
    };
    ASSERT_TRUE(PumpUntil([&] { return Painted(frame_->XPButton1032, second) && band(second) != band(first); }));
    for (int x = 6; x < w - 6; ++x) EXPECT_EQ(second.At(x, bandBottom + 2), kBandLine) << x;
    packgrab::SavePng("order_panel_a_buy_band", second.pixels, second.width, second.height);
}

TEST_F(OrderPanelsOnScreen, TheSpinsUpArrowWritesAskOne) {
    OpenArea(0);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->Panel1012->Handle) != 0; }));
    LinkRebar();
    PushQuote(3500000, 3501000);
    ASSERT_EQ(Text(frame_->XPEdit1002), "对手价");
    Click(frame_->XPUpDown1003->Handle, frame_->XPUpDown1003->Width / 2, 3);
    ASSERT_TRUE(PumpUntil([&] { return Text(frame_->XPEdit1002) == "3501.00"; })) << Text(frame_->XPEdit1002);
    EXPECT_EQ(frame_->XPUpDown1003->Position, 0) << "the spin itself never moves";
}

TEST_F(OrderPanelsOnScreen, ALinkFromAViewMovesPanelB) {
    OpenArea(1);
    ASSERT_TRUE(GetViewServices());
    EXPECT_TRUE(GetViewServices()->LinkContractToOrderPanel(STKPTR(GetMarket(0)->nameTable), 1));
    EXPECT_EQ(Text(frame_->ComboBox1), "rb2510");
    EXPECT_EQ(frame_->Trade->Entry.Contract, Quote(0));
    PushQuote(3500000, 3501000);
    EXPECT_EQ(AnsiString(frame_->Label36->Caption), "3501.00");
    EXPECT_EQ(AnsiString(frame_->Label20->Caption), "3500.00");
    EXPECT_TRUE(GetViewServices()->LinkContractToOrderPanel(STKPTR(GetMarket(0)->nameTable + 1), 1));
    EXPECT_EQ(Text(frame_->ComboBox1), "cu2605");
    EXPECT_EQ(frame_->Trade->Entry.Contract, Quote(1));
}

}  // namespace
