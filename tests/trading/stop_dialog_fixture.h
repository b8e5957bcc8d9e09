// The stop dialog's tests' fixture: one copper contract with a quote, an account with a trade log, and the
// positions of a trading area.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/logger_library.h"
#include "core/user_path.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/quote_record.h"
#include "marketdata/stkptr.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/trade_account.h"
#include "tests/trading/trading_fixture.h"
#include "testing/harness.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/stop_dialog_list.h"
#include "trading/trade_area.h"
#include "trading/trade_log.h"
#include "trading/trade_stores.h"
#include "tests/shared/trade_frame_stand_in.h"
#include "trading/trader_api.h"

namespace stopdialogtest {

// Writes columns 1 to 5 of each row, with commas between cells and a semicolon after the row.
// Empty cells stay visible, so five unpriced lots read "5,,,,永久;". Column 0 is left out.
inline std::string Rows(const StopDialogList& list) {
    std::string text;
    for (int r = 0; r < list.RowCount(); ++r) {
        for (int c = 1; c <= 5; ++c) text += list.Cell(r, c) + (c < 5 ? "," : ";");
    }
    return text;
}

class StopDialog : public ::testing::Test {
  protected:
    // Files are put in place before the code that is started on them: the name table and holiday
    // file before Init, the library before LoadLoggerLibrary. A failed ASSERT here makes gtest
    // skip the test body.
    void SetUp() override {
        vxtest::MarketSetup shfe;
        shfe.id = 2000;
        shfe.folder = "shfe";
        shfe.varieties = {{100, "CU", {{900, 1500}}}};
        market_ = std::make_unique<vxtest::MarketTree>(std::vector<vxtest::MarketSetup>{shfe});
        market_->NameTable("shfe", {{"cu2405", "沪铜2405", 0, 1000, 0}});
        market_->Tree().WriteFile("vexa/cfg/holiday.ini", "");
        ASSERT_TRUE(market_->Init());
        tradingtest::Install(market_->Tree(), VX_DIZIDERE_SO, "dizidere.so");
        ASSERT_TRUE(LoadLoggerLibrary());
        ASSERT_EQ(area_.Log().Open("8001", 20240312), 1);
        SetLast(3000);
        area_.StopExpiredDefault = 0;
    }
    // Runs while area_ still exists, as gtest calls TearDown before the fixture's members are
    // destroyed.
    void TearDown() override { ReleasePositionStopOrders(area_.Stores().positions); }
    // Quotes hold prices as whole thousandths, so 3000 is stored as 3000000.
    void SetLast(double last) { GetMarket(0)->quotes[0].last = int32_t(last * 1000); }
    // Returns the line inside the store, so a test that changes it changes what the dialog's list
    // works on. The line is tied to name table entry 0, whose quote SetLast sets.
    InvestorPosition_Lite& Add(char direction, int volume, uint8_t kind = 0) {
        area_.Stores().positions.Add(tradetest::PositionLine("cu2405", direction, volume, kind, '1',
                                                             STKPTR(&GetMarket(0)->nameTable[0]).ToInt()));
        return At(area_.Stores().positions.GetCount() - 1);
    }
    InvestorPosition_Lite& At(int i) { return area_.Stores().positions.GetItems()[i]; }
    // Closes the log before reading its file, so call it once a test has nothing more to log.
    std::string Logged3009() {
        area_.Log().Close();
        const std::string log = market_->Tree().ReadFile("VexaUser/8001/tradelog/20240312.phl");
        std::string texts;
        // The tag "|3009|" is six characters long: the text starts six past the match, and the
        // search goes on from there.
        for (size_t at = 0; (at = log.find("|3009|", at)) != std::string::npos; at += 6)
            texts += log.substr(at + 6, log.find("\r\n", at) - at - 6) + ";";
        return texts;
    }

    std::unique_ptr<vxtest::MarketTree> market_;
    // The day must agree with the log opened in SetUp and read in Logged3009, both 20240312.
    vxtest::TestClock clock_{2024, 3, 12, 9, 30, 0};
    tradetest::Account8001 account_{true};
    vxtest::TradeFrameStandIn frame_;
    // Built from frame_, so it has to be declared after it; members are built in this order and
    // destroyed in reverse.
    TradeArea area_{frame_, ProgramStopDialog()};
};

}  // namespace stopdialogtest
