// The system indicator set the terminal ships: the shipped store is what the list builds, the program reads it with
// the shipped key, every indicator sits where the charts expect it and computes over a bar series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "formula/index_calc.h"
#include "formula/index_store.h"
#include "index_store_fixture.h"
#include "marketdata/data_records.h"
#include "tests/shared/index_fixture.h"
#include "tools/idxgen/index_list.h"
#include "win32/profile.h"

namespace {

using vxtest::MakeBars;
using vxtest::MakeContract;

// Binary mode keeps the bytes unchanged, which the comparison of the store needs. A file that
// cannot be opened gives an empty string and no error here.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(vxtest::ProjectRoot() + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SystemIndicators : public ::testing::Test {
  protected:
    vxtest::RuntimeTree tree;
    char savedUserPath[260];

    // Each test gets its own copy of the shipped settings and store. UserPath and the manager are
    // shared by the whole program, so the old path is saved first and indicators left by an
    // earlier test are cleared.
    SystemIndicators() {
        tree.WriteFile("vexa/cfg/usersetting.ini", ReadSource("dist/cfg/usersetting.ini"));
        tree.WriteFile("vexa/cfg/VxIndexS.dat", ReadSource("dist/cfg/VxIndexS.dat"));
        strcpy(savedUserPath, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
        CVxIndexManager::Instance()->Clear();
    }
    // This body runs before the member tree is destroyed, so the manager is emptied and the path
    // restored while the files still exist.
    ~SystemIndicators() override {
        CVxIndexManager::Instance()->Clear();
        strcpy(UserPath, savedUserPath);
    }
};

// A wavy walk with gaps between bars, so ranges, crossings and true ranges all occur.
std::vector<BarRecord> WavyBars(size_t n) {
    std::vector<double> closes(n), opens(n);
    for (size_t i = 0; i < n; ++i) {
        // Two sines of different period over a slow rise of 0.05 a bar. The opens lie 0.8 below,
        // on and 0.8 above the close in turn, which gives rising, flat and falling bars.
        closes[i] = 100 + 10 * std::sin(i / 7.0) + 3 * std::sin(i / 2.3) + i * 0.05;
        opens[i] = closes[i] + (static_cast<double>(i % 3) - 1) * 0.8;
    }
    std::vector<BarRecord> bars = MakeBars(closes, opens);
    // The amount is derived from volume and close, so formulas that read it get numbers that agree
    // with the bars.
    for (size_t i = 0; i < n; ++i) bars[i].amount = static_cast<float>(bars[i].volume * closes[i]);
    return bars;
}

}  // namespace

TEST_F(SystemIndicators, TheShippedStoreIsWhatTheListBuilds) {
    char key[64] = {};
    // The default is an empty string, so a missing entry fails the length check below before
    // anything is built with it.
    GetPrivateProfileStringA("Index", "StoreKey", "", key, sizeof key, "..\\cfg\\usersetting.ini");
    ASSERT_EQ(strlen(key), 16u);
    std::string envelope, error;
    ASSERT_TRUE(BuildSystemIndexStore(ReadSource("tools/idxgen/system_indicators.txt"), key, envelope, error)) << error;
    // The whole store is compared byte for byte, so building from the same list and key must give
    // the same output each time. EXPECT_TRUE keeps a mismatch from printing two binary strings.
    EXPECT_TRUE(envelope == ReadSource("dist/cfg/VxIndexS.dat"))
        << "dist/cfg/VxIndexS.dat is stale: rebuild it with tools/idxgen (see the list's head)";
}

