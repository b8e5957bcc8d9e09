// Decoding of compressed reply bodies: 10,000 bodies of 8 KB of bar records, as the info client receives them,
// beside zlib's inflate of the same bodies; and the history replies of a 500-bar and a 2000-tick request in several
// packets, cut from the stream and written into the data tree, against the bare file writes of the same data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "bench/bench_tree.h"
#include "core/current_packed_time.h"
#include "core/efile.h"
#include "marketdata/data_io.h"
#include "marketdata/data_records.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/frame_header.h"
#include "net/lcompress_lite.h"
#include "net/normal_clnt.h"
#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/frame_writer.h"
#include "tools/quotesim/wmc15_encoder.h"
#include "win32/win32.h"

namespace {

// 8 KB of 48-byte bars drawn from one instrument's price walk.
std::string BarBody(marketgen::PriceWalk& walk, uint32_t& minute) {
    std::string body;
    // 8192 / 48 leaves a remainder: 170 bars make 8160 bytes, and the loop stops there because one
    // more would reach 8208.
    while (body.size() + 48 <= 8192) {
        int32_t fields[12] = {};
        fields[0] = static_cast<int32_t>(minute++);
        // The open must be read before Next is called for the close, as both come from the same
        // walk.
        int32_t open = walk.Current();
        int32_t close = walk.Next();
        fields[1] = close;
        fields[2] = open;
        // The high lies 10 above the larger of open and close and the low 10 below the smaller:
        // open 500 and close 520 give 530 and 490. When both are equal, each line falls to its
        // close branch, so the high still ends above the low.
        fields[3] = open > close ? open + 10 : close + 10;
        fields[4] = open < close ? open - 10 : close - 10;
        fields[5] = 100 + (close & 0xFF);
        fields[6] = 250000;
        body.append(reinterpret_cast<const char*>(fields), sizeof fields);
    }
    // Zero bytes fill the last 32, so every body is exactly 8 KB and the per-body times compare
    // like with like.
    body.resize(8192, '\0');
    return body;
}

// May return fewer than count when the market runs out of instruments. The decoding loops take the
// index modulo the real number of bodies, so a shorter list works, but it needs at least one.
std::vector<std::string> PlainBodies(int count) {
    marketgen::SyntheticMarket market(20260105, 20260105);
    std::vector<std::string> bodies;
    for (const auto& m : market.Markets())
        for (const auto& instrument : m.instruments) {
            if (static_cast<int>(bodies.size()) == count) return bodies;
            marketgen::PriceWalk walk = market.WalkOf(m, instrument);
            // The minute starts again for each instrument, so every body carries minutes 0 to 169.
            uint32_t minute = 0;
            bodies.push_back(BarBody(walk, minute));
        }
    return bodies;
}

// Built on the first call and then kept, so the WMC15 and zlib benchmarks compress the very same
// plain bytes.
const std::vector<std::string>& Plain64() {
    static const std::vector<std::string> bodies = PlainBodies(64);
    return bodies;
}

std::vector<std::string> CompressedBodies() {
    std::vector<std::string> bodies;
    for (const std::string& plain : Plain64()) bodies.push_back(quotesim::EncodeWmc15(plain));
    return bodies;
}

void DecodeTenThousandBodies(benchmark::State& state) {
    // Static, because the benchmark library may call this function several times while it settles
    // the iteration count; the encoding is then done once and stays outside the timed loop.
    static const std::vector<std::string> bodies = CompressedBodies();
    static LCompressLite decoder;
    static char out[kDecompressBufferSize];
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            // With 64 bodies the index wraps: 10,000 = 156 x 64 + 16, so the first 16 are decoded
            // 157 times per iteration and the others 156 times.
            const std::string& body = bodies[static_cast<size_t>(i) % bodies.size()];
            int length = 0;
            int result = decoder.Decode(body.data(), static_cast<int>(body.size()), out, sizeof out, &length);
            benchmark::DoNotOptimize(result);
            benchmark::DoNotOptimize(length);
        }
    }
    // Rate and invert together give time divided by bodies, in seconds: an iteration of 50 ms
    // shows as 5 microseconds per body.
    state.counters["per_body"] =
        benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(DecodeTenThousandBodies)->Unit(benchmark::kMillisecond);

