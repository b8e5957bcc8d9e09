// Text and number helpers.
#include "core/string_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

char gStaticBuffer[512];
bool gReceiveStopped = false;

bool IsTrimmed(char c) {
    auto code = static_cast<signed char>(c);
    return (code >= 1 && code <= 32) || code == 127;
}

}  // namespace

int CopyAnsiToBuffer(const AnsiString& text, char* buffer, int size) {
    if (size <= 0 || !buffer) return 0;
    size_t n = std::min(text.Str().size(), static_cast<size_t>(size - 1));
    memcpy(buffer, text.Str().data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

size_t CopyTextToBuffer(const char* text, char* buffer, size_t size) {
    if (size == 0 || !buffer) return 0;
    size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) memcpy(buffer, text, n);
    buffer[n] = '\0';
    return n;
}

char* AnsiToStaticBuffer(const AnsiString& text) {
    CopyAnsiToBuffer(text, gStaticBuffer, sizeof gStaticBuffer);
    return gStaticBuffer;
}

void TrimLeftSpaces(char* text) {
    if (!text) return;
    size_t skip = 0;
    while (text[skip] && IsTrimmed(text[skip])) ++skip;
    if (skip) memmove(text, text + skip, strlen(text + skip) + 1);
}

void TrimRightSpaces(char* text) {
    if (!text) return;
    size_t n = strlen(text);
    while (n > 0 && IsTrimmed(text[n - 1])) --n;
    text[n] = '\0';
}

void TrimSpaces(char* text) {
    TrimRightSpaces(text);
    TrimLeftSpaces(text);
}

void EscapeAmpersands(AnsiString& text) {
    std::string escaped;
    escaped.reserve(text.Str().size() * 2);
    for (char c : text.Str()) {
        if (c == '&') escaped += '&';
        escaped += c;
    }
    text = AnsiString(std::move(escaped));
}

bool TicksElapsed(uint32_t start, uint32_t now, uint32_t interval) {
    return now - start >= interval;
}

double ScaleRatioToReference(double a, double b, double ref) {
    // Written so that a NaN fails every test and falls out to ref; a non-finite ratio or reference would never
    // settle into the window, so it gives ref too.
    if (!(a >= 0.1) || !(b >= 0.1) || !(ref >= 0.0001) || !(b <= 1e15) || !std::isfinite(ref) || !std::isfinite(a))
        return ref;
    double f = b / a;
    double g = f / ref;
    // Rounding could make a value hop across the window's edges forever; the range of a double needs far fewer steps.
    for (int steps = 0; (g < 0.5 || g > 5) && steps < 2000; ++steps) {
        f *= g < 0.5 ? 10 : 0.1;
        g = f / ref;
    }
    return f;
}

bool IsReceiveStopped() {
    return gReceiveStopped;
}
