// The local link port's receive dispatch without a socket: the datagrams to the byte, the peer handshake, the
// tables and their completion, the selection of rows for the charts, the copy of COD| bodies and the peer's
// timeouts on the test clock; bad datagrams are ignored or cut, never read past.
#include "trading/local_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/guarded_heap.h"
#include "marketdata/quote_record.h"
#include "testing/harness.h"
#include "tools/linkpeer/link_peer.h"
#include "win32/winsock.h"

namespace {

using linkpeer::LinkPeer;

// Address and ports are held in network byte order, the form in which Dispatch takes them and the
// port reports its peer.
const uint32_t kLoopback = htonl(0x7F000001u);
const uint16_t kPeerPort = htons(40001);
const uint16_t kOtherPort = htons(40002);
constexpr int32_t kPeerId = 4321;

// Does no length check, so the datagram must hold four bytes from the given offset on. The copy
// allows offsets that are not aligned for an int.
int32_t IntAt(const std::string& d, size_t at) {
    int32_t v;
    memcpy(&v, d.data() + at, sizeof v);
    return v;
}

// An answer the port wanted to send; the bytes are copied because the port's buffer need not
// outlive the call.
struct Sent {
    uint16_t port;
    std::string bytes;
};

struct Posted {
    WPARAM what;
    const void* block;  // the COD| copy
};

// The fixture is itself the port's outside world: Dispatch and AfterReceive call back into
// SameUser, Post and Send, which record instead of touching a socket or a window. link_ is
// declared last, so it is built after the vectors those callbacks fill and destroyed before them.
class LocalLinkDispatch : public testing::Test, private LocalLinkSide {
  protected:
    LocalLinkDispatch() : link_(*this) {}

    // Stands in for the check of who owns the sending socket; strangerPort_ is the one port that
    // fails it.
    bool SameUser(uint32_t, uint16_t port) override { return port != strangerPort_; }
    // Ownership of a nonnull body passes to the receiver, so it is kept in held_ as well, where
    // clearing posted_ cannot lose it.
    bool Post(WPARAM what, LPARAM body) override {
        posted_.push_back({what, reinterpret_cast<const void*>(body)});
        // The frame frees a block when it has read it; here once the test has looked at it again.
        if (body) held_.push_back(reinterpret_cast<void*>(body));
        return true;
    }
    void Send(SOCKET, const void* data, int length, uint16_t port) override {
        sent_.push_back({port, std::string(static_cast<const char*>(data), size_t(length))});
    }

    // Blocks are released through the guarded heap, once for each post that carried one.
    ~LocalLinkDispatch() override {
        for (void* block : held_) GuardedFree(block);
    }

