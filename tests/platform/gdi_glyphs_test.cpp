// Text drawn from cached glyphs: the same pixels and widths as text laid out and drawn through Qt's shaping path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

struct Bitmap {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 400, 40);
    HGDIOBJ old = SelectObject(dc, bmp);
    ~Bitmap() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    std::vector<COLORREF> Rows(int from, int to) {
        std::vector<COLORREF> px;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 400; ++x) px.push_back(GetPixel(dc, x, y));
        return px;
    }
};

}  // namespace

TEST(GdiGlyphs, CachedGlyphsDrawWhatTheShapedPathDraws) {
    // A zero-width space sends the whole text through Qt's shaping, which must draw the same pixels.
    for (const char* face : {"宋体", "Arial", "Courier New"}) {
        for (const std::u16string text : {u"3001.25 cu2501 AV To", u"09:31:05 \uFFE5"}) {
            std::vector<COLORREF> rows[2];
            int widths[2] = {0, 0};
            for (int shaped = 0; shaped < 2; ++shaped) {
                std::u16string drawn = shaped ? text + u"\u200B" : text;
                Bitmap b;
                RECT all{0, 0, 400, 40};
                FillRect(b.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, face);
                HGDIOBJ old = SelectObject(b.dc, font);
                SetBkMode(b.dc, TRANSPARENT);
                SetTextColor(b.dc, RGB(200, 0, 0));
                TextOutW(b.dc, 5, 5, drawn.c_str(), static_cast<int>(drawn.size()));
                SIZE size{};
                GetTextExtentPoint32W(b.dc, drawn.c_str(), static_cast<int>(drawn.size()), &size);
                widths[shaped] = size.cx;
                rows[shaped] = b.Rows(0, 40);
                SelectObject(b.dc, old);
                DeleteObject(font);
            }
            EXPECT_EQ(rows[0], rows[1]) << face << " " << text.size();
            EXPECT_EQ(widths[0], widths[1]) << face << " " << text.size();
        }
    }
}

TEST(GdiGlyphs, AnUnderlinedFaceDrawsThePlainGlyphsAndALineBelowThem) {
    // Chinese in a Latin face is drawn by Qt from the fallback face, underline and all.
    for (const char* face : {"宋体", "Arial"}) {
        for (const std::string text : {"3001.25 cu2501", "委托时间 买卖 成交均价"}) {
            if (std::string(face) == "Arial" && static_cast<unsigned char>(text[0]) >= 0x81) continue;
            std::vector<COLORREF> rows[2];
            int ascent = 0, lineInk = 0;
            for (int underline = 0; underline < 2; ++underline) {
                Bitmap b;
                RECT all{0, 0, 400, 40};
                FillRect(b.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, underline, 0, GB2312_CHARSET, 0, 0, 0, 0, face);
                HGDIOBJ old = SelectObject(b.dc, font);
                TEXTMETRICA tm{};
                GetTextMetricsA(b.dc, &tm);
                ascent = tm.tmAscent;
                SetBkMode(b.dc, TRANSPARENT);
                SetTextColor(b.dc, RGB(200, 0, 0));
                TextOutA(b.dc, 5, 5, text.c_str(), static_cast<int>(text.size()));
                SIZE size{};
                GetTextExtentPoint32A(b.dc, text.c_str(), static_cast<int>(text.size()), &size);
                rows[underline] = b.Rows(0, 5 + ascent);
                if (underline) {
                    // The longest inked run below the baseline spans the text.
                    for (int y = 5 + ascent; y < 40; ++y) {
                        int run = 0;
                        for (int x = 0; x < 400; ++x) {
                            run = GetPixel(b.dc, x, y) == RGB(200, 0, 0) ? run + 1 : 0;
                            lineInk = std::max(lineInk, run);
                        }
                    }
                    EXPECT_GE(lineInk, size.cx - 1) << face << " " << text;
                }
                SelectObject(b.dc, old);
                DeleteObject(font);
            }
            EXPECT_EQ(rows[0], rows[1]) << face << " " << text;
        }
    }
}

