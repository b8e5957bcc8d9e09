// Reading a file whole, and replacing a file's contents whole: written beside it under a unique temporary name, synced
// and renamed over it, so a crash, a failed write or a second writer leaves the old file or the new one, never a
// torn one. Every whole-file save goes through it.
#pragma once

#include <cstddef>
#include <string>

// True when the file now holds exactly the given bytes; false, with the old file untouched, otherwise.
bool ReplaceFileWhole(const std::string& path, const void* data, size_t size);
// The same for a file that holds a secret: the new file is readable and writable by the user alone.
bool ReplacePrivateFileWhole(const std::string& path, const void* data, size_t size);

// Reads the whole file into bytes; false, with bytes empty, when it cannot be opened or read to its end.
bool ReadFileWhole(const std::string& path, std::string& bytes);
// The same, for callers to whom a missing or unreadable file is an empty one.
std::string ReadFileWhole(const std::string& path);
