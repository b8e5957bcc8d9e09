/*
 * Runs the program on an X display against servers the test starts itself, drives it with xdotool
 * and judges it by the pixels of screen grabs. SetUp lays a fresh tree with its settings turned to
 * local ports and starts the accounts server; ServeDay then starts the simulator and the feed and
 * writes their ports into the program's ini, so both come before StartProgram. Waits on the
 * picture go through GrabUntil, which grabs, loads and asks the caller's condition until it holds,
 * time runs out or the program ends. Scheme colours and toolbar pictures are read from the tree's
 * own settings and skin, so they follow whatever the tree holds.
 */
#ifdef VX_FIRST_SCREEN_TESTS

#include "screen_session.h"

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
#include <random>
#include <sstream>
#include <thread>

#include "tools/infosite/info_site.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/served_blocks.h"

namespace screen {

namespace fs = std::filesystem;
using quotesim::Channel;

// Returns the first match, comparing section and key without regard to case. Blanks around the
// equals sign are not trimmed, so "Key = 5" is not found under "Key". A missing key and a key with
// no value both give an empty string.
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
        // Only the first equals sign splits the line, so a value may hold further ones.
        const size_t eq = line.find('=');
        if (inSection && eq != std::string::npos && strcasecmp(line.substr(0, eq).c_str(), key.c_str()) == 0)
            return line.substr(eq + 1);
    }
    return "";
}

namespace {

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as that is found at every position.
void ReplaceInFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = ReadPath(path);
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    // Binary mode on the way out keeps the line ends as they were read. The file is rewritten even
    // when nothing was found.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The web news servers and the F10 servers of the settings, at the given host.
void PointWebSettingsAt(const std::string& cfg, const std::string& host) {
    // Only the shipped address is looked for. Once a call has replaced it, a second call on the
    // same files finds nothing to change.
    for (const char* file : {"/webnews.ini", "/F10Info.ini"}) ReplaceInFile(cfg + file, "127.0.0.1:8088", host);
}

std::string Point(int x, int y) {
    return std::to_string(x) + " " + std::to_string(y);
}

}  // namespace

// Reads a binary PPM with 8 bits a channel, the form GrabScreen writes. On false the size fields
// may already have changed, so the grab must not be used then.
bool Grab::Load(const std::string& path) {
    const std::string bytes = ReadPath(path);
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Exactly one whitespace byte ends the header. Skipping whitespace freely would also eat
    // leading pixel bytes that happen to have the value of a blank or a line end.
    in.get();
    if (magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) return false;
    rgb = bytes.substr(size_t(in.tellg()));
    // The first factor is widened so that the product is not computed in int. A file cut short is
    // refused here, before a pixel is read past its end.
    return rgb.size() >= size_t(width) * height * 3;
}

// The right and bottom edges are exclusive: 0, 0, 10, 10 looks at 100 pixels. An empty rectangle
// counts 0.
int Grab::Count(uint32_t colour, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += At(x, y) == colour;
    return n;
}

// An empty rectangle counts as the same, since no pixel in it differs.
bool Grab::SameAs(const Grab& other, int left, int top, int right, int bottom) const {
    return Differing(other, left, top, right, bottom) == 0;
}

int Grab::Differing(const Grab& other, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += At(x, y) != other.At(x, y);
    return n;
}

// Looks for an exact copy of the picture lying wholly inside the rectangle, row by row from the
// top, and gives the top left corner of the first one. Picture pixels in the mask colour match
// whatever is on the screen, so a picture of nothing but mask would match at the first place
// tried. Without a match x and y keep their values.
bool FindPicture(const Grab& g, const Grab& picture, uint32_t mask, int left, int top, int right, int bottom, int& x,
                 int& y) {
    for (int at = top; at + picture.height <= bottom; ++at)
        for (int from = left; from + picture.width <= right; ++from) {
            // The flag also stands in both loop conditions, so a place is given up at its first
            // wrong pixel; without that, each place would cost a full comparison.
            bool same = true;
            for (int py = 0; same && py < picture.height; ++py)
                for (int px = 0; same && px < picture.width; ++px) {
                    const uint32_t c = picture.At(px, py);
                    same = c == mask || c == g.At(from + px, at + py);
                }
            if (same) {
                x = from, y = at;
                return true;
            }
        }
    return false;
}

