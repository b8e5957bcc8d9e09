// Reading all section names of a profile file.
#include "core/profile_sections.h"

#include <cstring>

#include "win32/profile.h"

std::vector<std::string> ReadProfileSectionNames(const std::string& file) {
    // A list that did not fit comes back as size - 2 characters; grow by 1024 until it fits. The cap only guards
    // against a layer that never reports a fit.
    const DWORD kLimit = 64u << 20;
    std::vector<char> buffer(1024);
    DWORD length = 0;
    for (;;) {
        length = GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
        if (length != buffer.size() - 2 || buffer.size() >= kLimit) break;
        buffer.resize(buffer.size() + 1024);
    }
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < length && buffer[pos] != '\0') {
        size_t len = strnlen(buffer.data() + pos, length - pos);
        names.emplace_back(buffer.data() + pos, len);
        pos += len + 1;
    }
    return names;
}
