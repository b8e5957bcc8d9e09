/*
 * Checks the news index in memory and through its file. Records are put straight into the list, or
 * go in through Append, which also marks the index as changed; lookups then read the list from its
 * newest end. Saving depends on that mark, and loading either takes the whole file or sets it
 * aside. A changed index also saves itself when destroyed, so tests that change one create the
 * runtime tree first and let the index die before it.
 */
#include "info/news_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

// The type word holds the type times two, with the lowest bit for the highlight: type 2
// highlighted is 5. The title is cut one byte short of its field, which keeps the closing NUL.
NewsIndexRecord Record(int type, int id, const std::string& title, bool highlighted = false, uint32_t time = 0) {
    NewsIndexRecord r{};
    r.typeWord = uint32_t(type * 2 + (highlighted ? 1 : 0));
    r.timeWord = time;
    r.newsId = id;
    memcpy(r.title, title.data(), std::min(title.size(), sizeof r.title - 1));
    return r;
}

std::vector<int> Ids(const NewsIndexRecord* records, int n) {
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(records[i].newsId);
    return ids;
}

const char kFile[] = "vexa/data/info/news.ntl";

TEST(NewsIndex, GetLatestCopiesTheNewestOfATypeOldestFirst) {
    TNewsIndex index;
    // Gives ids 10, 11 and 12 the types 1, 2 and 1.
    for (int i = 0; i < 3; ++i) index.records.push_back(Record(i % 2 ? 2 : 1, 10 + i, "t"));
    std::vector<NewsIndexRecord> out(5000);
    struct Case {
        int type, max;
        std::vector<int> ids;
    };
    // Type 0 stands for all types. The limit keeps the newest, yet they come out oldest first: two
    // of three gives 11, 12 and not 10, 11.
    for (const Case& c : std::vector<Case>{{0, 5000, {10, 11, 12}},
                                           {1, 5000, {10, 12}},
                                           {2, 5000, {11}},
                                           {0, 2, {11, 12}},
                                           {1, 1, {12}},
                                           {7, 5000, {}}})
        EXPECT_EQ(Ids(out.data(), index.GetLatest(c.type, out.data(), c.max)), c.ids) << c.type << " " << c.max;
    EXPECT_EQ(TNewsIndex().GetLatest(0, out.data(), 5000), 0);
}

// Newer means later in the list, whatever the time word says. The whole title must match, so "oil"
// alone finds nothing.
TEST(NewsIndex, FindByTitleTakesTheNewerAndIgnoresCase) {
    TNewsIndex index;
    index.records = {Record(1, 1, "Oil Up"), Record(2, 2, "oil up"), Record(1, 3, "其它")};
    NewsIndexRecord found{};
    ASSERT_TRUE(index.FindByTitle(0, "OIL UP", found));
    EXPECT_EQ(found.newsId, 2);
    ASSERT_TRUE(index.FindByTitle(1, "oil up", found));
    EXPECT_EQ(found.newsId, 1);
    EXPECT_FALSE(index.FindByTitle(3, "oil up", found));
    EXPECT_FALSE(index.FindByTitle(0, "oil", found));
    EXPECT_FALSE(TNewsIndex().FindByTitle(0, "oil up", found));
}

TEST(NewsIndex, AppendCutsTheTitleOnACharacterBoundary) {
    // The changed index saves itself when destroyed: into this tree, never beside the folder the suite runs in.
    vxtest::RuntimeTree tree;
    {
        TNewsIndex index;
        const std::string title =
            "a" + std::string(59, 'x') + "中文中文中文中文中文中文";  // a character at bytes 78-79
        index.Append(5, 0x4B0A0C1F, 7, title.c_str());
        ASSERT_EQ(index.Count(), 1);
        // The field holds 80 bytes with its NUL, so 79 could be used; a cut there would split the
        // character starting at byte 78, and the title ends before it.
        EXPECT_EQ(strlen(index.records[0].title), 78u);
        EXPECT_EQ(index.records[0].Type(), 2);
        EXPECT_TRUE(index.records[0].Highlighted());
        EXPECT_TRUE(index.dirty);
    }
    // Nothing called Save: the file comes from the destructor at the end of the inner block.
    EXPECT_TRUE(tree.Exists(kFile));
}

TEST(NewsIndex, SavesTheNewest5000OnlyWhenChanged) {
    vxtest::RuntimeTree tree;
    {
        TNewsIndex index;
        for (int i = 0; i < 7000; ++i) index.records.push_back(Record(1, i, "t" + std::to_string(i)));
        // Records pushed straight into the list do not mark it as changed, so Save declines and
        // writes nothing.
        EXPECT_FALSE(index.Save());
        EXPECT_FALSE(tree.Exists(kFile));
        index.dirty = 1;
        ASSERT_TRUE(index.Save());
        EXPECT_FALSE(index.dirty);
    }
    const std::string bytes = tree.ReadFile(kFile);
    // Six bytes of magic, then 5000 records of 92 bytes each. Of ids 0 to 6999 the first 2000 are
    // dropped, so the file starts with id 2000.
    ASSERT_EQ(bytes.size(), 6u + 460000u);
    EXPECT_EQ(bytes.substr(0, 6), "vxni01");
    NewsIndexRecord first{};
    memcpy(&first, bytes.data() + 6, sizeof first);
    EXPECT_EQ(first.newsId, 2000);

    TNewsIndex read;
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(read.Count(), 5000);
    EXPECT_EQ(read.records.back().newsId, 6999);
    EXPECT_FALSE(read.dirty);
}

TEST(NewsIndex, ADamagedFileIsSetAsideAndTheIndexStaysEmpty) {
    const std::string good = BuildNewsIndexFile({Record(1, 1, "a"), Record(2, 2, "b")});
    std::string noNul = good;
    // Skips the magic, the first record and the 12 bytes before the second title, then fills all
    // 80 bytes of that title, leaving no NUL. The sound first record does not save the file.
    memset(noNul.data() + 6 + 92 + 12, 'x', 80);
    // A whole number of records, so the size is right and the count alone, one over 5000, is
    // wrong.
    std::string tooMany = "vxni01" + std::string(5001 * 92, '\0');
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : std::vector<Case>{{"magic", "vxni02" + good.substr(6)},
                                           {"size", good + "x"},
                                           {"short", "vxn"},
                                           {"count", tooMany},
                                           {"title", noNul}}) {
        vxtest::RuntimeTree tree;
        vxtest::MessageBoxes boxes;
        // Answers any box that loading a damaged file brings up, so the test cannot hang on it.
        boxes.AnswerAllWith(IDOK);
        tree.WriteFile(kFile, c.bytes);
        TNewsIndex index;
        EXPECT_FALSE(index.Load()) << c.what;
        EXPECT_EQ(index.Count(), 0) << c.what;
        EXPECT_FALSE(tree.Exists(kFile)) << c.what;
        EXPECT_TRUE(tree.Exists("vexa/data/info/news.old")) << c.what;
    }
    // The undamaged bytes load, which shows that each case above failed through its own change.
    vxtest::RuntimeTree tree;
    tree.WriteFile(kFile, good);
    TNewsIndex index;
    ASSERT_TRUE(index.Load());
    EXPECT_EQ(index.Count(), 2);
}

}  // namespace
