// The info client's asynchronous replies besides the history: notices, the same-account notice, name-table
// renewal in steps, extra codes, bond files, rankings handed over as files, and the message files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/guarded_heap.h"
#include "core/login_result.h"
#include "core/user_path.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/esock_wnd.h"
#include "net/main_frame_handle.h"
#include "net/normal_clnt.h"
#include "net/ranking_delivery.h"
#include "net/request_queue.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tools/quotesim/info_downloads.h"
#include "tools/quotesim/quote_sim.h"
#include "testing/harness.h"

namespace {

using quotesim::Channel;
using vxtest::U32Bytes;

// Copies the value in the machine's own byte order, low byte first on Windows, so 2100 (0x0834)
// becomes the bytes 34 08.
std::string U16Bytes(uint16_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 2);
}

using nettest::Posted;
// A reference to the one list shared by the recording windows, so clearing or erasing here changes
// what RecordedOf returns as well.
std::vector<Posted>& gPosted = nettest::Recorded();

// The capacity of 8 matters to the tests below: a table of five entries fits, while one of ten has
// to be cut.
vxtest::MarketSetup Market(int16_t id, uint8_t kind, const char* folder, uint8_t varietyKind) {
    vxtest::MarketSetup m;
    m.id = id;
    m.kind = kind;
    m.folder = folder;
    m.capacity = 8;
    m.varieties = {{varietyKind, "V", {{900, 1500}}}};
    return m;
}

// Builds name-table entries of 52 bytes each, zero except for the code at offset 2. Entries(4, 1)
// gives one entry whose code is "C4" followed by three blanks, and the tests expect to read it
// back as plain "C4".
std::string Entries(int first, int count) {
    std::string out;
    for (int i = first; i < first + count; ++i) {
        std::string entry(52, '\0');
        std::string code = "C" + std::to_string(i) + "   ";  // trailing blanks are cut
        memcpy(&entry[2], code.data(), code.size());
        out += entry;
    }
    return out;
}

// The head is 14 bytes: market at offset 6, then the first entry's number at 8, the count in this
// reply at 10 and the total at 12. The entries follow. A table is complete when first + count
// reaches total, as with 4 + 1 = 5.
std::string NameTablePart(uint16_t marketId, int first, int count, int total) {
    return U32Bytes(9) + U16Bytes(1) + U16Bytes(marketId) + U16Bytes(uint16_t(first)) + U16Bytes(uint16_t(count)) +
           U16Bytes(uint16_t(total)) + Entries(first, count);
}

// Packet indexes start at zero, so the last packet of a reply has index count - 1. With the
// defaults the frame is a whole reply by itself.
std::string Packet(uint8_t type, const std::string& body, uint8_t index = 0, uint8_t count = 1) {
    quotesim::FrameFields f;
    f.type = type;
    f.packetIndex = index;
    f.packetCount = count;
    return quotesim::FrameBytes(f, body);
}

// Stands in for the page that owns the ranking cells: it writes down each requester it is called
// with and answers with a cell chosen by the test, or null if none was set.
class FakeDelivery : public RankingDelivery {
  public:
    HWND cell = nullptr;
    std::vector<uint32_t> cellsAsked, repainted;
    // The comma operator notes the requester first and then yields the cell as the return value.
    HWND FindCellWindow(uint32_t requester) override { return cellsAsked.push_back(requester), cell; }
    void RepaintSpeedColumn(uint32_t requester) override { repainted.push_back(requester); }
};

