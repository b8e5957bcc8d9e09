// The indicator files' DES variant and its file envelope.
//
// Bits are numbered from the least significant bit of the first byte, so a block loaded little-endian into a 64-bit
// word has bit n at position n-1. The standard's permutation tables are used with that numbering, the S-box output
// is placed least significant bit first, and the halves are not swapped after the last round: files written this
// way differ from standard DES, and only this variant reads them back.
#include "formula/des_enc.h"

#include <bit>
#include <cstring>
#include <vector>

#include "win32/fileapi.h"
#include "win32/handle_table.h"

namespace {

const uint8_t kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
                         14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
                         27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};
// Undoes kIp: kIp[39] is 1, so input bit 1 lands at bit 40, and kIpInverse[0] is 40, which brings
// it back to bit 1. A change to one table needs the matching change in the other, or Rounds could
// no longer chain stages without permuting between them.
const uint8_t kIpInverse[64] = {40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
                                62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
                                51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};
const uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                        2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// The first 28 entries fill the C half and the last 28 the D half. No multiple of 8 occurs, so the
// top bit of each key byte does not reach the sub-keys.
const uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                          35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                          46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, the width of a half, so after the sixteenth round both halves stand
// where they began.
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is stored flat as four rows of 16, so an entry is found at row * 16 + column.
const uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2,  8, 4, 6, 15, 11, 1, 10, 9, 3,  14, 5,  0, 12, 7, 1, 15, 13, 8, 10, 3,  7, 4,  12, 5,  6, 11, 0, 14, 9, 2,
     7,  11, 4, 1, 9, 12, 14, 2, 0,  6, 10, 13, 15, 3, 5,  8, 2, 1,  14, 7, 4,  10, 8, 13, 15, 12, 9, 0,  3, 5,  6, 11},
};

// Output bit i of a permutation is input bit table[i] (both numbered from 1).
uint64_t Permute(uint64_t in, const uint8_t* table, int outBits) {
    // Works bit by bit, which is slow, so the block path uses it just to fill DesTables;
    // MakeSubKeys calls it directly, once per key and once per round.
    uint64_t out = 0;
    for (int i = 0; i < outBits; ++i)
        if ((in >> (table[i] - 1)) & 1) out |= uint64_t{1} << i;
    return out;
}

// Byte-indexed lookup tables built once from the permutation tables: a permutation becomes one lookup per input
// byte, and S-box plus P one lookup per six-bit group.
struct DesTables {
    uint64_t ip[8][256];
    uint64_t ipInverse[8][256];
    uint32_t sp[8][64];

    DesTables() {
        for (int b = 0; b < 8; ++b)
            for (int v = 0; v < 256; ++v) {
                // Each byte value is permuted alone in its own place in the word. A permutation
                // moves bits independently, so the results for eight bytes can later be combined
                // with OR.
                uint64_t in = uint64_t(v) << (8 * b);
                ip[b][v] = Permute(in, kIp, 64);
                ipInverse[b][v] = Permute(in, kIpInverse, 64);
            }
        for (int k = 0; k < 8; ++k)
            for (int x = 0; x < 64; ++x) {
                int b1 = x & 1, b2 = (x >> 1) & 1, b3 = (x >> 2) & 1, b4 = (x >> 3) & 1, b5 = (x >> 4) & 1,
                    b6 = (x >> 5) & 1;
                // The outer bits b1 and b6 pick the row and the inner four the column, with the
                // first bit weighing most. For k = 0 and x = 1 that is row 2, column 0, entry 32,
                // which holds 4; P then moves bit 3 to bit 23, so sp[0][1] is 0x400000.
                uint32_t v = kSBoxes[k][(2 * b1 + b6) * 16 + 8 * b2 + 4 * b3 + 2 * b4 + b5];
                sp[k][x] = static_cast<uint32_t>(Permute(uint64_t(v) << (4 * k), kP, 32));
            }
    }
};

const DesTables& Tables() {
    // Built on the first call and only read afterwards. The language makes the initialisation of a
    // local static run once even when several threads arrive together.
    static const DesTables tables;
    return tables;
}

uint64_t Lookup64(const uint64_t (*table)[256], uint64_t x, int bytes) {
    uint64_t out = 0;
    for (int b = 0; b < bytes; ++b) out |= table[b][(x >> (8 * b)) & 0xFF];
    return out;
}

