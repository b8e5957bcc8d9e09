// The skins the terminal ships, drawn at build time: skingen <program folder> writes skin\<layout>\<number>\ with
// the ten bitmaps of a skin and its skin.ini. Three dark-blue skins: 1\1 (the default, toolbar on top), 1\0 and
// the fallback 0\0 (toolbar on the left). Beside them, in sound\, the fill sound the trading area plays.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

// skin.ini colours are COLORREF values (0x00BBGGRR) written in decimal.
uint32_t ColorRef(Rgb c) {
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16;
}

Rgb Mix(Rgb a, Rgb b, double t) {
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

struct Image {
    int w, h;
    std::vector<Rgb> px;
    Image(int width, int height, Rgb fill = {0, 0, 0}) : w(width), h(height), px(size_t(width) * height, fill) {}
    void Set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
    Rgb At(int x, int y) const { return px[size_t(y) * w + x]; }
    void Blend(int x, int y, Rgb c, double alpha) {
        if (x >= 0 && y >= 0 && x < w && y < h) Set(x, y, Mix(At(x, y), c, alpha));
    }
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, c);
    }
    // Rows from top to bottom colour over [y0, y1).
    void VGradient(int x0, int y0, int x1, int y1, Rgb top, Rgb bottom) {
        for (int y = y0; y < y1; ++y) {
            Rgb c = Mix(top, bottom, y1 - y0 > 1 ? double(y - y0) / (y1 - y0 - 1) : 0.0);
            for (int x = x0; x < x1; ++x) Set(x, y, c);
        }
    }
    void Line(int x0, int y0, int x1, int y1, Rgb c) {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            Set(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    void Frame(int x0, int y0, int x1, int y1, Rgb c) {
        Line(x0, y0, x1 - 1, y0, c);
        Line(x0, y1 - 1, x1 - 1, y1 - 1, c);
        Line(x0, y0, x0, y1 - 1, c);
        Line(x1 - 1, y0, x1 - 1, y1 - 1, c);
    }
    // An antialiased disc or ring (ring when inner > 0) centred at (cx, cy).
    void Disc(double cx, double cy, double outer, double inner, Rgb c) {
        for (int y = int(cy - outer) - 1; y <= int(cy + outer) + 1; ++y)
            for (int x = int(cx - outer) - 1; x <= int(cx + outer) + 1; ++x) {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                double a = std::clamp(outer - d + 0.5, 0.0, 1.0);
                if (inner > 0) a = std::min(a, std::clamp(d - inner + 0.5, 0.0, 1.0));
                if (a > 0) Blend(x, y, c, a);
            }
    }
    void Paste(const Image& src, int x0, int y0) {
        for (int y = 0; y < src.h; ++y)
            for (int x = 0; x < src.w; ++x) Set(x0 + x, y0 + y, src.At(x, y));
    }
};

// 24-bit bottom-up BMP, as LoadImageA(LR_LOADFROMFILE) reads it.
bool WriteBmp(const fs::path& file, const Image& img) {
    int stride = (img.w * 3 + 3) & ~3;
    uint32_t size = 54 + uint32_t(stride) * img.h;
    std::vector<uint8_t> out(size, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(img.w));
    put32(22, uint32_t(img.h));
    out[26] = 1;
    out[28] = 24;
    put32(34, uint32_t(stride) * img.h);
    put32(38, 2835);
    put32(42, 2835);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            Rgb c = img.At(x, img.h - 1 - y);
            uint8_t* p = &out[54 + size_t(y) * stride + size_t(x) * 3];
            p[0] = uint8_t(c.b);
            p[1] = uint8_t(c.g);
            p[2] = uint8_t(c.r);
        }
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(f);
}

// One skin's look. Every colour the skin.ini carries, and the few the bitmaps alone use.
struct Style {
    int layout, number;
    const char* name;
    int barHeight;                    // lefttop.bmp's height: the menu bar's host panel
    int statusHeight;                 // StatusBarHeight and the status images' height
    int menuBarMargin;                // first menu item's left edge
    int toolBarWidth;                 // layout 0 column width (0 on top)
    int toolBarHeight;                // layout 1 row height (0 on the left)
    int pageBarHeight;                // layout 0 page tab height (0 keeps the layout's)
    Rgb barTop, barBottom;            // the menu bar at the left image
    Rgb barRightTop, barRightBottom;  // … at the right image, the gradient between blends the two
    Rgb barGloss;                     // highlight line along the top
    Rgb accent;                       // emblem and command-zone glyphs
    Rgb menuText, highlightText, ctrlBorder, hotBackground, captionText;
    Rgb tabSet, tabSetLight, tabSetCaption, tabSetCol, tabSetHot, tabSetHotLight, tabSetHotCaption;
    Rgb menuDark, menuLight;
    Rgb activeSubWndBorder, subWndBorder, subWndBorderInner;
    Rgb toolBarTop, toolBarBottom;
    Rgb pageBarTop, pageBarBottom, pageBarSelectedTop, pageBarSelectedBottom, pageBarNormalTop, pageBarNormalBottom;
    Rgb pageBarText, pageBarHotText;
    Rgb statusTop, statusBottom;  // status background images
    Rgb statusCol, statusText, statusTextRed, statusTextGreen, statusTextYellow;
    Rgb splitter, windowBorderOuter, windowBorderMiddle, windowBorderInner;
    int captionFontSize, captionFontStyle;
};

constexpr Rgb kMask{255, 0, 255};  // ToolBarMask: the toolbar strip's transparent colour
constexpr int kButtonWidth = 28;   // each window button image
constexpr int kRightWidth = 252;   // two command zones (6..78, 83..155) then min, max and close