class NormalClntNotices : public testing::Test {
  protected:
    void SetUp() override {
        ESockWnd::CreateShared();
        gPosted.clear();
        frame_ = nettest::MakeRecordingWindow();
        // The client posts its results to the main frame, so making the recording window the main
        // frame is what brings them into gPosted.
        MainFrameHandle = frame_;
        SetInfoClient(nullptr);
        TheRequestQueue.Reset();
        ASSERT_TRUE(tree_.Init());
        ASSERT_TRUE(sim_.Start());
        client_ = std::make_unique<TNormalClnt>();
        ASSERT_TRUE(client_->Create());
        ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
        ASSERT_TRUE(sim_.WaitForClients(Channel::Info, 1, vxtest::kWaitLimitMs));
        // From here on replies arrive through window messages, so a test has to pump messages
        // before it can see any effect. The fixture's client is connected but not logged in.
        ASSERT_TRUE(client_->ArmEvents());
    }
    void TearDown() override {
        // The client goes first, while the frame window and the shared socket window it may still
        // use exist.
        client_.reset();
        SetRankingDelivery(nullptr);
        TempFolder[0] = '\0';
        MainFrameHandle = nullptr;
        // A name-table message carries a malloc block in its l parameter that the receiver owns.
        // Whatever is still in the list is freed here, so a test that frees blocks itself must
        // clear the list afterwards, or they would be freed twice.
        for (const Posted& p : gPosted)
            if (p.message == WM_CODE_TABLE_RENEWED && p.l) free(reinterpret_cast<void*>(p.l));
        DestroyWindow(frame_);
        ESockWnd::DeleteShared();
    }
    // Sends the frames and a notice that ends the feed; once its text is the error text, everything before it
    // was dispatched, and what the client posted on their account has been handled.
    void Feed(const std::string& frames) {
        // The running number makes each end text new (END1, END2 and so on). With a fixed text the
        // wait below could be satisfied by the previous feed's notice before the new frames were
        // dispatched.
        const std::string endText = "END" + std::to_string(++feeds_);
        std::string end(3, '\0');
        // Byte 2 of a notice is its level. At 20 the closing notice is also posted to the frame,
        // which is why it has to be taken out of the list again below.
        end[2] = 20;
        // Frames and closing notice go out in one send and the stream keeps their order, so the
        // notice cannot overtake the frames under test.
        ASSERT_TRUE(sim_.SendBytes(Channel::Info, frames + Packet(kFrameNotice, end + endText)));
        ASSERT_TRUE(vxtest::PumpUntil([&] { return endText == client_->ErrorText(); }));
        // The error text is set during dispatch, but posted messages may still wait in the queue
        // at that point; draining brings them into gPosted.
        vxtest::Drain(frame_);
        // Searches from the back and removes one notice, the newest, which is the closing one. A
        // notice contained in the frames themselves stays in the list for the test to count.
        for (size_t i = gPosted.size(); i-- > 0;)
            if (gPosted[i].message == WM_SERVER_NOTICE) {
                gPosted.erase(gPosted.begin() + long(i));
                break;
            }
    }
    std::vector<Posted> Of(UINT message) const { return nettest::RecordedOf(message); }

    // Three markets that differ in kind and variety, because the final step of a name-table
    // renewal depends on the market: 1000, 2100 and 2300 each end in another way.
    vxtest::MarketTree tree_{{Market(1000, 0, "sh", 1), Market(2100, 1, "shfe", 100), Market(2300, 1, "cffex", 102)}};
    quotesim::QuoteSim sim_;
    std::unique_ptr<TNormalClnt> client_;
    HWND frame_ = nullptr;
    int feeds_ = 0;
};

}  // namespace

// ---- notices

TEST_F(NormalClntNotices, NoticeIsShownFromLevelTwentyOn) {
    struct Case {
        uint8_t level;
        bool shown;
    };
    // The two levels on either side of the limit. Feed has already removed its own closing notice,
    // so the count concerns this case's notice alone.
    for (Case c : {Case{19, false}, Case{20, true}}) {
        gPosted.clear();
        std::string body(3, '\0');
        body[2] = char(c.level);
        Feed(Packet(kFrameNotice, body + "系统维护"));
        EXPECT_EQ(Of(WM_SERVER_NOTICE).size(), c.shown ? 1u : 0u) << int(c.level);
    }
    // A text without its terminator ends with the body.
    std::string body(3, '\0');
    body[2] = 25;
    // Sent directly and not through Feed, whose closing notice would replace the error text "ab"
    // that is being waited for.
    ASSERT_TRUE(sim_.SendBytes(Channel::Info, Packet(kFrameNotice, body + "ab")));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return std::string(client_->ErrorText()) == "ab"; }));
}

