// The colour and font scheme: loading a theme through the configuration store (user copy over the shipped
// default), the defaults of a missing theme, font texts, and the up/down colour rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/color_scheme.h"
#include "core/common_calculator.h"
#include "core/user_path.h"
#include "testing/harness.h"

namespace {

// Checks how theme numbers become colours and fonts in the global ColorScheme, and how two prices
// pick one of its colours. The fixture points the global UserPath into a temporary runtime tree.
// Each fixture test then writes its clrfont.ini, or none, before calling LoadColorScheme and
// LoadFontScheme, because those calls fill ColorScheme from the files present at that moment.
// ColorScheme outlives a test, so a test must load before it reads.
class ColorSchemeFiles : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the tree already exists when the path is
    // switched. UserPath is a process-wide buffer, so its old text has to be kept for the tests
    // that follow.
    ColorSchemeFiles() {
        strcpy(saved, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
    }
    ~ColorSchemeFiles() override { strcpy(UserPath, saved); }

    char saved[260];
    vxtest::RuntimeTree tree;
};

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, the same as an empty file, so a caller that needs the content has to check for that.
std::string ReadProjectFile(const std::string& relative) {
    std::string content;
    FILE* f = fopen((vxtest::ProjectRoot() + "/" + relative).c_str(), "rb");
    if (f == nullptr) return content;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
    fclose(f);
    return content;
}

}  // namespace

// Index 19 means no price or no change, 20 up and 18 down. A value of 0 counts as no price, so 0
// against 1000 is 19 and not a fall. The value -5 against a missing reference is compared with 0
// as a signed number and gives 18.
TEST(UpDownColorIndex, PicksDownUnchangedOrUp) {
    struct Case {
        int32_t value, reference;
        int index;
    };
    for (auto c : std::vector<Case>{{InvalidQuoteValue, 1000, 19},
                                    {0, 1000, 19},
                                    {1000, 1000, 19},
                                    {1001, 1000, 20},
                                    {999, 1000, 18},
                                    {5, InvalidQuoteValue, 20},  // a missing reference counts as 0
                                    {-5, InvalidQuoteValue, 18},
                                    {-5, -3, 18}})  // signed comparison
        EXPECT_EQ(UpDownColorIndex(c.value, c.reference), c.index) << c.value << " vs " << c.reference;
}

TEST_F(ColorSchemeFiles, UserCopyOverridesTheDefaultKeyByKey) {
    std::string colors = "[Color3]\n";
    // Keys count from 1 with two digits while slots count from 0, so COLOR01 fills colors[0] and
    // slot n holds (n + 1) * 1000. Each slot's value is distinct, which exposes an index that is
    // off by one.
    for (int i = 1; i <= 68; ++i)
        colors += "COLOR" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=" + std::to_string(i * 1000) + "\n";
    tree.WriteFile("vexa/cfg/clrfont.ini",
                   colors +
                       "[Font3]\nFONT05=1,14,Arial\nFONT02=0,12,Courier New\nFONT03=2,-9,ABCDEFGHIJKLMNOPQRST\n"
                       "FONT04=junk\nFONT06=4,16\n");
    // The user copy holds a single key and no font section, so the other colours and all fonts
    // must come from the shipped file.
    tree.WriteFile("VexaUser/clrfont.ini", "[Color3]\nCOLOR01=255\n");
    LoadColorScheme(3);
    LoadFontScheme(3);
    EXPECT_EQ(ColorScheme.colors[0], 255);
    EXPECT_EQ(ColorScheme.colors[1], 2000);
    EXPECT_EQ(ColorScheme.colors[67], 68000);
    // A rise picks slot 20, which is COLOR21, hence 21000.
    EXPECT_EQ(UpDownColor(1001, 1000), 21000u);

    const FontSetting& arial = ColorScheme.fonts[4];
    EXPECT_EQ(arial.style, 1);
    EXPECT_EQ(arial.height, 14);
    EXPECT_STREQ(arial.face, "Arial");
    EXPECT_STREQ(ColorScheme.fonts[1].face, "Courier");         // the face ends at the blank
    EXPECT_STREQ(ColorScheme.fonts[2].face, "ABCDEFGHIJKLMN");  // cut to 14
    EXPECT_EQ(ColorScheme.fonts[2].height, -9);
    // Slot 3 holds junk, slot 5 has "4,16" without a face, and slot 6 has no key. The incomplete
    // text is dropped whole: its style 4 and height 16 are not kept.
    for (int slot : {3, 5, 6}) {  // unreadable texts and missing keys give the default font
        EXPECT_EQ(ColorScheme.fonts[slot].style, 0) << slot;
        EXPECT_EQ(ColorScheme.fonts[slot].height, 12) << slot;
        EXPECT_STREQ(ColorScheme.fonts[slot].face, "宋体") << slot;
    }
}