// Reads one pixel of an uncompressed 24-bit BMP as 0xRRGGBB, with y counted from the top. x and y
// must not be negative; points beyond the right or bottom edge and other colour depths give false.
bool BitmapPixel(const std::string& path, int x, int y, uint32_t& colour) {
    const std::string b = ReadPath(path);
    // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed offsets read
    // below lie inside the data.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    const uint32_t offset = u32(10);
    const int32_t width = int32_t(u32(18)), height = int32_t(u32(22));
    const uint16_t bits = uint16_t(uint8_t(b[28]) | uint8_t(b[29]) << 8);
    if (bits != 24 || width <= x || std::abs(height) <= y) return false;
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16.
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    // A positive height means the rows are stored bottom up, so in a picture 10 high, y 0 is
    // stored row 9. A negative height means top down.
    const int row = height > 0 ? height - 1 - y : y;
    const size_t at = offset + size_t(row) * stride + size_t(x) * 3;
    if (at + 3 > b.size()) return false;
    // The file holds blue, green, red; the bytes are turned round to give red the high place.
    colour = uint32_t(uint8_t(b[at + 2])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at])) << 16;
    return true;
}

// Reads the header only, whatever the colour depth. The height loses its sign, which only tells
// the row order. Copying the bytes straight into an int relies on a little-endian machine.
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

namespace {

// The words that bring the pointer to a point, none when it is there already: a synchronised move to where the
// pointer stands waits out xdotool's own time limit (some 15 s) while a menu holds the pointer.
std::string MoveWords(int x, int y) {
    std::istringstream at(Shell("xdotool getmouselocation --shell"));
    // If the query gives no position, -1 stays in both and the move is made for any point on the
    // screen.
    int atX = -1, atY = -1;
    for (std::string line; std::getline(at, line);) {
        if (line.rfind("X=", 0) == 0) atX = atoi(line.c_str() + 2);
        if (line.rfind("Y=", 0) == 0) atY = atoi(line.c_str() + 2);
    }
    // The words end in a blank so that callers can put the next xdotool command right behind them.
    return atX == x && atY == y ? std::string() : "mousemove --sync " + Point(x, y) + " ";
}

}  // namespace

// Move and click go into one xdotool call, which carries them out in order, so the click falls at
// the new place.
void Click(int x, int y, int button) {
    Shell("xdotool " + MoveWords(x, y) + "click " + std::to_string(button));
}

void DoubleClick(int x, int y) {
    Shell("xdotool " + MoveWords(x, y) + "click --repeat 2 --delay 60 1");
}

// Sends nothing when the pointer is already there, so no motion event reaches the program in that
// case.
void MoveTo(int x, int y) {
    const std::string words = MoveWords(x, y);
    if (!words.empty()) Shell("xdotool " + words);
}

// Moves in several steps with the button held, so the program sees a path of motion events rather
// than a single jump.
void Drag(int fromX, int fromY, int toX, int toY) {
    std::string command = "xdotool mousemove --sync " + Point(fromX, fromY) + " mousedown 1";
    constexpr int kSteps = 6;
    // Multiplying before dividing makes the last step land exactly on the target: from 100 to 200
    // the stops are 116, 133, 150, 166, 183 and 200.
    for (int step = 1; step <= kSteps; ++step)
        command += " mousemove --sync " +
                   Point(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps) + " sleep 0.03";
    Shell(command + " mouseup 1");
}

// The names go to the shell unquoted, so one call can press several keys, given with blanks
// between them.
void Key(const std::string& keys) {
    Shell("xdotool key --delay 40 " + keys);
}

