// The whole program under a quote feed: the installed program, started as its own process on the display the
// benchmark runs on (an Xvfb of its own), logs in through its login form to the quote simulator on 127.0.0.1 and
// opens a page of a board of the first futures exchange, that exchange's first contract's trend chart and its
// candlestick chart. The simulator then pushes quote records for the board's contracts at a rate paced by the wall
// clock, first with no key typed, then again while a digit typed on the board every half second opens the keyboard
// wizard and Esc closes it again. Figures per rate, from the first phase: read_per_s, the records the program read
// a second (those pushed less those still waiting in the loopback connection's queues at the end); behind_s, the
// seconds of feed the program had not read by then (unread in the queues, or never sent while its full socket held
// the simulator back); program_of_core, the program's CPU time over the wall time. From the second phase: key_ms
// and worst_key_ms, from a key's arrival (the key sent through the display server's test extension, timed once the
// server has taken it) to the keyboard wizard's first paint (its window's first damage); with_keys_of_core, the
// program's CPU
// with the wizard opening and closing. rss_mib, its resident memory after the feed.
// BM_ProgramMemoryWhileTrading: the same program and page with the paper broker in its program folder, its trading
// area logged in, through an afternoon's trading session on an injected clock: the simulator's feed clock, the
// broker's time of day and the program's own clock (a frozen clock the benchmark moves on a second at a time, read
// from a file by libfaketime) advance together, the feed pushes each simulated second's records, and every few
// simulated seconds a one-lot buy of the board's first contract at the broker's ask is typed into panel A, sent and
// filled. Figures: the program's resident memory (rss) at the start and after each ten simulated minutes, the peak seen
// during the session, the kernel's high-water mark since start (which includes the paper library's check of the trading
// password at the login, 64 MiB for a moment), the anonymous share at the end, the orders filled and the quote records
// pushed.
//
// Run it on a release build under a display server: DISPLAY=:N build/release/bench/whole_program_bench (the trading
// session alone: --benchmark_filter=BM_ProgramMemoryWhileTrading; it needs libfaketime).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/record_frames.h"
#include "tests/shared/outside_program.h"
#include "tests/trading/control_port.h"
#include "tools/marketgen/exchange_blocks.h"
#include "tools/quotesim/account_server.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"
#include "tools/quotesim/served_blocks.h"
#include "views/page_file.h"
#include "views/view_attr.h"
// Last: its macros (Below, Success) would rename the names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using quotesim::Channel;

constexpr const char* kUser = "wholebench";
constexpr const char* kPassword = "pw4bench";
constexpr const char* kTradeAccount = "8001";
constexpr const char* kTradePassword = "pw4trade";
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr int kFramesPerSecond = 200;
constexpr int kFeedSeconds = 10;
// The keyboard wizard's window, known on the screen by its height and least width: it widens to fit the rows it
// shows (151 px before its first showing, 161 and up after), so a later repetition finds it wider.
constexpr int kWizardMinWidth = 151, kWizardHeight = 167;
// Where a page node lies in its parent's rectangle, as page files store it.
constexpr int32_t kLeft = 1, kRight = 2, kTop = 3, kBottom = 4;

// The day and hour every session runs on, a Thursday morning's: the feed's, the program's clock's and the
// speed test's, whenever the benchmark runs.
constexpr uint32_t kSessionDay = 20261217;
constexpr char kSessionClock[] = "2026-12-17 10:00:00";

using outside::Quote;
using outside::ReadPath;
using outside::Shell;
using outside::WaitForWindow;
using XWindow = outside::Window;

// One view's two records of a page, on the contract of that text.
void AppendLeaf(std::vector<uint8_t>& body, ViewKind kind, const std::string& contract, float share, int32_t side) {
    VIEW_ATTR_15 attr;
    InitViewAttr(kind, attr);
    attr.contract.SetNone();
    VIEW_ATTR_FILE_VERSION_15 record;
    VIEW_ATTR_FILE_VERSION_15::FromAttr(record, attr);
    strncpy(record.contractText, contract.c_str(), kContractTextSize - 1);
    MVCDATA_16 data;
    data.columnCount = attr.columnCount;
    data.fixedColumns = attr.fixedColumns;
    memcpy(data.columnIds, attr.columnIds, sizeof data.columnIds);
    data.trendPanes = 2;
    const char* graphs[] = {"K", "VOL", "MACD"};
    data.graphCount = 3;
    for (int i = 0; i < data.graphCount; ++i) strncpy(data.graphNames[i], graphs[i], kNameSize - 1);
    strncpy(data.overlayNames[0], "MA", kNameSize - 1);
    const PageNodeRecord node{0, 0, 1, side, share};
    body.insert(body.end(), reinterpret_cast<const uint8_t*>(&node), reinterpret_cast<const uint8_t*>(&node + 1));
    AppendLeafRecords(body, record, data);
}

