// The start-up downloads against the simulated info server: market definitions, name-table heads, system files
// by list with resume and the option-list route, bonds, name tables in parts, and blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "net/startup_downloads.h"
#include "tests/shared/table_fixture.h"
#include "tools/marketgen/user_market_file.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/quote_sim.h"
#include "win32/fileapi.h"

namespace {

using quotesim::Channel;
using vxtest::U32Bytes;

// Runs the client's start-up downloads against a simulated info server and checks the files they
// leave, the market table in memory and the requests that were sent. The fixture connects one
// client; a test then fills the download catalog, under its mutex, or scripts the reply to one
// frame type, and calls a download method. Heads and name tables go into the table built from the
// market information, so those tests load that first. Many cases send a short, damaged or refused
// reply and check that the copy already held stays in place.
std::string U16Bytes(uint16_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 2);
}

// Makes one frame of a reply in several packets. The index counts from 0, so the last packet
// carries count - 1; fields not set here keep their defaults.
std::string Packet(uint8_t type, uint8_t index, uint8_t count, const std::string& body) {
    quotesim::FrameFields f;
    f.type = type;
    f.packetIndex = index;
    f.packetCount = count;
    return quotesim::FrameBytes(f, body);
}

class StartupDownloads : public testing::Test {
  protected:
    // The catalog is wired to the simulator before the client connects, so no request can come
    // before its handler. ConnectVia must report an open path, as the download methods are called
    // on this connection without connecting again.
    void SetUp() override {
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
        catalog_ = std::make_shared<quotesim::DownloadCatalog>();
        quotesim::ServeDownloads(sim_, catalog_);
        client_ = std::make_unique<TNormalClnt>();
        ASSERT_TRUE(client_->Create());
        ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
    }
    void TearDown() override {
        // The client is released by hand because members are destroyed only after TearDown, which
        // would be after DeleteShared.
        client_.reset();
        ESockWnd::DeleteShared();
    }
    // The simulator's markets in the table, as a start-up builds it after the market information.
    void LoadSimulatedMarkets() {
        // The download only writes mkinfo.cfg; Init then builds the table in memory, so the order
        // cannot be swapped.
        ASSERT_EQ(client_->DownloadMarketInfo(), int(sim_.Market().Markets().size()));
        ASSERT_TRUE(tree_.Init());
    }
    // Gives the requests of one type in the order they arrived, counted from the start of the
    // simulator and not from the last call.
    std::vector<quotesim::Frame> RequestsOf(uint8_t type) const {
        std::vector<quotesim::Frame> out;
        for (auto& f : sim_.Requests(Channel::Info))
            if (f.fields.type == type) out.push_back(f);
        return out;
    }
    const vxtest::RuntimeTree& Tree() const { return tree_.Tree(); }

    vxtest::MarketTree tree_{{}};
    quotesim::QuoteSim sim_;
    std::shared_ptr<quotesim::DownloadCatalog> catalog_;
    std::unique_ptr<TNormalClnt> client_;
};

// ---- market information

TEST_F(StartupDownloads, MarketInformationWritesTheWholeTableAndSendsItsStampNextTime) {
    LoadSimulatedMarkets();
    std::string file = Tree().ReadFile("vexa/cfg/mkinfo.cfg");
    // The file has the size of the full table whatever the number of markets: the test with only
    // two markets expects the same 223114 bytes.
    ASSERT_EQ(file.size(), 223114u);
    // The first 8 bytes are the server's stamp, two 32-bit values. They are what the next request
    // sends back.
    EXPECT_EQ(file.substr(0, 8), U32Bytes(1) + U32Bytes(2));
    EXPECT_EQ(MarketCount, sim_.Market().Markets().size());
    TMarketData* futures = GetMarketByCode(2100);
    ASSERT_NE(futures, nullptr);
    EXPECT_STREQ(futures->info.folder, "SQS");
    EXPECT_STREQ(futures->info.extension, "vx");
    EXPECT_EQ(int(futures->info.varietyCount), 5);
    EXPECT_STREQ(futures->info.varieties[3].code, "rb");
    // Rubber trades its night, then the day with the mid-morning break: four sessions.
    EXPECT_STREQ(futures->info.varieties[4].code, "ru");
    EXPECT_EQ(int(futures->info.varieties[4].sessionCount), 4);

    ASSERT_GE(client_->DownloadMarketInfo(), 0);
    auto asks = RequestsOf(kFrameMarketInfo);
    ASSERT_EQ(asks.size(), 2u);
    // Without a file there is no stamp to send, so the first request carries zeros; the second
    // carries the 1 and 2 just stored.
    EXPECT_EQ(asks[0].body, std::string(8, '\0'));
    EXPECT_EQ(asks[1].body, U32Bytes(1) + U32Bytes(2));
}

