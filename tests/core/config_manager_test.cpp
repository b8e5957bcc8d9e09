// The configuration store on real INI files: the user's copy before the shipped default.
#include "core/config_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/chosen_settings.h"
#include "core/user_path.h"
#include "testing/harness.h"

namespace {

// A runtime tree with the user folder named as start-up names it.
class ConfigFixture : public testing::Test {
  protected:
    // UserPath is global to the process, so the old text is saved before it is replaced and
    // TearDown must put it back.
    void SetUp() override {
        strcpy(saved_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
    }
    void TearDown() override { strcpy(UserPath, saved_); }
    // These two helpers write the two sides of a lookup: the shipped default under vexa/cfg, which
    // the store names "..\\cfg\\", and the user's copy in the folder that UserPath names.
    void Default(const std::string& file, const std::string& text) { tree_.WriteFile("vexa/cfg/" + file, text); }
    void User(const std::string& file, const std::string& text) { tree_.WriteFile("VexaUser/" + file, text); }
    std::string UserText(const std::string& file) { return tree_.ReadFile("VexaUser/" + file); }
    // One instance serves all tests, and cached reads keep their first value for the run. Cache
    // keys hold the same relative path in every test, so a test that uses cached reads needs a
    // section and key no other test caches.
    ConfigureMgr* mgr_ = ConfigureMgr::Instance();
    vxtest::RuntimeTree tree_;

  private:
    char saved_[260];
};

using ConfigureMgrTest = ConfigFixture;

// The fallback -7 separates two outcomes: a missing or empty value returns the caller's number,
// while text that is not a number reads as 0. An empty shipped value differs by type: GetInt falls
// back to -7, but GetString returns the empty text and not "dflt".
TEST_F(ConfigureMgrTest, UserValueWinsUnlessEmpty) {
    Default("Setting.ini", "[P]\nBoth=1\nEmptyUser=2\nDefOnly=3\nEmptyDef=\nWord=abc\n");
    User("Setting.ini", "[P]\nBoth=10\nEmptyUser=\nUserOnly=40\n");
    struct Case {
        const char* key;
        int32_t asInt;
        std::string asText;
    };
    for (const auto& c : std::vector<Case>{{"Both", 10, "10"},
                                           {"EmptyUser", 2, "2"},
                                           {"DefOnly", 3, "3"},
                                           {"UserOnly", 40, "40"},
                                           {"Absent", -7, "dflt"},
                                           {"EmptyDef", -7, ""},
                                           {"Word", 0, "abc"}}) {
        EXPECT_EQ(mgr_->GetInt(CFG_SETTING, "P", c.key, -7), c.asInt) << c.key;
        EXPECT_EQ(mgr_->GetString(CFG_SETTING, "P", c.key, "dflt"), c.asText) << c.key;
    }
    // The last argument set to true reads the shipped file alone, so the user's 10 is ignored and
    // a key held only by the user counts as absent.
    EXPECT_EQ(mgr_->GetInt(CFG_SETTING, "P", "Both", -7, true), 1);
    EXPECT_EQ(mgr_->GetString(CFG_SETTING, "P", "UserOnly", "dflt", true), "dflt");
}

// What the terminal chose for itself sits between the user's copy and the shipped default, and only it is cleared.
TEST_F(ConfigureMgrTest, AChosenValueIsReadAfterTheUsersAndBeforeTheShipped) {
    Default("Setting.ini", "[News]\nURL=shipped\nWebNews=1\n");
    EXPECT_EQ(mgr_->GetString(CFG_SETTING, "News", "URL", ""), "shipped");
    // Chosen values go to ChosenSetting.ini in the user folder, apart from the user's own
    // Setting.ini, so clearing one cannot remove what the user typed.
    WriteChosenSetting(CFG_SETTING, "News", "URL", "chosen");
    WriteChosenSetting(CFG_SETTING, "News", "WebNews", "2");
    EXPECT_EQ(mgr_->GetString(CFG_SETTING, "News", "URL", ""), "chosen");
    EXPECT_EQ(mgr_->GetInt(CFG_SETTING, "News", "WebNews", 0), 2);
    // Reading the shipped file alone skips the chosen value as well as the user's.
    EXPECT_EQ(mgr_->GetString(CFG_SETTING, "News", "URL", "", true), "shipped");
    User("Setting.ini", "[News]\nURL=mine\n");
    EXPECT_EQ(mgr_->GetString(CFG_SETTING, "News", "URL", ""), "mine");
    // Writing an empty text clears the chosen URL only. The checks below compare both other files
    // whole and confirm that the chosen WebNews of 2 survives.
    WriteChosenSetting(CFG_SETTING, "News", "URL", "");
    EXPECT_EQ(UserText("Setting.ini"), "[News]\nURL=mine\n");
    EXPECT_EQ(tree_.ReadFile("vexa/cfg/Setting.ini"), "[News]\nURL=shipped\nWebNews=1\n");
    EXPECT_EQ(mgr_->GetInt(CFG_SETTING, "News", "WebNews", 0), 2);
    EXPECT_EQ(UserText("ChosenSetting.ini").find("chosen"), std::string::npos);
}

TEST_F(ConfigureMgrTest, MissingFilesReadTheCallersDefault) {
    EXPECT_EQ(mgr_->GetInt(CFG_TRADING, "Option", "X", 5), 5);
    EXPECT_EQ(mgr_->GetString(CFG_TRADING, "Option", "X", "d"), "d");
    EXPECT_TRUE(mgr_->GetKeyNames(CFG_TRADING, "Option", "").empty());
}

TEST_F(ConfigureMgrTest, WriteIntStoresOnlyWhatDiffersFromTheDefault) {
    Default("Setting.ini", "[P]\nN=5\nWord=abc\n");
    mgr_->WriteInt(CFG_SETTING, "P", "N", 7);
    EXPECT_EQ(mgr_->GetInt(CFG_SETTING, "P", "N", 0), 7);
    EXPECT_NE(UserText("Setting.ini").find("N=7"), std::string::npos);
    // Removing the key instead of storing 5 lets the user follow the shipped value if it changes
    // later.
    mgr_->WriteInt(CFG_SETTING, "P", "N", 5);  // the default's value: the user key goes
    EXPECT_EQ(UserText("Setting.ini").find("N="), std::string::npos);
    EXPECT_EQ(mgr_->GetInt(CFG_SETTING, "P", "N", 0), 5);
    // Stores a 7 first so that the next write has a key to remove; without it the check for a
    // missing key would pass on its own.
    mgr_->WriteInt(CFG_SETTING, "P", "Word", 7);
    mgr_->WriteInt(CFG_SETTING, "P", "Word", 0);  // a default that is not a number counts as 0
    EXPECT_EQ(UserText("Setting.ini").find("Word="), std::string::npos);
    // A missing default must not be treated as 0 here, or this write would be taken as redundant
    // and lost.
    mgr_->WriteInt(CFG_SETTING, "P", "New", 0);  // the default lacks the key: always stored
    EXPECT_NE(UserText("Setting.ini").find("New=0"), std::string::npos);
}

TEST_F(ConfigureMgrTest, WriteStringComparesWithTheDefaultText) {
    Default("Setting.ini", "[P]\nS=abc\n");
    mgr_->WriteString(CFG_SETTING, "P", "S", "ABC");  // case matters
    EXPECT_EQ(mgr_->GetString(CFG_SETTING, "P", "S", ""), "ABC");
    mgr_->WriteString(CFG_SETTING, "P", "S", "abc");
    EXPECT_EQ(UserText("Setting.ini").find("S="), std::string::npos);
    // The first write gives the empty write something to remove.
    mgr_->WriteString(CFG_SETTING, "P", "Gone", "x");
    mgr_->WriteString(CFG_SETTING, "P", "Gone", "");  // the default lacks it: empty removes
    EXPECT_EQ(UserText("Setting.ini").find("Gone"), std::string::npos);
    // Here the shipped text is "abc", so empty differs from it and is stored as a key without a
    // value. Reads skip empty user values, so a user cannot blank out a shipped text this way.
    mgr_->WriteString(CFG_SETTING, "P", "S", "");  // stored empty, which reads as the default
    EXPECT_NE(UserText("Setting.ini").find("S="), std::string::npos);
    EXPECT_EQ(mgr_->GetString(CFG_SETTING, "P", "S", ""), "abc");
}

TEST_F(ConfigureMgrTest, TheUsersCopyOfTheSecretSettingsIsTheUsersAlone) {
    Default("usersetting.ini", "[Bridge]\nPassword=shipped\n");
    Default("Setting.ini", "[P]\nS=abc\n");
    // With mask 022 an ordinary new file gets 0666 less 022, which is 0644, so 0600 on the other
    // file must come from the store itself. The mask belongs to the whole process and is put back
    // before the assertions, since a failing ASSERT leaves the test at once.
    const mode_t mask = umask(022);
    mgr_->WriteString(CFG_USERSETTING, "Bridge", "Password", "mine");
    // A second write to the same file checks that changing an existing copy keeps the narrow mode.
    mgr_->WriteInt(CFG_USERSETTING, "Bridge", "Port", 7);
    mgr_->WriteString(CFG_SETTING, "P", "S", "x");
    umask(mask);
    struct Case {
        const char* file;
        mode_t mode;
    };
    for (auto c : {Case{"usersetting.ini", 0600}, Case{"Setting.ini", 0644}}) {
        struct stat st {};
        ASSERT_EQ(stat((tree_.User() + "/" + c.file).c_str(), &st), 0) << c.file;
        EXPECT_EQ(st.st_mode & 0777, c.mode) << c.file;
    }
    EXPECT_EQ(mgr_->GetString(CFG_USERSETTING, "Bridge", "Password", ""), "mine");
}

TEST_F(ConfigureMgrTest, IdsOfOneFileShareKeysAndCacheEntries) {
    Default("Setting.ini", "[Shared]\nK=1\n");
    Default("defui.ini", "[Shared]\nK=3\n");
    mgr_->WriteInt(CFG_SETTING, "Shared", "K", 2);
    // Both ids name Setting.ini, so a value written through one is read through the other.
    EXPECT_EQ(mgr_->GetInt(CFG_SETTING_TABLES, "Shared", "K", 0), 2);
    EXPECT_EQ(mgr_->GetInt(CFG_DEFUI_DETAIL, "Shared", "K", 0), mgr_->GetInt(CFG_DEFUI, "Shared", "K", 0));
    EXPECT_EQ(mgr_->DefaultPath(CFG_CLRFONT_1), mgr_->DefaultPath(CFG_CLRFONT_CHART));
    EXPECT_EQ(mgr_->CacheKey(CFG_SETTING, "Shared", "K"), mgr_->CacheKey(CFG_SETTING_TABLES, "Shared", "K"));
    // This read creates the cache entry with "2". The later write of 9 does not refresh it, so
    // cached reads suit only settings that may stay fixed for the run, while GetString sees the 9.
    EXPECT_EQ(mgr_->GetStringCached(CFG_SETTING, "Shared", "K", ""), "2");
    mgr_->WriteInt(CFG_SETTING, "Shared", "K", 9);
    // Answered from the entry made through the other id, and still the first value read.
    EXPECT_EQ(mgr_->GetStringCached(CFG_SETTING_TABLES, "Shared", "K", "other"), "2");
    EXPECT_EQ(mgr_->GetString(CFG_SETTING_TABLES, "Shared", "K", ""), "9");
}

TEST_F(ConfigureMgrTest, CachedReadsFromTwoThreadsAtOnceEachGetTheirValues) {
    Default("Setting.ini", "[Threads]\nL=1,2,3\n");
    // Each thread asks for 200 keys that are not in the file, and the fallback is the key's own
    // name, so an answer mixed up between threads shows as a wrong text. Both threads also share
    // the list entry L, and so may meet while it is being cached.
    auto reader = [this](const std::string& prefix, bool* right) {
        for (int i = 0; i < 200; ++i) {
            const std::string key = prefix + std::to_string(i);
            *right &= mgr_->GetStringCached(CFG_SETTING, "Threads", key, key) == key;
            *right &= mgr_->IntListContains(CFG_SETTING, "Threads", "L", "", 2, ",");
        }
    };
    // Each thread writes only its own flag, and the worker's is read after join, so the flags need
    // no lock. A single wrong answer leaves its flag false for good.
    bool workerRight = true, guiRight = true;
    std::thread worker(reader, "w", &workerRight);
    reader("g", &guiRight);
    worker.join();
    EXPECT_TRUE(workerRight);
    EXPECT_TRUE(guiRight);
}

TEST_F(ConfigureMgrTest, PathsOfEveryId) {
    EXPECT_EQ(mgr_->DefaultPath(CFG_TRADING), "..\\cfg\\Trading.ini");
    EXPECT_EQ(mgr_->BackupPath(CFG_CLRFONT), "..\\cfg\\backup\\clrfont.ini");
    EXPECT_EQ(mgr_->UserCopyPath(CFG_TRADERSEAT), "..\\..\\VexaUser\\TraderSeat.ini");
    EXPECT_EQ(mgr_->FileName(CFG_F10INFO), "F10Info.ini");
    // The key is built from the default path, section and key, not from the id, which is why ids
    // of one file share cache entries.
    EXPECT_EQ(mgr_->CacheKey(CFG_TRADING, "CodeMapping", "IF"), "..\\cfg\\Trading.ini\\CodeMapping\\IF");
}

TEST_F(ConfigureMgrTest, IdsBeyondTheTableNameNoFile) {
    // An id outside the table has empty paths. Reads and key lists then use the caller's fallback,
    // and writes vanish: after WriteInt stores 1, the read still gives 4.
    auto none = static_cast<ConfigFileId>(11);
    EXPECT_EQ(mgr_->DefaultPath(none), "");
    EXPECT_EQ(mgr_->UserCopyPath(none), "");
    EXPECT_EQ(mgr_->GetInt(none, "P", "K", 4), 4);
    EXPECT_EQ(mgr_->GetString(none, "P", "K", "d"), "d");
    EXPECT_EQ(mgr_->GetKeyNames(none, "P", "a,b"), (std::vector<std::string>{"a", "b"}));
    mgr_->WriteInt(none, "P", "K", 1);
    mgr_->WriteString(none, "P", "K", "v");
    EXPECT_EQ(mgr_->GetInt(none, "P", "K", 4), 4);
}

TEST_F(ConfigureMgrTest, ListsSplitAtTheDelimiters) {
    Default("Setting.ini", "[L]\nS=a,,b,\"c,d\"\nI=1, x,3\n");
    // Empty pieces are dropped and a quoted delimiter does not split, so a,,b,"c,d" gives three
    // items.
    EXPECT_EQ(mgr_->GetStringList(CFG_SETTING, "L", "S", "", ","), (std::vector<std::string>{"a", "b", "c,d"}));
    // A piece that is not a number becomes 0 and keeps its place, so the list is as long as the
    // number of pieces.
    EXPECT_EQ(mgr_->GetIntList(CFG_SETTING, "L", "I", "", ","), (std::vector<int32_t>{1, 0, 3}));
    EXPECT_EQ(mgr_->GetIntList(CFG_SETTING, "L", "Absent", "7,8", ","), (std::vector<int32_t>{7, 8}));
    EXPECT_TRUE(mgr_->IntListContains(CFG_SETTING, "L", "I", "", 3, ","));
    EXPECT_FALSE(mgr_->IntListContains(CFG_SETTING, "L", "I", "", 2, ","));
    // The checks above already cached the list "1, x,3", so the new value 2 is not found.
    mgr_->WriteString(CFG_SETTING, "L", "I", "2");
    EXPECT_FALSE(mgr_->IntListContains(CFG_SETTING, "L", "I", "", 2, ","));  // cached for the run
}

TEST_F(ConfigureMgrTest, KeyNamesMergeBothCopies) {
    Default("Setting.ini", "[Keys]\nB=1\nA=2\n");
    User("Setting.ini", "[Keys]\nB=3\nC=4\n");
    // The result is sorted and free of duplicates: B stands in both files but is listed once, and
    // A comes first although the file has it second.
    EXPECT_EQ(mgr_->GetKeyNames(CFG_SETTING, "Keys", ""), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(mgr_->GetKeyNames(CFG_SETTING, "Keys", "", true), (std::vector<std::string>{"A", "B"}));
    // The fallback list is used when neither copy has the section.
    EXPECT_EQ(mgr_->GetKeyNames(CFG_SETTING, "NoSuch", "x,y"), (std::vector<std::string>{"x", "y"}));
}

TEST_F(ConfigureMgrTest, LongValuesAreReadWhole) {
    // Values well beyond a small fixed buffer must come back uncut, so the full texts are
    // compared.
    std::string v1023(1023, 'a'), v5000(5000, 'b');
    Default("Setting.ini", "[Long]\nA=" + v1023 + "\nB=" + v5000 + "\n");
    EXPECT_EQ(mgr_->GetString(CFG_SETTING, "Long", "A", ""), v1023);
    EXPECT_EQ(mgr_->GetString(CFG_SETTING, "Long", "B", ""), v5000);
}

TEST_F(ConfigureMgrTest, ManyKeysAreListedWhole) {
    std::string text = "[Many]\n";
    // Starting at 1000 keeps every number at four digits, so text order and number order agree and
    // the first and last names are known.
    for (int i = 0; i < 400; ++i) text += "Key" + std::to_string(1000 + i) + "=1\n";
    Default("Setting.ini", text);
    std::vector<std::string> names;
    mgr_->ReadKeyNames(mgr_->DefaultPath(CFG_SETTING), "Many", names);
    // Stops the test on a wrong count, because front and back on an empty vector are undefined.
    ASSERT_EQ(names.size(), 400u);
    EXPECT_EQ(names.front(), "Key1000");
    EXPECT_EQ(names.back(), "Key1399");
}

TEST_F(ConfigureMgrTest, GbkTextPassesUnchanged) {
    Default("usersetting.ini", "[AppTitle]\nTitle=衡舟\n");
    EXPECT_EQ(mgr_->GetString(CFG_USERSETTING, "AppTitle", "Title", ""), "衡舟");
    // Writing a longer text checks the way out to the user copy as well as the way in; both must
    // keep the bytes as they are.
    mgr_->WriteString(CFG_USERSETTING, "AppTitle", "Title", "衡舟期货");
    EXPECT_EQ(mgr_->GetString(CFG_USERSETTING, "AppTitle", "Title", ""), "衡舟期货");
}

TEST(ConfigureMgr, CopyToBufferCutsAndTerminates) {
    char buf[8];
    // The size counts the terminator, so 8 bytes hold seven characters.
    ConfigureMgr::Instance()->CopyToBuffer(buf, sizeof buf, "0123456789");
    EXPECT_STREQ(buf, "0123456");
    ConfigureMgr::Instance()->CopyToBuffer(buf, sizeof buf, "abc");
    EXPECT_STREQ(buf, "abc");
    // A size of 1 leaves room for the terminator alone, so the result is an empty string.
    ConfigureMgr::Instance()->CopyToBuffer(buf, 1, "abc");
    EXPECT_STREQ(buf, "");
}

}  // namespace
