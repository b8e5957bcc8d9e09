// Detail-item lists of the charts' side panel from and to defui.ini.
#include "core/detail_items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/user_path.h"
#include "testing/harness.h"

namespace {

// Checks how the item list of one kind is read from defui.ini into a fixed array of bytes, and how
// it is saved again. The kind picks the key: 0 reads DetailItem30 and 7 reads DetailItem37. The
// fixture points the global UserPath into a runtime tree and restores it at the end, so that the
// user file and the one under cfg can be written separately.
class DetailItemsTest : public testing::Test {
  protected:
    void SetUp() override {
        strcpy(saved_, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
    }
    void TearDown() override { strcpy(UserPath, saved_); }
    static std::vector<int> Read(int kind, bool defaultsOnly) {
        uint8_t items[kDetailItemSlots];
        // The filler exposes slots that the load leaves untouched: after the first zero, the rest
        // of the array must be zero too.
        memset(items, 0xEE, sizeof items);
        LoadDetailItems(kind, items, defaultsOnly);
        std::vector<int> out;
        for (int i = 0; i < kDetailItemSlots && items[i]; ++i) out.push_back(items[i]);
        for (int i = static_cast<int>(out.size()); i < kDetailItemSlots; ++i) EXPECT_EQ(items[i], 0) << i;
        return out;
    }
    vxtest::RuntimeTree tree_;

  private:
    char saved_[260];
};

TEST_F(DetailItemsTest, DefaultListWithoutSettings) {
    EXPECT_EQ(Read(4, false), (std::vector<int>{31, 30, 29, 28, 27, 17, 18, 19, 20, 21, 1,  2,  3,
                                                4,  5,  6,  7,  8,  9,  10, 37, 38, 11, 12, 13, 14}));
}

TEST_F(DetailItemsTest, UserListUnlessDefaultsOnly) {
    tree_.WriteFile("vexa/cfg/defui.ini", "[UI]\r\nDetailItem37=5,6\r\n");
    tree_.WriteFile("VexaUser/defui.ini", "[UI]\r\nDetailItem37=9,300,7\r\n");
    EXPECT_EQ(Read(7, false), (std::vector<int>{9, 44, 7}));  // 300 keeps its low 8 bits
    // With defaultsOnly the user's 9,300,7 is passed over and the list under cfg is read.
    EXPECT_EQ(Read(7, true), (std::vector<int>{5, 6}));
}

TEST_F(DetailItemsTest, LongListKeepsTheFirst128) {
    std::string list;
    // Values run from 1 to 50, since a zero would end the list early; entry 127 is 127 % 50 + 1 =
    // 28.
    for (int i = 0; i < 140; ++i) list += std::to_string(i % 50 + 1) + ",";
    tree_.WriteFile("VexaUser/defui.ini", "[UI]\r\nDetailItem30=" + list + "\r\n");
    std::vector<int> got = Read(0, false);
    ASSERT_EQ(got.size(), 128u);
    EXPECT_EQ(got[127], 127 % 50 + 1);
}

TEST_F(DetailItemsTest, SaveWritesTheItemsBeforeTheFirstZero) {
    // The slots not listed are zero, which ends the list after three items.
    uint8_t items[kDetailItemSlots] = {3, 200, 1};
    SaveDetailItems(2, items);
    EXPECT_EQ(Read(2, false), (std::vector<int>{3, 200, 1}));
    EXPECT_NE(tree_.ReadFile("VexaUser/defui.ini").find("DetailItem32=3,200,1\r\n"), std::string::npos);
}

}  // namespace