// Small sizes: hinting must not snap a bar away, or a falling price loses its minus sign, 二 reads as 一, 天 as 大,
// 买 as 头 and 卖 as 责, and in the fixed-pitch face F reads as Γ; Chinese in a Latin face comes from the Chinese face
// and keeps its bars too.
TEST(GdiGlyphs, NoCharacterLosesABarAtSmallSizes) {
    struct Case {
        int height;
        const char* text;
        int bars;  // bands of rows crossed by a run of ink at least half the character's inked width
        const char* face = "宋体";
    };
    for (auto c : std::vector<Case>{{12, "-", 1},           {11, "=", 2},           {13, "=", 2},
                                    {10, "+", 1},           {13, "一", 1},          {9, "二", 2},
                                    {12, "天", 2},          {12, "买", 2},          {12, "卖", 3},
                                    {14, "买", 2},          {16, "卖", 3},          {12, "买", 2, "Arial"},
                                    {12, "卖", 3, "Arial"}, {12, "天", 2, "Arial"}, {12, "二", 2, "Tahoma"},
                                    {12, "-0.5", 1},        {12, "F", 2, "新宋体"}, {12, "E", 3, "新宋体"},
                                    {12, "H", 1, "新宋体"}, {12, "-", 1, "新宋体"}}) {
        for (int underline = 0; underline < 2; ++underline) {
            Bitmap b;
            RECT all{0, 0, 400, 40};
            FillRect(b.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            HFONT font =
                CreateFontA(-c.height, 0, 0, 0, FW_NORMAL, 0, underline, 0, GB2312_CHARSET, 0, 0, 0, 0, c.face);
            HGDIOBJ old = SelectObject(b.dc, font);
            TEXTMETRICA tm{};
            GetTextMetricsA(b.dc, &tm);
            SetBkMode(b.dc, TRANSPARENT);
            // Only the first character's columns are read, above the underline when there is one.
            SIZE first{};
            GetTextExtentPoint32A(b.dc, c.text, static_cast<unsigned char>(c.text[0]) >= 0x81 ? 2 : 1, &first);
            TextOutA(b.dc, 5, 5, c.text, static_cast<int>(strlen(c.text)));
            auto ink = [&](int x, int y) { return GetPixel(b.dc, x, y) != RGB(255, 255, 255); };
            int bottom = 5 + tm.tmAscent + (underline ? 0 : tm.tmDescent);
            int left = 400, right = -1;
            for (int y = 0; y < bottom; ++y)
                for (int x = 5; x < 5 + first.cx; ++x)
                    if (ink(x, y)) left = std::min(left, x), right = std::max(right, x);
            int bar = std::max(2, (right - left + 1) / 2);
            int bars = 0;
            bool last = false;
            for (int y = 0; y < bottom; ++y) {
                int run = 0, longest = 0;
                for (int x = 5; x < 5 + first.cx; ++x) longest = std::max(longest, run = ink(x, y) ? run + 1 : 0);
                bool isBar = longest >= bar;
                if (isBar && !last) ++bars;
                last = isBar;
            }
            EXPECT_EQ(bars, c.bars) << c.face << " " << c.height << " " << c.text << (underline ? " underlined" : "");
            SelectObject(b.dc, old);
            DeleteObject(font);
        }
    }
}

// Text that needs shaping is drawn by Qt once and then from its kept pixels: at any place, in any colour, under a
// clip rectangle, the same pixels as the glyph path draws.
TEST(GdiGlyphs, ShapedTextKeptAsPixelsDrawsAsTheGlyphPathAnywhere) {
    struct Place {
        int x, y;
        RECT clip;
        COLORREF color;
    };
    const Place places[] = {{5, 5, {0, 0, 400, 40}, RGB(200, 0, 0)},
                            {37, 11, {40, 13, 80, 20}, RGB(0, 0, 160)},
                            {0, 2, {0, 0, 400, 40}, RGB(0, 120, 0)}};
    for (const char* face : {"宋体", "Arial"}) {
        for (const std::u16string text : {u"3001.25 cu2501 AV To", u"09:31:05 \uFFE5"}) {
            std::vector<COLORREF> rows[2];
            for (int shaped = 0; shaped < 2; ++shaped) {
                std::u16string drawn = shaped ? text + u"\u200B" : text;
                Bitmap b;
                RECT all{0, 0, 400, 40};
                FillRect(b.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, face);
                HGDIOBJ old = SelectObject(b.dc, font);
                SetBkMode(b.dc, TRANSPARENT);
                for (const Place& p : places) {
                    SetTextColor(b.dc, p.color);
                    HRGN clip = CreateRectRgnIndirect(&p.clip);
                    SelectClipRgn(b.dc, clip);
                    DeleteObject(clip);
                    TextOutW(b.dc, p.x, p.y, drawn.c_str(), static_cast<int>(drawn.size()));
                }
                SelectClipRgn(b.dc, nullptr);
                rows[shaped] = b.Rows(0, 40);
                SelectObject(b.dc, old);
                DeleteObject(font);
            }
            EXPECT_EQ(rows[0], rows[1]) << face << " " << text.size();
        }
    }
}

// Small sizes: hinting must not break a diagonal stroke apart, or >= reads as := in a condition.
TEST(GdiGlyphs, NoStrokeFallsApartAtSmallSizes) {
    struct Case {
        int height;
        const char* text;
        int pieces;  // of the character's ink, pixels touching at a corner joined
    };
    for (const Case c : {Case{12, ">", 1}, Case{12, "<", 1}, Case{11, ">", 1}, Case{13, "<", 1}, Case{12, "/", 1},
                         Case{12, ":", 2}, Case{12, "=", 2}, Case{12, "i", 2}}) {
        Bitmap b;
        RECT all{0, 0, 400, 40};
        FillRect(b.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HFONT font = CreateFontA(-c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
        HGDIOBJ old = SelectObject(b.dc, font);
        SetBkMode(b.dc, TRANSPARENT);
        TextOutA(b.dc, 5, 5, c.text, 1);
        std::vector<int> piece(400 * 40, -1);
        auto ink = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < 400 && y < 40 && GetPixel(b.dc, x, y) != RGB(255, 255, 255);
        };
        int pieces = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 400; ++x) {
                if (!ink(x, y) || piece[y * 400 + x] >= 0) continue;
                std::vector<std::pair<int, int>> open{{x, y}};
                piece[y * 400 + x] = pieces;
                while (!open.empty()) {
                    auto [px, py] = open.back();
                    open.pop_back();
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (ink(px + dx, py + dy) && piece[(py + dy) * 400 + px + dx] < 0) {
                                piece[(py + dy) * 400 + px + dx] = pieces;
                                open.push_back({px + dx, py + dy});
                            }
                }
                ++pieces;
            }
        EXPECT_EQ(pieces, c.pieces) << c.height << " " << c.text;
        SelectObject(b.dc, old);
        DeleteObject(font);
    }
}

// An arrow keeps its head at small sizes in the fixed-pitch face (the key help's ↑ ↓ ← →): across its shaft its ink
// spans at least three pixels, where a head snapped away leaves a line one or two wide.
TEST(GdiGlyphs, AnArrowKeepsItsHeadAtSmallSizes) {
    for (const std::u16string arrow : {u"\u2190", u"\u2192", u"\u2191", u"\u2193"}) {
        Bitmap b;
        RECT all{0, 0, 400, 40};
        FillRect(b.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "新宋体");
        HGDIOBJ old = SelectObject(b.dc, font);
        SetBkMode(b.dc, TRANSPARENT);
        TextOutW(b.dc, 5, 5, arrow.c_str(), 1);
        int left = 400, right = -1, top = 40, bottom = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 400; ++x)
                if (GetPixel(b.dc, x, y) != RGB(255, 255, 255))
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
        const bool sideways = arrow == u"\u2190" || arrow == u"\u2192";
        EXPECT_GE(sideways ? bottom - top + 1 : right - left + 1, 3)
            << int(arrow[0]) << ": " << right - left + 1 << " x " << bottom - top + 1;
        SelectObject(b.dc, old);
        DeleteObject(font);
    }
}

