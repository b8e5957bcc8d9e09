// The tool box's button pictures from the skin's strip: each tool kind gets its own picture with the mask colour
// left out; a short, missing or broken strip leaves the buttons it lacks without a picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "charts/line_tool_box.h"
#include "charts/line_tool_glyphs.h"
#include "controls/menu_bar.h"
#include "platform/testing/harness.h"
#include "vcl/form.h"
#include "vcl/graphic.h"
#include "win32/wingdi.h"

namespace {

constexpr TColor kMask = 0xFF00FF;

TColor Ink(int kind) {
    return static_cast<TColor>(RGB(kind * 8, 255 - kind * 8, 40));
}

// A strip of 16-pixel pictures: picture n (kind n + 1) a square of its kind's ink on the mask colour.
void WriteStrip(const std::string& path, int pictures) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    TBitmap strip;
    strip.SetSize(pictures * 16, 16);
    HDC dc = strip.CanvasDc();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < pictures * 16; ++x) {
            const bool ink = x % 16 >= 3 && x % 16 < 13 && y >= 3 && y < 13;
            SetPixel(dc, x, y, static_cast<COLORREF>(ink ? Ink(x / 16 + 1) : kMask));
        }
    ASSERT_TRUE(strip.SaveToFile(path.c_str()));
}

TColor GlyphPixel(TSpeedButton* b, int x, int y) {
    return static_cast<TColor>(GetPixel(b->Glyph->CanvasDc(), x, y) & 0xFFFFFF);
}

class ToolBoxPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        savedLayout = SkinLayout, savedNumber = SkinNumber;
        SkinLayout = 1, SkinNumber = 0;
        owner = new TForm(nullptr);
    }
    void TearDown() override {
        delete owner;
        SkinLayout = savedLayout, SkinNumber = savedNumber;
    }
    vxtest::RuntimeTree tree;
    TForm* owner = nullptr;
    int32_t savedLayout = 0, savedNumber = 0;
};

TEST_F(ToolBoxPictures, EveryToolShowsItsOwnPictureFromTheCurrentSkin) {
    WriteStrip(tree.Program() + "/skin/1/0/linetool.bmp", 29);
    tree.WriteFile("vexa/program/skin/1/0/skin.ini", "[Color]\r\nToolBarMask=16711935\r\n");
    auto* box = new TLineToolBox(owner);
    for (int kind = 1; kind <= 29; ++kind) {
        TSpeedButton* b = box->ButtonOf(kind);
        SCOPED_TRACE(kind);
        ASSERT_FALSE(b->Glyph->Empty());
        EXPECT_EQ(b->Glyph->Width(), 16);
        EXPECT_EQ(b->Glyph->Height(), 16);
        EXPECT_EQ(GlyphPixel(b, 8, 8), Ink(kind));
        EXPECT_EQ(GlyphPixel(b, 0, 0), kMask);
        EXPECT_TRUE(b->Glyph->Transparent);
        EXPECT_EQ(b->Glyph->TransparentColor, kMask);
    }
}

TEST_F(ToolBoxPictures, AStripThatLacksPicturesLeavesThoseButtonsBare) {
    const std::string strip = tree.Root() + "/strip.bmp";
    auto* box = new TLineToolBox(owner);  // no skin in the tree: no pictures, hints only
    for (int kind = 1; kind <= 29; ++kind) EXPECT_TRUE(box->ButtonOf(kind)->Glyph->Empty()) << kind;
    EXPECT_EQ(box->ButtonOf(2)->GetHint(), AnsiString("两点线段"));

    EXPECT_EQ(LoadLineToolGlyphs(*box, strip, kMask), 0);  // missing
    tree.WriteFile("strip.bmp", "BM not a bitmap");
    EXPECT_EQ(LoadLineToolGlyphs(*box, strip, kMask), 0);  // broken
    WriteStrip(strip, 3);
    EXPECT_EQ(LoadLineToolGlyphs(*box, strip, kMask), 3);  // short
    EXPECT_EQ(GlyphPixel(box->ButtonOf(3), 8, 8), Ink(3));
    EXPECT_TRUE(box->ButtonOf(4)->Glyph->Empty());
}

TEST_F(ToolBoxPictures, TheMaskComesFromTheSkinAndDefaultsToMagenta) {
    EXPECT_EQ(LineToolMaskColour(), 0xFF00FF);
    tree.WriteFile("vexa/program/skin/1/0/skin.ini", "[Color]\r\nToolBarMask=65280\r\n");
    EXPECT_EQ(LineToolMaskColour(), 0x00FF00);
    EXPECT_EQ(LineToolStripPath(), ".\\skin\\1\\0\\linetool.bmp");
}

}  // namespace