TEST_F(SystemIndicators, TheListRefusesWhatItCannotShip) {
    struct Case {
        const char* list;
        const char* error;
    };
    // The third case uses placement 3, where the shipped indicators use 0 to 2. The fourth has
    // default 20 outside its range of 1 to 10, and the fifth shows that parameter names differing
    // only in case count as the same.
    for (auto c :
         std::vector<Case>{{"index A 0 x\n", "line 1: an indicator before its group"},
                           {"group G\nindex A 0 x\nformula A:MA(CLOSE,5;\n", "line 2: the formula does not compile"},
                           {"group G\nindex A 3 x\n", "line 2: index NAME"},
                           {"group G\nindex A 0 x\nparam N 1 10 20\n", "line 3: param NAME MIN MAX DEFAULT"},
                           {"group G\nindex A 0 x\nparam N 1 10 2\nparam n 1 10 2\n", "line 4: a repeated parameter"},
                           {"# nothing\n", "the list holds no group"}}) {
        std::string envelope, error;
        EXPECT_FALSE(BuildSystemIndexStore(c.list, "0123456789abcdef", envelope, error)) << c.list;
        // rfind from position 0 tests for a prefix, so a message may carry more detail after the
        // expected words.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST_F(SystemIndicators, EveryIndicatorSitsWhereTheChartsExpectIt) {
    vxtest::MessageBoxes boxes;
    // The result is false because there is no user file, yet the system indicators are loaded, as
    // the lookups below show, and no message box appears.
    EXPECT_FALSE(CVxIndexManager::Instance()->LoadFiles());  // no user file yet
    EXPECT_EQ(boxes.Count(), 0u);
    struct Case {
        const char* name;
        uint32_t placement;
        int firstLineKind;
    };
    for (auto c :
         std::vector<Case>{{"K", 2, kLineKStick},       {"BAR", 2, kLineBarStick},    {"TWR", 2, kLineTowerStick},
                           {"OX", 2, kLinePointFigure}, {"MA", 1, kLinePlain},        {"EMA", 1, kLinePlain},
                           {"EXPMA", 1, kLinePlain},    {"BOLL", 1, kLinePlain},      {"SAR", 1, kLineCircleDot},
                           {"VOL", 0, kLineVolStick},   {"AMOUNT", 0, kLineVolStick}, {"MACD", 0, kLinePlain},
                           {"RSI", 0, kLinePlain},      {"DMA", 0, kLinePlain},       {"KDJ", 0, kLinePlain},
                           {"DMI", 0, kLinePlain},      {"OBV", 0, kLinePlain},       {"WR", 0, kLinePlain},
                           {"CCI", 0, kLinePlain},      {"BIAS", 0, kLinePlain},      {"ROC", 0, kLinePlain},
                           {"TRIX", 0, kLinePlain},     {"ASI", 0, kLinePlain},       {"VR", 0, kLinePlain},
                           {"PSY", 0, kLinePlain},      {"ATR", 0, kLinePlain}}) {
        CVxIndex* stored = CVxIndexManager::Instance()->FindIndex(c.name);
        ASSERT_NE(stored, nullptr) << c.name;
        EXPECT_EQ(stored->flags & kIndexPlacementMask, c.placement) << c.name;
        EXPECT_TRUE(stored->flags & kIndexSystem) << c.name;
        EXPECT_TRUE(stored->description[0] && stored->notes && stored->notes[0]) << c.name;
        CVxIndex copy;
        ASSERT_TRUE(CVxIndexManager::Instance()->CopyIndex(c.name, &copy)) << c.name;
        // The lines are checked on a copy, not on the stored indicator. If the copy has no
        // variable, its errorText goes into the failure message.
        ASSERT_NE(copy.GetVariable(0), nullptr) << c.name << ": " << copy.errorText;
        // The first drawn line carries the kind the chart draws.
        CVxIndexVariable* line = copy.variables;
        while (line && !(line->flags & kVariableDrawn)) line = line->next;
        ASSERT_NE(line, nullptr) << c.name;
        EXPECT_EQ(line->lineKind, c.firstLineKind) << c.name;
    }
    EXPECT_NE(CVxIndexManager::Instance()->FindGroup("其它"), nullptr);
}

TEST_F(SystemIndicators, EveryIndicatorComputesOverABarSeries) {
    CVxIndexManager::Instance()->LoadFiles();
    std::vector<BarRecord> bars = WavyBars(300);
    NAMEITEM contract = MakeContract();
    // Lines whose values stay within 0 to 100 by their definition.
    const std::vector<std::string> percent = {"K", "D", "RSI1", "RSI2", "RSI3", "WR1", "WR2", "PSY", "PDI", "MDI"};
    int indicators = 0;
    for (uint32_t n = 0; CVxIndex* stored = CVxIndexManager::Instance()->GetIndexAt(n); ++n, ++indicators) {
        CVxIndex copy;
        ASSERT_TRUE(CVxIndexManager::Instance()->CopyIndex(stored->name, &copy)) << stored->name;
        CalcIndex(&copy, nullptr, "cu2501", 7, 1, &contract, bars.data(), static_cast<uint32_t>(bars.size()), false,
                  false);
        EXPECT_EQ(copy.computedCount, bars.size()) << stored->name;
        for (CVxIndexVariable* v = copy.variables; v; v = v->next) {
            // GetValue is read here only for lines that store one double per bar; kinds with
            // another element size are passed over.
            if (IndexSeriesElementSize(v->lineKind) != sizeof(double)) continue;
            bool bounded = std::find(percent.begin(), percent.end(), v->name) != percent.end();
            for (uint32_t bar = 0; bar < bars.size(); ++bar) {
                double value = v->GetValue(bar);
                ASSERT_TRUE(std::isfinite(value)) << stored->name << "." << v->name << " at " << bar;
                // Values must be finite from bar 0, but the range is checked only from bar 30,
                // after the averages have had bars to fill. The 1e-9 allows for rounding at the
                // bounds.
                if (bounded && bar >= 30) {
                    ASSERT_GE(value, -1e-9) << stored->name << "." << v->name << " at " << bar;
                    ASSERT_LE(value, 100 + 1e-9) << stored->name << "." << v->name << " at " << bar;
                }
            }
        }
    }
    // This is the number of indicators in the placement table of the test above. It also fails
    // when nothing was loaded and the loop never ran.
    EXPECT_GE(indicators, 26);
}

TEST_F(SystemIndicators, TheMovingAverageAndVolumeLinesHoldTheirValues) {
    CVxIndexManager::Instance()->LoadFiles();
    std::vector<BarRecord> bars = WavyBars(120);
    NAMEITEM contract = MakeContract();
    CVxIndex ma, vol, boll;
    ASSERT_TRUE(CVxIndexManager::Instance()->CopyIndex("MA", &ma));
    ASSERT_TRUE(CVxIndexManager::Instance()->CopyIndex("VOL", &vol));
    ASSERT_TRUE(CVxIndexManager::Instance()->CopyIndex("BOLL", &boll));
    for (CVxIndex* index : {&ma, &vol, &boll})
        CalcIndex(index, nullptr, "cu2501", 7, 1, &contract, bars.data(), static_cast<uint32_t>(bars.size()), false,
                  false);
    // An early, a middle and the last bar. The sum starts at bar - 4 in unsigned arithmetic, so a
    // bar below 4 would wrap round.
    for (uint32_t bar : {10u, 60u, 119u}) {
        double sum = 0;
        // Closes are stored as thousandths, hence the division. The first MA line averages five
        // bars: at bar 10 these are bars 6 to 10.
        for (uint32_t i = bar - 4; i <= bar; ++i) sum += bars[i].close / 1000.0;
        EXPECT_NEAR(ma.GetVariable(0)->GetValue(bar), sum / 5, 1e-9) << bar;
        EXPECT_DOUBLE_EQ(vol.GetVariable(0)->GetValue(bar), bars[bar].volume) << bar;
        double mid = boll.GetVariable(0)->GetValue(bar);
        EXPECT_GT(boll.GetVariable(1)->GetValue(bar), mid);
        EXPECT_LT(boll.GetVariable(2)->GetValue(bar), mid);
    }
}
