// The menus built from settings: the web menus of usersetting.ini and the trading programs of Trading.ini, with
// what their items start and how they fail; and the sibling tools' failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/dynamic_menus.h"
#include "core/config_manager.h"
#include "core/hot_keys.h"
#include "testing/harness.h"
#include "tests/shared/recording_opener.h"
#include "tests/shared/scoped_user_path.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

// Gives each test its own runtime tree with the user path pointed into it, plus helpers that write
// the two settings files the menus are read from.
class DynamicMenus : public testing::Test {
  protected:
    // The hot keys are loaded in the body, after both members exist, so the user path is already
    // redirected by then.
    DynamicMenus() : user_(tree_.User()) { LoadHotKeys(); }
    void Web(const char* key, const std::string& value) {
        ConfigureMgr::Instance()->WriteString(CFG_USERSETTING, "WEB", key, value);
    }
    // The index goes straight into the key names, so a program at index 0 is stored as Name0 and
    // Exe0.
    void Program(int index, const std::string& name, const std::string& exe) {
        const std::string n = "Name" + std::to_string(index), e = "Exe" + std::to_string(index);
        WritePrivateProfileStringA("CONSIGN", n.c_str(), name.c_str(), "..\\cfg\\Trading.ini");
        WritePrivateProfileStringA("CONSIGN", e.c_str(), exe.c_str(), "..\\cfg\\Trading.ini");
    }

    // The order of these two matters: the path is built from the tree, and it is destroyed before
    // the tree it refers to.
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
};

TEST_F(DynamicMenus, AWebMenuListsItsEntriesUpToTheFirstGapAndSplitsAtTheFirstColon) {
    // The first digit in the key is the menu and the second the item, counted from 1, while
    // WebAddress counts items from 0. Only the first colon separates caption from address, so
    // those in the scheme and before the port stay in the address.
    Web("Web11", "新闻:http://h:8080/p");
    // Without a colon the whole value is the caption and the address is empty; the entry is still
    // listed and does not end the menu.
    Web("Web12", "无地址");
    Web("Web14", "不读:http://127.0.0.1/");
    const std::vector<WebEntry> menu = ReadWebMenu(1);
    ASSERT_EQ(menu.size(), 2u) << "Web14 follows a gap";
    EXPECT_EQ(menu[0].caption, "新闻");
    EXPECT_EQ(menu[0].address, "http://h:8080/p");
    EXPECT_EQ(menu[1].caption, "无地址");
    EXPECT_EQ(menu[1].address, "");
    EXPECT_EQ(WebAddress(1, 0), "http://h:8080/p");
    EXPECT_EQ(WebAddress(1, 1), "");
    EXPECT_TRUE(ReadWebMenu(2).empty());
    EXPECT_TRUE(ReadWebMenu(7).empty());

    // A long value: 255 bytes for the caption, 511 for the click.
    Web("Web21", "长:" + std::string(2000, 'a'));
    ASSERT_EQ(ReadWebMenu(2).size(), 1u);
    // The prefix takes three bytes, two for the character and one for the colon, so 252 bytes of
    // address are left in the menu and 508 for the click. The click therefore has to read the
    // setting again instead of using the menu's shorter copy.
    EXPECT_EQ(ReadWebMenu(2)[0].address.size(), 255u - 3u);
    EXPECT_EQ(WebAddress(2, 0).size(), 511u - 3u);
}

TEST_F(DynamicMenus, OnlyWebAndMailAddressesOpenAndAFailureIsTold) {
    RecordingOpener opener(tree_.Root() + "/opener");
    EXPECT_TRUE(OpenWebAddress(nullptr, "http://127.0.0.1:8080/p"));
    // The opener's call is awaited before its target is read, as it may be recorded after
    // OpenWebAddress has returned.
    ASSERT_TRUE(opener.WaitCalls(1));
    EXPECT_EQ(opener.LastTarget(), "http://127.0.0.1:8080/p");
    // A local file, another network scheme and a bare program path: each must be refused with one
    // message and never reach the opener.
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/", "/bin/sh"}) {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        EXPECT_FALSE(OpenWebAddress(nullptr, address));
        ASSERT_EQ(boxes.Count(), 1u) << address;
        EXPECT_EQ(boxes.Asked()[0].textGbk, "无法启动浏览器。  ");
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        EXPECT_TRUE(boxes.Asked()[0].type & MB_TOPMOST);
    }
    // A wrongly started opener could report late, so events are pumped for a while before checking
    // that the first address is still the only call.
    vxtest::PumpFor(100);
    EXPECT_EQ(opener.Calls().size(), 1u);
}

