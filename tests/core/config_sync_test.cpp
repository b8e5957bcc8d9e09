// Start-up synchronisation of the user copies with the shipped defaults.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/config_manager.h"
#include "core/user_path.h"
#include "testing/harness.h"

namespace {

class ConfigSync : public testing::Test {
  protected:
    void SetUp() override {
        strcpy(saved_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
    }
    void TearDown() override { strcpy(UserPath, saved_); }
    // A rewrite within one clock tick can keep size and time; a distinct time makes every rewrite a new file to
    // the profile cache, as it is to an uncached reader.
    void Write(const std::string& relative, const std::string& text) {
        tree_.WriteFile(relative, text);
        static int64_t stamp = 1000000000;
        struct timespec times[2] = {{++stamp, 0}, {stamp, 0}};
        utimensat(AT_FDCWD, (tree_.Root() + "/" + relative).c_str(), times, 0);
    }
    std::string Read(const std::string& relative) { return tree_.ReadFile(relative); }
    bool Has(const std::string& relative, const std::string& piece) {
        return Read(relative).find(piece) != std::string::npos;
    }
    void Start() {
        mgr_->EnsureFolders();
        mgr_->SyncUserFiles();
    }
    ConfigureMgr* mgr_ = ConfigureMgr::Instance();
    vxtest::RuntimeTree tree_;

  private:
    char saved_[260];
};

TEST_F(ConfigSync, ChangedDefaultDropsTheUsersValueAndRefreshesTheBackup) {
    Write("vexa/cfg/backup/Trading.ini", "[Option]\nA=1\nB=5\nC=7\n");
    Write("vexa/cfg/Trading.ini", "[Option]\nA=2\nB=5\nC=7\n");
    Write("VexaUser/Trading.ini", "[Option]\nA=3\nB=5\nC=8\nMine=9\n");
    Start();
    EXPECT_FALSE(Has("VexaUser/Trading.ini", "A="));     // the default changed: the new default takes effect
    EXPECT_FALSE(Has("VexaUser/Trading.ini", "B="));     // equal to an unchanged default: redundant
    EXPECT_TRUE(Has("VexaUser/Trading.ini", "C=8"));     // the user's own choice stays
    EXPECT_TRUE(Has("VexaUser/Trading.ini", "Mine=9"));  // only in the user copy: untouched
    EXPECT_EQ(mgr_->GetInt(CFG_TRADING, "Option", "A", 0), 2);
    EXPECT_EQ(Read("vexa/cfg/backup/Trading.ini"), Read("vexa/cfg/Trading.ini"));
    EXPECT_FALSE(tree_.Exists("vexa/cfg/backup/Trading.ini.tmp"));
    // Settings may hold passwords and keys: the backup copy is the user's alone.
    struct stat backup {};
    ASSERT_EQ(stat((tree_.Cfg() + "/backup/Trading.ini").c_str(), &backup), 0);
    EXPECT_EQ(backup.st_mode & 0777, 0600u);
}

TEST_F(ConfigSync, DecisionTableForOneKey) {
    struct Case {
        const char* backup;
        const char* shipped;
        const char* user;
        bool kept;
    };
    for (auto c : {Case{"X=a", "X=A", "X=u", false},  // a change of case is a change
                   Case{"", "X=n", "X=u", false},     // a key added by an update that the user already held
                   Case{"X=a", "X=", "X=u", false},   // a default that became empty
                   Case{"X=a", "X=a", "X=a", false},  // equal to the unchanged default
                   Case{"X=a", "X=a", "X=", true},    // empty user value, default unchanged and not empty
                   Case{"X=a", "X=a", "X=b", true}}) {
        Write("vexa/cfg/backup/Trading.ini", std::string("[S]\n") + c.backup + "\n");
        Write("vexa/cfg/Trading.ini", std::string("[S]\n") + c.shipped + "\n");
        Write("VexaUser/Trading.ini", std::string("[S]\n") + c.user + "\n");
        Start();
        EXPECT_EQ(Has("VexaUser/Trading.ini", "X="), c.kept) << c.backup << " " << c.shipped << " " << c.user;
    }
}

TEST_F(ConfigSync, RemovedDefaultKeepsTheUsersKey) {
    Write("vexa/cfg/backup/Trading.ini", "[S]\nOld=1\nX=1\n");
    Write("vexa/cfg/Trading.ini", "[S]\nX=1\n");
    Write("VexaUser/Trading.ini", "[S]\nOld=4\n");
    Start();
    EXPECT_TRUE(Has("VexaUser/Trading.ini", "Old=4"));
    EXPECT_EQ(mgr_->GetInt(CFG_TRADING, "S", "Old", 0), 4);
}

TEST_F(ConfigSync, MissingBackupIsCreatedAndFilesOfSeveralIdsAreCleanedAtOnce) {
    Write("vexa/cfg/Setting.ini", "[P]\nK=1\n");
    Write("VexaUser/Setting.ini", "[P]\nK=1\n");
    Write("vexa/cfg/Trading.ini", "[P]\nK=1\n");
    Write("VexaUser/Trading.ini", "[P]\nK=1\n");
    std::filesystem::remove_all(tree_.Cfg() + "/backup");
    Start();
    EXPECT_EQ(Read("vexa/cfg/backup/Setting.ini"), Read("vexa/cfg/Setting.ini"));
    EXPECT_EQ(Read("vexa/cfg/backup/Trading.ini"), Read("vexa/cfg/Trading.ini"));
    // Setting.ini's second id finds the backup made by its first; Trading.ini has one id and waits a start.
    EXPECT_FALSE(Has("VexaUser/Setting.ini", "K="));
    EXPECT_TRUE(Has("VexaUser/Trading.ini", "K=1"));
    Start();
    EXPECT_FALSE(Has("VexaUser/Trading.ini", "K="));
}

TEST_F(ConfigSync, MissingDefaultOrUserCopyChangesNothing) {
    Write("vexa/cfg/backup/Trading.ini", "[S]\nX=1\n");
    Write("vexa/cfg/Setting.ini", "[S]\nX=1\n");
    Write("vexa/cfg/backup/Setting.ini", "[S]\nX=2\n");
    Start();
    EXPECT_EQ(Read("vexa/cfg/backup/Trading.ini"), "[S]\nX=1\n");
    EXPECT_FALSE(tree_.Exists("VexaUser/Setting.ini"));
    EXPECT_FALSE(tree_.Exists("VexaUser/Trading.ini"));
    EXPECT_EQ(Read("vexa/cfg/backup/Setting.ini"), Read("vexa/cfg/Setting.ini"));
}

TEST_F(ConfigSync, ReadOnlyBackupRepeatsTheRemovalEachStart) {
    Write("vexa/cfg/backup/Trading.ini", "[S]\nX=1\n");
    Write("vexa/cfg/Trading.ini", "[S]\nX=2\n");
    Write("VexaUser/Trading.ini", "[S]\nX=3\n");
    std::string backup = tree_.Cfg() + "/backup/Trading.ini";
    chmod(backup.c_str(), 0444);
    Start();
    EXPECT_FALSE(Has("VexaUser/Trading.ini", "X="));
    EXPECT_EQ(Read("vexa/cfg/backup/Trading.ini"), "[S]\nX=1\n");
    mgr_->WriteInt(CFG_TRADING, "S", "X", 3);
    Start();
    EXPECT_FALSE(Has("VexaUser/Trading.ini", "X="));
    chmod(backup.c_str(), 0644);
}

TEST_F(ConfigSync, EnsureFoldersCreatesEveryLevel) {
    std::filesystem::remove_all(tree_.Cfg());
    std::filesystem::remove_all(tree_.User());
    strcpy(UserPath, "..\\..\\VexaUser\\Deep\\");
    EXPECT_TRUE(mgr_->EnsureFolders());
    EXPECT_TRUE(tree_.Exists("vexa/cfg/backup"));
    EXPECT_TRUE(tree_.Exists("VexaUser/Deep"));
}

}  // namespace
