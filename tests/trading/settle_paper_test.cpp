// The settlement report against the paper broker: after a login the dialog asks the broker day by day, the broker
// writes each day's statement in the layout its trading system reports, a day without one is skipped and not cached,
// and a failure at the broker ends the run with its box.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "controls/xp_button.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "tests/trading/trading_fixture.h"
#include "tools/marketgen/quote_book.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/tongji_dlg.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trader_seats.h"
#include "win32/layer.h"

namespace {

using namespace tradingtest;

class PaperStatements : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        TraderApi = {};
        LayPaperBroker(tree_);
        strcpy(savedUserPath_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
        area_->LoadSeats();
        ASSERT_TRUE(area_->BindSeatLibrary());
        ASSERT_EQ(TraderApi.TradeInitialize(frame_.FrameWindow(), WM_TRADE_EVENT, 0, "8001", "paper-pass", "",
                                            "..\\..\\VexaUser\\Consign.ini"),
                  0);
        ASSERT_TRUE(vxtest::PumpUntil([] { return Count(9) > 0; }));
        control_ =
            reinterpret_cast<int (*)(const char*)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimControl"));
        ASSERT_NE(control_, nullptr);
        VxSetMessageBoxResponder([this](const VxMessageBoxRequest& r) {
            boxes_.emplace_back(r.captionGbk, r.textGbk);
            return IDOK;
        });
        dlg_ = std::make_unique<TTongJiDlg>(nullptr);
        TongJiDlg = dlg_.get();
        // Monday 2026-01-05 on the layer's clock, the paper broker's trading day.
        dlg_->TodayTradingDay = 20260105;
        dlg_->Show();
    }
    void TearDown() override {
        dlg_.reset();
        VxSetMessageBoxResponder(nullptr);
        if (TraderApi.TradeFinalize) TraderApi.TradeFinalize();
        area_.reset();
        TraderSeatMgr::Instance()->Clear();
        TraderApi = {};
        strcpy(UserPath, savedUserPath_);
    }
    static int Count(int code) {
        int n = 0;
        for (const TradeEvent& e : Events()) n += e.code == code;
        return n;
    }
    bool Idle() const { return dlg_->XPButton1->Enabled; }
    // Each statement answer goes to the dialog as the dispatcher hands it over, until the run ends.
    void RunToTheEnd() {
        ASSERT_TRUE(vxtest::PumpUntil([&] { return !Idle() || !boxes_.empty(); }));
        size_t handled = 0;
        ASSERT_TRUE(vxtest::PumpUntil([&] {
            for (; handled < Events().size(); ++handled) {
                const TradeEvent& e = Events()[handled];
                if (e.code != 4) continue;
                if (e.status == 0 || e.bytes.find("未生成") != std::string::npos)
                    dlg_->OnStatementReceived(e.bytes.c_str());
                else
                    PostMessageA(dlg_->Handle, WM_STATS_FAILED, 0, 0);
            }
            return Idle();
        }));
    }

    vxtest::RuntimeTree tree_;
    vxtest::TestClock clock_{2026, 1, 5, 10, 0, 0};
    vxtest::ScopedTz tz_{"Asia/Shanghai"};
    EventWindow frame_;
    std::unique_ptr<TradeArea> area_;
    std::unique_ptr<TTongJiDlg> dlg_;
    int (*control_)(const char*) = nullptr;
    std::vector<std::pair<std::string, std::string>> boxes_;
    char savedUserPath_[260] = {};
};

