// The local link port: one QTE| built and sent over loopback, a 500-row POS| table received to completion, and the
// rows of one contract picked out of a 500-row table for a chart.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/application_main.h"
#include "marketdata/quote_record.h"
#include "trading/local_link.h"
#include "win32/winsock.h"

namespace {

// Measures the link port from both ends: building a quote datagram and sending it through a real
// UDP socket, and taking in or searching position rows. The receiving side uses no socket, as Feed
// hands each datagram straight to Dispatch with a fixed loopback sender. Both position benchmarks
// follow the same order: a port on the quiet side, one LOG| datagram, then the POS| rows. The
// address and port constants are kept in network byte order.
constexpr int kRows = 500;
const uint32_t kLoopback = htonl(0x7F000001u);
const uint16_t kPeerPort = htons(40001);

// A side that takes everything and sends nothing.
LocalLinkSide& QuietSide() {
    struct Quiet : LocalLinkSide {
        bool SameUser(uint32_t, uint16_t) override { return true; }
        bool Post(WPARAM, LPARAM) override { return true; }
        void Send(SOCKET, const void*, int, uint16_t) override {}
    };
    // One static object serves every port made here, so the returned reference outlives them all.
    static Quiet side;
    return side;
}

void Feed(LocalLinkPort& link, const std::string& d) {
    link.Dispatch(reinterpret_cast<const uint8_t*>(d.data()), int(d.size()), kLoopback, kPeerPort);
}

std::vector<std::string> PositionTable() {
    std::vector<std::string> table;
    for (int i = 0; i < kRows; ++i) {
        LinkPositionRow row{};
        row.count = kRows;
        row.index = uint16_t(i);
        // Codes run from cu2401 to cu2450, so each contract has ten rows. As 50 is even, rows of
        // one contract also share a direction: rows 0, 50, 100 and so on are all cu2401 with '0'.
        snprintf(row.code, sizeof row.code, "cu%04d", 2401 + i % 50);
        row.direction = i % 2 ? '1' : '0';
        row.volume = 1 + i % 7;
        row.averagePrice = 70000000 + i;
        row.multiple = 5;
        // The length is passed explicitly because the row is binary and contains zero bytes, at
        // which a plain C string would end.
        table.push_back(std::string("POS|") + std::string(reinterpret_cast<const char*>(&row), sizeof row));
    }
    return table;
}

void LinkPeer(LocalLinkPort& link) {
    std::string log = "LOG|";
    const int32_t id = 4321;
    // The number goes out as its four bytes in host order, not as text.
    log.append(reinterpret_cast<const char*>(&id), sizeof id);
    Feed(link, log);
}

void BM_QuoteBuiltAndSent(benchmark::State& state) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    const SOCKET out = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), sink = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = kLoopback;
    int length = sizeof at;
    const int buffer = 1 << 22;
    setsockopt(sink, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer), sizeof buffer);
    bind(sink, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    // The socket was bound with port 0, which lets the system choose a free one. This call writes
    // the chosen port into at, the address that every sendto below uses.
    getsockname(sink, reinterpret_cast<sockaddr*>(&at), &length);
    QuoteRecord quote{};
    quote.last = 70120;
    quote.totalVolume = 123456;
    for (int i = 0; i < 10; ++i) quote.bid[i] = {70100 - i, uint32_t(5 + i)};
    uint8_t datagram[kLinkQuoteSize];
    char drain[256];
    int sent = 0;
    for (auto _ : state) {
        BuildLinkQuote("cu2405", quote, datagram);
        sendto(out, reinterpret_cast<const char*>(datagram), sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&at),
               sizeof at);
        // The sink is emptied now and then, out of the timing, so the socket never fills.
        if (++sent % 1000 == 0) {
            state.PauseTiming();
            u_long pending = 1;
            while (ioctlsocket(sink, FIONREAD, &pending) == 0 && pending > 0) recv(sink, drain, sizeof drain, 0);
            state.ResumeTiming();
        }
    }
    closesocket(out);
    closesocket(sink);
    WSACleanup();
}
BENCHMARK(BM_QuoteBuiltAndSent);

void BM_PositionTableReceived(benchmark::State& state) {
    LocalLinkPort link(QuietSide());
    LinkPeer(link);
    const std::vector<std::string> table = PositionTable();
    for (auto _ : state) {
        // The table is fed whole in each iteration, so from the second pass on it reaches a port
        // that already received the same rows.
        for (const std::string& d : table) Feed(link, d);
        benchmark::DoNotOptimize(link.PositionCount());
    }
    // Counts rows, not tables, so the reported rate is per datagram.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PositionTableReceived);

void BM_SelectRowsOf500(benchmark::State& state) {
    LocalLinkPort link(QuietSide());
    LinkPeer(link);
    for (const std::string& d : PositionTable()) Feed(link, d);
    LinkPositionRow positions[4];
    LinkOrderRow orders[4];
    for (auto _ : state) {
        // A contract the table lacks, so every row is looked at.
        link.SelectRows("CU2499", "CU499", positions, 4, orders, 4);
        benchmark::DoNotOptimize(positions[0].volume);
    }
}
BENCHMARK(BM_SelectRowsOf500);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
