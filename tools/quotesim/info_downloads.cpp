// Start-up download replies of the simulated info server.
#include "tools/quotesim/info_downloads.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/marketgen/market_table.h"
#include "tools/marketgen/user_market_file.h"
#include "tools/quotesim/info_rankings.h"
#include "tools/quotesim/realtime_feed.h"

namespace quotesim {

namespace {

// Each number serves both as the request type a handler is registered for and as the type of its
// reply, except that an unknown market's name table is refused with type 2.
constexpr uint8_t kMarketInfo = 60, kHeads = 61, kNameTable = 51, kExtraCodes = 34, kSystemFile = 206;
constexpr uint8_t kBlockTypes = 113, kBlockIndex = 114, kBlockMembers = 111, kBonds = 121, kBondValues = 123;
constexpr uint8_t kPasswordChange = 30, kMessages = 120, kFinance = 14, kVersionCheck = 70;
constexpr uint32_t kNameTableVersion = 7;

// The files a terminal asks for when the server has no list, in its order; the shipped ones are served.
constexpr const char* kFixedSystemFiles[] = {"daylight.ini", "holiday.ini", "exwkday.ini",  "forfur.ini",  "forex.ini",
                                             "hs300w.ini",   "usrmkt.dat",  "mktcfgEx.ini", "FridayEx.ini"};
// The exchanges' commodity options are American, one futures contract each.
constexpr int kAmericanStyle = 1;
constexpr int kContractsPerOption = 1;

// Appends the value's bytes in the host's order. Callers spell out the type because it alone sets
// the field's width in the record.
template <typename T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// A field that does not lie wholly inside the data reads as zero, so the handlers can take short
// requests without checking lengths first.
template <typename T>
T Get(const std::string& s, size_t at) {
    T v{};
    if (at + sizeof v <= s.size()) memcpy(&v, s.data() + at, sizeof v);
    return v;
}
// The field is exactly width bytes and keeps at least one closing zero, so 21 bytes hold up to 20
// of text. The cut counts bytes, not characters, and width must be at least 1.
void PutText(std::string& out, const std::string& text, size_t width) {
    std::string field(width, '\0');
    memcpy(field.data(), text.data(), text.size() < width - 1 ? text.size() : width - 1);
    out += field;
}

// Whole records per packet, each packet led by the same head; one packet with the head alone when none.
std::string PacketsWithHead(uint8_t type, const std::string& head, const std::string& records, size_t recordSize) {
    // The division rounds down to whole records: with a 6-byte head and 42-byte records, 8186 / 42
    // gives 194 records, or 8148 bytes. No record is split between packets.
    const size_t perPacket = (8192 - head.size()) / recordSize * recordSize;
    const size_t packets = records.empty() ? 1 : (records.size() + perPacket - 1) / perPacket;
    std::string frames;
    for (size_t p = 0; p < packets; ++p) {
        FrameFields fields;
        fields.type = type;
        // Count and index are single bytes, so the caller has to keep the records within 255
        // packets.
        fields.packetCount = uint8_t(packets);
        fields.packetIndex = uint8_t(p);
        frames += FrameBytes(fields, head + records.substr(p * perPacket, perPacket));
    }
    return frames;
}

// A regular file's content and the hour it was last written, as yyyymmddhh in UTC.
bool ReadStampedFile(const std::string& path, DownloadCatalog::SystemFile& file) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream content;
    content << in.rdbuf();
    if (in.bad()) return false;
    tm parts;
    if (!gmtime_r(&status.st_mtime, &parts)) return false;
    // The caller's entry is filled only after every check has passed; a failure leaves it as it
    // was.
    file.content = content.str();
    // The digits are put side by side: day 20300102 at 05 hours gives 2030010205, so a later hour
    // compares as a larger number.
    file.stamp =
        uint32_t(((parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday) * 100 + parts.tm_hour);
    return true;
}

}  // namespace

uint32_t NameTableVersion(const marketgen::MarketDef& market, int edition) {
    // Each code is hashed with a line feed after it, so "ab", "c" and "a", "bc" run through
    // different bytes. Only codes and their order count: a changed name or price scale leaves the
    // version alone.
    uint32_t hash = 2166136261u;
    for (const auto& instrument : market.instruments)
        for (char c : instrument.code + '\n') hash = (hash ^ uint8_t(c)) * 16777619u;
    // Doubling the hash part leaves a place for edition 1 beside edition 0: a remainder of 5 gives
    // 17 and 18, and a remainder of 6 starts at 19.
    return kNameTableVersion + hash % 1000000u * 2u + uint32_t(edition);
}

std::string OptionListXml(const marketgen::SyntheticMarket& market, const marketgen::MarketDef& underlyingMarket) {
    // Every market is searched, as an option may be listed in another market than its underlying.
    // The set gives each underlying one item, however many options it has, and a fixed order.
    std::set<std::string> underlyings;
    for (const auto& m : market.Markets())
        for (const auto& instrument : m.instruments)
            if (m.varieties[instrument.variety].kind == marketgen::kVarietyFuturesOption &&
                instrument.option.underlyingMarket == underlyingMarket.id && !instrument.option.underlying.empty())
                underlyings.insert(instrument.option.underlying);
    // The caller takes the empty string as a sign to offer no file for this market.
    if (underlyings.empty()) return std::string();
    const int date = market.TradingDate();
    char head[160];
    // The date is taken apart from yyyymmdd: 20300102 gives 2030, 01 and 02.
    snprintf(head, sizeof head, "<Class Market=\"%s\" DateTime=\"%04d-%02d-%02d 08:00:00\"/>\r\n",
             underlyingMarket.folder.c_str(), date / 10000, date / 100 % 100, date % 100);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n";
    xml += head;
    xml += "<List>\r\n";
    // The codes are the underlyings' trading codes, which the simulator gives as their quote codes.
    for (const std::string& code : underlyings)
        xml += "<Item Code=\"" + code + "\" T3003=\"" + std::to_string(kAmericanStyle) + "\" T3006=\"" +
               std::to_string(kContractsPerOption) + "\"/>\r\n";
    xml += "</List>\r\n</Root>\r\n";
    return xml;
}

std::vector<std::string> AddSystemFiles(DownloadCatalog& catalog, const marketgen::SyntheticMarket& market,
                                        const std::string& dir) {
    // Gathered in a local list first, whose order becomes the numbering of the download list.
    std::vector<std::pair<std::string, DownloadCatalog::SystemFile>> served;
    if (!dir.empty())
        for (const char* name : kFixedSystemFiles) {
            DownloadCatalog::SystemFile file;
            // A file that is missing or cannot be read is left out without an error, and with no
            // folder given none is looked for.
            if (ReadStampedFile(dir + "/" + name, file)) served.emplace_back(name, std::move(file));
        }
    // Hour 00 of the trading date, in the same yyyymmddhh form as the files' stamps so that the
    // two can be compared below.
    const uint32_t listStamp = uint32_t(market.TradingDate()) * 100u;
    // Without a shipped tree or night calendar the server hands out those of its own market.
    const auto shipped = [&served](const char* name) {
        return std::any_of(served.begin(), served.end(), [name](const auto& entry) { return entry.first == name; });
    };
    if (!shipped("usrmkt.dat"))
        served.emplace_back("usrmkt.dat", DownloadCatalog::SystemFile{marketgen::UserMarketFile(market), listStamp});
    if (!shipped("FridayEx.ini"))
        served.emplace_back("FridayEx.ini", DownloadCatalog::SystemFile{marketgen::FridayExIni(market), listStamp});
    for (const auto& m : market.Markets()) {
        std::string xml = OptionListXml(market, m);
        if (!xml.empty()) served.emplace_back(m.folder + "_option.xml", DownloadCatalog::SystemFile{xml, listStamp});
    }
    // Entries are numbered from 1. The list names neither itself nor appears in the returned
    // names, though it is stored in the catalog with the others.
    std::string list = "[SYSCFG]\r\n";
    std::vector<std::string> names;
    for (size_t i = 0; i < served.size(); ++i) {
        list += std::to_string(i + 1) + "=" + served[i].first + "\r\n";
        names.push_back(served[i].first);
    }
    // The list changes with what is served, so its stamp is the newest of theirs.
    uint32_t newest = listStamp;
    for (const auto& entry : served) newest = entry.second.stamp > newest ? entry.second.stamp : newest;
    // Taken only now, so that reading files and building texts does not hold up the request
    // handlers. Entries of the same name are replaced; others already in the catalog stay.
    std::lock_guard lock(catalog.mutex);
    for (auto& entry : served) catalog.systemFiles[entry.first] = std::move(entry.second);
    catalog.systemFiles["sysdnlst.ini"] = {list, newest};
    return names;
}

std::string MarketInfoReply(const marketgen::SyntheticMarket& market) {
    return marketgen::MarketInfoData(market);
}

std::string NameTableHeadsReply(const marketgen::SyntheticMarket& market, int edition,
                                const QuoteSim::ClockSource& clock) {
    // Each market adds 19 bytes: id 2, state 1, date 4, time 4, version 4, and two fields of 2.
    std::string out;
    for (const auto& m : market.Markets()) {
        Put<uint16_t>(out, m.id);
        out.push_back(2);  // running
        // In the form the feed pushes the market's clock: a night market's morning on the evening's date, or the
        // terminal would take the first clock record for a new day and start the market's day over.
        auto [date, time] = NightMarketClock(m.open, m.close, uint32_t(market.TradingDate()), 100000);
        // The feed's own clock where it keeps one: a night market at 21:00 is at 21:00, not at the next morning,
        // which its quotes could never move the terminal's clock back from.
        uint32_t liveDate = 0, liveTime = 0;
        // Both values are taken over together and only when the source reports success; without a
        // source the 10:00:00 clock from above stands.
        if (clock && clock(m.id, liveDate, liveTime)) date = liveDate, time = liveTime;
        Put<uint32_t>(out, date);
        Put<uint32_t>(out, time);
        // This must be worked out as in NameTableReply, with the same edition, or the version in
        // the heads would disagree with the one on the table's pages.
        Put<uint32_t>(out, NameTableVersion(m, edition));
        Put<uint16_t>(out, 1);
        Put<uint16_t>(out, uint16_t(m.instruments.size()));
    }
    return out;
}

std::string NameTableReply(const marketgen::MarketDef& market, int first, int count, int edition) {
    const int total = int(market.instruments.size());
    // A start past the end becomes the end, and the count shrinks to what is left: of 100
    // instruments, 50 asked from 90 give 10, and from 120 none. The reply then carries these
    // corrected numbers, still with the full total.
    if (first > total) first = total;
    if (count > total - first) count = total - first;
    std::string out;
    Put<uint32_t>(out, NameTableVersion(market, edition));
    Put<uint16_t>(out, 1);
    Put<uint16_t>(out, market.id);
    Put<uint16_t>(out, uint16_t(first));
    Put<uint16_t>(out, uint16_t(count));
    Put<uint16_t>(out, uint16_t(total));
    for (int i = first; i < first + count; ++i) {
        // Any edition but 0 lists the market backwards, so the same codes sit at other positions:
        // with 100 instruments, position 0 holds the last one, index 99.
        const auto& instrument = market.instruments[size_t(edition ? total - 1 - i : i)];
        const auto& variety = market.varieties[instrument.variety];
        // An entry takes 52 bytes: two single bytes, two texts of 21, then 4, 2 and 2.
        std::string entry;
        entry.push_back(char(instrument.variety));
        entry.push_back(char(variety.decimals));
        PutText(entry, instrument.code, 21);
        PutText(entry, instrument.name, 21);
        Put<uint32_t>(entry, uint32_t(variety.priceScale));
        Put<uint16_t>(entry, variety.contractUnit);
        Put<uint16_t>(entry, variety.volumeUnit);
        out += entry;
    }
    return out;
}

// Two fields of 21 bytes make the 42-byte record that the handler passes to PacketsWithHead; the
// two sizes have to change together.
std::string ExtraCodeEntries(const marketgen::MarketDef& market) {
    std::string out;
    for (const auto& instrument : market.instruments) {
        PutText(out, instrument.code, 21);
        PutText(out, instrument.code, 21);  // the exchange trades the contract under its quote code
    }
    return out;
}

std::string SameAccountNotice(uint32_t token, const std::string& text) {
    std::string body;
    Put<uint32_t>(body, token);
    // The bytes between the token and offset 20 are zero, and the text field fills the rest of the
    // 148 bytes.
    body.resize(20, '\0');
    PutText(body, text, 128);
    return body;
}

// A record is 4 + 102 + 128 = 234 bytes, the number ServeMessages divides by to count them.
std::string MessageRecord(uint32_t number, const std::string& text, const std::string& page) {
    std::string record;
    Put<uint32_t>(record, number);
    PutText(record, text, 102);
    PutText(record, page, 128);
    return record;
}

void ServeNotices(QuoteSim& sim) {
    // The request's body is not looked at: every password change gets the single byte 1.
    sim.OnRequest(Channel::Info, kPasswordChange, [](QuoteSim& s, Channel ch, int client, const Frame&) {
        s.SendReply(ch, kPasswordChange, std::string(1, '\1'), false, client);
    });
    ServeMessages(sim, std::make_shared<MessageSchedule>());
    ServeRankings(sim);
}

// When no elapsed time source is given, time runs from here on the steady clock, which setting the
// system's clock does not move.
MessageSchedule::MessageSchedule(int everySeconds, std::function<uint64_t()> elapsedMs)
    : everySeconds_(everySeconds), elapsedMs_(std::move(elapsedMs)), start_(std::chrono::steady_clock::now()) {}

uint32_t MessageSchedule::Available() const {
    // An interval of zero or less keeps the number at three and also keeps the division below from
    // dividing by zero.
    if (everySeconds_ <= 0) return 3;
    const uint64_t ms =
        elapsedMs_
            ? elapsedMs_()
            : uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
                           .count());
    // Three at the start and one more for each full interval: every 10 seconds, 25000 ms make 3 +
    // 2 = 5.
    return 3 + uint32_t(ms / (uint64_t(everySeconds_) * 1000));
}

