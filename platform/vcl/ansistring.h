// The form framework's string: GBK bytes with one-based indexing (`SubString`, `Pos`, `[i]`), as the system's
// VCL-shaped code uses it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// Wraps a single std::string of bytes as a value type that converts implicitly from text,
// characters and numbers, so any of these can be passed where an AnsiString is wanted. Lengths and
// positions count bytes: a two-byte GBK character takes two. Insert, Delete, SetLength and the
// sprintf pair change the string in place and return it for chaining, while trimming, case changes
// and SubString leave it alone and return a new one. The operators below the class compare and
// join the raw bytes.
class AnsiString {
  public:
    AnsiString() = default;
    // Null gives an empty string; otherwise the copy ends at the first zero byte.
    AnsiString(const char* s) : s_(s ? s : "") {}
    // Takes exactly length bytes, zero bytes among them, so s must have that many to read. A
    // negative length gives an empty string.
    AnsiString(const char* s, int length) : s_(s ? std::string(s, length > 0 ? length : 0) : std::string()) {}
    AnsiString(const std::string& s) : s_(s) {}
    AnsiString(std::string&& s) : s_(std::move(s)) {}
    // Keeps characters apart from numbers: 'A' gives "A", while 65 goes to the int constructor and
    // gives "65".
    AnsiString(char c) : s_(1, c) {}
    AnsiString(int v);
    AnsiString(unsigned v);
    AnsiString(long v);
    AnsiString(unsigned long v);
    AnsiString(long long v);
    AnsiString(unsigned long long v);
    AnsiString(double v);

    // The pointer holds only until the string is next changed or destroyed.
    const char* c_str() const { return s_.c_str(); }
    const char* data() const { return s_.c_str(); }
    const std::string& Str() const { return s_; }
    // Gives direct access to the bytes, zero-based and without the range checks of the methods
    // here.
    std::string& Raw() { return s_; }
    int Length() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    AnsiString& SetLength(int n);

    // One-based: index 1 is the first byte. Out-of-range reads give 0.
    char operator[](int index) const;
    // Chosen on a non-const string even for reading. Out of range it refers to a throwaway byte,
    // so an assignment there is lost and does not lengthen the string.
    char& operator[](int index);
    AnsiString SubString(int index, int count) const;
    int Pos(const AnsiString& sub) const;      // 1-based, 0 when absent (byte search, as the VCL's Pos)
    int AnsiPos(const AnsiString& sub) const;  // GBK-aware: never matches starting on a trail byte
    AnsiString& Insert(const AnsiString& str, int index);
    AnsiString& Delete(int index, int count);
    int LastDelimiter(const AnsiString& delimiters) const;  // GBK-aware, 1-based, 0 when none
    bool IsDelimiter(const AnsiString& delimiters, int index) const;
    bool IsLeadByte(int index) const;
    bool IsTrailByte(int index) const;

    AnsiString Trim() const;
    AnsiString TrimLeft() const;
    AnsiString TrimRight() const;
    AnsiString UpperCase() const;
    AnsiString LowerCase() const;
    // Same as the plain version, which already leaves GBK trail bytes alone.
    AnsiString AnsiUpperCase() const { return UpperCase(); }
    AnsiString AnsiLowerCase() const { return LowerCase(); }
    int AnsiCompare(const AnsiString& other) const;
    int AnsiCompareIC(const AnsiString& other) const;

    // Conversions; failure gives 0 / the default, never an exception.
    int ToInt() const;
    int ToIntDef(int def) const;
    double ToDouble() const;

    // printf-style formatting into this string.
    AnsiString& sprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    AnsiString& cat_sprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Being static it has no hidden this argument, so the format is argument 1 here and 2 in the
    // members above.
    static AnsiString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static AnsiString StringOfChar(char c, int count);

    AnsiString& operator+=(const AnsiString& o) {
        s_ += o.s_;
        return *this;
    }
    AnsiString& operator+=(const char* o) {
        // Null appends nothing.
        if (o) s_ += o;
        return *this;
    }
    AnsiString& operator+=(char c) {
        s_ += c;
        return *this;
    }

  private:
    std::string s_;
};

inline AnsiString operator+(const AnsiString& a, const AnsiString& b) {
    return AnsiString(a.Str() + b.Str());
}
inline AnsiString operator+(const AnsiString& a, const char* b) {
    // Null joins as an empty string, in line with the constructor.
    return AnsiString(a.Str() + (b ? b : ""));
}
inline AnsiString operator+(const char* a, const AnsiString& b) {
    return AnsiString((a ? a : "") + b.Str());
}
inline AnsiString operator+(const AnsiString& a, char b) {
    return AnsiString(a.Str() + b);
}
inline bool operator==(const AnsiString& a, const AnsiString& b) {
    return a.Str() == b.Str();
}
inline bool operator==(const AnsiString& a, const char* b) {
    // A null pointer therefore equals an empty string.
    return a.Str() == (b ? b : "");
}
inline bool operator!=(const AnsiString& a, const AnsiString& b) {
    return a.Str() != b.Str();
}
inline bool operator!=(const AnsiString& a, const char* b) {
    return a.Str() != (b ? b : "");
}
inline bool operator<(const AnsiString& a, const AnsiString& b) {
    // Case counts, unlike in AnsiCompareIC: "Z" (5A) comes before "a" (61).
    return a.Str() < b.Str();
}
inline bool operator>(const AnsiString& a, const AnsiString& b) {
    return a.Str() > b.Str();
}
inline bool operator<=(const AnsiString& a, const AnsiString& b) {
    return a.Str() <= b.Str();
}
inline bool operator>=(const AnsiString& a, const AnsiString& b) {
    return a.Str() >= b.Str();
}

std::ostream& operator<<(std::ostream& out, const AnsiString& s);

// An alias, not a new type, so overloads cannot tell the two names apart.
typedef AnsiString String;
