// Plain-name test for names that arrive from servers and files.
#include "marketdata/safe_name.h"

#include <cstring>

bool IsPlainFileName(const char* name) {
    if (!name || !*name || strstr(name, "..")) return false;
    if (strcmp(name, ".") == 0) return false;
    // Separators and a drive colon are ASCII, so a byte-wise search cannot mistake a GBK trail byte for one
    // except '\', whose GBK trail use is refused along with it.
    return strpbrk(name, "\\/:") == nullptr;
}