// ---- the menu bar ----

// The bar's background at one edge: a vertical gradient with a gloss line on top and a dark line at the bottom.
void BarBackground(Image& img, Rgb top, Rgb bottom, const Style& s) {
    img.VGradient(0, 0, img.w, img.h, top, bottom);
    img.Fill(0, 0, img.w, 1, s.barGloss);
    img.Fill(0, img.h - 1, img.w, img.h, Mix(s.barBottom, Rgb{0, 0, 0}, 0.5));
}

// The emblem: a ring holding a steering wheel's spokes over a wave, in the accent colour.
void Emblem(Image& img, double cx, double cy, double r, const Style& s) {
    img.Disc(cx, cy, r, 0, Mix(s.barTop, s.accent, 0.18));
    img.Disc(cx, cy, r, r - 2.2, s.accent);
    img.Disc(cx, cy, 2.6, 0, s.accent);
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 4;
        for (double t = 3.0; t < r - 1.5; t += 0.35)
            img.Blend(int(cx + std::cos(a) * t), int(cy + std::sin(a) * t), s.accent, 0.8);
    }
    for (int x = int(cx - r + 3); x <= int(cx + r - 3); ++x) {
        double y = cy + r * 0.45 + std::sin((x - cx) * 0.55) * 1.6;
        img.Blend(x, int(y), Rgb{255, 255, 255}, 0.85);
        img.Blend(x, int(y) + 1, Rgb{255, 255, 255}, 0.35);
    }
}

Image LeftTop(const Style& s) {
    Image img(s.menuBarMargin + 8, s.barHeight);
    BarBackground(img, s.barTop, s.barBottom, s);
    double r = std::min(13.0, (s.barHeight - 8) / 2.0);
    Emblem(img, 8 + r, 3 + r + (s.barHeight >= 40 ? 2 : 0), r, s);
    // A groove between the emblem and the first menu item.
    int gx = s.menuBarMargin - 5;
    for (int y = 5; y < s.barHeight - 5; ++y) {
        img.Blend(gx, y, Rgb{0, 0, 0}, 0.35);
        img.Blend(gx + 1, y, s.barGloss, 0.45);
    }
    return img;
}

// A rounded pill for a command zone of the right image, with a glyph drawn by the caller.
void ZonePill(Image& img, int x0, int y0, int x1, int y1, const Style& s) {
    Rgb top = Mix(s.barRightTop, Rgb{255, 255, 255}, 0.16), bottom = Mix(s.barRightBottom, Rgb{255, 255, 255}, 0.05);
    img.VGradient(x0 + 1, y0 + 1, x1 - 1, y1 - 1, top, bottom);
    Rgb edge = Mix(s.barRightTop, s.accent, 0.55);
    img.Line(x0 + 2, y0, x1 - 3, y0, edge);
    img.Line(x0 + 2, y1 - 1, x1 - 3, y1 - 1, Mix(edge, Rgb{0, 0, 0}, 0.3));
    img.Line(x0, y0 + 2, x0, y1 - 3, edge);
    img.Line(x1 - 1, y0 + 2, x1 - 1, y1 - 3, Mix(edge, Rgb{0, 0, 0}, 0.3));
    for (auto [x, y] : {std::pair{x0 + 1, y0 + 1}, {x1 - 2, y0 + 1}, {x0 + 1, y1 - 2}, {x1 - 2, y1 - 2}})
        img.Blend(x, y, edge, 0.6);
}

// Trading: three candlesticks, red up and green down.
void TradeGlyph(Image& img, int x, int y, const Style& s) {
    const Rgb up{232, 64, 56}, down{40, 196, 110};
    struct Candle {
        int dx, wickTop, top, bottom, wickBottom;
        Rgb c;
    } candles[] = {{0, 3, 6, 12, 14, up}, {6, 0, 2, 8, 11, down}, {12, 2, 4, 9, 13, up}};
    for (const Candle& k : candles) {
        img.Line(x + k.dx + 2, y + k.wickTop, x + k.dx + 2, y + k.wickBottom, s.accent);
        img.Fill(x + k.dx, y + k.top, x + k.dx + 5, y + k.bottom, k.c);
        img.Frame(x + k.dx, y + k.top, x + k.dx + 5, y + k.bottom, Mix(k.c, Rgb{0, 0, 0}, 0.3));
    }
}

Image RightTop(const Style& s) {
    Image img(kRightWidth, s.barHeight);
    BarBackground(img, s.barRightTop, s.barRightBottom, s);
    int top = s.barHeight >= 40 ? 18 : 16, bottom = s.barHeight - 4;
    ZonePill(img, 6, top, 79, bottom, s);
    ZonePill(img, 83, top, 156, bottom, s);
    int gy = (top + bottom) / 2 - 8;
    TradeGlyph(img, 6 + (73 - 17) / 2, gy + 1, s);
    // Online support: a headset, its band the upper half of a ring drawn on a copy of the pill.
    Image pill(73, bottom - top);
    for (int y = 0; y < pill.h; ++y)
        for (int x = 0; x < pill.w; ++x) pill.Set(x, y, img.At(83 + x, top + y));
    Image glyph(17, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x)
            glyph.Set(x, y, pill.At(std::min(28 + x, pill.w - 1), std::min(gy - top + y, pill.h - 1)));
    Image band = glyph;
    band.Disc(8.5, 8.5, 8, 6.2, s.accent);
    for (int y = 9; y < 17; ++y)
        for (int x = 0; x < 17; ++x) band.Set(x, y, glyph.At(x, y));
    band.Fill(0, 8, 4, 14, s.accent);
    band.Fill(13, 8, 17, 14, s.accent);
    band.Line(15, 14, 12, 16, s.accent);
    band.Fill(9, 15, 13, 17, s.accent);
    img.Paste(band, 83 + 28, gy);
    return img;
}