TEST_F(DynamicMenus, TheFirstProgramsShowTheKeysOfTheirCommandsAfterTheirPaddedNames) {
    struct Case {
        std::string name;
        std::string caption;
    };
    // The name is padded to 11 bytes and one blank follows before the key: "abc" gets 8 blanks
    // plus 1. A longer name is not cut and still keeps the single blank.
    for (const Case& c : std::vector<Case>{{"abc", "abc         F12"},
                                           {"abcdefghijk", "abcdefghijk F12"},
                                           {"abcdefghijklmno", "abcdefghijklmno F12"},
                                           {"", "            F12"}})
        EXPECT_EQ(TradingProgramCaption(c.name, "F12"), c.caption) << c.name;

    Program(0, "期货下单", "a.exe");
    Program(1, "股票", "b.exe");
    // Index 2 is left out on purpose: unlike the web menus, this list continues past a gap.
    Program(3, "其它", "d.exe");
    // The flag shifts the keys: with true the first program shows F11 and the second none, with
    // false they show F12 and F11. The padding counts bytes, so a name of four Chinese characters
    // takes 8 and gets 4 blanks.
    const std::vector<TradingProgramItem> bound = ReadTradingPrograms(true);
    ASSERT_EQ(bound.size(), 3u);
    EXPECT_EQ(bound[0].caption, "期货下单    F11");
    EXPECT_EQ(bound[1].caption, "股票");
    EXPECT_EQ(bound[2].caption, "其它");
    // The tag is the stored index plus one, 3 + 1, and not the row's place in the list, so a click
    // still finds the right program after a gap.
    EXPECT_EQ(bound[2].tag, 4);
    const std::vector<TradingProgramItem> unbound = ReadTradingPrograms(false);
    ASSERT_EQ(unbound.size(), 3u);
    EXPECT_EQ(unbound[0].caption, "期货下单    F12");
    EXPECT_EQ(unbound[1].caption, "股票        F11");
}

TEST_F(DynamicMenus, AProgramThatCannotStartIsToldByItsName) {
    // A directory exists under the configured name but cannot be executed, so checking for
    // existence alone would not be enough.
    std::filesystem::create_directories(tree_.Program() + "/folder");
    struct Case {
        std::string exe;
        const char* message;  // null: nothing starts and nothing is said
    };
    // An empty path is silently ignored, an overlong one gets its own message, and a missing file
    // and a directory share the general one.
    for (const Case& c : std::vector<Case>{{"", nullptr},
                                           {std::string(300, 'x') + ".exe", "无法运行下单程序 下单 ，安装路径太深。  "},
                                           {"missing.exe", "无法运行下单程序 下单 。  "},
                                           {"folder", "无法运行下单程序 下单 。  "}}) {
        Program(0, "下单", c.exe);
        vxtest::MessageBoxes boxes;
        // An answer is queued only where a box is expected, and the count below is zero for the
        // silent case.
        if (c.message) boxes.Answer(IDOK);
        StartTradingProgram(nullptr, 0);
        ASSERT_EQ(boxes.Count(), c.message ? 1u : 0u) << c.exe;
        if (!c.message) continue;
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.message) << c.exe;
        EXPECT_EQ(boxes.Asked()[0].captionGbk, "错误");
        EXPECT_TRUE(boxes.Asked()[0].type & MB_TOPMOST);
    }
}