void Type(const std::string& text) {
    Shell("printf 'type --delay 40 %s\\n' " + Quote(text) + " | xdotool -");
}

void ScreenSession::SetUp() {
    int status = 0;
    const std::string out = Shell(Quote(VX_CMAKE_COMMAND) + " --install " + Quote(VX_BUILD_DIR) + " --prefix " +
                                      Quote(tree_.Program()) + " --component program",
                                  &status);
    ASSERT_EQ(status, 0) << out;
    // The settings are edited in this copy, so the source tree's own files stay as they are for
    // the next test.
    fs::copy(VX_SOURCE_DIR "/dist/cfg", tree_.Cfg(), fs::copy_options::recursive);
    // The shipped settings name the web server run.sh starts; a session talks only to servers it starts itself, and
    // the pop-up of the server's messages would cover what the other tests look at.
    PointWebSettingsAt(tree_.Cfg(), "127.0.0.1:" + std::to_string(peers::UnusedPort()));
    ReplaceInFile(tree_.Cfg() + "/Setting.ini", "EnableWebMsg=1", "EnableWebMsg=0");
    outside::KeepClockCheckLocal(tree_.Cfg());
    fs::create_directories(tree_.User());
    // Replaces the folder's permissions with 0700, rather than adding to what the umask left.
    fs::permissions(tree_.User(), fs::perms::owner_all);

    // The accounts server has to run before ServeDay, which writes its port into the program's
    // ini.
    accounts_.AddAccount(kUser, kPassword);
    ASSERT_TRUE(accounts_.Start());
    ASSERT_NO_FATAL_FAILURE(ServeDay(kSessionDay, 100000));
}

// Sets up one trading day, with date as yyyymmdd and time as hhmmss. It can be called again for
// another day, which is why a feed from an earlier call is stopped first. It asserts inside a void
// method, so callers need ASSERT_NO_FATAL_FAILURE to stop on a failure.
void ScreenSession::ServeDay(uint32_t date, uint32_t time) {
    if (feed_) feed_->Stop();
    quotesim::Options options = SimOptions();
    options.tradingDate = int(date);
    ASSERT_TRUE(sim_.Start(options));
    // The catalogue is filled from the simulator's market, so this comes after the simulator's
    // start.
    auto catalog = std::make_shared<quotesim::DownloadCatalog>();
    quotesim::AddSystemFiles(*catalog, sim_.Market(), options.serveDir);
    quotesim::AddExchangeBlocks(*catalog, sim_.Market());
    quotesim::ServeDownloads(sim_, catalog);
    quotesim::FeedOptions feed;
    feed.date = date;
    feed.time = time;
    // The hook runs before the clock is built from the feed options, so a date or time changed
    // there reaches both the feed and the program's clock. The simulator's trading date is already
    // set by then and does not follow.
    ChangeFeed(feed);
    char clock[32];
    // The digits are split by division: 93005 becomes 9, 30 and 5, printed as 09:30:05.
    snprintf(clock, sizeof clock, "%04u-%02u-%02u %02u:%02u:%02u", feed.date / 10000, feed.date / 100 % 100,
             feed.date % 100, feed.time / 10000, feed.time / 100 % 100, feed.time % 100);
    programClock_ = clock;
    feed_ = std::make_unique<quotesim::RealtimeFeed>(sim_.Market(), feed);
    feed_->Serve(sim_);
    // Written last, as the ports are asked of the simulator after it has started.
    WriteServerIni(sim_.Port(Channel::Info), sim_.Port(Channel::Realtime));
}

quotesim::Options ScreenSession::SimOptions() {
    quotesim::Options options;
    options.tradingDate = int(kSessionDay);
    options.serveDir = VX_SOURCE_DIR "/dist/cfg";
    options.login.accounts[kUser] = kPassword;
    options.login.libraryAccount = AddBridgeAccount(options.login.accounts, VX_SOURCE_DIR "/dist/cfg/usersetting.ini");
    // A pointer to the fixture's own accounts, so that the simulator and the login server work on
    // the same ones.
    options.library = &accounts_;
    return options;
}