TEST_F(NormalClntNotices, PasswordChangeAnsweredByTheServerIsConfirmed) {
    SetInfoClient(client_.get());
    client_->RequestPasswordChange("newpw");
    // The outcome is kept in a variable so that the global client pointer is reset before an
    // assertion can leave the test; TearDown destroys the client it points to.
    const bool confirmed = vxtest::PumpUntil([&] { return !Of(WM_SERVER_NOTICE).empty(); });
    SetInfoClient(nullptr);
    ASSERT_TRUE(confirmed);
    EXPECT_STREQ(client_->ErrorText(), "用户密码修改成功，下次登录时请使用新密码。  ");
    // The reply must also have completed the queued request, not just shown its text.
    EXPECT_EQ(TheRequestQueue.InFlight(), 0);
}

TEST_F(NormalClntNotices, SameAccountNoticeForThisLoginClosesWithACopyOfTheNotice) {
    // A client whose login was accepted: a notice is for it when it carries the token that login was granted,
    // whatever the screens hold meanwhile.
    client_->ESock::Close();
    client_ = std::make_unique<TNormalClnt>();
    ASSERT_TRUE(client_->Create());
    ASSERT_EQ(client_->ConnectVia("127.0.0.1", sim_.Port(Channel::Info)), kPathOpen);
    ASSERT_TRUE(sim_.WaitForClients(Channel::Info, 2, vxtest::kWaitLimitMs));
    LoginResult granted{};
    ASSERT_EQ(client_->Login(granted), 0) << client_->ErrorText();
    ASSERT_TRUE(client_->ArmEvents());
    const uint32_t token = client_->Granted().token;
    ASSERT_NE(token, 0u);
    const uint32_t savedToken = LoginToken;
    // Sets the global token apart from the one this client was granted. The notice that follows
    // matches the global but not the client, so it would close the connection if the client
    // compared against LoginToken.
    LoginToken = token + 1;
    Feed(Packet(kFrameSameAccount, U32Bytes(token + 1) + "other login"));
    EXPECT_NE(client_->GetSocket(), INVALID_SOCKET);
    EXPECT_TRUE(Of(WM_CONNECTION_LOST).empty());

    // Four bytes of token, 16 zero bytes, then the text.
    const std::string notice = U32Bytes(token) + std::string(16, '\0') + "您的账号在别处登录";
    ASSERT_TRUE(sim_.SendBytes(Channel::Info, Packet(kFrameSameAccount, notice)));
    // Two messages are expected for one closing: first the one with w 2 that carries the notice,
    // then the plain one with w 0.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Of(WM_CONNECTION_LOST).size() == 2; }));
    auto lost = Of(WM_CONNECTION_LOST);
    EXPECT_EQ(lost[0].w, 2u);
    auto* copy = reinterpret_cast<char*>(lost[0].l);
    ASSERT_NE(copy, nullptr);
    // The copy has a fixed size of 148 bytes whatever the length of the notice; the checks below
    // require zeros from the end of the notice to the end of the block.
    EXPECT_EQ(GuardedSize(copy), 148u);
    EXPECT_EQ(std::string(copy, notice.size()), notice);
    EXPECT_EQ(std::string(copy + notice.size(), 148 - notice.size()), std::string(148 - notice.size(), '\0'));
    // The receiver of the message owns the copy. It comes from the guarded heap, so it needs
    // GuardedFree and not free as the name-table blocks do.
    GuardedFree(copy);
    EXPECT_EQ(lost[1].w, 0u);
    EXPECT_EQ(client_->GetSocket(), INVALID_SOCKET);
    LoginToken = savedToken;
}

