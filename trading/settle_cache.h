// The settlement cache: one file per trading day and account under the account's settle folder, holding the
// statement's length and its zlib stream, so a day is asked from the broker only once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A cache file's bytes for a statement: empty for an empty statement, else the length (4 bytes, little-endian) and
// the stream at level 1.
std::string PackStatement(std::string_view statement);

enum class CacheRead { Missing, Statement, Damaged };

// The statement a cache file's bytes hold. Damaged: 1 to 3 bytes, a zero length with a stream behind it, a length
// beyond kCacheStatementLimit or far beyond what the stream could hold, or a stream that does not inflate to exactly
// the length.
constexpr uint32_t kCacheStatementLimit = 64u << 20;
CacheRead UnpackStatement(std::string_view file, std::string& statement);

// The cache file of a day: written whole into place, never half; false when it could not be written.
bool CompressStatementFile(const std::string& statement, const char* cachePath);
// Reads a day's cache file. A damaged file is moved aside so the day is asked again; it then reads as Damaged.
CacheRead ExpandStatementFile(const char* cachePath, std::string& statement);
