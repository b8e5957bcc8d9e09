// The server dialogs without their forms: the server form's check, the list edits, the proxy rules, what OK and
// cancel store, and the timing of the servers against the simulator (one served, one too slow, one closed port).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/user_path.h"
#include "core/window_messages.h"
#include "mainframe/quote_network.h"
#include "mainframe/server_list.h"
#include "mainframe/server_speed_test.h"
#include "net/esock_wnd.h"
#include "net/proxy_password.h"
#include "net/speed_test.h"
#include "testing/harness.h"
#include "tests/mainframe/server_tree_fixture.h"
#include "tests/shared/proxy_peers.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

using quotesim::Channel;

// Where the test window hands the threads' results, as the dialogs' window procedures do.
std::function<void(int, int)> gResultSink;

// Takes the milliseconds from wParam and the row number from lParam and hands them to the sink the
// current test has set. The cast through intptr_t keeps a negative time negative. With no sink set
// the result is dropped, and every message goes on to DefWindowProcA either way.
LRESULT CALLBACK ResultWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_SPEED_RESULT && gResultSink) gResultSink(static_cast<int>(static_cast<intptr_t>(w)), int(l));
    return DefWindowProcA(hwnd, msg, w, l);
}

// Adds to the tree fixture a window the timing threads can post to and a writer for the program's
// server list. Tests that time servers pass window_ to the model and point gResultSink at its
// OnResult.
class ServerDialogs : public ServerTreeTest {
  protected:
    void SetUp() override {
        ServerTreeTest::SetUp();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ResultWindowProc;
        wc.lpszClassName = "VxSpeedResultWindow";
        // The result is not checked: TearDown leaves the class registered, so from the second test
        // on the name is already taken.
        RegisterClassExA(&wc);
        window_ = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // Cleared before the window goes, because the sink holds a reference to a model that was a
        // local of the finished test body. A result dispatched after that would call into a
        // destroyed object.
        gResultSink = nullptr;
        DestroyWindow(window_);
        ServerTreeTest::TearDown();
    }

    // One row of the list to write. An empty login or relay still writes its key, with nothing
    // after the equals sign.
    struct Server {
        std::string name;
        uint16_t port;
        std::string login = "";
        std::string relay = "";
    };
    void WriteServers(const std::vector<Server>& servers, const std::string& extra = "") {
        std::string ini = "[RIGHT]\n";
        for (size_t i = 0; i < servers.size(); ++i) {
            const std::string n = std::to_string(i);
            ini += "svraddr" + n + "=127.0.0.1\ncompany" + n + "=" + servers[i].name + "\nsvrport" + n + "=" +
                   std::to_string(servers[i].port) + "\nlogin" + n + "=" + servers[i].login + "\nloginport" + n +
                   "=7000\nGC" + n + "=" + servers[i].relay + "\n";
        }
        // One file for the list and the test's settings, which the readers spell differently.
        tree_.WriteFile("vexa/program/SERVER.INI", ini + extra + "\n[SpeedTest]\nTestInterval=0\nSpeedTestCount=2\n");
    }
    template <class Model>
    static std::vector<std::string> Names(const Model& m) {
        std::vector<std::string> names;
        for (int i = 0; i < m.Count(); ++i) names.push_back(m.Row(i).name);
        return names;
    }

    HWND window_ = nullptr;
};

// The checks run in the order name, address, port, and the first failure decides the message: with
// all three empty the name is reported.
TEST(ServerEntryCheck, NameAddressAndPort) {
    struct Case {
        const char* name;
        const char* address;
        const char* port;
        const char* message;  // null: accepted
    };
    // The port cases sit where a careless conversion would let them through. Cut to 16 bits, 65536
    // would become 0, 99999 would become 34463 and -1 would become 65535; a parser that stops at
    // the first letter would read 80a as 80. The accepted ports are both ends of the range, 1 and
    // 65535, and the address may be a host name as well as a number.
    for (const Case& c : std::vector<Case>{{"", "10.0.0.1", "13792", "服务器名称不能为空。  "},
                                           {"电信主站", "", "13792", "服务器地址不能为空。  "},
                                           {"", "", "", "服务器名称不能为空。  "},
                                           {"电信主站", "10.0.0.1", "", "服务器端口不正确。  "},
                                           {"电信主站", "10.0.0.1", "0", "服务器端口不正确。  "},
                                           {"电信主站", "10.0.0.1", "65536", "服务器端口不正确。  "},
                                           {"电信主站", "10.0.0.1", "99999", "服务器端口不正确。  "},
                                           {"电信主站", "10.0.0.1", "80a", "服务器端口不正确。  "},
                                           {"电信主站", "10.0.0.1", "-1", "服务器端口不正确。  "},
                                           {"电信主站", "10.0.0.1", "65535", nullptr},
                                           {"电信主站", "quote.example", "1", nullptr}}) {
        ServerEntry entry;
        // The entry is looked at only after an accepted form; a refused one is judged by its
        // message alone.
        const char* message = CheckServerEntry(c.name, c.address, c.port, 2, entry);
        if (!c.message) {
            ASSERT_EQ(message, nullptr) << c.port;
            EXPECT_EQ(entry.port, uint16_t(std::stoi(c.port)));
            EXPECT_EQ(entry.network, 2);
        } else {
            EXPECT_STREQ(message, c.message) << c.name << "|" << c.address << "|" << c.port;
        }
    }
}

