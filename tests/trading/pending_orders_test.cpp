// Orders kept for the open: their numbers, Pending.dat written whole with the pending records only and read back
// with its damaged records left out, a file of another kind moved aside, and the dispatcher reloading them behind
// the broker's orders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "tests/trading/event_fixture.h"
#include "trading/pending_orders.h"

namespace {

using namespace eventtest;

// Exercises the pending orders through the order store and through the raw bytes of their file.
// Order builds a zeroed record, Bytes gives its memory image, and Refs turns the store into one
// text, so a test can compare the file and the sequence in memory. Some tests fill the store and
// save, others write a file and load it. One parses a buffer of records directly, and the last
// sends an order push through the dispatcher.
CVexaOrderField Order(const char* ref, char status, char direction = '0', int volume = 1, double price = 3500) {
    CVexaOrderField o;
    // Clears padding bytes as well as fields; without this, two equal orders could differ when
    // their raw bytes are compared.
    memset(&o, 0, sizeof o);
    strcpy(o.exchangeId, "SHFE");
    strcpy(o.code, "rb2510");
    strcpy(o.orderRef, ref);
    o.orderStatus = status;
    o.submitStatus = '0';
    o.direction = direction;
    o.offsetFlag = '0';
    o.hedgeFlag = '1';
    o.priceType = '2';
    o.price = price;
    o.volume = volume;
    return o;
}

std::string Bytes(const CVexaOrderField& o) {
    return std::string(reinterpret_cast<const char*>(&o), sizeof o);
}

class PendingStore : public EventsTest {
  protected:
    PendingOrders& P() { return area_->Pending(); }
    // One "ref:status;" entry per order in store order, so a comparison catches wrong sorting,
    // lost records and duplicates at once.
    std::string Refs() {
        std::string refs;
        for (int i = 0; i < Stores().orders.GetCount(); ++i)
            refs += std::string(Stores().orders.GetItems()[i].orderRef) + ":" +
                    Stores().orders.GetItems()[i].orderStatus + ";";
        return refs;
    }
    const char* kFile = "VexaUser/8001/Pending.dat";
};

TEST_F(PendingStore, NumbersStartAt10000001AndTheNextIsStored) {
    EXPECT_EQ(P().NextPendingNumber(), 10000001u);
    // After one call the file already names the following number, so it is stored when a number is
    // handed out and not later.
    EXPECT_NE(tree_.ReadFile("VexaUser/8001/Consign.ini").find("Pending=10000002"), std::string::npos);
    EXPECT_EQ(P().NextPendingNumber(), 10000002u);
}

TEST_F(PendingStore, OnlyPendingRecordsAreSavedAndTheyComeBackBehindTheBrokersOrders) {
    Stores().orders.Add(Order("10000002", 'p'));
    Stores().orders.Add(Order("5", '3'));
    Stores().orders.Add(Order("10000001", 'p', '1', 2, 3499));
    P().SavePendingOrders();
    const std::string file = tree_.ReadFile(kFile);
    // A six-byte header and two records of 288 bytes; the order with status '3' adds nothing to
    // the size.
    ASSERT_EQ(file.size(), 6u + 2 * 288u);
    EXPECT_EQ(file.substr(0, 6), "VXPO03");
    // Saving keeps the store's sequence: 10000002 was added before 10000001 and is also first in
    // the file.
    EXPECT_EQ(file.substr(6, 288), Bytes(Order("10000002", 'p')));
    EXPECT_EQ(frame_.LinkEvents(), 1) << "the views showing orders repaint";
    Stores().orders.Add(Order("12", '0'));
    P().LoadPendingOrders();
    // The two pending orders were still in the store when the file was read, yet each appears
    // once. 5 precedes 12, which a plain text comparison would reverse, and 10000001 now precedes
    // 10000002.
    EXPECT_EQ(Refs(), "5:3;12:0;10000001:p;10000002:p;");
    EXPECT_TRUE(P().HasPendingOrders());
}

TEST_F(PendingStore, ATrailingPartOfARecordIsIgnored) {
    tree_.WriteFile(kFile,
                    "VXPO03" + Bytes(Order("10000001", 'p')) + Bytes(Order("10000002", 'p')) + std::string(100, 'x'));
    P().LoadPendingOrders();
    EXPECT_EQ(Refs(), "10000001:p;10000002:p;");
}

TEST_F(PendingStore, RecordsThatCannotBePendingOrdersAreLeftOut) {
    CVexaOrderField unterminated = Order("10000006", 'p');
    memset(unterminated.code, 'a', sizeof unterminated.code);
    memset(unterminated.remark, 'b', sizeof unterminated.remark);
    // Five records fail for one reason each: status '3', direction '2', volume 0, a price that is
    // not a number, and a price of -1. The sixth only lacks terminators, so it is kept with its
    // texts cut to 31 and 63 characters.
    const std::string records = Bytes(Order("10000001", '3')) + Bytes(Order("10000002", 'p', '2')) +
                                Bytes(Order("10000003", 'p', '0', 0)) +
                                Bytes(Order("10000004", 'p', '0', 1, std::numeric_limits<double>::quiet_NaN())) +
                                Bytes(Order("10000005", 'p', '1', 1, -1)) + Bytes(unterminated);
    EArray<CVexaOrderField> orders(8);
    const PendingReadResult r = ReadPendingRecords(records.data(), records.size(), orders);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.skipped.size(), 5u);
    ASSERT_EQ(orders.GetCount(), 1);
    EXPECT_EQ(strlen(orders.GetItems()[0].code), 31u);
    EXPECT_EQ(strlen(orders.GetItems()[0].remark), 63u);
}

