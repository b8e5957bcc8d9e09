// The form framework's string.
#include "vcl/ansistring.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "vcl/sysutils.h"

namespace {

// Carries out the string's work on plain bytes: a one-based index is checked, then turned into a
// zero-based offset into the std::string. Where whole characters matter, the code walks from the
// start of the string, because a GBK byte taken alone does not show whether it opens or closes a
// pair. Pos, SubString, Insert, Delete and SetLength count bytes only and can split a pair.
// Formatting goes through VFormat, and text is turned into numbers by the sysutils converters.
bool IsGbkLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// 0 single byte, 1 lead byte, 2 trail byte, for the byte at zero-based pos.
int ByteKind(const std::string& s, size_t pos) {
    // A trail byte can have a value in the lead range, so only the walk tells them apart: in B0 A1
    // 41 the positions give 1, 2 and 0, though A1 alone would pass as a lead.
    size_t i = 0;
    while (i < s.size()) {
        // A lead value in the last byte has no partner and counts as a single byte.
        if (IsGbkLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
            if (pos == i) return 1;
            if (pos == i + 1) return 2;
            i += 2;
        } else {
            if (pos == i) return 0;
            ++i;
        }
    }
    return 0;
}

AnsiString VFormat(const char* format, va_list args) {
    if (!format) return AnsiString();
    va_list copy;
    // vsnprintf uses up the list it is given, so the measuring pass gets a copy and args stays
    // fresh for the writing pass.
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Negative is a formatting error, zero an empty result; both give an empty string.
    if (n <= 0) return AnsiString();
    // One byte more for the terminator vsnprintf writes: "%d" with 123 gives n = 3, a buffer of 4,
    // and the resize cuts it back to 3.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return AnsiString(std::move(out));
}

}  // namespace

AnsiString::AnsiString(int v) : s_(std::to_string(v)) {}
AnsiString::AnsiString(unsigned v) : s_(std::to_string(v)) {}
AnsiString::AnsiString(long v) : s_(std::to_string(v)) {}
AnsiString::AnsiString(unsigned long v) : s_(std::to_string(v)) {}
AnsiString::AnsiString(long long v) : s_(std::to_string(v)) {}
AnsiString::AnsiString(unsigned long long v) : s_(std::to_string(v)) {}
AnsiString::AnsiString(double v) : s_(FloatToStr(v).Str()) {}

AnsiString& AnsiString::SetLength(int n) {
    // Growing pads with zero bytes, which Length() then counts.
    s_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return *this;
}

char AnsiString::operator[](int index) const {
    if (index < 1 || index > Length()) return 0;
    return s_[static_cast<size_t>(index - 1)];
}

char& AnsiString::operator[](int index) {
    static char sink;
    if (index < 1 || index > Length()) {
        // Writes out of range land in this shared byte, not in the string. It is cleared on each
        // such call so that a read gives 0 and not an earlier stray write.
        sink = 0;
        return sink;
    }
    return s_[static_cast<size_t>(index - 1)];
}

