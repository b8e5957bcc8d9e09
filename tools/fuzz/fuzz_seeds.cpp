// Writes the fuzz targets' seeds from the simulator's own replies and the shipped files: fuzz_seeds <output folder>
// <shipped cfg folder>. Each target's seeds go to <output folder>/<target>; the first byte of a seed picks what
// the target makes of the rest where a target reads several kinds of file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formula/des_enc.h"
#include "marketdata/market_data.h"
#include "net/normal_clnt.h"
#include "tools/marketgen/synthetic_market.h"
#include "tools/quotesim/frame_writer.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/info_rankings.h"
#include "tools/quotesim/quote_sim.h"
#include "tools/quotesim/realtime_feed.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Frame(uint8_t type, const std::string& body) {
    quotesim::FrameFields fields;
    fields.type = type;
    return quotesim::FrameBytes(fields, body.substr(0, 8000));
}

template <typename T>
std::string Bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The value of key in an INI text, or empty.
std::string IniValue(const std::string& text, const std::string& key) {
    size_t at = text.find(key + "=");
    if (at == std::string::npos) return std::string();
    at += key.size() + 1;
    size_t end = text.find_first_of("\r\n", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// A reply body about an instrument of market 2100, the fuzz targets' futures market: its id, the code in 21 bytes
// and the rest.
std::string AboutInstrument(const std::string& rest, const char* code = "c0") {
    std::string body = Bytes(uint16_t(2100));
    std::string field(21, '\0');
    memcpy(&field[0], code, strlen(code));
    return body + field + rest;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: fuzz_seeds <output folder> <shipped cfg folder>\n");
        return 2;
    }
    const fs::path out = argv[1], cfg = argv[2];
    const marketgen::SyntheticMarket market(20260105, 20260105);

    // One record of each kind the terminal applies, about the fuzz markets' instruments, for the records target.
    {
        const fs::path records = out / "real_records_fuzz";
        quotesim::QuoteFields q;
        q.marketId = 2100;
        q.code = "c0";
        q.time = 100000;
        q.high = 1200;
        q.low = 1000;
        q.last = 1100;
        q.totalVolume = 50;
        for (int kind : {1, 2, 3, 4, 5, 6})
            Write(records, "quote" + std::to_string(kind), quotesim::QuoteRecordBytes(kind, q));
        Write(records, "index", quotesim::IndexRecordBytes(q));
        Write(records, "base", quotesim::BaseRecordBytes(2100, "c0", {1000, 1000, 5, 1000, 0, 0, 1100, 900}, 1000.0));
        Write(records, "options", quotesim::OptionRecordBytes(2100, "c0", {{6, 0.2}, {3005, 20260320}}));
        Write(records, "commands", quotesim::ServerCommandBytes(12231) + quotesim::MessageNoticeBytes());
        Write(out / "login_reply_fuzz", "accepted", quotesim::AcceptedLoginReply(market, 0x1234567u));
    }

    // The info server's replies, as the simulator builds them, and the instrument replies the tests feed.
    const fs::path info = out / "info_replies_fuzz";
    Write(info, "market-info", Frame(60, quotesim::MarketInfoReply(market)));
    Write(info, "heads", Frame(61, quotesim::NameTableHeadsReply(market)));
    Write(info, "name-table", Frame(51, quotesim::NameTableReply(market.Markets()[0], 0, 20)));
    Write(info, "extra-codes", Frame(34, quotesim::ExtraCodeEntries(market.Markets()[0])));
    Write(info, "same-account", Frame(52, quotesim::SameAccountNotice(7, "another login")));
    Write(info, "messages", Frame(120, quotesim::MessageRecord(1, "notice")));
    Write(info, "notice", Frame(2, std::string(3, '\x14') + "busy"));
    // Trend: the layout byte at 25 and the day's head before the 44-byte points at 50.
    std::string trend = std::string(27, '\0');
    for (int i = 0; i < 20; ++i) trend += Bytes(int32_t(3000 + i)) + std::string(40, '\x01');
    Write(info, "trend", Frame(10, AboutInstrument(trend)));
    // Bars: the period, the instrument, the count asked for, then 46-byte bars.
    std::string code(21, '\0');
    code[0] = 'c';
    code[1] = '0';
    std::string bars = std::string(1, '\x01') + Bytes(uint16_t(2100)) + code + Bytes(uint32_t(500));
    for (int i = 0; i < 10; ++i)
        bars += std::string(2, '\0') + Bytes(uint32_t(0x7EA10900u + i)) + std::string(40, '\x02');
    Write(info, "bars", Frame(12, bars));
    Write(info, "ticks", Frame(20, AboutInstrument(std::string(10, '\0') + std::string(120, '\x03'))));
    Write(info, "history-trend",
          Frame(31, AboutInstrument(Bytes(uint32_t(20260102)) + "\x01" + std::string(20, '\0') +
                                    std::string(280, '\x04'))));
    // Weights: the code stands at 6, the 36-byte records from 27.
    Write(info, "weights", Frame(18, Bytes(uint16_t(2100)) + std::string(4, '\0') + code + std::string(72, '\x05')));

    // The market table from its count on, the shipped table's first markets; name records of market f.
    const std::string table = ReadFile(cfg / "mkinfo.cfg");
    const fs::path files = out / "market_files_fuzz";
    if (table.size() > 8) Write(files, "mkinfo", std::string(1, '\0') + table.substr(8, 4000));
    std::string names;
    for (int n = 0; n < 6; ++n) {
        NAMEITEM item;
        memset(&item, 0, sizeof item);
        item.variety = uint8_t(n % 2);
        snprintf(item.code, sizeof item.code, "c%d", n);
        item.divisor = 1000;
        names += Bytes(item);
    }
    Write(files, "nametbl", std::string(1, '\x01') + names);
    Write(files, "nametble", std::string(1, '\x02') + std::string(84, 'x'));
    Write(files, "real", std::string(1, '\x03') + std::string(400, '\x06'));

    // The option lists the simulator serves.
    const fs::path options = out / "option_xml_fuzz";
    int lists = 0;
    for (const auto& m : market.Markets()) {
        const std::string xml = quotesim::OptionListXml(market, m);
        if (!xml.empty()) Write(options, "list" + std::to_string(lists++), xml.substr(0, 4000));
    }

    // The T-board's ranking replies: the simulator's records (by the server's sort code of the column) of a few
    // instruments of its first market for each column the T-board reads, renamed to the fuzz markets' calls (2100) and
    // puts (1000); the first byte picks the column as the target does, the second the side.
    {
        const int columns[] = {2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 20, 21, 24, 25,
                               26, 27, 28, 29, 30, 45, 59, 60, 61, 75, 82, 83, 84, 85, 86, 87};
        const marketgen::MarketDef& first = market.Markets()[0];
        for (size_t c = 0; c < std::size(columns); ++c) {
            for (uint8_t side = 0; side < 2; ++side) {
                std::string reply = std::string(1, char(c)) + std::string(1, char(side | 2));
                if (columns[c] == 14) reply += std::string(24, '\x07');
                for (uint16_t i = 0; i < 4 && i < first.instruments.size(); ++i) {
                    std::string record =
                        quotesim::RankingRecord(market, uint8_t(SortCodeOfColumn(columns[c])), first.id, i);
                    if (record.size() < 4) continue;
                    const uint16_t id = side ? 1000 : 2100;
                    memcpy(&record[0], &id, 2);
                    memcpy(&record[2], &i, 2);
                    reply += record;
                }
                Write(out / "tboard_reply_fuzz", "column" + std::to_string(columns[c]) + "-" + std::to_string(side),
                      reply);
            }
        }
    }

    // The shipped indicator store: its text for the target's own envelope, and a whole envelope under the target's
    // store key; the first entries of the text again as an export file.
    const std::string shippedSettings = ReadFile(cfg / "usersetting.ini");
    std::string plain;
    const std::string store = ReadFile(cfg / "VxIndexS.dat");
    CDesEnc shipped(IniValue(shippedSettings, "StoreKey").c_str());
    if (!store.empty() && shipped.DecryptBuffer(store.data(), store.size(), plain)) {
        const fs::path index = out / "index_files_fuzz";
        Write(index, "store-text", std::string(1, '\0') + plain.substr(0, 16000));
        std::string envelope;
        if (CDesEnc("FuzzStoreKey0001").EncryptBuffer(plain.data(), std::min<size_t>(plain.size(), 16000), envelope))
            Write(index, "store-envelope", std::string(1, '\x01') + envelope.substr(0, 16000));
        // An export file: its magic and version, then the store's groups as they follow the store's own header.
        if (plain.size() > 11)
            Write(index, "pio-text",
                  std::string(1, '\x02') + "PiOutprt" + Bytes(uint32_t(1)) + std::string(1, '\0') +
                      plain.substr(11, 8000));
    }
    return 0;
}