TEST_F(ColorSchemeFiles, MissingThemeIsBlackWithTheDefaultFont) {
    // Fills the scheme with non-zero bytes first, so the zeros and default fonts below can only
    // come from the load calls and not from untouched memory.
    memset(&ColorScheme, 0x7F, sizeof ColorScheme);
    LoadColorScheme(42);
    LoadFontScheme(42);
    for (int slot = 0; slot < kColorSlots; ++slot) EXPECT_EQ(ColorScheme.colors[slot], 0) << slot;
    for (int slot = 0; slot < kFontSlots; ++slot) {
        EXPECT_EQ(ColorScheme.fonts[slot].style, 0) << slot;
        EXPECT_EQ(ColorScheme.fonts[slot].height, 12) << slot;
        EXPECT_STREQ(ColorScheme.fonts[slot].face, "宋体") << slot;
    }
}

TEST_F(ColorSchemeFiles, ShippedThemesAreComplete) {
    std::string shipped = ReadProjectFile("dist/cfg/clrfont.ini");
    ASSERT_FALSE(shipped.empty());
    tree.WriteFile("vexa/cfg/clrfont.ini", shipped);
    for (int theme : {0, 1}) {
        char section[16];
        snprintf(section, sizeof section, "[Color%d]", theme);
        EXPECT_NE(shipped.find(section), std::string::npos);
        for (int i = 1; i <= 68; ++i) {
            char key[32];
            // The leading newline ties the match to the start of a line.
            snprintf(key, sizeof key, "\nCOLOR%02d=", i);
            EXPECT_NE(shipped.find(key), std::string::npos) << theme << key;
        }
        LoadColorScheme(theme);
        LoadFontScheme(theme);
        // Slot 19 is the index UpDownColorIndex gives for an unchanged price; slots 18 and 20
        // below are down and up, which must be told apart.
        EXPECT_NE(ColorScheme.colors[0], ColorScheme.colors[19]) << "background and unchanged text, theme " << theme;
        EXPECT_NE(ColorScheme.colors[18], ColorScheme.colors[20]) << theme;
        for (int slot = 0; slot < kFontSlots; ++slot) EXPECT_GE(ColorScheme.fonts[slot].height, 12) << slot;
        // The default face is a different one, so Arial shows that the font section was really
        // read; the height check alone would also pass on defaults.
        EXPECT_STREQ(ColorScheme.fonts[4].face, "Arial");
    }
}

// Texts the shipped themes draw on a face of the scheme stand out from it: the news view's type tabs (their text
// on their face, the active tab's the other way round) were white on yellow.
TEST_F(ColorSchemeFiles, ShippedThemesDrawTextsThatStandOutFromTheirFaces) {
    tree.WriteFile("vexa/cfg/clrfont.ini", ReadProjectFile("dist/cfg/clrfont.ini"));
    // The low byte is red, then green, then blue. The weights add up to 1000, so results run from
    // 0 to 255000. White gives 255000 and yellow 225930, a gap of 29070, far below the 100000
    // asked for below.
    auto luminance = [](int32_t c) { return (c & 0xFF) * 299 + (c >> 8 & 0xFF) * 587 + (c >> 16 & 0xFF) * 114; };
    for (int theme : {0, 1}) {
        LoadColorScheme(theme);
        const int text = luminance(ColorScheme.colors[kColorMessageContent]);
        const int face = luminance(ColorScheme.colors[kColorMessageContentFace]);
        EXPECT_GE(std::abs(text - face), 100000) << "news type tabs, theme " << theme;
    }
}
