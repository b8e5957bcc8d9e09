// The indicator store: loading the system and user files, merging groups, dropping what does not compile, surviving
// damaged files, saving both files, and the lookups.
#include "formula/index_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formula/index_record.h"

#include "index_store_fixture.h"
#include "win32/fileapi.h"
#include "win32/synch.h"
#include "win32/winuser.h"

using namespace storefixture;

namespace {

// Already in the form the loader writes formulas, so it comes out of a load and save unchanged and
// images can be compared byte for byte.
const char* kGood = "X:CLOSE;";
// The bracket is never closed, so this does not compile.
const char* kBad = "X:MA(CLOSE,5;";

class IndexStore : public StoreTest {};

}  // namespace

TEST_F(IndexStore, WithoutAUserFileTheSystemFileLoadsSilently) {
    WriteSystem(StoreHeader() +
                StoreGroup("常用", {{"MA", "MA1:ma(close,5);", kIndexSystem | 1}, {"VOL", kGood, kIndexSystem}}));
    vxtest::MessageBoxes boxes;
    // The result tells whether a user file was loaded, not whether the store is usable: the system
    // indicators are there although it is false.
    EXPECT_FALSE(Store()->LoadFiles());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Layout(), "常用:MA,VOL");
    CVxIndex* ma = Store()->FindIndex("ma");
    ASSERT_NE(ma, nullptr);
    EXPECT_STREQ(ma->name, "MA");
    // Loading rewrites the formula in capitals; the file had it in small letters.
    EXPECT_STREQ(ma->formula, "MA1:MA(CLOSE,5);");
    EXPECT_EQ(ma->flags, kIndexSystem | 1);
    EXPECT_EQ(Store()->GetIndexAt(1), Store()->FindIndex("VOL"));
    EXPECT_EQ(Store()->GetIndexAt(2), nullptr);
}

TEST_F(IndexStore, UserGroupsMergeIntoSystemGroupsOfTheSameName) {
    // The third group has the name of the first but for the letter case, and the second is empty.
    // Both must survive as groups of their own.
    WriteSystem(StoreHeader() + StoreGroup("Trend", {{"A", kGood, kIndexSystem}}) + StoreGroup("其它", {}) +
                StoreGroup("trend", {{"B", kGood, kIndexSystem}}));
    WriteUser(StoreHeader() + StoreGroup("TREND", {{"U1", kGood}, {"U2", kGood}}) +
              StoreGroup("Mine", {{"U3", kGood}}));
    EXPECT_TRUE(Store()->LoadFiles());
    // Two groups of one name inside the system file stay two; the user's joins the first, after its own.
    EXPECT_EQ(Layout(), "Trend:A,U1,U2|其它:|trend:B|Mine:U3");
    EXPECT_EQ(Store()->FindGroup("TREND")->count, 3u);
    // Positions run on through the groups: A, U1, U2 and B take 0 to 3. The empty group takes
    // none.
    EXPECT_EQ(Store()->GetIndexAt(4), Store()->FindIndex("u3"));
}

TEST_F(IndexStore, AnEntryThatDoesNotCompileIsLeftOutWithOneWarning) {
    // The entry has a description and notes, so the reader has to get past them as well before the
    // next entry, even though the formula is refused.
    Entry bad{"BAD", kBad, kIndexSystem, "", "描述", "用法说明"};
    WriteSystem(StoreHeader() + StoreGroup("G", {{"A", kGood, kIndexSystem}, bad, {"B", kGood, kIndexSystem | 2}}));
    WriteUser(StoreHeader() + StoreGroup("G", {{"BAD2", kBad}, {"C", kGood, 0, "", "", "notes of C"}}));
    vxtest::MessageBoxes boxes;
    // The answer is set before loading because the message box appears during the load.
    boxes.Answer(IDOK);
    EXPECT_TRUE(Store()->LoadFiles());
    EXPECT_EQ(Layout(), "G:A,B,C");
    // The entry after a dropped one is read from the right place.
    EXPECT_EQ(Store()->FindIndex("B")->flags, kIndexSystem | 2);
    EXPECT_STREQ(Store()->FindIndex("C")->notes, "notes of C");
    // One entry was dropped from each file, yet there is a single message for the whole load.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "部分技术分析指标未能导入，这些指标可能是由较新版本的软件所生成。  ");
    EXPECT_EQ(boxes.Asked()[0].captionGbk, "提示");
}