// A window button: a strip of the right image's background, the button's face in the rows above 16 where it
// answers clicks, and its glyph.
Image WindowButton(const Style& s, const std::function<void(Image&, int, int, Rgb)>& glyph, bool close) {
    Image img(kButtonWidth, s.barHeight);
    BarBackground(img, s.barRightTop, s.barRightBottom, s);
    Rgb face = close ? Rgb{196, 54, 48} : Mix(s.barRightTop, Rgb{255, 255, 255}, 0.12);
    Rgb faceBottom = close ? Rgb{150, 30, 28} : Mix(s.barRightTop, s.barRightBottom, 0.6);
    img.VGradient(1, 1, kButtonWidth - 1, 16, face, faceBottom);
    img.Line(1, 16, kButtonWidth - 2, 16, Mix(faceBottom, Rgb{0, 0, 0}, 0.35));
    if (!close) img.Line(kButtonWidth - 1, 2, kButtonWidth - 1, 15, Mix(s.barRightTop, Rgb{0, 0, 0}, 0.4));
    glyph(img, kButtonWidth / 2 - 5, 3, Rgb{240, 244, 250});
    return img;
}

// ---- the toolbar strip: 16 by 16 images on the mask colour ----

struct Icon {
    Image img{16, 16, kMask};
    Rgb ink;
    // Strokes are drawn in a pass of their own and then given a dark outline so that they read on the dark bar
    // and on the pale hot frame alike.
    Image strokes{16, 16, kMask};
    void Px(int x, int y, Rgb c) { strokes.Set(x, y, c); }
    void Line(int x0, int y0, int x1, int y1, Rgb c) { strokes.Line(x0, y0, x1, y1, c); }
    void Box(int x0, int y0, int x1, int y1, Rgb c) { strokes.Fill(x0, y0, x1, y1, c); }
    void Ring(int x0, int y0, int x1, int y1, Rgb c) { strokes.Frame(x0, y0, x1, y1, c); }
    // A hard-edged circle: the mask colour must stay exact around the strokes.
    void Circle(double cx, double cy, double r, Rgb c) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (std::abs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r) < 0.6) strokes.Set(x, y, c);
    }
    Image Done() const {
        Image out = img;
        auto isInk = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= 16 || y >= 16) return false;
            Rgb c = strokes.At(x, y);
            return !(c.r == kMask.r && c.g == kMask.g && c.b == kMask.b);
        };
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (isInk(x, y)) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (isInk(x + dx, y + dy)) out.Set(x, y, Rgb{10, 22, 44});
            }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (isInk(x, y)) out.Set(x, y, strokes.At(x, y));
        return out;
    }
};

constexpr Rgb kWhite{236, 242, 250}, kGold{255, 200, 60}, kCyan{96, 200, 255}, kRed{236, 70, 60}, kGreen{60, 210, 120},
    kOrange{255, 150, 40};

// A period's label in a 3 by 5 pixel font (letters and digits; W, M and N wider), centred at the top of an image.
void PeriodLabel(Icon& i, const std::string& text, Rgb c) {
    static const std::map<char, std::vector<const char*>> glyphs = {
        {'0', {"111", "101", "101", "101", "111"}},           {'1', {"01", "11", "01", "01", "01"}},
        {'2', {"111", "001", "111", "100", "111"}},           {'3', {"111", "001", "111", "001", "111"}},
        {'4', {"101", "101", "111", "001", "001"}},           {'5', {"111", "100", "111", "001", "111"}},
        {'6', {"111", "100", "111", "101", "111"}},           {'D', {"110", "101", "101", "101", "110"}},
        {'Q', {"111", "101", "101", "111", "011"}},           {'N', {"1001", "1101", "1011", "1001", "1001"}},
        {'W', {"10001", "10001", "10101", "10101", "01010"}}, {'M', {"10001", "11011", "10101", "10001", "10001"}},
    };
    int width = -1;
    for (char ch : text) width += int(strlen(glyphs.at(ch)[0])) + 1;
    int x = (16 - width) / 2;
    for (char ch : text) {
        const auto& rows = glyphs.at(ch);
        for (int y = 0; y < 5; ++y)
            for (int k = 0; rows[y][k]; ++k)
                if (rows[y][k] == '1') i.Px(x + k, 1 + y, c);
        x += int(strlen(rows[0])) + 1;
    }
}

// A chart period's picture: its label over two small candles, rising and falling.
void PeriodIcon(Icon& i, const std::string& label) {
    PeriodLabel(i, label, kWhite);
    i.Line(5, 8, 5, 15, kWhite), i.Box(4, 10, 7, 14, kRed);
    i.Line(11, 7, 11, 14, kWhite), i.Box(10, 8, 13, 12, kGreen);
}