// Each of the info and login ports stands in two places, under [Server] and under [RIGHT], and
// both must agree. The speed test date stays at kSessionDay even when ServeDay was given another
// day.
void ScreenSession::WriteServerIni(uint16_t infoPort, uint16_t realtimePort) {
    const std::string info = std::to_string(infoPort);
    const std::string realtime = std::to_string(realtimePort);
    const std::string login = std::to_string(accounts_.Port());
    tree_.WriteFile("vexa/program/SERVER.INI",
                    "[Server]\r\nAddress=127.0.0.1\r\nPort=" + info + "\r\nPort2=" + realtime +
                        "\r\nLoginServer=127.0.0.1\r\nLoginPort=" + login +
                        "\r\nUserName=\r\n[RIGHT]\r\nsvraddr0=127.0.0.1\r\ncompany0=sim\r\nNetwork0=1\r\nsvrport0=" +
                        info + "\r\nlogin0=127.0.0.1\r\nloginport0=" + login +
                        "\r\nlastindex=0\r\n[Option]\r\nLoginTimeout=5000\r\nAutoChangeServer=1\r\n"
                        "[SpeedTest]\r\nAskSpeedTest=1\r\nTestIntervalDays=30\r\nLastSpeedTestData=" +
                        std::to_string(kSessionDay) + "\r\n");
}

// The program ends before its servers do, so it does not see them vanish. This also runs after a
// SetUp that failed half way, hence the checks for a program and a feed that may not exist.
void ScreenSession::TearDown() {
    if (program_ > 0) {
        kill(program_, SIGTERM);
        waitpid(program_, nullptr, 0);
        program_ = -1;
    }
    accounts_.Stop();
    if (feed_) feed_->Stop();
    sim_.Stop();
    site_.reset();
}

// Needs the tree that SetUp laid. On false, why comes from the step that failed.
bool ScreenSession::ServeInfoSite(std::string& why) {
    const std::string site = tree_.Root() + "/www";
    const std::string log = tree_.Root() + "/www-access.log";
    // The server starts before the site is written, because the site's files carry its address and
    // the port is known only now.
    site_ = peers::StartNginx(site, "    access_log " + log + ";\n" + infosite::ServerDirectives(), why);
    if (!site_) return false;
    const std::string host = "127.0.0.1:" + std::to_string(site_->Port());
    infosite::SiteOptions options;
    options.cfgFolder = VX_SOURCE_DIR "/dist/cfg";
    options.siteFolder = site;
    options.address = host;
    options.date = int(kSessionDay);
    options.tradingDate = int(kSessionDay);
    if (!infosite::WriteSite(options, why)) return false;
    // The shipped settings again, which SetUp pointed nowhere.
    for (const char* file : {"/webnews.ini", "/F10Info.ini"})
        fs::copy_file(VX_SOURCE_DIR "/dist/cfg" + std::string(file), tree_.Cfg() + file,
                      fs::copy_options::overwrite_existing);
    // This works only on the fresh copies: SetUp has already replaced the shipped address that the
    // call looks for.
    PointWebSettingsAt(tree_.Cfg(), host);
    fs::copy_file(site + "/notice.txt", tree_.Program() + "/notice.txt", fs::copy_options::overwrite_existing);
    return true;
}

std::string ScreenSession::InfoSiteLog() const {
    return ReadPath(tree_.Root() + "/www-access.log");
}

// Takes the clock ServeDay set, so a new day must be served before the start to have an effect on
// it.
void ScreenSession::StartProgram() {
    const std::string program = fs::canonical(tree_.Program()).string();
    // The first run logs to vexan.log, the second to vexan2.log, the third to vexan3.log.
    // ProgramLog builds the same names, so the two must change together.
    const std::string log = tree_.Root() + "/vexan" + (runs_ ? std::to_string(runs_ + 1) : std::string()) + ".log";
    ++runs_;
    // What the program says goes to a log beside the tree, shown when the test fails.
    program_ = outside::StartProgram(program, log, programClock_);
}