    // By default a datagram comes from the loopback address and the peer's port, so a test names
    // only what it wants to be wrong.
    void Feed(const std::string& d, uint16_t port = kPeerPort, uint32_t address = kLoopback) {
        link_.Dispatch(reinterpret_cast<const uint8_t*>(d.data()), int(d.size()), address, port);
    }
    // Performs the handshake, then forgets the answer and posts it caused, so that a test counts
    // only what follows.
    void Link() {
        Feed(LinkPeer::Tagged("LOG|", kPeerId));
        ASSERT_EQ(link_.PeerPort(), kPeerPort);
        sent_.clear();
        posted_.clear();
    }
    // The count and index in the row tell the port how long the table is and where this row
    // belongs; the row's raw bytes follow the four-byte tag.
    template <class Row>
    static std::string Datagram(const char* tag, Row row, int count, int index) {
        row.count = uint16_t(count);
        row.index = uint16_t(index);
        return std::string(tag, 4) + std::string(reinterpret_cast<const char*>(&row), sizeof row);
    }
    // The volume defaults to 1 because a row with volume 0 would look like the end of the list to
    // Positions.
    static std::string Pos(const char* code, int count, int index, int volume = 1) {
        return Datagram("POS|", LinkPeer::Position(code, '0', volume, 3500, 10), count, index);
    }
    static std::string Odr(const char* code, int number, int count, int index) {
        return Datagram("ODR|", LinkPeer::Order(code, number, '1', '0', 2, 3600), count, index);
    }
    // Builds rows coded cu2401, cu2402 and so on; the extra bytes at the end imitate a row that
    // was cut off.
    static std::string Ssb(int rows, size_t extra = 0) {
        std::string d = "SSB|";
        for (int i = 0; i < rows; ++i) {
            LinkSubscribeRow row{};
            snprintf(row.code, sizeof row.code, "cu%04d", 2401 + i);
            d.append(reinterpret_cast<const char*>(&row), sizeof row);
        }
        return d + std::string(extra, 'x');
    }
    int PostsOf(WPARAM what) const {
        int n = 0;
        for (const Posted& p : posted_) n += p.what == what;
        return n;
    }
    // SelectRows reports no count, so the rows are zeroed first and counted up to the first zero
    // volume. The one row beyond the limit serves as the end mark, and would also reveal a copy
    // that went over the limit.
    std::vector<LinkPositionRow> Positions(const char* code, const char* second = "", int limit = 600) {
        std::vector<LinkPositionRow> rows(size_t(limit) + 1);
        memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof(LinkPositionRow));
        link_.SelectRows(code, second, rows.data(), limit, nullptr, 0);
        size_t n = 0;
        while (n < rows.size() && rows[n].volume != 0) ++n;
        rows.resize(n);
        return rows;
    }
    std::vector<LinkOrderRow> Orders(const char* code, int limit = 600) {
        std::vector<LinkOrderRow> rows(size_t(limit) + 1);
        memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof(LinkOrderRow));
        // Passing null and 0 for the positions asks for the orders alone.
        link_.SelectRows(code, "", nullptr, 0, rows.data(), limit);
        size_t n = 0;
        while (n < rows.size() && rows[n].volume != 0) ++n;
        rows.resize(n);
        return rows;
    }

    uint16_t strangerPort_ = htons(40099);
    std::vector<Sent> sent_;
    std::vector<Posted> posted_;
    std::vector<void*> held_;
    LocalLinkPort link_;
};

// --- The datagrams to the byte ---

TEST(LocalLinkDatagrams, QuoteCarriesTheQuoteFieldsInTheirPlaces) {
    QuoteRecord q{};
    q.prevClose = 101;
    q.prevSettlement = 102;
    q.prevOpenInterest = 108;
    q.open = 112;
    q.limitUp = 124;
    q.limitDown = 128;
    q.high = 138;
    q.low = 142;
    q.last = 146;
    // 1499.95 plus 0.1 is 1500.05, which is cut to the 1500 expected at offset 84. The amount
    // below goes the same way: a fraction of 0.93 becomes 1.03 and carries into the next whole
    // number.
    q.totalVolume = 1499.95;  // whole part of value + 0.1
    q.openInterest = 158;
    q.amount = 7e9 + 0.93;
    q.averagePrice = 242;
    // Prices and volumes differ by level and side, so a swapped or shifted level shows up as a
    // wrong number.
    for (int i = 0; i < 10; ++i) {
        q.bid[i] = {1000 - i, uint32_t(10 + i)};
        q.ask[i] = {2000 + i, uint32_t(20 + i)};
    }
    uint8_t d[kLinkQuoteSize];
    BuildLinkQuote("cu2405", q, d);
    const std::string s(reinterpret_cast<char*>(d), sizeof d);
    EXPECT_EQ(s.substr(0, 4), "QTE|");
    EXPECT_EQ(d[4], 1);
    EXPECT_EQ(d[5], 3);
    EXPECT_STREQ(s.c_str() + 8, "cu2405");
    struct Field {
        size_t at;
        int32_t value;
    };
    // The average price stands at both 76 and 80. Book levels take eight bytes, price then volume:
    // the fifth bid is at 104 + 4 * 8 = 136 with 1000 - 4 = 996, and the asks start right after it
    // at 144, so the five deeper levels are left out.
    for (Field f : std::vector<Field>{{44, 101}, {48, 102},   {52, 112}, {56, 138},   {60, 142},  {64, 146},
                                      {68, 124}, {72, 128},   {76, 242}, {80, 242},   {84, 1500}, {88, 158},
                                      {92, 108}, {104, 1000}, {108, 10}, {136, 996},  {140, 14},  {144, 2000},
                                      {148, 20}, {176, 2004}, {180, 24}, {184, -4096}})
        EXPECT_EQ(IntAt(s, f.at), f.value) << "offset " << f.at;
    double amount;
    // The amount is an eight-byte double, unlike the four-byte integers around it.
    memcpy(&amount, d + 96, sizeof amount);
    EXPECT_EQ(amount, 7e9 + 1);
}

