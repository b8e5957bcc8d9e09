// The helpers every area shares: feature rights of the login, typed whole numbers, damaged user files set aside,
// and the dialog flags held around a dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "core/damaged_file.h"
#include "core/dialog_hold.h"
#include "core/login_result.h"
#include "core/util_globals.h"
#include "core/whole_number.h"
#include "testing/harness.h"
#include "win32/winuser.h"

namespace {

// The tests cover small helpers that share a rule: input outside the accepted form or range is
// refused and changes nothing. The rights and the dialog flags are process-wide globals, so the
// tests that write them put them back or clear them at the end, and later tests do not inherit
// them. The number parsers write their output only on success, and the file tests work in a
// temporary runtime tree with scripted message boxes.
TEST(FeatureRights, OneBitOfOneByteAndNothingOutsideTheField) {
    uint8_t saved[sizeof FeatureRightBytes];
    memcpy(saved, FeatureRightBytes, sizeof saved);
    memset(FeatureRightBytes, 0, sizeof FeatureRightBytes);
    // Rights count from 1 through the bytes, lowest bit first: byte 2 holds rights 17 to 24, and
    // 0x08 is its fourth bit, so right 20.
    FeatureRightBytes[2] = 0x08;  // right 20
    FeatureRightBytes[99] = 0x80;
    EXPECT_TRUE(FeatureRightGranted(2, 0x08));
    EXPECT_FALSE(FeatureRightGranted(2, 0x04));
    // Only 0x08 is set, so 0x18 matches in part; a plain non-zero test of the masked byte would
    // wrongly grant it.
    EXPECT_FALSE(FeatureRightGranted(2, 0x18)) << "every bit of the mask is needed";
    EXPECT_TRUE(FeatureRightGranted(99, 0x80));
    // The last valid index is 99, checked above; -1 and 100 are the nearest indexes on either side
    // of the field.
    for (int byte : {-1, 100, 1000}) EXPECT_FALSE(FeatureRightGranted(byte, 0xFF)) << byte;
    // A comparison of the masked byte with the mask would hold for a zero mask (0 == 0), so this
    // case needs its own refusal.
    EXPECT_FALSE(FeatureRightGranted(2, 0)) << "no bit asked is no right";
    memcpy(FeatureRightBytes, saved, sizeof saved);
}

TEST(WholeNumbers, TheWholeTextOrNothing) {
    struct Case {
        const char* text;
        bool read;
        int64_t value;
    };
    // The texts at the 64-bit limits are read exactly, and one step beyond either limit is
    // refused, not clamped. A plus sign, an exponent or a space at either end also refuses the
    // whole text.
    const Case cases[] = {{"3500", true, 3500},
                          {"-12", true, -12},
                          {"0", true, 0},
                          {"007", true, 7},
                          {"3500x", false, 0},
                          {"", false, 0},
                          {"-", false, 0},
                          {"1e3", false, 0},
                          {"1.5", false, 0},
                          {" 12", false, 0},
                          {"12 ", false, 0},
                          {"+5", false, 0},
                          {"--5", false, 0},
                          {"9223372036854775807", true, INT64_MAX},
                          {"-9223372036854775808", true, INT64_MIN},
                          {"9223372036854775808", false, 0},
                          {"-9223372036854775809", false, 0},
                          {"99999999999999999999999", false, 0}};
    for (const Case& c : cases) {
        // 42 is the result of no accepted case, so it shows whether a refused text wrote to the
        // output.
        int64_t value = 42;
        EXPECT_EQ(ParseWholeNumber(c.text, INT64_MIN, INT64_MAX, value), c.read) << c.text;
        EXPECT_EQ(value, c.read ? c.value : 42) << c.text << ": a refused text leaves the value";
    }
    int64_t value = 0;
    EXPECT_FALSE(ParseWholeNumber(nullptr, INT64_MIN, INT64_MAX, value));
}

TEST(WholeNumbers, TheRangeIsChecked) {
    int32_t volume = 7;
    EXPECT_TRUE(ParseWholeNumber("1", 1, 1000, volume));
    EXPECT_EQ(volume, 1);
    EXPECT_TRUE(ParseWholeNumber("1000", 1, 1000, volume));
    EXPECT_FALSE(ParseWholeNumber("0", 1, 1000, volume));
    EXPECT_FALSE(ParseWholeNumber("1001", 1, 1000, volume));
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, which lies inside the range;
    // the check has to come before the narrowing.
    EXPECT_FALSE(ParseWholeNumber("4294967297", INT32_MIN, INT32_MAX, volume)) << "no wrap into 32 bits";
    // This is still the value from the last accepted text, as the three refusals after it left it
    // alone.
    EXPECT_EQ(volume, 1000);
}

TEST(WholeNumbers, DecimalsAreReadOnlyAsTheWholeText) {
    struct Case {
        const char* text;
        bool read;
        double value;
    };
    // One digit on either side of the point is enough, so .5 and 7. are read, while a lone point
    // or sign is not.
    for (const Case& c : {Case{"10.5", true, 10.5}, Case{"-3", true, -3}, Case{".5", true, 0.5}, Case{"7.", true, 7},
                          Case{"0", true, 0}, Case{"-", false, 0}, Case{".", false, 0}, Case{"-.", false, 0},
                          Case{"", false, 0}, Case{"abc", false, 0}, Case{"1.2.3", false, 0}, Case{"1e3", false, 0},
                          Case{" 5", false, 0}, Case{"5x", false, 0}, Case{"--1", false, 0}}) {
        double value = 42;
        EXPECT_EQ(ParseWholeDecimal(c.text, value), c.read) << c.text;
        EXPECT_DOUBLE_EQ(value, c.read ? c.value : 42) << c.text;
    }
    double value = 0;
    EXPECT_FALSE(ParseWholeDecimal(nullptr, value));
}

TEST(DamagedFiles, TheAsideNameReplacesTheExtension) {
    struct Case {
        const char* path;
        const char* aside;
    };
    // Only a dot inside the last path part, and not at its start, begins an extension: the dot in
    // the folder b.c does not count, and .hidden gets .old appended.
    for (const Case& c : {Case{"..\\..\\VexaUser\\vxpage3.ppg", "..\\..\\VexaUser\\vxpage3.old"},
                          Case{"a/b.c/linerec", "a/b.c/linerec.old"}, Case{"..\\iparam.dat", "..\\iparam.old"},
                          Case{"..\\.hidden", "..\\.hidden.old"}})
        EXPECT_EQ(DamagedFileAsideName(c.path), c.aside) << c.path;
}

TEST(DamagedFiles, MovedAsideKeepingItsBytesAndToldOnce) {
    vxtest::RuntimeTree tree;
    vxtest::MessageBoxes boxes;
    boxes.Answer(IDOK);
    tree.WriteFile("VexaUser/store.dat", "broken");
    // An aside file from an earlier time is already there, so the move has to replace it.
    tree.WriteFile("VexaUser/store.old", "older");
    EXPECT_TRUE(MoveDamagedFileAside("..\\..\\VexaUser\\store.dat"));
    EXPECT_FALSE(tree.Exists("VexaUser/store.dat"));
    EXPECT_EQ(tree.ReadFile("VexaUser/store.old"), "broken");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.LastText().find("store.old"), std::string::npos) << boxes.LastText();
    // Damaged again in the same run (another spelling of the same file): moved again, not told again.
    tree.WriteFile("VexaUser/store.dat", "broken again");
    // Path case is ignored here, so this names the same file and must also match the record of
    // files already reported.
    EXPECT_TRUE(MoveDamagedFileAside("..\\..\\vexauser\\STORE.DAT"));
    EXPECT_EQ(tree.ReadFile("VexaUser/store.old"), "broken again");
    EXPECT_EQ(boxes.Count(), 1u);
    // A file that is not there is not moved and nobody is told.
    EXPECT_FALSE(MoveDamagedFileAside("..\\..\\VexaUser\\none.dat"));
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST(DialogHolds, GiveBackWhatTheyFoundNeverZero) {
    struct Case {
        uint8_t hotKeys, modal;
    };
    // All four start states are tried, because a hold that simply wrote 0 at its end would pass
    // for {0, 0} and fail for the others.
    for (Case found : {Case{0, 0}, Case{1, 1}, Case{1, 0}, Case{0, 1}}) {
        HotKeysBlocked = found.hotKeys;
        ModalDialogActive = found.modal;
        {
            DialogHold outer;
            EXPECT_EQ(HotKeysBlocked, 1);
            EXPECT_EQ(ModalDialogActive, 1);
            { DialogHold inner; }
            // The inner hold found 1 in both flags and put 1 back, so the outer dialog stays
            // protected until its own scope ends.
            EXPECT_EQ(HotKeysBlocked, 1) << "the inner dialog leaves the outer one held";
            EXPECT_EQ(ModalDialogActive, 1);
        }
        EXPECT_EQ(HotKeysBlocked, found.hotKeys);
        EXPECT_EQ(ModalDialogActive, found.modal);
        {
            DialogHold modalOnly(DialogHold::ModalOnly);
            // With hot keys found at 0 they stay at 0 here, although the modal flag is raised.
            EXPECT_EQ(HotKeysBlocked, found.hotKeys) << "hot keys are not its to hold";
            EXPECT_EQ(ModalDialogActive, 1);
        }
        EXPECT_EQ(ModalDialogActive, found.modal);
    }
    HotKeysBlocked = 0;
    ModalDialogActive = 0;
}

}  // namespace
