// The attribute words shared by line and drawing statements: decimal values within a range, colour words, and the
// report of an unknown word.
#pragma once

#include <cstdint>

class CVxIndex;

// The messages of a decimal attribute value and its range.
struct AttributeRange {
    uint32_t low;
    uint32_t high;
    const char* noDigit;  // no digit right after the keyword
    const char* range;    // a bad byte in the number, or a value out of range
    const char* tooLong;  // more than 10 digits
};

// The attribute values shared by line and drawing statements. p is right after the keyword; on success the result
// is past the value and the blanks and comments after it, else null with the error set relative to base.
const char* ParseAttributeNumber(CVxIndex* index, const char* base, const char* p, const AttributeRange& range,
                                 uint32_t* value);
// colour gets 0x00BBGGRR, or with *schemeIndex >= 0 the number of the colour scheme's colour.
const char* ParseColourWord(CVxIndex* index, const char* base, const char* p, uint32_t* colour, int* schemeIndex);
// Reports the unknown attribute word at p (up to ',', ';', a blank or the end); always 0.
int FailUnknownAttribute(CVxIndex* index, const char* base, const char* p);
