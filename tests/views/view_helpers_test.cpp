// View helpers: the shared fonts, cell text placement, price colours and stepping through a block.
#include "views/view_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/color_scheme.h"
#include "tests/shared/scoped_color_scheme.h"
#include "views_fixture.h"
#include "win32/win32.h"

namespace {

using namespace vxtest;

// Slot 18 is for a price below the reference, 19 for an equal one and 20 for one above. A price of
// 0 or kNone takes slot 19 whatever the reference, though as a plain number it would count as
// below 3000. An absent reference gets no such treatment: 3000 against 0 or kNone is above, slot
// 20.
TEST(PriceColor, AgainstTheReference) {
    const ScopedColorScheme saved;
    ColorScheme.colors[18] = RGB(0, 255, 0);
    ColorScheme.colors[19] = RGB(255, 255, 255);
    ColorScheme.colors[20] = RGB(255, 0, 0);
    // The literal does not fit a signed 32-bit integer, so it is written unsigned and cast; the
    // result is the lowest int32_t, -2147483648.
    const int32_t kNone = static_cast<int32_t>(0x80000000u);
    struct Case {
        int32_t price, reference;
        int slot;
    } cases[] = {{0, 3000, 19},    {3100, 3000, 20},  {2900, 3000, 18}, {3000, 0, 20},
                 {3000, 3000, 19}, {kNone, 3000, 19}, {3000, kNone, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPriceColor(c.price, c.reference), static_cast<COLORREF>(ColorScheme.colors[c.slot]))
            << c.price << " against " << c.reference;
}

// Text fits when the cell is at least 6 pixels larger than it in both directions. Mode 0 halves
// the free space, rounding down: (60 - 21) / 2 = 19 and (25 - 13) / 2 = 6. Mode 2 measures from
// the far side: 60 - 21 - 3 = 36 and 25 - 12 - 3 = 10.
TEST(CellText, OffsetsByMode) {
    struct Case {
        int width, height, cx, cy, h, v;
        bool fits;
        int x, y;
    } cases[] = {
        {30, 20, 21, 12, 0, 0, true, 4, 4},    // 21 px centred in 30 px
        {45, 20, 40, 12, 0, 0, false, 0, 0},   // 40 px into 45: "***"
        {46, 18, 40, 12, 0, 0, true, 3, 3},    // just room
        {46, 17, 40, 12, 0, 0, false, 0, 0},   // one pixel too low
        {30, 25, 21, 12, 1, 7, true, 3, 3},    // any other mode: 3 in
        {60, 25, 21, 12, 2, 2, true, 36, 10},  // far side, 3 left
        {60, 25, 21, 13, 0, 0, true, 19, 6},
    };
    for (const Case& c : cases) {
        // The cell starts away from the origin, so an offset that wrongly included the cell's own
        // position, 104 instead of 4, would be noticed.
        RECT r = {100, 50, 100 + c.width, 50 + c.height};
        POINT at = {-1, -1};
        ASSERT_EQ(CellTextOffset(r, c.cx, c.cy, c.h, c.v, at), c.fits) << c.width << "x" << c.height;
        // Where the text does not fit, the offset is left unchecked, and the zeros in those rows
        // are only fillers.
        if (c.fits) {
            EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair(c.x, c.y)) << c.width << "x" << c.height;
        }
    }
}

// A memory device context over a white bitmap with a 12-pixel font, and its pixels.
class Canvas {
  public:
    // The order matters: the bitmap needs the device context, and Clear() writes through bits_,
    // which is null until CreateDIBSection has set it.
    Canvas(int w, int h) : w_(w), h_(h) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        // A negative height makes the bitmap top-down, so pixel (x, y) is bits_[y * w + x].
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel the rows need no padding, which lets Clear() and Pixels() treat the
        // memory as w * h whole values.
        info.bmiHeader.biBitCount = 32;
        bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        oldBitmap_ = SelectObject(dc, bitmap_);
        font_ = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, FF_SWISS, "宋体");
        oldFont_ = SelectObject(dc, font_);
        // With a transparent background TextOutA changes glyph pixels only, so neighbouring pieces
        // of text do not wipe each other.
        SetBkMode(dc, TRANSPARENT);
        Clear();
    }
    // GDI objects must not be deleted while selected, so the old font and bitmap go back in first.
    // Deleting the bitmap also frees the memory behind bits_.
    ~Canvas() {
        SelectObject(dc, oldFont_);
        SelectObject(dc, oldBitmap_);
        DeleteObject(font_);
        DeleteObject(bitmap_);
        DeleteDC(dc);
    }
    void Clear() { memset(bits_, 0xFF, static_cast<size_t>(w_) * h_ * 4); }
    // A copy, so a picture taken here outlives the next Clear().
    std::vector<uint32_t> Pixels() const { return std::vector<uint32_t>(bits_, bits_ + w_ * h_); }
    SIZE Extent(const char* text) const {
        SIZE s{};
        GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &s);
        return s;
    }
    HDC dc;

  private:
    int w_, h_;
    uint32_t* bits_ = nullptr;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_, oldFont_;
    HFONT font_;
};

