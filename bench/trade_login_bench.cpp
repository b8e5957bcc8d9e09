// The login sequence from 登录 to the trading pages with 1,000 tradable contracts, 500 of today's orders, 500 trades
// and 50 positions (under 1 s): the main frame over a futures market of 1,000 contracts, the paper-trading library
// bound from the program folder for the login, the notices, the statement to confirm and the bank, and the lists
// answered in its place by the benchmark. Every page that waits for the trader is answered as soon as it shows.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "bench/login_form_pass.h"
#include "bench/pump_until.h"
#include "bench/trade_fields.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "core/current_packed_time.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "mainframe/tmframe.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "tests/shared/test_frame.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_login.h"
#include "trading/trade_event_codes.h"
#include "trading/trade_records.h"
#include "trading/trade_stores.h"
#include "trading/trader_api.h"
#include "trading/trading_settings.h"
#include "vcl/application.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "win32/layer.h"
#include "win32/vxgui.h"
#include "win32/win32.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The record builders rely on these sizes: with fewer orders than contracts each order has a
// contract of its own, and the positions use the even codes up to c0098, which must stay below
// kContracts.
constexpr int kContracts = 1000, kOrders = 500, kTrades = 500, kPositions = 50;

using bench::ContractCode;

// The blocks the benchmark hands the terminal in the library's place, and the library's own hand-back.
std::set<void*> g_blocks;
// Holds the bound library's own release function while FreeBlock stands in its place.
void (*g_libraryFree)(void*) = nullptr;
HWND g_window = nullptr;

// Blocks reach the terminal from two allocators, and each must go back to its own. Membership in
// g_blocks tells them apart: a block found there came from malloc in Post and is freed here,
// another one goes to the library. Erasing it at the same time keeps the final cleanup from
// freeing it twice.
void FreeBlock(void* block) {
    if (g_blocks.erase(block)) {
        free(block);
        return;
    }
    if (g_libraryFree) g_libraryFree(block);
}

// The message is only queued, so the record must outlive this call and is copied to the heap. It
// is entered in g_blocks before posting, which lets FreeBlock recognise it and lets the cleanup
// release blocks whose message was not handled. T must be trivially copyable.
template <typename T>
void Post(TradeEventCode code, const T& record) {
    void* b = malloc(sizeof record);
    memcpy(b, &record, sizeof record);
    g_blocks.insert(b);
    PostMessageA(g_window, WM_TRADE_EVENT, TradeEventParam(code), reinterpret_cast<LPARAM>(b));
}

// A null block marks the end of a reply. It is posted to the same window after the records and so
// arrives behind them.
void PostEnd(TradeEventCode code) {
    PostMessageA(g_window, WM_TRADE_EVENT, TradeEventParam(code), 0);
}

// Takes the place of the library's contract query. It returns 0 at once, and the records arrive
// later, when the message loop runs.
int Contracts() {
    for (int i = 0; i < kContracts; ++i) {
        Post(TradeEventCode::Instrument, bench::InstrumentField(i));
    }
    PostEnd(TradeEventCode::Instrument);
    return 0;
}

// Half the orders filled, the rest cancelled; the paper library's records are the packed forms.
int Orders(int) {
    // An even i gives status '0' with both lots traded, an odd i status '5' with none. The order
    // number is i + 1, so the filled orders are the odd numbers 1, 3, … 499. The time counts
    // seconds from 09:00:00: i = 499 gives 09:08:19.
    for (int i = 0; i < kOrders; ++i) {
        PackedOrderRecord o;
        memset(&o, 0, sizeof o);
        snprintf(o.exchangeId, sizeof o.exchangeId, "SHFE");
        snprintf(o.code, sizeof o.code, "%s", ContractCode(i % kContracts).c_str());
        snprintf(o.orderRef, sizeof o.orderRef, "%d", i + 1);
        snprintf(o.orderSysId, sizeof o.orderSysId, "%012d", i + 1);
        snprintf(o.insertTime, sizeof o.insertTime, "09:%02u:%02u", unsigned(i) / 60 % 60, unsigned(i) % 60);
        o.direction = i % 2 ? '1' : '0';
        o.offsetFlag = '0';
        o.hedgeFlag = '1';
        o.submitStatus = '3';
        o.orderStatus = i % 2 ? '5' : '0';
        o.priceType = '2';
        o.price = 3000 + i % 50;
        o.volume = 2;
        o.tradedVolume = i % 2 ? 0 : 2;
        Post(TradeEventCode::OrdersReply, o);
    }
    PostEnd(TradeEventCode::OrdersReply);
    return 0;
}

