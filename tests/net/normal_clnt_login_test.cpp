// The info login over loopback against the simulator: the login body, acceptance with rights, refusal, redirects,
// the "/d" address, and the saved result.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/login_result.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "net/stored_password.h"
#include "testing/harness.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tests/shared/simulator_login.h"
#include "tests/shared/realtime_client.h"
#include "tools/quotesim/account_server.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "win32/layer.h"
#include "win32/process.h"
#include "win32/profile.h"

namespace {

using quotesim::Channel;

// Copies the value's four bytes in the machine's own order. The tests put such a count in front of
// each array of a login reply.
std::string U32Bytes(uint32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// An accepted reply: no redirect, token 77, expiry 20271231, the arrays given after byte 31.
std::string Accepted(uint8_t flags, const std::string& arrays) {
    // Byte 0 stays zero, which tells this reply from Redirect's, where it is 1. The fields at 9
    // and 15 are not aligned for a uint32_t, hence memcpy.
    std::string body(31, '\0');
    uint32_t token = 77, expiry = 20271231;
    memcpy(&body[9], &token, 4);
    memcpy(&body[15], &expiry, 4);
    // Callers pass 0x3 when both a market array and a user rights array follow, and 0 when neither
    // does.
    body[19] = char(flags);
    return body + arrays;
}

// The address must already be in network order, since its bytes are copied as they lie:
// htonl(0x7F000001) puts 7F 00 00 01 into bytes 1 to 4, which is 127.0.0.1.
std::string Redirect(uint32_t networkAddress) {
    std::string body(31, '\0');
    body[0] = 1;
    memcpy(&body[1], &networkAddress, 4);
    return body;
}

// Points the client's settings at a simulator on loopback, so that a test only has to choose the
// replies or the policy and call ConnectAndLogin. The tests judge a login by its return code, the
// requests the simulator recorded and the settings written back.
class InfoLogin : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
        WritePrivateProfileStringA("Server", "Address", "127.0.0.1", ".\\server.ini");
        // The port is known only once the simulator has started, so this has to come after Start.
        // Tests that start it again write the port again.
        WritePrivateProfileStringA("Server", "Port", std::to_string(sim_.Port(Channel::Info)).c_str(), ".\\server.ini");
        // A cached address left from before, so that the accepted login can be seen to empty it.
        WritePrivateProfileStringA("Server", "DirectIP", "10.1.2.3", ".\\server.ini");
        // This prefix goes in front of the user's name in the info login: the body carries
        // hztrader01, while the real-time login uses trader01.
        WritePrivateProfileStringA("UserInfo", "fix", "hz", "..\\cfg\\usersetting.ini");
        vxtest::RememberTestAccount();
    }
    void TearDown() override {
        // The command line and the session password belong to the process, not to the fixture.
        // Left as they are, a "/d" address or a changed password would reach the next test.
        VxSetCommandLine("");
        ClearSessionLoginPassword();
        ESockWnd::DeleteShared();
    }
    // Every login request gets the replies in turn; the last one repeats.
    void Answer(std::vector<std::pair<uint8_t, std::string>> replies) {
        // At least one reply is needed, because the handler takes size() - 1 as the index of the
        // last one.
        replies_ = std::move(replies);
        sim_.OnRequest(Channel::Info, kFrameInfoLogin,
                       [this](quotesim::QuoteSim& sim, Channel channel, int client, const quotesim::Frame&) {
                           // With two replies, requests 0, 1 and 2 get replies 0, 1 and 1. The
                           // counter goes on past the end of the list, so a test can read from it
                           // how many logins were sent.
                           size_t i = answered_ < replies_.size() ? answered_ : replies_.size() - 1;
                           ++answered_;
                           sim.SendReply(channel, replies_[i].first, replies_[i].second, false, client);
                       });
    }
    // A missing key and an empty value both come back as an empty string, so a check against ""
    // accepts either.
    static std::string Setting(const char* key) {
        char value[256];
        GetPrivateProfileStringA("Server", key, "", value, sizeof value, ".\\server.ini");
        return value;
    }

