// Blocks: the INI block files in both forms, the block-type files, the group and block limits, the saved user
// file, and the lookups.
#include "marketdata/blocks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "block_fixture.h"
#include "marketdata/block_files.h"
#include "testing/harness.h"

namespace {

using namespace vxtest;

using Blocks_ = BlockTables;

// Four header bytes, then 37 bytes for each type: one for the id and 36 for the name.
std::string TypeFile(const std::vector<std::pair<uint8_t, std::string>>& types) {
    std::string bytes = "HEAD";
    for (const auto& [id, name] : types) bytes += std::string(1, static_cast<char>(id)) + FixedText(name, 36);
    return bytes;
}

// Five bytes of tag and a 4-byte count, then 25 bytes for each block: id, a name of 17 and four
// zero bytes. A negative count stands for the true number; another value lets a test write a count
// that does not match the records.
std::string IndexFile(const std::vector<std::pair<uint32_t, std::string>>& blocks, int32_t count = -1) {
    std::string bytes = "IDX01" + U32Bytes(count < 0 ? static_cast<uint32_t>(blocks.size()) : count);
    for (const auto& [id, name] : blocks) bytes += U32Bytes(id) + FixedText(name, 17) + U32Bytes(0);
    return bytes;
}

// Five bytes of tag and a 2-byte count, then 23 bytes for each member: the market's id, not its
// index, and a code of 21 bytes. The count can be overridden as in IndexFile.
std::string MemberFile(const std::vector<std::pair<int16_t, std::string>>& members, int count = -1) {
    std::string bytes = "DAT01" + U16Bytes(static_cast<uint16_t>(count < 0 ? members.size() : count));
    for (const auto& [market, code] : members) bytes += U16Bytes(static_cast<uint16_t>(market)) + FixedText(code, 21);
    return bytes;
}

TEST_F(Blocks_, NumberedIniFileSkipsFileInfoInAnyCaseAndStopsAtTheFirstEmptyKey) {
    // Market names match in either case, as DCE finds dce. In the first block I3 names an unknown
    // code and I4 an unknown market, yet I5 is still read; in the second the empty I2 hides the
    // valid I3.
    User("blocks.ini",
         "[FileInfo]\r\nVersion=1\r\n[fileinfo]\r\nI1=sse 600000\r\n[自选]\r\nI1=sse 600036\r\nI2=DCE m2409\r\n"
         "I3=dce nosuch\r\nI4=nomarket 600000\r\nI5=sse 600000\r\n[其他]\r\nI1=sse 600000\r\nI2=\r\nI3=dce c2405\r\n");
    BlockLoadGroups();
    BlockGroupRecord* user = BlockFindUserGroup();
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->name, "用户板块");
    EXPECT_EQ(GroupBlockNames(user), (std::vector<std::string>{"自选", "其他"}));
    // Unresolved members are skipped while the numbering goes on; an empty I2 ends the block.
    EXPECT_EQ(Members(BlockFindByName("自选")), (std::vector<std::string>{"600036", "m2409", "600000"}));
    EXPECT_EQ(Members(BlockFindByName("其他")), (std::vector<std::string>{"600000"}));
    EXPECT_EQ(BlockFindByName("自选")->kind, kBlockUser);
    EXPECT_EQ(BlockFindByName("fileinfo"), nullptr);
}

TEST_F(Blocks_, OldFormFileIsReadByLinesAndRewrittenNumbered) {
    // A line may name its market by folder or by number: 01 is market index 1, dce, so m2409 is
    // found, while 05 has no market. Runs of blanks count as one separator.
    User("blocks.ini", "[旧板块]\r\nsse 600036\r\ndce   c2405\r\n01  m2409\r\n05  m2409\r\nsse 999999\r\n[空]\r\n");
    BlockLoadGroups();
    EXPECT_EQ(Members(BlockFindByName("旧板块")), (std::vector<std::string>{"600036", "c2405", "m2409"}));
    // The numbers are given out anew without gaps, I1 to I3, and the block without lines keeps its
    // section.
    EXPECT_EQ(UserFile("blocks.ini"),
              "[FileInfo]\r\nVersion=1\r\n[旧板块]\r\nI1=sse 600036\r\nI2=dce c2405\r\nI3=dce m2409\r\n[空]\r\n");
    // The rewritten file loads the same blocks through the numbered form.
    BlockClearAll(false);
    BlockLoadGroups();
    EXPECT_EQ(Members(BlockFindByName("旧板块")), (std::vector<std::string>{"600036", "c2405", "m2409"}));
    EXPECT_NE(BlockFindByName("空"), nullptr);
}

