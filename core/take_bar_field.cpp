#include "core/take_bar_field.h"

#include <cstring>

namespace {
// The answer's last field runs to the end of the line, so the line end counts as a blank.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

const char* TakeBarField(const char* src, char* buf, int size) {
    const char* bar = strchr(src, '|');
    const char* end = bar ? bar : src + strlen(src);
    if (buf && size > 0) {
        size_t length = static_cast<size_t>(end - src);
        if (length > static_cast<size_t>(size - 1)) length = static_cast<size_t>(size - 1);
        const char* from = src;
        const char* to = src + length;
        while (from < to && IsBlank(*from)) ++from;
        while (to > from && IsBlank(to[-1])) --to;
        memcpy(buf, from, static_cast<size_t>(to - from));
        buf[to - from] = '\0';
    }
    return bar ? bar + 1 : end;
}
