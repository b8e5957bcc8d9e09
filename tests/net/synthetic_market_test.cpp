// The synthetic market the simulator serves: the same seed gives the same market and the same prices.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/marketgen/synthetic_market.h"

// Two markets from seed 42 must agree at each step, while seed 43 has to differ in at least one
// base price.
TEST(SyntheticMarket, SameSeedSameMarketAndPrices) {
    marketgen::SyntheticMarket a(42, 20260105);
    marketgen::SyntheticMarket b(42, 20260105);
    marketgen::SyntheticMarket other(43, 20260105);
    ASSERT_EQ(a.Markets().size(), b.Markets().size());
    bool anyDifferent = false;
    for (size_t m = 0; m < a.Markets().size(); ++m) {
        const auto& ma = a.Markets()[m];
        const auto& mb = b.Markets()[m];
        ASSERT_EQ(ma.instruments.size(), mb.instruments.size());
        std::set<std::string> codes;
        for (size_t i = 0; i < ma.instruments.size(); ++i) {
            const auto& ia = ma.instruments[i];
            EXPECT_EQ(ia.code, mb.instruments[i].code);
            EXPECT_EQ(ia.basePrice, mb.instruments[i].basePrice);
            // insert reports false for a code already seen; the set is new for each market, so
            // codes need to be unique within one market only.
            EXPECT_TRUE(codes.insert(ia.code).second) << ia.code;
            EXPECT_EQ(ia.basePrice % ma.varieties[ia.variety].tick, 0) << ia.code;
            // Indexes the third market without a size check, so this relies on seed 43 giving
            // lists at least as long.
            anyDifferent |= ia.basePrice != other.Markets()[m].instruments[i].basePrice;
            auto wa = a.WalkOf(ma, ia);
            auto wb = b.WalkOf(mb, mb.instruments[i]);
            for (int step = 0; step < 50; ++step) {
                // Both walks advance once per step, so they are compared at the same position.
                int32_t price = wa.Next();
                ASSERT_EQ(price, wb.Next());
                ASSERT_GE(price, wa.Lower());
                ASSERT_LE(price, wa.Upper());
            }
        }
    }
    EXPECT_TRUE(anyDifferent);
    const auto* copper = a.FindInstrument(2100, "cu2601");
    ASSERT_NE(copper, nullptr);
    EXPECT_EQ(copper->name, "沪铜2601");
    EXPECT_NE(a.FindInstrument(2100, "cu2606"), nullptr);  // six months from the trading date
    // With a trading date of 2026-01-05, January counts as the first of the six months, which
    // makes 2606 the last one listed.
    EXPECT_EQ(a.FindInstrument(2100, "cu2607"), nullptr);
    EXPECT_EQ(a.FindInstrument(9999, "cu2601"), nullptr);
}