TEST_F(StartupDownloads, MarketWithFortyVarietiesKeepsThirtyTwoAndTheNextMarketIsReadInStep) {
    // Builds a market as the server sends it: 54 bytes with the id at 0, the folder at 24 and the
    // variety count at 37, followed by 54 bytes for each variety with its code at 22.
    auto market = [](int16_t id, const char* folder, int varieties) {
        std::string m(54, '\0');
        memcpy(&m[0], &id, 2);
        m[2] = 1;
        memcpy(&m[24], folder, strlen(folder));
        uint16_t n = uint16_t(varieties);
        memcpy(&m[37], &n, 2);
        for (int v = 0; v < varieties; ++v) {
            std::string entry(54, '\0');
            entry[0] = char(100);
            std::string code = "v" + std::to_string(v);
            memcpy(&entry[22], code.data(), code.size());
            entry[49] = entry[51] = 7;  // the server's position and minutes are not kept
            m += entry;
        }
        return m;
    };
    // The body is 10 + 54 + 40 * 54 + 54 + 2 * 54 = 2386 bytes. The cut at 1500 falls inside the
    // entry of variety 26, so the packets have to be joined before anything is read from them.
    const std::string data =
        U32Bytes(5) + U32Bytes(6) + U16Bytes(2) + market(2100, "wide", 40) + market(2200, "next", 2);
    sim_.OnRequest(Channel::Info, kFrameMarketInfo, [data](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        s.SendBytes(
            ch,
            Packet(kFrameMarketInfo, 0, 2, data.substr(0, 1500)) + Packet(kFrameMarketInfo, 1, 2, data.substr(1500)),
            c);
    });
    ASSERT_EQ(client_->DownloadMarketInfo(), 2);
    std::string file = Tree().ReadFile("vexa/cfg/mkinfo.cfg");
    ASSERT_EQ(file.size(), 223114u);
    // The records in the file start at 10, after the 8 bytes of stamp and the 2 of the count, and
    // have the size of MKTINFO rather than the server's layout.
    MKTINFO first, second;
    memcpy(&first, &file[10], sizeof first);
    memcpy(&second, &file[10 + sizeof(MKTINFO)], sizeof second);
    // Only 32 varieties fit, but all 40 must be passed over in the reply. Stopping after the 32nd
    // would read the second market from the entry of v32.
    EXPECT_EQ(int(first.varietyCount), 32);
    EXPECT_STREQ(first.varieties[31].code, "v31");
    EXPECT_EQ(int(first.varieties[31].totalMinutes), 0);
    EXPECT_EQ(int(second.id), 2200);
    EXPECT_STREQ(second.folder, "next");
    EXPECT_STREQ(second.varieties[1].code, "v1");
}

TEST_F(StartupDownloads, NoMarketInformationLeavesTheFileUntouched) {
    Tree().WriteFile("vexa/cfg/mkinfo.cfg", "old table");
    sim_.OnRequest(Channel::Info, kFrameMarketInfo, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        // A notice instead of the data is an answer without markets: the result is 0, not the -1
        // of a damaged reply. Its text begins after three bytes.
        s.SendReply(ch, kFrameNotice, std::string(3, '\0') + "busy", false, c);
    });
    EXPECT_EQ(client_->DownloadMarketInfo(), 0);
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/mkinfo.cfg"), "old table");
}

TEST_F(StartupDownloads, TruncatedMarketInformationFailsAndKeepsTheOldTable) {
    Tree().WriteFile("vexa/cfg/mkinfo.cfg", "old table");
    sim_.OnRequest(Channel::Info, kFrameMarketInfo, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        // The count promises three markets, but the 60 bytes after it hold one record of 54 and a
        // piece of 6. The first market alone must not replace the old table.
        s.SendReply(ch, kFrameMarketInfo, std::string(8, '\0') + U16Bytes(3) + std::string(60, '\0'), false, c);
    });
    EXPECT_EQ(client_->DownloadMarketInfo(), -1);
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/mkinfo.cfg"), "old table");
}

TEST_F(StartupDownloads, MarketInformationWithADamagedMarketFailsAndKeepsTheOldTable) {
    Tree().WriteFile("vexa/cfg/mkinfo.cfg", "old table");
    // One market of 54 bytes with no varieties, whose name runs to the end of its field.
    sim_.OnRequest(Channel::Info, kFrameMarketInfo, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        std::string market(54, 'N');
        // The count has to be set to 0, as two N bytes would read as 20046 varieties and the reply
        // would fail for being too short rather than for its text.
        market.replace(37, 2, U16Bytes(0));
        s.SendReply(ch, kFrameMarketInfo, std::string(8, '\0') + U16Bytes(1) + market, false, c);
    });
    EXPECT_EQ(client_->DownloadMarketInfo(), -1);
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/mkinfo.cfg"), "old table");
}

// ---- name-table heads

TEST_F(StartupDownloads, HeadsInTwoPacketsAllSetStateAndClockAndMarkChangedTables) {
    LoadSimulatedMarkets();
    // A head takes 19 bytes: id, state, date, time, table version and two more 16-bit values. The
    // time is written as digits, so 93000 is 9:30:00.
    auto head = [](uint16_t id, uint8_t state, uint32_t time, uint32_t version) {
        return U16Bytes(id) + std::string(1, char(state)) + U32Bytes(20260105) + U32Bytes(time) + U32Bytes(version) +
               U16Bytes(1) + U16Bytes(12);
    };
    const std::string first = head(1000, 2, 93000, 7) + head(2100, 1, 211500, 7);
    const std::string second = head(2300, 0, 80000, 9) + head(4444, 2, 90000, 7);
    sim_.OnRequest(Channel::Info, kFrameNameTableHeads, [&](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        s.SendBytes(ch, Packet(kFrameNameTableHeads, 0, 2, first) + Packet(kFrameNameTableHeads, 1, 2, second), c);
    });
    // The local head of 2300 matches an older version; those of 1000 and 2100 the served one.
    const std::string local = U32Bytes(7) + U16Bytes(1) + U16Bytes(1000) + U16Bytes(0) + U16Bytes(12) + U16Bytes(12);
    // The same head with version 7 goes to all three folders, so a difference in the outcome can
    // only come from the served versions: 7 for 1000 and 2100, 9 for 2300.
    Tree().WriteFile("vexa/data/SHSE/ntblhead.vx", local);
    Tree().WriteFile("vexa/data/SQS/ntblhead.vx", local);
    Tree().WriteFile("vexa/data/ZJS/ntblhead.vx", local);
    // Loading the markets may have set the marks; clearing them leaves only what the heads do.
    for (int i = 0; i < MarketCount; ++i) GetMarket(i)->nameTableRefresh = 0;

    // The count covers both packets. A client that stopped after the first would return 2 and
    // leave 2300 unmarked.
    EXPECT_EQ(client_->DownloadNameTableHeads(1), 4);
    TMarketData* stocks = GetMarketByCode(1000);
    TMarketData* night = GetMarketByCode(2100);
    TMarketData* financial = GetMarketByCode(2300);
    EXPECT_EQ(stocks->marketState, 2);
    EXPECT_EQ(night->marketState, 1);
    EXPECT_EQ(financial->marketState, 0);
    EXPECT_EQ(stocks->marketClock.hour, 9);
    EXPECT_EQ(stocks->marketClock.minute, 30);
    EXPECT_EQ(financial->marketClock.hour, 8);
    EXPECT_EQ(stocks->nameTableRefresh, 0);
    EXPECT_EQ(night->nameTableRefresh, 0);
    EXPECT_EQ(financial->nameTableRefresh, 1);
}

