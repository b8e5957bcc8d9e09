// MultiByteToWideChar and WideCharToMultiByte for the code pages the system names: the ANSI page (936, GBK),
// UTF-8 and Western 1252. The whole text is converted first, so a failure or a short buffer writes nothing.
#include <iconv.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "win32/layer.h"
#include "win32/stringapiset.h"

namespace {

enum class Page { Gbk, Utf8, Western };

std::optional<Page> PageOf(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        case 1:  // CP_OEMCP
        case 3:  // CP_THREAD_ACP
        case 936:
            return Page::Gbk;
        case CP_UTF8:
            return Page::Utf8;
        case 1252:
            return Page::Western;
        default:
            return std::nullopt;
    }
}

// 1252's row 0x80..0x9F; the five unassigned bytes map to the C1 controls of the same value, as Windows maps them.
constexpr char16_t kWesternHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One converter for one call; iconv keeps no state between the characters fed to it here.
class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts one whole character; false when the target lacks it or the input is not one.
    bool One(const void* in, size_t inSize, std::string& out) {
        if (!ok()) return false;
        char buffer[16];
        char* src = const_cast<char*>(static_cast<const char*>(in));
        char* dst = buffer;
        size_t inLeft = inSize, outLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
        out.assign(buffer, dst);
        return true;
    }

  private:
    iconv_t cd_;
};

// Narrow text to UTF-16; false at the first invalid sequence when strict.
bool DecodeGbk(const unsigned char* s, size_t n, bool strict, std::u16string& out) {
    Iconv cd("UTF-16LE", "GBK");
    std::string units;
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        if (c == 0x80) {  // the euro sign of code page 936
            out += u'\x20AC';
            ++i;
            continue;
        }
        bool pair = c <= 0xFE && i + 1 < n && s[i + 1] >= 0x40 && s[i + 1] != 0x7F && s[i + 1] <= 0xFE;
        if (pair && cd.One(s + i, 2, units) && units.size() >= 2) {
            for (size_t k = 0; k + 1 < units.size(); k += 2)
                out += static_cast<char16_t>(static_cast<unsigned char>(units[k]) |
                                             (static_cast<unsigned char>(units[k + 1]) << 8));
            i += 2;
            continue;
        }
        if (strict) return false;
        out += u'?';
        i += pair ? 2 : 1;
    }
    return true;
}

bool DecodeUtf8(const unsigned char* s, size_t n, bool strict, std::u16string& out) {
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        char32_t cp = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        size_t k = 1;
        for (; length && k < length && i + k < n; ++k) {
            unsigned char t = s[i + k];
            // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
            unsigned char lo = 0x80, hi = 0xBF;
            if (k == 1 && c == 0xE0) lo = 0xA0;
            if (k == 1 && c == 0xED) hi = 0x9F;
            if (k == 1 && c == 0xF0) lo = 0x90;
            if (k == 1 && c == 0xF4) hi = 0x8F;
            if (t < lo || t > hi) break;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (length && k == length) {
            AppendUtf16(out, cp);
            i += length;
            continue;
        }
        if (strict) return false;
        AppendUtf16(out, kReplacement);
        i += k;  // the bad lead with the trail bytes that fitted it
    }
    return true;
}

void DecodeWestern(const unsigned char* s, size_t n, std::u16string& out) {
    for (size_t i = 0; i < n; ++i)
        out += s[i] >= 0x80 && s[i] < 0xA0 ? kWesternHigh[s[i] - 0x80] : static_cast<char16_t>(s[i]);
}

// GBK's bytes of each BMP character, looked up in iconv once per character and process: a page of F10 text holds
// hundreds of thousands of characters, and iconv one character at a time cost close to a microsecond each.
// 0: not looked up yet; 1: GBK lacks it; else lead byte << 8 | trail byte (GBK's pairs are all 0x8140 or more).
std::atomic<uint16_t> gGbkOfBmp[0x10000];