// The images in the order of the main toolbar's buttons: back, trend chart, candlestick chart, start page, news,
// background information, refresh, zoom in, zoom out, display style, page cycling, drawing tools, alarms, online
// support, trading; then option filter, the quote board and the view and period buttons after it: trend, tick
// chart, day, week, month, quarter, any days, 1, 3, 5, 15, 30 and 60 minutes, any minutes, 120 and 240 minutes.
std::vector<Image> ToolbarIcons() {
    std::vector<std::function<void(Icon&)>> draw = {
        [](Icon& i) {  // back
            i.Line(2, 7, 8, 1, kCyan), i.Line(2, 8, 8, 14, kCyan), i.Box(3, 7, 14, 9, kCyan);
        },
        [](Icon& i) {  // trend chart
            i.Line(1, 14, 14, 14, kWhite), i.Line(1, 1, 1, 14, kWhite);
            i.Line(2, 10, 5, 6, kGold), i.Line(5, 6, 8, 9, kGold), i.Line(8, 9, 13, 3, kGold);
        },
        [](Icon& i) {  // candlestick chart
            i.Line(3, 1, 3, 13, kWhite), i.Box(2, 4, 5, 10, kRed);
            i.Line(8, 3, 8, 15, kWhite), i.Box(7, 6, 10, 13, kGreen);
            i.Line(13, 0, 13, 11, kWhite), i.Box(12, 2, 15, 8, kRed);
        },
        [](Icon& i) {  // start page
            i.Line(1, 8, 8, 1, kGold), i.Line(8, 1, 15, 8, kGold), i.Ring(3, 8, 14, 15, kWhite),
                i.Box(7, 10, 10, 15, kGold);
        },
        [](Icon& i) {  // news
            i.Ring(2, 1, 14, 15, kWhite);
            for (int y : {4, 7, 10}) i.Line(4, y, 11, y, kCyan);
            i.Line(4, 12, 8, 12, kCyan);
        },
        [](Icon& i) {  // background information
            i.Ring(2, 1, 14, 15, kWhite), i.Box(7, 3, 9, 5, kGold), i.Box(7, 6, 9, 13, kGold);
        },
        [](Icon& i) {  // refresh
            i.Line(3, 5, 6, 2, kGreen), i.Line(6, 2, 11, 2, kGreen), i.Line(11, 2, 13, 5, kGreen);
            i.Line(13, 5, 13, 8, kGreen), i.Line(10, 6, 13, 9, kGreen), i.Line(13, 9, 15, 6, kGreen);
            i.Line(12, 11, 9, 14, kGreen), i.Line(9, 14, 4, 14, kGreen), i.Line(4, 14, 2, 11, kGreen);
            i.Line(2, 11, 2, 8, kGreen), i.Line(5, 10, 2, 7, kGreen), i.Line(2, 7, 0, 10, kGreen);
        },
        [](Icon& i) {  // zoom in
            i.Circle(6, 6, 4.6, kWhite), i.Line(9, 9, 14, 14, kGold), i.Line(10, 9, 15, 14, kGold);
            i.Line(4, 6, 8, 6, kGold), i.Line(6, 4, 6, 8, kGold);
        },
        [](Icon& i) {  // zoom out
            i.Circle(6, 6, 4.6, kWhite), i.Line(9, 9, 14, 14, kGold), i.Line(10, 9, 15, 14, kGold);
            i.Line(4, 6, 8, 6, kGold);
        },
        [](Icon& i) {  // display style
            i.Ring(1, 2, 15, 14, kWhite), i.Line(1, 6, 14, 6, kWhite), i.Line(6, 2, 6, 13, kWhite);
            i.Box(7, 7, 14, 13, kCyan);
        },
        [](Icon& i) {  // page cycling
            i.Ring(1, 3, 11, 13, kWhite), i.Ring(5, 1, 15, 11, kCyan);
        },
        [](Icon& i) {  // drawing tools
            i.Line(2, 13, 13, 2, kGold), i.Line(3, 13, 14, 2, kGold), i.Line(1, 14, 3, 14, kWhite);
            i.Line(12, 1, 14, 3, kWhite);
        },
        [](Icon& i) {  // alarms
            i.Line(8, 1, 8, 2, kGold), i.Ring(5, 3, 11, 11, kGold), i.Line(3, 11, 12, 11, kGold);
            i.Line(4, 12, 12, 12, kGold), i.Box(7, 13, 10, 15, kWhite);
        },
        [](Icon& i) {  // online support
            i.Line(3, 4, 5, 2, kCyan), i.Line(5, 2, 10, 2, kCyan), i.Line(10, 2, 12, 4, kCyan);
            i.Box(2, 6, 5, 11, kCyan), i.Box(11, 6, 14, 11, kCyan), i.Line(12, 11, 9, 14, kWhite);
        },
        [](Icon& i) {  // trading
            i.Ring(1, 1, 15, 15, kGold), i.Line(4, 4, 8, 8, kGold), i.Line(11, 4, 7, 8, kGold);
            i.Line(8, 8, 8, 12, kGold), i.Line(5, 9, 11, 9, kGold);
        },
        [](Icon& i) {  // option filter
            i.Line(1, 2, 14, 2, kWhite), i.Line(1, 2, 6, 8, kWhite), i.Line(14, 2, 9, 8, kWhite);
            i.Line(6, 8, 6, 14, kOrange), i.Line(9, 8, 9, 12, kOrange);
        },
        [](Icon& i) {  // quote board
            i.Ring(1, 1, 15, 15, kWhite);
            for (int y : {5, 9}) i.Line(1, y, 14, y, kWhite);
            i.Box(3, 3, 7, 4, kRed), i.Box(9, 7, 13, 8, kGreen), i.Box(3, 11, 7, 12, kRed);
        },
        [](Icon& i) {  // trend (the period button): the day's line over its previous close
            i.Line(1, 14, 14, 14, kWhite), i.Line(1, 1, 1, 14, kWhite);
            for (int x = 2; x < 15; x += 2) i.Px(x, 8, kGold);
            i.Line(2, 9, 5, 5, kCyan), i.Line(5, 5, 8, 10, kCyan), i.Line(8, 10, 11, 4, kCyan),
                i.Line(11, 4, 14, 6, kCyan);
        },
        [](Icon& i) {  // tick chart: a flash
            i.Line(10, 0, 4, 8, kGold), i.Line(4, 8, 11, 8, kGold), i.Line(11, 8, 5, 15, kGold);
            i.Line(9, 0, 3, 8, kGold);
        },
    };
    for (const char* label : {"D", "W", "M", "Q", "ND", "1", "3", "5", "15", "30", "60", "NM", "120", "240"})
        draw.push_back([label](Icon& i) { PeriodIcon(i, label); });
    std::vector<Image> icons;
    for (auto& d : draw) {
        Icon i;
        d(i);
        icons.push_back(i.Done());
    }
    return icons;
}

