/*
 * Checks how the server list is read and rewritten and how personal keys move from the program's
 * SERVER.INI to the user's copy. Each test writes INI text into a runtime tree, calls the
 * functions, then reads single keys back through the profile calls or searches the raw file. The
 * user folder is a global path, which the fixture points into the tree and restores afterwards.
 * List and speeds are separate steps in both directions: the list has to be read or written first,
 * then the speeds for the same rows.
 */
#include "mainframe/server_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/user_path.h"
#include "net/proxy_password.h"
#include "net/stored_password.h"
#include "testing/harness.h"
#include "win32/profile.h"

namespace {

using vxtest::RuntimeTree;

// Redirects UserPath for one test and reads keys back from either file.
class ServerListTest : public testing::Test {
  protected:
    void SetUp() override {
        // Saved before it is overwritten; TearDown puts it back so that later tests in the same
        // process do not keep a path into this tree.
        snprintf(savedUserPath_, sizeof savedUserPath_, "%s", UserPath);
        snprintf(UserPath, sizeof UserPath, "%s/", tree_.User().c_str());
        // Cleared before and after each test, so that no login password carries over from one test
        // to the next.
        ClearSessionLoginPassword();
    }
    void TearDown() override {
        ClearSessionLoginPassword();
        snprintf(UserPath, sizeof UserPath, "%s", savedUserPath_);
    }
    std::string UserIni() const { return tree_.User() + "/SERVER.INI"; }
    std::string Program(const char* section, const char* key) const {
        char value[256];
        GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, kProgramServerIni);
        return value;
    }
    std::string User(const char* section, const char* key) const {
        char value[256];
        GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, UserIni().c_str());
        return value;
    }

    RuntimeTree tree_;
    char savedUserPath_[260];
};

// Starts with everything in the program's file, including two readable passwords, and follows each
// value to its new place. The second half runs the move again to show that it happens once.
TEST_F(ServerListTest, PersonalKeysMoveOnceAndThePasswordsOnlySealed) {
    tree_.WriteFile("vexa/program/SERVER.INI",
                    "[Server]\nVersion=2\nUserName=bob\nPassword=secret1\nSavePass=1\n"
                    "[ProxyServer]\nVersion=1\nUseProxy=1\nAddress=10.0.0.9\nPort=1080\nCertUser=1\n"
                    "UserName=px\nPassword=proxypw\nDivezEva=0\n");
    MigratePersonalKeys();

    EXPECT_EQ(User("Server", "UserName"), "bob");
    EXPECT_EQ(User("Server", "SavePass"), "1");
    EXPECT_EQ(User("ProxyServer", "Address"), "10.0.0.9");
    EXPECT_EQ(User("ProxyServer", "Port"), "1080");
    // Moved keys stay in the program's file with an empty value; they are not removed.
    for (const char* key : {"UserName", "Password", "SavePass"}) EXPECT_EQ(Program("Server", key), "") << key;
    EXPECT_EQ(Program("ProxyServer", "Password"), "");
    // Neither password is in the clear anywhere; both read back through the one accessor.
    std::string userCopy = tree_.ReadFile("VexaUser/SERVER.INI");
    EXPECT_EQ(userCopy.find("secret1"), std::string::npos);
    EXPECT_EQ(userCopy.find("proxypw"), std::string::npos);
    char password[32];
    ReadLoginPassword(password, sizeof password);
    EXPECT_STREQ(password, "secret1");
    ReadProxyPassword(password, sizeof password);
    EXPECT_STREQ(password, "proxypw");
    struct stat st {};
    ASSERT_EQ(stat(UserIni().c_str(), &st), 0);
    // The mask leaves the permission bits: both the user's copy and vexa.key may be read and
    // written by their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((tree_.User() + "/vexa.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The user changes the name; a second start moves nothing over it.
    WritePrivateProfileStringA("Server", "UserName", "carol", UserIni().c_str());
    std::string before = tree_.ReadFile("VexaUser/SERVER.INI");
    MigratePersonalKeys();
    // Compares the whole file, so a change to any key would show. The program's UserName is empty
    // by now; moving it again would wipe out carol.
    EXPECT_EQ(tree_.ReadFile("VexaUser/SERVER.INI"), before);
}

// With SavePass=0 the password is blanked in the program's file and not carried over, while the
// SavePass choice itself does move.
TEST_F(ServerListTest, ALoginPasswordNotToBeKeptDoesNotMove) {
    tree_.WriteFile("vexa/program/SERVER.INI", "[Server]\nUserName=bob\nPassword=secret1\nSavePass=0\n");
    MigratePersonalKeys();
    EXPECT_EQ(User("Server", "SavePass"), "0");
    EXPECT_EQ(User("Server", "Password"), "");
    EXPECT_EQ(Program("Server", "Password"), "");
}

// A user copy that already has its sections stops the move altogether: mine is not overwritten,
// and the program's own value is not blanked either.
TEST_F(ServerListTest, AnOlderUserCopyIsLeftAlone) {
    tree_.WriteFile("vexa/program/SERVER.INI", "[Server]\nVersion=1\nUserName=new\n");
    tree_.WriteFile("VexaUser/SERVER.INI", "[Server]\nVersion=1\nUserName=mine\n[ProxyServer]\nVersion=1\n");
    MigratePersonalKeys();
    EXPECT_EQ(User("Server", "UserName"), "mine");
    EXPECT_EQ(Program("Server", "UserName"), "new");
}