int Trades(const char*, const char*, int) {
    for (int i = 0; i < kTrades; ++i) {
        PackedTradeRecord t;
        memset(&t, 0, sizeof t);
        // Pairs the trades on the filled orders only: trades 0 and 1 go to order 1, trades 2 and 3
        // to order 3, trades 498 and 499 to order 499. With one lot each, a pair adds up to the
        // traded volume of 2 that Orders reports.
        const int order = 1 + 2 * (i / 2);
        snprintf(t.code, sizeof t.code, "%s", ContractCode((order - 1) % kContracts).c_str());
        snprintf(t.orderRef, sizeof t.orderRef, "%d", order);
        snprintf(t.tradeId, sizeof t.tradeId, "%d", i + 1);
        snprintf(t.orderSysId, sizeof t.orderSysId, "%012d", order);
        snprintf(t.tradeTime, sizeof t.tradeTime, "10:%02u:%02u", unsigned(i) / 60 % 60, unsigned(i) % 60);
        t.direction = '0';
        t.offsetFlag = '0';
        t.hedgeFlag = '1';
        t.price = 3000 + i % 50;
        t.volume = 1;
        Post(TradeEventCode::TradesReply, t);
    }
    PostEnd(TradeEventCode::TradesReply);
    return 0;
}

// Answers both position queries with the same records under different event codes. The codes
// c0000, c0002, … c0098 are contracts whose order was filled with direction '0' and volume 2, so
// the positions agree with the orders and trades. The factor of 10 equals the contract multiple in
// InstrumentField.
void PostPositions(TradeEventCode code) {
    for (int i = 0; i < kPositions; ++i) {
        TradeLibPositionRecord p;
        memset(&p, 0, sizeof p);
        snprintf(p.code, sizeof p.code, "%s", ContractCode(i * 2).c_str());
        p.direction = '2';
        p.hedgeFlag = '1';
        p.volume = 2;
        p.openAvgPrice = p.positionAvgPrice = 3000 + i;
        p.plFactor = 10;
        snprintf(p.openDate, sizeof p.openDate, "20260105");
        Post(code, p);
    }
    PostEnd(code);
}

int Positions(int) {
    PostPositions(TradeEventCode::PositionsReply);
    return 0;
}

int PositionDetails() {
    PostPositions(TradeEventCode::PositionDetailReply);
    return 0;
}

