// One rebuild of the real-time subscription from about 800 candidates over a market of 1,000 instruments:
// positions, condition orders, alarms, four views of 150 instruments each, data agents and the quote strip; a
// complete run, which sends the subscription to the real-time server (here over loopback), and an incremental run
// that finds nothing changed and so sends nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analytics/data_center.h"
#include "bench/application_main.h"
#include "bench/bench_tree.h"
#include "bench/market_fixtures.h"
#include "core/current_packed_time.h"
#include "mainframe/subscription_builder.h"
#include "marketdata/blocks.h"
#include "marketdata/data_agent.h"
#include "marketdata/data_io.h"
#include "marketdata/info_client.h"
#include "marketdata/market_info.h"
#include "net/real_clnt.h"
#include "win32/winsock.h"
#include "win32/layer.h"

namespace {

constexpr int kInstruments = 1000;

// A loopback connection in place of the real-time server's: the subscription frames go out on it as the
// real-time client sends them, and its far end is emptied of what has arrived every 64 KB, so a send never waits.
class Loopback {
  public:
    Loopback() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        const SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = inet_addr("127.0.0.1");
        bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(listener, 1);
        int length = sizeof at;
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
        near_ = socket(AF_INET, SOCK_STREAM, 0);
        // Each frame leaves at once, as the real-time client's sends do; the far end never waits for one.
        const int on = 1;
        setsockopt(near_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        if (connect(near_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) far_ = accept(listener, nullptr, nullptr);
        u_long nonBlocking = 1;
        if (far_ != INVALID_SOCKET) ioctlsocket(far_, FIONBIO, &nonBlocking);
        closesocket(listener);
    }
    ~Loopback() {
        if (far_ != INVALID_SOCKET) closesocket(far_);
        closesocket(near_);
    }
    bool Ok() const { return far_ != INVALID_SOCKET; }
    void Send(const char* bytes, int length) {
        if (send(near_, bytes, length, 0) == length) pending_ += length;
        if (pending_ < 65536) return;
        char buffer[65536];
        while (recv(far_, buffer, sizeof buffer, 0) > 0) {
        }
        pending_ = 0;
    }

  private:
    SOCKET near_ = INVALID_SOCKET;
    SOCKET far_ = INVALID_SOCKET;
    int pending_ = 0;
};

class Client : public SubscriptionClient {
  public:
    ~Client() override { delete current_; }
    const EArray<STKMS>* Subscription() const override { return current_; }
    // What the real-time client does with a list: the frame composed, with the market ids in place of the market
    // positions, and sent, so a complete rebuild costs what sending it costs the terminal.
    int Subscribe(EArray<STKMS>* list, uint16_t freshCount) override {
        char frame[kSubscriptionFrameSize] = {};
        const int count = list->GetCount() < kMaxSubscription ? list->GetCount() : kMaxSubscription;
        char* body = frame + kFrameHeaderSize;
        memcpy(body, list->GetItems(), sizeof(STKMS) * static_cast<size_t>(count));
        ConvertMarketIds(nullptr, body, count);
        const uint16_t entries = static_cast<uint16_t>(count);
        memcpy(body + 1024, &entries, 2);
        memcpy(body + 1026, &freshCount, 2);
        server_.Send(frame, kSubscriptionFrameSize);
        delete current_;
        current_ = list;
        return 0;
    }
    bool HasMarketRight(int, int variety) const override { return variety != 1; }
    bool Connected() const { return server_.Ok(); }