// Each case writes a fresh list, loads it, sets the selection, makes one edit and compares the
// return value, the rows and the selection that results.
TEST_F(ServerDialogs, ListEdits) {
    enum Action { Add, Modify, Delete };
    struct Case {
        const char* what;
        int rows;
        int selection;
        Action action;
        bool changed;
        std::vector<std::string> names;
        int selectionAfter;
    };
    auto named = [](int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back("S" + std::to_string(i));
        return v;
    };
    std::vector<std::string> full = named(32);
    // Add inserts at the selected index and pushes that row down, so S0 S1 S2 with row 1 selected
    // becomes S0 New S1 S2 and the new row is the selected one. Without a selection it inserts at
    // index 0. Delete keeps the index while a row is still there; removing row 2 of three leaves
    // no index 2, and the selection goes to row 0, not to the new last row. An emptied list has
    // selection -1.
    for (const Case& c : std::vector<Case>{
             {"a 33rd server is not added", 32, 3, Add, false, full, 3},
             {"into an empty list", 0, -1, Add, true, {"New"}, 0},
             {"at the selection", 3, 1, Add, true, {"S0", "New", "S1", "S2"}, 1},
             {"at the top without a selection", 2, -1, Add, true, {"New", "S0", "S1"}, 0},
             {"modify the selected", 3, 2, Modify, true, {"S0", "S1", "New"}, 2},
             {"modify without a selection", 3, -1, Modify, false, {"S0", "S1", "S2"}, -1},
             {"delete in the middle", 3, 1, Delete, true, {"S0", "S2"}, 1},
             {"delete the last row selects row 0", 3, 2, Delete, true, {"S0", "S1"}, 0},
             {"delete the only row", 1, 0, Delete, true, {}, -1},
             {"delete without a selection", 2, -1, Delete, false, {"S0", "S1"}, -1},
         }) {
        std::vector<Server> servers;
        for (int i = 0; i < c.rows; ++i) servers.push_back({"S" + std::to_string(i), 13792, "login.example", ""});
        WriteServers(servers);
        QuoteNetwork net;
        net.Load();
        // Stops here if the list was not read in full, since the selection and the expected names
        // assume exactly these rows.
        ASSERT_EQ(net.Count(), c.rows) << c.what;
        net.Select(c.selection);
        ServerEntry entry{"New", "10.1.1.1", 9000, 2};
        bool changed = c.action == Add ? net.Add(entry) : c.action == Modify ? net.Modify(entry) : net.Delete();
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_EQ(Names(net), c.names) << c.what;
        EXPECT_EQ(net.Selection(), c.selectionAfter) << c.what;
        // Has to stop the test on a mismatch: the loop below indexes c.names by the model's count.
        // No speeds are stored in the file, so each line is expected to be the bare name.
        ASSERT_EQ(net.Count(), int(c.names.size())) << c.what;
        for (int i = 0; i < net.Count(); ++i) EXPECT_EQ(net.Line(i), c.names[size_t(i)]) << c.what;
    }
}

