// Replacing a file's contents whole: written beside it under a temporary name and renamed over it, so a crash or a
// failed write leaves the old file as it was, never a torn one.
#pragma once

#include <cstddef>
#include <string>

// True when the file now holds exactly the given bytes; false, with the old file untouched, otherwise.
bool ReplaceFileWhole(const std::string& path, const void* data, size_t size);
