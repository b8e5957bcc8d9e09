// The simulator as a server that grants rights: what its login policy grants an account is what the terminal
// holds after logging in, and a withheld right turns off the feature it guards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/login_result.h"
#include "core/user_path.h"
#include "formula/index_store.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "net/stored_password.h"
#include "testing/harness.h"
#include "tests/shared/scoped_user_path.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/process.h"
#include "win32/profile.h"

namespace {

using quotesim::Channel;

// The account as the login sends its name: the company prefix, then the user name.
constexpr const char* kAccount = "hztrader01";

class SimulatedRights : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        WritePrivateProfileStringA("Server", "Address", "127.0.0.1", ".\\server.ini");
        char userIni[260];
        UserServerIniPath(userIni, sizeof userIni);
        WritePrivateProfileStringA("Server", "UserName", "trader01", userIni);
        WritePrivateProfileStringA("UserInfo", "fix", "hz", "..\\cfg\\usersetting.ini");
        StoreLoginPassword("pw123", false);
    }
    void TearDown() override {
        ClearSessionLoginPassword();
        ESockWnd::DeleteShared();
        memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
    }
    // Logs in at a simulator that answers with the policy; the login's result code.
    int LogIn(const quotesim::LoginPolicy& policy) {
        quotesim::Options options;
        options.login = policy;
        if (!sim_.Start(options)) return -1;
        WritePrivateProfileStringA("Server", "Port", std::to_string(sim_.Port(Channel::Info)).c_str(), ".\\server.ini");
        TNormalClnt client;
        const int code = client.ConnectAndLogin(nullptr);
        // As the GUI thread does with what the login thread hands it.
        if (code == 0) ApplyLoginResult(client.Granted());
        sim_.Stop();
        return code;
    }
    LoginResult Saved() const {
        LoginResult saved{};
        const std::string bytes = tree_.ReadFile("vexa/cfg/dsinfo.dat");
        if (bytes.size() == sizeof saved) memcpy(&saved, bytes.data(), sizeof saved);
        return saved;
    }

    vxtest::RuntimeTree tree_;
    quotesim::QuoteSim sim_;
    nettest::ScopedUserPath userPath_{tree_.User()};
};

TEST_F(SimulatedRights, EveryRightUnlessThePolicySaysOtherwise) {
    ASSERT_EQ(LogIn({}), 0);
    for (int byte = 0; byte < 100; ++byte) ASSERT_TRUE(FeatureRightGranted(byte, 0xFF)) << byte;
    EXPECT_FALSE(IndexRightWithheld("JZBD"));
}

TEST_F(SimulatedRights, AWithheldRightIsMissingAfterTheLoginAndHidesItsIndicators) {
    quotesim::LoginPolicy policy;
    policy.WithholdRight(kAccount, 20);
    policy.WithholdRight("hzsomeoneelse", 1);
    ASSERT_EQ(LogIn(policy), 0);
    EXPECT_FALSE(FeatureRightGranted(2, 0x08));
    EXPECT_TRUE(FeatureRightGranted(2, 0xF7)) << "only right 20 is withheld";
    EXPECT_TRUE(FeatureRightGranted(0, 0x01)) << "another account's grant is not this one's";
    for (const char* name : {"JZBD", "jzgz", "JZSP"}) EXPECT_TRUE(IndexRightWithheld(name)) << name;
    EXPECT_FALSE(IndexRightWithheld("MACD"));

    // Granted again by the next login's policy, the indicators come back.
    policy.GrantRight(kAccount, 20);
    ASSERT_EQ(LogIn(policy), 0);
    EXPECT_FALSE(IndexRightWithheld("JZBD"));
}

TEST_F(SimulatedRights, ASingleGrantAndTheValueArraysReachTheSavedLogin) {
    quotesim::LoginPolicy policy;
    quotesim::AccountGrant& grant = policy.grants[kAccount];
    grant.featureRights.fill(0);
    grant.values32[0] = 7;
    grant.values32[49] = 0xA5A5A5A5u;
    grant.values16[49] = 0x1234;
    policy.GrantRight(kAccount, 800);
    ASSERT_EQ(LogIn(policy), 0);
    EXPECT_TRUE(FeatureRightGranted(99, 0x80));
    EXPECT_FALSE(FeatureRightGranted(2, 0x08));
    EXPECT_TRUE(IndexRightWithheld("JZBD"));
    const LoginResult saved = Saved();
    EXPECT_EQ(saved.values32[0], 7u);
    EXPECT_EQ(saved.values32[49], 0xA5A5A5A5u);
    EXPECT_EQ(saved.values16[49], 0x1234);
    EXPECT_EQ(saved.featureRights[99], 0x80);
}

}  // namespace