// The form supplies a name, an address, a port and a network. Everything else in a row has to come
// from somewhere when the row is modified or added, and this test fixes where.
TEST_F(ServerDialogs, AddedAndModifiedRowsKeepWhatTheFormDoesNotEdit) {
    WriteServers({{"S0", 13792, "login0.example", "relay0.example"}}, "Speed0=45\n");
    QuoteNetwork net;
    net.Load();
    EXPECT_TRUE(net.RelayVisible());
    net.Select(0);
    ASSERT_TRUE(net.Modify({"电信主站", "10.2.2.2", 13800, 2}));
    const SpeedServerRow& modified = net.Row(0);
    EXPECT_STREQ(modified.quoteAddress, "10.2.2.2");
    EXPECT_EQ(modified.quotePort, 13800);
    EXPECT_EQ(modified.network, 2);
    // The speed stays although the address it was measured for has just been replaced.
    EXPECT_EQ(modified.speed, 45);
    EXPECT_STREQ(modified.loginAddress, "login0.example");
    EXPECT_STREQ(modified.relayAddress, "relay0.example");
    // A row added in its place takes the login and relay values of the row it moves down, and no speed.
    ASSERT_TRUE(net.Add({"网通主站", "10.3.3.3", 13792, 1}));
    // Row 0 is still selected after the modify, so the new row goes in at index 0 and the old one
    // moves to index 1. The login port 7000 is the one WriteServers gives every row.
    EXPECT_STREQ(net.Row(0).loginAddress, "login0.example");
    EXPECT_EQ(net.Row(0).loginPort, 7000);
    EXPECT_STREQ(net.Row(0).relayAddress, "relay0.example");
    EXPECT_EQ(net.Row(0).speed, 0);

    WriteServers({});
    QuoteNetwork empty;
    empty.Load();
    EXPECT_FALSE(empty.RelayVisible());
    // With no row to copy from, the login and relay addresses stay empty and the login port is 0.
    ASSERT_TRUE(empty.Add({"网通主站", "10.3.3.3", 13792, 1}));
    EXPECT_STREQ(empty.Row(0).loginAddress, "");
    EXPECT_EQ(empty.Row(0).loginPort, 0);
    EXPECT_STREQ(empty.Row(0).relayAddress, "");
}

// Follows the chain of conditions in the proxy settings: the controls need the proxy on,
// authentication also needs a kind that supports it, and the user name and password also need
// authentication on.
TEST_F(ServerDialogs, ProxyRules) {
    std::string ini = tree_.User() + "/SERVER.INI";
    WritePrivateProfileStringA("ProxyServer", "UseProxy", "2", ini.c_str());
    WritePrivateProfileStringA("ProxyServer", "CertUser", "1", ini.c_str());
    QuoteNetwork net;
    net.Load();
    // SOCKS 4 unchecks authentication and keeps it off.
    EXPECT_EQ(net.Proxy().kind, kProxySocks4);
    EXPECT_FALSE(net.Proxy().authenticate);
    EXPECT_FALSE(net.AuthenticateEnabled());
    net.SetAuthenticate(true);
    EXPECT_FALSE(net.Proxy().authenticate);
    // No Port key was written, so 1080 is the value Load fills in.
    EXPECT_EQ(net.Proxy().port, "1080");

    net.SetKind(kProxySocks5);
    EXPECT_TRUE(net.AuthenticateEnabled());
    // Going to SOCKS 5 makes authentication available again but does not bring back the tick that
    // SOCKS 4 removed, so the credentials stay disabled until it is set.
    EXPECT_FALSE(net.CredentialsEnabled());
    net.SetAuthenticate(true);
    EXPECT_TRUE(net.CredentialsEnabled());

    net.SetUseProxy(false);
    EXPECT_FALSE(net.ProxyControlsEnabled());
    EXPECT_FALSE(net.AuthenticateEnabled());
    EXPECT_FALSE(net.CredentialsEnabled());

    // Switched on with no kind chosen, the proxy is HTTP.
    WritePrivateProfileStringA("ProxyServer", "UseProxy", "0", ini.c_str());
    QuoteNetwork off;
    off.Load();
    EXPECT_EQ(off.Proxy().kind, kProxyNone);
    // CertUser=1 survives loading while the proxy is off, unlike under SOCKS 4. That is why the
    // credentials are enabled as soon as the proxy is switched on below.
    EXPECT_TRUE(off.Proxy().authenticate);
    off.SetUseProxy(true);
    EXPECT_EQ(off.Proxy().kind, kProxyHttp);
    EXPECT_TRUE(off.CredentialsEnabled());
}

