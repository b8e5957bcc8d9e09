// The SysUtils helpers.
#include "vcl/sysutils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vcl/vcl_paths.h"

namespace {

// A drive colon does not count here, so ExtractFileDir, which asks this before dropping the last
// delimiter, keeps the colon of "C:a.txt" and returns "C:".
bool IsSep(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

AnsiString IntToStr(int64_t value) {
    return AnsiString(std::to_string(value));
}

// The value is printed as its unsigned 64-bit pattern, so a negative one fills 16 digits: -1 gives
// "FFFFFFFFFFFFFFFF" whatever digits says. digits is a minimum width, padded with zeros and held
// to 0..16, which keeps the text well inside buf; a longer number is not cut.
AnsiString IntToHex(int64_t value, int digits) {
    char buf[32];
    snprintf(buf, sizeof buf, "%0*llX", digits < 0 ? 0 : (digits > 16 ? 16 : digits),
             static_cast<unsigned long long>(value));
    return AnsiString(buf);
}

// Parses by hand in 64 bits so that the range can be tested before narrowing. value is written
// only on success. Trailing blanks fail, as does a sign or prefix with no digit after it.
bool TryStrToInt(const AnsiString& s, int& value) {
    const std::string& t = s.Str();
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size()) return false;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        // The bound is tested after each digit, so v cannot overflow however long the text is.
        // Decimal lets 2147483648 through because "-2147483648" is valid; the sign is applied
        // later and the final range check turns down the positive form.
        if (v > (base == 16 ? 0xFFFFFFFFLL : 2147483648LL)) return false;
    }
    if (base == 16 && !negative) {
        value = static_cast<int>(static_cast<uint32_t>(v));  // "$FFFFFFFF" is -1, as the VCL reads it
        return true;
    }
    // Signed hexadecimal comes here too, so "-$10" gives -16, while "-$FFFFFFFF" lies below the
    // int range and fails.
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const AnsiString& s) {
    return StrToIntDef(s, 0);
}

int StrToIntDef(const AnsiString& s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

// Trims blanks at both ends, unlike TryStrToInt, and leaves value untouched on failure.
bool TryStrToFloat(const AnsiString& s, double& value) {
    std::string t = s.Trim().Str();
    if (t.empty()) return false;
    // strtod also takes "inf", "nan" and hexadecimal floats; this character filter keeps them out.
    // The order of the characters is left to strtod, which must consume the whole text: "1-2"
    // passes the filter but stops at the '-' and fails.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    // strtod reports a range error through errno and does not clear it on success, so an old
    // ERANGE would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    double v = strtod(t.c_str(), &end);
    if (!end || *end != '\0' || errno == ERANGE) return false;
    value = v;
    return true;
}

double StrToFloat(const AnsiString& s) {
    return StrToFloatDef(s, 0.0);
}

double StrToFloatDef(const AnsiString& s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

AnsiString FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buf[64];
    snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    // The C library writes a signed exponent of at least two digits. This drops the plus and the
    // leading zeros but keeps the last digit: "1E+20" becomes "1E20" and "1E-07" becomes "1E-7".
    auto e = s.find('E');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        bool neg = !exp.empty() && exp[0] == '-';
        size_t k = (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) ? 1 : 0;
        while (k + 1 < exp.size() && exp[k] == '0') ++k;
        s = mant + "E" + (neg ? "-" : "") + exp.substr(k);
    }
    // Negative zero prints as "-0"; the sign is dropped here.
    if (s == "-0") s = "0";
    return AnsiString(s);
}

