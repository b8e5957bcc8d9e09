// Text drawn from cached glyphs: the same pixels and widths as text laid out and drawn through Qt's shaping path.
#include <gtest/gtest.h>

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
    // An underlined face takes the shaped path; above the baseline its glyphs are the plain face's glyphs.
    for (const char* face : {"宋体", "Arial", "Courier New"}) {
        for (const std::string text : {"3001.25 cu2501 AV To", "委托时间 买卖 成交均价", "09:31:05 ￥"}) {
            std::vector<COLORREF> rows[2];
            int widths[2] = {0, 0};
            int ascent = 0;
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
                widths[underline] = size.cx;
                rows[underline] = b.Rows(0, 5 + ascent);
                SelectObject(b.dc, old);
                DeleteObject(font);
            }
            EXPECT_EQ(rows[0], rows[1]) << face << " " << text;
            EXPECT_EQ(widths[0], widths[1]) << face << " " << text;
        }
    }
}

// Small sizes of the Chinese face: hinting must not snap away a bar, or a falling price loses its minus sign and
// 三 reads as 二.
TEST(GdiGlyphs, NoCharacterLosesAStrokeAtSmallSizes) {
    struct Case {
        int height;
        const char* text;
        int bands;  // runs of consecutive inked rows
    };
    for (auto c : std::vector<Case>{{12, "-", 1},
                                    {11, "=", 2},
                                    {13, "=", 2},
                                    {10, "+", 1},
                                    {11, "三", 3},
                                    {13, "一", 1},
                                    {9, "二", 2},
                                    {12, "-0.5", 1}}) {
        Bitmap b;
        RECT all{0, 0, 400, 40};
        FillRect(b.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HFONT font = CreateFontA(-c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
        HGDIOBJ old = SelectObject(b.dc, font);
        SetBkMode(b.dc, TRANSPARENT);
        // Only the first character's columns are read.
        SIZE first{};
        GetTextExtentPoint32A(b.dc, c.text, static_cast<unsigned char>(c.text[0]) >= 0x81 ? 2 : 1, &first);
        TextOutA(b.dc, 5, 5, c.text, static_cast<int>(strlen(c.text)));
        int bands = 0;
        bool last = false;
        for (int y = 0; y < 40; ++y) {
            bool ink = false;
            for (int x = 5; x < 5 + first.cx; ++x) ink |= GetPixel(b.dc, x, y) != RGB(255, 255, 255);
            if (ink && !last) ++bands;
            last = ink;
        }
        EXPECT_EQ(bands, c.bands) << c.height << " " << c.text;
        SelectObject(b.dc, old);
        DeleteObject(font);
    }
}