// A later login's heads, as a reconnect brings them: a clock behind the one the server set is kept out (the trend
// would be cut at it), a clock ahead or of the next day is taken; a first clock replaces the local guess whatever it
// is.
TEST_F(StartupDownloads, HeadsNeverSetAClockTheServerSetBack) {
    LoadSimulatedMarkets();
    auto heads = [](uint32_t date, uint32_t time) {
        return U16Bytes(1000) + std::string(1, char(2)) + U32Bytes(date) + U32Bytes(time) + U32Bytes(7) + U16Bytes(1) +
               U16Bytes(12);
    };
    TMarketData* stocks = GetMarketByCode(1000);
    ASSERT_NE(stocks, nullptr);
    // An empty clockBase stands for a clock the server has not set yet, which is why the first
    // case may go back from 14:00 to 10:00.
    stocks->clockBase = DateTimeParts{};
    stocks->marketClock = DateTimeParts(20260105, 140000);  // the local guess
    struct Case {
        uint32_t date, time, expectDate, expectTime;
    };
    // The cases build on each other and must keep their order: 10:00 replaces the guess, 10:30
    // moves on, 10:00 again is kept out and leaves 10:30, and 9:30 is taken because the date is a
    // day later.
    for (const Case& c : {Case{20260105, 100000, 20260105, 100000}, Case{20260105, 103000, 20260105, 103000},
                          Case{20260105, 100000, 20260105, 103000}, Case{20260106, 93000, 20260106, 93000}}) {
        // The head counts as applied even when its clock is kept out, so the result is 1 in all
        // four cases.
        ASSERT_EQ(client_->ApplyNameTableHeads(heads(c.date, c.time), 0), 1);
        const DateTimeParts& clock = stocks->marketClock;
        EXPECT_EQ(uint32_t(clock.year * 10000 + clock.month * 100 + clock.day), c.expectDate)
            << c.date << " " << c.time;
        EXPECT_EQ(uint32_t(clock.hour * 10000 + clock.minute * 100 + clock.second), c.expectTime)
            << c.date << " " << c.time;
    }
}

TEST_F(StartupDownloads, NoHeadsIsAFailure) {
    sim_.OnRequest(Channel::Info, kFrameNameTableHeads, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        // Five bytes are less than one head of 19.
        s.SendReply(ch, kFrameNameTableHeads, std::string(5, '\0'), false, c);
    });
    EXPECT_EQ(client_->DownloadNameTableHeads(0), -1);
}

// ---- system files

TEST_F(StartupDownloads, PartialSystemFileResumesAtTheBytesReceivedAndCarriesTheServerStamp) {
    std::string content(25000, '\0');
    // The letters repeat every 23 bytes, which does not divide 10000, so a piece written twice or
    // at the wrong offset changes the file.
    for (size_t i = 0; i < content.size(); ++i) content[i] = char('a' + i % 23);
    // The text opens with a section line because a system file its reader would refuse does not
    // replace the copy held.
    content.replace(0, 5, "[H]\r\n");
    {
        std::lock_guard lock(catalog_->mutex);
        // The stamp is a date and hour in digits: 2026010309 is 3 January 2026, 9 o'clock.
        catalog_->systemFiles["holiday.ini"] = {content, 2026010309};
        catalog_->systemFileReplyLimit = 10000;
    }
    EXPECT_TRUE(client_->DownloadSystemFile("holiday.ini", "..\\cfg"));
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/holiday.ini"), content);
    EXPECT_FALSE(Tree().Exists("vexa/program/updt.tmp"));
    auto asks = RequestsOf(kFrameSystemFile);
    // 25000 bytes at no more than 10000 a reply take three requests, at the offsets 0, 10000 and
    // 20000.
    ASSERT_EQ(asks.size(), 3u);
    uint32_t offset, total;
    // After the 32 bytes of the name, a request holds the size at 32, the stamp at 36 and the
    // offset at 40.
    memcpy(&offset, &asks[1].body[40], 4);
    memcpy(&total, &asks[1].body[32], 4);
    EXPECT_EQ(offset, 10000u);
    EXPECT_EQ(total, 25000u);
    memcpy(&offset, &asks[2].body[40], 4);
    EXPECT_EQ(offset, 20000u);

    WIN32_FILE_ATTRIBUTE_DATA data;
    // The server's stamp is kept as the file's time of last writing. It is the only record of the
    // version held, so anything that touches the file later makes it look outdated.
    ASSERT_TRUE(GetFileAttributesExA("..\\cfg\\holiday.ini", GetFileExInfoStandard, &data));
    SYSTEMTIME t;
    ASSERT_TRUE(FileTimeToSystemTime(&data.ftLastWriteTime, &t));
    // The parts are put together again as the stamp's digits: 2026 * 1000000 + 1 * 10000 + 3 * 100
    // + 9.
    EXPECT_EQ(t.wYear * 1000000 + t.wMonth * 10000 + t.wDay * 100 + t.wHour, 2026010309);
    EXPECT_EQ(t.wMinute, 0);

    // The copy now matches the server's size and stamp: nothing is sent again and the file stays.
    EXPECT_TRUE(client_->DownloadSystemFile("holiday.ini", "..\\cfg"));
    asks = RequestsOf(kFrameSystemFile);
    uint32_t size, stamp;
    // The size and stamp now come from the file on disk, which lets the server see that nothing
    // has changed.
    memcpy(&size, &asks.back().body[32], 4);
    memcpy(&stamp, &asks.back().body[36], 4);
    EXPECT_EQ(size, 25000u);
    EXPECT_EQ(stamp, 2026010309u);
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/holiday.ini"), content);
    EXPECT_FALSE(Tree().Exists("vexa/program/updt.tmp"));
}