// The start page: the shipped board of the exchanges' blocks on the left half, the contract's trend chart above its
// candlestick chart on the right half.
std::vector<uint8_t> ThreeViewPage(const std::string& contract) {
    const std::vector<uint8_t> start = StartPageImage(contract.c_str());
    std::vector<uint8_t> body;
    auto put = [&](const PageNodeRecord& n) {
        body.insert(body.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n + 1));
    };
    auto patch = [&](size_t at, int32_t first, int32_t second) {
        memcpy(body.data() + at, &first, 4);
        memcpy(body.data() + at + 4, &second, 4);
    };
    put({0, 0, 0, kLeft, 1.0f});
    const int32_t board = int32_t(body.size());
    // The shipped board's node and records, its side and share made the left half's.
    body.insert(body.end(), start.begin() + kPageHeaderSize, start.end());
    const PageNodeRecord left{0, 0, 1, kLeft, 0.5f};
    memcpy(body.data() + board, &left, sizeof left);
    const int32_t right = int32_t(body.size());
    put({0, 0, 0, kRight, 0.5f});
    const int32_t trend = int32_t(body.size());
    AppendLeaf(body, ViewKind::Trend, contract, 0.5f, kTop);
    const int32_t candles = int32_t(body.size());
    AppendLeaf(body, ViewKind::KLine, contract, 0.5f, kBottom);
    patch(0, board, right);
    patch(size_t(right), trend, candles);
    PageFileHeader header{};
    memcpy(header.magic, "vxpage16", 8);
    strncpy(header.name, "起始页", kPageNameSize - 1);
    header.length = uint32_t(body.size());
    std::vector<uint8_t> out(sizeof header + body.size());
    memcpy(out.data(), &header, sizeof header);
    std::copy(body.begin(), body.end(), out.begin() + sizeof header);
    return out;
}

// Bytes pushed on the loopback connection to that port and not yet read by the program: the server side's send
// queue and the program side's receive queue, from the kernel's table of TCP sockets.
uint64_t QueuedBytes(uint16_t port) {
    std::istringstream table(ReadPath("/proc/net/tcp"));
    std::string line;
    std::getline(table, line);
    uint64_t queued = 0;
    while (std::getline(table, line)) {
        unsigned localPort = 0, remotePort = 0, state = 0;
        unsigned long tx = 0, rx = 0;
        if (sscanf(line.c_str(), " %*d: %*8x:%x %*8x:%x %x %lx:%lx", &localPort, &remotePort, &state, &tx, &rx) != 5)
            continue;
        if (state != 1) continue;  // established
        if (localPort == port) queued += tx;
        if (remotePort == port) queued += rx;
    }
    return queued;
}

// The CPU seconds and resident memory of a process.
double ProcessCpuSeconds(pid_t pid) {
    const std::string stat = ReadPath("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    unsigned long user = 0, system = 0;
    if (close == std::string::npos ||
        sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

double ResidentMiB(pid_t pid) {
    long pages = 0, resident = 0;
    std::istringstream in(ReadPath("/proc/" + std::to_string(pid) + "/statm"));
    in >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The screen's top-level windows as the program maps, paints and unmaps them, and keys sent to it through the display
// server's test extension, so a key's time starts when the server has taken it, not at a helper process's start.
class WindowWatch {
  public:
    WindowWatch() : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error) ||
            !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        }
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    }
    ~WindowWatch() {
        if (display_) XCloseDisplay(display_);
    }
    bool Ok() const { return display_ != nullptr; }
    void Drain() {
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
        }
    }
    // Presses and releases a key; when the server had taken both.
    Clock::time_point Key(KeySym key) {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
        return Clock::now();
    }
    // Watches the painting of the top-level windows of that height and at least that width (mapped or not yet), so a
    // window's first paint after a key is seen however soon it follows its map; what they painted so far is forgotten.
    void WatchPaints(int minWidth, int height) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) Watch(children[i], minWidth, height);
            if (children) XFree(children);
        }
        for (auto& [window, damage] : damages_) XDamageSubtract(display_, damage, None, None);
        XSync(display_, False);
        Drain();
    }
    // Waits (bounded) for a watched window of that height and least width to paint; when its paint was seen.
    bool WaitPainted(int minWidth, int height, Clock::time_point limit, Clock::time_point& at) {
        while (Next(limit)) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == MapNotify) Watch(e.xmap.window, minWidth, height);
            if (e.type == damageEvent_ + XDamageNotify) {
                at = Clock::now();
                return true;
            }
        }
        return false;
    }
    // Waits (bounded) for a top-level window to be unmapped.
    bool WaitUnmapped(Clock::time_point limit) {
        while (Next(limit)) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == UnmapNotify) return true;
        }
        return false;
    }

  private:
    void Watch(Window window, int minWidth, int height) {
        XWindowAttributes a{};
        if (damages_.count(window) || !XGetWindowAttributes(display_, window, &a) || a.width < minWidth ||
            a.height != height)
            return;
        damages_[window] = XDamageCreate(display_, window, XDamageReportNonEmpty);
    }
    // Whether an event is there before the limit.
    bool Next(Clock::time_point limit) {
        while (!XPending(display_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, int(std::min<long long>(left, 100)));
        }
        return true;
    }
    Display* display_;
    int damageEvent_ = 0;
    std::map<Window, Damage> damages_;
};