    // Has to stay above userPath_, whose initializer calls tree_.User(): members are built in the
    // order of their declaration.
    vxtest::RuntimeTree tree_;
    quotesim::QuoteSim sim_;
    std::vector<std::pair<uint8_t, std::string>> replies_;
    size_t answered_ = 0;
    nettest::ScopedUserPath userPath_{tree_.User()};  // last: set before the test, restored first
};

}  // namespace

TEST_F(InfoLogin, AcceptedLoginSendsTheBodyAndKeepsTheRightsForTheGuiThread) {
    MarketRight right{1000, 0x5};
    // A count of 1 and one six-byte right (two bytes of market id, four of rights), then a count
    // of 2 and two bytes of user rights.
    std::string arrays = U32Bytes(1) + std::string(reinterpret_cast<const char*>(&right), 6) + U32Bytes(2) + "\x80\x01";
    Answer({{kFrameInfoLogin, Accepted(0x3, arrays)}});
    // Cleared beforehand, so that the zeros checked after the login prove that the login itself
    // left these globals alone, whatever an earlier test put there.
    memset(MarketRightTable, 0, sizeof MarketRightTable);
    memset(UserRightBits, 0, sizeof UserRightBits);
    LoginToken = 0;
    TNormalClnt client;
    ASSERT_EQ(client.ConnectAndLogin(nullptr), 0) << client.ErrorText();

    auto requests = sim_.Requests(Channel::Info);
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    // 16 bytes of name, 12 of password, the byte at 28, one byte not checked here, four of build
    // number and 12 of program name make 46.
    ASSERT_EQ(body.size(), 46u);
    EXPECT_EQ(std::string(body.data(), 16), std::string("hztrader01") + std::string(6, '\0'));
    EXPECT_EQ(std::string(body.data() + 16, 12), std::string("pw123") + std::string(7, '\0'));
    EXPECT_EQ(body[28], 1);
    uint32_t build;
    memcpy(&build, body.data() + 30, 4);
    EXPECT_EQ(build, ProgramBuildNumber());
    // The length is given because a string built from the bare literal would end at the first NUL.
    // Ten letters and two NULs fill the field.
    EXPECT_EQ(std::string(body.data() + 34, 12), std::string("VexaClient\0\0", 12));

    const LoginResult& granted = client.Granted();
    // Copied into locals first: EXPECT_EQ takes its arguments by reference, which the fields of a
    // packed struct do not allow. The unary plus further down serves the same end by making a
    // temporary.
    const uint16_t marketId = granted.marketRights[0].marketId;
    const uint32_t rights = granted.marketRights[0].rights;
    EXPECT_EQ(marketId, 1000);
    EXPECT_EQ(rights, 5u);
    EXPECT_EQ(granted.userRights[0], 0x80);
    EXPECT_EQ(granted.userRights[1], 0x01);
    const uint32_t token = granted.token, expiry = granted.expiryDate;
    EXPECT_EQ(token, 77u);
    EXPECT_EQ(expiry, 20271231u);
    // The login runs on a login thread while the screens read the rights: they change only when applied.
    EXPECT_EQ(+MarketRightTable[0].marketId, 0);
    EXPECT_EQ(UserRightBits[0], 0);
    EXPECT_EQ(LoginToken, 0u);
    // Login and apply are two steps: ConnectAndLogin only fills Granted(), and this call moves the
    // result into the globals that the checks above still found at zero.
    ApplyLoginResult(granted);
    const MarketRight applied = MarketRightTable[0];
    EXPECT_EQ(+applied.marketId, 1000);
    EXPECT_EQ(+applied.rights, 5u);
    EXPECT_EQ(UserRightBits[1], 0x01);
    EXPECT_EQ(LoginToken, 77u);
    EXPECT_EQ(AccountExpiryDate, 20271231u);

    // The word struct is required here, since stat is also the name of the function called on the
    // next line.
    struct stat st {};
    ASSERT_EQ(stat((tree_.Cfg() + "/dsinfo.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1010);
    // The mask drops the file type bits; 0600 lets only the owner read and write the saved result.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A dotted address needs no cache.
    EXPECT_EQ(Setting("DirectIP"), "");
    EXPECT_EQ(Setting("dsAddr"), "127.0.0.1");
    EXPECT_EQ(Setting("dsActual"), "127.0.0.1");
}

TEST_F(InfoLogin, RefusalTextIsBoundedByTheBody) {
    // The length 3 keeps the leading zero bytes, which would otherwise end the string at once. The
    // text starts at byte 3 and has to stop where the body does.
    Answer({{kFrameNotice, std::string("\0\0\0", 3) + "账号已过期"}});  // no terminating NUL
    TNormalClnt client;
    EXPECT_EQ(client.ConnectAndLogin(nullptr), 3);
    EXPECT_STREQ(client.ErrorText(), "账号已过期");
    EXPECT_EQ(client.GetSocket(), INVALID_SOCKET);
}

// Answer repeats its single reply, so each attempt is redirected again. The first login and three
// followed redirects make four requests; the redirect in the fourth reply is not followed, and the
// login ends with code 2 and no socket.
TEST_F(InfoLogin, FourthRedirectEndsTheLogin) {
    Answer({{kFrameInfoLogin, Redirect(htonl(0x7F000001))}});
    TNormalClnt client;
    EXPECT_EQ(client.ConnectAndLogin(nullptr), 2);
    EXPECT_EQ(answered_, 4u);
    EXPECT_EQ(client.GetSocket(), INVALID_SOCKET);
}

TEST_F(InfoLogin, RedirectedLoginSucceedsAtTheTarget) {
    Answer({{kFrameInfoLogin, Redirect(htonl(0x7F000001))}, {kFrameInfoLogin, Accepted(0, "")}});
    TNormalClnt client;
    EXPECT_EQ(client.ConnectAndLogin(nullptr), 0);
    // The redirect names the same address, yet the client opens a new connection for it: one for
    // the redirect, one for the accepted login.
    EXPECT_EQ(sim_.AcceptedClients(Channel::Info), 2);
}

TEST_F(InfoLogin, CommandLineAddressReplacesTheServerUnlessZero) {
    Answer({{kFrameInfoLogin, Accepted(0, "")}});
    WritePrivateProfileStringA("Server", "Address", "127.0.0.2", ".\\server.ini");  // nothing listens there
    VxSetCommandLine("vexan /d 127.0.0.1");
    TNormalClnt moved;
    // With nothing listening at the configured address, success can only come from the address
    // after "/d".
    EXPECT_EQ(moved.ConnectAndLogin(nullptr), 0);

    // Put back because the part above left an address where nobody answers; "/d 0" must leave this
    // setting in force.
    WritePrivateProfileStringA("Server", "Address", "127.0.0.1", ".\\server.ini");
    VxSetCommandLine("vexan /d 0");
    TNormalClnt kept;
    EXPECT_EQ(kept.ConnectAndLogin(nullptr), 0);
}

TEST(LoginArrays, ExcessElementsAreSkippedAndShortArraysRefused) {
    // 120 rights of six bytes are 720 bytes, but the result keeps only 96. The filler 0x01 gives
    // the id 0x0101 in either byte order.
    std::string markets = U32Bytes(120) + std::string(720, '\x01');
    std::string body = Accepted(0x3, markets + U32Bytes(1) + "\x42");
    LoginResult result{};
    ASSERT_TRUE(ParseLoginArrays(result, body.data(), int(body.size())));
    const uint16_t lastKept = result.marketRights[95].marketId;
    EXPECT_EQ(lastKept, 0x0101);
    // A parser that stepped over only the 96 kept rights (4 + 576 bytes) would take filler for the
    // next count and find 0x01 here, not 0x42.
    EXPECT_EQ(result.userRights[0], 0x42);  // read 4 + 720 bytes after the market rights began

    LoginResult none{};
    std::string plain = Accepted(0, "");
    ASSERT_TRUE(ParseLoginArrays(none, plain.data(), int(plain.size())));
    const uint16_t noMarket = none.marketRights[0].marketId;
    EXPECT_EQ(noMarket, 0);

    // A count that runs past the body takes only the elements present, and nothing after them is read.
    std::string cut = Accepted(0x3, U32Bytes(1000) + std::string(12, '\x02'));
    // The count says 1000, but 12 bytes hold just two rights: entries 0 and 1 are filled, entry 2
    // keeps the zero it was initialized with.
    LoginResult partial{};
    EXPECT_TRUE(ParseLoginArrays(partial, cut.data(), int(cut.size())));
    const uint16_t second = partial.marketRights[1].marketId, third = partial.marketRights[2].marketId;
    EXPECT_EQ(second, 0x0202);
    EXPECT_EQ(third, 0);
    EXPECT_EQ(partial.userRights[0], 0);
    // A length of 20 ends within the 31 fixed bytes, so the reply is refused instead of being read
    // in part.
    EXPECT_FALSE(ParseLoginArrays(partial, cut.data(), 20));
}

TEST_F(InfoLogin, SimulatorGrantsEveryMarketOfTheSyntheticMarket) {
    // No Answer is set here, so the simulator's own login reply is under test. The rights must
    // come in the order of its market list, up to the 96 entries the result holds.
    TNormalClnt client;
    ASSERT_EQ(client.ConnectAndLogin(nullptr), 0) << client.ErrorText();
    const auto& markets = sim_.Market().Markets();
    ASSERT_FALSE(markets.empty());
    for (size_t i = 0; i < markets.size() && i < 96; ++i) {
        const uint16_t id = client.Granted().marketRights[i].marketId;
        EXPECT_EQ(id, markets[i].id);
    }
    EXPECT_EQ(client.Granted().userRights[15], 0xFF);
    EXPECT_NE(+client.Granted().token, 0u);
}

TEST_F(InfoLogin, LoadedAccountLibraryLogsInWithItsOwnAccount) {
    // The library is copied under its .so name and loaded below by its .dll name. Library and
    // settings must both be in place before the client logs in.
    std::filesystem::copy_file(VX_ACCTBRIDGE_LIBRARY, tree_.Program() + "/acctbridge.so");
    WritePrivateProfileStringA("UserInfo", "BridgeUser", "hvtlomek%^27_zr", "..\\cfg\\usersetting.ini");
    WritePrivateProfileStringA("UserInfo", "BridgePassword", "pxf361mwq58", "..\\cfg\\usersetting.ini");
    HMODULE library = LoadLibraryA(".\\acctbridge.dll");
    ASSERT_NE(library, nullptr);
    TNormalClnt client;
    EXPECT_EQ(client.ConnectAndLogin(nullptr), 0) << client.ErrorText();
    FreeLibrary(library);
    auto requests = sim_.Requests(Channel::Info);
    ASSERT_EQ(requests.size(), 1u);
    // The account name has 15 characters and the password 11, which leaves each field exactly one
    // closing NUL. The site's prefix is not put in front of this name.
    EXPECT_EQ(std::string(requests[0].body.data(), 16), std::string("hvtlomek%^27_zr\0", 16));
    EXPECT_EQ(std::string(requests[0].body.data() + 16, 12), std::string("pxf361mwq58\0", 12));
}

// The real-time login carries the name the user typed. The info login's token serves that account alone, whether
// the info login sent the typed name behind the site's prefix or the account library logged in under its own
// account for the user it verified.
TEST_F(InfoLogin, RealtimeTokenServesOnlyTheAccountTheTerminalLoggedInAs) {
    quotesim::AccountServer accounts;
    accounts.AddAccount("trader01", "pw123");
    accounts.AddAccount("trader02", "pw456");
    ASSERT_TRUE(accounts.Start());
    sim_.Stop();
    quotesim::Options options;
    // Matches the prefix in the client's settings, so the simulator can trace hztrader01 back to
    // trader01. The account server given as library tells it whom the account library verified.
    options.login.sitePrefix = "hz";
    options.login.libraryAccount = "hvtlomek%^27_zr";
    options.library = &accounts;
    ASSERT_TRUE(sim_.Start(options));
    WritePrivateProfileStringA("Server", "Port", std::to_string(sim_.Port(Channel::Info)).c_str(), ".\\server.ini");
    quotesim::RealtimeFeed feed(sim_.Market(), quotesim::FeedOptions{});
    feed.Serve(sim_);
    // True when the server sends a frame after the login, false when none comes. The checks inside
    // are EXPECT, since an ASSERT cannot be used in a lambda that returns a value.
    auto served = [&](uint32_t token, const char* user) {
        vxtest::RealtimeClient terminal(sim_.Port(Channel::Realtime));
        EXPECT_TRUE(terminal.Connected());
        terminal.Login(token, user);
        quotesim::FrameFields f;
        std::string greeting;
        return terminal.Next(f, greeting);
    };

    TNormalClnt typed;
    ASSERT_EQ(typed.ConnectAndLogin(nullptr), 0) << typed.ErrorText();
    EXPECT_TRUE(served(typed.Granted().token, "trader01"));
    // Another valid account, the name as the info login sent it, a name that shares only its
    // ending with the right one, and no name.
    for (const char* other : {"trader02", "hztrader01", "rader01", ""})
        EXPECT_FALSE(served(typed.Granted().token, other)) << other;

    std::filesystem::copy_file(VX_ACCTBRIDGE_LIBRARY, tree_.Program() + "/acctbridge.so");
    WritePrivateProfileStringA("UserInfo", "BridgeUser", "hvtlomek%^27_zr", "..\\cfg\\usersetting.ini");
    WritePrivateProfileStringA("UserInfo", "BridgePassword", "pxf361mwq58", "..\\cfg\\usersetting.ini");
    HMODULE library = LoadLibraryA(".\\acctbridge.dll");
    ASSERT_NE(library, nullptr);
    using Verify = int (*)(char*, const char*, const char*, const char*, int, int);
    auto verify = reinterpret_cast<Verify>(GetProcAddress(library, "BIVerifyAccount"));
    ASSERT_NE(verify, nullptr);
    char text[512];
    // This has to precede the login: the info login goes out under the library's own account, so
    // the user verified here is the only link between the token and trader02.
    ASSERT_EQ(verify(text, "trader02", "pw456", "127.0.0.1", accounts.Port(), 0), 0) << text;
    TNormalClnt bridged;
    EXPECT_EQ(bridged.ConnectAndLogin(nullptr), 0) << bridged.ErrorText();
    // A later check of another user leaves the token with the user it was issued for.
    ASSERT_EQ(verify(text, "trader01", "pw123", "127.0.0.1", accounts.Port(), 0), 0) << text;
    // The verify pointer is good only while the library is loaded, so both checks come before
    // this. The real-time logins below do without it.
    FreeLibrary(library);
    EXPECT_TRUE(served(bridged.Granted().token, "trader02"));
    for (const char* other : {"trader01", "hvtlomek%^27_zr"})
        EXPECT_FALSE(served(bridged.Granted().token, other)) << other;
    // The simulator is a fixture member and outlives this test's locals. It is stopped first,
    // because it still refers to the feed and the account server.
    sim_.Stop();
    feed.Stop();
    accounts.Stop();
}

TEST_F(InfoLogin, HostNameThatFailsFallsBackToTheCachedAddress) {
    struct Case {
        const char* what;
        bool resolves;
        bool fellBack;
    };
    for (auto c : std::vector<Case>{{"unresolvable name", false, true}, {"resolvable name", true, false}}) {
        WritePrivateProfileStringA("Server", "Address", "quotes.vexa.test", ".\\server.ini");
        WritePrivateProfileStringA("Server", "DirectIP", c.resolves ? "10.1.2.3" : "127.0.0.1", ".\\server.ini");
        std::map<std::string, std::string> hosts;
        if (c.resolves) hosts["quotes.vexa.test"] = "127.0.0.1";
        vxtest::ScopedResolver resolver(hosts);
        vxtest::PostBox progress;
        TNormalClnt client;
        EXPECT_EQ(client.ConnectAndLogin(progress.Handle()), 0) << c.what << ": " << client.ErrorText();
        bool fallbackPosted = false;
        // Only a progress message with wParam 1 counts as the fallback; the others posted during
        // the login are ignored.
        for (const MSG& m : progress.Take())
            fallbackPosted |= m.message == WM_LOGIN_PROGRESS_ARM_TIMEOUT && m.wParam == 1;
        EXPECT_EQ(fallbackPosted, c.fellBack) << c.what;
        // Either way the dotted address is what the next start can fall back to.
        EXPECT_EQ(Setting("DirectIP"), "127.0.0.1") << c.what;
        EXPECT_EQ(Setting("dsAddr"), "127.0.0.1") << c.what;
    }
}

TEST_F(InfoLogin, SimulatorLoginPolicyRefusesRedirectsAndGrantsChosenMarkets) {
    auto restart = [&](const quotesim::LoginPolicy& policy) {
        quotesim::Options options;
        options.login = policy;
        // An ASSERT leaves only the lambda, so after a failed start the test itself would carry
        // on.
        ASSERT_TRUE(sim_.Start(options));
        WritePrivateProfileStringA("Server", "Port", std::to_string(sim_.Port(Channel::Info)).c_str(), ".\\server.ini");
    };
    quotesim::LoginPolicy refusing;
    refusing.refusal = "账号已停用";
    restart(refusing);
    TNormalClnt refused;
    EXPECT_EQ(refused.ConnectAndLogin(nullptr), 3);
    EXPECT_STREQ(refused.ErrorText(), "账号已停用");

    quotesim::LoginPolicy redirecting;
    redirecting.redirects = 2;
    redirecting.markets = {2100, 2300};
    restart(redirecting);
    TNormalClnt client;
    ASSERT_EQ(client.ConnectAndLogin(nullptr), 0) << client.ErrorText();
    // Two redirects and the final login make three connections. The refused login before the
    // restart is not among them, so the count begins anew with Start.
    EXPECT_EQ(sim_.AcceptedClients(Channel::Info), 3);
    const MarketRight* granted = client.Granted().marketRights;
    const uint16_t first = granted[0].marketId, second = granted[1].marketId, third = granted[2].marketId;
    EXPECT_EQ(first, 2100);
    EXPECT_EQ(second, 2300);
    EXPECT_EQ(third, 0);

    // With accounts, only a known name with its password logs in; others get the server's refusal.
    struct Case {
        const char* password;
        std::map<std::string, std::string> accounts;
        int code;
    };
    // The client sends hztrader01 each time. The second case has the wrong password, the third the
    // right password under another name.
    for (const Case& c : std::vector<Case>{{"pw123", {{"hztrader01", "pw123"}}, 0},
                                           {"pw124", {{"hztrader01", "pw123"}}, 3},
                                           {"pw123", {{"hztrader02", "pw123"}}, 3}}) {
        quotesim::LoginPolicy checking;
        checking.accounts = c.accounts;
        restart(checking);
        // Replaces the password the next login sends; TearDown clears it again.
        StoreLoginPassword(c.password, false);
        TNormalClnt login;
        EXPECT_EQ(login.ConnectAndLogin(nullptr), c.code) << c.password << " " << c.accounts.begin()->first;
        if (c.code == 3) {
            // The text is the same for a wrong password and an unknown name, so it does not tell
            // which of the two failed.
            EXPECT_STREQ(login.ErrorText(), quotesim::kAccountRefusal);
        }
    }
}
