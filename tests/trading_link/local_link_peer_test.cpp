// The local link port over loopback with the companion stand-in: the handshake and a table as a scripted exchange,
// checks and the drop of a silent peer on the test clock, the ERR| of a stop and a new bind after it, a COD| posted
// to the main frame, and QTE| only for a contract with a trading code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "marketdata/quote_record.h"
#include "net/main_frame_handle.h"
#include "testing/harness.h"
#include "tests/shared/posted_messages.h"
#include "tests/shared/scoped_user_path.h"
#include "tests/shared/table_fixture.h"
#include "tools/linkpeer/link_peer.h"
#include "trading/local_link.h"
#include "win32/winsock.h"

namespace {

using linkpeer::LinkPeer;
using nettest::Recorded;
using nettest::RecordedOf;

// A datagram that is too short yields 0 instead of a read past its end, so the comparison fails
// cleanly. The copy avoids an unaligned read.
int32_t IntAt(const std::string& d, size_t at) {
    int32_t v = 0;
    if (d.size() >= at + 4) memcpy(&v, d.data() + at, sizeof v);
    return v;
}

// Builds one 21-byte, zero-padded record of the trading code file. The code must fit the field,
// since its length is not checked here; an empty code gives a record of zeros.
std::string ExtraCode(const std::string& code) {
    std::string field(21, '\0');
    memcpy(&field[0], code.data(), code.size());
    return field;
}

vxtest::MarketSetup Shfe() {
    vxtest::MarketSetup m;
    m.id = 2000;
    m.kind = 1;
    m.folder = "shfe";
    m.varieties = {{1, "CU", {{900, 1130}, {1330, 1500}}}};
    return m;
}

class LocalLinkOverLoopback : public testing::Test {
  protected:
    LocalLinkOverLoopback() : markets_({Shfe()}), user_(markets_.Tree().User()) {
        markets_.NameTable("shfe", {{"CU2405", "沪铜2405", 0}, {"CU2406", "沪铜2406", 0}});
        // The records follow the order of the name table: the first contract trades as cu2405 and
        // the second has no trading code, which the quote test relies on.
        markets_.DataFile("shfe/nametble.vx", ExtraCode("cu2405") + ExtraCode(""));
    }
    // The frame handle and the port setting are in place before the link starts, and the peer is
    // then started on that same port number.
    void SetUp() override {
        ASSERT_TRUE(markets_.Init());
        Recorded().clear();
        frame_ = nettest::MakeRecordingWindow();
        MainFrameHandle = frame_;
        port_ = LinkPeer::FreePort();
        ConfigureMgr::Instance()->WriteInt(CFG_USERSETTING, "Parameter", "Linkport", port_);
        ASSERT_TRUE(LocalLinkStart());
        ASSERT_TRUE(peer_.Start(port_));
    }
    // The link stops first, while the peer and the window still exist, and the handle is cleared
    // before its window is destroyed.
    void TearDown() override {
        LocalLinkStop();
        peer_.Stop();
        MainFrameHandle = nullptr;
        DestroyWindow(frame_);
    }
    // A failed ASSERT here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to end the test as well.
    void Linked() {
        peer_.SendLog();
        ASSERT_TRUE(peer_.WaitFor("ACP|", 1));
    }
    // Counts from the start of the test and is not reset, so a second table event is awaited as a
    // total of 2.
    size_t LinkEvents(WPARAM what) {
        size_t n = 0;
        for (const auto& p : RecordedOf(WM_LINK_EVENT, frame_)) n += p.w == what;
        return n;
    }