// ---- name tables

TEST_F(NormalClntNotices, NameTableInThreeRepliesAsksTwiceThenTakesTheStepOfItsMarket) {
    struct Case {
        uint16_t id;
        const char* folder;
        UINT message;
        WPARAM low;
    };
    // Market 1000 finishes with a push to the frame, while the other two finish with a further
    // renewal message whose low word names the next step, 2 or 3.
    for (Case c : {Case{1000, "sh", WM_SERVER_PUSH, 0}, Case{2100, "shfe", WM_CODE_TABLE_RENEWED, 2},
                   Case{2300, "cffex", WM_CODE_TABLE_RENEWED, 3}}) {
        const int index = FindMarketByCode(c.id);
        gPosted.clear();
        // Entries 0 and 1 of five, then 2 and 3. Neither reply reaches the total, so each leads to
        // one message asking for more.
        Feed(Packet(kFrameNameTableUpdate, NameTablePart(c.id, 0, 2, 5)));
        Feed(Packet(kFrameNameTableUpdate, NameTablePart(c.id, 2, 2, 5)));
        auto asks = Of(WM_CODE_TABLE_RENEWED);
        ASSERT_EQ(asks.size(), 2u) << c.id;
        // The market's index sits in the high word and the step in the low word: index 1 with step
        // 1 gives 0x10001.
        EXPECT_EQ(asks[1].w, (WPARAM(index) << 16) + 1);
        char head[14];
        // The block holds the head of the reply just received, from which the next request can be
        // worked out: first 2, count 2, total 5, so entry 4 comes next.
        memcpy(head, reinterpret_cast<void*>(asks[1].l), 14);
        EXPECT_EQ(std::string(head + 8, 6), U16Bytes(2) + U16Bytes(2) + U16Bytes(5));
        // The last reply in two packets: only its last packet finishes the table.
        std::string last = NameTablePart(c.id, 4, 1, 5);
        // The first packet carries just the 14-byte head and the second repeats that head before
        // its entry. The table must not be finished after packet 0, although its head already says
        // 4 + 1 = 5.
        Feed(Packet(kFrameNameTableUpdate, last.substr(0, 14), 0, 2) + Packet(kFrameNameTableUpdate, last, 1, 2));
        TMarketData* m = GetMarket(index);
        EXPECT_EQ(m->instrumentCount, 5) << c.id;
        EXPECT_STREQ(m->nameTable[4].code, "C4");
        EXPECT_EQ(int(m->nameTable[4].ownIndex), 4);
        EXPECT_EQ(int(m->nameTable[4].market), index);
        const std::string folder = std::string("vexa/data/") + c.folder;
        // The finished table is in its final file with five records, and the temporary file that
        // collected the parts must be gone.
        EXPECT_EQ(tree_.Tree().ReadFile(folder + "/nametbl.vx").size(), 5 * sizeof(NAMEITEM));
        EXPECT_FALSE(tree_.Tree().Exists(folder + "/codetemp.vx"));
        auto final = Of(c.message);
        // For the two markets that finish with a renewal message the list also contains the two
        // earlier asks, hence three messages with the final one at index 2. A push is a different
        // message, so it stands alone.
        ASSERT_EQ(final.size(), c.message == WM_SERVER_PUSH ? 1u : 3u) << c.id;
        if (c.message == WM_SERVER_PUSH) {
            EXPECT_EQ(final[0].w, WPARAM(51) << 16);
            EXPECT_EQ(final[0].l, index);
        } else {
            EXPECT_EQ(final[2].w, (WPARAM(index) << 16) + c.low);
            EXPECT_EQ(final[2].l, 0);
        }
        // Freed through the copied list, then gPosted is cleared so TearDown does not see the same
        // pointers. The final message has a null l and needs no freeing.
        for (const Posted& p : asks) free(reinterpret_cast<void*>(p.l));
        gPosted.clear();
    }
}