AnsiString AnsiString::SubString(int index, int count) const {
    // Moving the start does not shorten count: SubString(-1, 3) of "abcdef" is "abc". A count past
    // the end is cut by substr.
    if (index < 1) index = 1;
    if (count <= 0 || index > Length()) return AnsiString();
    return AnsiString(s_.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

int AnsiString::Pos(const AnsiString& sub) const {
    // find would report an empty string at offset 0, which would come out as position 1.
    if (sub.IsEmpty()) return 0;
    auto p = s_.find(sub.s_);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

int AnsiString::AnsiPos(const AnsiString& sub) const {
    if (sub.IsEmpty()) return 0;
    size_t from = 0;
    for (;;) {
        auto p = s_.find(sub.s_, from);
        if (p == std::string::npos) return 0;
        // A hit that starts on a trail byte is half of another character, so the search goes on
        // one byte later. For "A" in 81 41 41 the hit at offset 1 is passed over and the result is
        // 3, where Pos gives 2.
        if (ByteKind(s_, p) != 2) return static_cast<int>(p) + 1;
        from = p + 1;
    }
}

AnsiString& AnsiString::Insert(const AnsiString& str, int index) {
    if (index < 1) index = 1;
    // Length() + 1 means append, and larger values are drawn back to it; without this
    // std::string::insert would throw.
    if (index > Length() + 1) index = Length() + 1;
    s_.insert(static_cast<size_t>(index - 1), str.s_);
    return *this;
}

AnsiString& AnsiString::Delete(int index, int count) {
    // Unlike Insert, a bad index is not clamped: nothing is deleted.
    if (index < 1 || index > Length() || count <= 0) return *this;
    s_.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
    return *this;
}

bool AnsiString::IsLeadByte(int index) const {
    return index >= 1 && index <= Length() && ByteKind(s_, static_cast<size_t>(index - 1)) == 1;
}

bool AnsiString::IsTrailByte(int index) const {
    return index >= 1 && index <= Length() && ByteKind(s_, static_cast<size_t>(index - 1)) == 2;
}

int AnsiString::LastDelimiter(const AnsiString& delimiters) const {
    int found = 0;
    size_t i = 0;
    while (i < s_.size()) {
        unsigned char c = static_cast<unsigned char>(s_[i]);
        if (IsGbkLead(c) && i + 1 < s_.size()) {
            // Skipping the pair keeps a trail byte from passing as a delimiter: with "\\" sought
            // in 5C 81 5C, the last 5C is a trail byte and the result is 1. Pairs can only be told
            // going forward, hence the last hit is remembered.
            i += 2;
            continue;
        }
        if (delimiters.s_.find(static_cast<char>(c)) != std::string::npos) found = static_cast<int>(i) + 1;
        ++i;
    }
    return found;
}

bool AnsiString::IsDelimiter(const AnsiString& delimiters, int index) const {
    if (index < 1 || index > Length() || ByteKind(s_, static_cast<size_t>(index - 1)) != 0) return false;
    return delimiters.s_.find(s_[static_cast<size_t>(index - 1)]) != std::string::npos;
}

AnsiString AnsiString::Trim() const {
    return TrimLeft().TrimRight();
}

AnsiString AnsiString::TrimLeft() const {
    // Bytes up to 0x20 count as blank, control characters and zero bytes too. The cast matters: as
    // signed char, GBK bytes would be negative and be trimmed.
    size_t i = 0;
    while (i < s_.size() && static_cast<unsigned char>(s_[i]) <= ' ') ++i;
    return AnsiString(s_.substr(i));
}

AnsiString AnsiString::TrimRight() const {
    // Going backward by bytes cannot split a well-formed pair, as GBK trail bytes start at 0x40.
    size_t n = s_.size();
    while (n > 0 && static_cast<unsigned char>(s_[n - 1]) <= ' ') --n;
    return AnsiString(s_.substr(0, n));
}

// Case changes touch ASCII letters only and skip the second byte of a GBK character, whose value may fall in
// the letter range.
AnsiString AnsiString::UpperCase() const {
    std::string out = s_;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsGbkLead(c) && i + 1 < out.size()) {
            // Steps onto the trail byte, and the loop's own increment passes it: 81 61 61 becomes
            // 81 61 41.
            ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
    }
    return AnsiString(std::move(out));
}

AnsiString AnsiString::LowerCase() const {
    std::string out = s_;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsGbkLead(c) && i + 1 < out.size()) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return AnsiString(std::move(out));
}

int AnsiString::AnsiCompare(const AnsiString& other) const {
    // Compares by unsigned byte value, so GBK characters sort after ASCII.
    int r = s_.compare(other.s_);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int AnsiString::AnsiCompareIC(const AnsiString& other) const {
    // Folding to upper case decides where the signs between the two letter ranges sort: "a_" comes
    // after "ab", since '_' (5F) is above 'B' (42).
    return UpperCase().AnsiCompare(other.UpperCase());
}

int AnsiString::ToInt() const {
    return StrToIntDef(*this, 0);
}
int AnsiString::ToIntDef(int def) const {
    return StrToIntDef(*this, def);
}
double AnsiString::ToDouble() const {
    return StrToFloatDef(*this, 0.0);
}

// The text is complete before it replaces the old, so an argument may point into this same string.
// A null format or a formatting error leaves the string empty; cat_sprintf then leaves it as it
// was.
AnsiString& AnsiString::sprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    *this = VFormat(format, args);
    va_end(args);
    return *this;
}

AnsiString& AnsiString::cat_sprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    *this += VFormat(format, args);
    va_end(args);
    return *this;
}

AnsiString AnsiString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AnsiString out = VFormat(format, args);
    va_end(args);
    return out;
}

AnsiString AnsiString::StringOfChar(char c, int count) {
    return AnsiString(std::string(count > 0 ? static_cast<size_t>(count) : 0, c));
}

std::ostream& operator<<(std::ostream& out, const AnsiString& s) {
    return out << s.Str();
}