TEST(LocalLinkDatagrams, CodeSelectionAndItsShortCode) {
    struct Case {
        int market;
        const char* code;
        const char* shortCode;
    };
    // The short code drops the first of four digits, SR1505 becoming SR505. Market 2000 gets none,
    // nor does a code with three or five digits.
    for (Case c : std::vector<Case>{{2200, "SR1505", "SR505"},
                                    {2201, "TA1601", "TA601"},
                                    {2200, "SR505", ""},
                                    {2000, "cu1505", ""},
                                    {2201, "CF15055", ""}}) {
        char shortCode[8];
        LinkShortCode(c.market, c.code, shortCode);
        EXPECT_STREQ(shortCode, c.shortCode) << c.code;
    }
    uint8_t d[kLinkCodeSize];
    BuildLinkCode("SR1505", "SR505", 7, 0, 5123.5, d);
    const std::string s(reinterpret_cast<char*>(d), sizeof d);
    EXPECT_EQ(s.substr(0, 4), "COD|");
    EXPECT_EQ(s.substr(4, 12), std::string(12, '\0'));
    EXPECT_STREQ(s.c_str() + 16, "SR1505");
    EXPECT_STREQ(s.c_str() + 48, "SR505");
    EXPECT_EQ(d[56], 7);
    EXPECT_EQ(d[57], 0);
    double price;
    // Offset 58 is not aligned for a double, so the price has to be copied out bytewise.
    memcpy(&price, d + 58, sizeof price);
    EXPECT_EQ(price, 5123.5);
    // A code longer than its field is cut and stays terminated.
    BuildLinkCode(std::string(40, 'A').c_str(), std::string(12, 'B').c_str(), 0, 0, 0, d);
    // The code field runs from 16 to 47 and the short code from 48 to 55, which leaves 31 and 7
    // characters beside their terminators.
    EXPECT_EQ(strlen(reinterpret_cast<char*>(d + 16)), 31u);
    EXPECT_EQ(strlen(reinterpret_cast<char*>(d + 48)), 7u);
}

