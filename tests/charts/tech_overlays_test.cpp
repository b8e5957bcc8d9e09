// The candlestick chart's overlays and arbitrage: one chain of contracts, the spread against the leg, the merged
// time axis and the first shown bar kept through changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/guarded_heap.h"
#include "formula/index_record.h"
#include "platform/testing/harness.h"
#include "tech_fixture.h"

namespace vxtest {
namespace {

// Charts are opened on fixture contracts, some with their data files replaced first, and overlays
// or an arbitrage leg are then added by direct calls. Both use the same chain of overlay nodes, so
// the tests check its length and contracts together with pane 0, whose indicator gives way to the
// spread and comes back when arbitrage ends. Computed values are read through the index's drawn
// variables and compared with spreads worked out from the closes. The last tests follow the merged
// time axis, including the first shown bar and a failed allocation.
class TechOverlays : public TechTest {
  protected:
    static std::string Bars(const std::vector<BarRecord>& list) {
        return std::string(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(BarRecord));
    }
    // Returns the computed values of the drawn variable numbered n, counting from 0. The count
    // goes down at drawn variables alone, since the flag is tested first, and below zero it no
    // longer matches. The result is empty if there are too few drawn variables.
    static std::vector<double> Line(CVxIndex* index, int n) {
        std::vector<double> values;
        for (CVxIndexVariable* v = index->variables; v; v = v->next)
            if ((v->flags & kVariableDrawn) && n-- == 0)
                for (uint32_t i = 0; i < index->computedCount; ++i) values.push_back(v->GetValue(i));
        return values;
    }
    static int Nodes(const COverlappedStock* node) {
        int n = 0;
        for (; node; node = node->next) ++n;
        return n;
    }
    // The colour of the first drawn variable in list order, or 0 when none is drawn.
    static uint32_t FirstColour(const CVxIndex* index) {
        for (CVxIndexVariable* v = index->variables; v; v = v->next)
            if (v->flags & kVariableDrawn) return v->colour;
        return 0;
    }
};

TEST_F(TechOverlays, AddedOnceEachInTheOverlayColours) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kNight, 0), 8);
    vxtest::Drain(chart->GetHandle());
    // Read after a drain, so that updates still pending from opening the chart are not counted as
    // the overlays' own.
    const int updates = host.subscriptionUpdates;
    chart->AddOverlay(Ref(kNight, 1), false, true);
    chart->AddOverlay(Ref(kIndexFutures, 0), true, true);
    chart->AddOverlay(Ref(kNight, 1), true, true);  // already there
    ASSERT_EQ(Nodes(chart->overlays), 2);
    EXPECT_STREQ(chart->overlays->code, "AU2408");
    EXPECT_EQ(chart->overlays->flag, 1);  // every node takes the newest relative-axis choice
    EXPECT_EQ(FirstColour(chart->overlays->index), 4u);
    EXPECT_EQ(FirstColour(chart->overlays->next->index), 5u);
    EXPECT_EQ(chart->overlays->next->index->computedCount, 300u);
    vxtest::Drain(chart->GetHandle());
    // Three calls brought two updates, one for each contract that was really added.
    EXPECT_EQ(host.subscriptionUpdates - updates, 2);
}