// Reading stops at the first gap and does not skip it. In the second case entry 3 has a name but
// no address, so the complete entry 4 is never reached and the count is 3. In the third, entry 1
// lacks its name and the count is 1.
TEST_F(ServerListTest, TheListEndsAtTheFirstEntryWithoutAddressOrName) {
    struct Case {
        const char* right;
        int count;
    } cases[] = {
        {"", 0},
        {"svraddr0=a\ncompany0=A\nsvraddr1=b\ncompany1=B\nsvraddr2=c\ncompany2=C\ncompany3=D\nsvraddr4=e\ncompany4=E\n",
         3},
        {"svraddr0=a\ncompany0=A\nsvraddr1=b\n", 1},
    };
    for (const Case& c : cases) {
        tree_.WriteFile("vexa/program/SERVER.INI", std::string("[RIGHT]\n") + c.right);
        SpeedServerRow rows[kMaxServerRows];
        EXPECT_EQ(ReadServerList(rows), c.count) << c.right;
    }
    std::remove((tree_.Program() + "/SERVER.INI").c_str());
    SpeedServerRow rows[kMaxServerRows];
    // A missing file reads as an empty list.
    EXPECT_EQ(ReadServerList(rows), 0);
}

TEST_F(ServerListTest, RowsTakeTheirDefaultsAndStopAtThirtyTwo) {
    std::string right = "[RIGHT]\n";
    for (int i = 0; i < 40; ++i)
        right += "svraddr" + std::to_string(i) + "=10.0.0." + std::to_string(i) + "\ncompany" + std::to_string(i) +
                 "=S" + std::to_string(i) + "\n";
    right += "Network1=2\nsvrport1=70000\nlogin1=10.1.1.1\nloginport1=8001\nGC1=10.2.2.2\nGCPort1=443\n";
    tree_.WriteFile("vexa/program/SERVER.INI", right);
    SpeedServerRow rows[kMaxServerRows];
    // Forty entries are offered and the array holds 32, so the last one read is number 31.
    ASSERT_EQ(ReadServerList(rows), kMaxServerRows);
    EXPECT_EQ(rows[0].network, 1);
    EXPECT_EQ(rows[0].quotePort, 13792);
    EXPECT_EQ(rows[0].loginPort, 0);
    EXPECT_STREQ(rows[31].quoteAddress, "10.0.0.31");
    EXPECT_EQ(rows[1].network, 2);
    // The reader cuts the port to 16 bits instead of refusing it: 70000 becomes 4464.
    EXPECT_EQ(rows[1].quotePort, 70000 & 0xFFFF);
    EXPECT_STREQ(rows[1].loginAddress, "10.1.1.1");
    EXPECT_EQ(rows[1].loginPort, 8001);
    EXPECT_STREQ(rows[1].relayAddress, "10.2.2.2");
    EXPECT_EQ(rows[1].relayPort, 443);
}

TEST_F(ServerListTest, RewritingEmptiesTheSectionAndWritesRowsAndFinishedSpeeds) {
    tree_.WriteFile("vexa/program/SERVER.INI",
                    "[RIGHT]\nsvraddr0=a\ncompany0=A\nsvraddr1=b\ncompany1=B\nsvraddr2=c\ncompany2=C\nSpeed2=40\n"
                    "lastindex=2\n[Option]\nLoginTimeout=3000\n");
    SpeedServerRow rows[kMaxServerRows];
    ASSERT_EQ(ReadServerList(rows), 3);
    ReadServerSpeeds(rows, 3);
    EXPECT_EQ(rows[2].speed, 40);
    rows[0].speed = 120;
    rows[1].speed = -1;  // still being timed
    rows[1].loginPort = 9000;
    // Writing two of the three rows drops the third. This call empties [RIGHT], old speeds
    // included, so the speeds have to be written after it.
    ASSERT_TRUE(WriteServerList(rows, 2));
    WriteServerSpeeds(rows, 2);

    EXPECT_EQ(Program("RIGHT", "lastindex"), "<none>");
    EXPECT_EQ(Program("RIGHT", "svraddr2"), "<none>");
    EXPECT_EQ(Program("RIGHT", "Speed2"), "<none>");
    EXPECT_EQ(Program("RIGHT", "Speed0"), "120");
    // A speed of -1 writes no key at all, so a row still being timed reads as having none.
    EXPECT_EQ(Program("RIGHT", "Speed1"), "<none>");
    EXPECT_EQ(Program("RIGHT", "loginport1"), "9000");
    EXPECT_EQ(Program("RIGHT", "Network0"), "1");
    // Only [RIGHT] is emptied; the other sections of the file stay.
    EXPECT_EQ(Program("Option", "LoginTimeout"), "3000");
    SpeedServerRow again[kMaxServerRows];
    ASSERT_EQ(ReadServerList(again), 2);
    EXPECT_STREQ(again[1].name, "B");
    EXPECT_EQ(again[1].loginPort, 9000);
}

}  // namespace