// The reference beside it: zlib's inflate of the same 8 KB bodies deflated at its default level, one stream reset
// per body as a client that keeps its stream would do.
void InflateTenThousandBodiesWithZlib(benchmark::State& state) {
    static const std::vector<std::string> bodies = [] {
        std::vector<std::string> deflated;
        for (const std::string& plain : Plain64()) {
            // size goes in as the room available, the worst case for this input, and compress2
            // sets it to the length really used; the resize below cuts the body to that.
            uLongf size = compressBound(plain.size());
            std::string body(size, '\0');
            compress2(reinterpret_cast<Bytef*>(&body[0]), &size, reinterpret_cast<const Bytef*>(plain.data()),
                      plain.size(), Z_DEFAULT_COMPRESSION);
            body.resize(size);
            deflated.push_back(body);
        }
        return deflated;
    }();
    static char out[kDecompressBufferSize];
    // Zeroed before inflateInit, which reads the allocator and input fields; null allocators
    // select zlib's own.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return state.SkipWithError("no inflate stream");
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            const std::string& body = bodies[static_cast<size_t>(i) % bodies.size()];
            // Without the reset the stream would stay at the end of the previous body and decode
            // nothing more. It keeps the memory already allocated, so no allocation is timed per
            // body.
            inflateReset(&stream);
            // zlib's input pointer may be declared non-const, but inflate only reads through it.
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
            stream.avail_in = static_cast<uInt>(body.size());
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            // Z_FINISH fits here because the whole body is already in the input and the result is
            // expected in one call.
            const int result = inflate(&stream, Z_FINISH);
            benchmark::DoNotOptimize(result);
            benchmark::DoNotOptimize(stream.total_out);
        }
    }
    inflateEnd(&stream);
    state.counters["per_body"] =
        benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(InflateTenThousandBodiesWithZlib)->Unit(benchmark::kMillisecond);

// One futures market with one instrument in a temporary runtime tree.
bench::Market Copper() {
    bench::Market m;
    // The id and the instrument code must match what CodeHead writes, and the folder must match
    // the file paths given to the benchmarks.
    m.id = 2100;
    m.folder = "shfe";
    m.capacity = 10;
    m.varieties = {{"cu", 1}};
    bench::AppendRecord(m.names, bench::NameItem("cu2601"));
    return m;
}

class CopperMarket {
  public:
    CopperMarket() : tree_({Copper()}) {
        // The folders for the bar and tick files, made up front because the benchmarks write into
        // them.
        std::filesystem::create_directories(tree_.DataFolder("shfe") / "min1");
        std::filesystem::create_directories(tree_.DataFolder("shfe") / "tick");
        // Set before InitMarkets, so the table is built under a fixed clock and not the day the
        // benchmark runs on.
        CurrentPackedTime = PackedDateTime::Make(2026, 1, 5, 2, 30);
        ok_ = InitMarkets(1, nullptr);
        if (ok_) {
            GetMarket(0)->SetServerTime(DateTimeParts(2026, 1, 5, 10, 30, 0));
            GetMarket(0)->marketState = kMarketRunning;
        }
    }
    bool Ok() const { return ok_; }

  private:
    bench::Tree tree_;
    bool ok_ = false;
};

// The info client fed straight from memory, as if each packet had just arrived in one receive.
// Its socket is open but never connected: the parser takes a closed socket for a lost stream.
class FedClient : public TNormalClnt {
  public:
    FedClient() {
        if (!ESockWnd::Shared()) ESockWnd::CreateShared();
        Create();
    }
    // Each string is one whole frame, so the receive buffer must be empty again after it. Leftover
    // bytes mean the parser is still waiting for more, which counts as a refusal; they are dropped
    // so they cannot run into a later frame.
    bool Feed(const std::vector<std::string>& frames) {
        for (const std::string& frame : frames) {
            if (!FeedReceived(frame.data(), int(frame.size())) || receiveLength_ != 0) {
                receiveLength_ = 0;
                return false;
            }
        }
        return true;
    }
};

// Splits the records into frames that each repeat the head. The count is rounded up: 500 records
// at 150 give (500 + 149) / 150 = 4 packets, the last with 50. No records give no frames, and the
// count must fit in the frame's one-byte field.
std::vector<std::string> Packets(uint8_t type, const std::string& head, const std::vector<std::string>& records,
                                 size_t perPacket) {
    std::vector<std::string> frames;
    const size_t count = (records.size() + perPacket - 1) / perPacket;
    for (size_t p = 0; p < count; ++p) {
        std::string body = head;
        for (size_t i = p * perPacket; i < records.size() && i < (p + 1) * perPacket; ++i) body += records[i];
        quotesim::FrameFields f;
        f.type = type;
        f.packetCount = uint8_t(count);
        f.packetIndex = uint8_t(p);
        frames.push_back(quotesim::FrameBytes(f, body));
    }
    return frames;
}

// The two reply types keep the market id and code at different offsets, hence the parameters.
// Bytes not written stay zero, and size must reach at least six bytes past codeAt.
std::string CodeHead(size_t marketAt, size_t codeAt, size_t size) {
    std::string head(size, '\0');
    const uint16_t id = 2100;
    memcpy(&head[marketAt], &id, 2);
    memcpy(&head[codeAt], "cu2601", 6);
    return head;
}

