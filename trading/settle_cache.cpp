// The settlement cache files.
#include "trading/settle_cache.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "core/damaged_file.h"
#include "win32/fileapi.h"

namespace {

// zlib cannot expand a stream by more than about 1032 to 1, so a length beyond that is no stream of ours.
constexpr uint64_t kMaxInflateRatio = 1032;

// Failure comes in two kinds. A file that cannot be opened sets missing, while an oversized file
// or a read error returns false with missing still false, which is how ExpandStatementFile tells
// them apart.
bool ReadWhole(const char* path, std::string& bytes, bool& missing) {
    bytes.clear();
    missing = false;
    FILE* f = VxFopen(path, "rb");
    if (!f) {
        missing = true;
        return false;
    }
    char chunk[16384];
    size_t n = 0;
    bool ok = true;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Anything beyond the largest valid file is damage, and is not read into memory.
        if (bytes.size() + n > size_t(compressBound(kCacheStatementLimit)) + 4) {
            ok = false;
            break;
        }
        bytes.append(chunk, n);
    }
    // fread returns 0 both at the end and on an error, so only ferror separates a short read from
    // a whole file.
    if (ferror(f)) ok = false;
    fclose(f);
    return ok;
}

}  // namespace

std::string PackStatement(std::string_view statement) {
    if (statement.empty()) return {};
    // compressBound is the worst case for this length, so compress2 cannot run out of room.
    uLongf size = compressBound(uLong(statement.size()));
    std::string out(4 + size, '\0');
    const uint32_t n = uint32_t(statement.size());
    // Written byte by byte, so the order does not depend on the machine: 300 becomes 2C 01 00 00.
    const unsigned char length[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    memcpy(out.data(), length, 4);
    if (compress2(reinterpret_cast<Bytef*>(out.data() + 4), &size, reinterpret_cast<const Bytef*>(statement.data()),
                  uLong(statement.size()), 1) != Z_OK)
        return {};
    // compress2 has replaced size with the real stream length; the unused tail is cut off.
    out.resize(4 + size);
    return out;
}

CacheRead UnpackStatement(std::string_view file, std::string& statement) {
    statement.clear();
    if (file.empty()) return CacheRead::Statement;
    if (file.size() < 4) return CacheRead::Damaged;
    unsigned char length[4];
    memcpy(length, file.data(), 4);
    const uint32_t n =
        uint32_t(length[0]) | uint32_t(length[1]) << 8 | uint32_t(length[2]) << 16 | uint32_t(length[3]) << 24;
    const std::string_view stream = file.substr(4);
    if (n == 0) return stream.empty() ? CacheRead::Statement : CacheRead::Damaged;
    // Checked before the resize, so a damaged length cannot claim a huge buffer: a 100-byte stream
    // may announce at most 103200 bytes.
    if (n > kCacheStatementLimit || uint64_t(n) > kMaxInflateRatio * stream.size()) return CacheRead::Damaged;
    statement.resize(n);
    uLongf size = n;
    // A stream that ends early still returns Z_OK with a smaller size, hence the comparison with
    // n.
    if (uncompress(reinterpret_cast<Bytef*>(statement.data()), &size, reinterpret_cast<const Bytef*>(stream.data()),
                   uLong(stream.size())) != Z_OK ||
        size != n) {
        statement.clear();
        return CacheRead::Damaged;
    }
    return CacheRead::Statement;
}

bool CompressStatementFile(const std::string& statement, const char* cachePath) {
    const std::string bytes = PackStatement(statement);
    // Without this test a failed compression would be stored as an empty file, which reads back as
    // an empty statement.
    if (!statement.empty() && bytes.empty()) return false;
    const std::string temp = std::string(cachePath) + ".tmp";
    FILE* f = VxFopen(temp.c_str(), "wb");
    if (!f) return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes the last buffered bytes, so its failure also means an incomplete file.
    const bool closed = fclose(f) == 0;
    if (!written || !closed || !MoveFileExA(temp.c_str(), cachePath, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temp.c_str());
        return false;
    }
    return true;
}

CacheRead ExpandStatementFile(const char* cachePath, std::string& statement) {
    statement.clear();
    std::string bytes;
    bool missing = false;
    CacheRead result = CacheRead::Damaged;
    if (ReadWhole(cachePath, bytes, missing))
        result = UnpackStatement(bytes, statement);
    else if (missing)
        return CacheRead::Missing;
    // An oversized or unreadable file arrives here too, because result starts as Damaged.
    if (result == CacheRead::Damaged) MoveDamagedFileAside(cachePath);
    return result;
}