TEST_F(IndexStore, OverlongFieldsAreCutAndSurplusParametersDropped) {
    // The name is cut to 16 bytes by the image itself and to 15 by the reader, which needs the
    // last byte for the terminator. The password goes from 40 to 32 to 31 in the same way. The
    // description is in the file with all 600 bytes, of which 511 are kept and the rest must be
    // skipped.
    Entry e{"ABCDEFGHIJKLMNOPQR", kGood, kIndexSystem, std::string(40, 'p'), std::string(600, 'd')};
    for (int i = 0; i < 18; ++i) e.params.push_back(Param(("P" + std::to_string(i)).c_str(), 0, 100, i));
    e.params[3] = Param("p1", 0, 100, 3);  // repeats P1 but for the letter case
    WriteSystem(StoreHeader() + StoreGroup(std::string(40, 'g'), {e, {"NEXT", kGood, kIndexSystem}}));
    Store()->LoadFiles();
    CVxIndex* index = Store()->GetIndexAt(0);
    ASSERT_NE(index, nullptr);
    EXPECT_STREQ(index->name, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(std::string(index->password), std::string(31, 'p'));
    EXPECT_EQ(std::string(index->description), std::string(511, 'd'));
    EXPECT_EQ(std::string(Store()->firstGroup->name), std::string(31, 'g'));
    ASSERT_EQ(index->paramCount, 16u);
    // The repeated name at position 3 is dropped, so P4 moves up into its place. Of the 17 that
    // are left the first 16 fit, which ends the list at P16 and loses P17.
    EXPECT_STREQ(index->params[3].name, "P4");
    EXPECT_STREQ(index->params[15].name, "P16");
    // The next entry is found only if the surplus text and parameters were read past in full.
    EXPECT_NE(Store()->FindIndex("NEXT"), nullptr);
}

TEST_F(IndexStore, DamagedFilesKeepWhatCameBeforeTheDamage) {
    std::string whole = StoreHeader() + StoreGroup("G1", {{"A", kGood, kIndexSystem}}) +
                        StoreGroup("G2", {{"B", kGood, kIndexSystem}, {"C", kGood, kIndexSystem}});
    // The length of the description is close to four gigabytes. Added to a 32-bit position it
    // would wrap round to a small number, so it has to be held against what is left of the file.
    std::string hugeLength = StoreHeader() + StoreGroup("G1", {{"A", kGood, kIndexSystem}}) + Field("G2", 32) + '\x01' +
                             Field("B", 16) + Field("", 32) + Le32(0xFFFFFFF0u) + "rest";
    struct Case {
        const char* what;
        std::string system;
        const char* layout;
    };
    // The first cut removes the closing zero and 29 bytes of the 76-byte record of C, so A and B
    // remain. The second ends 10 bytes into the name of G2, so that group never appears. In the
    // third the name of G2 was read whole, and the group stays without entries.
    for (const auto& c : std::vector<Case>{
             {"cut inside an entry", whole.substr(0, whole.size() - 30), "G1:A|G2:B|U:X"},
             {"cut inside a group name",
              whole.substr(0, StoreHeader().size() + StoreGroup("G1", {{"A", kGood}}).size() + 10), "G1:A|U:X"},
             {"a length beyond the file", hugeLength, "G1:A|G2:|U:X"}}) {
        Store()->Clear();
        WriteSystem(c.system);
        WriteUser(StoreHeader() + StoreGroup("U", {{"X", kGood}}));
        // Damage in the system file ends only the reading of that file. The user file is still
        // loaded, and its group follows.
        EXPECT_TRUE(Store()->LoadFiles()) << c.what;
        EXPECT_EQ(Layout(), c.layout) << c.what;
    }
}

TEST_F(IndexStore, UnreadableFilesGiveTheirMessages) {
    std::string good = StoreHeader() + StoreGroup("G", {{"A", kGood, kIndexSystem}});
    // Only the case of the last letter is wrong, so the magic has to be compared exactly.
    std::string badMagic = "VxIndeX" + Le32(1) + StoreGroup("G", {});
    std::string version2 = "VxIndex" + Le32(2) + StoreGroup("G", {});
    struct Case {
        const char* what;
        std::string systemFile;
        const char* message;
    };
    // A file that is missing or cannot be decrypted gives the first message. One that decrypts but
    // has the wrong magic or version gives the second.
    for (const auto& c : std::vector<Case>{
             {"missing", "", "读取系统指标配置文件时出现错误，请重新安装本软件。  "},
             {"another key", Envelope(good, kExportKey), "读取系统指标配置文件时出现错误，请重新安装本软件。  "},
             {"truncated", Envelope(good, kStoreKey).substr(0, 40),
              "读取系统指标配置文件时出现错误，请重新安装本软件。  "},
             {"wrong magic", Envelope(badMagic, kStoreKey), "系统指标配置文件出错，请重新安装本软件。  "},
             {"version 2", Envelope(version2, kStoreKey), "系统指标配置文件出错，请重新安装本软件。  "}}) {
        Store()->Clear();
        // Removes the file of the previous case, so that an empty text in the table really means a
        // missing file.
        DeleteFileA("../cfg/VxIndexS.dat");
        if (!c.systemFile.empty()) tree.WriteFile("vexa/cfg/VxIndexS.dat", c.systemFile);
        WriteUser(StoreHeader() + StoreGroup("U", {{"X", kGood}}));
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        EXPECT_FALSE(Store()->LoadFiles()) << c.what;
        ASSERT_EQ(boxes.Count(), 1u) << c.what;
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.message) << c.what;
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        EXPECT_EQ(Store()->FindIndex("X"), nullptr) << c.what << ": the user file is not read";
    }
}