// ANSI text (plain ASCII, or GBK with Chinese) lands where its alignment and its measured width put it, as the same
// text drawn left-aligned at the measured place; under TA_UPDATECP the current position moves by that width.
TEST(GdiGlyphs, AnsiTextGoesWhereItsAlignmentAndMeasuredWidthPutIt) {
    struct Text {
        const char* gbk;
        std::u16string wide;
    };
    const Text texts[] = {{"3001.25 cu2501", u"3001.25 cu2501"}, {"\xC2\xF2\xD2\xBB 3001.25", u"买一 3001.25"}};
    for (const Text& text : texts)
        for (UINT align : {UINT(TA_LEFT), UINT(TA_RIGHT), UINT(TA_CENTER), UINT(TA_LEFT | TA_UPDATECP),
                           UINT(TA_RIGHT | TA_UPDATECP), UINT(TA_BASELINE)}) {
            SCOPED_TRACE(std::string(text.gbk) + ", alignment " + std::to_string(align));
            std::vector<COLORREF> rows[2];
            SIZE size{};
            POINT moved{};
            for (int placed = 0; placed < 2; ++placed) {
                Bitmap b;
                RECT all{0, 0, 400, 40};
                FillRect(b.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
                HGDIOBJ old = SelectObject(b.dc, font);
                SetBkMode(b.dc, TRANSPARENT);
                SetTextColor(b.dc, RGB(0, 0, 160));
                const int length = static_cast<int>(strlen(text.gbk));
                if (placed) {
                    // Left-aligned at the cell the alignment asks for, from the measured width.
                    TEXTMETRICA tm{};
                    GetTextMetricsA(b.dc, &tm);
                    int x = 200, y = 20;
                    if ((align & TA_CENTER) == TA_CENTER)
                        x -= size.cx / 2;
                    else if (align & TA_RIGHT)
                        x -= size.cx;
                    if ((align & TA_BASELINE) == TA_BASELINE) y -= tm.tmAscent;
                    TextOutW(b.dc, x, y, text.wide.c_str(), static_cast<int>(text.wide.size()));
                } else {
                    GetTextExtentPoint32A(b.dc, text.gbk, length, &size);
                    SetTextAlign(b.dc, align);
                    MoveToEx(b.dc, 200, 20, nullptr);
                    TextOutA(b.dc, 200, 20, text.gbk, length);
                    MoveToEx(b.dc, 0, 0, &moved);
                }
                rows[placed] = b.Rows(0, 40);
                SelectObject(b.dc, old);
                DeleteObject(font);
            }
            EXPECT_GT(size.cx, 40);
            EXPECT_NE(std::count(rows[0].begin(), rows[0].end(), RGB(0, 0, 160)), 0);
            EXPECT_EQ(rows[0], rows[1]);
            if (align & TA_UPDATECP) {
                EXPECT_EQ(moved.x, (align & TA_RIGHT) ? 200 - size.cx : 200 + size.cx);
            }
        }
}
