// The info server's side of the start-up downloads: the market definitions and name-table heads of the synthetic
// market, name tables in pages, and the system files, blocks and bond files of a catalog a test or the program
// fills.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/quotesim/quote_sim.h"

namespace quotesim {

struct DownloadCatalog {
    struct SystemFile {
        std::string content;
        uint32_t stamp = 0;  // yyyymmddhh
    };
    std::mutex mutex;
    std::map<std::string, SystemFile> systemFiles;  // by name, as the client asks for it
    // Bytes of one reply at most; a larger file ends the reply early, so the client asks for the rest.
    size_t systemFileReplyLimit = 1u << 20;
    std::string blockTypes;                        // BlockType.idx as served
    std::map<int, std::string> blockIndexes;       // Block%d.idx by type
    std::map<uint32_t, std::string> blockMembers;  // %u.dat by block id
    std::string bondsInfo;                         // 117-byte records
    std::string bondValues;                        // 59-byte records
    int nameTablePage = 150;                       // entries per name-table reply (one packet)
};

// Installs the download handlers on the info channel, answering from the market and the catalog.
void ServeDownloads(QuoteSim& sim, std::shared_ptr<DownloadCatalog> catalog);

// The system files of a start-up: the fixed files found in dir (the shipped settings; empty: none), each stamped
// with the hour it was last written (UTC), the option lists of the market's futures options, and sysdnlst.ini
// naming them all. Returns the names served, in list order.
std::vector<std::string> AddSystemFiles(DownloadCatalog& catalog, const marketgen::SyntheticMarket& market,
                                        const std::string& dir);
// The option list of one market's folder: an item per contract of it that futures options are written on, with
// their exercise style and ratio. Empty when no futures option is written on that market.
std::string OptionListXml(const marketgen::SyntheticMarket& market, const marketgen::MarketDef& underlyingMarket);

// The real-time messages the server holds: three from the start and, with everySeconds above 0, one more each time
// that many seconds have passed. elapsedMs (milliseconds since the start) may be injected; unset, the steady clock.
class MessageSchedule {
  public:
    explicit MessageSchedule(int everySeconds = 0, std::function<uint64_t()> elapsedMs = {});
    uint32_t Available() const;

  private:
    int everySeconds_;
    std::function<uint64_t()> elapsedMs_;
    std::chrono::steady_clock::time_point start_;
};

// Installs the answers to the password change, the message requests and rankings on the info channel.
void ServeNotices(QuoteSim& sim);
// The answers to the message requests from the schedule: the system message, and the real-time messages available
// above the number the client holds, each with its page "msg/rt<n>.html".
void ServeMessages(QuoteSim& sim, std::shared_ptr<const MessageSchedule> schedule);
// The body of a same-account notice: the login token, then the text from byte 20, 148 bytes in all.
std::string SameAccountNotice(uint32_t token, const std::string& text);
// A message record of 234 bytes: its number, the text from byte 4, and the path of its page on the web news server
// from byte 106.
std::string MessageRecord(uint32_t number, const std::string& text, const std::string& page = "");

// The market-information data (the first packet's stamp and count included) and the 19-byte heads.
std::string MarketInfoReply(const marketgen::SyntheticMarket& market);
// Edition 1 is the renewed code table (QuoteSim::SetCodeTableRenewal): the next version, instruments in reverse.
// Each market's clock is the live feed's (clock), or without one 10:00 of the trading day.
std::string NameTableHeadsReply(const marketgen::SyntheticMarket& market, int edition = 0,
                                const QuoteSim::ClockSource& clock = {});
// A market's name-table version: another for another list of codes, as a server numbers a table it renews, so a
// terminal that logs in on a day whose list has changed loads it again; the renewed edition the next.
uint32_t NameTableVersion(const marketgen::MarketDef& market, int edition = 0);
// One name-table reply: the 14-byte head and up to count 52-byte entries from first on.
std::string NameTableReply(const marketgen::MarketDef& market, int first, int count, int edition = 0);
// The trading codes of a market's instruments: 42-byte entries of the code and the trading code, 21 bytes each.
std::string ExtraCodeEntries(const marketgen::MarketDef& market);

}  // namespace quotesim