// The other table tests build rows from the same structs the port reads, so a moved field would go
// unnoticed there. These bytes are placed by offset and pin the layout itself.
TEST_F(LocalLinkDispatch, TableRowsAreReadAtTheirOffsets) {
    Link();
    // POS| and ODR| bodies laid out by hand, byte for byte.
    std::string pos(68, '\0');
    memcpy(&pos[0], "POS|", 4);
    const uint16_t one = 1, zero = 0;
    // The row count is at 4 and the row's index at 6; a count of 1 with index 0 is a whole table,
    // so this single datagram completes it.
    memcpy(&pos[4], &one, 2);
    memcpy(&pos[6], &zero, 2);
    memcpy(&pos[20], "IF2406", 6);
    pos[52] = '1';
    pos[53] = 2;
    const int32_t posFields[3] = {5, 3812400, 300};
    // Volume, average price and multiple follow one another from 56, filling the datagram to its
    // 68 bytes.
    memcpy(&pos[56], posFields, sizeof posFields);
    Feed(pos);
    std::string odr(72, '\0');
    memcpy(&odr[0], "ODR|", 4);
    // The index at 6 is left at the zero of the fill, which makes this row both the first and the
    // last.
    memcpy(&odr[4], &one, 2);
    memcpy(&odr[8], "CFFEX", 5);
    memcpy(&odr[20], "IF2406", 6);
    const int32_t number = 77;
    memcpy(&odr[52], &number, 4);
    odr[56] = '0';
    odr[57] = '3';
    const int32_t odrFields[3] = {4, 1, 3799800};
    // Volume, traded volume and limit price fill 60 to 71, the end of the 72-byte order datagram.
    memcpy(&odr[60], odrFields, sizeof odrFields);
    Feed(odr);

    const auto p = Positions("IF2406");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].direction, '1');
    EXPECT_EQ(p[0].positionKind, 2);
    EXPECT_EQ(p[0].volume, 5);
    EXPECT_EQ(p[0].averagePrice, 3812400);
    EXPECT_EQ(p[0].multiple, 300);
    const auto o = Orders("IF2406");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_STREQ(o[0].exchangeId, "CFFEX");
    EXPECT_EQ(o[0].orderNumber, 77);
    EXPECT_EQ(o[0].direction, '0');
    EXPECT_EQ(o[0].offset, '3');
    EXPECT_EQ(o[0].volume, 4);
    EXPECT_EQ(o[0].tradedVolume, 1);
    EXPECT_EQ(o[0].limitPrice, 3799800);
    // One completed table of each kind gives one post each.
    EXPECT_EQ(PostsOf(0), 2);
}

// --- The peer handshake ---

TEST_F(LocalLinkDispatch, HandshakeAcceptsOnePeerAndRefusesOthers) {
    Feed(LinkPeer::Tagged("LOG|", kPeerId));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].port, kPeerPort);
    EXPECT_EQ(sent_[0].bytes, LinkPeer::Tagged("ACP|", int32_t(GetCurrentProcessId())));
    EXPECT_EQ(link_.PeerProcessId(), kPeerId);

    struct Case {
        uint16_t port;
        int32_t id;
        const char* answer;
    };
    // A peer is known by port and process id together: a match on just one of them is refused, and
    // a repeated greeting from the same program is accepted again.
    for (Case c : std::vector<Case>{
             {kOtherPort, kPeerId, "ERR|"}, {kPeerPort, kPeerId + 1, "ERR|"}, {kPeerPort, kPeerId, "ACP|"}}) {
        sent_.clear();
        Feed(LinkPeer::Tagged("LOG|", c.id), c.port);
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_[0].port, c.port);
        EXPECT_EQ(sent_[0].bytes.substr(0, 4), c.answer);
        // A refusal is the bare tag; an acceptance adds the four-byte process id.
        EXPECT_EQ(sent_[0].bytes.size(), c.answer[0] == 'E' ? 4u : 8u);
        // Refusing another program must leave the existing link as it was.
        EXPECT_EQ(link_.PeerPort(), kPeerPort);
        EXPECT_EQ(link_.PeerProcessId(), kPeerId);
    }
}

TEST_F(LocalLinkDispatch, OnlyTheUsersOwnLoopbackProgramBecomesThePeer) {
    Feed(LinkPeer::Tagged("LOG|", kPeerId), kPeerPort, htonl(0x0A000001u));  // not loopback: not even answered
    EXPECT_TRUE(sent_.empty());
    // Loopback alone is not enough: the sender must also pass SameUser, and one that fails is
    // answered with a refusal.
    Feed(LinkPeer::Tagged("LOG|", kPeerId), strangerPort_);  // another user's socket
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].bytes, "ERR|");
    EXPECT_EQ(link_.PeerPort(), 0);
    Feed("LOG|");  // too short to hold a process id
    EXPECT_EQ(link_.PeerPort(), 0);
}