// 500 one-minute bars in four packets, and the 48-byte bars a file holds.
std::vector<std::string> BarReply(std::string* fileBytes) {
    // Market id in bytes 1 and 2, code from byte 3, and the number of bars in the last four of the
    // 28 bytes.
    std::string head = CodeHead(1, 3, 28);
    head[0] = 1;
    const uint32_t asked = 500;
    memcpy(&head[24], &asked, 4);
    std::vector<std::string> records;
    PackedDateTime t = PackedDateTime::Make(2026, 1, 2, 9, 0);
    for (int i = 0; i < 500; ++i) {
        // One bar per minute with no session breaks: bar 0 is 09:00 and bar 499 is 17:19, so the
        // times rise strictly within one day.
        t.minute = uint32_t(i % 60);
        t.hour = uint32_t(9 + i / 60);
        std::string r(46, '\0');
        const uint32_t time = t.Value();
        const int32_t price = 72000 + i % 50;
        const double volume = 100 + i;
        // Copied byte by byte because the fields of the 46-byte record lie at offsets that are not
        // aligned for their types.
        memcpy(&r[2], &time, 4);
        memcpy(&r[6], &price, 4);
        memcpy(&r[22], &volume, 8);
        records.push_back(r);
        // Only time and close are filled in; these bytes serve the write-only benchmark, where
        // their amount matters and not the remaining fields.
        BarRecord bar{};
        bar.time = time;
        bar.close = price;
        fileBytes->append(reinterpret_cast<const char*>(&bar), sizeof bar);
    }
    return Packets(kFrameHistoryBars, head, records, 150);
}

// 2000 ticks (the whole day) in seven packets.
std::vector<std::string> TickReply(std::string* fileBytes) {
    std::string head = CodeHead(0, 2, 33);
    const uint32_t total = 2000;
    memcpy(&head[29], &total, 4);
    std::vector<std::string> records;
    for (int i = 0; i < 2000; ++i) {
        // A tick goes into the reply as the raw bytes of its struct, and the same bytes are added
        // to the file data.
        TickRecord tick{uint32_t(i), 1, 72000 + i % 30, 10.0 * i, 9000};
        std::string r(reinterpret_cast<const char*>(&tick), sizeof tick);
        records.push_back(r);
        *fileBytes += r;
    }
    return Packets(kFrameTicks, head, records, 300);
}

// The reply parsed into its file, which each pass deletes first so that it is written from the start.
void ParseReplyWithFileWrites(benchmark::State& state, std::vector<std::string> (*reply)(std::string*),
                              const char* path) {
    CopperMarket market;
    if (!market.Ok()) return state.SkipWithError("no market table");
    std::string fileBytes;
    // Built once outside the timed loop, so only deleting, parsing and writing are measured.
    const auto frames = reply(&fileBytes);
    FedClient client;
    for (auto _ : state) {
        // Timed here and in WriteFileOnly alike, so its cost drops out when the two results are
        // subtracted.
        DeleteFileA(path);
        if (!client.Feed(frames)) return state.SkipWithError("reply refused");
    }
}

void ParseBarReplyWithFileWrites(benchmark::State& state) {
    ParseReplyWithFileWrites(state, BarReply, "..\\data\\shfe\\min1\\cu2601.m12");
}
BENCHMARK(ParseBarReplyWithFileWrites)->Unit(benchmark::kMicrosecond);

void ParseTickReplyWithFileWrites(benchmark::State& state) {
    ParseReplyWithFileWrites(state, TickReply, "..\\data\\shfe\\tick\\cu2601.tk1");
}
BENCHMARK(ParseTickReplyWithFileWrites)->Unit(benchmark::kMicrosecond);

// The file side alone: the same bytes written in the same number of writes, for the parse overhead by difference.
void WriteFileOnly(benchmark::State& state, const char* path, const std::string& bytes, int writes) {
    CopperMarket market;
    if (!market.Ok()) return state.SkipWithError("no market table");
    // Creates the file before timing, so the first delete has one to remove just as the later ones
    // do.
    EFileClose(EFileOpen(path, "wb", 1));
    // Rounded up so that no extra write is needed: 100 bytes in 7 writes gives pieces of 15, six
    // full ones and a last one of 10. writes must not be zero.
    const size_t piece = (bytes.size() + size_t(writes) - 1) / size_t(writes);
    for (auto _ : state) {
        DeleteFileA(path);
        for (size_t at = 0; at < bytes.size(); at += piece) {
            // Opened and closed for each piece, so that cost is part of every write; append mode
            // creates the file again after the delete.
            int32_t file = EFileOpen(path, "ab", 1);
            EFileWrite(file, bytes.data() + at, 1, uint32_t(std::min(piece, bytes.size() - at)));
            EFileClose(file);
        }
    }
}

void BarFileWritesOnly(benchmark::State& state) {
    std::string fileBytes;
    // Called only for the file bytes; the packets it returns are dropped.
    BarReply(&fileBytes);
    WriteFileOnly(state, "..\\data\\shfe\\min1\\cu2601.m12", fileBytes, 1);
}
BENCHMARK(BarFileWritesOnly)->Unit(benchmark::kMicrosecond);

void TickFileWritesOnly(benchmark::State& state) {
    std::string fileBytes;
    TickReply(&fileBytes);
    // Seven writes, one for each packet of TickReply: 2000 ticks at 300 per packet.
    WriteFileOnly(state, "..\\data\\shfe\\tick\\cu2601.tk1", fileBytes, 7);
}
BENCHMARK(TickFileWritesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
