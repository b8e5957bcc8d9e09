// The one letter-case-blind comparison of names, codes and file names: ASCII letters fold, a GBK character's two
// bytes compare as they are (a trail byte may look like a letter and must not fold).
#pragma once

#include <string_view>

bool EqualsNoCase(std::string_view a, std::string_view b);
// NUL-terminated texts; a null pointer equals nothing.
bool EqualsNoCase(const char* a, const char* b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
