// The ordered step list: a fixed list runs in stage order, each stage owned by one step.
#include "mainframe/step_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Stage { First, Second, Third, Count };
using Steps = StepList<Stage, size_t(Stage::Count), std::string&>;

}  // namespace

TEST(StepList, AFixedListRunsInStageOrderAndAStageListedTwiceKeepsItsFirstStep) {
    const Steps steps{
        {Stage::Third, [](std::string& s) { s += "3"; }},
        {Stage::First, [](std::string& s) { s += "1"; }},
        {Stage::Third, [](std::string& s) { s += "x"; }},
    };
    std::string ran;
    steps.RunAll(ran);
    EXPECT_EQ(ran, "13");
    EXPECT_FALSE(steps.Has(Stage::Second));
}