// Returns with the main window in frame. Both waits are long, and a failure leaves a grab and the
// program's log to explain it.
void ScreenSession::StartAndLogIn(Window& frame) {
    ASSERT_NE(getenv("DISPLAY"), nullptr);
    StartProgram();
    Window form;
    if (!WaitForWindow(program_, 700, 400, form, 120)) {
        GrabScreen("no_login_form");
        FAIL() << "no login form; the program said:\n" << ProgramLog() << "\nwhat it was doing:\n" << ProgramState();
    }
    // The name field (a name kept from an earlier login cleared), Enter, the password, Enter: the server queues the
    // click before the keys, in that order.
    Click(form.x + 566, form.y + 123);
    // Clears a kept name of up to 40 characters, from its end backwards.
    Shell("xdotool key End key --repeat 40 BackSpace");
    Type(kUser);
    Key("Return");
    Type(kPassword);
    Key("Return");
    if (!WaitForWindow(program_, kScreenWidth, kScreenHeight, frame, 120)) {
        GrabScreen("login_failed");
        FAIL() << "no main window over the screen; the program said:\n" << ProgramLog();
    }
}

// Looks at the bottom quarter of the screen without its last 40 rows and wants more than 20 full
// rows' worth of the face colour. In a grab of 1000 by 800 that is over 20000 pixels between rows
// 600 and 759, so stray pixels of that colour do not count as the area.
bool ScreenSession::TradingAreaShown(const Grab& g) {
    constexpr uint32_t kPageFace = 0xD8E9EC;  // the login page's window face
    return g.Count(kPageFace, 0, g.height * 3 / 4, g.width, g.height - 40) > g.width * 20;
}

void ScreenSession::HideTradingArea() {
    constexpr int kTradeButtonImage = 14;  // 交易 in the skin's toolbar strip
    auto areaShown = [](const Grab& g) { return TradingAreaShown(g); };
    Grab shown;
    // The area must be seen first; otherwise its absence below could come from a page still being
    // built and not from the click.
    ASSERT_TRUE(GrabUntil("trading_area_shown", shown, areaShown, 60)) << "no trading area below the board at start-up";
    int x = 0, y = 0;
    ASSERT_TRUE(FindToolButton(shown, kTradeButtonImage, x, y)) << "no 交易 button on the toolbar";
    Click(x, y);
    Grab hidden;
    ASSERT_TRUE(GrabUntil(
        "trading_area_hidden", hidden, [&](const Grab& g) { return !areaShown(g); }, 30))
        << "交易 did not hide the trading area";
}

// Takes the account from the environment as name=password, or makes one with a random password.
// The split is at the first equals sign, so "a=b=c" gives the password "b=c"; with either part
// empty the made account is used.
void ScreenSession::LayPaperAccount() {
    const char* given = getenv("VX_SIM_TRADE_ACCOUNT");
    const std::string account = given ? given : "";
    const size_t eq = account.find('=');
    if (eq != std::string::npos && eq > 0 && eq + 1 < account.size()) {
        tradeAccount_ = account.substr(0, eq);
        tradePassword_ = account.substr(eq + 1);
    } else {
        std::random_device random;
        char made[16];
        snprintf(made, sizeof made, "pw%08x", unsigned(random()));
        tradeAccount_ = "8001";
        tradePassword_ = made;
    }
    // An account file from an earlier call goes first; removing one that does not exist is no
    // error.
    const std::string file = tree_.Program() + "/simtrader.acc";
    fs::remove(file);
    // The password goes to the accounts tool on its standard input, never on a command line.
    FILE* tool = popen((Quote(VX_BUILD_DIR "/tools/simtrader/simaccount") + " " + Quote(file) + " " +
                        Quote(tradeAccount_) + " 1000000 >/dev/null 2>&1")
                           .c_str(),
                       "w");
    ASSERT_NE(tool, nullptr);
    fprintf(tool, "%s\n", tradePassword_.c_str());
    // pclose closes the pipe, which ends the tool's input, then waits for the tool and gives its
    // exit status.
    ASSERT_EQ(pclose(tool), 0) << "simaccount could not write " << file;
}