// The mark FF FE and a zero byte after each character make little-endian UTF-16. The zeros matter
// here: a reader that takes the file as a C string would stop after the first letter.
std::string Utf16(const std::string& ascii) {
    std::string wide = "\xFF\xFE";
    for (char c : ascii) wide += std::string(1, c) + '\0';
    return wide;
}

TEST_F(Blocks_, AUserFileThatDoesNotReadAsBlocksIsSetAsideWholeNeverWrittenOver) {
    vxtest::MessageBoxes boxes;
    // Setting a file aside brings up a message, which has to be answered for the load to go on
    // without a user.
    boxes.AnswerAllWith(IDOK);
    std::string random(2000, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated; the shift takes
    // the upper bits, which vary better than the low ones of such a generator.
    uint32_t seed = 11;
    for (char& c : random) c = char((seed = seed * 1103515245u + 12345u) >> 16);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"UTF-16", Utf16("[FileInfo]\r\nVersion=1\r\n[A]\r\nI1=sse 600000\r\n")},
                 {"random bytes", random},
                 {"text without a block", "my blocks:\r\nsse 600000\r\n"}};
    for (const auto& c : cases) {
        BlockClearAll(true);
        User("blocks.ini", c.bytes);
        BlockLoadGroups();
        EXPECT_EQ(GroupBlockNames(BlockFindUserGroup()), std::vector<std::string>{}) << c.what;
        // The file is moved and not copied: blocks.ini is gone and blocks.old has its exact bytes,
        // zeros included.
        EXPECT_FALSE(tree.Tree().Exists("VexaUser/blocks.ini")) << c.what;
        EXPECT_EQ(UserFile("blocks.old"), c.bytes) << c.what;
        // What the user makes now goes to a new file; the set-aside one stays as it was.
        BlockSaveUserGroup();
        EXPECT_EQ(UserFile("blocks.ini"), "[FileInfo]\r\nVersion=1\r\n") << c.what;
        EXPECT_EQ(UserFile("blocks.old"), c.bytes) << c.what;
    }
    // Three files were set aside and one box was shown: the message belongs to the run and not to
    // the load. A later test that sets a file aside therefore also accepts none.
    EXPECT_EQ(boxes.Count(), 1u) << "told once for the file in a run";
}

TEST_F(Blocks_, AByteOrderMarkIsReadInEitherForm) {
    const std::string bom = "\xEF\xBB\xBF";
    // The text behind the mark is GBK, as are the literals here, so the mark must not by itself
    // make the reader decode the names as UTF-8.
    User("blocks.ini", bom + "[FileInfo]\r\nVersion=1\r\n[自选]\r\nI1=sse 600036\r\nI2=dce m2409\r\n");
    BlockLoadGroups();
    EXPECT_EQ(Members(BlockFindByName("自选")), (std::vector<std::string>{"600036", "m2409"}));
    BlockSaveUserGroup();
    BlockClearAll(false);
    BlockLoadGroups();
    EXPECT_EQ(Members(BlockFindByName("自选")), (std::vector<std::string>{"600036", "m2409"}));

    BlockClearAll(true);
    // In the old form the section header follows the mark directly; were the mark not skipped, the
    // first line would not begin with a bracket. The rewritten file has no mark.
    User("blocks.ini", bom + "[旧]\r\nsse 600036\r\n");
    BlockLoadGroups();
    EXPECT_EQ(Members(BlockFindByName("旧")), std::vector<std::string>{"600036"});
    EXPECT_EQ(UserFile("blocks.ini"), "[FileInfo]\r\nVersion=1\r\n[旧]\r\nI1=sse 600036\r\n");
}

TEST_F(Blocks_, EveryBlockOfALongFileIsLoadedAndKeptBySaves) {
    std::string file = "[FileInfo]\r\nVersion=1\r\n";
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        char name[32];
        // Each name is 15 bytes, "block" and ten digits, so it fits the 16-byte field uncut and
        // can be compared whole. The 300 sections of 34 bytes make a file of over 10,000 bytes,
        // and neither names nor sections may be lost to a fixed buffer.
        snprintf(name, sizeof name, "block%010d", i);
        names.push_back(name);
        file += "[" + names.back() + "]\r\nI1=sse 600036\r\n";
    }
    User("blocks.ini", file);
    BlockLoadGroups();
    EXPECT_EQ(GroupBlockNames(BlockFindUserGroup()), names);
    BlockSaveUserGroup();
    // Loading and saving gives back the same bytes, which also fixes the order of the blocks.
    EXPECT_EQ(UserFile("blocks.ini"), file);
}

