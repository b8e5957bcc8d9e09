// Foreign-futures price conversion read from forfur.ini and forex.ini.
#include <gtest/gtest.h>

#include "charts/price_conversion.h"
#include "testing/harness.h"

namespace {

TEST(PriceConversion, FactorTimesRateWithTheEntrysDecimalsAndUnits) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/forfur.ini",
                   "[PARAM]\r\nGC=10|美元/盎司|元/克|2|USD\r\nSI=10\r\nHG=12.5| a | b |12|EUR\r\nCL=inf|x|y|1|USD\r\n"
                   "PL=|||3|\r\nPA=2|||1|NONE\r\n");
    tree.WriteFile("vexa/cfg/forex.ini", "[FOREX]\r\nUSD=7\r\nEUR=nan\r\n");
    const struct {
        const char* code;
        bool found;
        double factor;
        int decimals;
        const char *first, *second;
    } cases[] = {
        {"GC", true, 70, 2, "美元/盎司", "元/克"},
        {"SI", true, 10, 0, "", ""},
        {"HG", true, 12.5, 9, "a", "b"},  // a rate that is no number reads 1; decimals at most 9
        {"CL", true, 7.0, 1, "x", "y"},   // a factor that is not finite reads 1, times the rate
        {"PL", true, 0, 3, "", ""},       // an empty factor is 0
        {"PA", true, 2, 1, "", ""},       // a currency forex.ini lacks has the rate 1
        {"XX", false, 1.0, 0, "", ""},
    };
    for (const auto& c : cases) {
        const PriceConversion p = ReadPriceConversion(c.code);
        EXPECT_EQ(p.found, c.found) << c.code;
        EXPECT_DOUBLE_EQ(p.factor, c.factor) << c.code;
        EXPECT_EQ(p.decimals, c.decimals) << c.code;
        EXPECT_STREQ(p.firstUnit, c.first) << c.code;
        EXPECT_STREQ(p.secondUnit, c.second) << c.code;
    }
}

}  // namespace