// waitpid gives 0 only while the child still runs. An ended child is collected by this call, and
// later calls get -1, which also reads as not running.
bool ScreenSession::ProgramRunning() {
    return program_ > 0 && waitpid(program_, nullptr, WNOHANG) == 0;
}

// Returns true only for a clean end within 30 seconds. An unclean end also adds a test failure
// here, while a program that had to be killed only gives false, so callers must check the result.
bool ScreenSession::StopProgram() {
    if (program_ <= 0) return false;
    kill(program_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ended = false;
    int status = 0;
    while (!ended && std::chrono::steady_clock::now() < end) {
        ended = waitpid(program_, &status, WNOHANG) == program_;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        kill(program_, SIGKILL);
        waitpid(program_, nullptr, 0);
    }
    program_ = -1;
    // A clean close, or the end signal itself once its grace ran out; never a crash on the way out.
    const bool clean =
        (WIFEXITED(status) && WEXITSTATUS(status) == 0) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // status has a meaning only if the program ended by itself. After a timeout it is still 0,
    // which would read as a clean exit, so ended is asked along with it.
    if (ended && !clean) {
        ADD_FAILURE() << "the program ended "
                      << (WIFSIGNALED(status) ? "of signal " + std::to_string(WTERMSIG(status))
                                              : "with exit code " + std::to_string(WEXITSTATUS(status)))
                      << " on SIGTERM (its log: " << tree_.Root() << ")";
    }
    return ended && clean;
}

// Depth 8 gives the channel maximum of 255 that Grab::Load insists on. A grab of the same name is
// written over. With VX_GRAB_DIR set, a PNG copy is left in that folder as well.
std::string ScreenSession::GrabScreen(const std::string& name) {
    const std::string path = tree_.Root() + "/" + name + ".ppm";
    Shell("import -window root -depth 8 " + Quote(path));
    if (const char* dir = getenv("VX_GRAB_DIR"))
        Shell("convert " + Quote(path) + " " + Quote(std::string(dir) + "/" + name + ".png"));
    return path;
}

// Grabs at least once, even with no seconds left, and stops early when the program has ended. On
// success grab is the very picture the condition held for, so callers can go on measuring in it.
// The condition is called once for each loaded grab and must reset anything it gathers.
bool ScreenSession::GrabUntil(const std::string& name, Grab& grab, const std::function<bool(const Grab&)>& holds,
                              int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        if (grab.Load(GrabScreen(name)) && holds(grab)) return true;
    } while (std::chrono::steady_clock::now() < end && ProgramRunning());
    return false;
}

// What a program that shows nothing was doing: the display's answer, its windows, its threads' states and, where a
// debugger is installed, their stacks.
std::string ScreenSession::ProgramState() const {
    if (program_ <= 0) return "no program\n";
    const std::string pid = std::to_string(program_);
    std::string out = "display " + std::string(getenv("DISPLAY") ? getenv("DISPLAY") : "(none)") + ": " +
                      Shell("xdotool getdisplaygeometry") + "windows:\n";
    std::istringstream ids(Shell("xdotool search --pid " + pid));
    for (std::string id; ids >> id;) {
        std::string info = Shell("xwininfo -id " + id + " | grep -E 'Map State|Width|Height'");
        // Folds the answer onto one line, so each window takes one line of the report.
        for (char& c : info)
            if (c == '\n') c = ';';
        out += "  " + id + info + "\n";
    }
    out += Shell("for t in /proc/" + pid +
                 "/task/*; do echo \"$(cat $t/comm) $(cut -d' ' -f3 $t/stat) $(cat $t/wchan)\"; done");
    // Without gdb the part after && does not run and nothing is added. The time limit keeps a
    // stuck debugger from holding up the failing test.
    out += Shell("command -v gdb >/dev/null && timeout 90 gdb -p " + pid +
                 " -batch -ex 'thread apply all bt 12' 2>&1 | grep -E '^(Thread|#)'");
    return out;
}

