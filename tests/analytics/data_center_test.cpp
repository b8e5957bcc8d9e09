// The data center registry: centers by type, the reload with its progress messages, clearing and freeing.
#include "analytics/data_center.h"

#include <gtest/gtest.h>

#include "analytics/options_data_center.h"
#include "analytics/sb_stock_data_center.h"
#include "core/window_messages.h"
#include "tests/shared/options_fixture.h"

namespace {

using namespace vxtest;

// Checks the registry's life cycle on a built option table: centers made on request, filled by a
// reload, replaced by the next, then cleared or freed with the registry. The tests reach centers
// through GetCenterByType and cast them to the class expected for the type. Progress turns the
// messages a PostBox received into their stage numbers, checking the message and lParam of each on
// the way.
class Registry : public OptionTable {
  protected:
    Registry() { EXPECT_TRUE(Build()); }
    static std::vector<WPARAM> Progress(PostBox& box) {
        std::vector<WPARAM> out;
        for (const MSG& m : box.Take()) {
            EXPECT_EQ(m.message, WM_DATACENTER_INIT);
            EXPECT_EQ(m.lParam, 0);
            out.push_back(m.wParam);
        }
        return out;
    }
};

TEST_F(Registry, CentersAreMadeEmptyOnFirstRequestAndKept) {
    DataCenter* registry = GetDataCenter();
    EXPECT_EQ(GetDataCenter(), registry);
    EXPECT_EQ(registry->Count(), 0u);

    // Types 0 and 3 have no center; the count staying at 0 shows that a refused request leaves no
    // entry behind.
    EXPECT_EQ(GetCenterByType(registry, 3), nullptr);
    EXPECT_EQ(GetCenterByType(registry, 0), nullptr);
    EXPECT_EQ(registry->Count(), 0u);

    auto* options = dynamic_cast<OptionsDataCenter*>(GetCenterByType(registry, 1));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->GetUnderlyings().empty());  // not initialised
    // The same pointer on a second request proves the center is kept, not made anew.
    EXPECT_EQ(GetCenterByType(registry, 1), options);
    auto* rows = dynamic_cast<SBStockDataCenter*>(GetCenterByType(registry, 2));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetRowCount(), 0);
    EXPECT_EQ(registry->Count(), 2u);
}

TEST_F(Registry, ReloadPostsItsStagesInOrderAndMakesNewCenters) {
    PostBox box;
    DataCenter* registry = GetDataCenter();
    EXPECT_EQ(registry->Reload(box.Handle()), 1);
    // Progress takes the three messages out of the box, which the empty check after the second
    // reload relies on.
    EXPECT_EQ(Progress(box), (std::vector<WPARAM>{0, 1, 2}));
    auto* options = dynamic_cast<OptionsDataCenter*>(GetCenterByType(registry, 1));
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->GetUnderlyings().empty());
    EXPECT_EQ(static_cast<SBStockDataCenter*>(GetCenterByType(registry, 2))->GetRowCount(), 4);

    // Without a window nothing is posted, by the registry or by the centers.
    EXPECT_EQ(registry->Reload(nullptr), 1);
    EXPECT_TRUE(box.Take().empty());
    EXPECT_EQ(registry->Count(), 2u);
    EXPECT_FALSE(static_cast<OptionsDataCenter*>(GetCenterByType(registry, 1))->GetUnderlyings().empty());
}

// The old centers are deleted (the leak check at exit would report them otherwise), and what was pushed into the
// old index is gone.
TEST_F(Registry, ReloadReplacesEveryCenter) {
    DataCenter* registry = GetDataCenter();
    registry->Reload(nullptr);
    STKPTR option = Ref(4, "SR707C6000");
    double delta = 0.5;
    // Marks the old index with a value the table does not supply; reading delta back as 0.5 proves
    // the write arrived before the reload is judged.
    static_cast<OptionsDataCenter*>(GetCenterByType(registry, 1))->SetOptionsField(option, &delta, 104, 8);
    ASSERT_EQ(Index()->FindOptionsData(option)->delta, 0.5);

    registry->Reload(nullptr);
    EXPECT_EQ(registry->Count(), 2u);
    // The option must be found again, so the 0.0 comes from a rebuilt entry and not from a missing
    // one.
    ASSERT_NE(Index()->FindOptionsData(option), nullptr);
    EXPECT_EQ(Index()->FindOptionsData(option)->delta, 0.0);

    registry->Clear();
    EXPECT_EQ(registry->Count(), 0u);
    // Clearing an already empty registry must be harmless.
    registry->Clear();
    EXPECT_EQ(registry->Count(), 0u);
}

TEST_F(Registry, FreeInstanceEndsTheRegistryAndANewOneStartsEmpty) {
    DataCenter::FreeInstance();
    DataCenter::FreeInstance();  // without a registry: nothing
    // Fills the registry first, so the final count of 0 can only come from a new one. The pointer
    // is fetched afresh each time because FreeInstance ends the old registry.
    GetDataCenter()->Reload(nullptr);
    DataCenter::FreeInstance();
    EXPECT_EQ(GetDataCenter()->Count(), 0u);
}

}  // namespace