TEST_F(NormalClntNotices, NameTableAskedFromTheServerIsRenewedWhole) {
    const int index = FindMarketByCode(1000);
    SetInfoClient(client_.get());
    client_->RequestNameTableUpdate(index, nullptr);
    const bool renewed = vxtest::PumpUntil([&] { return !Of(WM_SERVER_PUSH).empty(); });
    SetInfoClient(nullptr);
    ASSERT_TRUE(renewed);
    // A push with 51 in its high word carries the market's index in l.
    EXPECT_EQ(Of(WM_SERVER_PUSH)[0].l, index);
    TMarketData* m = GetMarket(index);
    EXPECT_EQ(m->instrumentCount, 8);  // the capacity; the file keeps them all
    EXPECT_STREQ(m->nameTable[0].code, "600001");
    EXPECT_EQ(tree_.Tree().ReadFile("vexa/data/sh/nametbl.vx").size(),
              sim_.Market().FindMarket(1000)->instruments.size() * sizeof(NAMEITEM));
    EXPECT_EQ(TheRequestQueue.InFlight(), 0);
}

TEST_F(NormalClntNotices, NameTableLargerThanTheCapacityIsCutWhenReadBack) {
    // One reply delivers all ten entries, so the table is finished at once. Memory holds 8, so C0
    // to C7 remain.
    Feed(Packet(kFrameNameTableUpdate, NameTablePart(1000, 0, 10, 10)));
    EXPECT_EQ(GetMarketByCode(1000)->instrumentCount, 8);
    EXPECT_STREQ(GetMarketByCode(1000)->nameTable[7].code, "C7");
}

TEST_F(NormalClntNotices, ExtraCodesGoToTheirInstrumentsAndTheFile) {
    Feed(Packet(kFrameNameTableUpdate, NameTablePart(4444, 0, 1, 1)));  // unknown market: dropped
    // Gives the market the instruments C0, C1 and C2, to which extra codes can then be matched.
    Feed(Packet(kFrameNameTableUpdate, NameTablePart(2100, 0, 3, 3)));
    // Drops the messages of the name-table step so the push counted below can come from the extra
    // codes alone.
    gPosted.clear();
    auto entry = [](const char* code, const char* extra) {
        // Two zero-padded fields of 21 bytes each: the instrument's code and its extra code.
        std::string e(42, '\0');
        memcpy(&e[0], code, strlen(code));
        memcpy(&e[21], extra, strlen(extra));
        return e;
    };
    // A head of six bytes comes before the entries. C2 exists in the table; ZZ does not and must
    // leave no trace.
    Feed(Packet(kFrameExtraCodes, U16Bytes(2100) + std::string(4, '\0') + entry("C2", "X2") + entry("ZZ", "none")));
    TMarketData* m = GetMarketByCode(2100);
    EXPECT_STREQ(m->extraCodes[2], "X2");
    EXPECT_STREQ(m->extraCodes[0], "");
    std::string file = tree_.Tree().ReadFile("vexa/data/shfe/nametble.vx");
    // The file has one 21-byte field per instrument in table order, not one per received entry: 3
    // * 21 = 63 bytes, with C2's field starting at 2 * 21 = 42.
    ASSERT_EQ(file.size(), 3u * 21);
    EXPECT_STREQ(file.data() + 42, "X2");
    ASSERT_EQ(Of(WM_SERVER_PUSH).size(), 1u);
    EXPECT_EQ(Of(WM_SERVER_PUSH)[0].w, WPARAM(51) << 16);
}

// ---- bonds

std::string Bond(int16_t market, const char* code, char fill, size_t size) {
    std::string r(size, fill);
    memcpy(&r[0], &market, 2);
    memset(&r[2], 0, 21);
    memcpy(&r[2], code, strlen(code));
    return r;
}

