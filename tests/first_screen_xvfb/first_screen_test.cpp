// The first screen end to end: the program laid into a fresh tree as run.sh lays it, against the simulator on free
// ports with a test account, logged in through the login form with keys and a click injected by xdotool; the main
// window then covers the screen with the skin's menu bar and status background and the quote strip's framed cards,
// and its menu bar and toolbar stay as they are while the feed moves the cards. VX_GRAB_DIR keeps the grabs as PNG
// files.
#ifdef VX_FIRST_SCREEN_TESTS

#include <gtest/gtest.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/harness.h"
#include "tools/quotesim/account_server.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"

namespace {

namespace fs = std::filesystem;
using quotesim::Channel;

constexpr const char* kUser = "firstscreen";
constexpr const char* kPassword = "pw4screen";

std::string Shell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int code = pclose(pipe);
    if (status) *status = code;
    return out;
}

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// China's date today, as the login form compares it.
std::string ChinaToday() {
    const time_t china = time(nullptr) + 8 * 3600;
    tm parts;
    gmtime_r(&china, &parts);
    char text[16];
    snprintf(text, sizeof text, "%04d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

// The account the shipped settings give the account library.
void AddBridgeAccount(std::map<std::string, std::string>& accounts) {
    std::istringstream in(ReadPath(VX_SOURCE_DIR "/dist/cfg/usersetting.ini"));
    std::string line, section, user, password;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line[0] == '[') section = line;
        if (section != "[UserInfo]") continue;
        if (line.rfind("BridgeUser=", 0) == 0) user = line.substr(11);
        if (line.rfind("BridgePassword=", 0) == 0) password = line.substr(15);
    }
    if (!user.empty()) accounts[user] = password;
}

// A screen grab as ImageMagick writes it in binary PPM.
struct Grab {
    int width = 0, height = 0;
    std::string rgb;
    bool Load(const std::string& path) {
        const std::string bytes = ReadPath(path);
        std::istringstream in(bytes);
        std::string magic;
        int maxValue = 0;
        in >> magic >> width >> height >> maxValue;
        in.get();
        if (magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) return false;
        rgb = bytes.substr(size_t(in.tellg()));
        return rgb.size() >= size_t(width) * height * 3;
    }
    uint32_t At(int x, int y) const {
        const size_t at = (size_t(y) * width + x) * 3;
        return uint32_t(uint8_t(rgb[at])) | uint32_t(uint8_t(rgb[at + 1])) << 8 | uint32_t(uint8_t(rgb[at + 2])) << 16;
    }
    int Count(uint32_t colour, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += At(x, y) == colour;
        return n;
    }
    // Whether the rectangle holds the same pixels in both grabs.
    bool SameAs(const Grab& other, int left, int top, int right, int bottom) const {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) != other.At(x, y)) return false;
        return true;
    }
};

// The 24-bit pixel of a skin bitmap at (x, y) from its top, as 0x00BBGGRR.
bool BitmapPixel(const std::string& path, int x, int y, uint32_t& colour) {
    const std::string b = ReadPath(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    const uint32_t offset = u32(10);
    const int32_t width = int32_t(u32(18)), height = int32_t(u32(22));
    const uint16_t bits = uint16_t(uint8_t(b[28]) | uint8_t(b[29]) << 8);
    if (bits != 24 || width <= x || std::abs(height) <= y) return false;
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    const int row = height > 0 ? height - 1 - y : y;
    const size_t at = offset + size_t(row) * stride + size_t(x) * 3;
    if (at + 3 > b.size()) return false;
    colour = uint32_t(uint8_t(b[at + 2])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at])) << 16;
    return true;
}

bool BitmapSize(const std::string& path, int& width, int& height) {
    const std::string b = ReadPath(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    int32_t w = 0, h = 0;
    memcpy(&w, b.data() + 18, 4);
    memcpy(&h, b.data() + 22, 4);
    width = w;
    height = std::abs(h);
    return true;
}

// A key of a Windows INI file as text ("" when absent): section and key compared without case.
std::string IniValue(const std::string& path, const std::string& section, const std::string& key) {
    std::istringstream in(ReadPath(path));
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSection = strcasecmp(line.c_str(), ("[" + section + "]").c_str()) == 0;
            continue;
        }
        const size_t eq = line.find('=');
        if (inSection && eq != std::string::npos && strcasecmp(line.substr(0, eq).c_str(), key.c_str()) == 0)
            return line.substr(eq + 1);
    }
    return "";
}

struct Window {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

std::vector<Window> VisibleWindows(pid_t pid) {
    std::vector<Window> out;
    std::istringstream ids(Shell("xdotool search --onlyvisible --pid " + std::to_string(pid)));
    for (std::string id; ids >> id;) {
        Window w;
        w.id = id;
        std::istringstream shell(Shell("xdotool getwindowgeometry --shell " + id));
        for (std::string line; std::getline(shell, line);) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = atoi(line.c_str() + eq + 1);
            if (key == "X") w.x = value;
            if (key == "Y") w.y = value;
            if (key == "WIDTH") w.width = value;
            if (key == "HEIGHT") w.height = value;
        }
        out.push_back(w);
    }
    return out;
}

