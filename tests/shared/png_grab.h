// Screen grabs of the on-screen suites: a form's area read back from the display, compared with what a control's
// window holds, and saved as 8-bit RGB PNG files when VX_GRAB_DIR names a folder, to be looked at; such files read
// back as stored reference pictures.
#pragma once

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/control.h"
#include "vcl/wincontrol.h"
#include "vcl/screen_grab.h"
#include "win32/wintypes.h"
#include "win32/winuser.h"

namespace packgrab {

inline void SavePng(const std::string& name, const std::vector<COLORREF>& pixels, int w, int h) {
    const char* dir = getenv("VX_GRAB_DIR");
    if (!dir || !*dir) return;
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            COLORREF c = pixels[static_cast<size_t>(y) * w + x];
            raw.insert(raw.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    FILE* f = fopen((std::string(dir) + "/" + name + ".png").c_str(), "wb");
    if (!f) return;
    auto be32 = [](uint32_t v) {
        return std::vector<unsigned char>{static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    };
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        auto len = be32(static_cast<uint32_t>(data.size()));
        fwrite(len.data(), 1, 4, f);
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        fwrite(body.data(), 1, body.size(), f);
        auto crc = be32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
        fwrite(crc.data(), 1, 4, f);
    };
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    fwrite(signature, 1, 8, f);
    std::vector<unsigned char> header = be32(static_cast<uint32_t>(w));
    auto hv = be32(static_cast<uint32_t>(h));
    header.insert(header.end(), hv.begin(), hv.end());
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    fclose(f);
}

// Decodes the 8-bit RGB pictures the PNG writer makes (one IDAT, filter 0 on every row).
inline bool ReadPng(const std::string& path, std::vector<COLORREF>* pixels, int* w, int* h) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto be32 = [&](size_t at) {
        return static_cast<uint32_t>(
            static_cast<unsigned char>(file[at]) << 24 | static_cast<unsigned char>(file[at + 1]) << 16 |
            static_cast<unsigned char>(file[at + 2]) << 8 | static_cast<unsigned char>(file[at + 3]));
    };
    if (file.size() < 33) return false;
    *w = static_cast<int>(be32(16));
    *h = static_cast<int>(be32(20));
    std::string packed;
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t length = be32(at);
        if (at + 12 + length > file.size()) return false;
        if (file.compare(at + 4, 4, "IDAT") == 0) packed += file.substr(at + 8, length);
        at += 12 + length;
    }
    std::vector<unsigned char> raw(static_cast<size_t>(*h) * (1 + *w * 3));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
        size != raw.size())
        return false;
    pixels->clear();
    for (int y = 0; y < *h; ++y) {
        const unsigned char* row = raw.data() + static_cast<size_t>(y) * (1 + *w * 3);
        if (row[0] != 0) return false;
        for (int x = 0; x < *w; ++x) pixels->push_back(RGB(row[1 + x * 3], row[2 + x * 3], row[3 + x * 3]));
    }
    return true;
}

// The display's pixels under a form of width x height, read back whole; a control's pixels are found by its
// place on the form.
struct ScreenShot {
    RECT wr{};
    int width, height;
    std::vector<COLORREF> shot;
    ScreenShot(HWND form, int w, int h) : width(w), height(h) { GetWindowRect(form, &wr); }
    bool Grab() { return VclGrabScreen(wr.left, wr.top, width, height, shot); }
    COLORREF At(TControl* c, int x, int y) const { return shot[static_cast<size_t>(c->Top + y) * width + c->Left + x]; }
    // The colour at (x, y) of a window anywhere inside the grabbed one.
    COLORREF AtWindow(HWND window, int x, int y) const {
        RECT r;
        GetWindowRect(window, &r);
        return shot[size_t(r.top - wr.top + y) * size_t(width) + size_t(r.left - wr.left + x)] & 0xFFFFFF;
    }
    void Save(const char* name) const { SavePng(name, shot, width, height); }
    // The screen has caught up with what the control's window holds.
    bool Shows(TWinControl* c) {
        auto own = vxtest::GrabWindow(c->Handle);
        if (!own.Valid() || !Grab()) return false;
        for (int y = 0; y < own.height; ++y)
            for (int x = 0; x < own.width; ++x)
                if (At(c, x, y) != own.At(x, y)) return false;
        return true;
    }
    // The screen has caught up with what a window anywhere inside the grabbed one holds.
    bool ShowsWindow(HWND window) {
        auto own = vxtest::GrabWindow(window);
        if (!own.Valid() || !Grab()) return false;
        for (int y = 0; y < own.height; ++y)
            for (int x = 0; x < own.width; ++x)
                if (AtWindow(window, x, y) != (own.At(x, y) & 0xFFFFFF)) return false;
        return true;
    }
    std::vector<COLORREF> Row(TControl* c, int y, int from, int to) const {
        std::vector<COLORREF> row;
        for (int x = from; x < to; ++x) row.push_back(At(c, x, y));
        return row;
    }
};

}  // namespace packgrab
