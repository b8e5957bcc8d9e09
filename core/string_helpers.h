// Small text and number helpers of the user interface: buffer copies, trimming that leaves GBK bytes alone,
// ampersand escaping for captions, the wrap-safe tick interval test, the ratio scaler and the receive-stop switch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vcl/ansistring.h"

// Copies min(length, size - 1) characters and a NUL; 0 and the buffer untouched when size <= 0.
int CopyAnsiToBuffer(const AnsiString& text, char* buffer, int size);
// At most 511 characters in one shared buffer that the next call overwrites; main thread only.
char* AnsiToStaticBuffer(const AnsiString& text);
// Copies at most size - 1 bytes of text, stopping at its NUL, and always ends the buffer with a NUL; the bytes
// after it are left as they were. Returns the bytes copied; 0 and the buffer untouched when size is 0.
size_t CopyTextToBuffer(const char* text, char* buffer, size_t size);
template <size_t N>
size_t CopyTextToBuffer(const char* text, char (&buffer)[N]) {
    return CopyTextToBuffer(text, buffer, N);
}

// Trimmed characters are codes 1..32 and 127 read as signed bytes; bytes of 0x80 and above are never trimmed.
void TrimLeftSpaces(char* text);
void TrimRightSpaces(char* text);
void TrimSpaces(char* text);

// Every "&" becomes "&&", so a caption shows the character instead of an accelerator mark.
void EscapeAmpersands(AnsiString& text);

// True when at least interval ticks passed from start to now, across the wrap of the 32-bit tick count.
bool TicksElapsed(uint32_t start, uint32_t now, uint32_t interval);

// b / a moved by powers of ten into [0.5 * ref, 5 * ref]; ref itself when the inputs are out of range.
double ScaleRatioToReference(double a, double b, double ref);

bool IsReceiveStopped();
