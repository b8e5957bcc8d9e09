// The system files the quotesim program serves: the shipped settings it finds and the option lists of the synthetic
// market, named by its list, as a terminal's start-up downloads them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analytics/options_xml_parser.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "marketdata/user_market_tree.h"
#include "net/esock_wnd.h"
#include "net/normal_clnt.h"
#include "testing/harness.h"
#include "tests/shared/table_fixture.h"
#include "tools/marketgen/user_market_file.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/quote_sim.h"

namespace {

using quotesim::Channel;

// The markets that futures options of the synthetic market are written on, by folder, with those underlyings.
std::map<std::string, std::set<std::string>> OptionUnderlyings(const marketgen::SyntheticMarket& market) {
    std::map<std::string, std::set<std::string>> out;
    for (const auto& m : market.Markets())
        for (const auto& o : m.instruments)
            if (m.varieties[o.variety].kind == marketgen::kVarietyFuturesOption)
                out[market.FindMarket(o.option.underlyingMarket)->folder].insert(o.option.underlying);
    return out;
}

std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

uint32_t HourStamp(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return 0;
    tm parts;
    gmtime_r(&status.st_mtime, &parts);
    return uint32_t(((parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday) * 100 + parts.tm_hour);
}

class ServedSystemFiles : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        ASSERT_TRUE(sim_.Start());
        // As the program starts it: the shipped settings folder and the synthetic market.
        served_ = quotesim::AddSystemFiles(*catalog_, sim_.Market(), vxtest::ProjectRoot() + "/dist/cfg");
        quotesim::ServeDownloads(sim_, catalog_);
        client_ = std::make_unique<TNormalClnt>();
        ASSERT_TRUE(client_->Create());
        ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
        ASSERT_EQ(client_->DownloadMarketInfo(), int(sim_.Market().Markets().size()));
        ASSERT_TRUE(tree_.Init());
    }
    void TearDown() override {
        client_.reset();
        ESockWnd::DeleteShared();
    }
    std::vector<quotesim::Frame> FileRequests() const {
        std::vector<quotesim::Frame> out;
        for (auto& f : sim_.Requests(Channel::Info))
            if (f.fields.type == kFrameSystemFile) out.push_back(f);
        return out;
    }
    const vxtest::RuntimeTree& Tree() const { return tree_.Tree(); }

    vxtest::MarketTree tree_{{}};
    quotesim::QuoteSim sim_;
    std::shared_ptr<quotesim::DownloadCatalog> catalog_ = std::make_shared<quotesim::DownloadCatalog>();
    std::vector<std::string> served_;
    std::unique_ptr<TNormalClnt> client_;
};

}  // namespace

TEST_F(ServedSystemFiles, AStartUpTakesTheListTheShippedFilesAndEachOptionListInItsMarketFolder) {
    const auto underlyings = OptionUnderlyings(sim_.Market());
    ASSERT_FALSE(underlyings.empty());
    ASSERT_EQ(client_->DownloadSystemFiles(nullptr), 0);

    // The list, then every file it names, and nothing from the fixed list a server without one gets asked for.
    std::vector<std::string> asked;
    for (auto& f : FileRequests()) asked.emplace_back(f.body.data(), strnlen(f.body.data(), 32));
    std::vector<std::string> expected{"sysdnlst.ini"};
    expected.insert(expected.end(), served_.begin(), served_.end());
    EXPECT_EQ(asked, expected);
    EXPECT_TRUE(Tree().Exists("vexa/cfg/sysdnlst.ini"));

    const std::string shipped = vxtest::ProjectRoot() + "/dist/cfg/holiday.ini";
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/holiday.ini"), ReadPath(shipped));
    EXPECT_EQ(HourStamp(Tree().Cfg() + "/holiday.ini"), HourStamp(shipped));
    // The user's own settings are never served over the copy the terminal keeps.
    EXPECT_EQ(std::count(served_.begin(), served_.end(), "usersetting.ini"), 0);

    for (const auto& [folder, codes] : underlyings) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(Tree().Exists("vexa/cfg/" + folder + "_option.xml"));
        UtilitySpace::OptionsXMLParser parser;
        ASSERT_TRUE(parser.ParseFile(Tree().Data() + "/" + folder + "/option.xml"));
        EXPECT_EQ(parser.GetMarketName(), folder);
        EXPECT_EQ(parser.ItemCount(), codes.size());
        for (const std::string& code : codes) {
            EXPECT_EQ(parser.GetItemAttribute(code, "T3003"), "1") << code;
            EXPECT_EQ(parser.GetItemAttribute(code, "T3006"), "1") << code;
        }
    }
    // Markets no futures option is written on get no list.
    for (const auto& m : sim_.Market().Markets())
        if (!underlyings.count(m.folder)) {
            EXPECT_FALSE(Tree().Exists("vexa/data/" + m.folder + "/option.xml")) << m.folder;
        }
}

// Without a shipped tree the server hands out its market's own: a folder per market with its varieties, so the
// terminal makes the variety blocks that the exchange boards and rankings (1, 81 … 86 Enter) are shown from.
TEST_F(ServedSystemFiles, TheServedMarketTreeMakesTheExchangesVarietyBlocks) {
    ASSERT_EQ(client_->DownloadSystemFiles(nullptr), 0);
    ASSERT_TRUE(Tree().Exists("vexa/cfg/usrmkt.dat"));
    TBlockGroup blocks;
    for (const auto& [marketId, variety] : std::vector<std::pair<int, const char*>>{
             {1000, "SHSE2"}, {1000, "SHSE3"}, {1000, "SHSE8"}, {1001, "SZSE2"}, {1001, "SZSE3"}, {1001, "SZSE10"}})
        EXPECT_GE(BlockIdOfVariety(marketId, variety), 0) << marketId << " " << variety;
    // Every market's folder is a root of the tree.
    int roots = 0;
    for (const CUserMarketBaseNode* node : CUserMarketMgr::Instance()->Nodes()) roots += node->ParentId() == -1;
    EXPECT_EQ(roots, int(sim_.Market().Markets().size()));
}

