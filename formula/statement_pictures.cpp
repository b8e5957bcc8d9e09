// Pictures of drawing statements.
#include "formula/statement_pictures.h"

#include <cstdio>
#include <cstring>

#include "win32/wingdi.h"

namespace {

// Letters are folded by hand for ASCII only, so the test does not depend on the locale.
bool EndsWithBmp(const char* name, size_t length) {
    if (length < 4) return false;
    const char* tail = name + length - 4;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return tail[0] == '.' && lower(tail[1]) == 'b' && lower(tail[2]) == 'm' && lower(tail[3]) == 'p';
}

}  // namespace

bool StatementPicturePath(const char* name, char* out, size_t size) {
    if (!name || !*name || !out || size == 0) return false;
    if (std::strpbrk(name, "\\/:") || std::strstr(name, "..")) return false;
    const size_t length = std::strlen(name);
    const bool hasEnding = EndsWithBmp(name, length);
    // "trend" gives "..\cfg\Bmp\trend.bmp", while "Trend.BMP" keeps its own ending.
    const int n = std::snprintf(out, size, hasEnding ? "..\\cfg\\Bmp\\%s" : "..\\cfg\\Bmp\\%s.bmp", name);
    // snprintf returns the length the full path needs, so a result of size or more means out holds
    // a cut path.
    return n > 0 && static_cast<size_t>(n) < size;
}

// The caller owns the bitmap and releases it with DeleteObject.
HBITMAP LoadStatementPicture(const char* path) {
    return static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}
