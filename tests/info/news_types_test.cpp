/*
 * Checks the path from the news type settings to the types and branches a user can follow. A
 * filter text becomes a set of bits, the bits pick named types from the shipped file, and
 * LoadNewsTypes fills the global NewsTypeList with those types, their branches and keywords. Each
 * fixture test writes the shipped file before it loads or reads, because the functions under test
 * take no path and look in the temporary tree.
 */
#include "info/news_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/sel_news_types.h"
#include "testing/harness.h"
#include "tests/shared/scoped_user_path.h"

namespace {

class NewsTypes : public ::testing::Test {
  protected:
    // The user path comes from tree, so tree must stay declared ahead of user: members are built
    // in the order of declaration.
    NewsTypes() : user(tree.User()) {}
    void Shipped(const std::string& text) { tree.WriteFile("vexa/cfg/NewsType.INI", text); }
    std::string Names(const std::vector<NewsTypeName>& names) {
        std::string out;
        for (const NewsTypeName& n : names) out += std::to_string(n.type) + ":" + n.name + ";";
        return out;
    }
    vxtest::RuntimeTree tree;
    nettest::ScopedUserPath user;
};

// Type n is bit (n - 1) % 32 of word (n - 1) / 32, so "0,1" gives 33 and the sign bit of the
// fourth word gives 128. A field that is empty or not a number counts as 0 but keeps its place: in
// "x,,2," the 2 is the third word and sets 2 * 32 + 2 = 66.
TEST(NewsTypeFilter, WordsSetTheirTypes) {
    struct Case {
        const char* text;
        std::vector<int> types;
    };
    for (const Case& c : std::vector<Case>{
             {"1,0,0,0", {1}}, {"0,0,0,-2147483648", {128}}, {"0,1", {33}}, {"5", {1, 3}}, {"", {}}, {"x,,2,", {66}}}) {
        const NewsTypeFilterBits filter = ParseNewsFilter(c.text);
        std::vector<int> set;
        // 0 and 129 lie just outside the range and must read as not set.
        for (int n = 0; n <= 129; ++n)
            if (filter.Has(n)) set.push_back(n);
        EXPECT_EQ(set, c.types) << c.text;
    }
    NewsTypeFilterBits all;
    // A word with its 32 bits set prints as -1, because the words are written as signed numbers.
    for (int n = 1; n <= 128; ++n) all.Set(n);
    EXPECT_EQ(FormatNewsFilter(all), "-1,-1,-1,-1");
    EXPECT_EQ(ParseNewsFilter(FormatNewsFilter(all).c_str()), all);
}

TEST_F(NewsTypes, BranchesFollowTheirKeys) {
    // Filter 3 selects types 1 and 2. A branch name gains a blank on each side, and the keyword
    // behind an empty field does not move up into the second slot.
    Shipped(
        "[NEWSTYPE]\nFilter=3,0,0,0\nID1=财经\nID1_BRANCH1=名,kw1,,kw2\n"
        "ID1_BRANCH2=很长很长的分支名字,abcdefghijklmnopqrstuvwxyz,b\nID1_BRANCH3=,x\nID1_BRANCH4=后面,y\n"
        "ID2=期货\n");
    LoadNewsTypes();
    ASSERT_EQ(NewsTypeList.size(), 2u);
    const cls_msg_search& first = NewsTypeList[0];
    EXPECT_STREQ(first.name, "财经");
    EXPECT_STREQ(first.branches[0].name, " 名 ");
    EXPECT_STREQ(first.branches[0].keywords[0], "kw1");
    EXPECT_STREQ(first.branches[0].keywords[1], "");
    // Nine bytes of the name, fifteen of a keyword.
    EXPECT_EQ(std::string(first.branches[1].name), " " + std::string("很长很长的分支名字").substr(0, 9) + " ");
    EXPECT_STREQ(first.branches[1].keywords[0], "abcdefghijklmno");
    EXPECT_STREQ(first.branches[1].keywords[1], "b");
    // A branch without a name ends the branches, the later one included.
    EXPECT_STREQ(first.branches[2].name, "");
    EXPECT_STREQ(first.branches[3].name, "");
    EXPECT_STREQ(NewsTypeList[1].branches[0].name, "");
}

// Seventeen keys are written; the sixteenth still loads and the last finds no slot.
TEST_F(NewsTypes, SixteenBranchesAtMost) {
    std::string text = "[NEWSTYPE]\nFilter=1\nID1=财经\n";
    for (int m = 1; m <= 17; ++m) text += "ID1_BRANCH" + std::to_string(m) + "=b" + std::to_string(m) + ",k\n";
    Shipped(text);
    LoadNewsTypes();
    ASSERT_EQ(NewsTypeList.size(), 1u);
    EXPECT_STREQ(NewsTypeList[0].branches[15].name, " b16 ");
    EXPECT_EQ(FindNewsType(1), &NewsTypeList[0]);
    EXPECT_EQ(FindNewsType(2), nullptr);
}

// Filter 7 means types 1, 2 and 3. OEM names come first, and type 2, named in both sections, is
// listed twice. Passing false gives the named types outside the filter.
TEST_F(NewsTypes, NamesComeFromBothSectionsAndTheUsersFilterWins) {
    Shipped("[NEWSTYPE]\nFilter=7\nID1=财经\nID2=期货\nID5=外汇\n[OEMNEWS]\nID2=公司\nID3=研究\n");
    EXPECT_EQ(Names(NamedNewsTypes(ReadNewsFilter(), true)), "2:公司;3:研究;1:财经;2:期货;");
    EXPECT_EQ(Names(NamedNewsTypes(ReadNewsFilter(), false)), "5:外汇;");

    // 16 is bit 4, so type 5. It goes to the user's own file, which then overrides the shipped 7.
    ASSERT_TRUE(WriteNewsFilter(ParseNewsFilter("16")));
    EXPECT_EQ(Names(NamedNewsTypes(ReadNewsFilter(), true)), "5:外汇;");
    EXPECT_EQ(tree.ReadFile("vexa/cfg/NewsType.INI").find("Filter=16"), std::string::npos);
    // Type 3 is followed but named only among the OEM types: no list entry of its own.
    LoadNewsTypes();
    ASSERT_EQ(NewsTypeList.size(), 1u);
    EXPECT_EQ(NewsTypeList[0].id, 5);
}

// Lines move between two lists, each arrival going to the end. Remove and Add take a line number,
// not a type; a line that does not exist gives -1 and changes nothing. Add(2) takes type 1, the
// last to arrive behind 3 and 2, which turns the filter from 0 into 1.
TEST_F(NewsTypes, ChoiceMovesLinesAndMakesTheFilter) {
    Shipped("[NEWSTYPE]\nFilter=3\nID1=财经\nID2=期货\nID3=外汇\n");
    NewsTypeChoice choice(ReadNewsFilter());
    EXPECT_EQ(Names(choice.followed), "1:财经;2:期货;");
    EXPECT_EQ(Names(choice.others), "3:外汇;");
    EXPECT_EQ(choice.Remove(5), -1);
    EXPECT_FALSE(choice.changed);
    EXPECT_EQ(choice.Remove(1), 0);
    EXPECT_EQ(Names(choice.others), "3:外汇;2:期货;");
    EXPECT_EQ(choice.Remove(0), 0);
    EXPECT_EQ(choice.Remove(0), -1);
    EXPECT_TRUE(choice.changed);
    EXPECT_EQ(FormatNewsFilter(choice.Filter()), "0,0,0,0");
    EXPECT_EQ(choice.Add(2), 1);
    EXPECT_EQ(FormatNewsFilter(choice.Filter()), "1,0,0,0");
}

}  // namespace
