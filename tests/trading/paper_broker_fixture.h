// The paper-trading library bound through a trading area over a runtime tree whose program folder holds it, the
// clock at Monday 5 January 2026, 10:00; each test ends with the library finalized and the seats cleared.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/trading/trading_fixture.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_area.h"
#include "trading/trader_seats.h"

namespace tradingtest {

class PaperBrokerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TraderApi = {};
        LayPaperBroker(tree_);
        area_ = std::make_unique<TradeArea>(frame_, ProgramStopDialog());
        area_->LoadSeats();
        ASSERT_TRUE(area_->BindSeatLibrary());
    }
    void TearDown() override {
        if (TraderApi.TradeFinalize) TraderApi.TradeFinalize();
        area_.reset();
        TraderSeatMgr::Instance()->Clear();
        TraderApi = {};
    }

    vxtest::RuntimeTree tree_;
    vxtest::TestClock clock_{2026, 1, 5, 10, 0, 0};
    EventWindow frame_;
    std::unique_ptr<TradeArea> area_;
};

}  // namespace tradingtest
