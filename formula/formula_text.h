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