// Polls an outside program's windows (no event reaches this process from them) within a bounded time.
bool WaitForWindow(pid_t pid, int minWidth, int minHeight, Window& found, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        for (const Window& w : VisibleWindows(pid))
            if (w.width >= minWidth && w.height >= minHeight) {
                found = w;
                return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

class FirstScreen : public testing::Test {
  protected:
    void SetUp() override {
        int status = 0;
        const std::string out = Shell(Quote(VX_CMAKE_COMMAND) + " --install " + Quote(VX_BUILD_DIR) + " --prefix " +
                                          Quote(tree_.Program()) + " --component program",
                                      &status);
        ASSERT_EQ(status, 0) << out;
        fs::copy(VX_SOURCE_DIR "/dist/cfg", tree_.Cfg(), fs::copy_options::recursive);
        fs::create_directories(tree_.User());
        fs::permissions(tree_.User(), fs::perms::owner_all);

        quotesim::Options options;
        options.serveDir = VX_SOURCE_DIR "/dist/cfg";
        options.login.accounts[kUser] = kPassword;
        AddBridgeAccount(options.login.accounts);
        ASSERT_TRUE(sim_.Start(options));
        auto catalog = std::make_shared<quotesim::DownloadCatalog>();
        quotesim::AddSystemFiles(*catalog, sim_.Market(), options.serveDir);
        quotesim::ServeDownloads(sim_, catalog);
        // The feed's clock stands in the stock markets' morning session whatever the hour, so the strip moves.
        quotesim::FeedOptions feed;
        feed.date = uint32_t(atoi(ChinaToday().c_str()));
        feed.time = 100000;
        feed_ = std::make_unique<quotesim::RealtimeFeed>(sim_.Market(), feed);
        feed_->Serve(sim_);
        accounts_.AddAccount(kUser, kPassword);
        ASSERT_TRUE(accounts_.Start());

        const std::string info = std::to_string(sim_.Port(Channel::Info));
        const std::string realtime = std::to_string(sim_.Port(Channel::Realtime));
        const std::string login = std::to_string(accounts_.Port());
        tree_.WriteFile(
            "vexa/program/SERVER.INI",
            "[Server]\r\nAddress=127.0.0.1\r\nPort=" + info + "\r\nPort2=" + realtime +
                "\r\nLoginServer=127.0.0.1\r\nLoginPort=" + login +
                "\r\nUserName=\r\n[RIGHT]\r\nsvraddr0=127.0.0.1\r\ncompany0=sim\r\nNetwork0=1\r\nsvrport0=" + info +
                "\r\nlogin0=127.0.0.1\r\nloginport0=" + login +
                "\r\nlastindex=0\r\n[Option]\r\nLoginTimeout=5000\r\nAutoChangeServer=1\r\n"
                "[SpeedTest]\r\nAskSpeedTest=1\r\nTestIntervalDays=30\r\nLastSpeedTestData=" +
                ChinaToday() + "\r\n");
    }
    void TearDown() override {
        if (program_ > 0) {
            kill(program_, SIGTERM);
            waitpid(program_, nullptr, 0);
        }
        accounts_.Stop();
        if (feed_) feed_->Stop();
        sim_.Stop();
    }
    void StartProgram() {
        const std::string program = fs::canonical(tree_.Program()).string();
        program_ = fork();
        if (program_ == 0) {
            if (chdir(program.c_str()) != 0) _exit(127);
            // What the program says goes to a log beside the tree, shown when the test fails.
            if (FILE* log = freopen((tree_.Root() + "/vexan.log").c_str(), "w", stderr)) dup2(fileno(log), 1);
            setenv("TZ", "Asia/Shanghai", 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
            setenv("QT_SCALE_FACTOR", "1", 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execl("./vexan", "vexan", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // Keys through xdotool's command script on its standard input, so the password never stands on a command line.
    static void Type(const std::string& text) {
        Shell("printf 'type --delay 40 %s\\n' " + Quote(text) + " | xdotool -");
    }
    std::string GrabScreen(const char* name) {
        const std::string path = tree_.Root() + "/" + name + ".ppm";
        Shell("import -window root -depth 8 " + Quote(path));
        if (const char* dir = getenv("VX_GRAB_DIR"))
            Shell("convert " + Quote(path) + " " + Quote(std::string(dir) + "/" + name + ".png"));
        return path;
    }
    // Grabs the screen until what it shows holds, within a bounded time: the program is another process, and
    // nothing of it reaches this one but its windows and pixels. False (the last grab kept) when time runs out.
    bool GrabUntil(const char* name, Grab& grab, const std::function<bool(const Grab&)>& holds, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            if (grab.Load(GrabScreen(name)) && holds(grab)) return true;
        } while (std::chrono::steady_clock::now() < end && waitpid(program_, nullptr, WNOHANG) != program_);
        return false;
    }

    vxtest::RuntimeTree tree_;
    quotesim::QuoteSim sim_;
    std::unique_ptr<quotesim::RealtimeFeed> feed_;
    quotesim::AccountServer accounts_;
    pid_t program_ = -1;
};

TEST_F(FirstScreen, LoggingInShowsTheSkinnedMainWindowWhoseStripFollowsTheFeed) {
    ASSERT_NE(getenv("DISPLAY"), nullptr);
    StartProgram();
    Window form;
    ASSERT_TRUE(WaitForWindow(program_, 700, 400, form, 120)) << "no login form";
    // The name field, Enter, the password, Enter: the server queues the click before the keys, in that order.
    Shell("xdotool mousemove --sync " + std::to_string(form.x + 566) + " " + std::to_string(form.y + 123) + " click 1");
    Shell("xdotool key End key --repeat 40 BackSpace");
    Type(kUser);
    Shell("xdotool key Return");
    Type(kPassword);
    Shell("xdotool key Return");
    Window frame;
    if (!WaitForWindow(program_, 1920, 1080, frame, 120)) {
        GrabScreen("first_screen_failed");
        FAIL() << "no main window over the screen; the program said:\n" << ReadPath(tree_.Root() + "/vexan.log");
    }
    EXPECT_LE(frame.x, 0);
    EXPECT_LE(frame.y, 0);

    // Skin 1/1 of the shipped defaults: the menu bar as high as its left picture, the toolbar on top below it, the
    // status bar at the bottom as high as the skin says; the strip on the right between them.
    const std::string skin = tree_.Program() + "/skin/1/1";
    int pictureWidth = 0, menuBottom = 0, rightWidth = 0, rightHeight = 0;
    ASSERT_TRUE(BitmapSize(skin + "/lefttop.bmp", pictureWidth, menuBottom));
    ASSERT_TRUE(BitmapSize(skin + "/rightbottom.bmp", rightWidth, rightHeight));
    const int toolBottom = menuBottom + atoi(IniValue(skin + "/skin.ini", "UI", "ToolBarHeight").c_str());
    const int statusTop = 1080 - atoi(IniValue(skin + "/skin.ini", "UI", "StatusBarHeight").c_str());
    ASSERT_GT(toolBottom, menuBottom);
    ASSERT_LT(statusTop, 1080);
    // The status background's two ends are the skin's bottom pictures, under the quote rows and the clock.
    uint32_t menuColour = 0, statusLeft = 0, statusRight = 0;
    ASSERT_TRUE(BitmapPixel(skin + "/lefttop.bmp", 4, 4, menuColour));
    ASSERT_TRUE(BitmapPixel(skin + "/leftbottom.bmp", 2, 1, statusLeft));
    ASSERT_TRUE(BitmapPixel(skin + "/rightbottom.bmp", rightWidth - 2, 1, statusRight));
    auto skinned = [&](const Grab& g) {
        return g.width == 1920 && g.height == 1080 && g.At(4, 4) == menuColour &&
               g.At(2, statusTop + 1) == statusLeft && g.At(1920 - 2, statusTop + 1) == statusRight;
    };
    // The strip's cards on the right edge of the screen from the toolbar down to the status bar, each framed in
    // the colour scheme's card frame colour.
    const int stripLeft = 1920 - 120;
    const std::string theme = IniValue(tree_.Cfg() + "/Setting.ini", "Parameter", "LastTheme");
    const std::string frameText =
        IniValue(tree_.Cfg() + "/clrfont.ini", "Color" + (theme.empty() ? std::string("0") : theme), "COLOR32");
    ASSERT_FALSE(frameText.empty());
    const uint32_t cardFrame = uint32_t(strtoul(frameText.c_str(), nullptr, 0));
    auto cardsShown = [&](const Grab& g) { return g.Count(cardFrame, stripLeft, toolBottom, 1920, statusTop) > 100; };
    auto stripMoved = [&](const Grab& a, const Grab& b) {
        return !a.SameAs(b, stripLeft, toolBottom, 1920, statusTop);
    };

    Grab first, second;
    ASSERT_TRUE(GrabUntil(
        "first_screen_1", first, [&](const Grab& g) { return skinned(g) && cardsShown(g); }, 60))
        << std::hex << "the menu and status bars in the skin's pixels and the strip's framed cards never showed: menu "
        << first.At(4, 4) << " for " << menuColour << ", status " << first.At(2, statusTop + 1) << " for " << statusLeft
        << " and " << first.At(1920 - 2, statusTop + 1) << " for " << statusRight;
    ASSERT_TRUE(GrabUntil(
        "first_screen_2", second, [&](const Grab& g) { return stripMoved(first, g); }, 60))
        << "the quote strip did not change with the feed";
    EXPECT_TRUE(skinned(second));
    EXPECT_TRUE(first.SameAs(second, 0, 0, 1920, menuBottom)) << "the menu bar changed";
    EXPECT_TRUE(first.SameAs(second, 0, menuBottom, 1920, toolBottom)) << "the toolbar changed";
}

}  // namespace

#endif  // VX_FIRST_SCREEN_TESTS
