// What every end-to-end test of the program needs: the program laid into a fresh tree as run.sh lays it, the
// simulator on free ports with a test account, the program started as its own process on the test's display and
// driven only through the display server (xdotool), its screen grabbed with ImageMagick and read pixel by pixel.
#pragma once

#ifdef VX_FIRST_SCREEN_TESTS

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "tests/shared/outside_program.h"
#include "tests/shared/proxy_peers.h"
#include "tools/quotesim/account_server.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"

namespace screen {

using outside::AddBridgeAccount;
using outside::Quote;
using outside::ReadPath;
using outside::Shell;
using outside::VisibleWindows;
using outside::WaitForFocus;
using outside::WaitForWindow;
using outside::Window;
// A key of a Windows INI file as text ("" when absent): section and key compared without case.
std::string IniValue(const std::string& path, const std::string& section, const std::string& key);

// A screen grab as ImageMagick writes it in binary PPM; colours as 0x00BBGGRR.
struct Grab {
    int width = 0, height = 0;
    std::string rgb;
    bool Load(const std::string& path);
    uint32_t At(int x, int y) const {
        const size_t at = (size_t(y) * width + x) * 3;
        return uint32_t(uint8_t(rgb[at])) | uint32_t(uint8_t(rgb[at + 1])) << 8 | uint32_t(uint8_t(rgb[at + 2])) << 16;
    }
    int Count(uint32_t colour, int left, int top, int right, int bottom) const;
    // Whether the rectangle holds the same pixels in both grabs.
    bool SameAs(const Grab& other, int left, int top, int right, int bottom) const;
    // How many pixels of the rectangle differ between both grabs.
    int Differing(const Grab& other, int left, int top, int right, int bottom) const;
};

// Where a picture (a PPM file) shows in the grab within the rectangle, its pixels in the mask colour left out: the
// picture's top left corner, or false.
bool FindPicture(const Grab& g, const Grab& picture, uint32_t mask, int left, int top, int right, int bottom, int& x,
                 int& y);

// The 24-bit pixel of a bitmap file at (x, y) from its top, as 0x00BBGGRR.
bool BitmapPixel(const std::string& path, int x, int y, uint32_t& colour);
bool BitmapSize(const std::string& path, int& width, int& height);

// A quote board's title row and row height, found down a probe column that holds no text in any row.
struct BoardRows {
    int titleTop = -1, rowHeight = 0;
    int Row(int n) const { return titleTop + n * rowHeight; }  // top of row n, the title being row 0
};
// The runs of one colour down the probe column between top and bottom; the title row is the first run in the
// title colour as high as a row.
bool FindBoard(const Grab& g, uint32_t title, BoardRows& board, int probeX = 40, int top = 60, int bottom = 1040);

// Injected input, queued by the display server in the order given.
void Click(int x, int y, int button = 1);
void DoubleClick(int x, int y);
void MoveTo(int x, int y);
// A left-button drag from one point to another through a few steps, as a hand moves.
void Drag(int fromX, int fromY, int toX, int toY);
// xdotool key names, e.g. "Return", "ctrl+Left".
void Key(const std::string& keys);
// Keys through xdotool's command script on its standard input, so a password never stands on a command line.
void Type(const std::string& text);

// The program in a fresh tree against the simulator; the tree outlives a stop so the program can start again on it.
class ScreenSession : public testing::Test {
  protected:
    static constexpr const char* kUser = "firstscreen";
    static constexpr const char* kPassword = "pw4screen";
    static constexpr int kScreenWidth = 1920;
    static constexpr int kScreenHeight = 1080;

    void SetUp() override;
    void TearDown() override;

    // The day every session runs on, a Thursday's: the feed's, the program's clock's and the web site's, whenever
    // the test runs.
    static constexpr uint32_t kSessionDay = 20261217;
    // The feed's clock, in the stock markets' morning session by default, so prices move. The program's clock
    // starts at the feed's.
    virtual void ChangeFeed(quotesim::FeedOptions&) {}

    // The local web site run.sh serves (news, F10, message and help pages, the notice), served by an nginx of the
    // session's own on a free port that the tree's settings then name, as run.sh lays it; false with the reason.
    bool ServeInfoSite(std::string& why);
    // nginx's log of what it answered ("GET /path HTTP/1.1" status), one line per request.
    std::string InfoSiteLog() const;