TEST_F(IndexStore, AUserFileOfAnotherKeyOrFormatIsSilent) {
    WriteSystem(StoreHeader() + StoreGroup("G", {{"A", kGood, kIndexSystem}}));
    // The first file cannot be decrypted with the store key; the second decrypts but has version
    // 9. For a user file both are passed over without a message, and the system indicators stay
    // loaded.
    for (const std::string& user : {Envelope(StoreHeader(), kExportKey), Envelope("VxIndex" + Le32(9), kStoreKey)}) {
        Store()->Clear();
        tree.WriteFile("VexaUser/vxindexu.dat", user);
        vxtest::MessageBoxes boxes;
        EXPECT_FALSE(Store()->LoadFiles());
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(Layout(), "G:A");
    }
}

TEST_F(IndexStore, ASaveWritesEveryGroupToBothFilesByKind) {
    WriteSystem(StoreHeader() + StoreGroup("Sys", {{"S1", kGood, kIndexSystem}}) +
                StoreGroup("Both", {{"S2", kGood, kIndexSystem}}));
    // The formula is in small letters here and in capitals in the saved image, because loading has
    // rewritten it.
    WriteUser(StoreHeader() + StoreGroup("Both", {{"U1", "u1:close;", 0, "", "", "用法"}}) +
              StoreGroup("Own", {{"U2", kGood}}));
    Store()->LoadFiles();
    // An indicator that became a system indicator goes to the system file.
    Store()->FindIndex("U2")->flags |= kIndexSystem;
    ASSERT_TRUE(SaveIndexFiles());
    // Each file lists all three groups in store order, with only its own kind of indicator in
    // them. Groups without any are written empty, so the order of groups survives a reload.
    EXPECT_EQ(SystemPlain(), StoreHeader() + StoreGroup("Sys", {{"S1", kGood, kIndexSystem}}) +
                                 StoreGroup("Both", {{"S2", kGood, kIndexSystem}}) +
                                 StoreGroup("Own", {{"U2", kGood, kIndexSystem}}));
    EXPECT_EQ(UserPlain(), StoreHeader() + StoreGroup("Sys", {}) +
                               StoreGroup("Both", {{"U1", "U1:CLOSE;", 0, "", "", "用法"}}) + StoreGroup("Own", {}));
    // What was saved loads back as it was.
    Store()->Clear();
    EXPECT_TRUE(Store()->LoadFiles());
    EXPECT_EQ(Layout(), "Sys:S1|Both:S2,U1|Own:U2");
    EXPECT_FALSE(tree.Exists("vexa/program/pit.dat"));
}