// Joins the logs of all runs in the order they were started.
std::string ScreenSession::ProgramLog() const {
    std::string out;
    for (int run = 1; run <= runs_; ++run)
        out += ReadPath(tree_.Root() + "/vexan" + (run > 1 ? std::to_string(run) : std::string()) + ".log");
    return out;
}

// The file is a strip of square pictures side by side, each as wide as the strip is high, and
// image counts from 0. The picture is cut out, searched for within the rectangle, and x and y get
// its centre on the screen.
bool ScreenSession::FindSkinPicture(const Grab& g, const std::string& file, int image, int left, int top, int right,
                                    int bottom, int& x, int& y) {
    const std::string skin = tree_.Program() + "/skin/1/1";
    int width = 0, size = 0;
    // Refuses a picture beyond the strip's end: with size 20, image 14 covers columns 280 to 299
    // and needs a width of at least 300.
    if (!BitmapSize(skin + "/" + file, width, size) || size <= 0 || (image + 1) * size > width) return false;
    const uint32_t mask =
        uint32_t(strtoul(IniValue(skin + "/skin.ini", "Color", "ToolBarMask").c_str(), nullptr, 0)) & 0xFFFFFF;
    const std::string cut = tree_.Root() + "/picture.ppm";
    Shell("convert " + Quote(skin + "/" + file) + " -crop " + std::to_string(size) + "x" + std::to_string(size) + "+" +
          std::to_string(image * size) + "+0 +repage -depth 8 " + Quote(cut));
    Grab picture;
    if (!picture.Load(cut)) return false;
    if (!FindPicture(g, picture, mask, left, top, right, bottom, x, y)) return false;
    // Moves from the corner to the centre, so that the result can go straight to Click.
    x += size / 2, y += size / 2;
    return true;
}

bool ScreenSession::FindToolButton(const Grab& g, int image, int& x, int& y) {
    // The toolbar lies below the menu bar, within the first hundred rows.
    return FindSkinPicture(g, "toolbar.bmp", image, 0, 0, g.width, 100, x, y);
}

// Reads the colour from the section of the theme chosen last, Color0 if none is noted. A missing
// entry gives 0, which is black.
uint32_t ScreenSession::SchemeColour(int slot) const {
    const std::string theme = IniValue(tree_.Cfg() + "/Setting.ini", "Parameter", "LastTheme");
    char key[16];
    // Slots count from 0 and the keys from 1: slot 33 is COLOR34, slot 0 is COLOR01.
    snprintf(key, sizeof key, "COLOR%02d", slot + 1);
    const std::string text =
        IniValue(tree_.Cfg() + "/clrfont.ini", "Color" + (theme.empty() ? std::string("0") : theme), key);
    return uint32_t(strtoul(text.c_str(), nullptr, 0)) & 0xFFFFFF;
}