TEST_P(PaperStatements, AWeekOfStatementsBecomesTheReport) {
    ASSERT_EQ(control_(("statements " + std::to_string(GetParam())).c_str()), 0);
    ASSERT_EQ(control_("unpublished 20260101"), 0);
    Events().clear();
    vxtest::Click(dlg_->XPButton1->Handle, 10, 10);
    RunToTheEnd();
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].second);
    EXPECT_EQ(Count(4), 5) << "29, 30, 31 December, 1 and 2 January";
    for (const char* day : {"20251229", "20251230", "20251231", "20260102"})
        EXPECT_TRUE(tree_.Exists(std::string("VexaUser/8001/settle/") + day)) << day;
    EXPECT_FALSE(tree_.Exists("VexaUser/8001/settle/20260101"));
    const std::string page = tree_.ReadFile("VexaUser/8001/toji.html");
    EXPECT_NE(page.find("统计区间: 20251229-20260104"), std::string::npos);
    EXPECT_NE(page.find("姓名: 模拟账户"), std::string::npos);
    // Four statements: the start equity and four end equities, the last one's first.
    char expected[64];
    snprintf(expected, sizeof expected, "<td bgcolor=\"#FFFFFF\" width=\"39%%\">%.2f</td>", 1000000 + 29 * 250.0);
    EXPECT_NE(page.find(expected), std::string::npos) << "the start equity of 29 December";
    EXPECT_TRUE(tree_.Exists("VexaUser/8001/images/Report_05.bmp"));

    // The day without a statement is asked again; the rest come from the cache.
    Events().clear();
    vxtest::Click(dlg_->XPButton1->Handle, 10, 10);
    RunToTheEnd();
    EXPECT_EQ(Count(4), 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PaperStatements, ::testing::Values(0, 1, 2, 3));

// The broker's own statement of a day it settled: Monday's trading, settled when Tuesday comes, is the report's one
// day, with the account's real equity and fee; the days before it have no statement and are skipped.
TEST_F(PaperStatements, TheDayTheBrokerSettledBecomesTheReport) {
    for (const char* command : {"clock local", "date clock", "statements off", "statementsfail off"})
        ASSERT_EQ(control_(command), 0);
    const marketgen::SyntheticMarket market(20260105, 20260105);
    marketgen::QuoteBook board(market);
    const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
    const int instrument = int(cu - market.FindMarket(2100)->instruments.data());
    const double ask = board.At(2100, instrument, 10 * 3600).asks[0].price;
    char ref[32] = {}, message[1024] = {};
    ASSERT_EQ(TraderApi.OrderInsert("cu2601", "SHFE", ask, 1, '0', '0', '1', '2', ref, message), 0) << message;
    ASSERT_TRUE(vxtest::PumpUntil([] { return Count(22) > 0; }));
    clock_.SetLocal(2026, 1, 6, 10, 0, 0);
    char day[16] = {};
    ASSERT_TRUE(vxtest::PumpUntil([&] {
        TraderApi.GetTradeDate(day);
        return strcmp(day, "20260106") == 0;
    }));
    dlg_->TodayTradingDay = 20260106;
    Events().clear();
    vxtest::Click(dlg_->XPButton1->Handle, 10, 10);
    RunToTheEnd();
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].second);
    EXPECT_TRUE(tree_.Exists("VexaUser/8001/settle/20260105"));
    const std::string page = tree_.ReadFile("VexaUser/8001/toji.html");
    EXPECT_NE(page.find("<td bgcolor=\"#FFFFFF\" width=\"39%\">1000000.00</td>"), std::string::npos)
        << "Monday's start equity";
}

TEST_F(PaperStatements, EscClosesTheReport) {
    ASSERT_TRUE(dlg_->Visible);
    vxtest::PressKey(dlg_->XPButton1->Handle, VK_ESCAPE, "\x1b");
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !dlg_->Visible; }));
}

// Without a window manager's title bar the report still closes by a click.
TEST_F(PaperStatements, ItsCloseButtonClosesTheReport) {
    ASSERT_TRUE(dlg_->Visible);
    ASSERT_EQ(std::string(AnsiString(dlg_->XPButtonClose->Caption).c_str()), "关闭");
    vxtest::Click(dlg_->XPButtonClose->Handle, 10, 10);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !dlg_->Visible; }));
}

TEST_F(PaperStatements, AFailureAtTheBrokerEndsTheRun) {
    ASSERT_EQ(control_("statements 2"), 0);
    ASSERT_EQ(control_("statementsfail on"), 0);
    Events().clear();
    vxtest::Click(dlg_->XPButton1->Handle, 10, 10);
    RunToTheEnd();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].first, "错误");
    EXPECT_FALSE(tree_.Exists("VexaUser/8001/toji.html"));
}

}  // namespace