TEST_F(TechOverlays, ArbitrageKeepsTheHeadAsLegAndAnOverlayEndsIt) {
    ASSERT_TRUE(ready);
    MVCDATA_16 record = Record(2, {"K", "MACD"});
    TTechForm* chart = Open(Ref(kNight, 0), 8, &record);
    chart->AddOverlay(Ref(kNight, 1), false, true);
    chart->AddOverlay(Ref(kIndexFutures, 0), false, true);
    chart->AddOverlay(Ref(kStock, 0), false, true);
    ASSERT_EQ(Nodes(chart->overlays), 3);
    chart->P1->Click();  // a percent axis, which a spread does not keep
    ASSERT_TRUE(chart->P1->GetChecked());

    // The leg is the second contract in the chain. Two of the three nodes must go, and the one
    // that stays has to carry this contract.
    chart->SetArbitrage(Ref(kIndexFutures, 0), 3, 1, true);
    ASSERT_TRUE(chart->InArbitrage());
    EXPECT_TRUE(chart->V1->GetChecked());
    EXPECT_FALSE(chart->P1->GetChecked());
    ASSERT_FALSE(techHost.axisModes.empty());
    EXPECT_EQ(techHost.axisModes.back(), 0);
    EXPECT_EQ(Nodes(chart->overlays), 1);
    EXPECT_EQ(chart->overlays->contract.ToInt(), Ref(kIndexFutures, 0).ToInt());
    EXPECT_STREQ(chart->panes[0]->name, "套利分析");
    // The mask takes bits 0, 1 and 3; bits 1 and 3 must be set and bit 0 clear.
    EXPECT_EQ(chart->panes[0]->flags & 0x0B, 0x0Au);
    EXPECT_STREQ(chart->attr.graphNames[0], "K");  // kept to come back to
    EXPECT_EQ(Chain(chart->panes[0]), "套利分析,MA");
    EXPECT_EQ(chart->axisCount, chart->barCount);  // the leg's times are not merged

    // An overlay while in arbitrage takes the leg's node over and gives pane 0 its indicator back.
    chart->AddOverlay(Ref(kNight, 1), false, true);
    ASSERT_FALSE(chart->InArbitrage());
    ASSERT_EQ(Nodes(chart->overlays), 1);
    EXPECT_EQ(chart->overlays->contract.ToInt(), Ref(kNight, 1).ToInt());
    EXPECT_EQ(Chain(chart->panes[0]), "K,MA");
    // The returned indicator is computed again over the full 300 bars and does not keep the
    // spread's values.
    EXPECT_EQ(chart->panes[0]->computedCount, 300u);
    EXPECT_EQ(Chain(chart->overlays->index), "K");

    chart->SetArbitrage(Ref(kIndexFutures, 0), 3, 0, true);
    // Cancelling takes the leg's node away too, whereas the overlay above reused it, so the chain
    // ends up empty.
    chart->CancelArbitrage();
    EXPECT_EQ(chart->overlays, nullptr);
    EXPECT_EQ(Chain(chart->panes[0]), "K,MA");
    EXPECT_EQ(chart->panes[0]->computedCount, 300u);
}

TEST_F(TechOverlays, SpreadByModeWithMissingMainBarsNeutral) {
    ASSERT_TRUE(ready);
    // The leg trades a day before the main contract's first bar: that bar gives difference 0 and ratio 1.
    markets.DataFile("sh/day/600001.da2",
                     Bars({DayBar(2022, 12, 31, 7000), DayBar(2023, 1, 1, 5000), DayBar(2023, 1, 2, 4000)}));
    // Opened after the file is written, so that the leg's new bars are the ones loaded.
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    const double a0 = chart->bars[0].close / 1000.0, a1 = chart->bars[1].close / 1000.0;
    struct Case {
        uint8_t mode;
        std::vector<double> first;
    };
    // Mode 0 is main divided by leg and mode 1 is main minus leg. A main close of 10000 against
    // the leg's 5000 would give 10 / 5 = 2 and 10 - 5 = 5. The spread has three values, one for
    // each leg bar.
    for (const Case& c : std::vector<Case>{{0, {1, a0 / 5, a1 / 4}}, {1, {0, a0 - 5, a1 - 4}}}) {
        chart->SetArbitrage(Ref(kStock, 1), 3, c.mode, true);
        const std::vector<double> line = Line(chart->panes[0], 0);
        ASSERT_EQ(line.size(), 3u) << int(c.mode);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(line[i], c.first[i], 1e-9) << int(c.mode) << " bar " << i;
    }
    // Mode 2: the difference, and the ratio mapped onto the difference's range.
    chart->SetArbitrage(Ref(kStock, 1), 3, 2, true);
    const std::vector<double> difference = Line(chart->panes[0], 0), ratio = Line(chart->panes[0], 1);
    ASSERT_EQ(ratio.size(), 3u);
    EXPECT_NEAR(difference[1], a0 - 5, 1e-9);
    // The first two entries are the lowest and highest difference, the last two the lowest and
    // highest ratio.
    const double* r = chart->arbitrageRanges;
    // The lowest difference is the neutral 0 of the bar that the main contract lacks, and the
    // lowest ratio is likewise its neutral 1.
    EXPECT_DOUBLE_EQ(r[0], 0);
    EXPECT_NEAR(r[1], a1 - 4, 1e-9);
    EXPECT_NEAR(r[2], 1, 1e-9);
    EXPECT_NEAR(r[3], a1 / 4, 1e-9);
    EXPECT_NEAR(ratio[2], r[1], 1e-9);  // the largest ratio at the top of the difference range
    EXPECT_NEAR(ratio[0], r[0], 1e-9);
}