// Takes the first visible window other than the frame whose size lies within the limits, which are
// inclusive. It cannot tell a new window from one already open, so no other window of a fitting
// size may be showing.
bool ScreenSession::WaitForPopup(const Window& frame, int maxWidth, int maxHeight, Window& found, int seconds,
                                 int minWidth, int minHeight) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end && ProgramRunning()) {
        for (const Window& w : VisibleWindows(program_))
            if (w.id != frame.id && w.width <= maxWidth && w.height <= maxHeight && w.width >= minWidth &&
                w.height >= minHeight) {
                found = w;
                return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void ScreenSession::OpenMenu(const Window& frame, int titleX, Window& menu) {
    constexpr int kMenuBarY = 12;  // the default skin's bar across the top of the screen
    Click(titleX, kMenuBarY);
    // Narrower than any window the program opens besides its menus.
    ASSERT_TRUE(WaitForPopup(frame, 300, 900, menu, 20)) << "no drop-down under the title at " << titleX;
}

// Finds a window by its id being new, so the known ids must be collected before the action that
// opens it.
bool ScreenSession::WaitForOther(const std::vector<std::string>& known, int minWidth, int minHeight, Window& found) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        for (const Window& w : VisibleWindows(program_)) {
            bool seen = false;
            for (const std::string& id : known) seen = seen || id == w.id;
            if (!seen && w.width >= minWidth && w.height >= minHeight) {
                found = w;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Only visible windows are asked for, so one that is hidden but not destroyed counts as gone too.
bool ScreenSession::WindowGone(const std::string& id) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        bool shown = false;
        for (const Window& w : VisibleWindows(program_)) shown = shown || w.id == id;
        if (!shown) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Walks down one column in runs of equal colour and takes the first run in the title colour that
// is 14 to 40 pixels high. A run from 70 up to 90 gives titleTop 70 and rowHeight 20. Thinner
// lines and larger areas in that colour are passed over, and board is unchanged when nothing fits.
bool FindBoard(const Grab& g, uint32_t title, BoardRows& board, int probeX, int top, int bottom) {
    for (int y = top; y < bottom;) {
        int end = y;
        while (end < bottom && g.At(probeX, end) == g.At(probeX, y)) ++end;
        if (g.At(probeX, y) == title && end - y >= 14 && end - y <= 40) {
            board.titleTop = y;
            board.rowHeight = end - y;
            return true;
        }
        y = end;
    }
    return false;
}

// Needs the start board on the screen or on its way, and a code of at least one character. chart
// ends up as the grab that shows the opened chart; a name given sets these grabs apart from those
// of another call.
void ScreenSession::OpenTrendChart(const Window& frame, const char* code, Grab& chart, const std::string& name) {
    auto named = [&](const char* what) { return name.empty() ? std::string(what) : name + "_" + what; };
    const uint32_t title = SchemeColour(33);
    Grab g;
    ASSERT_TRUE(GrabUntil(
        named("board"), g, [&](const Grab& s) { return s.Count(title, 30, 60, 1600, 120) > 5000; }, 90))
        << "no start board";
    Click(200, 500);
    Type(std::string(code, 1));
    Window wizard;
    ASSERT_TRUE(WaitForPopup(frame, 600, 400, wizard, 30)) << "no keyboard wizard";
    // Skips the character already typed, which opened the wizard.
    Type(code + 1);
    Grab listed;
    ASSERT_TRUE(GrabUntil(
        named("wizard"), listed,
        [&](const Grab& s) {
            const int grey = s.Count(0x808080, wizard.x, wizard.y + 20, wizard.x + wizard.width, wizard.y + 40);
            const int white = s.Count(0xFFFFFF, wizard.x, wizard.y + 20, wizard.x + wizard.width, wizard.y + 40);
            // The strip holds 20 rows of the wizard's width. Grey must fill more than one row's
            // worth, and over 20 pixels must be neither grey nor white, which is the text of a
            // hit. At width 200 that means more than 200 grey and fewer than 3980 grey and white
            // of 4000, so a blank grey row does not pass.
            return grey > wizard.width && grey + white < wizard.width * 20 - 20;
        },
        30))
        << "the wizard listed no hit";
    Key("Return");
    ASSERT_TRUE(GrabUntil(
        named("trend"), chart,
        [&](const Grab& s) { return s.Count(title, 30, 60, 1600, 120) < 100 && VisibleWindows(program_).size() == 1; },
        30))
        << "the wizard did not open a chart";
}

}  // namespace screen

#endif  // VX_FIRST_SCREEN_TESTS