TEST_F(LocalLinkDispatch, WithoutAPeerOrFromAnotherPortNothingIsTaken) {
    Feed(Pos("cu2405", 1, 0));
    Feed(Ssb(2));
    // 62 bytes after the tag are a full selection, so it is dropped for want of a peer and not for
    // its length.
    Feed(std::string("COD|") + std::string(62, 'c'));
    EXPECT_EQ(link_.PositionCount(), 0);
    EXPECT_EQ(link_.SsbCount(), 0);
    EXPECT_TRUE(posted_.empty());

    Link();
    Feed(Pos("cu2405", 1, 0), kOtherPort);
    Feed(Ssb(2), kOtherPort);
    // A goodbye from a foreign port must not end the link of the real peer.
    Feed("ERR|", kOtherPort);
    EXPECT_EQ(link_.PositionCount(), 0);
    EXPECT_EQ(link_.SsbCount(), 0);
    EXPECT_EQ(link_.PeerPort(), kPeerPort);
    EXPECT_TRUE(posted_.empty());

    // The same four bytes from the peer itself unlink it and post a table event so that the frame
    // can redraw.
    Feed("ERR|");
    EXPECT_EQ(link_.PeerPort(), 0);
    EXPECT_EQ(PostsOf(0), 1);
}

// --- The tables ---

TEST_F(LocalLinkDispatch, PositionTableShowsWhenCompleteAndEmptiesAtCountZero) {
    Link();
    Feed(Pos("cu2405", 3, 0));
    Feed(Pos("cu2405", 3, 1, 2));
    // Two of three rows have arrived; until the last one comes the count stays 0 and nothing is
    // posted, so a chart cannot show half a table.
    EXPECT_EQ(link_.PositionCount(), 0);
    EXPECT_TRUE(posted_.empty());
    Feed(Pos("cu2405", 3, 2, 3));
    EXPECT_EQ(link_.PositionCount(), 3);
    EXPECT_EQ(link_.PositionCapacity(), 64);
    EXPECT_EQ(PostsOf(0), 1);
    EXPECT_EQ(Positions("cu2405").size(), 3u);

    // A count of 0 carries no row to store: it empties the table at once and is posted like a
    // completed one.
    Feed(Pos("", 0, 0));
    EXPECT_EQ(link_.PositionCount(), 0);
    EXPECT_EQ(PostsOf(0), 2);
}

TEST_F(LocalLinkDispatch, AnUnfinishedOrHeadlessTableNeverShows) {
    Link();
    // No row with index 0: the rows land in storage but the table never completes.
    Feed(Pos("cu2405", 2, 1));
    EXPECT_EQ(link_.PositionCount(), 0);
    // Storage of 64 rows; a later row that announces another count than the first row did never completes it.
    Feed(Pos("cu2405", 2, 0));
    // Index 63 is the last of the 64 stored rows and also the last of the 64 it announces, but the
    // table was begun with a count of 2, so it does not complete.
    Feed(Pos("cu2405", 64, 63));
    // Indexes 99 and, in the next row, 64 lie past the storage; they are dropped, and the capacity
    // stays at 64.
    Feed(Pos("cu2405", 100, 99));
    Feed(Pos("cu2405", 65, 64));
    EXPECT_EQ(link_.PositionCount(), 0);
    EXPECT_EQ(link_.PositionCapacity(), 64);
    EXPECT_TRUE(posted_.empty());
    // A new table of 65 rows: the storage grows to 128 rows.
    for (int i = 0; i < 65; ++i) Feed(Pos("cu2405", 65, i));
    EXPECT_EQ(link_.PositionCount(), 65);
    // Index 64 is the first that does not fit 64 rows; here row 0 had announced 65, so there was
    // room for it.
    EXPECT_EQ(link_.PositionCapacity(), 128);
}

TEST_F(LocalLinkDispatch, OrderTableIsSortedByOrderNumberOnCompletion) {
    Link();
    // Out of order on purpose, with 1200 before 8, so that neither arrival order nor comparing the
    // numbers as text gives the expected result.
    const int numbers[4] = {30, 7, 1200, 8};
    for (int i = 0; i < 4; ++i) Feed(Odr("IF2406", numbers[i], 4, i));
    auto shown = [&] {
        std::vector<int> got;
        for (const auto& r : Orders("IF2406")) got.push_back(r.orderNumber);
        return got;
    };
    EXPECT_EQ(shown(), (std::vector<int>{7, 8, 30, 1200}));
    EXPECT_EQ(PostsOf(0), 1);
    // A stray row of no table begun leaves the rows shown as they are.
    Feed(Odr("IF2406", 1, 4, 2));
    // This is index 3 of 4 and would complete a table, but no row with index 0 has begun a new one
    // since the last completion, so it neither shows nor posts.
    Feed(Odr("IF2406", 2, 4, 3));
    EXPECT_EQ(shown(), (std::vector<int>{7, 8, 30, 1200}));
    EXPECT_EQ(PostsOf(0), 1);
}

