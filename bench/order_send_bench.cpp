// A key on panel A's focused 买入 to the broker's OrderInsert, express orders on: the main frame over the quote
// simulator's markets, the paper-trading library bound from the program folder and logged in to the trading pages.
// Timed from the key's message to the library's entry; the order's answers are taken in untimed.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/application_main.h"
#include "bench/login_form_pass.h"
#include "bench/pump_until.h"
#include "controls/owner_draw_panel.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "mainframe/tmframe.h"
#include "marketdata/info_client.h"
#include "marketdata/market_data.h"
#include "marketdata/stkptr.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "core/current_packed_time.h"
#include "marketdata/data_io.h"
#include "tests/shared/market_fixture.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/test_frame.h"
#include "tools/marketgen/quote_book.h"
#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/quote_sim.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_login.h"
#include "trading/trade_stores.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/application.h"
#include "views/view_services.h"
#include "win32/layer.h"
#include "win32/vxgui.h"
#include "win32/win32.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The library's own OrderInsert, and when the terminal last entered it.
int (*g_insert)(const char*, const char*, double, int, char, char, char, char, char*, char*) = nullptr;
Clock::time_point g_entered;
long g_entries = 0;

int TimedInsert(const char* code, const char* exchange, double price, int volume, char direction, char offset,
                char hedge, char priceType, char* ref, char* message) {
    g_entered = Clock::now();
    ++g_entries;
    return g_insert(code, exchange, price, volume, direction, offset, hedge, priceType, ref, message);
}