TEST_F(DynamicMenus, ASiblingToolThatCannotStartIsToldByItsOwnMessage) {
    struct Case {
        void (*start)(HWND);
        const char* message;
        const char* caption;
    };
    // The fresh tree contains none of these tools, so each start fails. The updater differs from
    // the other two in its caption as well as its text.
    for (const Case& c : std::vector<Case>{{StartCalculator, "无法启动计算器。   ", "错误"},
                                           {StartNetworkProbe, "无法启动网络诊断工具。   ", "错误"},
                                           {StartUpdater, "无法启动更新程序，升级失败。  ", "提示"}}) {
        vxtest::MessageBoxes boxes;
        boxes.Answer(IDOK);
        c.start(nullptr);
        ASSERT_EQ(boxes.Count(), 1u) << c.message;
        EXPECT_EQ(boxes.Asked()[0].textGbk, c.message);
        EXPECT_EQ(boxes.Asked()[0].captionGbk, c.caption);
        // The mask leaves out the button bits and compares the whole icon field, so a different
        // icon fails even if it shares bits with the stop icon.
        EXPECT_EQ(boxes.Asked()[0].type & (MB_ICONMASK | MB_TOPMOST), UINT(MB_ICONSTOP | MB_TOPMOST));
    }
}

// A started tool sees none of the terminal's descriptors: a stand-in of each lists its own open descriptors and its
// arguments, while the terminal holds a listening socket and a file open without close-on-exec.
TEST_F(DynamicMenus, AStartedProgramInheritsNoDescriptorOfTheTerminal) {
    // Created without the close-on-exec flag, so a child would inherit it unless the starting code
    // prevents that. No port is set, which lets the system choose a free one.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    const std::string held = tree_.Program() + "/held.dat";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file is opened again below.
    std::ofstream(held) << "held";
    const int file = open(held.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);

    // The script lists the targets of its own descriptors, then adds the arguments as the last
    // line. It writes to a temporary name and renames it when done, so the awaited file never
    // appears half written.
    const std::string lister =
        "#!/bin/sh\nout=\"$(dirname \"$0\")/fds-$(basename \"$0\").txt\"\n"
        "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$out.tmp\"\necho \"args:$*\" >> \"$out.tmp\"\n"
        "mv \"$out.tmp\" \"$out\"\n";
    for (const char* name : {"pnlcalc", "netprobe", "DAVor", "trader"}) {
        const std::string path = tree_.Program() + "/" + name;
        // The stream must be closed before the script is started, since Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream(path) << lister;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // The setting names trader.exe while the file created above is plain trader, so the start has
    // to resolve one to the other.
    Program(0, "下单", "trader.exe");
    struct Case {
        const char* name;
        std::function<void()> start;
        const char* args;
    };
    for (const Case& c : std::vector<Case>{{"pnlcalc", [] { StartCalculator(nullptr); }, "args:"},
                                           {"netprobe", [] { StartNetworkProbe(nullptr); }, "args:"},
                                           {"DAVor", [] { StartUpdater(nullptr); }, "args:-runbyvexa"},
                                           {"trader", [] { StartTradingProgram(nullptr, 0); }, "args:"}}) {
        vxtest::MessageBoxes boxes;
        c.start();
        EXPECT_EQ(boxes.Count(), 0u) << c.name;
        const std::string out = tree_.Program() + "/fds-" + c.name + ".txt";
        // The started program runs on its own, so its report is awaited; the finished name
        // appearing means that the content is complete.
        ASSERT_TRUE(vxtest::PumpUntil([&] { return std::filesystem::exists(out); })) << c.name;
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines.back(), c.args) << c.name;
        // A socket's link reads "socket:" with its inode and a file's link is its path, so these
        // two texts would reveal either inherited descriptor.
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("socket:"), std::string::npos) << c.name << " holds " << line;
            EXPECT_EQ(line.find("held.dat"), std::string::npos) << c.name << " holds " << line;
        }
    }
    // Both descriptors stay open until all four programs have reported; closing them earlier would
    // leave nothing to inherit and make the checks pass for no reason.
    close(file);
    close(listener);
}

}  // namespace
