// Reading the indicator formula text: blanks, comments, numbers, words and the drawing statement names.
#pragma once

#include <cstddef>

bool IsFormulaBlank(unsigned char byte);
const char* SkipBlanks(const char* position);
const char* SkipBlanksAndComments(const char* position);
const char* SkipBlanksAndCommentsBack(const char* position, const char* start);
const char* ExpectChar(const char* position, char character);
bool IsNumberText(const char* text, int length);
double NumberTextToDouble(const char* text, int length);
// buffer holds at least 64 bytes.
int ScanWordBackward(const char* end, const char* start, char* buffer);
bool IsDrawFunctionName(const char* text, int length);
// Bytes of the identifier at text: A-Z, 0-9, '_' and double-byte characters whose trail byte is valid; the
// caller checks the first byte.
int ScanIdentifier(const char* text);
// A lead byte of a double-byte character (0xFF is a blank, never a lead byte).
inline bool IsLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte != 0xFF;
}