// A runtime tree in a folder of its own, the process in its program folder; removed with its markets.
class PaperTree {
  public:
    PaperTree() {
        char pattern[] = "/tmp/vxbench-XXXXXX";
        root_ = mkdtemp(pattern) ? pattern : "";
        previous_ = fs::current_path().string();
        for (auto sub : {"VexaUser", "vexa/program", "vexa/cfg", "vexa/data"})
            fs::create_directories(fs::path(root_) / sub, ec_);
        fs::current_path(Program(), ec_);
        VxSetModuleFileName(Program() + "/vexan");
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 2, 0);
    }
    ~PaperTree() {
        DestroyMarkets();
        DestroyInfoClient();
        CurrentPackedTime = PackedDateTime::FromValue(0);
        std::error_code ec;
        fs::current_path(previous_, ec);
        VxSetModuleFileName("");
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    std::string Program() const { return root_ + "/vexa/program"; }
    std::string Cfg() const { return root_ + "/vexa/cfg"; }
    std::string User() const { return root_ + "/VexaUser"; }
    void Write(const std::string& relative, const std::string& bytes) const {
        std::ofstream(fs::path(root_) / relative, std::ios::binary | std::ios::trunc) << bytes;
    }
    // No market of its own: the simulator's come with the start-up download. The paper library with its logging
    // and core libraries beside the program, and account 8001 with the funds given.
    bool Lay(const char* funds = "1000000") const {
        if (root_.empty() || ec_) return false;
        uint32_t version = kDataVersion;
        Write("vexa/cfg/mkinfo.cfg", vxtest::MakeTableFile({}));
        Write("vexa/data/ver.id", std::string(reinterpret_cast<const char*>(&version), 4));
        std::error_code ec;
        fs::copy(VX_PROJECT_ROOT "/dist/cfg", Cfg(), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
        fs::copy(VX_GENERATED_SKINS, fs::path(Program()) / "skin",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        for (auto [built, as] : {std::pair{VX_KCORE_SO, "kcore.so"}, std::pair{VX_DIZIDERE_SO, "dizidere.so"},
                                 std::pair{VX_SIMTRADER_SO, "simtrader.so"}})
            fs::copy_file(built, fs::path(Program()) / as, fs::copy_options::overwrite_existing, ec);
        if (ec || sodium_init() < 0) return false;
        char hash[crypto_pwhash_STRBYTES];
        const char* password = "paper-pass";
        if (crypto_pwhash_str(hash, password, strlen(password), crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN))
            return false;
        Write("vexa/program/simtrader.acc", std::string("8001\t") + hash + "\t" + funds + "\t模拟账户\n");
        return true;
    }

  private:
    std::string root_, previous_;
    std::error_code ec_;
};

using bench::PumpUntil;

void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

// The main frame logged in to the paper library's trading pages at 10:00 on a Monday (the clock injected), with panel
// A on cu2601 and express orders on; every box answered Yes and counted. Error() says what did not come up.
class PaperTerminal {
  public:
    explicit PaperTerminal(const char* funds = "1000000") : user_(tree_.User()) {
        if (!tree_.Lay(funds)) {
            error_ = "the program folder was not laid";
            return;
        }
        ESockWnd::CreateShared();
        // Monday 5 January 2026 at 10:00 in China, in the futures' morning session, whatever the hour; the paper
        // library reads it as local time.
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        std::tm morning{};
        morning.tm_year = 2026 - 1900;
        morning.tm_mday = 5;
        morning.tm_hour = 2;
        tenOClock_ = int64_t(timegm(&morning)) * 1000;
        VxSetClockOverride(tenOClock_);
        VxSetMessageBoxResponder([this](const VxMessageBoxRequest& r) {
            ++boxes;
            lastBox = r.textUtf8;
            return IDYES;
        });
        error_ = Open();
    }
    ~PaperTerminal() {
        if (frame_) CloseTestFrame(frame_, true);
        VxSetMessageBoxResponder(nullptr);
        VxSetClockOverride(std::nullopt);
        bench::StopAnsweringForms();
        sim_.Stop();
        ESockWnd::DeleteShared();
        TraderApi = {};
        TradingOptions = TradingSettings{};
    }
    PaperTerminal(const PaperTerminal&) = delete;
    PaperTerminal& operator=(const PaperTerminal&) = delete;

    const char* Error() const { return error_; }
    // The injected clock this many seconds after 10:00.
    void SetClock(int seconds) { VxSetClockOverride(tenOClock_ + int64_t(seconds) * 1000); }
    TMFrame& Frame() { return *frame_; }
    // cu2601's best bid and ask at 10:00.
    int Bid() const { return bid_; }
    int Ask() const { return ask_; }
    int boxes = 0;
    std::string lastBox;

  private:
    const char* Open() {
        if (!sim_.Start()) return "no quote simulator";
        {
            TNormalClnt startUp;
            if (!startUp.Create() || startUp.ConnectVia("127.0.0.1", sim_.Port(quotesim::Channel::Info)) != kPathOpen ||
                startUp.DownloadMarketInfo() <= 0)
                return "no market information";
            SetInfoClient(&startUp);
            const bool built = InitMarkets(1, nullptr);
            SetInfoClient(nullptr);
            if (!built) return "the markets were not built";
        }
        bench::PassLoginForm();
        frame_ = new TMFrame(nullptr);
        TMFrame& f = *frame_;
        if (!f.Trade->Bound()) return "the paper library was not bound";
        f.Show();
        // The login as the page takes it: account, password and code, 登录, 认可 on the broker's notice, then 确认 on
        // the system notice.
        TradeSession& session = f.Trade->Events().Session();
        if (!PumpUntil([&] { return f.Panel7->Visible && IsWindowVisible(f.XPButton5->Handle); }))
            return "no login page";
        f.XPComboBox1->Text = "8001";
        f.XPEdit5->Text = "paper-pass";
        f.XPEditSK1->Text = f.Trade->Login().VerifyCode();
        f.XPButton5Click(f.XPButton5);
        if (!PumpUntil([&] { return session.TradingPage == TradingPage::BrokerNote; }))
            return "no broker's notice after the login";
        f.XPButton19Click(f.XPButton19);
        if (!PumpUntil([&] { return session.TradingPage == TradingPage::SystemNotice; })) return "no notice after 认可";
        f.XPButton19Click(f.XPButton19);
        if (!PumpUntil([&] { return session.TradingPage == TradingPage::Trade; })) return "no trading pages";

        const marketgen::SyntheticMarket market(20260105, 20260105);
        marketgen::QuoteBook board(market);
        const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
        uint32_t contract = 0;
        const EArray<CContractInfo>& contracts = f.Trade->Stores().contracts;
        for (int i = 0; i < contracts.GetCount(); ++i)
            if (strcmp(contracts.GetItems()[i].code, "cu2601") == 0) contract = contracts.GetItems()[i].stkptr;
        if (!cu || !contract || !GetViewServices()) return "no cu2601 to trade";
        const auto& book = board.At(2100, int(cu - market.FindMarket(2100)->instruments.data()), 10 * 3600);
        bid_ = book.bids[0].price;
        ask_ = book.asks[0].price;
        TradingOptions.ExpressOrder = true;
        GetViewServices()->LinkContractToOrderPanel(STKPTR(contract), 1);
        return nullptr;
    }

    PaperTree tree_;
    nettest::ScopedUserPath user_;
    quotesim::QuoteSim sim_;
    TMFrame* frame_ = nullptr;
    const char* error_ = nullptr;
    int bid_ = 0, ask_ = 0;
    int64_t tenOClock_ = 0;
};

void BM_BuyKeyToOrderInsert(benchmark::State& state) {
    PaperTerminal terminal;
    if (terminal.Error()) return state.SkipWithError(terminal.Error());
    TMFrame& f = terminal.Frame();
    // A buy below the bid so every order rests, one lot (25 within the funds); no confirmation.
    f.XPEdit1002->Text = std::to_string(terminal.Bid() - 200).c_str();
    f.XPEdit1001->Text = "1";
    PumpFor(200);
    g_insert = TraderApi.OrderInsert;
    TraderApi.OrderInsert = TimedInsert;
    HWND buy = f.XPButton1032->Handle;
    SetFocus(buy);
    const int boxesBefore = terminal.boxes;
    for (auto _ : state) {
        const long before = g_entries;
        const Clock::time_point pressed = Clock::now();
        VxInjectKey(buy, true, VK_SPACE, " ", 0, false);
        VxInjectKey(buy, false, VK_SPACE, "", 0, false);
        while (g_entries == before && Clock::now() - pressed < std::chrono::seconds(5)) Application->ProcessMessages();
        if (g_entries == before) {
            const std::string why = "the key sent no order; last box: " + terminal.lastBox;
            TraderApi.OrderInsert = g_insert;
            return state.SkipWithError(why.c_str());
        }
        state.SetIterationTime(std::chrono::duration<double>(g_entered - pressed).count());
        // The order's answers, and the focus back on 买入 for the next key, out of the CPU column too.
        state.PauseTiming();
        PumpFor(20);
        SetFocus(buy);
        state.ResumeTiming();
    }
    TraderApi.OrderInsert = g_insert;
    if (terminal.boxes != boxesBefore) {
        const std::string why = "a box was shown for an express order: " + terminal.lastBox;
        state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_BuyKeyToOrderInsert)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(25);

// The heap in use now (the allocator's small blocks and its mapped ones), in MiB; and the resident memory.
double HeapMiB() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double ResidentMiB() {
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A day's trading in memory: one-lot buys of cu2601 well above the ask through panel A's 买入 key, the clock two
// seconds on for each (a second's ask level fills a few lots), each filled at once and its answers taken in before
// the next (funds for them all). heap_mib and rss_mib after the last fill;
// heap_kib_per_fill, what the heap grew by a fill over the fills after the first 20 (what a fill costs to keep).
void BM_FilledOrdersHeld(benchmark::State& state) {
    const int fills = int(state.range(0));
    PaperTerminal terminal("1000000000");
    if (terminal.Error()) return state.SkipWithError(terminal.Error());
    TMFrame& f = terminal.Frame();
    f.XPEdit1002->Text = std::to_string(terminal.Ask() + 3000).c_str();
    f.XPEdit1001->Text = "1";
    PumpFor(200);
    const EArray<Trade_Lite>& trades = f.Trade->Stores().trades;
    HWND buy = f.XPButton1032->Handle;
    double heapAfterWarmUp = 0, heap = 0, rss = 0;
    for (auto _ : state) {
        for (int n = 0; n < fills; ++n) {
            const int before = trades.GetCount();
            terminal.SetClock(2 * n);
            SetFocus(buy);
            VxInjectKey(buy, true, VK_SPACE, " ", 0, false);
            VxInjectKey(buy, false, VK_SPACE, "", 0, false);
            if (!PumpUntil([&] { return trades.GetCount() > before; }, 10000)) {
                const std::string why = "order " + std::to_string(n) + " was not filled; last box: " + terminal.lastBox;
                return state.SkipWithError(why.c_str());
            }
            if (n + 1 == 20) heapAfterWarmUp = HeapMiB();
        }
        PumpFor(200);
        heap = HeapMiB();
        rss = ResidentMiB();
    }
    state.counters["heap_mib"] = benchmark::Counter(heap);
    state.counters["rss_mib"] = benchmark::Counter(rss);
    state.counters["heap_kib_per_fill"] = benchmark::Counter((heap - heapAfterWarmUp) * 1024.0 / double(fills - 20));
}
BENCHMARK(BM_FilledOrdersHeld)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