Image ToolbarStrip() {
    std::vector<Image> icons = ToolbarIcons();
    Image strip(int(icons.size()) * 16, 16, kMask);
    for (size_t n = 0; n < icons.size(); ++n) strip.Paste(icons[n], int(n) * 16, 0);
    return strip;
}

// ---- the drawing tool box's strip: one 16 by 16 picture per tool kind (kind k at k - 1) on the mask colour ----

// The tool box has the system's pale button face, so its pictures are dark strokes without an outline.
constexpr Rgb kInk{24, 40, 96}, kInkRed{204, 36, 32}, kInkBlue{24, 104, 214}, kInkGold{196, 128, 0},
    kInkGreen{0, 136, 64};

// A shaft from (x0, y0) to the head at (x1, y1), the head's two barbs pointing back along the shaft.
void Arrow(Icon& i, int x0, int y0, int x1, int y1, Rgb c) {
    const int sx = x1 > x0 ? -1 : x1 < x0 ? 1 : 0, sy = y1 > y0 ? -1 : y1 < y0 ? 1 : 0;
    i.Line(x0, y0, x1, y1, c);
    if (sx == 0 || sy == 0) {
        const int px = sy != 0 ? 4 : 0, py = sx != 0 ? 4 : 0;
        i.Line(x1, y1, x1 + 4 * sx + px, y1 + 4 * sy + py, c);
        i.Line(x1, y1, x1 + 4 * sx - px, y1 + 4 * sy - py, c);
    } else {
        i.Line(x1, y1, x1 + 5 * sx, y1, c);
        i.Line(x1, y1, x1, y1 + 5 * sy, c);
    }
}