TEST_F(NormalClntNotices, BondRecordOfAKnownKeyIsReplacedInPlace) {
    tree_.Tree().WriteFile("vexa/cfg/BondsInfo.dat", Bond(1000, "010107", 'a', 117) + Bond(1000, "010203", 'b', 117));
    // Both packets begin with a 28-byte head. The first record matches the stored 010107 of market
    // 1000 and takes its place; the second has the same code under market 1001, which is another
    // key, so it is appended.
    Feed(Packet(kFrameBondsInfo, std::string(28, '\0') + Bond(1000, "010107", 'c', 117), 0, 2) +
         Packet(kFrameBondsInfo, std::string(28, '\0') + Bond(1001, "010107", 'd', 117), 1, 2));
    EXPECT_EQ(tree_.Tree().ReadFile("vexa/cfg/BondsInfo.dat"),
              Bond(1000, "010107", 'c', 117) + Bond(1000, "010203", 'b', 117) + Bond(1001, "010107", 'd', 117));
    // Two packets make one reply, so there is one push and not one per packet.
    ASSERT_EQ(Of(WM_SERVER_PUSH).size(), 1u);
    EXPECT_EQ(Of(WM_SERVER_PUSH)[0].w, WPARAM(121) << 16);
}

TEST_F(NormalClntNotices, BondValuesOfAFuturesMarketAskForItsExtraCodes) {
    // A head of 24 bytes: one byte, the market, and 21 zero bytes. The 59-byte record after it
    // starts with the same kind of key as the bond records above.
    std::string head = std::string("\x01", 1) + U16Bytes(2300) + std::string(21, '\0');
    Feed(Packet(kFrameBondValues, head + Bond(2300, "T2603", 'v', 59)));
    EXPECT_EQ(tree_.Tree().ReadFile("vexa/cfg/BondValue.dat"), Bond(2300, "T2603", 'v', 59));
    ASSERT_EQ(Of(WM_CODE_TABLE_RENEWED).size(), 1u);
    // Step 2 is also what a finished name table of market 2100 posts.
    EXPECT_EQ(Of(WM_CODE_TABLE_RENEWED)[0].w, (WPARAM(FindMarketByCode(2300)) << 16) + 2);
}

// ---- rankings

class Rankings : public NormalClntNotices {
  protected:
    void SetUp() override {
        NormalClntNotices::SetUp();
        // The optional delays the switch of the user path until the base SetUp has initialised the
        // tree.
        userPath_.emplace(tree_.Tree().User());
        ASSERT_TRUE(SetPrivateTempFolder());
        requester_ = nettest::MakeRecordingWindow();
    }
    void TearDown() override {
        DestroyWindow(requester_);
        userPath_.reset();
        NormalClntNotices::TearDown();
    }
    // Queues a pending ranking request. The request's Market field carries the ranking mode, which
    // decides how the answer is delivered; FindPendingSort must find that mode again before any
    // frame is sent.
    void Expect(uint16_t mode, uint32_t requester) {
        RequestRecord r{};
        r.Kind = kRequestRanking;
        r.Market = mode;
        r.Requester = requester;
        // This id comes back in the l parameter of the result message.
        r.RequestId = 77;
        TheRequestQueue.Enqueue(r);
        uint32_t who = 0, id = 0;
        ASSERT_EQ(TheRequestQueue.FindPendingSort(&who, &id), mode);
    }
    std::string Temp(const std::string& name) const { return std::string(TempFolder) + name; }
    HWND requester_ = nullptr;
    std::optional<nettest::ScopedUserPath> userPath_;
};