// A block file saved by an editor as UTF-8 (the literals of these tests are GBK).
std::string Utf8(const char8_t* text) {
    // A u8 literal is UTF-8 whatever character set the compiler uses for plain literals; the cast
    // merely changes the type from char8_t to char.
    return reinterpret_cast<const char*>(text);
}

TEST_F(Blocks_, NumberedLinesWithoutFileInfoAreReadAsMembers) {
    // The missing FileInfo section would suggest the old form, but the I1= lines are still taken
    // as members. The file is then rewritten with the header, and as everything in it was
    // understood no aside copy is made.
    User("blocks.ini", "[自选]\r\nI1=sse 600036\r\nI2=dce m2409\r\n[空]\r\n");
    BlockLoadGroups();
    EXPECT_EQ(Members(BlockFindByName("自选")), (std::vector<std::string>{"600036", "m2409"}));
    EXPECT_EQ(UserFile("blocks.ini"), "[FileInfo]\r\nVersion=1\r\n[自选]\r\nI1=sse 600036\r\nI2=dce m2409\r\n[空]\r\n");
    EXPECT_FALSE(tree.Tree().Exists("VexaUser/blocks.old"));
}

TEST_F(Blocks_, AUserFileReadOnlyInPartIsSetAsideWithAWordAndItsReadBlocksCarryOn) {
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    // The file mixes lines that read well with an unknown market and a line that is no member at
    // all. The whole original goes to blocks.old, while blocks.ini is written from the two members
    // that were found.
    const std::string file = "[A]\r\nsse 600036\r\nI1=nomarket 600000\r\nwhat is this\r\n[B]\r\ndce m2409\r\n";
    User("blocks.ini", file);
    BlockLoadGroups();
    EXPECT_EQ(UserFile("blocks.old"), file);
    EXPECT_EQ(UserFile("blocks.ini"), "[FileInfo]\r\nVersion=1\r\n[A]\r\nI1=sse 600036\r\n[B]\r\nI1=dce m2409\r\n");
    // None is right as well as one, since an earlier test in the same process may have used up the
    // single message.
    EXPECT_LE(boxes.Count(), 1u) << "told once for the file in a run";
}

// More blocks than the table holds, beside the blocks other groups hold already, in either form.
TEST_F(Blocks_, ASaveNeverWritesFewerBlocksThanTheFileHeldWithoutKeepingItAside) {
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    for (bool numbered : {true, false}) {
        BlockClearAll(true);
        std::string file = numbered ? "[FileInfo]\r\nVersion=1\r\n" : "";
        for (int i = 0; i < 1100; ++i)
            file += "[b" + std::to_string(i) + "]\r\n" + (numbered ? "I1=" : "") + "sse 600036\r\n";
        User("blocks.ini", file);
        // These records are in use before the user file is read, so the file gets kMaxBlocks - 39
        // of them and the rest of its 1100 blocks find no place. That shortfall is what has the
        // file kept aside.
        for (int i = 0; i < 39; ++i) BlockAllocate();  // blocks of the tree and the block files
        BlockLoadGroups();
        const BlockGroupRecord* user = BlockFindUserGroup();
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->blockCount, kMaxBlocks - 39) << numbered;
        EXPECT_EQ(UserFile("blocks.old"), file) << numbered;
        BlockSaveUserGroup();
        const std::string saved = UserFile("blocks.ini");
        size_t sections = 0;
        // Searching for the line break together with "[b" counts the block sections and passes
        // over [FileInfo]. The increment moves on from the match just found, or the loop would
        // find it for ever.
        for (size_t at = 0; (at = saved.find("\r\n[b", at)) != std::string::npos; ++at) ++sections;
        EXPECT_EQ(sections, size_t(user->blockCount)) << numbered;
    }

    // Where the file cannot be set aside, no save writes over it.
    BlockClearAll(true);
    std::string file = "[FileInfo]\r\nVersion=1\r\n";
    for (int i = 0; i < 1100; ++i) file += "[b" + std::to_string(i) + "]\r\n";
    User("blocks.ini", file);
    // The file left by the loop above has to go first so that a folder can take its name. The
    // folder holds a file, so it cannot simply be replaced by the one being set aside.
    std::filesystem::remove(tree.Tree().User() + "/blocks.old");
    tree.Tree().WriteFile("VexaUser/blocks.old/keep", "a folder where the aside file would go");
    BlockLoadGroups();
    // Here the group in memory holds fewer blocks than the file and no copy was made, so the write
    // is refused; the full save below leaves the file as it was too.
    EXPECT_FALSE(BlockWriteIniGroup(BlockFindUserGroup()));
    BlockSaveUserGroup();
    EXPECT_EQ(UserFile("blocks.ini"), file);
}

