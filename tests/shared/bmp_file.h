// A 24-bit bottom-up BMP file of one colour, as the tests that load pictures write it.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace testbmp {

inline std::string SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16, a width of
    // 40 needs 120 and takes 120.
    const int row = (width * 3 + 3) & ~3;
    std::string file(54 + static_cast<size_t>(row) * height, '\0');
    // The offsets are not all aligned, hence memcpy. It writes the machine's byte order, which
    // must be little-endian as the format is.
    auto put32 = [&](size_t at, uint32_t v) { memcpy(&file[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { memcpy(&file[at], &v, 2); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    // The pixels follow the 14-byte file header and the 40-byte info header. Fields not written
    // stay 0, among them the compression, which means uncompressed.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A positive height marks the rows as stored bottom up.
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<uint32_t>(row * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t at = 54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
            // Pixels are stored blue, green, red; the padding after each row stays 0.
            file[at] = static_cast<char>(b);
            file[at + 1] = static_cast<char>(g);
            file[at + 2] = static_cast<char>(r);
        }
    return file;
}

// The colour as a COLORREF (0x00BBGGRR).
inline void WriteSolidBmp(const std::filesystem::path& path, int width, int height, uint32_t colour) {
    // Red is the lowest byte: 0xFF8000 gives r 0, g 0x80 and b 0xFF.
    std::string bytes = SolidBmp(width, height, static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                 static_cast<uint8_t>(colour >> 16));
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testbmp