// The expansion's six-bit group k is the run of R's bits 4k to 4k+5 (bit 0 standing for bit 32), so with bit n at
// position n-1 each group is a window of R rotated right by 4k-1.
uint32_t Feistel(const DesTables& t, uint32_t r, uint64_t subKey) {
    uint32_t out = 0;
    for (int k = 0; k < 8; ++k) {
        // Adding 31 instead of taking 1 away keeps the count from going negative. Group 0 rotates
        // by 31, which brings R's top bit to position 0 as the expansion wants; group 1 rotates by
        // 3 and starts at position 3.
        uint32_t window = std::rotr(r, (4 * k + 31) % 32);
        // The mask comes after the XOR, so the higher bits of the window and of the shifted
        // sub-key drop out together. The boxes' outputs occupy separate bits after P, so combining
        // them with XOR loses nothing.
        out ^= t.sp[k][(window ^ static_cast<uint32_t>(subKey >> (6 * k))) & 63];
    }
    return out;
}

// Sixteen rounds on the halves of an initially permuted block. Stages of triple DES chain on the halves directly:
// the final permutation of one stage and the initial permutation of the next cancel.
void Rounds(const DesTables& t, uint32_t& l, uint32_t& r, const uint64_t* schedule, bool decipher) {
    if (!decipher) {
        for (int i = 0; i < 16; ++i) {
            uint32_t next = l ^ Feistel(t, r, schedule[i]);
            l = r;
            r = next;
        }
    } else {
        for (int i = 15; i >= 0; --i) {
            // Exactly undoes one enciphering round. That round left the old r in l and the old l,
            // XORed with Feistel of the old r, in r; so Feistel of l under the same sub-key
            // recovers the old l. The sub-keys must therefore run from 15 down to 0.
            uint32_t next = r ^ Feistel(t, l, schedule[i]);
            r = l;
            l = next;
        }
    }
}

uint64_t CryptBlock(const DesTables& t, uint64_t block, const uint64_t* first, const uint64_t* second, bool decipher) {
    uint64_t ip = Lookup64(t.ip, block, 8);
    uint32_t l = static_cast<uint32_t>(ip), r = static_cast<uint32_t>(ip >> 32);
    Rounds(t, l, r, first, decipher);
    // Triple mode runs first, second, first, with the middle stage in the opposite direction.
    // Deciphering mirrors this, so the stages undo each other from the outside in. With two equal
    // schedules the first two stages cancel and the result is that of single mode, which a null
    // second selects.
    if (second) {
        Rounds(t, l, r, second, !decipher);
        Rounds(t, l, r, first, decipher);
    }
    return Lookup64(t.ipInverse, uint64_t(l) | (uint64_t(r) << 32), 8);
}

void MakeSubKeys(const uint8_t key[8], uint64_t schedule[16]) {
    uint64_t k = 0;
    for (int b = 0; b < 8; ++b) k |= uint64_t(key[b]) << (8 * b);
    // C takes the low 28 bits of the result and D the next 28, in line with the order of kPc1.
    uint64_t cd = Permute(k, kPc1, 56);
    uint32_t c = static_cast<uint32_t>(cd & 0x0FFFFFFF), d = static_cast<uint32_t>(cd >> 28);
    for (int i = 0; i < 16; ++i) {
        // Toward bit 1: bit n of the rotated half is bit n+shift of the old one.
        int s = kShifts[i];
        // Bits that fall off the low end re-enter at bit 28, and the mask removes what the left
        // shift pushes beyond it. The rotation is applied to the previous round's half, so the
        // shifts accumulate and the rounds must be made in order.
        c = ((c >> s) | (c << (28 - s))) & 0x0FFFFFFF;
        d = ((d >> s) | (d << (28 - s))) & 0x0FFFFFFF;
        schedule[i] = Permute(uint64_t(c) | (uint64_t(d) << 28), kPc2, 48);
    }
}

uint64_t LoadLe(const uint8_t* p) {
    uint64_t v = 0;
    // The cast comes before the shift because a byte would otherwise be promoted to int, where
    // shifts of 32 and more are undefined. Going byte by byte also makes the result independent of
    // alignment and of the machine's byte order.
    for (int b = 0; b < 8; ++b) v |= uint64_t(p[b]) << (8 * b);
    return v;
}