// What a trading session adds to the program's session: the feed's and the program's clock start at that time of
// the session's day and move only as the benchmark moves them (elapsed), and the paper broker's account is laid in
// the program folder.
struct TradingClock {
    uint32_t time = 0;  // HHMMSS
    const std::atomic<uint64_t>* elapsedMs = nullptr;
};

// The program's clock as libfaketime reads it from a file: frozen at the time written there, its monotonic clock
// (timers, waits) left alone.
constexpr char kFakeTimeLibrary[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// The program in a fresh tree, logged in to the simulator with the page open; the feed pushes nothing by itself.
class ProgramSession {
  public:
    explicit ProgramSession(TradingClock trading = {}) : trading_(trading) {
        root_ = (fs::temp_directory_path() / "vxwhole-XXXXXX").string();
        if (!mkdtemp(root_.data())) return;
        const std::string program = root_ + "/vexa/program", cfg = root_ + "/vexa/cfg", user = root_ + "/VexaUser";
        for (const std::string& dir : {program, cfg, user, root_ + "/vexa/data"}) fs::create_directories(dir);
        fs::permissions(user, fs::perms::owner_all, fs::perm_options::replace);
        Shell(Quote(VX_CMAKE_COMMAND) + " --install " + Quote(VX_BUILD_DIR) + " --prefix " + Quote(program) +
              " --component program");
        if (!fs::exists(program + "/vexan")) {
            Fail("the program did not install");
            return;
        }
        fs::copy(VX_SOURCE_DIR "/dist/cfg", cfg, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        outside::KeepClockCheckLocal(cfg);

        quotesim::Options options;
        options.serveDir = VX_SOURCE_DIR "/dist/cfg";
        options.login.accounts[kUser] = kPassword;
        options.login.libraryAccount =
            outside::AddBridgeAccount(options.login.accounts, VX_SOURCE_DIR "/dist/cfg/usersetting.ini");
        options.library = &accounts_;
        // A trading session's market is its day's, as the paper broker beside it lists and quotes it (the program
        // runs it on the clock's day): the board, the history and the broker then follow one walk of each contract.
        if (trading_.elapsedMs) options.tradingDate = int(kSessionDay);
        if (!sim_.Start(options)) {
            Fail("the simulator could not listen");
            return;
        }
        auto catalog = std::make_shared<quotesim::DownloadCatalog>();
        quotesim::AddSystemFiles(*catalog, sim_.Market(), options.serveDir);
        quotesim::AddExchangeBlocks(*catalog, sim_.Market());
        quotesim::ServeDownloads(sim_, catalog);
        quotesim::FeedOptions feed;
        feed.date = kSessionDay;
        feed.time = trading_.elapsedMs ? trading_.time : 100000;
        feed.timed = false;
        if (trading_.elapsedMs) feed.elapsedMs = [elapsed = trading_.elapsedMs] { return elapsed->load(); };
        feed_ = std::make_unique<quotesim::RealtimeFeed>(sim_.Market(), feed);
        feed_->Serve(sim_);
        accounts_.AddAccount(kUser, kPassword);
        if (!accounts_.Start()) {
            Fail("the account server could not listen");
            return;
        }

        // The first futures exchange's contracts, which the board shows and the feed quotes.
        const auto blocks = marketgen::ExchangeBlocks(sim_.Market());
        if (blocks.empty() || blocks[0].blocks.empty()) {
            Fail("no exchange block");
            return;
        }
        members_ = blocks[0].blocks[0].members;
        const marketgen::MarketDef* market = sim_.Market().FindMarket(members_[0].marketId);
        if (!market) {
            Fail("no market of the first block");
            return;
        }
        const std::vector<uint8_t> page = ThreeViewPage(market->folder + " " + members_[0].code);
        std::ofstream(cfg + "/vavuri0.ppg", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(page.data()), std::streamsize(page.size()));

        const std::string info = std::to_string(sim_.Port(Channel::Info));
        realtimePort_ = sim_.Port(Channel::Realtime);
        const std::string realtime = std::to_string(realtimePort_);
        const std::string login = std::to_string(accounts_.Port());
        std::ofstream(program + "/SERVER.INI", std::ios::binary | std::ios::trunc)
            << "[Server]\r\nAddress=127.0.0.1\r\nPort=" + info + "\r\nPort2=" + realtime +
                   "\r\nLoginServer=127.0.0.1\r\nLoginPort=" + login +
                   "\r\nUserName=\r\n[RIGHT]\r\nsvraddr0=127.0.0.1\r\ncompany0=sim\r\nNetwork0=1\r\nsvrport0=" + info +
                   "\r\nlogin0=127.0.0.1\r\nloginport0=" + login +
                   "\r\nlastindex=0\r\n[Option]\r\nLoginTimeout=5000\r\nAutoChangeServer=1\r\n"
                   "[SpeedTest]\r\nAskSpeedTest=1\r\nTestIntervalDays=30\r\nLastSpeedTestData=" +
                   std::to_string(kSessionDay) + "\r\n";
        if (trading_.elapsedMs && !LayPaperAccount(program, cfg)) return;
        if (!StartAndLogIn()) return;
        ok_ = true;
    }
    ~ProgramSession() {
        if (program_ > 0) {
            kill(program_, SIGTERM);
            const auto end = Clock::now() + std::chrono::seconds(30);
            bool ended = false;
            while (!ended && Clock::now() < end) {
                ended = waitpid(program_, nullptr, WNOHANG) == program_;
                if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!ended) {
                kill(program_, SIGKILL);
                waitpid(program_, nullptr, 0);
            }
        }
        accounts_.Stop();
        if (feed_) feed_->Stop();
        sim_.Stop();
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    std::string Log() const { return ReadPath(root_ + "/vexan.log"); }
    tradingtest::ControlPort& Broker() { return broker_; }
    // Moves the program's clock to that time (HHMMSS) of that day.
    void SetProgramClock(uint32_t date, uint32_t time) {
        char text[40];
        snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u\n", date / 10000, date / 100 % 100, date % 100,
                 time / 10000, time / 100 % 100, time % 100);
        const std::string temporary = clockFile_ + ".new";
        std::ofstream(temporary, std::ios::trunc) << text;
        fs::rename(temporary, clockFile_);
    }
    pid_t Program() const { return program_; }
    bool Running() const { return program_ > 0 && waitpid(program_, nullptr, WNOHANG) == 0; }
    quotesim::QuoteSim& Sim() { return sim_; }
    quotesim::RealtimeFeed& Feed() { return *feed_; }
    uint16_t RealtimePort() const { return realtimePort_; }
    const std::vector<marketgen::BlockMember>& Members() const { return members_; }
    const XWindow& Frame() const { return frame_; }

  private:
    void Fail(const std::string& text) { error_ = text; }

    // The paper broker's account 8001 with ample funds; the broker's notice left out, so the login's only page is
    // its lists'.
    bool LayPaperAccount(const std::string& program, const std::string& cfg) {
        fs::remove(cfg + "/brokernote.txt");
        // The password goes to the accounts tool on its standard input, never on a command line.
        FILE* tool = popen((Quote(VX_BUILD_DIR "/tools/simtrader/simaccount") + " " +
                            Quote(program + "/simtrader.acc") + " " + kTradeAccount + " 1000000000 >/dev/null 2>&1")
                               .c_str(),
                           "w");
        if (!tool) return Fail("simaccount did not start"), false;
        fprintf(tool, "%s\n", kTradePassword);
        if (pclose(tool) != 0) return Fail("simaccount could not write the account"), false;
        return true;
    }

    bool StartAndLogIn() {
        const std::string program = root_ + "/vexa/program", log = root_ + "/vexan.log";
        if (trading_.elapsedMs) {
            // The program's clock from the file, frozen between the benchmark's moves; the variables reach the
            // program only, set around its start.
            if (!fs::exists(kFakeTimeLibrary)) {
                Fail("no libfaketime for the program's clock");
                return false;
            }
            clockFile_ = root_ + "/clock";
            SetProgramClock(kSessionDay, trading_.time);
            setenv("LD_PRELOAD", kFakeTimeLibrary, 1);
            setenv("FAKETIME_TIMESTAMP_FILE", clockFile_.c_str(), 1);
            setenv("FAKETIME_DONT_FAKE_MONOTONIC", "1", 1);
            setenv("FAKETIME_CACHE_DURATION", "1", 1);
            setenv("VX_SIM_MARKET_DAY", "clock", 1);
            program_ = outside::StartProgram(program, log, "");
            for (const char* name : {"LD_PRELOAD", "FAKETIME_TIMESTAMP_FILE", "FAKETIME_DONT_FAKE_MONOTONIC",
                                     "FAKETIME_CACHE_DURATION", "VX_SIM_MARKET_DAY"})
                unsetenv(name);
        } else {
            program_ = outside::StartProgram(program, log, kSessionClock);
        }
        XWindow form;
        if (!WaitForWindow(program_, 700, 400, form, 120)) {
            Fail("no login form; the program said: " + ReadPath(log));
            return false;
        }
        // The name field (a name kept from an earlier login cleared), Enter, the password, Enter.
        Shell("xdotool mousemove --sync " + std::to_string(form.x + 566) + " " + std::to_string(form.y + 123) +
              " click 1");
        Shell("xdotool key End key --repeat 40 BackSpace");
        Shell("printf 'type --delay 40 %s\\n' " + Quote(kUser) + " | xdotool -");
        Shell("xdotool key --delay 40 Return");
        Shell("printf 'type --delay 40 %s\\n' " + Quote(kPassword) + " | xdotool -");
        Shell("xdotool key --delay 40 Return");
        if (!WaitForWindow(program_, kScreenWidth, kScreenHeight, frame_, 120)) {
            Fail("no main window; the program said: " + ReadPath(log));
            return false;
        }
        // The realtime channel logged in and the page's views asked for their data.
        if (!sim_.WaitForClients(Channel::Realtime, 1, 60000)) {
            Fail("the program never opened the real-time channel");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // The board's first row takes the keys.
        Shell("xdotool mousemove --sync 200 200 click 1");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return true;
    }

    TradingClock trading_;
    std::string root_, error_, clockFile_;
    // Names its port to the paper library through the environment, so before the program starts.
    tradingtest::ControlPort broker_;
    // Before the simulator, whose info logins ask it whom the account library verified.
    quotesim::AccountServer accounts_;
    quotesim::QuoteSim sim_;
    std::unique_ptr<quotesim::RealtimeFeed> feed_;
    std::vector<marketgen::BlockMember> members_;
    uint16_t realtimePort_ = 0;
    pid_t program_ = -1;
    XWindow frame_;
    bool ok_ = false;
};

ProgramSession& Session() {
    static ProgramSession session;
    return session;
}

// The feed's records, each one size: a deal of a board contract with a total volume one above the last.
std::string Record(const marketgen::BlockMember& member, int64_t serial) {
    quotesim::QuoteFields q;
    q.marketId = member.marketId;
    q.code = member.code;
    q.time = 100000;
    q.last = 3500000 + int32_t(serial * 7 % 500) * 100;
    q.high = 3600000;
    q.low = 3400000;
    q.totalVolume = double(100000000 + serial);
    q.currentVolume = 1;
    return quotesim::QuoteRecordBytes(1, q);
}

// What one phase of the feed measured.
struct Phase {
    double read = 0, behind = 0, wall = 0, cpu = 0, keyMs = 0, worstKeyMs = 0;
    int keys = 0, missedKeys = 0;
    bool failed = false;
};

// The feed pushed at that rate for kFeedSeconds; with typed keys, a digit on the board every half second opens the
// keyboard wizard and Esc closes it again. The rest of the feed is read before it returns.
Phase FeedPhase(ProgramSession& session, WindowWatch& watch, int rate, bool typeKeys) {
    static int64_t serial = 0;
    const int perFrame = std::max(1, rate / kFramesPerSecond);
    const auto& members = session.Members();
    Phase phase;
    std::atomic<int64_t> pushed{0};
    std::atomic<uint64_t> pushedBytes{0};
    std::atomic<bool> failed{false};
    const Clock::time_point start = Clock::now(), end = start + std::chrono::seconds(kFeedSeconds);
    const double cpu0 = ProcessCpuSeconds(session.Program());
    std::thread feed([&] {
        Clock::time_point next = start;
        while (next < end) {
            const std::string frames = bench::RecordFrames(perFrame, [&](int64_t) {
                const std::string record = Record(members[size_t(serial % int64_t(members.size()))], serial);
                ++serial;
                return record;
            });
            if (!session.Sim().SendBytes(Channel::Realtime, frames)) {
                failed = true;
                break;
            }
            pushed += perFrame;
            pushedBytes += frames.size();
            next += std::chrono::microseconds(1000000 / kFramesPerSecond);
            std::this_thread::sleep_until(next);
        }
    });
    Clock::time_point nextKey = start + std::chrono::milliseconds(500);
    while (typeKeys && Clock::now() < end) {
        std::this_thread::sleep_until(nextKey);
        nextKey += std::chrono::milliseconds(500);
        watch.WatchPaints(kWizardMinWidth, kWizardHeight);
        const Clock::time_point typed = watch.Key(XK_6);
        Clock::time_point shown;
        if (watch.WaitPainted(kWizardMinWidth, kWizardHeight, typed + std::chrono::seconds(30), shown)) {
            const double ms = std::chrono::duration<double, std::milli>(shown - typed).count();
            phase.keyMs += ms;
            phase.worstKeyMs = std::max(phase.worstKeyMs, ms);
            ++phase.keys;
        } else {
            ++phase.missedKeys;
        }
        watch.Key(XK_Escape);
        watch.WaitUnmapped(Clock::now() + std::chrono::seconds(30));
        if (nextKey < Clock::now()) nextKey = Clock::now() + std::chrono::milliseconds(100);
    }
    feed.join();
    phase.wall = std::chrono::duration<double>(Clock::now() - start).count();
    phase.cpu = ProcessCpuSeconds(session.Program()) - cpu0;
    const double bytesPerRecord = pushed ? double(pushedBytes) / double(pushed) : 1;
    const double unread = double(QueuedBytes(session.RealtimePort())) / bytesPerRecord;
    phase.read = double(pushed) - unread;
    // Unread in the queues, or never sent because the program's full socket held the simulator back.
    phase.behind = std::max(0.0, double(rate) * phase.wall - phase.read) / double(rate);
    phase.failed = failed;
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(120);
    while (QueuedBytes(session.RealtimePort()) > 0 && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return phase;
}

// Each round feeds twice: first with no key typed, for the quote path's own CPU, read rate and lag; then with the
// keyboard wizard opened every half second, for the key latency and the CPU with it.
void BM_ProgramAtRate(benchmark::State& state) {
    const int rate = int(state.range(0));
    ProgramSession& session = Session();
    if (!session.Ok()) return state.SkipWithError(session.Error().c_str());
    WindowWatch watch;
    if (!watch.Ok()) return state.SkipWithError("no display to watch");
    Phase quotes, keyed;
    for (auto _ : state) {
        const Phase a = FeedPhase(session, watch, rate, false);
        if (a.failed) return state.SkipWithError("the simulator could not push the feed");
        if (!session.Running()) return state.SkipWithError("the program ended");
        // The keyed phase is read from its counters; the columns are the first phase's, time and CPU alike.
        state.PauseTiming();
        const Phase b = FeedPhase(session, watch, rate, true);
        state.ResumeTiming();
        if (b.failed) return state.SkipWithError("the simulator could not push the feed");
        if (!session.Running()) return state.SkipWithError("the program ended");
        quotes.read += a.read;
        quotes.behind += a.behind;
        quotes.wall += a.wall;
        quotes.cpu += a.cpu;
        keyed.wall += b.wall;
        keyed.cpu += b.cpu;
        keyed.keyMs += b.keyMs;
        keyed.worstKeyMs = std::max(keyed.worstKeyMs, b.worstKeyMs);
        keyed.keys += b.keys;
        keyed.missedKeys += b.missedKeys;
        state.SetIterationTime(a.wall);
    }
    state.SetItemsProcessed(int64_t(quotes.read));
    state.counters["read_per_s"] = benchmark::Counter(quotes.read / quotes.wall);
    state.counters["behind_s"] = benchmark::Counter(quotes.behind / double(state.iterations()));
    state.counters["program_of_core"] = benchmark::Counter(quotes.cpu / quotes.wall);
    state.counters["with_keys_of_core"] = benchmark::Counter(keyed.cpu / keyed.wall);
    state.counters["key_ms"] = benchmark::Counter(keyed.keys ? keyed.keyMs / keyed.keys : 0);
    state.counters["worst_key_ms"] = benchmark::Counter(keyed.worstKeyMs);
    state.counters["missed_keys"] = benchmark::Counter(keyed.missedKeys);
    state.counters["rss_mib"] = benchmark::Counter(ResidentMiB(session.Program()));
}
BENCHMARK(BM_ProgramAtRate)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// ---- a trading session's memory ----

// The trading area's login page below the page, and panel A on the trading pages (1920 x 1080, default skin).
constexpr int kAccountX = 935, kAccountY = 883, kPasswordX = 935, kPasswordY = 914;
constexpr int kSecurityTypeX = 926, kSecondX = 980, kSecondY = 943;
constexpr int kLoginX = 920, kLoginY = 983, kConfirmX = 924, kConfirmY = 1018;
constexpr int kContractX = 170, kContractY = 852, kVolumeX = 192, kPriceX = 382, kVolumeY = 879;
constexpr int kBuyX = 230, kSendY = 945;
// An afternoon session of the futures markets, clear of their breaks.
constexpr uint32_t kTradingStart = 133000;

void Click(int x, int y) {
    Shell("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}
void Keys(const std::string& keys) {
    Shell("xdotool key --delay 40 " + keys);
}
void Type(const std::string& text) {
    Shell("printf 'type --delay 40 %s\\n' " + Quote(text) + " | xdotool -");
}

// How many lines of the broker's journal or books begin with that word.
int Lines(const std::string& text, const std::string& word) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind(word + "|", 0) == 0 || line == word;
    return n;
}

// Waits (bounded) until the broker's answer to the query holds at least that many lines of the word.
bool WaitForLines(ProgramSession& session, const std::string& query, const std::string& word, int count,
                  int seconds = 60) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end && session.Running()) {
        if (Lines(session.Broker().Send(query), word) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A window of the program other than the main window, within a box's size, waited for (bounded).
bool WaitForBox(ProgramSession& session, int minWidth, int maxWidth, int maxHeight, XWindow& box, int seconds = 60) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end && session.Running()) {
        for (const XWindow& w : outside::VisibleWindows(session.Program()))
            if (w.id != session.Frame().id && w.width >= minWidth && w.width <= maxWidth && w.height <= maxHeight) {
                box = w;
                return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The trading login on the area's login page: account, password, the dynamic-password way with a password of it,
// 登录, then 确认 on each page of the login's steps until the account's lists are asked for. Empty when done.
std::string TradingLogIn(ProgramSession& session) {
    Click(kAccountX, kAccountY);
    Shell("xdotool key End key --repeat 20 BackSpace");
    Type(kTradeAccount);
    Click(kPasswordX, kPasswordY);
    Type(kTradePassword);
    // 动态密码, the second line of the drop-down under 安全方式.
    Click(kSecurityTypeX, kSecondY);
    XWindow list;
    if (!WaitForBox(session, 20, 300, 200, list)) return "no drop-down under 安全方式";
    Click(list.x + list.width / 2, list.y + list.height * 3 / 4);
    Click(kSecondX, kSecondY);
    Type("135790");
    Click(kLoginX, kLoginY);
    if (!WaitForLines(session, "journal", "TradeInitialize", 1)) return "the login did not reach the broker";
    const auto end = Clock::now() + std::chrono::seconds(120);
    while (Lines(session.Broker().Send("journal"), "QueryInvestorPositionDetail") == 0) {
        if (Clock::now() > end || !session.Running()) return "no account lists after the login's pages";
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Click(kConfirmX, kConfirmY);
    }
    return {};
}

// One lot of the board's first contract bought at the broker's ask from panel A, confirmed in its box; waits for its
// fill, the fills the books hold after it.
bool BuyOneLot(ProgramSession& session, int fills, std::string& why) {
    const std::string& code = session.Members()[0].code;
    std::istringstream quote(session.Broker().Send("quote " + code));
    std::string bid, ask;
    if (!std::getline(quote, bid, '|') || !std::getline(quote, ask, '|')) return why = "no quote of " + code, false;
    Click(kVolumeX, kVolumeY);
    Keys("ctrl+a");
    Type("1");
    Click(kPriceX, kVolumeY);
    Keys("ctrl+a");
    Type(ask);
    Click(kBuyX, kSendY);
    XWindow box;
    if (!WaitForBox(session, 100, 800, 600, box)) return why = "no confirmation box", false;
    Keys("Return");
    if (!WaitForLines(session, "books", "trade", fills + 1)) return why = "the buy at " + ask + " did not fill", false;
    return true;
}

double StatusMiB(pid_t pid, const char* field) {
    std::istringstream status(ReadPath("/proc/" + std::to_string(pid) + "/status"));
    const size_t length = strlen(field);
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return atof(line.c_str() + length + 1) / 1024.0;
    return 0;
}

// The trading session, that many simulated minutes with that many orders spread evenly over them. Counters: rss_0_mib
// at the start (logged in, before the first order), rss_10_mib ... after each ten simulated minutes, peak_mib the
// most seen during the session (sampled every simulated second), hwm_mib the kernel's high-water mark since the
// program started, anon_mib the anonymous (heap, mapped) share at the end, fills the orders filled, records the quote
// records pushed.
void BM_ProgramMemoryWhileTrading(benchmark::State& state) {
    const int minutes = int(state.range(0)), orders = int(state.range(1));
    std::atomic<uint64_t> elapsedMs{0};
    ProgramSession session(TradingClock{kTradingStart, &elapsedMs});
    if (!session.Ok()) return state.SkipWithError(session.Error().c_str());
    const std::string date = std::to_string(kSessionDay);
    auto clockAt = [&](uint64_t seconds) {
        return quotesim::MarketClockAt(kSessionDay, kTradingStart, seconds).second;
    };
    const std::string login = TradingLogIn(session);
    if (!login.empty()) return state.SkipWithError((login + "; the program said: " + session.Log()).c_str());
    if (session.Broker().Send("clock " + date + std::to_string(kTradingStart)) != "ok")
        return state.SkipWithError("the broker's control port did not answer");
    Click(kContractX, kContractY);
    Keys("ctrl+a");
    Type(session.Members()[0].code);
    Keys("Return");
    int fills = Lines(session.Broker().Send("books"), "trade");
    const int firstFills = fills;
    const pid_t pid = session.Program();
    std::map<int, double> rssAt;
    double peak = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const uint64_t seconds = uint64_t(minutes) * 60;
        rssAt[0] = ResidentMiB(pid);
        int placed = 0;
        for (uint64_t second = 1; second <= seconds; ++second) {
            // The clocks one second on, that second's records pushed and read.
            elapsedMs = second * 1000;
            const uint32_t time = clockAt(second);
            session.SetProgramClock(kSessionDay, time);
            char held[16];
            snprintf(held, sizeof held, "%06u", time);
            session.Broker().Send("clock " + date + held);
            session.Feed().PushDue(session.Sim());
            const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
            while (QueuedBytes(session.RealtimePort()) > 0 && Clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (placed < orders && second * uint64_t(orders) >= uint64_t(placed + 1) * seconds - seconds / 2) {
                std::string why;
                if (!BuyOneLot(session, fills, why))
                    return state.SkipWithError((why + "; the program said: " + session.Log()).c_str());
                ++placed;
                ++fills;
            }
            if (!session.Running()) return state.SkipWithError("the program ended");
            const double rss = ResidentMiB(pid);
            peak = std::max(peak, rss);
            if (second % 600 == 0) rssAt[int(second / 60)] = rss;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    for (const auto& [minute, rss] : rssAt)
        state.counters["rss_" + std::to_string(minute) + "_mib"] = benchmark::Counter(rss);
    state.counters["rss_end_mib"] = benchmark::Counter(ResidentMiB(pid));
    state.counters["peak_mib"] = benchmark::Counter(peak);
    state.counters["hwm_mib"] = benchmark::Counter(StatusMiB(pid, "VmHWM"));
    state.counters["anon_mib"] = benchmark::Counter(StatusMiB(pid, "RssAnon"));
    state.counters["fills"] = benchmark::Counter(fills - firstFills);
    state.counters["records"] = benchmark::Counter(double(session.Feed().RecordsSent()));
}
BENCHMARK(BM_ProgramMemoryWhileTrading)->Args({40, 220})->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