std::vector<Image> LineToolIcons() {
    std::vector<std::function<void(Icon&)>> draw = {
        [](Icon& i) {  // 1 两点直线: a line across, its two anchors marked
            i.Line(0, 13, 15, 2, kInk), i.Box(4, 9, 7, 12, kInkRed), i.Box(9, 5, 12, 8, kInkRed);
        },
        [](Icon& i) {  // 2 两点线段: a segment between two anchors
            i.Line(3, 12, 12, 3, kInk), i.Box(1, 11, 5, 15, kInkRed), i.Box(11, 1, 15, 5, kInkRed);
        },
        [](Icon& i) {  // 3 平行线
            i.Line(0, 9, 9, 0, kInk), i.Line(6, 15, 15, 6, kInk), i.Line(0, 10, 9, 1, kInk), i.Line(6, 14, 14, 6, kInk);
        },
        [](Icon& i) {  // 4 正弦线
            for (int x = 0; x < 16; ++x) {
                const int y = int(std::lround(7.5 - 5.5 * std::sin(x * M_PI / 7.5)));
                i.Px(x, y, kInkBlue), i.Px(x, y + 1, kInkBlue);
            }
        },
        [](Icon& i) {  // 5 黄金分割线: levels at 0, 0.382, 0.5, 0.618 and 1
            i.Line(1, 0, 1, 15, kInk);
            for (int y : {1, 6, 8, 10, 14}) i.Line(3, y, 15, y, kInkGold);
        },
        [](Icon& i) {  // 6 百分比线: even levels
            i.Line(1, 0, 1, 15, kInk);
            for (int y : {1, 5, 9, 13}) i.Line(3, y, 15, y, kInkBlue);
        },
        [](Icon& i) {  // 7 圆弧: the upper half of a circle on its chord
            i.Circle(8, 12, 6.5, kInkBlue), i.Box(0, 13, 16, 16, kMask), i.Line(1, 12, 14, 12, kInk);
        },
        [](Icon& i) {  // 8 矩形
            i.Ring(1, 3, 15, 13, kInk), i.Ring(2, 4, 14, 12, kInk);
        },
        [](Icon& i) {  // 9 甘氏线: a fan of five rays
            for (auto [x, y] : {std::pair{15, 1}, {15, 6}, {15, 10}, {10, 1}, {5, 1}}) i.Line(1, 14, x, y, kInkGreen);
        },
        [](Icon& i) {  // 10 费波拉契周期: verticals at 1, 2, 3, 5, 8 … bars
            for (int x : {1, 3, 5, 8, 13}) i.Line(x, 1, x, 14, kInkBlue);
        },
        [](Icon& i) {  // 11 周期线: even verticals
            for (int x : {1, 5, 9, 13}) i.Line(x, 1, x, 14, kInk);
        },
        [](Icon& i) {  // 12 速阻线: three rays of a third, two thirds and the whole rise
            for (int y : {1, 6, 10}) i.Line(1, 14, 15, y, kInkRed);
            i.Line(1, 15, 15, 15, kInk);
        },
        [](Icon& i) {  // 13 线形回归带: the regression line in a band
            i.Line(0, 12, 15, 4, kInkRed), i.Line(0, 8, 15, 0, kInk), i.Line(0, 15, 15, 8, kInk);
        },
        [](Icon& i) {  // 14 回归通道: a channel with a dotted middle
            i.Line(0, 7, 15, 0, kInk), i.Line(0, 15, 15, 8, kInk);
            for (int x = 0; x < 16; x += 3) i.Px(x, 11 - x / 2, kInkRed), i.Px(x + 1, 11 - (x + 1) / 2, kInkRed);
        },
        [](Icon& i) {  // 15 文字: an A
            i.Line(2, 14, 7, 1, kInk), i.Line(3, 14, 8, 1, kInk), i.Line(8, 1, 13, 14, kInk),
                i.Line(9, 1, 14, 14, kInk);
            i.Line(5, 9, 11, 9, kInk), i.Line(1, 14, 4, 14, kInk), i.Line(12, 14, 15, 14, kInk);
        },
        [](Icon& i) { Arrow(i, 7, 15, 7, 1, kInkRed), Arrow(i, 8, 15, 8, 1, kInkRed); },      // 16 上箭头
        [](Icon& i) { Arrow(i, 7, 0, 7, 14, kInkGreen), Arrow(i, 8, 0, 8, 14, kInkGreen); },  // 17 下箭头
        [](Icon& i) {  // 18 删除画线: a line struck out
            i.Line(0, 13, 15, 2, kInk), i.Line(4, 4, 11, 11, kInkRed), i.Line(5, 4, 12, 11, kInkRed);
            i.Line(11, 4, 4, 11, kInkRed), i.Line(12, 4, 5, 11, kInkRed);
        },
        [](Icon& i) {  // 19 全部删除: a bin
            i.Line(1, 2, 14, 2, kInk), i.Line(6, 0, 9, 0, kInk), i.Ring(3, 4, 13, 16, kInk);
            for (int x : {6, 8, 10}) i.Line(x, 6, x, 13, kInkRed);
        },
        [](Icon& i) { Arrow(i, 1, 1, 14, 14, kInkGreen); },  // 20 右下箭头
        [](Icon& i) { Arrow(i, 14, 1, 1, 14, kInkGreen); },  // 21 左下箭头
        [](Icon& i) { Arrow(i, 1, 14, 14, 1, kInkRed); },    // 22 右上箭头
        [](Icon& i) { Arrow(i, 14, 14, 1, 1, kInkRed); },    // 23 左上箭头
        [](Icon& i) {                                        // 24 水平线
            i.Line(0, 7, 15, 7, kInk), i.Line(0, 8, 15, 8, kInk), i.Box(6, 6, 10, 10, kInkRed);
        },
        [](Icon& i) {  // 25 垂直线
            i.Line(7, 0, 7, 15, kInk), i.Line(8, 0, 8, 15, kInk), i.Box(6, 6, 10, 10, kInkRed);
        },
        [](Icon& i) {  // 26 上45度
            i.Line(1, 14, 14, 1, kInkRed), i.Line(2, 14, 14, 2, kInkRed), i.Line(0, 15, 15, 15, kInk);
        },
        [](Icon& i) {  // 27 下45度
            i.Line(1, 1, 14, 14, kInkGreen), i.Line(2, 1, 14, 13, kInkGreen), i.Line(0, 15, 15, 15, kInk);
        },
        [](Icon& i) {  // 28 螺历: a calendar leaf
            i.Ring(1, 2, 15, 15, kInk), i.Box(1, 2, 15, 5, kInkRed), i.Line(4, 0, 4, 3, kInk),
                i.Line(11, 0, 11, 3, kInk);
            for (int y : {7, 10, 13})
                for (int x : {4, 7, 10}) i.Box(x, y - 1, x + 2, y + 1, kInkBlue);
        },
        [](Icon& i) {  // 29 复杂百分比: levels, each with its mark
            i.Line(1, 0, 1, 15, kInk);
            for (int y : {1, 4, 8, 11, 14}) i.Line(6, y, 15, y, kInkGold), i.Box(3, y - 1, 5, y + 1, kInkRed);
        },
    };
    std::vector<Image> icons;
    for (auto& d : draw) {
        Icon i;
        d(i);
        icons.push_back(i.strokes);
    }
    return icons;
}

Image LineToolStrip() {
    std::vector<Image> icons = LineToolIcons();
    Image strip(int(icons.size()) * 16, 16, kMask);
    for (size_t n = 0; n < icons.size(); ++n) strip.Paste(icons[n], int(n) * 16, 0);
    return strip;
}

// ---- the status bar's two ends ----

// The ends carry no lamp or grip: the status panels draw what is live over this background.
Image StatusEnd(const Style& s, bool left) {
    Image img(left ? 120 : 160, s.statusHeight);
    img.VGradient(0, 0, img.w, img.h, left ? s.statusTop : Mix(s.statusTop, s.barRightTop, 0.35), s.statusBottom);
    img.Fill(0, 0, img.w, 1, Mix(s.statusTop, Rgb{255, 255, 255}, 0.2));
    return img;
}

// ---- skin.ini ----

