// A trader's whole login on a real display: the quote simulator's markets built at start-up, the paper-trading
// library bound, the account, password and code typed into the login page and 登录 clicked; the notice is shown,
// 确认 is clicked, and the login runs by itself through the contracts, orders, trades, positions, the paper bank's
// account and the withdrawal floor to the trading pages (grabs saved as PNG files when VX_GRAB_DIR names a folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_rich_edit.h"
#include "mainframe/tmframe.h"
#include "marketdata/info_client.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "testing/harness.h"
#include "tests/shared/edit_typing.h"
#include "tests/shared/paper_trading.h"
#include "tests/shared/png_grab.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/test_frame.h"
#include "tools/quotesim/quote_sim.h"
#include "trading/trade_area.h"
#include "trading/trade_stores.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "win32/winuser.h"

namespace fs = std::filesystem;

namespace {

using namespace vxtest;

std::string Caption(TControl* c) {
    return AnsiString(c->Caption).c_str();
}

// The control as its window paints it now.
void Save(TWinControl* c, const char* name) {
    const WindowImage image = GrabWindow(c->Handle);
    if (image.Valid()) packgrab::SavePng(name, image.pixels, image.width, image.height);
}

class TradeLoginFlowOnScreen : public testing::Test {
  protected:
    TradeLoginFlowOnScreen() : markets_({}), user_(markets_.Tree().User()) {}
    void SetUp() override {
        const RuntimeTree& tree = markets_.Tree();
        ASSERT_NO_FATAL_FAILURE(LayPaperTrading(tree));
        fs::copy(VX_GENERATED_SKINS, fs::path(tree.Program()) / "skin",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The markets as a start-up against the simulator builds them: the paper library trades its futures.
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
        {
            TNormalClnt startUp;
            ASSERT_TRUE(startUp.Create());
            ASSERT_EQ(startUp.ConnectVia("127.0.0.1", sim_.Port(quotesim::Channel::Info)), kPathOpen);
            ASSERT_GT(startUp.DownloadMarketInfo(), 0);
            SetInfoClient(&startUp);
            const bool built = markets_.Init();
            SetInfoClient(nullptr);
            ASSERT_TRUE(built);
        }
        SetLoginFormEntry([](HWND, bool) { return 1; });
        frame_ = new TMFrame(nullptr);
        ASSERT_TRUE(frame_->Trade->Bound());
        frame_->Show();
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame_->GetHandle()); }));
    }
    void TearDown() override {
        if (frame_) CloseTestFrame(frame_, true);
        SetLoginFormEntry(nullptr);
        sim_.Stop();
        ESockWnd::DeleteShared();
        TraderApi = {};
        TradingOptions = TradingSettings{};
    }
    void ClickOn(TWinControl* c, const std::function<bool()>& answered) {
        Click(c->Handle, c->Width / 2, c->Height / 2);
        ASSERT_TRUE(PumpUntil(answered, 20000));
    }

    MarketTree markets_;
    nettest::ScopedUserPath user_;
    quotesim::QuoteSim sim_;
    TMFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(TradeLoginFlowOnScreen, ALoginTypedOnThePageReachesTheTradingPagesByItself) {
    TMFrame& f = *frame_;
    TradeSession& session = f.Trade->Events().Session();
    ASSERT_TRUE(PumpUntil([&] { return f.Panel7->Visible && IsWindowVisible(f.XPButton5->Handle); }));
    f.XPComboBox1->Text = "8001";
    TypeInto(f.XPEdit5, "paper-pass");
    TypeInto(f.XPEditSK1, f.Trade->Login().VerifyCode());
    ClickOn(f.XPButton5, [&] { return session.TradingPage == 8; });
    EXPECT_NE(AnsiString(f.XPRichEdit1->Text).Pos("模拟交易"), 0) << "the paper broker's notice";
    Save(f.Panel7, "trade_login_flow_notice");

    ClickOn(f.XPButton19, [&] { return session.TradingPage == 12 || Caption(f.Label10) == "没有可以交易的商品。"; });
    ASSERT_EQ(session.TradingPage, 12) << Caption(f.Label10);
    EXPECT_EQ(f.Panel11->Tag, 12);
    EXPECT_TRUE(session.AutoOrdersArmed);
    EXPECT_GT(f.Trade->Stores().contracts.GetCount(), 0);
    // The paper bank with its account masked, and the floor it answered.
    EXPECT_EQ(Caption(f.Label10), "正在查询转帐限额...");
    ASSERT_EQ(f.XPComboBoxBank->Items->Count, 1);
    EXPECT_STREQ(AnsiString(f.XPComboBoxBank->Items->Strings[0]).c_str(), "模拟银行 ************0001");
    EXPECT_EQ(session.WithdrawalFloor, 100);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(f.Panel7->Handle) && !IsWindowVisible(f.Panel11->Handle); }));
    Save(f.Panel7, "trade_login_flow_trading_pages");
}