TEST_F(StartupDownloads, BrokenSystemFileReplyKeepsTheOldFileAndNoTemporaryFile) {
    Tree().WriteFile("vexa/cfg/forex.ini", "old");
    sim_.OnRequest(Channel::Info, kFrameSystemFile, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        std::string head(48, '\0');
        uint32_t total = 100;
        memcpy(&head[32], &total, 4);
        // The head promises 100 bytes, four arrive, and the next frame is a notice instead of the
        // rest. The pieces are gathered in updt.tmp, so the old file is not touched until the
        // download is complete.
        s.SendBytes(ch, Packet(kFrameSystemFile, 0, 1, head + "part") + Packet(kFrameNotice, 0, 1, "xx"), c);
    });
    EXPECT_FALSE(client_->DownloadSystemFile("forex.ini", "..\\cfg"));
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/forex.ini"), "old");
    EXPECT_FALSE(Tree().Exists("vexa/program/updt.tmp"));
}

// Only a tree file as it is written replaces the copy held: whole 93-byte nodes of the three kinds after the 40-byte
// head, each name and code ended within its field, and no chain of parents without end.
TEST_F(StartupDownloads, AUserMarketTreeNotAsWrittenIsRefusedAndTheCopyHeldStays) {
    const std::string written = marketgen::UserMarketFile(sim_.Market());
    // The changes below write into the first two nodes, so the tree must have both.
    ASSERT_GT(written.size(), 40u + 2 * 93u);
    // The length is a head and 31 whole nodes, so these bytes can be refused only for what they
    // contain.
    std::string random(40 + 93 * 31, '\0');
    uint32_t seed = 11;
    // A fixed seed gives the same bytes in every run. The product wraps as unsigned arithmetic
    // does, and the shift skips the low bits, which repeat after short periods in such a
    // generator.
    for (char& c : random) c = char((seed = seed * 1103515245u + 12345u) >> 16);
    std::string circle = written;
    // 3 - id gives node 1 the parent 2 and node 2 the parent 1, so following the parents would
    // never end.
    for (int16_t id : {1, 2}) {
        const int16_t parent = int16_t(3 - id);
        memcpy(&circle[40 + 93 * (id - 1)], &id, 2);
        memcpy(&circle[40 + 93 * (id - 1) + 2], &parent, 2);
    }
    std::string strange = written, endlessName = written, endlessCode = written;
    strange[40 + 93 + 25] = 7;                    // the second node of no kind the tree knows
    // The 21 bytes from 4 reach up to the kind at 25, and the 65 bytes of the code from 28 reach
    // the end of the node at 93. Filling exactly these leaves the neighbouring fields intact, so
    // nothing else is wrong with the node.
    memset(&endlessName[40 + 4], 'a', 21);        // the first node's name fills its field
    memset(&endlessCode[40 + 93 + 28], 'm', 65);  // the second node, a group, its code too
    const struct {
        const char* what;
        std::string sent;
        bool replaces;
    } cases[] = {{"random bytes", random, false},
                 {"random bytes with a torn end", random + "xyz", false},
                 {"a written tree with a torn end", written + std::string(50, '\0'), false},
                 {"a circle of parents", circle, false},
                 {"a node of no known kind", strange, false},
                 {"a name without its end", endlessName, false},
                 {"a code without its end", endlessCode, false},
                 {"the written tree", written, true}};
    for (const auto& c : cases) {
        // The copy is written anew for each case. Its four bytes do not match the size of any file
        // sent, so the server has a reason to send.
        Tree().WriteFile("vexa/cfg/usrmkt.dat", "held");
        {
            std::lock_guard lock(catalog_->mutex);
            catalog_->systemFiles["usrmkt.dat"] = {c.sent, 2026010309};
        }
        // A refused file still counts as a successful download: the exchange went through and the
        // start-up can go on. Only the copy on disk shows the refusal.
        EXPECT_TRUE(client_->DownloadSystemFile("usrmkt.dat", "..\\cfg")) << c.what;
        const std::string held = Tree().ReadFile("vexa/cfg/usrmkt.dat");
        EXPECT_EQ(held == "held", !c.replaces) << c.what;
        if (c.replaces) {
            // Comparing inside EXPECT_TRUE keeps the binary tree out of the failure message.
            EXPECT_TRUE(held == c.sent) << c.what;
        }
    }
}