// Saves twice on the same files: first with the proxy off after a deletion, then with SOCKS 5,
// whose port is refused once before it is accepted.
TEST_F(ServerDialogs, OkRewritesTheListAndTheProxyKeys) {
    // lastindex is a key the dialog does not write back. Its absence after the save shows that the
    // old section was emptied rather than overwritten key by key.
    WriteServers({{"S0", 13792}, {"S1", 13793}}, "Speed0=30\nSpeed1=2000\nlastindex=1\n");
    std::string ini = tree_.User() + "/SERVER.INI";
    WritePrivateProfileStringA("ProxyServer", "Address", "proxy.example", ini.c_str());
    WritePrivateProfileStringA("ProxyServer", "UserName", "px", ini.c_str());
    WritePrivateProfileStringA("ProxyServer", "Port", "3128", ini.c_str());

    QuoteNetwork net;
    net.Load();
    net.Select(1);
    ASSERT_TRUE(net.Delete());
    // With the proxy off, its address and user stay as they were.
    net.Proxy().address = "other.example";
    // Unlike the address, this flag is stored even while the proxy is off; it ends up as
    // DivezEva=1.
    net.Proxy().relay = true;
    // Save returns null when it has stored the settings and otherwise the message to show.
    ASSERT_EQ(net.Save(), nullptr);
    net.Close(true);
    EXPECT_EQ(Program("lastindex"), "<none>");
    EXPECT_EQ(Program("company0"), "S0");
    EXPECT_EQ(Program("company1"), "<none>");
    EXPECT_EQ(Program("Speed0"), "30");
    EXPECT_EQ(User("UseProxy"), "0");
    EXPECT_EQ(User("Address"), "proxy.example");
    EXPECT_EQ(User("UserName"), "px");
    EXPECT_EQ(User("DivezEva"), "1");

    // A proxy port outside 1..65535 is refused and nothing is written.
    QuoteNetwork on;
    on.Load();
    on.SetUseProxy(true);
    on.SetKind(kProxySocks5);
    on.Proxy().port = "70000";
    on.Proxy().user = "trader";
    on.Proxy().password = "s3cret";
    EXPECT_STREQ(on.Save(), "代理服务器端口不正确。  ");
    // Still the 0 from the first save: the port is checked before the first key is written, so a
    // refusal cannot leave half of the new settings in the file.
    EXPECT_EQ(User("UseProxy"), "0");
    on.Proxy().port = "1081";
    ASSERT_EQ(on.Save(), nullptr);
    // The stored number is the kind of proxy and does not follow the protocol version: SOCKS 5 is
    // 1, while the 2 loaded in ProxyRules is SOCKS 4.
    EXPECT_EQ(User("UseProxy"), "1");
    EXPECT_EQ(User("Port"), "1081");
    EXPECT_EQ(User("UserName"), "trader");
    // Nothing in this test switches authentication on, so it is on unless the user or SOCKS 4
    // turns it off.
    EXPECT_EQ(User("CertUser"), "1");
    // The password is sealed, never in the clear, and reads back through the one accessor.
    EXPECT_EQ(tree_.ReadFile("VexaUser/SERVER.INI").find("s3cret"), std::string::npos);
    char password[32];
    ReadProxyPassword(password, sizeof password);
    EXPECT_STREQ(password, "s3cret");
    QuoteNetwork again;
    again.Load();
    EXPECT_EQ(again.Proxy().password, "s3cret");
    EXPECT_EQ(again.Proxy().kind, kProxySocks5);
}

// Three servers: one answers, one answers too late, one is a closed port.
class ServerTiming : public ServerDialogs {
  protected:
    void SetUp() override {
        // The base comes first: it creates the shared socket window and the result window.
        ServerDialogs::SetUp();
        ASSERT_TRUE(served_.Start());
        ASSERT_TRUE(slow_.Start());
        // Long enough that no echo from this server arrives during a test. Its requests are still
        // counted, so a test can wait until a thread is really waiting on it.
        slow_.SetEchoDelay(600000);
        // The tests rely on this order: row 0 answers, row 1 stays silent, row 2 fails. The preset
        // speeds show afterwards whether a stored value was replaced, removed or kept.
        WriteServers({{"电信主站", served_.Port(Channel::Info)},
                      {"网通主站", slow_.Port(Channel::Info)},
                      {"备用站点", peers::UnusedPort()}},
                     "Speed0=77\nSpeed1=88\nSpeed2=99\n");
    }
    // As members, both servers outlive the models, which are locals of the test bodies.
    quotesim::QuoteSim served_;
    quotesim::QuoteSim slow_;
};

