// The attribute words shared by line and drawing statements: decimal values, colour names, scheme colours and
// BBGGRR values.
#include "formula/attribute_words.h"

#include <cstring>

#include "formula/compiler_messages.h"
#include "formula/formula_text.h"
#include "formula/index_record.h"
#include "formula/parse_support.h"

namespace {

using parse::At;
using parse::Fail;
using parse::IsDigit;
using parse::SpanAt;

// An attribute word or value ends at ',', ';', a blank or the end of the text.
const char* WordEnd(const char* p) {
    while (*p && *p != ',' && *p != ';' && !IsFormulaBlank(At(p))) ++p;
    return p;
}

struct NamedColour {
    const char* word;
    uint32_t value;
};

// Values are 0x00BBGGRR, so RED sits in the low byte. Matching is by exact length and case, and
// two words may share one value, as CYAN and AQUA do.
constexpr NamedColour kNamedColours[] = {
    {"RED", 0x0000FF},    {"BLUE", 0xFF0000},    {"GRAY", 0x808080},    {"LIME", 0x00FF00},   {"NAVY", 0x800000},
    {"TEAL", 0x808000},   {"CYAN", 0xFFFF00},    {"AQUA", 0xFFFF00},    {"GREEN", 0x00FF00},  {"WHITE", 0xFFFFFF},
    {"OLIVE", 0x008080},  {"BROWN", 0x000084},   {"YELLOW", 0x00FFFF},  {"SILVER", 0xC0C0C0}, {"MAROON", 0x000080},
    {"PURPLE", 0x800080}, {"MAGENTA", 0xFF00FF}, {"FUCHSIA", 0xFF00FF}, {"LIRED", 0x8484FF},  {"LIGREEN", 0x00FF84},
    {"LIBLUE", 0xFFFF00},
};

}  // namespace

// The checks run from the first byte outwards: a leading digit, then digits only, then the length,
// then the range. Each failure returns null and leaves *value untouched. For "12a" the error marks
// just the "a", while a number out of range is marked whole.
const char* ParseAttributeNumber(CVxIndex* index, const char* base, const char* p, const AttributeRange& range,
                                 uint32_t* value) {
    if (!IsDigit(At(p))) {
        Fail(index, range.noDigit, base, p, SpanAt(p));
        return nullptr;
    }
    const char* end = WordEnd(p);
    for (const char* q = p; q < end; ++q)
        if (!IsDigit(At(q))) {
            Fail(index, range.range, base, q, 1);
            return nullptr;
        }
    const int32_t length = static_cast<int32_t>(end - p);
    // Leading zeros count, so 00000000001 is refused although its value is 1. The limit also
    // bounds the sum below at 9999999999, which overflows 32 bits but not the 64-bit accumulator,
    // so the range test sees the true number before it is narrowed.
    if (length > 10) {
        Fail(index, range.tooLong, base, p, length);
        return nullptr;
    }
    uint64_t number = 0;
    for (const char* q = p; q < end; ++q) number = number * 10 + static_cast<uint64_t>(*q - '0');
    if (number < range.low || number > range.high) {
        Fail(index, range.range, base, p, length);
        return nullptr;
    }
    *value = static_cast<uint32_t>(number);
    return SkipBlanksAndComments(end);
}

const char* ParseColourWord(CVxIndex* index, const char* base, const char* p, uint32_t* colour, int* schemeIndex) {
    const char* end = WordEnd(p);
    const size_t length = static_cast<size_t>(end - p);
    // Names go before the six-digit form because YELLOW, SILVER and PURPLE also have six letters
    // and would otherwise fail there as bad digits.
    for (const NamedColour& named : kNamedColours)
        if (std::strlen(named.word) == length && std::memcmp(named.word, p, length) == 0) {
            *colour = named.value;
            *schemeIndex = -1;
            return SkipBlanksAndComments(end);
        }
    // One or two digits must follow: SYSCOLOR7 and SYSCOLOR07 both give 7. With SYSCOLOR64 or
    // SYSCOLORX no return is taken here, and control drops to the failure at the end, which marks
    // the whole word.
    if (length > 8 && std::memcmp(p, "SYSCOLOR", 8) == 0) {
        const char* digits = p + 8;
        int n = -1;
        if (length == 9 && IsDigit(At(digits)))
            n = digits[0] - '0';
        else if (length == 10 && IsDigit(At(digits)) && IsDigit(At(digits + 1)))
            n = (digits[0] - '0') * 10 + (digits[1] - '0');
        if (n >= 0 && n <= 63) {
            *colour = static_cast<uint32_t>(n);
            *schemeIndex = n;
            return SkipBlanksAndComments(end);
        }
    } else if (length == 6) {
        // Written BBGGRR: the first pair is blue, the last red, as the value is stored.
        uint32_t value = 0;
        // Each digit shifts the value by four bits, so FF0000 becomes 0xFF0000, the same as BLUE.
        // Lower-case digits are refused.
        for (const char* q = p; q < end; ++q) {
            const unsigned char b = At(q);
            int digit;
            if (IsDigit(b))
                digit = b - '0';
            else if (b >= 'A' && b <= 'F')
                digit = b - 'A' + 10;
            else {
                Fail(index, kMsgBadColour, base, q, 1);
                return nullptr;
            }
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        *colour = value;
        *schemeIndex = -1;
        return SkipBlanksAndComments(end);
    }
    Fail(index, kMsgBadColour, base, p, length ? static_cast<int32_t>(length) : SpanAt(p));
    return nullptr;
}

int FailUnknownAttribute(CVxIndex* index, const char* base, const char* p) {
    // The length is 0 when p already stands on a separator or the end; SpanAt then supplies the
    // span to mark.
    const int32_t length = static_cast<int32_t>(WordEnd(p) - p);
    return Fail(index, kMsgUnknownAttribute, base, p, length ? length : SpanAt(p));
}