TEST_F(IndexStore, TheUserFileIsSavedWhenTheSystemFileCannotBe) {
    WriteSystem(StoreHeader() + StoreGroup("G", {{"S", kGood, kIndexSystem}}));
    Store()->LoadFiles();
    Add("G", "MINE", kGood);
    std::string systemBefore = tree.ReadFile("vexa/cfg/VxIndexS.dat");
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    {
        // The fault hits the first file write. The system file is saved first, so that is the one
        // that fails, and the inner block ends the fault before the files are read again.
        vxtest::ScopedFault fault(VxFault::FileWrite, 1);
        EXPECT_FALSE(SaveIndexFiles());
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Asked()[0].textGbk, "保存指标时出现错误：打开文件失败。  ");
    // The failed save must leave the old system file as it was, byte for byte.
    EXPECT_EQ(tree.ReadFile("vexa/cfg/VxIndexS.dat"), systemBefore);
    // The user file is complete although the call as a whole reported failure.
    EXPECT_EQ(UserPlain(), StoreHeader() + StoreGroup("G", {{"MINE", kGood}}));
}

TEST_F(IndexStore, SaveAsyncSavesUnderTheStoreLock) {
    WriteSystem(StoreHeader() + StoreGroup("G", {{"S", kGood, kIndexSystem}}));
    Store()->LoadFiles();
    Add("G", "MINE", kGood);
    {
        // A save started while a dialog holds the lock waits for it.
        EAutoLock held(Store()->Lock());
        // The call returns at once while the lock is held here, so the saving itself happens
        // elsewhere and waits.
        ASSERT_TRUE(Store()->SaveAsync());
        EXPECT_FALSE(tree.Exists("VexaUser/vxindexu.dat"));
        // Added after the save was started but before it gets the lock. It has to be in the file,
        // so the store is read only once the lock is held.
        Add("G", "LATER", kGood);
    }
    ASSERT_TRUE(vxtest::PumpUntil([&] { return tree.Exists("VexaUser/vxindexu.dat"); }));
    // The file exists as soon as it is created, which may be before it is complete. Taking the
    // lock waits for the save to finish before the file is read.
    EAutoLock done(Store()->Lock());
    EXPECT_EQ(UserPlain(), StoreHeader() + StoreGroup("G", {{"MINE", kGood}, {"LATER", kGood}}));
}