TEST_F(Blocks_, Utf8NamesAreReadAsUtf8AndGbkNamesAsGbk) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8 numbered", Utf8(u8"[FileInfo]\r\nVersion=1\r\n[我的板块]\r\nI1=sse 600036\r\n[自选]\r\n")},
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF" + Utf8(u8"[FileInfo]\r\nVersion=1\r\n[我的板块]\r\nI1=sse 600036\r\n[自选]\r\n")},
        {"UTF-8 old form", Utf8(u8"[我的板块]\r\nsse 600036\r\n[自选]\r\n")},
        {"GBK", "[FileInfo]\r\nVersion=1\r\n[我的板块]\r\nI1=sse 600036\r\n[自选]\r\n"},
    };
    for (const auto& c : cases) {
        BlockClearAll(true);
        User("blocks.ini", c.bytes);
        BlockLoadGroups();
        // The expected names are GBK literals, so this checks that UTF-8 names are converted on
        // reading, with or without a mark and in either form, and that GBK names are left as they
        // are.
        EXPECT_EQ(GroupBlockNames(BlockFindUserGroup()), (std::vector<std::string>{"我的板块", "自选"})) << c.what;
        EXPECT_EQ(Members(BlockFindByName("我的板块")), std::vector<std::string>{"600036"}) << c.what;
    }
}

TEST_F(Blocks_, TheShippedFileInTheOldFormIsReadButNeverRewritten) {
    // No user file is written here, so the blocks come from the cfg folder. The old form would
    // have a user file rewritten, but this one must keep its bytes.
    Cfg("blocks.ini", "[旧板块]\r\nsse 600036\r\n");
    BlockLoadGroups();
    EXPECT_EQ(Members(BlockFindByName("旧板块")), std::vector<std::string>{"600036"});
    EXPECT_EQ(tree.Tree().ReadFile("vexa/cfg/blocks.ini"), "[旧板块]\r\nsse 600036\r\n");
}

TEST_F(Blocks_, BlockWhoseMembersVanishedIsSavedAsAnEmptySection) {
    User("blocks.ini", "[FileInfo]\r\nVersion=1\r\n[A]\r\nI1=sse 600000\r\nI2=dce m2405\r\n");
    BlockLoadGroups();
    BlockRecord* a = BlockFindByName("A");
    ASSERT_EQ(a->memberCount, 2);
    a->members[0].index = 200;  // gone from the name table
    a->members[1].market = 90;  // market gone
    // Members that no longer lead to an instrument are passed over in the save instead of being
    // written as broken lines, and the section stays so that the block itself is not lost.
    BlockSaveUserGroup();
    EXPECT_EQ(UserFile("blocks.ini"), "[FileInfo]\r\nVersion=1\r\n[A]\r\n");
}

TEST_F(Blocks_, FailedSaveKeepsTheUsersPreviousFile) {
    const std::string before = "[FileInfo]\r\nVersion=1\r\n[A]\r\nI1=sse 600000\r\n";
    User("blocks.ini", before);
    BlockLoadGroups();
    // Emptying the block makes the new content differ from the old file, so finding the old
    // content later shows that the failed save did not reach it.
    BlockFindByName("A")->memberCount = 0;
    {
        // The fault acts on the file write inside this scope and ends with it, before the file is
        // read back.
        ScopedFault fault(VxFault::FileWrite, 1);
        BlockSaveUserGroup();
    }
    EXPECT_EQ(UserFile("blocks.ini"), before);
}