// PressTiming is a toggle: it starts a timing when none runs and stops the running one. The
// timeout is triggered by calling TimedOut directly instead of waiting for it.
TEST_F(ServerTiming, NetworkDialogTimesOutAndCanStartAgain) {
    QuoteNetwork net(window_);
    net.Load();
    // Results reach the model only while messages are pumped, so the sink has to be in place
    // before the first PumpUntil.
    gResultSink = [&](int ms, int row) { net.OnResult(ms, row); };
    net.PressTiming();
    EXPECT_TRUE(net.Timing());
    EXPECT_STREQ(net.TimingCaption(), "停止");
    // The name column is 26 wide and the four characters count two each, which leaves 26 - 8 = 18
    // spaces before the status.
    EXPECT_EQ(net.Line(1), "网通主站" + std::string(26 - 8, ' ') + "正在测试");
    // The count starts at 3, one for each row. The answer and the closed port's failure bring it
    // down to 1, and the slow server is what remains.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return net.Awaited() == 1; }));
    // A loopback echo takes a millisecond or a few on a loaded machine; the line shows what was measured.
    const int first = net.Row(0).speed;
    EXPECT_GE(first, 1);
    EXPECT_EQ(net.Line(0), FormatSpeedRow("电信主站", first, 3, SpeedLineStyle::QuoteNetwork));
    EXPECT_EQ(net.Line(2), "备用站点" + std::string(26 - 8, ' ') + "测试失败");
    // The selection moves to the fastest server, here the only one that answered.
    EXPECT_EQ(net.Selection(), 0);
    net.TimedOut();
    // The slow server did not answer: it keeps its testing line and no speed.
    EXPECT_FALSE(net.Timing());
    EXPECT_STREQ(net.TimingCaption(), "测速");
    EXPECT_EQ(net.Row(1).speed, -1);
    EXPECT_EQ(net.Line(1), "网通主站" + std::string(26 - 8, ' ') + "正在测试");

    // At once again: nothing of the first timing reaches the second.
    net.PressTiming();
    EXPECT_TRUE(net.Timing());
    // The full count again: the slow thread left over from the first timing is not counted in this
    // one.
    EXPECT_EQ(net.Awaited(), 3);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return net.Awaited() == 1; }));
    const int second = net.Row(0).speed;
    EXPECT_GE(second, 1);
    net.PressTiming();
    EXPECT_FALSE(net.Timing());
    ASSERT_EQ(net.Save(), nullptr);
    net.Close(true);
    EXPECT_EQ(Program("Speed0"), std::to_string(second));
    // A row without a result is at -1, which is not stored, and the old 88 went with the rewritten
    // section. The failed row 2 does have a result, stored as 2000.
    EXPECT_EQ(Program("Speed1"), "<none>");
    EXPECT_EQ(Program("Speed2"), "2000");
}

TEST_F(ServerTiming, AnEditEndsTheTiming) {
    // The slow server's answer would otherwise land on the row that moves into its place.
    QuoteNetwork net(window_);
    net.Load();
    gResultSink = [&](int ms, int row) { net.OnResult(ms, row); };
    net.PressTiming();
    // Makes sure the slow server's thread is in the middle of its wait when the row is deleted.
    ASSERT_TRUE(slow_.WaitForRequests(Channel::Info, 1, vxtest::kWaitLimitMs));
    net.Select(0);
    // Deleting row 0 moves the slow server from row 1 to row 0, while results already posted still
    // carry the old numbers. The deleted server's time, posted for row 0, would now pass for the
    // slow server's.
    ASSERT_TRUE(net.Delete());
    EXPECT_FALSE(net.Timing());
    // The stop joined the threads it could: what they posted is queued by now.
    vxtest::Drain(window_);
    // Still -1 after the queue was emptied, so the late results were ignored and not merely
    // delayed.
    EXPECT_EQ(net.Row(0).speed, -1);
    EXPECT_EQ(net.Line(0), "网通主站" + std::string(26 - 8, ' ') + "正在测试");
}