void ServeMessages(QuoteSim& sim, std::shared_ptr<const MessageSchedule> schedule) {
    // One system message; the real-time messages available, of which those above the number the client holds are
    // sent (the newest 50 at most).
    sim.OnRequest(Channel::Info, kMessages, [schedule](QuoteSim& s, Channel ch, int client, const Frame& f) {
        const uint16_t subKind = Get<uint16_t>(f.body, 0);
        // The number held is believed only when the field before it is 2; otherwise the client
        // counts as holding none.
        const uint32_t held = Get<uint16_t>(f.body, 2) == 2 ? Get<uint32_t>(f.body, 4) : 0;
        std::string records;
        if (subKind == 1) {
            records = MessageRecord(1, "系统维护通知", "msg/sys1.html");
        } else {
            const uint32_t available = schedule->Available();
            // With 120 available, a client holding 80 gets 81 to 120, and one holding 10 gets 71
            // to 120, the newest 50. One that holds them all gets a count of zero and no records.
            const uint32_t first = std::max(held + 1, available > 50 ? available - 49 : 1u);
            for (uint32_t n = first; n <= available; ++n)
                records += MessageRecord(n, "即时消息" + std::to_string(n), "msg/rt" + std::to_string(n) + ".html");
        }
        std::string body;
        Put<uint16_t>(body, subKind);
        // Zeros fill the head up to the count at offset 8, so the records start at offset 12.
        body.resize(8, '\0');
        Put<uint32_t>(body, uint32_t(records.size() / 234));
        s.SendReply(ch, kMessages, body + records, false, client);
    });
}