  private:
    EArray<STKMS>* current_ = nullptr;
    Loopback server_;
};

// Candidates spread over the market with overlaps between the sources, as a busy page has them.
class Sources : public SubscriptionSources {
  public:
    Sources() {
        for (int i = 0; i < 50; ++i) positions_.push_back(STKPTR(0, 0, static_cast<uint16_t>(i * 7)));
        for (int i = 0; i < 30; ++i) orders_.push_back(STKMS(0, static_cast<uint16_t>(i * 11)));
        for (int i = 0; i < 20; ++i) alarms_.push_back(STKPTR(0, 0, static_cast<uint16_t>(i * 13)));
        for (int c = 0; c < 4; ++c) {
            std::vector<STKMS> cell;
            for (int i = 0; i < 150; ++i) cell.push_back(STKMS(0, static_cast<uint16_t>((c * 150 + i * 3) % 1000)));
            cells_.push_back(cell);
        }
        for (int i = 0; i < 60; ++i)
            members_.push_back({0, 0, static_cast<int16_t>(900 + i), static_cast<int16_t>(i), {}});
        block_.memberCount = static_cast<uint16_t>(members_.size());
        block_.members = members_.data();
    }
    SubscriptionClient* RealtimeClient() override { return &client_; }
    bool Connected() const { return client_.Connected(); }
    bool PageExists() const override { return true; }
    std::string LocalLinkSsb() const override { return {}; }
    std::vector<STKPTR> PositionInstruments() const override { return positions_; }
    std::vector<STKMS> ConditionOrderInstruments() const override { return orders_; }
    std::vector<STKPTR> PendingAlarmInstruments() const override { return alarms_; }
    int CellCount() const override { return static_cast<int>(cells_.size()); }
    void CollectStocks(int cell, EArray<STKMS>& list) override {
        for (const STKMS& s : cells_[cell]) list.Add(s);
    }
    const BlockRecord* QuoteStripBlock(int& cellCount) const override {
        cellCount = 60;
        return &block_;
    }

  private:
    Client client_;
    std::vector<STKPTR> positions_, alarms_;
    std::vector<STKMS> orders_;
    std::vector<std::vector<STKMS>> cells_;
    std::vector<BLKSTKPTR> members_;
    BlockRecord block_{};
};

// Gold and copper, one instrument in ten of a variety the client has no right to.
bench::Market Metals() {
    bench::Market m;
    m.folder = "shfe";
    m.capacity = kInstruments;
    m.varieties = {{"AU"}, {"CU"}};
    for (int k = 0; k < kInstruments; ++k) {
        char code[16];
        snprintf(code, sizeof code, "AU%04d", k);
        NAMEITEM item = bench::NameItem(code);
        item.variety = k % 10 == 9 ? 1 : 0;
        bench::AppendRecord(m.names, item);
    }
    return m;
}

class Market {
  public:
    Market() : tree_({Metals()}) {
        CurrentPackedTime = PackedDateTime::Make(2024, 3, 12, 2, 0);
        ok_ = InitMarkets(1, nullptr);
        for (int i = 0; i < 40; ++i) {
            CDataAgent agent;
            agent.stock = STKPTR(0, 0, static_cast<uint16_t>(500 + i * 5)).ToInt();
            agent.windowCount = 1;
            DataAgentTable().Add(agent);
        }
        SetInfoClient(new bench::NoRequests);
    }
    ~Market() {
        DestroyInfoClient();
        DataCenter::FreeInstance();
        DataAgentTable().Clear();
    }
    bool Ok() const { return ok_; }

  private:
    bench::Tree tree_;
    bool ok_ = false;
};

void BM_SubscriptionRebuild(benchmark::State& state) {
    Market market;
    if (!market.Ok()) return state.SkipWithError("market not set up");
    Sources sources;
    if (!sources.Connected()) return state.SkipWithError("no loopback connection");
    SubscriptionBuilder builder(sources);
    bool incremental = state.range(0) != 0;
    builder.UpdateSubscription(false);
    for (auto _ : state) builder.UpdateSubscription(incremental);
    state.counters["entries"] = sources.RealtimeClient()->Subscription()->GetCount();
}
BENCHMARK(BM_SubscriptionRebuild)->Arg(0)->Arg(1)->ArgName("incremental")->Unit(benchmark::kMicrosecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