void StoreLe(uint8_t* p, uint64_t v) {
    for (int b = 0; b < 8; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
}

void PutLe32(uint8_t* p, uint32_t v) {
    for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
}

uint32_t GetLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t RoundUpToBlock(uint32_t n) {
    // 0 stays 0, 1 becomes 8, 8 stays 8 and 9 becomes 16. A value above 0xFFFFFFF8 would wrap to
    // 0, so callers must keep n at or below that.
    return (n + 7u) & ~7u;
}

struct FileCloser {
    HANDLE h;
    ~FileCloser() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

bool WriteAll(HANDLE h, const void* data, uint32_t n) {
    DWORD written = 0;
    // A write that succeeds but stores fewer bytes than asked counts as a failure.
    return WriteFile(h, data, n, &written, nullptr) && written == n;
}

// Fills the buffer as far as the file allows; false only for a read error.
bool ReadUpTo(HANDLE h, uint8_t* buffer, uint32_t n, uint32_t* got) {
    *got = 0;
    while (*got < n) {
        DWORD read = 0;
        if (!ReadFile(h, buffer + *got, n - *got, &read, nullptr)) return false;
        // A successful read of no bytes is the end of the file. Looping until then means a count
        // below n tells the callers they hold the last piece, not merely a short read.
        if (read == 0) break;
        *got += read;
    }
    return true;
}

}  // namespace

CDesEnc::CDesEnc(const char* key) {
    // The result is dropped here, so whoever constructs the object learns from IsUsable whether
    // the key was taken.
    SetKey(key);
}

CDesEnc::~CDesEnc() {
    // The key and its schedules are the whole secret; leave nothing of them in freed memory.
    volatile uint8_t* p = key_;
    // Writing through a volatile pointer keeps the compiler from removing these stores as dead,
    // which it may do with a plain memset just before the object ends.
    for (size_t i = 0; i < sizeof key_; ++i) p[i] = 0;
    volatile uint64_t* s1 = schedule1_;
    volatile uint64_t* s2 = schedule2_;
    for (int i = 0; i < 16; ++i) {
        s1[i] = 0;
        s2[i] = 0;
    }
}

bool CDesEnc::SetKey(const char* key) {
    // Cleared first, so a refused key also disables an object that held a good one before.
    usable_ = false;
    // Looking at no more than 17 bytes is enough to tell a key of 16 characters from one that is
    // too long.
    size_t n = key ? strnlen(key, 17) : 0;
    if (n == 0 || n > 16) return false;
    // Shorter keys are padded with zeros, and the padding matters: the envelope carries and
    // compares the full 16 bytes.
    memset(key_, 0, sizeof key_);
    memcpy(key_, key, n);
    MakeSubKeys(key_, schedule1_);
    // From nine characters on, bytes 8 to 15 form the second key; a nine-character key gives one
    // of a single character and seven zeros. In single mode schedule2_ may still hold an earlier
    // key's values, so it must not be used unless triple_ is set.
    triple_ = n > 8 ? 1 : 0;
    if (triple_) MakeSubKeys(key_ + 8, schedule2_);
    usable_ = true;
    return true;
}

void CDesEnc::Encrypt(void* destination, const void* source, size_t length) const {
    const DesTables& t = Tables();
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    // Each block is loaded whole before its result is stored, which is what allows working in
    // place. A length of 20 handles 16 bytes and leaves 4. The file and buffer methods test
    // usable_ before they get here.
    for (size_t at = 0; at + 8 <= length; at += 8)
        StoreLe(out + at, CryptBlock(t, LoadLe(in + at), schedule1_, triple_ ? schedule2_ : nullptr, false));
}

void CDesEnc::Decrypt(void* destination, const void* source, size_t length) const {
    const DesTables& t = Tables();
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    for (size_t at = 0; at + 8 <= length; at += 8)
        StoreLe(out + at, CryptBlock(t, LoadLe(in + at), schedule1_, triple_ ? schedule2_ : nullptr, true));
}

void CDesEnc::BuildHeader(uint32_t plainSize, uint8_t header[kDesEnvelopeHeader]) const {
    // Bytes 0 to 3 hold the version 1, bytes 4 to 7 the plain size, both little-endian and
    // unenciphered, and bytes 8 to 23 the padded key enciphered under itself.
    PutLe32(header, 1);
    PutLe32(header + 4, plainSize);
    Encrypt(header + 8, key_, sizeof key_);
}

bool CDesEnc::CheckHeader(const uint8_t header[kDesEnvelopeHeader], uint32_t* plainSize) const {
    uint8_t key[16];
    Decrypt(key, header + 8, sizeof key);
    // Another key would decipher the stored copy to something other than itself, so comparing it
    // with key_ tells whether this object fits the envelope. The size is handed out even on a
    // mismatch and is not covered by the comparison, so callers must check the result first and
    // then hold the size against the body.
    bool same = GetLe32(header) == 1 && memcmp(key, key_, sizeof key) == 0;
    *plainSize = GetLe32(header + 4);
    return same;
}

bool CDesEnc::EncryptFile(const char* plainPath, const char* cipherPath) const {
    if (!usable_ || !plainPath || !cipherPath) return false;
    FileCloser in{CreateFileA(plainPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (in.h == INVALID_HANDLE_VALUE) return false;
    FileCloser out{CreateFileA(cipherPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (out.h == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    DWORD size = GetFileSize(in.h, &high);
    // The header has 32 bits for the size, so a file of 4 GiB or more is refused.
    if (size == INVALID_FILE_SIZE || high != 0) return false;
    uint8_t header[kDesEnvelopeHeader];
    BuildHeader(size, header);
    if (!WriteAll(out.h, header, sizeof header)) return false;
    std::vector<uint8_t> chunk(kDesChunkSize);
    for (;;) {
        uint32_t n = 0;
        if (!ReadUpTo(in.h, chunk.data(), kDesChunkSize, &n)) return false;
        if (n == 0) return true;
        // The chunk size is a multiple of 8, so padding arises in the last chunk alone: 20 bytes
        // left over become 24, with four zeros. A short read in mid-file would put zeros inside
        // the data, which is why ReadUpTo fills the chunk.
        uint32_t whole = RoundUpToBlock(n);
        memset(chunk.data() + n, 0, whole - n);
        Encrypt(chunk.data(), chunk.data(), whole);
        if (!WriteAll(out.h, chunk.data(), whole)) return false;
        // A last piece of 10233 to 10239 bytes also rounds up to a full chunk; the next read then
        // finds nothing and ends the loop above. An empty file gives an envelope of just the
        // header.
        if (whole != kDesChunkSize) return true;
    }
}

bool CDesEnc::DecryptFile(const char* cipherPath, const char* plainPath) const {
    if (!usable_ || !cipherPath || !plainPath) return false;
    FileCloser in{
        CreateFileA(cipherPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (in.h == INVALID_HANDLE_VALUE) return false;
    FileCloser out{CreateFileA(plainPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (out.h == INVALID_HANDLE_VALUE) return false;
    uint8_t header[kDesEnvelopeHeader];
    uint32_t got = 0;
    if (!ReadUpTo(in.h, header, sizeof header, &got) || got != sizeof header) return false;
    uint32_t plainSize = 0;
    if (!CheckHeader(header, &plainSize)) return false;
    std::vector<uint8_t> chunk(kDesChunkSize);
    uint64_t total = 0;
    for (;;) {
        uint32_t n = 0;
        if (!ReadUpTo(in.h, chunk.data(), kDesChunkSize, &n)) return false;
        if (n == 0) break;
        uint32_t whole = RoundUpToBlock(n);
        memset(chunk.data() + n, 0, whole - n);
        Decrypt(chunk.data(), chunk.data(), whole);
        if (!WriteAll(out.h, chunk.data(), whole)) return false;
        total += whole;
        if (whole != kDesChunkSize) break;
    }
    // The total includes the padding, so it may exceed the stored size, but a smaller one means
    // the body was cut short.
    if (total < plainSize) return false;
    // Cuts off the padding that was written with the last block: a plain size of 20 leaves a body
    // of 24, and the file is ended at 20.
    return SetFilePointer(out.h, static_cast<LONG>(plainSize), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           SetEndOfFile(out.h);
}

bool CDesEnc::EncryptBuffer(const void* plain, size_t size, std::string& envelope) const {
    // The limit keeps the rounding below from wrapping: the largest size let through, 4294967287,
    // rounds up to 4294967288.
    if (!usable_ || size > UINT32_MAX - 8 || (size && !plain)) return false;
    uint32_t body = RoundUpToBlock(static_cast<uint32_t>(size));
    // Filling with zeros supplies the padding in advance. The pointer is taken afterwards because
    // assign may move the string's storage.
    envelope.assign(kDesEnvelopeHeader + size_t(body), '\0');
    auto* out = reinterpret_cast<uint8_t*>(envelope.data());
    BuildHeader(static_cast<uint32_t>(size), out);
    // An empty input may come with a null pointer, which memcpy must not be given even for no
    // bytes.
    if (size) memcpy(out + kDesEnvelopeHeader, plain, size);
    Encrypt(out + kDesEnvelopeHeader, out + kDesEnvelopeHeader, body);
    return true;
}

bool CDesEnc::DecryptBuffer(const void* envelope, size_t size, std::string& plain) const {
    // Emptied before the checks, so a refusal does not leave an earlier result in it.
    plain.clear();
    if (!usable_ || !envelope || size < kDesEnvelopeHeader) return false;
    const auto* in = static_cast<const uint8_t*>(envelope);
    uint32_t plainSize = 0;
    if (!CheckHeader(in, &plainSize)) return false;
    // The stored size is checked against the body that is there before anything is allocated for it.
    size_t body = size - kDesEnvelopeHeader;
    size_t whole = (body + 7) & ~size_t{7};
    if (whole < plainSize) return false;
    plain.assign(in + kDesEnvelopeHeader, in + size);
    plain.resize(whole, '\0');
    Decrypt(plain.data(), plain.data(), whole);
    // Drops the padding and whatever else lies beyond the stored size: a 48-byte envelope has a
    // body of 24, and a stored size of 20 keeps the first 20.
    plain.resize(plainSize);
    return true;
}