// One futures market of the 1,000 contracts with their trading codes, the shipped settings, the skins, and the paper
// library with its logging and core libraries beside the program, account 8001.
bool LayTree(const bench::Tree& tree) {
    // Fixed fields of 21 bytes padded with zeros, in the order in which the market's names are
    // appended in the benchmark, so that both lists agree by index.
    std::string codes;
    for (int i = 0; i < kContracts; ++i) {
        std::string field(21, '\0');
        const std::string code = ContractCode(i);
        memcpy(&field[0], code.data(), code.size());
        codes += field;
    }
    bench::WriteBytes(tree.DataFolder("shfe") / "nametble.vx", codes);
    std::error_code ec;
    const fs::path program = tree.Root() / "vexa/program";
    fs::copy(VX_PROJECT_ROOT "/dist/cfg", tree.Root() / "vexa/cfg",
             fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    fs::copy(VX_GENERATED_SKINS, program / "skin", fs::copy_options::recursive, ec);
    fs::create_directories(tree.Root() / "VexaUser", ec);
    for (auto [built, as] : {std::pair{VX_KCORE_SO, "kcore.so"}, std::pair{VX_DIZIDERE_SO, "dizidere.so"},
                             std::pair{VX_SIMTRADER_SO, "simtrader.so"}})
        fs::copy_file(built, program / as, fs::copy_options::overwrite_existing, ec);
    // sodium_init returns 1 when the library is already initialised, so only a negative value
    // counts as failure.
    if (ec || sodium_init() < 0) return false;
    char hash[crypto_pwhash_STRBYTES];
    const char* password = "paper-pass";
    // The minimum cost limits keep the hashing short. The password must equal the one typed into
    // the login page in the benchmark, or the login is refused.
    if (crypto_pwhash_str(hash, password, strlen(password), crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN))
        return false;
    bench::WriteBytes(program / "simtrader.acc", std::string("8001\t") + hash + "\t1000000\t模拟账户\n");
    return true;
}

using bench::PumpUntil;

// Runs several logins on one main frame. The tree, the markets and the frame are set up once
// before the loop, and each iteration closes the trading pages again so the next one starts from
// the login page.
void BM_LoginToTradingPages(benchmark::State& state) {
    bench::Market market;
    market.id = 2000;
    market.folder = "shfe";
    market.capacity = kContracts;
    for (int i = 0; i < kContracts; ++i) bench::AppendRecord(market.names, bench::NameItem(ContractCode(i)));
    bench::Tree tree({market});
    if (!tree.Made() || !LayTree(tree)) return state.SkipWithError("the runtime tree was not laid");
    // The user path, the module name and the packed time are process-wide, so the benchmark
    // changes them here and the end lambda puts the path back and clears the other two.
    char savedUser[sizeof UserPath];
    snprintf(savedUser, sizeof savedUser, "%s", UserPath);
    snprintf(UserPath, sizeof UserPath, "%s/VexaUser/", tree.Root().c_str());
    VxSetModuleFileName((tree.Root() / "vexa/program/vexan").string());
    CurrentPackedTime = PackedDateTime::Make(2026, 1, 5, 10, 0);
    // Closing the trading pages between runs asks; the box is answered Yes.
    VxSetMessageBoxResponder([](const VxMessageBoxRequest&) { return IDYES; });
    TMFrame* frame = nullptr;
    // The single way out after the globals are changed, for success as well as failure. The frame
    // is captured by reference and may still be null when setup fails early. It is closed first,
    // while the function table and the blocks it may use still exist; only then are the table
    // cleared and the leftover blocks freed.
    auto end = [&](const char* error) {
        if (frame) CloseTestFrame(frame, true);
        VxSetMessageBoxResponder(nullptr);
        bench::StopAnsweringForms();
        ESockWnd::DeleteShared();
        TraderApi = {};
        TradingOptions = TradingSettings{};
        for (void* b : g_blocks) free(b);
        g_blocks.clear();
        VxSetModuleFileName("");
        CurrentPackedTime = PackedDateTime::FromValue(0);
        snprintf(UserPath, sizeof UserPath, "%s", savedUser);
        if (error) state.SkipWithError(error);
    };
    // The market must exist before the frame is built, because the frame's trading area works on
    // it.
    if (!InitMarkets(1, nullptr) || GetFuturesMarketCount() != 1) return end("the market was not built");
    bench::PassLoginForm();
    frame = new TMFrame(nullptr);
    TMFrame& f = *frame;
    if (!f.Trade->Bound()) return end("the paper library was not bound");
    f.Show();
    g_window = f.GetHandle();
    // GetModuleHandleA finds only a module that is already loaded, so this has to come after the
    // frame has bound the paper library.
    auto control =
        reinterpret_cast<int (*)(const char*)>(GetProcAddress(GetModuleHandleA("simtrader.dll"), "SimControl"));
    if (!control) return end("the paper library has no test controls");
    // The login binds the seat's library afresh, so the lists are taken over once it has.
    auto answerTheLists = [] {
        // From the second login on, the table may still hold FreeBlock. Saving it then would make
        // FreeBlock call itself without end for a block of the library, so the release function is
        // taken only when it is a different one.
        if (TraderApi.TraderDllFree != FreeBlock) g_libraryFree = TraderApi.TraderDllFree;
        TraderApi.TraderDllFree = FreeBlock;
        TraderApi.QueryContract = Contracts;
        TraderApi.QueryOrder = Orders;
        TraderApi.QueryTrade = Trades;
        TraderApi.QueryInvestorPosition = Positions;
        TraderApi.QueryInvestorPositionDetail = PositionDetails;
    };

    TradeSession& session = f.Trade->Events().Session();
    for (auto _ : state) {
        state.PauseTiming();
        // Waits for both the page and its button, since the page number alone does not show that
        // the controls can be used. On later iterations this also waits for the area closed at the
        // end of the previous one to return.
        if (!PumpUntil(
                [&] { return session.TradingPage == TradingPage::Login && IsWindowVisible(f.XPButton5->Handle); }))
            return end("no login page");
        // The day's statement waits for confirmation: every page of the sequence shows.
        control("unconfirmed");
        f.XPComboBox1->Text = "8001";
        f.XPEdit5->Text = "paper-pass";
        // The code is read from the login object in each iteration, after the page has appeared,
        // so that it is the one currently expected.
        f.XPEditSK1->Text = f.Trade->Login().VerifyCode();
        state.ResumeTiming();
        f.XPButton5Click(f.XPButton5);
        // Has to stand between the click and the pump. Placed earlier, the replacements would be
        // overwritten by the binding; placed later, the list queries would reach the library
        // itself.
        answerTheLists();
        int answered = 0;
        // The condition also does the work: on each call it answers a page that waits for the
        // trader and counts the click. The page is read again for the result because the click may
        // have changed it, so the wait can end in the same call.
        const bool entered = PumpUntil([&] {
            using P = TradingPage;
            const TradingPage page = session.TradingPage;
            if (page == P::LoginComplete || page == P::BrokerNote || page == P::SystemNotice ||
                page == P::StatementShown) {
                ++answered;
                f.XPButton19Click(f.XPButton19);
            }
            return session.TradingPage == TradingPage::Trade;
        });
        state.PauseTiming();
        if (!entered) {
            // Static, so the text outlives the return and the pointer handed to SkipWithError
            // stays valid.
            static std::string why;
            why = "the login stopped on page " + std::to_string(int(session.TradingPage)) + ": " +
                  AnsiString(f.Label10->Caption).c_str();
            return end(why.c_str());
        }
        // Set again in each iteration, so the report shows the last login's numbers. They are read
        // before the close below.
        state.counters["contracts"] = f.Trade->Stores().contracts.GetCount();
        state.counters["orders"] = f.Trade->Stores().orders.GetCount();
        state.counters["trades"] = f.Trade->Stores().trades.GetCount();
        state.counters["positions"] = f.Trade->Stores().positions.GetCount();
        state.counters["answered"] = answered;
        // Closed as the area's close button closes it, which hides the area; shown again for the next login.
        f.OnTradeCloseClick(f.XPButtonCmdClose);
        if (!f.N37->Checked) f.N37Click(f.N37);
        state.ResumeTiming();
    }
    end(nullptr);
}
// Five logins are timed, a fixed number because the untimed closing and reopening around each also
// takes time.
BENCHMARK(BM_LoginToTradingPages)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
