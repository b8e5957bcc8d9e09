// Comma lists of whole numbers, as the column tables are stored.
#include "core/int_list.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseIntListRule, TokensInOrderUpToN) {
    int32_t v[4] = {-1, -1, -1, -1};
    EXPECT_EQ(ParseIntList(",,3,, -4,5x,9", v, 3), 3);
    EXPECT_EQ(JoinIntList(v, 4), "3,-4,5,-1");
    EXPECT_EQ(ParseIntList("", v, 4), 0);
}

}  // namespace