TEST_F(LocalLinkDispatch, SubscriptionTableTakesWholeRowsUpTo64) {
    Link();
    struct Case {
        std::string datagram;
        int rows;
    };
    // The row count comes from the datagram's length: the 43 odd bytes after two rows are less
    // than a row and are ignored, and 70 rows are cut to 64. A datagram without a whole row
    // empties the table, and it is still posted.
    for (const Case& c : std::vector<Case>{{Ssb(3), 3}, {Ssb(2, 43), 2}, {Ssb(0), 0}, {Ssb(70), 64}, {Ssb(0, 3), 0}}) {
        posted_.clear();
        Feed(c.datagram);
        EXPECT_EQ(link_.SsbCount(), c.rows) << c.datagram.size();
        EXPECT_EQ(PostsOf(2), 1) << c.datagram.size();
    }
    Feed(Ssb(2));
    LinkSubscribeRow rows[kLinkSsbRows];
    // The nonzero fill proves that the zeros checked below were written by GetSsb.
    memset(rows, 0x55, sizeof rows);
    int count = -1;
    link_.GetSsb(rows, &count);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(rows[1].code, "cu2402");
    EXPECT_EQ(rows[2].code[0], 0);  // the rest of the table is zeroed
}

TEST_F(LocalLinkDispatch, ShortAndUnknownDatagramsAreIgnored) {
    Link();
    // The lengths sit one byte under the limit: 67 of 68 for a position, 71 of 72 for an order, 61
    // of 62 after the tag for a selection. The others are shorter than a tag, lack a row, carry an
    // unknown tag or are far too long.
    for (const std::string& d : {std::string("PO"), std::string("POS|"), Pos("cu2405", 1, 0).substr(0, 67),
                                 Odr("cu2405", 1, 1, 0).substr(0, 71), std::string("COD|") + std::string(61, 'c'),
                                 std::string("XYZ|") + std::string(100, '\0'), std::string(5000, 'P')})
        Feed(d);
    EXPECT_EQ(link_.PositionCount(), 0);
    EXPECT_EQ(link_.OrderCount(), 0);
    EXPECT_TRUE(posted_.empty());
    EXPECT_TRUE(sent_.empty());
}

// --- Rows for the charts ---

TEST_F(LocalLinkDispatch, SelectRowsTakesEitherCodeWithoutCaseUpToTheLimit) {
    Link();
    const char* codes[6] = {"SR505", "cu2405", "sr1505", "SR1505", "IF2406", "SR1505"};
    // The volume is the arrival index plus one, so it tells later which of the six rows was
    // selected.
    for (int i = 0; i < 6; ++i) Feed(Pos(codes[i], 6, i, i + 1));
    // Four of five announced orders; the table completes with the row fed next, at index 4.
    for (int i = 0; i < 4; ++i) Feed(Odr("SR1505", 10 + i, 5, i));
    // A code that fills its whole field is compared up to the field's end.
    Feed(Datagram(
        "ODR|",
        [] {
            LinkOrderRow r = LinkPeer::Order("", 99, '0', '0', 1, 1);
            // Overwrites the terminator too, so a comparison that looked for a zero would run on
            // into the next field.
            memset(r.code, 'Z', sizeof r.code);
            return r;
        }(),
        5, 4));

    std::vector<int> volumes;
    for (const auto& r : Positions("SR1505", "SR505")) volumes.push_back(r.volume);
    // Either code selects a row, and the order of the table is kept: SR505 is row 1, sr1505 row 3,
    // and SR1505 rows 4 and 6.
    EXPECT_EQ(volumes, (std::vector<int>{1, 3, 4, 6}));
    EXPECT_EQ(Positions("SR1505", "", 2).size(), 2u);
    // Thirty-two lower-case letters match the field of thirty-two capitals, so the whole width is
    // compared and case is ignored there as well.
    EXPECT_EQ(Orders(std::string(32, 'z').c_str()).size(), 1u);

    // The caller's rows past those copied stay as they were.
    LinkPositionRow rows[4];
    // A recognisable fill instead of zeros shows which rows the call wrote; it adds no end mark,
    // so callers must clear their rows beforehand.
    memset(rows, 0x7F, sizeof rows);
    link_.SelectRows("cu2405", "", rows, 4, nullptr, 0);
    EXPECT_EQ(rows[0].volume, 2);
    EXPECT_EQ(rows[1].volume, 0x7F7F7F7F);
}

