// An option series of the dce market for the T-board's suites.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/options_calculator.h"
#include "options/option_chain.h"
#include "tests/shared/options_fixture.h"

namespace vxtest {

// Market 0 "sse" (no options), market 1 "dce": series 豆粕1707 lists call 3000, put 3000, call 3100, a put-only
// 3200 and a call-only 3300; series 豆粕1709 lists call and put 3000.
class Chain : public OptionTable {
  protected:
    Chain() : OptionTable(Markets()) {
        Contracts("dce", {{"m1707", "豆粕1707", 0, "m1707"},
                          {"m1707-C-3000", "", 1, "m1707-C-3000"},
                          {"m1707-P-3000", "", 1, "m1707-P-3000"},
                          {"m1707-C-3100", "", 1, "m1707-C-3100"},
                          {"m1707-P-3200", "", 1, "m1707-P-3200"},
                          {"m1707-C-3300", "", 1, "m1707-C-3300"},
                          {"m1709", "豆粕1709", 0, "m1709"},
                          {"m1709-C-3000", "", 1, "m1709-C-3000"},
                          {"m1709-P-3000", "", 1, "m1709-P-3000"}});
        EXPECT_TRUE(Build());
        Index()->Init(nullptr);
        OptionChain::FillUnderlyings(Calculator(), lists);
    }
    static std::vector<MarketSetup> Markets() {
        std::vector<SessionSetup> day = {{900, 1130}, {1300, 1500}};
        return {OptionMarket(1000, 0, "sse", {{1, "ZS", day}}),
                OptionMarket(2100, 1, "dce", {{100, "M", day}, {110, "MO", day}})};
    }
    int Strike(const char* code) { return Calculator()->GetStrikePrice(Ref(1, code)); }
    std::string Side(const BLKSTKPTR& side) { return CodeOf(GetNameItem(SideContract(side))); }

    OptionChain chain;
    ChainLists lists;
};

}  // namespace vxtest