    // The simulator and its feed (started again when they run) serving a trading day (yyyymmdd) from a time of it
    // (HHMMSS), the program's clock starting there; the program folder's SERVER.INI names their ports.
    void ServeDay(uint32_t date, uint32_t time);
    // The simulator's options: the shipped settings served, the test account and the account library's; the
    // session's day.
    quotesim::Options SimOptions();
    // The program folder's SERVER.INI naming the simulator's ports and the account server's.
    void WriteServerIni(uint16_t infoPort, uint16_t realtimePort);

    void StartProgram();
    // Starts the program, logs in through the login form and waits for the main window over the screen.
    void StartAndLogIn(Window& frame);
    // Ends the program as a session's end does (a terminate signal) and waits for it within a bounded time; what it
    // writes as it changes (settings, drawings) stays in the tree for the next start. True when it ended in time and
    // cleanly (a crash on the way out fails the test).
    bool StopProgram();
    bool ProgramRunning();
    // With the paper library bound the trading area opens below the board at start-up, on its login page; a click
    // on the 交易 tool button hides it, as a trader who wants the whole page does.
    void HideTradingArea();
    // The trading area's login page fills the lower quarter of the screen.
    static bool TradingAreaShown(const Grab& g);

    std::string GrabScreen(const std::string& name);
    // Grabs the screen until what it shows holds, within a bounded time: the program is another process, and
    // nothing of it reaches this one but its windows and pixels. False (the last grab kept) when time runs out.
    bool GrabUntil(const std::string& name, Grab& grab, const std::function<bool(const Grab&)>& holds, int seconds);
    // What the program wrote, for a failure's message.
    std::string ProgramLog() const;
    std::string ProgramState() const;
    // The centre of a picture of one of the default skin's strips (toolbar.bmp, linetool.bmp: square pictures
    // side by side, the mask colour left out) where the grab shows it within the rectangle.
    bool FindSkinPicture(const Grab& g, const std::string& file, int image, int left, int top, int right, int bottom,
                         int& x, int& y);
    // The centre of a main toolbar button in the grab, found by its picture in the skin's image strip.
    bool FindToolButton(const Grab& g, int image, int& x, int& y);
    // The paper broker's account in the program folder (simtrader.acc, the password hashed, funds 1,000,000), for a
    // trading login: VX_SIM_TRADE_ACCOUNT=account=password from the environment, else account 8001 with a password
    // made for this run; kept in tradeAccount_ and tradePassword_.
    void LayPaperAccount();
    // A colour of the colour scheme the program shows (slot 0 to 67), as a grab reads it.
    uint32_t SchemeColour(int slot) const;
    // A visible window of the program other than the main window, no larger than the given size and at least the
    // given one, waited for within a bounded time.
    bool WaitForPopup(const Window& frame, int maxWidth, int maxHeight, Window& found, int seconds, int minWidth = 21,
                      int minHeight = 21);
    // Clicks a title of the menu bar and waits for its drop-down.
    void OpenMenu(const Window& frame, int titleX, Window& menu);
    // A window of the program other than those given, at least this large, waited for within a bounded time.
    bool WaitForOther(const std::vector<std::string>& known, int minWidth, int minHeight, Window& found);
    // Whether the window is gone within a bounded time.
    bool WindowGone(const std::string& id);
    // From the start page, the keyboard wizard opens the code's trend chart over the page; the grab shows it. The
    // grabs kept on the way are named after `name` when one is given.
    void OpenTrendChart(const Window& frame, const char* code, Grab& chart, const std::string& name = "");

    vxtest::RuntimeTree tree_;
    std::unique_ptr<peers::Peer> site_;
    // Before the simulator, whose info logins ask it whom the account library verified.
    quotesim::AccountServer accounts_;
    quotesim::QuoteSim sim_;
    std::unique_ptr<quotesim::RealtimeFeed> feed_;
    pid_t program_ = -1;
    int runs_ = 0;
    std::string programClock_;  // where the program's clock starts, China time
    std::string tradeAccount_, tradePassword_;
};

}  // namespace screen

#endif  // VX_FIRST_SCREEN_TESTS