namespace {

// The value's exact decimal expansion rounded half away from zero, as the framework rounds (the C library
// rounds a tie to even).
std::string RoundDecimal(double value, int decimals) {
    // The upper limit keeps the digit that decides the rounding inside the 60 decimals printed
    // below.
    decimals = std::min(std::max(decimals, 0), 30);
    char buf[512];
    // The largest double has 309 integer digits, so with the point and 60 decimals the text still
    // fits buf.
    snprintf(buf, sizeof buf, "%.60f", value);
    std::string s = buf;
    size_t dot = s.find('.');
    std::string intPart = s.substr(0, dot), frac = s.substr(dot + 1);
    // Just the first dropped digit decides. 0.125 to two decimals sees the '5' and gives "0.13",
    // where printf's tie to even would give "0.12".
    bool up = frac[static_cast<size_t>(decimals)] >= '5';
    std::string digits = intPart + frac.substr(0, static_cast<size_t>(decimals));
    // The carry runs over the digits with the point taken out, so it crosses from decimals to
    // integer part unaided. For 9.99 to one decimal, "99" turns into "00", the loop runs off the
    // front, and the inserted '1' makes "100"; splitting one digit from the end gives "10.0".
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
            } else {
                ++digits[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    size_t intLen = digits.size() - static_cast<size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    if (decimals > 0) out += "." + digits.substr(intLen);
    return out;
}

// Splits at semicolons outside quotes. The quote marks stay in the pieces, since FormatSection
// needs them to tell literals from placeholders. There is at least one section, even for empty
// text, so FormatFloat may use index 0 unchecked.
std::vector<std::string> SplitSections(const std::string& f) {
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : f) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// Works in two passes: the first finds the span from first to last placeholder and counts its
// digits, the second builds the number and puts it in place of that whole span. "$#,##0.00" with
// 1234.5 gives "$1,234.50". Quoted or other text inside the span is dropped; text outside it is
// kept without its quote marks.
std::string FormatSection(const std::string& f, double value, bool withSign) {
    // Find the placeholders' span and what it asks for.
    int firstPh = -1, lastPh = -1, point = -1, intZeros = 0, decZeros = 0, decAll = 0;
    bool thousands = false;
    char quote = 0;
    for (int i = 0; i < static_cast<int>(f.size()); ++i) {
        char c = f[static_cast<size_t>(i)];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '0' || c == '#') {
            if (firstPh < 0) firstPh = i;
            lastPh = i;
            if (point < 0) {
                if (c == '0') ++intZeros;
            } else {
                ++decAll;
                // Takes the position of the last '0', not the number of zeros, as the minimum of
                // decimals: "0.#0" keeps two, "0.0#" keeps one.
                if (c == '0') decZeros = decAll;
            }
        } else if (c == '.' && point < 0 && firstPh >= 0) {
            point = i;
            lastPh = std::max(lastPh, i);
        } else if (c == '.' && point < 0) {
            point = i;
            if (firstPh < 0) firstPh = i;
            lastPh = i;
        } else if (c == ',' && firstPh >= 0 && point < 0) {
            thousands = true;
        }
    }
    // Copies part of the format without quote marks. Both ranges used with a placeholder start
    // outside quotes, because the scan above accepts placeholders there alone, so q may start at
    // 0.
    auto literal = [&](int from, int to) {
        std::string out;
        char q = 0;
        for (int i = from; i < to; ++i) {
            char c = f[static_cast<size_t>(i)];
            if (q) {
                if (c == q)
                    q = 0;
                else
                    out += c;
            } else if (c == '"' || c == '\'') {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    if (firstPh < 0) return literal(0, static_cast<int>(f.size()));

    // The sign is taken off before rounding and put back at the end, which makes rounding the same
    // for both signs.
    std::string digits = RoundDecimal(std::fabs(value), decAll);
    std::string intPart = digits, decPart;
    if (auto dot = digits.find('.'); dot != std::string::npos) {
        intPart = digits.substr(0, dot);
        decPart = digits.substr(dot + 1);
    }
    while (static_cast<int>(decPart.size()) > decZeros && !decPart.empty() && decPart.back() == '0') decPart.pop_back();
    // Judged on the rounded digits, so -0.001 with "0.00" prints "0.00" and not "-0.00".
    bool zero =
        intPart.find_first_not_of('0') == std::string::npos && decPart.find_first_not_of('0') == std::string::npos;
    // Without a '0' before the point the lone integer zero vanishes: "#.##" turns 0.5 into ".5",
    // and 0 into an empty number.
    if (intPart == "0" && intZeros == 0) intPart.clear();
    while (static_cast<int>(intPart.size()) < intZeros) intPart.insert(intPart.begin(), '0');
    if (thousands && intPart.size() > 3) {
        std::string grouped;
        int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            grouped += intPart[static_cast<size_t>(i)];
            // A comma follows a digit when the count of digits still to come is a multiple of
            // three: in "1234567" after the 1 and the 4. Padding zeros were added earlier, so they
            // are grouped as well.
            if ((n - i - 1) % 3 == 0 && i != n - 1) grouped += ',';
        }
        intPart = grouped;
    }
    std::string number = intPart;
    if (!decPart.empty()) number += "." + decPart;
    if (withSign && value < 0 && !zero) number.insert(number.begin(), '-');
    return literal(0, firstPh) + number + literal(lastPh + 1, static_cast<int>(f.size()));
}

}  // namespace

// The negative and zero sections get the magnitude without a sign and must spell out their own:
// "0.00;(0.00)" turns -2.5 into "(2.50)". A missing or empty section falls back to the first,
// which adds the minus itself.
AnsiString FormatFloat(const AnsiString& format, double value) {
    if (format.IsEmpty()) return FloatToStr(value);
    auto sections = SplitSections(format.Str());
    if (value < 0 && sections.size() >= 2 && !sections[1].empty())
        return AnsiString(FormatSection(sections[1], value, false));
    if (value == 0 && sections.size() >= 3 && !sections[2].empty())
        return AnsiString(FormatSection(sections[2], value, false));
    return AnsiString(FormatSection(sections[0], value, true));
}

AnsiString Format(const char* format, ...) {
    if (!format) return AnsiString();
    va_list args, copy;
    va_start(args, format);
    // The measuring call uses up its argument list, so it works on a copy and args stays fresh for
    // the call that writes.
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // vsnprintf also writes a terminating zero; the extra byte makes room for it and the
        // second resize takes it off. An error or an empty result leaves out empty.
        out.resize(static_cast<size_t>(n) + 1);
        vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return AnsiString(std::move(out));
}

AnsiString Trim(const AnsiString& s) {
    return s.Trim();
}
AnsiString TrimLeft(const AnsiString& s) {
    return s.TrimLeft();
}
AnsiString TrimRight(const AnsiString& s) {
    return s.TrimRight();
}
AnsiString UpperCase(const AnsiString& s) {
    return s.UpperCase();
}
AnsiString LowerCase(const AnsiString& s) {
    return s.LowerCase();
}
AnsiString AnsiUpperCase(const AnsiString& s) {
    return s.UpperCase();
}
AnsiString AnsiLowerCase(const AnsiString& s) {
    return s.LowerCase();
}
int CompareText(const AnsiString& a, const AnsiString& b) {
    return a.AnsiCompareIC(b);
}
bool SameText(const AnsiString& a, const AnsiString& b) {
    return a.AnsiCompareIC(b) == 0;
}
int AnsiPos(const AnsiString& sub, const AnsiString& s) {
    return s.AnsiPos(sub);
}

AnsiString QuotedStr(const AnsiString& s) {
    std::string out = "'";
    for (char c : s.Str()) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return AnsiString(out + "'");
}

// Searches hay but copies from src, so text around the matches keeps its case. Offsets found in
// one are used in the other, which needs UpperCase to keep the length. Replacing "x" by "--" in
// "aXbx" with both flags gives "a--b--". The search goes on behind each match in the source, so
// inserted text is not searched again; an empty pattern would match forever and returns s at once.
AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern, int flags) {
    if (oldPattern.IsEmpty()) return s;
    std::string src = s.Str();
    std::string hay = (flags & rfIgnoreCase) ? s.UpperCase().Str() : src;
    std::string pat = (flags & rfIgnoreCase) ? oldPattern.UpperCase().Str() : oldPattern.Str();
    std::string out;
    size_t from = 0;
    for (;;) {
        size_t p = hay.find(pat, from);
        if (p == std::string::npos) break;
        out += src.substr(from, p - from) + newPattern.Str();
        from = p + pat.size();
        if (!(flags & rfReplaceAll)) break;
    }
    out += src.substr(from);
    return AnsiString(std::move(out));
}

bool FileExists(const AnsiString& path) {
    if (path.IsEmpty()) return false;
    struct stat st;
    return stat(VclNativePath(path.c_str()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const AnsiString& path) {
    if (path.IsEmpty()) return false;
    struct stat st;
    return stat(VclNativePath(path.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates missing parents first by recursion. The recursion ends at an existing directory, an
// empty parent, or a root whose parent is itself, such as "\".
bool ForceDirectories(const AnsiString& path) {
    AnsiString dir = ExcludeTrailingBackslash(path);
    if (dir.IsEmpty()) return false;
    if (DirectoryExists(dir)) return true;
    AnsiString parent = ExtractFileDir(dir);
    if (!parent.IsEmpty() && parent != dir && !ForceDirectories(parent)) return false;
    std::string native = VclNativePath(dir.c_str());
    // mkdir also fails when the directory has appeared since the check above; the second look
    // counts that as success.
    return mkdir(native.c_str(), 0777) == 0 || DirectoryExists(dir);
}

// Positions are 1-based and 0 means no delimiter, so a bare file name gives an empty path. In
// "C:\dir\a.txt" the last delimiter is at 7, giving "C:\dir\".
AnsiString ExtractFilePath(const AnsiString& path) {
    int p = path.LastDelimiter("\\/:");
    return path.SubString(1, p);
}

AnsiString ExtractFileDir(const AnsiString& path) {
    int p = path.LastDelimiter("\\/:");
    // The separator stays when it comes first or follows another delimiter, since it then marks a
    // root: "C:\a.txt" gives "C:\", but "C:\dir\a.txt" gives "C:\dir".
    if (p > 1 && IsSep(path[p]) && !path.IsDelimiter("\\/:", p - 1)) --p;
    return path.SubString(1, p);
}

AnsiString ExtractFileName(const AnsiString& path) {
    int p = path.LastDelimiter("\\/:");
    return path.SubString(p + 1, path.Length() - p);
}

AnsiString ExtractFileExt(const AnsiString& path) {
    // Searching for dot and separators together keeps a dot in a directory name from counting: in
    // "a.b\c" the last hit is the backslash, so there is no extension.
    int p = path.LastDelimiter(".\\/:");
    if (p > 0 && path[p] == '.') return path.SubString(p, path.Length() - p + 1);
    return AnsiString();
}

AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& ext) {
    int p = path.LastDelimiter(".\\/:");
    // Without an extension the cut is set just past the end, so the whole path is kept and ext is
    // appended. ext has to bring its own dot.
    if (p == 0 || path[p] != '.') p = path.Length() + 1;
    return path.SubString(1, p - 1) + ext;
}

AnsiString IncludeTrailingBackslash(const AnsiString& path) {
    if (!path.IsEmpty() && path.IsDelimiter("\\/", path.Length())) return path;
    return path + "\\";
}

AnsiString ExcludeTrailingBackslash(const AnsiString& path) {
    // Removes one separator at most, and the length test keeps a lone "\" as the root.
    if (path.Length() > 1 && path.IsDelimiter("\\/", path.Length())) return path.SubString(1, path.Length() - 1);
    return path;
}