TEST_F(Blocks_, NamesKeepSixteenBytesWithoutATerminatorAndAreCutAtACharacterBoundary) {
    // Each field is followed by a canary byte: a reader that runs past the 16 bytes would take it.
    struct Case {
        const char* name;
        std::string stored;
    };
    const Case cases[] = {
        {"一二三四五六七八", "一二三四五六七八"},   // 16 bytes, whole
        {"abcdefghijklmnop", "abcdefghijklmnop"},   // 16 ASCII bytes, whole
        {"abcdefghijklmnopq", "abcdefghijklmnop"},  // 17 cut to 16
        {"a一二三四五六七八", "a一二三四五六七"},   // the eighth character would end at byte 17
        {"铜", "铜"},
    };
    for (const Case& c : cases) {
        struct {
            char field[kBlockNameSize];
            char canary = 'X';
        } slot;
        CopyBlockName(slot.field, c.name);
        // The stored name may fill all 16 bytes without a terminator, so BlockNameText has to stop
        // at the field's size; reading on would add the X.
        EXPECT_EQ(BlockNameText(slot.field), c.stored) << c.name;
        EXPECT_EQ(slot.canary, 'X');
    }
    // A user block of 16 bytes goes through its file and back whole, and is found by its whole name only.
    User("blocks.ini", "[FileInfo]\r\nVersion=1\r\n[一二三四五六七八]\r\nI1=sse 600000\r\n[a一二三四五六七八]\r\n");
    BlockLoadGroups();
    EXPECT_EQ(GroupBlockNames(BlockFindUserGroup()), (std::vector<std::string>{"一二三四五六七八", "a一二三四五六七"}));
    // The group is written back before the tables are cleared, so the second load reads the names
    // as they were stored, the second one already cut to 15 bytes.
    ASSERT_TRUE(BlockWriteIniGroup(BlockFindUserGroup()));
    BlockClearAll(true);
    BlockLoadGroups();
    BlockRecord* whole = BlockFindByName("一二三四五六七八");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Members(whole), (std::vector<std::string>{"600000"}));
    EXPECT_EQ(BlockFindByName("一二三四五六七"), nullptr) << "a prefix is another name";
    EXPECT_EQ(BlockFindByName("一二三四五六七八九"), nullptr) << "a longer name is another name";
    EXPECT_NE(BlockFindByName("a一二三四五六七"), nullptr);
}

TEST_F(Blocks_, BlockTypeFilesMakeGroupsWithTitleBlocksAndResolvedMembers) {
    Cfg("Block/BlockType.idx", TypeFile({{7, "行业"}, {9, "概念"}}));
    Cfg("Block/Block7.idx", IndexFile({{101, "银行"}, {102, "空板块"}}));
    Cfg("Block/Block9.idx", IndexFile({}, 0));
    // Of four members two are dropped: a code that market 1000 does not have, and a market id 3000
    // that does not exist. The other two keep their order in the file.
    Cfg("Block/101.dat", MemberFile({{1000, "600036"}, {1000, "nosuch"}, {3000, "600000"}, {1000, "600000"}}));
    BlockLoadTypeFiles();
    ASSERT_EQ(BlockGroupCount, 1);  // type 9 has no blocks and makes no group
    BlockGroupRecord* group = BlockFindMarketGroup(7);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(BlockNameText(group->name), "行业板块");
    // Each group starts with a title block named "^" and the group's name, so the blocks from the
    // index file begin at position 1. Block 102 has no member file and stays as an empty block.
    EXPECT_EQ(GroupBlockNames(group), (std::vector<std::string>{"^行业板块", "银行", "空板块"}));
    EXPECT_EQ(Members(BlockFindByName("银行")), (std::vector<std::string>{"600036", "600000"}));
    EXPECT_EQ(BlockFindByName("空板块")->memberCount, 0);
    EXPECT_EQ(BlockFindByName("^行业板块")->kind, kBlockSystem);
    EXPECT_EQ(BlockFindByName("银行")->position, 1);
}

TEST_F(Blocks_, CountsInBlockFilesAreBoundedByTheFileSize) {
    Cfg("Block/BlockType.idx", TypeFile({{7, "行业"}}));
    // The index claims a million blocks and holds one; the member file claims 60000 and holds two
    // plus 8 stray bytes, less than one 23-byte record. Reading must end at the last whole record
    // in both.
    Cfg("Block/Block7.idx", IndexFile({{101, "银行"}}, 1000000));
    Cfg("Block/101.dat", MemberFile({{1000, "600036"}, {1000, "600000"}}, 60000) + "trailing");
    BlockLoadTypeFiles();
    EXPECT_EQ(GroupBlockNames(BlockFindMarketGroup(7)), (std::vector<std::string>{"^行业板块", "银行"}));
    EXPECT_EQ(Members(BlockFindByName("银行")), (std::vector<std::string>{"600036", "600000"}));
}

