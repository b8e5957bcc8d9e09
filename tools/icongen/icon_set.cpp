// The DRAWICON icons: simple shapes in trading colours, each on the transparent magenta ground.
#include "tools/icongen/icon_set.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Draws each icon as a function from a pixel position to a colour, then serialises the 16 x 16
// result as an uncompressed 24-bit BMP. ShapeOf picks the function for a number, StatementIconFile
// builds the headers and samples the function pixel by pixel, and WriteStatementIcons stores the
// results on disk. Shapes are centred on 7.5, midway between pixels 7 and 8, so they come out
// symmetrical on an even-sided grid. A shape returns kGround for the pixels it doesn't cover.
constexpr int kSide = 16;
constexpr uint32_t kGround = 0xFF00FF;  // 0xRRGGBB
constexpr uint32_t kRed = 0xE02020, kGreen = 0x10A040, kYellow = 0xF0C000, kBlue = 0x2060E0, kCyan = 0x10B0C0,
                   kOrange = 0xF08000, kWhite = 0xFFFFFF, kBlack = 0x202020;

// Whether pixel (x, y), y downward, belongs to the shape, and its colour.
using Shape = std::function<uint32_t(int x, int y)>;

// With r = 7 the border rows stay empty: in row 0 dy is -7.5, and 56.25 already exceeds 49. Row 1
// leaves 49 - 42.25 = 6.75 for dx * dx, which covers x 5 to 10.
uint32_t Disc(int x, int y, double r, uint32_t colour) {
    const double dx = x - 7.5, dy = y - 7.5;
    return dx * dx + dy * dy <= r * r ? colour : kGround;
}

// The head widens by one pixel on each side per row, from x 7 to 8 in row 1 to x 1 to 14 in row 7.
// The shaft then runs four pixels wide down to row 14.
uint32_t ArrowUp(int x, int y, uint32_t colour) {
    if (y >= 1 && y <= 7 && std::abs(x - 7.5) <= y - 0.5) return colour;  // head
    if (y > 7 && y <= 14 && x >= 6 && x <= 9) return colour;              // shaft
    return kGround;
}

Shape ShapeOf(int number) {
    switch (number) {
        case 1:
            return [](int x, int y) { return ArrowUp(x, y, kRed); };
        case 2:
            // Passing 15 - y mirrors the rows, so the tip lands in row 14 and the arrow points
            // down.
            return [](int x, int y) { return ArrowUp(x, 15 - y, kGreen); };
        case 3:  // a smiling face
            return [](int x, int y) {
                // Eyes and mouth are tested before the disc, because the first return wins and the
                // disc would cover them.
                if ((y == 5 || y == 6) && (x == 5 || x == 10)) return kBlack;
                if (y == 10 && x >= 5 && x <= 10) return kBlack;
                if (y == 9 && (x == 4 || x == 11)) return kBlack;
                return Disc(x, y, 7, kYellow);
            };
        case 4:  // a sad face
            return [](int x, int y) {
                if ((y == 5 || y == 6) && (x == 5 || x == 10)) return kBlack;
                if (y == 10 && x >= 5 && x <= 10) return kBlack;
                if (y == 11 && (x == 4 || x == 11)) return kBlack;
                return Disc(x, y, 7, kBlue);
            };
        case 5:
            return [](int x, int y) { return x >= 2 && x <= 13 && y >= 2 && y <= 13 ? kRed : kGround; };
        case 6:
            return [](int x, int y) { return x >= 2 && x <= 13 && y >= 2 && y <= 13 ? kGreen : kGround; };
        case 7:  // a rising triangle
            // Half the width grows by 0.6 a row: 0.6 in row 2 gives x 7 to 8, and 7.2 in row 13
            // gives x 1 to 14. The falling triangle uses 14 - y, the same shape mirrored.
            return
                [](int x, int y) { return y >= 2 && y <= 13 && std::abs(x - 7.5) <= (y - 1) * 0.6 ? kRed : kGround; };
        case 8:  // a falling triangle
            return [](int x, int y) {
                return y >= 2 && y <= 13 && std::abs(x - 7.5) <= (14 - y) * 0.6 ? kGreen : kGround;
            };
        case 9:  // a plus sign
            return [](int x, int y) {
                return (x >= 6 && x <= 9 && y >= 1 && y <= 14) || (y >= 6 && y <= 9 && x >= 1 && x <= 14) ? kYellow
                                                                                                          : kGround;
            };
        case 10:  // a diamond
            return [](int x, int y) { return std::abs(x - 7.5) + std::abs(y - 7.5) <= 7 ? kCyan : kGround; };
        case 11:  // a buy flag
            return [](int x, int y) {
                if (x == 3 && y >= 1 && y <= 14) return kBlack;
                return x >= 4 && x <= 13 && y >= 1 && y <= 7 ? kRed : kGround;
            };
        case 12:  // a sell flag
            return [](int x, int y) {
                if (x == 3 && y >= 1 && y <= 14) return kBlack;
                return x >= 4 && x <= 13 && y >= 1 && y <= 7 ? kGreen : kGround;
            };
        case 13:  // an exclamation mark
            return [](int x, int y) {
                if (x >= 7 && x <= 8 && ((y >= 3 && y <= 9) || (y >= 11 && y <= 12))) return kWhite;
                return Disc(x, y, 7, kOrange);
            };
        // Number 14 lands here, and so does a number outside 1 to 14.
        default:  // a question mark
            return [](int x, int y) {
                if ((y == 3 && x >= 6 && x <= 9) || (x == 10 && y >= 4 && y <= 6) || (y == 7 && x >= 8 && x <= 9) ||
                    (x == 8 && y == 8) || (x == 8 && y >= 11 && y <= 12))
                    return kWhite;
                return Disc(x, y, 7, kBlue);
            };
    }
}

// Low byte first, the byte order BMP headers use, whatever the host's own order is.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::string StatementIconFile(int number) {
    const Shape shape = ShapeOf(number);
    // BMP rows are padded to a multiple of 4 bytes. 16 * 3 = 48 needs no padding, but another
    // kSide might.
    const uint32_t rowBytes = kSide * 3;  // already a multiple of 4
    const uint32_t pixels = rowBytes * kSide;
    std::string out = "BM";
    // The headers take 14 + 40 = 54 bytes and the pixels 48 * 16 = 768, so the file size is 822.
    // The same 54 is written again below as the offset of the pixels.
    Put32(out, 54 + pixels);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, kSide);
    Put32(out, kSide);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, pixels);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int row = kSide - 1; row >= 0; --row) {  // bottom-up
        for (int x = 0; x < kSide; ++x) {
            const uint32_t c = shape(x, row);
            // BMP stores blue, green, red, so the low byte of 0xRRGGBB goes first: kRed becomes 20
            // 20 E0.
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>((c >> 8) & 0xFF);
            out += static_cast<char>((c >> 16) & 0xFF);
        }
    }
    return out;
}

bool WriteStatementIcons(const std::string& folder) {
    for (int n = 1; n <= 14; ++n) {
        const std::string bytes = StatementIconFile(n);
        const std::string path = folder + "/Icon" + std::to_string(n) + ".bmp";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // fclose comes first in the test so the file is closed even after a short write, and its
        // result catches errors that show up when buffered bytes are flushed.
        if (std::fclose(f) != 0 || !written) return false;
    }
    return true;
}