// The handlers that need the catalog share its ownership, so it lives as long as they do, and they
// lock it for each read. The market is asked of the simulator at each request instead of being
// kept.
void ServeDownloads(QuoteSim& sim, std::shared_ptr<DownloadCatalog> catalog) {
    // The simulator offers no upgrade: its build 0 leaves every terminal current, so a login goes on at once.
    sim.OnRequest(Channel::Info, kVersionCheck, [](QuoteSim& s, Channel ch, int client, const Frame&) {
        s.SendReply(ch, kVersionCheck, std::string(4, '\0'), false, client);
    });
    sim.OnRequest(Channel::Info, kMarketInfo, [](QuoteSim& s, Channel ch, int client, const Frame&) {
        s.SendReply(ch, kMarketInfo, MarketInfoReply(s.Market()), true, client);
    });
    sim.OnRequest(Channel::Info, kHeads, [](QuoteSim& s, Channel ch, int client, const Frame&) {
        // This edition has to match what CodeTableEdition gives the name table handler, since both
        // go into the version the client compares.
        const int edition = s.CountStartUpDownload();
        // Capturing the simulator by reference is enough, as the source is used only within this
        // reply.
        const QuoteSim::ClockSource clock = [&s](uint16_t id, uint32_t& date, uint32_t& time) {
            return s.MarketClockOf(id, date, time);
        };
        s.SendReply(ch, kHeads, NameTableHeadsReply(s.Market(), edition, clock), false, client);
    });
    sim.OnRequest(Channel::Info, kNameTable, [catalog](QuoteSim& s, Channel ch, int client, const Frame& f) {
        const marketgen::MarketDef* m = s.Market().FindMarket(Get<uint16_t>(f.body, 6));
        int page;
        {
            std::lock_guard lock(catalog->mutex);
            // Copied out so that the table is built and sent without holding the lock.
            page = catalog->nameTablePage;
        }
        if (!m) {
            s.SendReply(ch, 2, std::string(3, '\0') + "no such market", false, client);
            return;
        }
        // The request gives only the first position; the catalog's page size sets how many entries
        // follow.
        s.SendReply(ch, kNameTable, NameTableReply(*m, Get<uint16_t>(f.body, 8), page, s.CodeTableEdition()), false,
                    client);
    });
    sim.OnRequest(Channel::Info, kExtraCodes, [](QuoteSim& s, Channel ch, int client, const Frame& f) {
        // The request's first six bytes lead each packet of the answer, filled with zeros if it
        // was shorter. An unknown market gets this head with no codes.
        std::string head = f.body.substr(0, 6);
        head.resize(6, '\0');
        const marketgen::MarketDef* m = s.Market().FindMarket(Get<uint16_t>(head, 0));
        s.SendBytes(ch, PacketsWithHead(kExtraCodes, head, m ? ExtraCodeEntries(*m) : std::string(), 42), client);
    });
    // The stock markets' finance tables: the synthetic market has no finance figures, so the reply is the head
    // alone, which still ends the client's wait.
    sim.OnRequest(Channel::Info, kFinance, [](QuoteSim& s, Channel ch, int client, const Frame& f) {
        std::string head = f.body.substr(0, 9);
        head.resize(9, '\0');
        s.SendReply(ch, kFinance, head, false, client);
    });
    sim.OnRequest(Channel::Info, kSystemFile, [catalog](QuoteSim& s, Channel ch, int client, const Frame& f) {
        // The name may fill all 32 bytes without a closing zero, so the length is bounded. It is
        // only looked up in the catalog, not opened as a path.
        std::string name(f.body.data(), strnlen(f.body.data(), 32));
        const uint32_t offset = Get<uint32_t>(f.body, 40);
        // The request's own 48 bytes serve as the head. For a known file the size at 32 and the
        // stamp at 36 are overwritten with the server's; for an unknown one they go back as
        // received, without data.
        std::string head = f.body.substr(0, 48);
        head.resize(48, '\0');
        std::string data;
        {
            std::lock_guard lock(catalog->mutex);
            auto it = catalog->systemFiles.find(name);
            if (it != catalog->systemFiles.end()) {
                const auto& file = it->second;
                uint32_t size = uint32_t(file.content.size());
                memcpy(&head[32], &size, 4);
                memcpy(&head[36], &file.stamp, 4);
                // The local copy is current when its size and stamp agree.
                bool current =
                    offset == 0 && Get<uint32_t>(f.body, 32) == size && Get<uint32_t>(f.body, 36) == file.stamp;
                // The current-copy test applies at offset 0 only, so later pieces are sent
                // whatever size and stamp the request carries. With a limit of 8000, a 20000-byte
                // file takes requests at 0, 8000 and 16000, the last giving 4000 bytes. An offset
                // at or past the end gives no data.
                if (!current && offset < size) data = file.content.substr(offset, catalog->systemFileReplyLimit);
            }
        }
        // A record size of 1 lets the content be cut anywhere, 8144 bytes to a packet after the
        // head.
        s.SendBytes(ch, PacketsWithHead(kSystemFile, head, data, 1), client);
    });
    sim.OnRequest(Channel::Info, kBlockTypes, [catalog](QuoteSim& s, Channel ch, int client, const Frame&) {
        std::lock_guard lock(catalog->mutex);
        s.SendReply(ch, kBlockTypes, catalog->blockTypes.empty() ? std::string(4, '\0') : catalog->blockTypes, false,
                    client);
    });
    sim.OnRequest(Channel::Info, kBlockIndex, [catalog](QuoteSim& s, Channel ch, int client, const Frame& f) {
        std::lock_guard lock(catalog->mutex);
        // An empty request counts as type 0; the cast keeps bytes above 127 from turning negative.
        auto it = catalog->blockIndexes.find(uint8_t(f.body.empty() ? 0 : f.body[0]));
        s.SendReply(ch, kBlockIndex, it == catalog->blockIndexes.end() ? std::string(9, '\0') : it->second, false,
                    client);
    });
    sim.OnRequest(Channel::Info, kBlockMembers, [catalog](QuoteSim& s, Channel ch, int client, const Frame& f) {
        std::string out;
        {
            std::lock_guard lock(catalog->mutex);
            // Each entry is seven bytes with the block's number at its second byte. A shorter rest
            // is ignored, so 20 bytes hold two entries, and unknown blocks are skipped.
            for (size_t at = 0; at + 7 <= f.body.size(); at += 7) {
                auto it = catalog->blockMembers.find(Get<uint32_t>(f.body, at + 1));
                if (it != catalog->blockMembers.end()) out += it->second;
            }
        }
        // When no block was found the request's first entry goes back alone, so the client still
        // gets a reply.
        s.SendReply(ch, kBlockMembers, out.empty() ? f.body.substr(0, 7) : out, false, client);
    });
    sim.OnRequest(Channel::Info, kBonds, [catalog](QuoteSim& s, Channel ch, int client, const Frame&) {
        std::lock_guard lock(catalog->mutex);
        // After the 28 zero bytes of the head, 69 records of 117 bytes fit in a packet.
        s.SendBytes(ch, PacketsWithHead(kBonds, std::string(28, '\0'), catalog->bondsInfo, 117), client);
    });
    sim.OnRequest(Channel::Info, kBondValues, [catalog](QuoteSim& s, Channel ch, int client, const Frame& f) {
        std::lock_guard lock(catalog->mutex);
        std::string head = f.body.substr(0, 3);
        // Only the first three bytes repeat the request; the other 21 are zero. Each packet then
        // takes up to 138 records of 59 bytes.
        head.resize(24, '\0');
        s.SendBytes(ch, PacketsWithHead(kBondValues, head, catalog->bondValues, 59), client);
    });
}

}  // namespace quotesim