TEST_F(Blocks_, IndexWeightsOnlyWhenTheWeightFileExists) {
    Cfg("Block/BlockType.idx", TypeFile({{7, "指数"}}));
    Cfg("Block/Block7.idx", IndexFile({{300, "沪深300"}}));
    Cfg("Block/300.dat", MemberFile({{1000, "600000"}, {1000, "600036"}, {2100, "m2405"}}));
    TMarketData* sse = GetMarket(0);
    ASSERT_NE(sse->finance, nullptr);
    // A value no load would give shows whether the weights were touched: without hs300w.ini it has
    // to survive.
    sse->finance[0].indexWeight = 9.0f;
    BlockLoadTypeFiles();
    EXPECT_EQ(sse->finance[0].indexWeight, 9.0f);

    BlockClearAll(true);
    Cfg("hs300w.ini", "[WEIGHT]\r\n600000=1.25\r\n");
    BlockLoadTypeFiles();
    // The file gives weights in percent, so 1.25 is stored as 0.0125. A member the file does not
    // list gets 0 instead of keeping an older weight.
    EXPECT_FLOAT_EQ(sse->finance[0].indexWeight, 0.0125f);
    EXPECT_EQ(sse->finance[1].indexWeight, 0.0f);  // missing from the file
}

TEST_F(Blocks_, ThirtyThirdGroupIsRefusedAndItsBlocksSkipped) {
    std::vector<std::pair<uint8_t, std::string>> types;
    // Thirty-four types with one block each go two past the limit of 32 groups, so types 33 and 34
    // are refused together with their blocks.
    for (int t = 1; t <= 34; ++t) {
        types.push_back({static_cast<uint8_t>(t), "T" + std::to_string(t)});
        Cfg("Block/Block" + std::to_string(t) + ".idx",
            IndexFile({{static_cast<uint32_t>(t), "B" + std::to_string(t)}}));
    }
    Cfg("Block/BlockType.idx", TypeFile(types));
    User("blocks.ini", "[FileInfo]\r\nVersion=1\r\n[mine]\r\n");
    // The type files are loaded before the INI files and take every group, which is why the user
    // group is missing even though its file exists.
    BlockLoadGroups();
    EXPECT_EQ(BlockGroupCount, kMaxBlockGroups);
    EXPECT_NE(BlockFindByName("B32"), nullptr);
    EXPECT_EQ(BlockFindByName("B33"), nullptr);
    EXPECT_EQ(BlockFindMarketGroup(33), nullptr);
    EXPECT_EQ(BlockFindUserGroup(), nullptr);  // the INI groups find no room either
    EXPECT_EQ(BlockSystemGroup(), nullptr);
    // Market and list blocks need the system group, so with no group left both calls return -1.
    EXPECT_EQ(BlockMakeMarket("M", 0), -1);
    EXPECT_EQ(BlockMakeList("L", nullptr, 0), -1);
}

TEST_F(Blocks_, AllocationStopsAtTheTableSizeAndNamesNewBlocks) {
    BlockRecord* first = BlockAllocate();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "板块00");
    EXPECT_EQ(first->kind, kBlockUser);
    // The count starts at 1 because the first record was already taken above.
    for (int i = 1; i < kMaxBlocks; ++i) ASSERT_NE(BlockAllocate(), nullptr) << i;
    EXPECT_EQ(BlockAllocate(), nullptr);
    // A freed record is reused with its id and buffer.
    Blocks[5].inUse = 0;
    BLKSTKPTR* buffer = Blocks[5].members;
    // The record is freed by hand, so the count has to be lowered along with its inUse flag, or
    // the table would still look full.
    BlockCount = kMaxBlocks - 1;
    BlockRecord* again = BlockAllocate();
    EXPECT_EQ(again, &Blocks[5]);
    EXPECT_EQ(again->members, buffer);
    // The default name comes from the record's place in the table, as two digits at least, and not
    // from the order of allocation.
    EXPECT_STREQ(again->name, "板块05");
}