// The expected pictures are drawn with plain TextOutA on the same canvas, then compared pixel for
// pixel with what DrawCellText leaves after a Clear().
TEST(CellText, TooNarrowShowsStarsAndOnePixelMoreShowsTheText) {
    Canvas canvas(200, 40);
    const char* text = "最新 3712.5";
    SIZE size = canvas.Extent(text);
    ASSERT_GT(size.cx, 20);
    const std::vector<uint32_t> blank = canvas.Pixels();
    // The stars stand 2 pixels in from the cell's corner (10, 5), hence (12, 7).
    TextOutA(canvas.dc, 12, 7, "***", 3);
    std::vector<uint32_t> stars = canvas.Pixels();
    // If the stars left no mark, an empty result would pass the comparison below.
    ASSERT_NE(stars, blank);
    canvas.Clear();
    // The height has exactly the 6 spare pixels needed and the width only 5, so the width alone
    // decides.
    RECT narrow = {10, 5, 10 + size.cx + 5, 5 + size.cy + 6};
    DrawCellText(nullptr, canvas.dc, narrow, text, 0, 0);
    EXPECT_EQ(canvas.Pixels(), stars);

    canvas.Clear();
    // With exactly 6 spare pixels each way, centring gives 3, so the text starts at (10 + 3, 5 +
    // 3).
    TextOutA(canvas.dc, 13, 8, text, static_cast<int>(strlen(text)));
    std::vector<uint32_t> placed = canvas.Pixels();
    canvas.Clear();
    RECT room = {10, 5, 10 + size.cx + 6, 5 + size.cy + 6};
    DrawCellText(nullptr, canvas.dc, room, text, 0, 0);
    EXPECT_EQ(canvas.Pixels(), placed);
}

TEST(CellText, PairDrawsBothTextsAroundTheSeparatorInTheirColours) {
    const ScopedColorScheme saved;
    // Slot 46 colours the separator, while the two texts take the colours passed in the call.
    // Three different colours show up a mix-up.
    ColorScheme.colors[46] = RGB(0, 0, 255);
    Canvas canvas(300, 40);
    SIZE a = canvas.Extent("3712"), sep = canvas.Extent(" / "), b = canvas.Extent("3713");
    // The expected picture, drawn piece by piece at the far side of the cell.
    int x = 10 + 280 - (a.cx + sep.cx + b.cx) - 3, y = 5 + 3;
    SetTextColor(canvas.dc, RGB(255, 0, 0));
    TextOutA(canvas.dc, x, y, "3712", 4);
    SetTextColor(canvas.dc, RGB(0, 0, 255));
    TextOutA(canvas.dc, x + a.cx, y, " / ", 3);
    SetTextColor(canvas.dc, RGB(0, 128, 0));
    TextOutA(canvas.dc, x + a.cx + sep.cx, y, "3713", 4);
    std::vector<uint32_t> expected = canvas.Pixels();
    canvas.Clear();
    RECT r = {10, 5, 290, 35};
    // Horizontal mode 2 puts the whole group at the far side, 3 pixels before x = 290; vertical
    // mode 1 puts it 3 below the top. Both match the x and y computed above.
    EXPECT_TRUE(DrawCellTextPair(nullptr, canvas.dc, r, RGB(255, 0, 0), RGB(0, 128, 0), "3712", "3713", 2, 1));
    EXPECT_EQ(canvas.Pixels(), expected);
}

