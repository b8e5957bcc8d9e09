// A key on panel A's focused 买入 to the broker's OrderInsert, express orders on: the main frame over the quote
// simulator's markets, the paper-trading library bound from the program folder and logged in to the trading pages.
// Timed from the key's message to the library's entry; the order's answers are taken in untimed.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <stdlib.h>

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
    // and core libraries beside the program, and account 8001.
    bool Lay() const {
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
        Write("vexa/program/simtrader.acc", std::string("8001\t") + hash + "\t1000000\t模拟账户\n");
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

void BM_BuyKeyToOrderInsert(benchmark::State& state) {
    PaperTree tree;
    nettest::ScopedUserPath user(tree.User());
    if (!tree.Lay()) return state.SkipWithError("the program folder was not laid");
    ESockWnd::CreateShared();
    quotesim::QuoteSim sim;
    TMFrame* frame = nullptr;
    // Monday 5 January 2026 at 10:00 in China, in the futures' morning session, whatever the hour.
    std::tm morning{};
    morning.tm_year = 2026 - 1900;
    morning.tm_mday = 5;
    morning.tm_hour = 2;
    VxSetClockOverride(int64_t(timegm(&morning)) * 1000);
    // No box may stop the run: each is answered Yes and counted (closing trading asks one).
    int boxes = 0;
    std::string lastBox;
    VxSetMessageBoxResponder([&](const VxMessageBoxRequest& r) {
        ++boxes;
        lastBox = r.textUtf8;
        return IDYES;
    });
    auto end = [&](const char* error) {
        if (frame) CloseTestFrame(frame, true);
        VxSetMessageBoxResponder(nullptr);
        VxSetClockOverride(std::nullopt);
        bench::StopAnsweringForms();
        sim.Stop();
        ESockWnd::DeleteShared();
        TraderApi = {};
        TradingOptions = TradingSettings{};
        if (error) state.SkipWithError(error);
    };
    if (!sim.Start()) return end("no quote simulator");
    {
        TNormalClnt startUp;
        if (!startUp.Create() || startUp.ConnectVia("127.0.0.1", sim.Port(quotesim::Channel::Info)) != kPathOpen ||
            startUp.DownloadMarketInfo() <= 0)
            return end("no market information");
        SetInfoClient(&startUp);
        const bool built = InitMarkets(1, nullptr);
        SetInfoClient(nullptr);
        if (!built) return end("the markets were not built");
    }
    bench::PassLoginForm();
    frame = new TMFrame(nullptr);
    TMFrame& f = *frame;
    if (!f.Trade->Bound()) return end("the paper library was not bound");
    f.Show();
    // The login as the page takes it: account, password and code, 登录, 认可 on the broker's notice, then 确认 on
    // the system notice.
    TradeSession& session = f.Trade->Events().Session();
    if (!PumpUntil([&] { return f.Panel7->Visible && IsWindowVisible(f.XPButton5->Handle); }))
        return end("no login page");
    f.XPComboBox1->Text = "8001";
    f.XPEdit5->Text = "paper-pass";
    f.XPEditSK1->Text = f.Trade->Login().VerifyCode();
    f.XPButton5Click(f.XPButton5);
    if (!PumpUntil([&] { return session.TradingPage == TradingPage::BrokerNote; }))
        return end("no broker's notice after the login");
    f.XPButton19Click(f.XPButton19);
    if (!PumpUntil([&] { return session.TradingPage == TradingPage::SystemNotice; }))
        return end("no notice after 认可");
    f.XPButton19Click(f.XPButton19);
    if (!PumpUntil([&] { return session.TradingPage == TradingPage::Trade; })) return end("no trading pages");

    // Panel A on cu2601, a buy below the bid so every order rests, one lot (25 within the funds); no confirmation.
    const marketgen::SyntheticMarket market(20260105, 20260105);
    marketgen::QuoteBook board(market);
    const marketgen::InstrumentDef* cu = market.FindInstrument(2100, "cu2601");
    uint32_t contract = 0;
    const EArray<CContractInfo>& contracts = f.Trade->Stores().contracts;
    for (int i = 0; i < contracts.GetCount(); ++i)
        if (strcmp(contracts.GetItems()[i].code, "cu2601") == 0) contract = contracts.GetItems()[i].stkptr;
    if (!cu || !contract || !GetViewServices()) return end("no cu2601 to trade");
    const int bid = board.At(2100, int(cu - market.FindMarket(2100)->instruments.data()), 10 * 3600).bids[0].price;
    TradingOptions.ExpressOrder = true;
    GetViewServices()->LinkContractToOrderPanel(STKPTR(contract), 1);
    f.XPEdit1002->Text = std::to_string(bid - 200).c_str();
    f.XPEdit1001->Text = "1";
    PumpFor(200);
    g_insert = TraderApi.OrderInsert;
    TraderApi.OrderInsert = TimedInsert;
    HWND buy = f.XPButton1032->Handle;
    SetFocus(buy);
    const int boxesBefore = boxes;
    for (auto _ : state) {
        const long before = g_entries;
        const Clock::time_point pressed = Clock::now();
        VxInjectKey(buy, true, VK_SPACE, " ", 0, false);
        VxInjectKey(buy, false, VK_SPACE, "", 0, false);
        while (g_entries == before && Clock::now() - pressed < std::chrono::seconds(5)) Application->ProcessMessages();
        if (g_entries == before) {
            lastBox = "the key sent no order; last box: " + lastBox;
            return end(lastBox.c_str());
        }
        state.SetIterationTime(std::chrono::duration<double>(g_entered - pressed).count());
        // The order's answers, and the focus back on 买入 for the next key, out of the CPU column too.
        state.PauseTiming();
        PumpFor(20);
        SetFocus(buy);
        state.ResumeTiming();
    }
    TraderApi.OrderInsert = g_insert;
    lastBox = "a box was shown for an express order: " + lastBox;
    end(boxes != boxesBefore ? lastBox.c_str() : nullptr);
}
BENCHMARK(BM_BuyKeyToOrderInsert)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(25);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