TEST_F(Rankings, ModeTwoHandsTheRequesterAFreshFile) {
    // In mode 2 the requester is the window itself. Windows handles have 32 significant bits, so
    // the handle survives the cast to the request's field.
    Expect(2, uint32_t(uintptr_t(requester_)));
    // The leading byte of each packet is not part of the rows. It is a literal of its own because
    // a hex escape takes in following hex digits, and the f of "first" would otherwise join it.
    Feed(Packet(kFrameRanking,
                "\x09"
                "first|",
                0, 2) +
         Packet(kFrameRanking,
                "\x09"
                "second",
                1, 2));
    auto results = Of(WM_SORT_RESULT);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].hwnd, requester_);
    EXPECT_EQ(results[0].l, 77);
    // The w parameter is the number in the file's name, so 5 would mean 5.tmp. The contents are
    // both packets joined without their leading bytes.
    EXPECT_EQ(tree_.Tree().ReadFile("VexaUser/temp/" + std::to_string(results[0].w) + ".tmp"), "first|second");
    // The working file in which the packets were gathered must not stay behind.
    EXPECT_EQ(GetFileAttributesA(Temp("sortdata.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Rankings, ModeZeroGoesToThePageCellOfTheRequester) {
    FakeDelivery page;
    page.cell = requester_;
    SetRankingDelivery(&page);
    // 4242 is not a window here; in mode 0 the delivery object turns the requester into the cell
    // window that gets the message.
    Expect(0, 4242);
    Feed(Packet(kFrameRanking,
                "\x01"
                "rows"));
    EXPECT_EQ(page.cellsAsked, std::vector<uint32_t>{4242});
    ASSERT_EQ(Of(WM_SORT_RESULT).size(), 1u);
    EXPECT_EQ(Of(WM_SORT_RESULT)[0].hwnd, requester_);
}

TEST_F(Rankings, SpeedColumnTakesKnownInstrumentsOnly) {
    Feed(Packet(kFrameNameTableUpdate, NameTablePart(2100, 0, 3, 3)));
    FakeDelivery page;
    SetRankingDelivery(&page);
    Expect(1, 4242);
    // A record of 12 bytes: market, instrument index, current value, reference value.
    auto record = [](uint16_t market, uint16_t index, int32_t current, int32_t reference) {
        return U16Bytes(market) + U16Bytes(index) + U32Bytes(uint32_t(current)) + U32Bytes(uint32_t(reference));
    };
    // Index 1 is an ordinary record, index 2 has a zero reference, index 3 lies one past the three
    // instruments, and 9999 is a market the table does not hold.
    Feed(Packet(kFrameRanking, "\x01" + record(2100, 1, 1100, 1000) + record(2100, 2, 5, 0) + record(2100, 3, 1, 1) +
                                   record(9999, 0, 1, 1)));
    TMarketData* m = GetMarketByCode(2100);
    // The change is in percent: (1100 - 1000) / 1000 * 100 = 10. A zero reference gives 0 and is
    // not divided by.
    EXPECT_FLOAT_EQ(m->quotes[1].fastChange, 10.0f);
    EXPECT_FLOAT_EQ(m->quotes[2].fastChange, 0.0f);
    // Mode 1 updates the quotes directly and asks for one repaint, so no result message is posted
    // and no file remains.
    EXPECT_EQ(page.repainted, std::vector<uint32_t>{4242});
    EXPECT_TRUE(Of(WM_SORT_RESULT).empty());
    EXPECT_EQ(GetFileAttributesA(Temp("sortdata.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Rankings, WithoutAPendingRequestNothingIsHandedOverOrWritten) {
    // Two packets, so that the path that stores a first packet is covered too; without a pending
    // request even that must write nothing.
    Feed(Packet(kFrameRanking,
                "\x01"
                "rows",
                0, 2) +
         Packet(kFrameRanking,
                "\x01"
                "more",
                1, 2));
    EXPECT_TRUE(Of(WM_SORT_RESULT).empty());
    EXPECT_FALSE(tree_.Tree().Exists("VexaUser/temp/sortdata.tmp"));
}

// ---- message files

std::string Messages(uint16_t subKind, std::vector<uint32_t> numbers, int countField = -1) {
    std::string body = U16Bytes(subKind) + std::string(6, '\0') +
                       U32Bytes(uint32_t(countField < 0 ? int(numbers.size()) : countField));
    for (uint32_t n : numbers) body += U32Bytes(n) + std::string(230, char('a' + n % 26));
    return body;
}

TEST_F(NormalClntNotices, SystemMessagesReplaceTheirFile) {
    tree_.Tree().WriteFile("vexa/program/SYSMSG.TMP", "old");
    Feed(Packet(kFrameMessages, Messages(1, {3, 4})));
    EXPECT_EQ(tree_.Tree().ReadFile("vexa/program/SYSMSG.TMP"), Messages(1, {3, 4}).substr(12));
    ASSERT_EQ(Of(WM_SERVER_PUSH).size(), 1u);
    // The low word of the push repeats the message's sub-kind.
    EXPECT_EQ(Of(WM_SERVER_PUSH)[0].w, (WPARAM(120) << 16) + 1);
}

TEST_F(NormalClntNotices, RealtimeMessagesAlreadyHeldAreNotWrittenAgain) {
    tree_.Tree().WriteFile("vexa/program/RTMSG.TMP", Messages(2, {4, 5}).substr(12));
    Feed(Packet(kFrameMessages, Messages(2, {4, 5})));
    EXPECT_EQ(tree_.Tree().ReadFile("vexa/program/RTMSG.TMP"), Messages(2, {4, 5}).substr(12));
    // With nothing new in the reply, the frame is not told either.
    EXPECT_TRUE(Of(WM_SERVER_PUSH).empty());

    // Message 5 is already held, so 6 and 7 are new. They replace the file's contents and are not
    // added after 4 and 5. Sub-kinds 2 and 3 share this file.
    Feed(Packet(kFrameMessages, Messages(3, {5, 6, 7})));
    EXPECT_EQ(tree_.Tree().ReadFile("vexa/program/RTMSG.TMP"), Messages(3, {6, 7}).substr(12));
    ASSERT_EQ(Of(WM_SERVER_PUSH).size(), 1u);
    EXPECT_EQ(Of(WM_SERVER_PUSH)[0].w, (WPARAM(120) << 16) + 3);
}

TEST_F(NormalClntNotices, RealtimeMessagesAskedFromTheServerAddOnlyNewOnes) {
    tree_.Tree().WriteFile("vexa/cfg/Setting.ini", "[Parameter]\nEnableWebMsg=1\n");
    tree_.Tree().WriteFile("vexa/program/RTMSG.TMP", quotesim::MessageRecord(1, "old"));
    SetInfoClient(client_.get());
    client_->RequestRealtimeMessages(false);
    const bool pushed = vxtest::PumpUntil([&] { return !Of(WM_SERVER_PUSH).empty(); });
    SetInfoClient(nullptr);
    ASSERT_TRUE(pushed);
    // The old record 1 is gone: as above, the file ends up with the new messages alone.
    EXPECT_EQ(tree_.Tree().ReadFile("vexa/program/RTMSG.TMP"),
              quotesim::MessageRecord(2, "即时消息2", "msg/rt2.html") +
                  quotesim::MessageRecord(3, "即时消息3", "msg/rt3.html"));
}

TEST_F(NormalClntNotices, MessageCountThatDisagreesWithTheBodyIsIgnored) {
    // The head announces three records but the body has two, 480 bytes where 12 + 3 * 234 = 714
    // would be needed. The whole reply is dropped, including the two complete records.
    Feed(Packet(kFrameMessages, Messages(1, {3, 4}, 3)));
    EXPECT_FALSE(tree_.Tree().Exists("vexa/program/SYSMSG.TMP"));
    EXPECT_TRUE(Of(WM_SERVER_PUSH).empty());
}
