// Reading the indicator formula text: blanks, comments, numbers, words and the drawing statement names.
#include "formula/formula_text.h"

#include <cstdlib>
#include <cstring>

// Supplies the low-level scanning steps for formula text, working directly on the bytes without
// allocating. The forward scanners rely on the terminating NUL, which is neither a blank nor a
// word byte and so stops them. The backward scanners have no such mark and need the start of the
// text as their bound. Words are matched in upper case only, so callers pass text that has already
// been converted.
bool IsFormulaBlank(unsigned char byte) {
    return (byte >= 1 && byte <= 32) || byte == 127 || byte == 255;
}

const char* SkipBlanks(const char* position) {
    while (IsFormulaBlank(static_cast<unsigned char>(*position))) ++position;
    return position;
}

// Comments do not nest, since the first '}' closes one: "{a{b}c" leaves the position at c. An
// unclosed comment runs to the end of the text, and the NUL is returned.
const char* SkipBlanksAndComments(const char* position) {
    position = SkipBlanks(position);
    while (*position == '{') {
        while (*position && *position != '}') ++position;
        if (!*position) break;
        position = SkipBlanks(position + 1);
    }
    return position;
}

// Returns the last significant byte at or before position, or start - 1 when there is none. In "A
// {x} ", starting at the final blank (5), it passes the comment at 4 to 2 and the blank at 1, and
// returns 0.
const char* SkipBlanksAndCommentsBack(const char* position, const char* start) {
    // Compare as addresses only while inside the text: a position before start is never dereferenced.
    auto blankAt = [&](const char* p) { return p >= start && IsFormulaBlank(static_cast<unsigned char>(*p)); };
    while (blankAt(position)) --position;
    while (position >= start && *position == '}') {
        --position;
        while (position >= start && *position != '{') --position;
        if (position < start) break;
        --position;
        while (blankAt(position)) --position;
    }
    return position;
}

// The result points at the character itself, not past it, so the caller still has to step over it.
const char* ExpectChar(const char* position, char character) {
    position = SkipBlanksAndComments(position);
    return *position == character ? position : nullptr;
}

// Accepts at most 31 bytes of digits with no more than one point. Empty text and a lone "." also
// pass, so a caller that needs a digit must check for it.
bool IsNumberText(const char* text, int length) {
    if (length >= 32 || length < 0) return false;
    bool point = false;
    for (int i = 0; i < length; ++i) {
        if (text[i] == '.') {
            if (point) return false;
            point = true;
        } else if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

double NumberTextToDouble(const char* text, int length) {
    if (!IsNumberText(text, length)) return 0;
    // The leading zero turns ".5" into "0.5" and empty text into "0". At most 1 + 31 + 1 bytes are
    // used.
    char buffer[40] = "0";
    std::memcpy(buffer + 1, text, static_cast<size_t>(length));
    buffer[length + 1] = 0;
    return std::strtod(buffer, nullptr);
}

// end is the last byte to read, not one past it, and must be readable. The word is copied in
// forward order and terminated.
int ScanWordBackward(const char* end, const char* start, char* buffer) {
    auto wordByte = [](unsigned char b) {
        return b == '.' || b == '_' || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
    };
    const char* p = end;
    int taken = 0;
    // A double-byte step taken at 61 ends at 63, which with the NUL just fills the required 64
    // bytes.
    while (p >= start && taken < 62) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (wordByte(b)) {
            --p;
            ++taken;
        } else if (p > start && static_cast<unsigned char>(p[-1]) >= 0x81 && b >= 0x40 && b <= 0xFE && b != 0x7F) {
            p -= 2;
            taken += 2;
        } else {
            break;
        }
    }
    // When no word ends here, the single byte at end is returned instead, so the length is at
    // least 1.
    int length = taken == 0 ? 1 : taken;
    const char* first = taken == 0 ? end : p + 1;
    std::memcpy(buffer, first, static_cast<size_t>(length));
    buffer[length] = 0;
    return length;
}

// The whole length must match, so a longer word that merely begins with one of these names is
// refused. text needs no NUL after the word.
bool IsDrawFunctionName(const char* text, int length) {
    static const char* const kNames[] = {"DRAWTEXT",  "DRAWICON",  "DRAWBMP",     "DRAWBKBMP",  "DRAWGBK",
                                         "STICKLINE", "DRAWKLINE", "DRAWBARLINE", "DRAWNUMBER", "FILLRGN",
                                         "PARTLINE",  "POLYLINE",  "DRAWLINE",    "DRAWSL",     "VERTLINE"};
    for (const char* name : kNames)
        if (static_cast<int>(std::strlen(name)) == length && std::memcmp(name, text, static_cast<size_t>(length)) == 0)
            return true;
    return false;
}

int ScanIdentifier(const char* text) {
    int n = 0;
    for (;;) {
        const unsigned char b = static_cast<unsigned char>(text[n]);
        if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_') {
            ++n;
            continue;
        }
        // The second byte is read only after a lead byte, which is not the NUL, so the scan can't
        // pass the end of the text.
        const unsigned char trail = IsLeadByte(b) ? static_cast<unsigned char>(text[n + 1]) : 0;
        // A trail byte of 0x7F or 0xFF (or the text's end) is no character: the identifier ends at its lead byte.
        if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
            n += 2;
            continue;
        }
        return n;
    }
}