std::string SkinIni(const Style& s) {
    std::string out;
    auto line = [&](const std::string& l) { out += l + "\r\n"; };
    auto num = [&](const char* key, long v) { line(std::string(key) + "=" + std::to_string(v)); };
    auto col = [&](const char* key, Rgb c) { num(key, long(ColorRef(c))); };
    line("[GENERAL]");
    line(std::string("NAME=") + s.name);
    line("");
    line("[UI]");
    num("MenuBarMargin", s.menuBarMargin);
    num("ToolBarWidth", s.toolBarWidth);
    num("ToolBarHeight", s.toolBarHeight);
    num("ToolBarButtonWidth", 28);
    num("ToolBarButtonHeight", 22);
    num("ToolBarImageWidth", 16);
    num("ToolBarImageHeight", 16);
    num("PageBarWidth", 0);
    num("PageBarHeight", s.pageBarHeight);
    num("StatusBarHeight", s.statusHeight);
    line("");
    line("[Color]");
    col("MenuText", s.menuText);
    col("HighLightText", s.highlightText);
    col("CtrlBorder", s.ctrlBorder);
    col("HotBackground", s.hotBackground);
    col("CaptionText", s.captionText);
    col("TabSet", s.tabSet);
    col("TabSetLight", s.tabSetLight);
    col("TabSetCaption", s.tabSetCaption);
    col("TabSetCol", s.tabSetCol);
    col("TabSetHot", s.tabSetHot);
    col("TabSetHotLight", s.tabSetHotLight);
    col("TabSetHotCaption", s.tabSetHotCaption);
    col("MenuDark", s.menuDark);
    col("MenuLight", s.menuLight);
    col("ActiveSubWndBorder", s.activeSubWndBorder);
    col("SubWndBorder", s.subWndBorder);
    col("SubWndBorderInner", s.subWndBorderInner);
    col("ToolBarTop", s.toolBarTop);
    col("ToolBarBottom", s.toolBarBottom);
    col("ToolBarMask", kMask);
    col("PageBarTop", s.pageBarTop);
    col("PageBarBottom", s.pageBarBottom);
    col("PageBarSelectedTop", s.pageBarSelectedTop);
    col("PageBarSelectedBottom", s.pageBarSelectedBottom);
    col("PageBarNormalTop", s.pageBarNormalTop);
    col("PageBarNormalBottom", s.pageBarNormalBottom);
    col("PageBarText", s.pageBarText);
    col("PageBarHotText", s.pageBarHotText);
    col("StatusCol", s.statusCol);
    col("StatusText", s.statusText);
    col("StatusTextRed", s.statusTextRed);
    col("StatusTextGreen", s.statusTextGreen);
    col("StatusTextYellow", s.statusTextYellow);
    col("Splitter", s.splitter);
    col("WindowBorderOuter", s.windowBorderOuter);
    col("WindowBorderMiddle", s.windowBorderMiddle);
    col("WindowBorderInner", s.windowBorderInner);
    line("");
    line("[Font]");
    line("Name=宋体");
    // Font sizes are given as the character height (negative): for 宋体 that is the cell height the positive
    // form names, and it stays that size whichever installed face stands in for 宋体.
    num("Size", -12);
    line("");
    line("[CaptionFont]");
    line("Name=隶书");
    num("Size", -s.captionFontSize);
    num("Style", s.captionFontStyle);
    return out;
}

// ---- the three skins ----

// Deep sea blue: the default.
Style DeepSea() {
    Style s{};
    s.layout = 1, s.number = 1, s.name = "深海蓝";
    s.barHeight = 42, s.statusHeight = 22, s.menuBarMargin = 44, s.toolBarWidth = 0, s.toolBarHeight = 26;
    s.pageBarHeight = 0;
    s.barTop = {30, 66, 116}, s.barBottom = {9, 27, 56};
    s.barRightTop = {24, 78, 134}, s.barRightBottom = {7, 33, 68};
    s.barGloss = {86, 128, 184}, s.accent = {255, 196, 64};
    s.menuText = {226, 234, 246}, s.highlightText = {255, 204, 64}, s.ctrlBorder = {16, 58, 118};
    s.hotBackground = {214, 230, 250}, s.captionText = {255, 214, 110};
    s.tabSet = {20, 40, 72}, s.tabSetLight = {70, 104, 150}, s.tabSetCaption = {214, 224, 240};
    s.tabSetCol = {44, 74, 114}, s.tabSetHot = {214, 230, 250}, s.tabSetHotLight = {255, 255, 255};
    s.tabSetHotCaption = {16, 58, 118};
    s.menuDark = {13, 96, 136}, s.menuLight = {159, 192, 208};  // the popup stripe's default pair
    s.activeSubWndBorder = {255, 176, 40}, s.subWndBorder = {40, 66, 104}, s.subWndBorderInner = {12, 22, 40};
    s.toolBarTop = {46, 84, 136}, s.toolBarBottom = {18, 42, 80};
    s.pageBarTop = {34, 64, 108}, s.pageBarBottom = {16, 36, 68};
    s.pageBarSelectedTop = {248, 251, 255}, s.pageBarSelectedBottom = {200, 220, 246};
    s.pageBarNormalTop = {58, 96, 148}, s.pageBarNormalBottom = {28, 56, 98};
    s.pageBarText = {220, 230, 245}, s.pageBarHotText = {255, 204, 64};
    s.statusTop = {30, 60, 102}, s.statusBottom = {12, 28, 54};
    s.statusCol = {70, 102, 146}, s.statusText = {210, 222, 240}, s.statusTextRed = {255, 84, 72};
    s.statusTextGreen = {64, 222, 110}, s.statusTextYellow = {255, 212, 64};
    s.splitter = {22, 46, 84}, s.windowBorderOuter = {4, 14, 32}, s.windowBorderMiddle = {44, 80, 130};
    s.windowBorderInner = {14, 32, 62};
    s.captionFontSize = 16, s.captionFontStyle = 0;
    return s;
}

