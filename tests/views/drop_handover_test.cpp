// Contract hand-over files between a drop target and its view: the bytes written, the limit, numbering, and files
// that are refused.
#include <gtest/gtest.h>

#include <string>

#include "testing/harness.h"
#include "views/drop_handover.h"

namespace {

using vxtest::RuntimeTree;

// Passes contracts through numbered files in a temporary tree, writing with WriteDropHandover and
// reading back with ReadDropHandover. The number is the only link between the two sides, and it
// moves on from call to call, so the tests reckon from the numbers they were given. Reading uses a
// file up: it is deleted whether its content is accepted or refused.
TEST(DropHandover, WritesTheFolderAndCodeWithTheirZeroBytesAndReadsThemOnce) {
    RuntimeTree tree;
    uint32_t number = 0;
    ASSERT_TRUE(WriteDropHandover("ABCD,XY2401", 84, number));
    EXPECT_NE(number, 0u);
    const std::string relative = "AppData/" + std::to_string(number) + ".txt";
    // The length is given because the text holds zero bytes: 4 + 1 + 6 + 1 = 12. Without it the
    // string would end at the first zero.
    EXPECT_EQ(tree.ReadFile(relative), std::string("ABCD\0XY2401\0", 12));
    std::string folder, code;
    ASSERT_TRUE(ReadDropHandover(number, folder, code));
    EXPECT_EQ(folder, "ABCD");
    EXPECT_EQ(code, "XY2401");
    EXPECT_FALSE(tree.Exists(relative));
    EXPECT_FALSE(ReadDropHandover(number, folder, code));
}

TEST(DropHandover, RefusesTextsWithoutACommaOrOverTheLimitAndKeepsLaterCommasInTheCode) {
    RuntimeTree tree;
    // Starts away from zero, so the check below shows that a refused write resets it.
    uint32_t number = 7;
    EXPECT_FALSE(WriteDropHandover("ABCDXY2401", 84, number));
    EXPECT_EQ(number, 0u);
    // This text has 84 characters and is refused, while the next, with 83, passes: the limit of 84
    // leaves room for one zero byte at the end.
    EXPECT_FALSE(WriteDropHandover(("A," + std::string(82, 'x')).c_str(), 84, number));
    EXPECT_TRUE(WriteDropHandover(("A," + std::string(81, 'x')).c_str(), 84, number));
    std::string folder, code;
    // Only the first comma divides the text; the second stays in the code.
    ASSERT_TRUE(WriteDropHandover("SHFE,CU,2401", 84, number));
    ASSERT_TRUE(ReadDropHandover(number, folder, code));
    EXPECT_EQ(code, "CU,2401");
}

TEST(DropHandover, TakesTheNextNumberPastAnExistingFile) {
    RuntimeTree tree;
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(WriteDropHandover("A,B", 84, first));
    // Occupies the number that would come next: if the first was 5, the file is 6 and the second
    // write must take 7 without touching it.
    tree.WriteFile("AppData/" + std::to_string(first + 1) + ".txt", "planted");
    ASSERT_TRUE(WriteDropHandover("C,D", 84, second));
    EXPECT_EQ(second, first + 2);
    EXPECT_EQ(tree.ReadFile("AppData/" + std::to_string(first + 1) + ".txt"), "planted");
}

TEST(DropHandover, AFileWithoutBothZeroBytesIsDeletedAndIgnored) {
    RuntimeTree tree;
    // Eleven bytes, 4 + 1 + 6, so the zero that should end the code is absent. The next file has
    // no zero at all.
    tree.WriteFile("AppData/900001.txt", std::string("SHFE\0CU2401", 11));
    tree.WriteFile("AppData/900002.txt", std::string(300, 'x'));
    // Filled beforehand to show that a refused read clears what the caller passed in.
    std::string folder = "old", code = "old";
    EXPECT_FALSE(ReadDropHandover(900001, folder, code));
    EXPECT_EQ(folder, "");
    EXPECT_FALSE(ReadDropHandover(900002, folder, code));
    EXPECT_FALSE(tree.Exists("AppData/900001.txt"));
    EXPECT_FALSE(tree.Exists("AppData/900002.txt"));
}

TEST(DropHandover, AFailedWriteLeavesNoFile) {
    RuntimeTree tree;
    uint32_t number = 0;
    {
        // The fault ends with this block, so the write after it can succeed and tell, through its
        // number, which one the failed attempt had.
        vxtest::ScopedFault fault(VxFault::FileWrite, 1);
        EXPECT_FALSE(WriteDropHandover("SHFE,CU2401", 84, number));
    }
    ASSERT_TRUE(WriteDropHandover("SHFE,CU2401", 84, number));
    // The failed attempt's number was taken and its file removed.
    EXPECT_FALSE(tree.Exists("AppData/" + std::to_string(number - 1) + ".txt"));
}

}  // namespace