// Tick is called by hand in place of the timer. Three ticks take the count from 3 to 0, and the
// end of the countdown settles the rows that are still running.
TEST_F(ServerTiming, SpeedTestCountsDownAndStoresOnlyOnOk) {
    // Set before Load; WriteServers leaves this key out.
    WritePrivateProfileStringA("SpeedTest", "TestTimeout", "3", kProgramServerIni);
    ServerSpeedTest test(window_);
    test.Load();
    gResultSink = [&](int ms, int row) { test.OnResult(ms, row); };
    // The name column is 35 wide here and the number is set against its right edge: 35, less 8 for
    // the name and 2 for the digits of 77, leaves 25 spaces.
    EXPECT_EQ(test.Line(0), "电信主站" + std::string(35 - 8 - 2, ' ') + "77ms    一般");
    test.PressStart();
    EXPECT_FALSE(test.StartEnabled());
    EXPECT_EQ(test.OkCaption(), "确定(3)");
    EXPECT_FALSE(test.OkEnabled());
    EXPECT_EQ(test.Line(1), "网通主站" + std::string(35 - 8, ' ') + "  正在测试");
    ASSERT_TRUE(vxtest::PumpUntil([&] { return test.Awaited() == 1; }));
    EXPECT_EQ(test.Selection(), 0);
    test.Tick();
    EXPECT_EQ(test.OkCaption(), "确定(2)");
    test.Tick();
    test.Tick();
    // The countdown ran out: the row still running reads failed once its thread has stopped.
    EXPECT_EQ(test.Countdown(), 0);
    EXPECT_TRUE(test.OkEnabled());
    EXPECT_EQ(test.OkCaption(), "确定");
    EXPECT_TRUE(test.StartEnabled());
    EXPECT_FALSE(test.TimerOn());
    EXPECT_EQ(test.Awaited(), 0);
    // Here a timeout turns the silent row into a failure at 2000. In the network dialog the same
    // row stays at -1.
    EXPECT_EQ(test.Row(1).speed, 2000);
    EXPECT_EQ(test.Line(1), "网通主站" + std::string(35 - 8, ' ') + "  测试失败");

    test.Close(false);
    // Closed without OK, the file keeps the preset speeds although rows 0 and 1 have new ones in
    // memory.
    EXPECT_EQ(Program("Speed0"), "77");
    EXPECT_EQ(Program("Speed1"), "88");

    ServerSpeedTest second(window_);
    second.Load();
    // The sink still refers to the first model and has to be pointed at the second before its
    // results are pumped.
    gResultSink = [&](int ms, int row) { second.OnResult(ms, row); };
    second.PressStart();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return second.Awaited() == 1; }));
    const int measured = second.Row(0).speed;
    EXPECT_GE(measured, 1);
    second.Close(true);
    EXPECT_EQ(Program("Speed0"), std::to_string(measured));
    // The slow row was still running when the dialog closed, and it is stored as failed.
    EXPECT_EQ(Program("Speed1"), "2000");
    EXPECT_EQ(Program("Speed2"), "2000");
}

TEST_F(ServerTiming, EqualBestTimesKeepTheFirstAndAStartRestartsAtOnce) {
    // Every row waits on the slow server, so only the results handed in here arrive.
    WriteServers(
        {{"A", slow_.Port(Channel::Info)}, {"B", slow_.Port(Channel::Info)}, {"C", slow_.Port(Channel::Info)}});
    ServerSpeedTest test(window_);
    test.Load();
    // Starts on a row that neither of the first two results favours, so the move to row 1 must
    // come from the results.
    test.Select(2);
    test.PressStart();
    test.OnResult(40, 1);
    test.OnResult(40, 0);
    // The first of two equal times is the first to arrive, not the lower row: row 1 reported 40
    // before row 0 did, and an equal time does not take the selection away.
    EXPECT_EQ(test.Selection(), 1);
    test.OnResult(2500, 2);
    // A time above 2000 is held at 2000, the same value a failed row has.
    EXPECT_EQ(test.Row(2).speed, 2000);
    EXPECT_EQ(test.Selection(), 1);
    // Results handed in by hand count like posted ones, so the test ends although its threads
    // still wait on the server.
    EXPECT_EQ(test.Awaited(), 0);
    EXPECT_FALSE(test.Testing());

    // Pressed while a test runs: it stops, its threads' results drain the count, and a new test starts.
    test.PressStart();
    ASSERT_TRUE(slow_.WaitForRequests(Channel::Info, 3, vxtest::kWaitLimitMs));
    test.PressStart();
    EXPECT_TRUE(test.Testing());
    // No messages are pumped by the test after the press, so the stop, the draining and the new
    // start all happen inside that one call.
    EXPECT_EQ(test.Awaited(), 3);
    test.Close(true);
    // Rows whose test was stopped by the close read failed; none is stored at -1.
    EXPECT_EQ(Program("Speed0"), "2000");
}

}  // namespace