TEST_F(ServedSystemFiles, ASecondStartUpFindsTheListAndTheShippedFilesCurrent) {
    ASSERT_EQ(client_->DownloadSystemFiles(nullptr), 0);
    const size_t first = FileRequests().size();
    ASSERT_EQ(client_->DownloadSystemFiles(nullptr), 0);
    auto requests = FileRequests();
    ASSERT_EQ(requests.size(), 2 * first);
    // The client sends the size and stamp of its copy; for the list and the shipped files they are the server's.
    std::lock_guard lock(catalog_->mutex);
    for (size_t i = first; i < requests.size(); ++i) {
        const std::string name(requests[i].body.data(), strnlen(requests[i].body.data(), 32));
        if (name.find("_option.xml") != std::string::npos) continue;  // moved to the market folder, so asked anew
        SCOPED_TRACE(name);
        const auto& file = catalog_->systemFiles.at(name);
        uint32_t size, stamp;
        memcpy(&size, requests[i].body.data() + 32, 4);
        memcpy(&stamp, requests[i].body.data() + 36, 4);
        EXPECT_EQ(size, file.content.size());
        EXPECT_EQ(stamp, file.stamp);
    }
}

// The night calendar the server hands out (shipped, else made from its market) counts a Friday's night to the Monday
// after it in the terminal's calendar, for every market that trades at night; a market without a night has none.
TEST_F(ServedSystemFiles, TheServedNightCalendarCountsAFridaysNightToTheMondayAfter) {
    ASSERT_EQ(client_->DownloadSystemFiles(nullptr), 0);
    EXPECT_EQ(Tree().ReadFile("vexa/cfg/FridayEx.ini"), marketgen::FridayExIni(sim_.Market()));
    // The markets again, as the next start reads them, with the calendar files in place.
    ASSERT_TRUE(tree_.Init());
    auto text = [](const DateTimeParts& d) { return std::to_string(d.year * 10000 + d.month * 100 + d.day); };
    const DateTimeParts friday(2026, 12, 18), monday(2026, 12, 21);
    int nights = 0;
    for (const auto& def : sim_.Market().Markets()) {
        SCOPED_TRACE(def.folder);
        const TMarketData* m = GetMarketByCode(def.id);
        ASSERT_NE(m, nullptr);
        if (def.close <= 2400) {
            EXPECT_EQ(m->GetFridayExMinute(), -1);
            continue;
        }
        ++nights;
        EXPECT_GE(m->GetFridayExMinute(), 1440);
        EXPECT_EQ(text(m->TradingDayOf(friday)), "20261221");
        EXPECT_EQ(text(m->PrevTradingDayOf(monday)), "20261218");
    }
    EXPECT_GE(nights, 4);
    // Copper's night runs to 01:00 and gold's to 02:30: Friday's 02:00 is still Friday's night.
    EXPECT_EQ(GetMarketByCode(2100)->GetFridayExMinute(), 1440 + 150);
}

TEST(ServedSystemFileSet, OnlyTheFixedSystemFilesFoundInTheFolderAreServedBesideTheOptionLists) {
    vxtest::RuntimeTree folder;
    folder.WriteFile("shipped/daylight.ini", "[A]\r\n");
    folder.WriteFile("shipped/holiday.ini", "[B]\r\n");
    folder.WriteFile("shipped/usersetting.ini", "[UserInfo]\r\n");
    folder.WriteFile("shipped/mkinfo.cfg", "x");
    marketgen::SyntheticMarket market(20260105, 20260105);
    quotesim::DownloadCatalog withFolder, without;
    const auto names = quotesim::AddSystemFiles(withFolder, market, folder.Root() + "/shipped");
    const auto lists = quotesim::AddSystemFiles(without, market, "");
    ASSERT_FALSE(lists.empty());
    // Beside the option lists, the market tree of the server's own market, no tree being shipped.
    for (const auto& name : lists)
        EXPECT_TRUE(name == "usrmkt.dat" || name == "FridayEx.ini" || name.find("_option.xml") != std::string::npos)
            << name;
    EXPECT_EQ(std::count(lists.begin(), lists.end(), "usrmkt.dat"), 1);
    EXPECT_EQ(std::count(lists.begin(), lists.end(), "FridayEx.ini"), 1);
    std::vector<std::string> expected{"daylight.ini", "holiday.ini"};
    expected.insert(expected.end(), lists.begin(), lists.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(withFolder.systemFiles.at("daylight.ini").content, "[A]\r\n");
    // The list names them by number in its SYSCFG section.
    const std::string& list = withFolder.systemFiles.at("sysdnlst.ini").content;
    EXPECT_EQ(list.rfind("[SYSCFG]\r\n1=daylight.ini\r\n2=holiday.ini\r\n3=", 0), 0u) << list;
    // A missing folder serves the option lists alone.
    quotesim::DownloadCatalog missing;
    EXPECT_EQ(quotesim::AddSystemFiles(missing, market, folder.Root() + "/nowhere"), lists);
}