TEST_F(StartupDownloads, SystemFilesTheirReadersWouldRefuseKeepTheCopiesHeld) {
    std::string random(3000, '\0');
    uint32_t seed = 7;
    for (char& c : random) c = char((seed = seed * 1103515245u + 12345u) >> 16);
    // Each name is judged by the way its reader takes it: the ini files need readable text with a
    // section, the option list needs its tags closed in order.
    const struct {
        const char* name;
        std::string sent;
    } cases[] = {{"holiday.ini", random},
                 {"forex.ini", "\xFF\xFE[\0F\0]\0"},
                 {"forfur.ini", "no section at all\r\nA=1\r\n"},
                 {"SQS_option.xml", "<Root><List></Root>"}};
    for (const auto& c : cases) {
        const std::string held = std::string("vexa/cfg/") + c.name;
        Tree().WriteFile(held, "held");
        {
            std::lock_guard lock(catalog_->mutex);
            catalog_->systemFiles[c.name] = {c.sent, 2026010309};
        }
        EXPECT_TRUE(client_->DownloadSystemFile(c.name, "..\\cfg")) << c.name;
        EXPECT_EQ(Tree().ReadFile(held), "held") << c.name;
    }
    // A file its reader takes replaces the copy.
    {
        std::lock_guard lock(catalog_->mutex);
        // The byte order mark before the section is accepted, and the file is stored with it, byte
        // for byte.
        catalog_->systemFiles["forex.ini"] = {"\xEF\xBB\xBF[USD]\r\nRate=7.1\r\n", 2026010309};
    }
    EXPECT_TRUE(client_->DownloadSystemFile("forex.ini", "..\\cfg"));
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/forex.ini"), "\xEF\xBB\xBF[USD]\r\nRate=7.1\r\n");
}

// The client as the login thread runs it, its pauses counted rather than waited out.
struct PauseCountingClient : TNormalClnt {
    int pauses = 0;
    // Replaces the wait itself, so the count shows how often the client would have paused and the
    // test does not have to sleep.
    void PauseBeforeNextAsk(DWORD) override { ++pauses; }
};

