/*
 * Checks that the login and proxy passwords are kept sealed in SERVER.INI and can be read back
 * through the net calls. Each test gets a fresh RuntimeTree, whose user directory holds SERVER.INI
 * and the key file vexa.key. Stored() gives the raw text of the file and Proxy() the opened
 * password, so a test can compare the two sides. Tests then damage the text, the key's mode or the
 * key's length and check what is refused and what is kept.
 */
#include "net/stored_password.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/user_path.h"
#include "net/proxy_password.h"
#include "testing/harness.h"
#include "tests/shared/scoped_user_path.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

using vxtest::RuntimeTree;

class StoredPasswordTest : public testing::Test {
  protected:
    // The session password is process-wide state outside the fixture, so it is cleared on both
    // sides of a test.
    void SetUp() override { ClearSessionLoginPassword(); }
    void TearDown() override { ClearSessionLoginPassword(); }
    std::string Ini() const { return tree_.User() + "/SERVER.INI"; }
    // A missing key and an empty value both come back as the empty default.
    std::string Stored(const char* section) const {
        char value[1024];
        GetPrivateProfileStringA(section, "Password", "", value, sizeof value, Ini().c_str());
        return value;
    }
    std::string Proxy() const {
        char out[32];
        ReadProxyPassword(out, sizeof out);
        return out;
    }

    // Must come before userPath_, whose initializer calls User() on it.
    RuntimeTree tree_;
    nettest::ScopedUserPath userPath_{tree_.User()};  // last: set before the test, restored first
};

TEST_F(StoredPasswordTest, APlaintextValueIsReadOnceAndRewrittenSealed) {
    tree_.WriteFile("VexaUser/SERVER.INI", "[ProxyServer]\nPassword=old plain\n");
    EXPECT_EQ(Proxy(), "old plain");
    EXPECT_EQ(Stored("ProxyServer").rfind("VX1:", 0), 0u);
    EXPECT_EQ(tree_.ReadFile("VexaUser/SERVER.INI").find("old plain"), std::string::npos);
    // This read starts from the sealed form, so it proves that the rewrite lost nothing.
    EXPECT_EQ(Proxy(), "old plain");
    struct stat st {};
    ASSERT_EQ(stat(Ini().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StoredPasswordTest, TheSessionPasswordServesWhenItIsNotRemembered) {
    ASSERT_TRUE(StoreLoginPassword("pw-now", false));
    EXPECT_EQ(Stored("Server"), "");
    char out[16];
    ReadLoginPassword(out, sizeof out);
    EXPECT_STREQ(out, "pw-now");
    ClearSessionLoginPassword();
    ReadLoginPassword(out, sizeof out);
    EXPECT_STREQ(out, "");

    ASSERT_TRUE(StoreLoginPassword("pw-kept", true));
    // With the session copy gone, the next read can be served from the file alone.
    ClearSessionLoginPassword();
    ReadLoginPassword(out, sizeof out);
    EXPECT_STREQ(out, "pw-kept");
    EXPECT_EQ(tree_.ReadFile("VexaUser/SERVER.INI").find("pw-kept"), std::string::npos);
}

TEST_F(StoredPasswordTest, ASealedValueOpensOnlyUnderTheUsersPrivateKey) {
    ASSERT_TRUE(WriteProxyPassword("secret"));
    std::string sealed = Stored("ProxyServer");
    std::string key = tree_.User() + "/vexa.key";

    // Altered text: refused, nothing crashes, the stored value stays for the user to replace.
    std::string altered = sealed;
    // A becomes B and any other character becomes A, so the altered text always differs from the
    // sealed one.
    altered[altered.size() - 2] = altered[altered.size() - 2] == 'A' ? 'B' : 'A';
    WritePrivateProfileStringA("ProxyServer", "Password", altered.c_str(), Ini().c_str());
    EXPECT_EQ(Proxy(), "");
    EXPECT_EQ(Stored("ProxyServer"), altered);

    // A key others may read is no key.
    WritePrivateProfileStringA("ProxyServer", "Password", sealed.c_str(), Ini().c_str());
    ASSERT_EQ(chmod(key.c_str(), 0644), 0);
    EXPECT_EQ(Proxy(), "");
    // Writing needs the key too; the failed write leaves the old value, which opens again once the
    // mode is 0600.
    EXPECT_FALSE(WriteProxyPassword("other"));
    ASSERT_EQ(chmod(key.c_str(), 0600), 0);
    EXPECT_EQ(Proxy(), "secret");
}

TEST_F(StoredPasswordTest, AKeyFileCutShortIsMovedAsideRenewedAndTheUserToldOnce) {
    for (const std::string& damaged : {std::string(), std::string(16, 'k')}) {
        ASSERT_TRUE(WriteProxyPassword("before"));
        tree_.WriteFile("VexaUser/vexa.key", damaged);
        // The mode is set right so that the length is the one thing wrong with the key.
        chmod((tree_.User() + "/vexa.key").c_str(), 0600);
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        // The value sealed under the lost key cannot be read; the user enters it again and it is kept.
        EXPECT_EQ(Proxy(), "");
        EXPECT_TRUE(WriteProxyPassword("again"));
        EXPECT_EQ(Proxy(), "again");
        ASSERT_EQ(boxes.Count(), 1u) << damaged.size();
        EXPECT_NE(boxes.Asked()[0].textGbk.find("重新输入"), std::string::npos);
        // Both passes share one tree, so the second pass's 16 bytes must replace the empty
        // vexa.old of the first.
        EXPECT_EQ(tree_.ReadFile("VexaUser/vexa.old"), damaged);
        struct stat st {};
        ASSERT_EQ(stat((tree_.User() + "/vexa.key").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 32);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

}  // namespace