using BlockStepping = ViewTables;

TEST_F(BlockStepping, WrapsAtBothEndsAndKeepsAContractOutsideTheBlock) {
    int id = ListBlock("自选", 0, {0, 1, 2});
    ASSERT_GE(id, 0);
    STKPTR first = Contract(0, 0), middle = Contract(0, 1), last = Contract(0, 2), other = Contract(1, 0);
    EXPECT_EQ(NextStockInBlock(nullptr, id, first), middle);
    EXPECT_EQ(NextStockInBlock(nullptr, id, last), first);
    EXPECT_EQ(PrevStockInBlock(nullptr, id, first), last);
    EXPECT_EQ(PrevStockInBlock(nullptr, id, middle), first);
    // A contract of the other market is not in the block, so there is no neighbour to step to and
    // it comes back itself.
    EXPECT_EQ(NextStockInBlock(nullptr, id, other), other);
    // The same holds for an id that this test gave to no block.
    EXPECT_EQ(PrevStockInBlock(nullptr, 9999, first), first);
}

using SharedViewFonts = ViewTables;

LOGFONTA FontOf(HFONT font) {
    LOGFONTA lf = {};
    GetObjectA(font, sizeof lf, &lf);
    return lf;
}

TEST_F(SharedViewFonts, BidAskFontIsFontThreeWithoutZoomAndALargerArialForARasterFace) {
    const ScopedColorScheme saved;
    // Style 1 shows up below as weight 700 in ViewFonts[0], and style 2 of the other entry as
    // italic in the enlarged font.
    ColorScheme.fonts[2] = {1, "宋体", 12};
    ColorScheme.fonts[4] = {2, "System", 14};
    // With zoom 0 the bid/ask font is the very handle in ViewFonts[2], not a copy, so the two
    // names share one object.
    Cfg("defui.ini", "[UI]\r\nBSZoom1=0\r\n");
    CreateViewFonts();
    ASSERT_NE(ViewFonts[2], nullptr);
    EXPECT_EQ(ViewBidAskFont, ViewFonts[2]);
    LOGFONTA first = FontOf(ViewFonts[0]);
    EXPECT_EQ(first.lfHeight, -12);
    EXPECT_EQ(first.lfWeight, 700);
    // Made again: the shared handle is deleted once (ASan would see a second delete of a freed font).
    CreateViewFonts();
    EXPECT_EQ(ViewBidAskFont, ViewFonts[2]);

    // The zoom changes between calls, so CreateViewFonts has to read the setting anew and give up
    // the sharing.
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "BSZoom1", 4);
    CreateViewFonts();
    ASSERT_NE(ViewBidAskFont, nullptr);
    EXPECT_NE(ViewBidAskFont, ViewFonts[2]);
    LOGFONTA big = FontOf(ViewBidAskFont);
    EXPECT_STREQ(big.lfFaceName, "Arial");
    // Height is zoom 4 plus font size 14 plus 3, that is 21, negative because it asks for
    // character height.
    EXPECT_EQ(big.lfHeight, -(4 + 14 + 3));
    EXPECT_EQ(big.lfItalic, 1);
    DeleteViewFonts();
}

}  // namespace