TEST_F(IndexStore, LookupsByNameAndPosition) {
    WriteSystem(StoreHeader() + StoreGroup("G1", {{"K", kGood, kIndexSystem}, {"均线", kGood, kIndexSystem}}) +
                StoreGroup("G2", {{"MACD", "DIF:close;", kIndexSystem, "", "", "", {Param("N", 1, 100, 12)}}}));
    Store()->LoadFiles();
    EXPECT_NE(Store()->FindIndex("均线"), nullptr);
    // The first character alone does not match; the whole name is compared.
    EXPECT_EQ(Store()->FindIndex("均"), nullptr);
    EXPECT_EQ(Store()->FindGroup("g2"), Store()->firstGroup->next);

    CVxIndex copy;
    EXPECT_TRUE(Store()->CopyIndex("macd", &copy));
    EXPECT_STREQ(copy.name, "MACD");
    EXPECT_EQ(copy.paramCount, 1u);
    EXPECT_NE(copy.formula, nullptr);

    CVxIndex missing;
    // The failure is also noted in the caller's record, as an error text that can be read from it.
    EXPECT_FALSE(Store()->CopyIndex("NOPE", &missing));
    char error[64];
    missing.GetError(error, nullptr, nullptr);
    EXPECT_STREQ(error, "指标未定义");

    // After an indicator leaves the middle of a group, every position still reaches one indicator.
    CVxIndexGroup* g1 = Store()->firstGroup;
    CVxIndex* k = g1->first;
    CVxIndex* second = k->next;
    // Deleting a record frees those after it and does not tell the one before, so k is cut loose
    // first and keeps no pointer to freed memory.
    k->next = nullptr;
    delete second;
    // Hands the shortened chain back to the group. Position 1 then has to fall to the first
    // indicator of the next group instead of a gap.
    g1->SetIndexChain(k);
    EXPECT_EQ(Store()->GetIndexAt(0), k);
    EXPECT_EQ(Store()->GetIndexAt(1), Store()->FindIndex("MACD"));
    EXPECT_EQ(Store()->GetIndexAt(2), nullptr);
}

TEST(OverlappedStock, ReleaseClearsTheAgentsOfTheWholeChain) {
    auto* head = new COverlappedStock;
    head->next = new COverlappedStock;
    head->agent1 = 7;
    head->next->agent2 = 9;
    // Called on the head alone, yet the second element must be cleared too.
    head->ReleaseData(nullptr);
    EXPECT_EQ(head->agent1, -1);
    EXPECT_EQ(head->next->agent2, -1);
    EXPECT_EQ(head->flag, 1);
    delete head;
}

// An indicator item of the menus: the name in 16 columns, then the description cut at 111 bytes on a character
// boundary; the item's first 15 bytes, trimmed, name the indicator again.
TEST(IndicatorMenuCaption, NameInSixteenColumnsThenTheDescriptionCutOnACharacter) {
    // Its two bytes must stay together when the description is cut.
    const std::string wide = "均";  // one double-byte character
    struct Case {
        std::string name, description, caption;
    };
    // The fourth case loses the b because 111 bytes are already used. In the fifth the wide
    // character would take bytes 111 and 112 and is dropped whole. In the sixth it takes 110 and
    // 111 and just fits. A name of 15 characters still leaves one blank before the description.
    for (const Case& c : std::vector<Case>{
             {"MA", "移动平均", "MA" + std::string(14, ' ') + "移动平均"},
             {"ABCDEFGHIJKLMNO", "x", "ABCDEFGHIJKLMNO x"},
             {"MACD", "", "MACD" + std::string(12, ' ')},
             {"K", std::string(111, 'a') + "b", "K" + std::string(15, ' ') + std::string(111, 'a')},
             {"K", std::string(110, 'a') + wide, "K" + std::string(15, ' ') + std::string(110, 'a')},
             {"K", std::string(109, 'a') + wide + "b", "K" + std::string(15, ' ') + std::string(109, 'a') + wide},
         }) {
        CVxIndex index;
        snprintf(index.name, sizeof index.name, "%s", c.name.c_str());
        snprintf(index.description, sizeof index.description, "%s", c.description.c_str());
        // The longest caption is 16 columns, 111 bytes and the terminator, 128 in all.
        char caption[160];
        IndicatorMenuCaption(&index, caption);
        EXPECT_EQ(std::string(caption), c.caption) << c.name << " " << c.description.size();
        // Holds the 15 bytes a name can have and its terminator.
        char name[16];
        IndicatorNameOfCaption(caption, name);
        EXPECT_EQ(std::string(name), c.name);
    }
}