    vxtest::TestClock clock_{2026, 1, 5, 10, 0, 0};
    vxtest::MarketTree markets_;
    nettest::ScopedUserPath user_;
    HWND frame_ = nullptr;
    uint16_t port_ = 0;
    LinkPeer peer_;
};

TEST_F(LocalLinkOverLoopback, PeerLinksSendsATableAndASecondProgramIsRefused) {
    peer_.SendLog();
    ASSERT_TRUE(peer_.WaitFor("ACP|", 1));
    EXPECT_EQ(peer_.Last("ACP|"), LinkPeer::Tagged("ACP|", int32_t(GetCurrentProcessId())));

    LinkPeer second;
    second.SetProcessId(99);
    ASSERT_TRUE(second.Start(port_));
    second.SendLog();
    ASSERT_TRUE(second.WaitFor("ERR|", 1));
    EXPECT_EQ(second.Last("ERR|"), "ERR|");
    // The refused program has not displaced the first one. The port is kept in network byte order,
    // hence the htons.
    EXPECT_EQ(TheLocalLink().PeerPort(), htons(peer_.Port()));

    peer_.SendPositions({LinkPeer::Position("cu2405", '0', 2, 70150, 5), LinkPeer::Position("cu2406", '1', 1, 70300, 5),
                         LinkPeer::Position("CU2405", '1', 4, 70000, 5)});
    ASSERT_TRUE(vxtest::PumpUntil([&] { return LinkEvents(0) == 1; }));
    LinkPositionRow rows[4] = {};
    LocalLinkSelectRows("cu2405", "", rows, 4, nullptr, 0);
    // Codes match without regard to case, so cu2405 and CU2405 are both returned, with volumes 2
    // and 4, while cu2406 is passed over.
    EXPECT_EQ(rows[0].volume, 2);
    EXPECT_EQ(rows[1].volume, 4);
    EXPECT_EQ(rows[2].volume, 0);

    peer_.SendPositions({});
    ASSERT_TRUE(vxtest::PumpUntil([&] { return LinkEvents(0) == 2; }));
    // The selection leaves rows it does not fill untouched, so the old volumes must be wiped
    // before the empty table can be seen.
    memset(rows, 0, sizeof rows);
    LocalLinkSelectRows("cu2405", "", rows, 4, nullptr, 0);
    EXPECT_EQ(rows[0].volume, 0);
}

TEST_F(LocalLinkOverLoopback, ASilentPeerIsCheckedThenDropped) {
    ASSERT_NO_FATAL_FAILURE(Linked());
    peer_.AnswerChecks(false);
    peer_.SendOrders({LinkPeer::Order("cu2405", 5, '0', '0', 1, 70100)});
    // Waiting for the event makes sure the order was received before the clock moves; received
    // later, it would restart the silence.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return LinkEvents(0) == 1; }));

    clock_.Advance(3000);
    // Every receive timeout checks again while the peer stays silent.
    ASSERT_TRUE(peer_.WaitFor("CHK|", 2));
    EXPECT_EQ(peer_.Last("CHK|"), LinkPeer::Tagged("CHK|", int32_t(GetCurrentProcessId())));
    EXPECT_EQ(TheLocalLink().PeerPort(), htons(peer_.Port()));

    // Together with the 3000 above this makes 15000 of silence, at which the peer is dropped and
    // its tables are emptied, giving the second event.
    clock_.Advance(12000);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return LinkEvents(0) == 2; }));
    EXPECT_EQ(TheLocalLink().PeerPort(), 0);
    LinkOrderRow orders[2] = {};
    LocalLinkSelectRows("cu2405", "", nullptr, 0, orders, 2);
    EXPECT_EQ(orders[0].volume, 0);
}

TEST_F(LocalLinkOverLoopback, StopTellsThePeerAndAStartBindsAgain) {
    ASSERT_NO_FATAL_FAILURE(Linked());
    LocalLinkStop();
    ASSERT_TRUE(peer_.WaitFor("ERR|", 1));
    EXPECT_EQ(TheLocalLink().PeerPort(), 0);

    ASSERT_TRUE(LocalLinkStart());
    peer_.SendLog();
    // The count includes the ACP| from the first link, so 2 means the restarted port has answered.
    EXPECT_TRUE(peer_.WaitFor("ACP|", 2));
}

TEST_F(LocalLinkOverLoopback, CodeSelectionIsPostedAsACopyTheFrameFrees) {
    ASSERT_NO_FATAL_FAILURE(Linked());
    peer_.SendCode("cu2405", "", 3650.5);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return LinkEvents(1) == 1; }));
    const auto posted = RecordedOf(WM_LINK_EVENT, frame_);
    const char* body = reinterpret_cast<const char*>(posted.back().l);
    ASSERT_NE(body, nullptr);
    // The posted body lacks the four-byte tag, so the code at datagram offset 16 is found at 12,
    // and the price at 58 is found at 54.
    EXPECT_STREQ(body + 12, "cu2405");
    double price;
    memcpy(&price, body + 54, sizeof price);
    EXPECT_EQ(price, 3650.5);
    // The receiver owns the block and has to release it through the guarded heap it came from.
    EXPECT_TRUE(GuardedFree(const_cast<char*>(body)));
}

TEST_F(LocalLinkOverLoopback, QuotesGoOnlyToAPeerAndOnlyForTradedContracts) {
    QuoteRecord quote{};
    quote.last = 70120;
    LocalLinkSendQuote(STKPTR(0, 0, 0), quote);  // no peer yet
    ASSERT_NO_FATAL_FAILURE(Linked());
    LocalLinkSendQuote(STKPTR(0, 0, 1), quote);  // no trading code
    LocalLinkSendQuote(STKPTR(0, 0, 0), quote);
    ASSERT_TRUE(peer_.WaitFor("QTE|", 1));
    // Sent last as a marker: once it has arrived, a quote wrongly sent before it would show in the
    // count below.
    LocalLinkSendCode("cu2405", "", 0, 0, 0);
    ASSERT_TRUE(peer_.WaitFor("COD|", 1));
    EXPECT_EQ(peer_.Count("QTE|"), 1u);
    const std::string qte = peer_.Last("QTE|");
    ASSERT_EQ(qte.size(), size_t(kLinkQuoteSize));
    EXPECT_STREQ(qte.c_str() + 8, "cu2405");
    EXPECT_EQ(IntAt(qte, 64), 70120);
    EXPECT_EQ(peer_.Last("COD|").size(), size_t(kLinkCodeSize));
}

}  // namespace