TEST_F(Blocks_, MarketVarietyAndListBlocks) {
    int market = BlockMakeMarket("大商所", 1);
    int variety = BlockMakeVariety("豆粕", 1, 0);
    // Markets 0 and 1 exist, and market 1 has varieties 0 and 1, so the index 2 is the first one
    // out of range in both calls.
    EXPECT_EQ(BlockMakeMarket("x", 2), -1);
    EXPECT_EQ(BlockMakeVariety("x", 1, 2), -1);
    EXPECT_EQ(Members(BlockFindById(market)), (std::vector<std::string>{"m2405", "c2405", "m2409"}));
    EXPECT_EQ(Members(BlockFindById(variety)), (std::vector<std::string>{"m2405", "m2409"}));
    // The lookup takes the market's id 2100, not its index, and ignores the case of the code.
    // Variety c exists but has no block, so its id below is -1.
    EXPECT_EQ(BlockFindVarietyByCode(2100, "M"), BlockFindById(variety));
    EXPECT_EQ(BlockIdOfVariety(2100, "c"), -1);
    EXPECT_EQ(BlockIdOfVariety(9999, "m"), -1);
    EXPECT_EQ(BlockSystemGroup()->blockCount, 2);

    STKPTR list[2] = {STKPTR(GetMarket(1)->nameTable + 1), STKPTR(GetMarket(0)->nameTable)};
    int listed = BlockMakeList("列表", list, 2);
    BlockRecord* block = BlockFindById(listed);
    EXPECT_EQ(Members(block), (std::vector<std::string>{"c2405", "600000"}));
    EXPECT_EQ(block->kind, kBlockList);
    // The list mixes markets and takes its own market and variety from the first entry, c2405:
    // market 1, variety 1.
    EXPECT_EQ(block->market, 1);
    EXPECT_EQ(block->variety, 1);
    EXPECT_EQ(BlockGroups[block->groupId].kind, kGroupSystem);
}

TEST_F(Blocks_, FindByInstrumentPrefersListThenMarketThenOtherBlocks) {
    EXPECT_EQ(BlockFindByInstrument(STKPTR(GetMarket(1)->nameTable)), 0);  // nothing loaded
    BlockRecord* user = BlockAllocate();
    // The user block is made first and holds m2409, so a plain search in table order would return
    // it before the market block.
    BlockAddMember(user, GetMarket(1)->nameTable + 2);
    int market = BlockMakeMarket("大商所", 1);
    STKPTR c2405(GetMarket(1)->nameTable + 1);
    int listed = BlockMakeList("列表", &c2405, 1);
    struct Case {
        int instrument, block;
    };
    // c2405 is in the list block and the market block and gives the list; m2405 is in the market
    // block alone; m2409 is in the user and market blocks and gives the market.
    for (Case c : std::vector<Case>{{1, listed}, {0, market}, {2, market}})
        EXPECT_EQ(BlockFindByInstrument(STKPTR(GetMarket(1)->nameTable + c.instrument)), c.block) << c.instrument;
    // A block marked as not loaded is passed over, so m2409 now falls through to the user block.
    BlockFindById(static_cast<int16_t>(market))->loaded = 0;
    EXPECT_EQ(BlockFindByInstrument(STKPTR(GetMarket(1)->nameTable + 2)), user->blockId);
    // No block holds it: the first loaded block.
    EXPECT_EQ(BlockFindByInstrument(STKPTR(GetMarket(0)->nameTable)), user->blockId);
}

TEST(NextListString, SkipsNulsAndBlanksAndStopsWhenTheLengthRunsOut) {
    const char list[] = "\0 ab\0\0cd\0ef";
    std::string out;
    // Taking 1 from sizeof leaves out the literal's own terminator and gives 11 bytes. "ef" is
    // thus ended by the length running out and not by a zero.
    int remaining = static_cast<int>(sizeof list - 1);
    const char* at = NextListString(list, out, remaining);
    EXPECT_EQ(out, "ab");
    // Each call returns the place to go on from and lowers remaining, so pointer and count have to
    // be passed on together. The empty string between "ab" and "cd" is skipped and not returned.
    at = NextListString(at, out, remaining);
    EXPECT_EQ(out, "cd");
    at = NextListString(at, out, remaining);
    EXPECT_EQ(out, "ef");
    EXPECT_EQ(NextListString(at, out, remaining), nullptr);
}

}  // namespace