bool GbkOf(char32_t c, std::unique_ptr<Iconv>& cd, std::string& bytes, std::string& out) {
    if (c < 0x10000) {
        uint16_t known = gGbkOfBmp[c].load(std::memory_order_relaxed);
        if (known == 0) {
            if (!cd) cd = std::make_unique<Iconv>("GBK", "UTF-32LE");
            uint32_t unit = static_cast<uint32_t>(c);
            known = cd->One(&unit, 4, bytes) && bytes.size() == 2
                        ? static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                                static_cast<unsigned char>(bytes[1]))
                        : 1;
            gGbkOfBmp[c].store(known, std::memory_order_relaxed);
        }
        if (known == 1) return false;
        out += static_cast<char>(known >> 8);
        out += static_cast<char>(known & 0xFF);
        return true;
    }
    if (!cd) cd = std::make_unique<Iconv>("GBK", "UTF-32LE");
    uint32_t unit = static_cast<uint32_t>(c);
    if (!cd->One(&unit, 4, bytes)) return false;
    out += bytes;
    return true;
}

// UTF-16 to narrow text. A lone surrogate is invalid everywhere; a character the page lacks takes the default
// character (GBK, 1252). False when strict and something was invalid.
bool Encode(Page page, const char16_t* w, size_t n, bool strict, char defaultChar, bool& usedDefault,
            std::string& out) {
    std::unique_ptr<Iconv> cd;  // made on the first character not yet looked up
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
        char32_t c = w[i];
        bool invalid = false;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            invalid = true;
        }
        if (page == Page::Utf8) {
            if (invalid && strict) return false;
            AppendUtf8(out, invalid ? kReplacement : c);
            continue;
        }
        if (c < 0x80 && !invalid) {
            out += static_cast<char>(c);
            continue;
        }
        if (!invalid && page == Page::Western) {
            if (c >= 0xA0 && c <= 0xFF) {
                out += static_cast<char>(c);
                continue;
            }
            bool found = false;
            for (int k = 0; k < 32 && !found; ++k)
                if (kWesternHigh[k] == c) {
                    out += static_cast<char>(0x80 + k);
                    found = true;
                }
            if (found) continue;
        }
        if (!invalid && page == Page::Gbk) {
            if (c == 0x20AC) {
                out += '\x80';
                continue;
            }
            if (GbkOf(c, cd, bytes, out)) continue;
        }
        usedDefault = true;
        out += defaultChar;
    }
    return true;
}

bool BadArguments(const void* in, int length, const void* out, int capacity) {
    return !in || length == 0 || length < -1 || capacity < 0 || (capacity > 0 && !out) || (capacity > 0 && in == out);
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int capacity) {
    auto page = PageOf(codePage);
    if (!page || BadArguments(text, length, wide, capacity)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t bytes = length == -1 ? strlen(text) + 1 : static_cast<size_t>(length);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const bool strict = flags & MB_ERR_INVALID_CHARS;
    std::u16string units;
    units.reserve(bytes);
    bool ok = true;
    if (*page == Page::Gbk)
        ok = DecodeGbk(s, bytes, strict, units);
    else if (*page == Page::Utf8)
        ok = DecodeUtf8(s, bytes, strict, units);
    else
        DecodeWestern(s, bytes, units);
    if (!ok) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (capacity == 0) return static_cast<int>(units.size());
    if (units.size() > static_cast<size_t>(capacity)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(wide, units.data(), units.size() * sizeof(char16_t));
    return static_cast<int>(units.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int length, LPSTR text, int capacity,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    auto page = PageOf(codePage);
    // UTF-8 has every character, so it takes no default character.
    if (!page || BadArguments(wide, length, text, capacity) ||
        (*page == Page::Utf8 && (defaultChar || usedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t units = 0;
    if (length == -1)
        while (wide[units++] != 0) {
        }
    else
        units = static_cast<size_t>(length);
    bool usedDefault = false;
    std::string out;
    out.reserve(units * 2);
    if (!Encode(*page, wide, units, (flags & WC_ERR_INVALID_CHARS) && *page == Page::Utf8,
                defaultChar ? *defaultChar : '?', usedDefault, out)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (capacity > 0 && out.size() > static_cast<size_t>(capacity)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
    if (capacity == 0) return static_cast<int>(out.size());
    memcpy(text, out.data(), out.size());
    return static_cast<int>(out.size());
}