// Main closes of 10.1 to 10.5 against 5.05 to 5.25 give a ratio of exactly 2 on all five days,
// while the difference grows from 5.05 to 5.25. The ratio's range would have no width to divide
// by, so its top is raised by 0.0001. A ratio of 2 then sits at the bottom of its range and maps
// onto 5.05, the lowest difference.
TEST_F(TechOverlays, AConstantRatioWidensAndMapsOntoTheDifferenceMinimum) {
    ASSERT_TRUE(ready);
    std::vector<BarRecord> main, leg;
    for (int d = 1; d <= 5; ++d) {
        main.push_back(DayBar(2023, 1, d, 10000 + 100 * d));
        leg.push_back(DayBar(2023, 1, d, 5000 + 50 * d));
    }
    markets.DataFile("sh/day/600000.da2", Bars(main));
    markets.DataFile("sh/day/600001.da2", Bars(leg));
    TTechForm* chart = Open(Ref(kStock, 0), 8);
    chart->SetArbitrage(Ref(kStock, 1), 3, 2, true);
    const double* r = chart->arbitrageRanges;
    EXPECT_NEAR(r[2], 2, 1e-12);
    EXPECT_NEAR(r[3], 2.0001, 1e-12);
    for (double v : Line(chart->panes[0], 1)) EXPECT_NEAR(v, r[0], 1e-12);
}

TEST_F(TechOverlays, AnOverlayAtOtherTimesAddsAxisSlotsAndTheShownBarStays) {
    ASSERT_TRUE(ready);
    std::vector<BarRecord> early;
    // Twelve December days that the main contract lacks, followed by one January day that it
    // shares. The merged axis therefore grows by 12, not 13, from 300 to 312.
    for (int d = 20; d <= 31; ++d) early.push_back(DayBar(2022, 12, d, 4000));
    early.push_back(DayBar(2023, 1, 1, 4000));
    markets.DataFile("cffex/day/IF2406.da2", Bars(early));
    TTechForm* chart = Open(Ref(kNight, 0), 8);
    ASSERT_EQ(chart->axisCount, 300u);
    chart->fixedFirstBar = 100;
    // The time of the first shown bar is kept, because its slot number will change while the bar
    // must not.
    const uint32_t shown = chart->timeAxis[100];

    chart->AddOverlay(Ref(kIndexFutures, 0), false, true);
    ASSERT_EQ(chart->axisCount, 312u);
    for (uint32_t i = 1; i < chart->axisCount; ++i) ASSERT_LT(chart->timeAxis[i - 1], chart->timeAxis[i]) << i;
    EXPECT_EQ(chart->timeAxis[0], PackedDateTime::Make(2022, 12, 20).Value());
    // Twelve earlier slots were put in front, so the same bar moves from slot 100 to 112, and
    // removing the overlay brings it back to 100.
    EXPECT_EQ(chart->fixedFirstBar, 112);
    EXPECT_EQ(chart->timeAxis[chart->fixedFirstBar], shown);

    chart->RemoveOverlays();
    EXPECT_EQ(chart->axisCount, 300u);
    EXPECT_EQ(chart->fixedFirstBar, 100);

    // A chart that follows the newest bar keeps following it.
    chart->fixedFirstBar = -1;
    chart->AddOverlay(Ref(kIndexFutures, 0), false, true);
    EXPECT_EQ(chart->fixedFirstBar, -1);
}

TEST_F(TechOverlays, NoMemoryForTheAxisLeavesItEmptyAndTheNextMergeAllocates) {
    ASSERT_TRUE(ready);
    TTechForm* chart = Open(Ref(kNight, 0), 8);
    // With the buffer gone the merge has to allocate. The pointer is cleared at once, so that the
    // freed block is neither reused nor freed again.
    GuardedFree(chart->timeAxis);
    chart->timeAxis = nullptr;
    MessageBoxes boxes;
    boxes.Answer(IDOK);
    {
        // The fault lasts for this block, so the merge after it can allocate normally.
        ScopedFault fault(VxFault::Allocation, 1);
        EXPECT_FALSE(chart->MergeTimeAxis());
    }
    EXPECT_EQ(boxes.Asked().size(), 1u);
    // The count must drop to 0 along with the missing buffer, or loops over the axis would read
    // through a null pointer.
    EXPECT_EQ(chart->axisCount, 0u);
    EXPECT_TRUE(chart->MergeTimeAxis());
    EXPECT_EQ(chart->axisCount, 300u);
}

}  // namespace
}  // namespace vxtest