TEST_F(StartupDownloads, AReplyBringingLessThanAFramesWorthIsFollowedByAPauseBeforeTheNextAsk) {
    auto client = std::make_unique<PauseCountingClient>();
    ASSERT_TRUE(client->Create());
    ASSERT_EQ(client->ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
    const std::string content = "[D]\r\nA=1\r\nB=2\r\n";
    std::string large(30000, 'x');
    large.replace(0, 5, "[L]\r\n");
    const struct {
        const char* name;
        std::string content;
        size_t replyLimit;
        size_t asks;
        // The 15 bytes of the small file at one byte a reply take 15 requests with 14 pauses, none
        // after the last. The 30000 bytes at 10000 a reply take three requests, each large enough
        // to go on at once.
        int pauses;
    } cases[] = {{"daylight.ini", content, 1, content.size(), int(content.size()) - 1},
                 {"exwkday.ini", large, 10000, 3, 0}};
    for (const auto& c : cases) {
        {
            std::lock_guard lock(catalog_->mutex);
            catalog_->systemFiles[c.name] = {c.content, 2026010309};
            catalog_->systemFileReplyLimit = c.replyLimit;
        }
        // The simulator keeps the requests of the earlier case too, so only the difference belongs
        // to this one.
        const size_t before = RequestsOf(kFrameSystemFile).size();
        client->pauses = 0;
        EXPECT_TRUE(client->DownloadSystemFile(c.name, "..\\cfg")) << c.name;
        EXPECT_EQ(Tree().ReadFile(std::string("vexa/cfg/") + c.name), c.content);
        EXPECT_EQ(RequestsOf(kFrameSystemFile).size() - before, c.asks) << c.name;
        EXPECT_EQ(client->pauses, c.pauses) << c.name;
    }
}

TEST_F(StartupDownloads, ListedFilesLandByNameAndOptionListsGoToTheirMarketFolder) {
    LoadSimulatedMarkets();
    {
        std::lock_guard lock(catalog_->mutex);
        // Only the entries 1, 2 and 4 may be asked for. Entry 3 leaves the folder, 5 has a control
        // character in its name, and 6 is the list itself, which has already been fetched.
        catalog_->systemFiles["sysdnlst.ini"] = {
            "[SYSCFG]\r\n1=holiday.ini\r\n2=SQS_option.xml\r\n3=..\\evil.ini\r\n4=nomkt_option.xml\r\n"
            "5=a\x01.ini\r\n6=sysdnlst.ini\r\n",
            2026010300};
        catalog_->systemFiles["holiday.ini"] = {"[SHFE]\r\n", 2026010300};
        catalog_->systemFiles["SQS_option.xml"] = {"<options/>", 2026010300};
        catalog_->systemFiles["nomkt_option.xml"] = {"<x/>", 2026010300};
    }
    vxtest::PostBox box;
    EXPECT_EQ(client_->DownloadSystemFiles(box.Handle()), 0);
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/holiday.ini"), "[SHFE]\r\n");
    // The part before _option.xml is matched with the folder of a loaded market. The file moves
    // there as plain option.xml, and no copy stays in cfg.
    EXPECT_EQ(Tree().ReadFile("vexa/data/SQS/option.xml"), "<options/>");
    EXPECT_FALSE(Tree().Exists("vexa/cfg/SQS_option.xml"));
    // Not a loaded market: the file stays where it was downloaded.
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/nomkt_option.xml"), "<x/>");
    EXPECT_FALSE(Tree().Exists("vexa/evil.ini"));

    std::vector<std::string> asked;
    // The name sits in a field of 32 bytes filled up with zeros; strnlen keeps within it even if a
    // name took all 32.
    for (auto& f : RequestsOf(kFrameSystemFile)) asked.emplace_back(f.body.data(), strnlen(f.body.data(), 32));
    EXPECT_EQ(asked, (std::vector<std::string>{"sysdnlst.ini", "holiday.ini", "SQS_option.xml", "nomkt_option.xml"}));
    std::vector<LPARAM> steps;
    for (const MSG& m : box.Take())
        if (m.message == WM_LOGIN_PROGRESS_CONFIG) steps.push_back(m.lParam);
    // 15, 16 and 18 are 14 plus the numbers of the entries 1, 2 and 4; a refused entry posts no
    // step, hence the gap at 17.
    EXPECT_EQ(steps, (std::vector<LPARAM>{1, 2, 15, 16, 18, 12, 13}));
}

TEST_F(StartupDownloads, WithoutAListTheFixedFilesAreAskedFor) {
    // No window is given, so the downloads have to work without reporting progress.
    EXPECT_EQ(client_->DownloadSystemFiles(nullptr), 0);
    std::vector<std::string> asked;
    for (auto& f : RequestsOf(kFrameSystemFile)) asked.emplace_back(f.body.data(), strnlen(f.body.data(), 32));
    // The list is asked for first. As the catalog holds none, the nine built-in names follow in
    // this order, and the result is still 0 although this test put none of them into the catalog.
    EXPECT_EQ(asked,
              (std::vector<std::string>{"sysdnlst.ini", "daylight.ini", "holiday.ini", "exwkday.ini", "forfur.ini",
                                        "forex.ini", "hs300w.ini", "usrmkt.dat", "mktcfgEx.ini", "FridayEx.ini"}));
}

TEST_F(StartupDownloads, FailedMarketInformationStopsTheStartUp) {
    sim_.OnRequest(Channel::Info, kFrameMarketInfo,
                   [](quotesim::QuoteSim& s, Channel, int, auto&) { s.CloseClients(Channel::Info); });
    // Market information is the one part here whose failure ends the start-up. The result 2 and
    // the error text tell it from the missing system files of the test before, which gave 0.
    EXPECT_EQ(client_->DownloadSystemFiles(nullptr), 2);
    EXPECT_STREQ(client_->ErrorText(), "市场信息下载失败");
}

// ---- bonds

std::string BondRecord(int16_t market, const char* code, char fill, size_t size) {
    // The fill letter marks a record, so a test can see which version of it survived. The code is
    // padded with zeros over 21 bytes from 2 and must be shorter than that to keep its end.
    std::string r(size, fill);
    memcpy(&r[0], &market, 2);
    memset(&r[2], 0, 21);
    memcpy(&r[2], code, strlen(code));
    return r;
}

TEST_F(StartupDownloads, BondValuesMergeByMarketAndCode) {
    // Both records held have the same code under different markets, so a merge by code alone would
    // overwrite the wrong one as well.
    Tree().WriteFile("vexa/cfg/BondValue.dat", BondRecord(2300, "T2603", 'a', 59) + BondRecord(1000, "T2603", 'b', 59));
    {
        std::lock_guard lock(catalog_->mutex);
        catalog_->bondValues = BondRecord(2300, "T2606", 'c', 59) + BondRecord(2300, "T2603", 'd', 59);
    }
    // The result says that it worked and is not a count: two records were served.
    EXPECT_EQ(client_->DownloadBondValues(2300), 1);
    // The renewed record keeps its place, the one of market 1000 stays as it was, and the code not
    // held before is added at the end.
    EXPECT_EQ(
        Tree().ReadFile("vexa/cfg/BondValue.dat"),
        BondRecord(2300, "T2603", 'd', 59) + BondRecord(1000, "T2603", 'b', 59) + BondRecord(2300, "T2606", 'c', 59));
    auto ask = RequestsOf(kFrameBondValues).at(0).body;
    EXPECT_EQ(ask.substr(0, 3), std::string("\x01", 1) + U16Bytes(2300));
}

TEST_F(StartupDownloads, BondInformationIsMadeAnewAcrossPackets) {
    Tree().WriteFile("vexa/cfg/BondsInfo.dat", BondRecord(1000, "OLD", 'o', 117));
    std::string records;
    // 100 records of 117 bytes make 11700. The file must equal them exactly, so unlike the bond
    // values the old record does not survive.
    for (int i = 0; i < 100; ++i) records += BondRecord(1000, ("B" + std::to_string(i)).c_str(), 'x', 117);
    {
        std::lock_guard lock(catalog_->mutex);
        catalog_->bondsInfo = records;  // more than one packet holds
    }
    EXPECT_TRUE(client_->DownloadBondsInfo());
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/BondsInfo.dat"), records);
}

TEST_F(StartupDownloads, WithBondsDisabledNoBondFileIsTouched) {
    // The switch is read from Setting.ini when the download is called, so it is written here after
    // the client has been set up.
    Tree().WriteFile("vexa/cfg/Setting.ini", "[Parameter]\nEnableBonds=0\n");
    Tree().WriteFile("vexa/cfg/BondsInfo.dat", "keep");
    // Switched off counts as success. The empty list of requests below shows that the server is
    // not even asked.
    EXPECT_TRUE(client_->DownloadBondsInfo());
    client_->DownloadBondValues(2300);
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/BondsInfo.dat"), "keep");
    EXPECT_FALSE(Tree().Exists("vexa/cfg/BondValue.dat"));
    EXPECT_TRUE(RequestsOf(kFrameBondsInfo).empty());
}

// ---- name tables

TEST_F(StartupDownloads, NameTableInPartsIsStoredWithItsHead) {
    LoadSimulatedMarkets();
    {
        std::lock_guard lock(catalog_->mutex);
        catalog_->nameTablePage = 5;
    }
    // FindMarketByCode gives the position in the table, which DownloadNameTable expects, and not
    // the market code.
    const int market = FindMarketByCode(1000);
    const auto& served = sim_.Market().FindMarket(1000)->instruments;
    const int total = int(served.size());
    // The first index of the last part, found by rounding down to a multiple of 5. With 12
    // instruments the last index is 11, the last part starts at 10 and holds 2, and 10 / 5 + 1 = 3
    // requests are made.
    const int last = total - 1, lastFirst = last / 5 * 5;
    EXPECT_EQ(client_->DownloadNameTable(market), total);
    TMarketData* m = GetMarket(market);
    EXPECT_EQ(m->instrumentCount, total);
    EXPECT_STREQ(m->nameTable[11].code, "600012");
    EXPECT_STREQ(m->nameTable[last].code, served.back().code.c_str());
    // Each entry is given its own position and the table position of its market, 0-based indexes
    // rather than the code 1000.
    EXPECT_EQ(int(m->nameTable[last].ownIndex), last);
    EXPECT_EQ(int(m->nameTable[last].market), market);
    EXPECT_EQ(Tree().ReadFile("vexa/data/SHSE/nametbl.vx").size(), size_t(total) * sizeof(NAMEITEM));
    // The head stored beside the table has the version, 1, the market code, the start and length
    // of the last part, and the total. This version is what later heads are compared with.
    EXPECT_EQ(Tree().ReadFile("vexa/data/SHSE/ntblhead.vx"),
              U32Bytes(quotesim::NameTableVersion(*sim_.Market().FindMarket(1000))) + U16Bytes(1) + U16Bytes(1000) +
                  U16Bytes(uint16_t(lastFirst)) + U16Bytes(uint16_t(total - lastFirst)) + U16Bytes(uint16_t(total)));
    auto asks = RequestsOf(kFrameNameTableUpdate);
    ASSERT_EQ(asks.size(), size_t(lastFirst / 5 + 1));
    // A request carries the version at 0, the first index wanted at 8 and the total at 12. By the
    // last part the client repeats the version and total it learned from the earlier replies.
    EXPECT_EQ(asks.back().body.substr(8, 2), U16Bytes(uint16_t(lastFirst)));
    EXPECT_EQ(asks.back().body.substr(12, 2), U16Bytes(uint16_t(total)));
    EXPECT_EQ(asks.back().body.substr(0, 4), U32Bytes(quotesim::NameTableVersion(*sim_.Market().FindMarket(1000))));
}

// Copper's 8000 lots of open interest and gold's volume read as lots only when the table says what a lot holds
// (the multiplier the amounts count) apart from what the volumes are counted in (shares for stocks, lots for the rest).
TEST_F(StartupDownloads, ATablesEntriesCarryTheContractMultiplierApartFromTheVolumeUnit) {
    LoadSimulatedMarkets();
    // The code head picks the first entry that begins with it, so a case does not depend on the
    // contract months the simulator lists.
    struct Case {
        uint16_t market;
        const char* codeHead;
        int multiplier, volumeUnit;
    } const cases[] = {
        {2100, "cu", 5, 1},    {2100, "au", 1000, 1}, {2300, "IF", 300, 1}, {2200, "i", 100, 1},
        {1000, "600", 1, 100}, {1000, "019", 1, 10},  {2101, "cu", 5, 1},   {1002, "1000", 10000, 1},
    };
    // The tables are downloaded one after another on the same connection. Market 2100 comes twice,
    // which also shows that a table can be loaded over itself.
    for (const Case& c : cases) {
        const int market = FindMarketByCode(c.market);
        ASSERT_GE(market, 0) << c.market;
        ASSERT_GT(client_->DownloadNameTable(market), 0) << c.market;
        const TMarketData* m = GetMarket(market);
        const NAMEITEM* found = nullptr;
        for (int i = 0; i < m->instrumentCount && !found; ++i)
            if (strncmp(m->nameTable[i].code, c.codeHead, strlen(c.codeHead)) == 0) found = &m->nameTable[i];
        ASSERT_NE(found, nullptr) << c.market << " " << c.codeHead;
        EXPECT_EQ(int(found->multiplier), c.multiplier) << found->code;
        EXPECT_EQ(int(found->volumeUnit), c.volumeUnit) << found->code;
    }
}

// A server that renumbered its instruments: the second start-up's heads carry the next table version, so the table
// is marked and downloaded again, and each position now holds the instrument the renewed table lists there.
TEST_F(StartupDownloads, ARenumberedCodeTableIsDownloadedAgainAtTheNextStartUp) {
    sim_.SetCodeTableRenewal(true);
    LoadSimulatedMarkets();
    const int market = FindMarketByCode(2100);
    // The simulator's own list keeps its order when the table is renewed, so it serves as the
    // reference for both downloads.
    const auto& served = sim_.Market().FindMarket(2100)->instruments;
    const int total = int(served.size());
    TMarketData* m = GetMarket(market);
    ASSERT_GT(client_->DownloadNameTableHeads(1), 0);
    ASSERT_EQ(client_->DownloadNameTable(market), total);
    EXPECT_STREQ(m->nameTable[0].code, served.front().code.c_str());

    // Cleared so that a 1 can only come from the second heads. The version held on disk is that of
    // the first download, and the simulator now names the next one.
    m->nameTableRefresh = 0;
    ASSERT_GT(client_->DownloadNameTableHeads(1), 0);
    EXPECT_EQ(m->nameTableRefresh, 1) << "the heads name a table other than the one held";
    ASSERT_EQ(client_->DownloadNameTable(market), total);
    for (int i : {0, 1, total - 1}) {
        // The renewed table lists the instruments in reverse: with a total of 12, position 0 holds
        // the former 11 and position 11 the former 0.
        EXPECT_STREQ(m->nameTable[i].code, served[size_t(total - 1 - i)].code.c_str()) << i;
        EXPECT_EQ(int(sim_.SyntheticPosition(2100, uint16_t(i))), total - 1 - i);
    }
    // The stored head must take the new version too, or each later start-up would mark the table
    // again.
    EXPECT_EQ(Tree().ReadFile("vexa/data/SQS/ntblhead.vx").substr(0, 4),
              U32Bytes(quotesim::NameTableVersion(*sim_.Market().FindMarket(2100), 1)));
}

TEST_F(StartupDownloads, NameTableBeyondTheCapacityKeepsTheFirstEntries) {
    LoadSimulatedMarkets();
    const int market = FindMarketByCode(1001);
    // The capacity is lowered below the number served. The result, the table and the file all stop
    // at 4 entries, so the array is not written past its end.
    GetMarket(market)->capacity = 4;
    EXPECT_EQ(client_->DownloadNameTable(market), 4);
    EXPECT_EQ(Tree().ReadFile("vexa/data/SZSE/nametbl.vx").size(), 4 * sizeof(NAMEITEM));
}

TEST_F(StartupDownloads, RefusedNameTableGivesTheServerText) {
    LoadSimulatedMarkets();
    sim_.OnRequest(Channel::Info, kFrameNameTableUpdate, [](quotesim::QuoteSim& s, Channel ch, int c, auto&) {
        s.SendReply(ch, kFrameNotice, std::string(3, '\0') + "无权限", false, c);
    });
    // A refusal gives 0, and the server's text, taken from after the three leading bytes of the
    // notice, becomes the client's error text.
    EXPECT_EQ(client_->DownloadNameTable(FindMarketByCode(1000)), 0);
    EXPECT_STREQ(client_->ErrorText(), "无权限");
}

// ---- blocks

std::string BlockIndex(std::vector<std::pair<uint32_t, uint32_t>> blocks) {
    // The index has a head of 9 bytes, beginning with the block type, and 25 bytes for each block
    // with the id at 0 and the version at 21.
    std::string index(9, '\0');
    index[0] = 3;
    for (auto [id, version] : blocks) {
        std::string entry(25, '\0');
        memcpy(&entry[0], &id, 4);
        memcpy(&entry[21], &version, 4);
        index += entry;
    }
    return index;
}

std::string BlockMembers(uint32_t id, int members) {
    // A member file has a head of 7 bytes, with the type at 0, the id at 1 and the number of
    // members at 5, followed by 23 bytes for each member.
    std::string b(7, '\0');
    b[0] = 3;
    memcpy(&b[1], &id, 4);
    uint16_t n = uint16_t(members);
    memcpy(&b[5], &n, 2);
    return b + std::string(size_t(members) * 23, 'm');
}

TEST_F(StartupDownloads, BlocksWithNewVersionsOrMissingMembersAreDownloadedAgain) {
    std::string types(4, '\0');
    types += std::string(1, '\x03') + std::string(36, 't');
    {
        std::lock_guard lock(catalog_->mutex);
        catalog_->blockTypes = types;
        catalog_->blockIndexes[3] = BlockIndex({{11, 1}, {12, 5}, {13, 1}});
        // The ids 11, 12 and 13 get one, two and three members, so a file stored under the wrong
        // id would differ in length as well.
        for (uint32_t id : {11u, 12u, 13u}) catalog_->blockMembers[id] = BlockMembers(id, int(id) - 10);
    }
    // 11 unchanged and present, 12 changed, 13 unchanged but its member file is missing.
    Tree().WriteFile("vexa/cfg/Block/Block3.idx", BlockIndex({{11, 1}, {12, 4}, {13, 1}}));
    Tree().WriteFile("vexa/cfg/Block/11.dat", "present");
    EXPECT_TRUE(client_->DownloadBlocks());
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/Block/BlockType.idx"), types);
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/Block/Block3.idx"), BlockIndex({{11, 1}, {12, 5}, {13, 1}}));
    // The text is no real member file; finding it unchanged shows that 11 was left alone.
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/Block/11.dat"), "present");
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/Block/12.dat"), BlockMembers(12, 2));
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/Block/13.dat"), BlockMembers(13, 3));
    auto asks = RequestsOf(kFrameBlockFiles1);
    // One request asks for both 12 and 13 together.
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].body.size(), 14u);
}

// A name from the server becomes part of a local path, so the check works on the bare text and
// needs neither a simulator nor files. Refused are an empty name, two dots in a row anywhere,
// either slash, a colon and a control character. An underscore and a single dot pass, as the
// option lists need them.
TEST(ServerFileNames, OnlyPlainNamesPass) {
    struct Case {
        const char* name;
        bool safe;
    };
    for (auto c : std::vector<Case>{{"holiday.ini", true},
                                    {"SHFE_option.xml", true},
                                    {"..", false},
                                    {"a..b", false},
                                    {"cfg\\x.ini", false},
                                    {"cfg/x.ini", false},
                                    {"C:x.ini", false},
                                    {"tab\t.ini", false},
                                    {"", false}})
        EXPECT_EQ(IsSafeServerFileName(c.name), c.safe) << c.name;
}

}  // namespace