// --- COD| ---

TEST_F(LocalLinkDispatch, EachCodeSelectionReachesTheFrameAsItsOwnCopy) {
    Link();
    uint8_t first[kLinkCodeSize], second[kLinkCodeSize];
    BuildLinkCode("SR1505", "", 0, 0, 0, first);
    BuildLinkCode("cu2405", "", 0, 0, 0, second);
    Feed(std::string(reinterpret_cast<char*>(first), sizeof first));
    Feed(std::string(reinterpret_cast<char*>(second), sizeof second));
    // Both posts are still unread at this point, which is why one shared buffer for the body would
    // not do.
    ASSERT_EQ(PostsOf(1), 2);
    // Body offset 12 is datagram offset 16; the first block still holds its own code after the second arrived.
    EXPECT_STREQ(static_cast<const char*>(posted_[0].block) + 12, "SR1505");
    EXPECT_STREQ(static_cast<const char*>(posted_[1].block) + 12, "cu2405");
}

// --- The peer's timeouts ---

TEST_F(LocalLinkDispatch, SilenceBringsChecksThenDropsThePeer) {
    // Set up before the handshake, so that the time of the peer's last datagram is taken from the
    // test clock.
    vxtest::TestClock clock(2026, 1, 5, 10, 0, 0);
    Link();
    Feed(Pos("cu2405", 1, 0));
    Feed(Odr("cu2405", 1, 1, 0));
    // Completing the two tables posted events; they are removed so that the single post at the end
    // belongs to the drop.
    posted_.clear();

    // One short of the 3000 at which a check is due.
    clock.Advance(2999);
    link_.AfterReceive();
    EXPECT_TRUE(sent_.empty());
    clock.Advance(1);
    link_.AfterReceive();
    // There is no pause between checks: while the silence lasts, each pass after a receive sends
    // another, hence the two datagrams.
    link_.AfterReceive();
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1].bytes, LinkPeer::Tagged("CHK|", int32_t(GetCurrentProcessId())));
    EXPECT_EQ(sent_[1].port, kPeerPort);

    Feed("ASR|");  // an answer puts the silence back to zero
    sent_.clear();
    // Counted from the answer this is 2000, below the limit; counted from the handshake it would
    // be 5000 and would bring a check.
    clock.Advance(2000);
    link_.AfterReceive();
    EXPECT_TRUE(sent_.empty());

    // 2000 + 12999 = 14999, the last moment at which the peer is still kept; one more step reaches
    // 15000 and drops it.
    clock.Advance(12999);
    link_.AfterReceive();
    EXPECT_EQ(link_.PeerPort(), kPeerPort);
    clock.Advance(1);
    link_.AfterReceive();
    EXPECT_EQ(link_.PeerPort(), 0);
    EXPECT_EQ(link_.PositionCount(), 0);
    EXPECT_EQ(link_.OrderCount(), 0);
    // Dropping the peer empties both tables but posts a single event for the two.
    EXPECT_EQ(PostsOf(0), 1);
}

}  // namespace
