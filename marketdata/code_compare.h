// Comparison of codes and folder names without regard to ASCII letter case; bytes of GBK characters compare as
// they are.
#pragma once

bool SameTextNoCase(const char* a, const char* b);