TEST_F(PendingStore, AFileOfAnotherKindIsMovedAsideAndReplacedByAnEmptyOne) {
    vxtest::MessageBoxes boxes;
    boxes.AnswerAllWith(IDOK);
    tree_.WriteFile(kFile, "VXPO02" + Bytes(Order("10000001", 'p')));
    P().LoadPendingOrders();
    EXPECT_EQ(Refs(), "");
    // The new file is the bare header; the two formats differ only in its last digit.
    EXPECT_EQ(tree_.ReadFile(kFile), "VXPO03");
    EXPECT_EQ(tree_.ReadFile("VexaUser/8001/Pending.old").substr(0, 6), "VXPO02");
}

TEST_F(PendingStore, AFileThatCannotBeWrittenIsReported) {
    // A directory with something in it now occupies the file's path, so the write must fail.
    std::filesystem::create_directories(tree_.User() + "/8001/Pending.dat/x");
    Stores().orders.Add(Order("10000001", 'p'));
    // Drops boxes shown earlier, so the count below belongs to the save alone.
    boxes_.shown.clear();
    P().SavePendingOrders();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].first, "错误");
    EXPECT_EQ(boxes_.shown[0].second, "写文件失败，开盘触发单无法保存。  ");
}

TEST_F(PendingStore, CancelledPendingOrdersArePurgedAndTheFileFollows) {
    CVexaOrderField cancelled = Order("10000001", 'p');
    // The order status stays 'p'; the submit status alone tells this order from the one that
    // survives.
    cancelled.submitStatus = '1';
    Stores().orders.Add(cancelled);
    Stores().orders.Add(Order("10000002", 'p'));
    P().PurgeCancelledPendingOrders();
    EXPECT_EQ(Refs(), "10000002:p;");
    EXPECT_EQ(tree_.ReadFile(kFile).size(), 6u + 288u);
}

TEST_F(PendingStore, TheOrdersReplyReloadsThemAndAPushResortsWhileAnyExist) {
    // The pending order has to be in the store before the push arrives, otherwise the sort would
    // have nothing to place behind the broker's order.
    tree_.WriteFile(kFile, "VXPO03" + Bytes(Order("10000001", 'p')));
    P().LoadPendingOrders();
    PackedOrderRecord pushed;
    memset(&pushed, 0, sizeof pushed);
    strcpy(pushed.exchangeId, "SHFE");
    strcpy(pushed.code, "rb2510");
    strcpy(pushed.orderRef, "9");
    pushed.direction = '0';
    pushed.offsetFlag = '0';
    pushed.hedgeFlag = '1';
    pushed.orderStatus = '3';
    pushed.price = 3500;
    pushed.volume = 1;
    Send(21, Record(pushed));
    EXPECT_EQ(Refs(), "9:3;10000001:p;") << "the broker's order sorts before the pending one";
    ExpectAllHandedBack();
}

}  // namespace