// Midnight blue: darker, with cyan accents.
Style Midnight() {
    Style s = DeepSea();
    s.number = 0, s.name = "午夜蓝";
    s.barTop = {24, 38, 66}, s.barBottom = {6, 12, 26};
    s.barRightTop = {20, 46, 82}, s.barRightBottom = {5, 14, 32};
    s.barGloss = {62, 88, 128}, s.accent = {92, 210, 255};
    s.highlightText = {92, 214, 255}, s.captionText = {150, 220, 255};
    s.ctrlBorder = {12, 40, 84}, s.hotBackground = {200, 222, 246};
    s.menuDark = {16, 42, 80}, s.menuLight = {150, 176, 212};
    s.activeSubWndBorder = {92, 210, 255};
    s.toolBarTop = {34, 54, 88}, s.toolBarBottom = {12, 24, 46};
    s.pageBarTop = {26, 42, 72}, s.pageBarBottom = {10, 20, 40};
    s.pageBarNormalTop = {44, 66, 104}, s.pageBarNormalBottom = {20, 36, 64};
    s.pageBarHotText = {92, 214, 255};
    s.statusTop = {22, 36, 62}, s.statusBottom = {6, 14, 30};
    s.splitter = {14, 28, 52};
    return s;
}

// Classic blue with the toolbar down the left: the fallback skin.
Style ClassicLeft() {
    Style s = DeepSea();
    s.layout = 0, s.number = 0, s.name = "经典蓝";
    s.barHeight = 36, s.menuBarMargin = 40, s.toolBarWidth = 32, s.toolBarHeight = 0, s.pageBarHeight = 26;
    s.barTop = {40, 84, 140}, s.barBottom = {16, 44, 88};
    s.barRightTop = {34, 94, 156}, s.barRightBottom = {14, 50, 98};
    s.barGloss = {110, 156, 210};
    s.captionFontSize = 14;
    return s;
}

bool WriteSkin(const fs::path& program, const Style& s) {
    fs::path folder = program / "skin" / std::to_string(s.layout) / std::to_string(s.number);
    fs::create_directories(folder);
    auto glyphMin = [](Image& img, int x, int y, Rgb c) { img.Fill(x + 1, y + 9, x + 10, y + 11, c); };
    auto glyphMax = [](Image& img, int x, int y, Rgb c) {
        img.Frame(x + 1, y + 1, x + 10, y + 11, c);
        img.Fill(x + 1, y + 1, x + 10, y + 3, c);
    };
    auto glyphRestore = [](Image& img, int x, int y, Rgb c) {
        img.Frame(x + 3, y, x + 11, y + 7, c);
        img.Fill(x + 0, y + 4, x + 8, y + 6, c);
        img.Frame(x + 0, y + 4, x + 8, y + 11, c);
    };
    auto glyphClose = [](Image& img, int x, int y, Rgb c) {
        for (int d = 0; d < 2; ++d) {
            img.Line(x + 1 + d, y + 1, x + 9 + d, y + 10, c);
            img.Line(x + 9 + d, y + 1, x + 1 + d, y + 10, c);
        }
    };
    bool ok = WriteBmp(folder / "lefttop.bmp", LeftTop(s)) && WriteBmp(folder / "righttop.bmp", RightTop(s)) &&
              WriteBmp(folder / "minnormal.bmp", WindowButton(s, glyphMin, false)) &&
              WriteBmp(folder / "maxnormal.bmp", WindowButton(s, glyphMax, false)) &&
              WriteBmp(folder / "restorenormal.bmp", WindowButton(s, glyphRestore, false)) &&
              WriteBmp(folder / "closenormal.bmp", WindowButton(s, glyphClose, true)) &&
              WriteBmp(folder / "toolbar.bmp", ToolbarStrip()) && WriteBmp(folder / "linetool.bmp", LineToolStrip()) &&
              WriteBmp(folder / "leftbottom.bmp", StatusEnd(s, true)) &&
              WriteBmp(folder / "rightbottom.bmp", StatusEnd(s, false));
    std::ofstream ini(folder / "skin.ini", std::ios::binary);
    ini << SkinIni(s);
    return ok && bool(ini);
}

}  // namespace

// The fill sound: two rising tones with a soft attack and decay, 16-bit mono PCM at 11025 Hz. Its name is the
// program's own GBK spelling of 成交.wav, the bytes the file functions look for on disk.
bool WriteDealSound(const fs::path& program) {
    constexpr uint32_t rate = 11025;
    std::vector<int16_t> samples;
    for (auto [frequency, seconds] : {std::pair{880.0, 0.12}, std::pair{1318.5, 0.22}}) {
        const int n = static_cast<int>(rate * seconds);
        for (int i = 0; i < n; ++i) {
            const double envelope = std::min(1.0, i / (rate * 0.01)) * std::exp(-3.0 * i / n);
            samples.push_back(static_cast<int16_t>(12000 * envelope * std::sin(2 * M_PI * frequency * i / rate)));
        }
    }
    auto u32 = [](std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string wav = "RIFF";
    u32(wav, 36 + bytes);
    wav += "WAVEfmt ";
    u32(wav, 16);
    u16(wav, 1);
    u16(wav, 1);
    u32(wav, rate);
    u32(wav, rate * 2);
    u16(wav, 2);
    u16(wav, 16);
    wav += "data";
    u32(wav, bytes);
    wav.append(reinterpret_cast<const char*>(samples.data()), bytes);
    std::error_code ec;
    fs::create_directories(program / "sound", ec);
    std::ofstream out(program / "sound" / std::string("\xB3\xC9\xBD\xBB.wav"), std::ios::binary | std::ios::trunc);
    out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
    return static_cast<bool>(out);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <program folder>\n");
        return 2;
    }
    fs::path program = argv[1];
    for (const Style& s : {DeepSea(), Midnight(), ClassicLeft()})
        if (!WriteSkin(program, s)) {
            std::fprintf(stderr, "skingen: cannot write skin %d\\%d below %s\n", s.layout, s.number, argv[1]);
            return 1;
        }
    if (!WriteDealSound(program)) {
        std::fprintf(stderr, "skingen: cannot write the fill sound below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
