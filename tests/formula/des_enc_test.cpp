// The indicator files' cipher: known answers from a second, bit-by-bit implementation written here, round trips in
// both modes, and the file envelope's sizes, key check and truncation.
#include "formula/des_enc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/harness.h"

namespace {

// A plain bit-array DES, one bit per byte, written from the standard's tables. In standard mode it numbers bits
// from the most significant bit, places S-box output most significant bit first and swaps the halves at the end;
// in variant mode it does none of these. Standard mode is checked against published DES vectors, which checks the
// tables typed here; variant mode then gives the answers the terminal's cipher must reproduce.
struct ReferenceDes {
    // Entries are bit numbers counted from 1: output bit 1 is input bit 58. The tables that follow
    // read the same way, up to the shifts.
    static constexpr int ip[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                   62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                   57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                   61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
    // Widens 32 bits to 48. Each group of six repeats the edge bits of its neighbours: the first
    // takes 32, 1, 2, 3, 4, 5 and the second starts again at 4.
    static constexpr int e[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                  12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                  22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
    static constexpr int p[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                  2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
    // Leaves out bits 8, 16 and so on to 64. In standard numbering that is the lowest bit of each
    // key byte, in the variant's the highest, so an ASCII key loses nothing in variant mode.
    static constexpr int pc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
    static constexpr int pc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
    // Left turns of each 28-bit half per round. They add up to 28, so after round 16 both halves
    // are back where they started.
    static constexpr int shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
    // Indexed by box, row and column; each entry is a 4-bit value.
    static constexpr int s[8][4][16] = {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
                                         {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
                                         {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
                                         {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
                                        {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
                                         {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
                                         {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
                                         {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
                                        {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
                                         {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
                                         {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
                                         {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
                                        {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
                                         {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
                                         {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
                                         {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
                                        {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
                                         {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
                                         {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
                                         {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
                                        {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
                                         {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
                                         {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
                                         {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
                                        {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
                                         {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
                                         {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
                                         {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
                                        {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
                                         {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
                                         {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
                                         {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

    // Declared before subKeys and set in the initializer list, because the constructor body
    // already needs it: Bits reads it to number the key's bits.
    bool standard;
    // Sixteen sub-keys of 48 bits, in enciphering order; deciphering walks them backwards.
    std::vector<std::vector<int>> subKeys;

    // Bits of 8 bytes, element n-1 holding bit n of the mode's numbering.
    std::vector<int> Bits(const uint8_t* bytes) const {
        // A first byte of 0x80 sets bit 1 in standard mode but bit 8 in variant mode.
        std::vector<int> bits(64);
        for (int n = 0; n < 64; ++n)
            bits[n] = standard ? (bytes[n / 8] >> (7 - n % 8)) & 1 : (bytes[n / 8] >> (n % 8)) & 1;
        return bits;
    }
    // The inverse of Bits for the same mode. The output is cleared first because bits are only
    // ever ORed in.
    void Bytes(const std::vector<int>& bits, uint8_t* bytes) const {
        memset(bytes, 0, 8);
        for (int n = 0; n < 64; ++n)
            if (bits[n]) bytes[n / 8] |= standard ? 1 << (7 - n % 8) : 1 << (n % 8);
    }
    // Builds each output bit from the input bit its table entry names. As a table may repeat or
    // omit numbers, this one helper permutes, widens (e) and narrows (pc1, pc2).
    static std::vector<int> Select(const std::vector<int>& in, const int* table, int count) {
        std::vector<int> out(count);
        for (int i = 0; i < count; ++i) out[i] = in[table[i] - 1];
        return out;
    }

    // Derives the sub-keys: pc1 picks 56 key bits, which are split into two halves, turned before
    // each round and narrowed to 48 bits by pc2. The key is not needed after construction.
    ReferenceDes(const uint8_t key[8], bool standardMode) : standard(standardMode) {
        std::vector<int> cd = Select(Bits(key), pc1, 56);
        std::vector<int> c(cd.begin(), cd.begin() + 28), d(cd.begin() + 28, cd.end());
        for (int round = 0; round < 16; ++round) {
            // The turns build up, since c and d are rotated in place. Starting each round from the
            // original halves would give wrong sub-keys from round 2 on.
            std::rotate(c.begin(), c.begin() + shifts[round], c.end());
            std::rotate(d.begin(), d.begin() + shifts[round], d.end());
            std::vector<int> joined(c);
            joined.insert(joined.end(), d.begin(), d.end());
            subKeys.push_back(Select(joined, pc2, 48));
        }
    }

    // The round function: widens a half to 48 bits, mixes in the sub-key, puts each group of six
    // bits through its own S-box and permutes the resulting 32 bits.
    std::vector<int> F(const std::vector<int>& r, const std::vector<int>& k) const {
        std::vector<int> x = Select(r, e, 48), out(32);
        for (int i = 0; i < 48; ++i) x[i] ^= k[i];
        for (int g = 0; g < 8; ++g) {
            const int* b = &x[6 * g];
            // The outer two bits choose the row, the inner four the column. Bits 0 1 1 0 1 1 give
            // row 1, column 13, which is 5 in the first box. Standard mode then stores 0 1 0 1,
            // the variant 1 0 1 0.
            int v = s[g][2 * b[0] + b[5]][8 * b[1] + 4 * b[2] + 2 * b[3] + b[4]];
            for (int j = 0; j < 4; ++j) out[4 * g + j] = standard ? (v >> (3 - j)) & 1 : (v >> j) & 1;
        }
        return Select(out, p, 32);
    }

    // Enciphers or deciphers one block of 8 bytes. The input is fully read before the output is
    // written, so both may be the same buffer.
    void Block(const uint8_t in[8], uint8_t out[8], bool decipher) const {
        std::vector<int> bits = Select(Bits(in), ip, 64);
        std::vector<int> l(bits.begin(), bits.begin() + 32), r(bits.begin() + 32, bits.end());
        if (standard || !decipher) {
            // Standard deciphering is enciphering with the sub-keys in reverse order.
            for (int i = 0; i < 16; ++i) {
                // One round is (L, R) <- (R, L ^ f(R, K)). R passes through unchanged, which is
                // what lets a later step compute the same f again and cancel it.
                std::vector<int> fr = F(r, subKeys[decipher ? 15 - i : i]);
                for (int j = 0; j < 32; ++j) l[j] ^= fr[j];
                std::swap(l, r);
            }
        } else {
            // Without the final swap the variant deciphers with rounds of its own: (L, R) <- (R ^ f(L, K), L).
            for (int i = 15; i >= 0; --i) {
                // After an enciphering round the left half holds the old R, so f(l, K) is the
                // value that was mixed in. XORing it into r restores the old L, and the swap puts
                // both halves back in place.
                std::vector<int> fl = F(l, subKeys[i]);
                for (int j = 0; j < 32; ++j) r[j] ^= fl[j];
                std::swap(l, r);
            }
        }
        // The standard outputs R16 L16, the variant L16 R16.
        std::vector<int> joined = standard ? r : l;
        const std::vector<int>& second = standard ? l : r;
        joined.insert(joined.end(), second.begin(), second.end());
        std::vector<int> inverse(64);
        // Undoes ip without a second table by using its entries as targets: joined bit 1 goes to
        // output bit 58, the place ip took it from.
        for (int i = 0; i < 64; ++i) inverse[ip[i] - 1] = joined[i];
        Bytes(inverse, out);
    }
};

// Two digits make one byte; an odd digit at the end is dropped.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; text[i] && text[i + 1]; i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
    return out;
}

// The C++ standard fixes mt19937's output, so a seed gives the same bytes on every run and a
// failing seed can be replayed.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out) b = static_cast<uint8_t>(gen());
    return out;
}

}  // namespace

// The other tests rely on this one: their expected bytes come from the same tables in variant
// mode, so a mistyped entry should show here first, against values from outside.
TEST(DesReference, StandardModeGivesPublishedVectors) {
    struct Case {
        const char *key, *plain, *cipher;
    };
    for (auto c : std::vector<Case>{{"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
                                    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"}}) {
        // The key bytes are a temporary that ends with this statement. That is enough, as the
        // constructor turns them into sub-keys and keeps no pointer.
        ReferenceDes des(Hex(c.key).data(), true);
        uint8_t out[8];
        des.Block(Hex(c.plain).data(), out, false);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 8), Hex(c.cipher)) << c.key;
        uint8_t back[8];
        // Deciphering is checked too, as it takes the sub-keys in the other order.
        des.Block(out, back, true);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 8), Hex(c.plain)) << c.key;
    }
}

TEST(DesEnc, SingleModeMatchesTheReferenceVariant) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The offset of 1000 keeps the block's seeds apart from the key's, so a block never
        // repeats its key's random bytes.
        std::vector<uint8_t> key = RandomBytes(8, seed), block = RandomBytes(8, seed + 1000);
        // Maps each byte to 0x21 to 0x7E. A zero byte would end the text early and change the
        // key's length, and with it the key the cipher sees.
        for (auto& k : key) k = static_cast<uint8_t>(0x21 + k % 94);  // printable, as the cipher takes a text key
        std::string keyText(key.begin(), key.end());
        CDesEnc des(keyText.c_str());
        ASSERT_TRUE(des.IsUsable());
        ASSERT_FALSE(des.IsTriple());
        ReferenceDes reference(key.data(), false);
        uint8_t expected[8], got[8];
        reference.Block(block.data(), expected, false);
        des.Encrypt(got, block.data(), 8);
        ASSERT_EQ(0, memcmp(expected, got, 8)) << "seed " << seed;
        // Source and target are the same buffer, so this also covers deciphering in place.
        des.Decrypt(got, got, 8);
        ASSERT_EQ(0, memcmp(block.data(), got, 8)) << "seed " << seed;
    }
}

// The expected value is built from three single passes of the reference: encipher with the first 8
// characters, decipher with the last 8, encipher with the first again. The halves must differ,
// since with equal ones the first two passes would cancel and leave plain single mode.
TEST(DesEnc, TripleModeIsEdeWithTheSecondHalfOfTheKey) {
    const char* key = "AbCdEfGh12345678";
    CDesEnc des(key);
    ASSERT_TRUE(des.IsTriple());
    ReferenceDes k1(reinterpret_cast<const uint8_t*>(key), false), k2(reinterpret_cast<const uint8_t*>(key + 8), false);
    std::vector<uint8_t> block = RandomBytes(8, 7);
    uint8_t a[8], b[8], c[8], got[8];
    k1.Block(block.data(), a, false);
    k2.Block(a, b, true);
    k1.Block(b, c, false);
    des.Encrypt(got, block.data(), 8);
    EXPECT_EQ(0, memcmp(c, got, 8));
}

// The cases sit on the limits: 8 characters still give single mode, 9 already give triple, 16 is
// the longest key accepted, and 17 or none make the cipher unusable.
TEST(DesEnc, KeyLengthSelectsTheMode) {
    struct Case {
        const char* key;
        bool usable, triple;
    };
    for (auto c : std::vector<Case>{{"", false, false},
                                    {"12345678", true, false},
                                    {"123456789", true, true},
                                    {"1234567890123456", true, true},
                                    {"12345678901234567", false, false}}) {
        CDesEnc des(c.key);
        EXPECT_EQ(des.IsUsable(), c.usable) << c.key;
        // For a refused key the mode is left unchecked, so the table's false there is no promise.
        if (c.usable) {
            EXPECT_EQ(des.IsTriple(), c.triple) << c.key;
        }
    }
    EXPECT_FALSE(CDesEnc(nullptr).IsUsable());
    // Nine characters: the second key is the ninth character followed by zeros.
    CDesEnc nine("12345678A");
    // The array has 16 elements but 9 initializers, so the language zeroes the other 7. That is
    // the padding the key field must show, and k2 below reads it as its key.
    const uint8_t expected[16] = {'1', '2', '3', '4', '5', '6', '7', '8', 'A'};
    EXPECT_EQ(0, memcmp(nine.KeyField(), expected, 16));
    ReferenceDes k1(expected, false), k2(expected + 8, false);
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8}, a[8], b[8], c[8], got[8];
    k1.Block(block, a, false);
    k2.Block(a, b, true);
    k1.Block(b, c, false);
    nine.Encrypt(got, block, 8);
    EXPECT_EQ(0, memcmp(c, got, 8));
}

// 301 bytes are 37 whole blocks and a tail of 5. Encrypt and Decrypt work on whole blocks and must
// leave the tail as it was; padding is the envelope's business. One key has 8 characters and the
// other 16, to reach both modes.
TEST(DesEnc, BuffersRoundTripInBothModesAndLeaveAShortTail) {
    for (const char* key : {"k3y!k3y?", "store-key-16char"}) {
        CDesEnc des(key);
        std::vector<uint8_t> plain = RandomBytes(8 * 37 + 5, 99), work = plain;
        des.Encrypt(work.data(), work.data(), work.size());
        EXPECT_NE(0, memcmp(work.data(), plain.data(), 8 * 37)) << key;
        EXPECT_EQ(0, memcmp(work.data() + 8 * 37, plain.data() + 8 * 37, 5)) << key;
        des.Decrypt(work.data(), work.data(), work.size());
        EXPECT_EQ(work, plain) << key;
    }
}

namespace {

// Gives each test its own file tree and two ciphers with different 16-character keys, both
// therefore in triple mode.
class DesEnvelope : public ::testing::Test {
  protected:
    vxtest::RuntimeTree tree;
    CDesEnc storeKey{"StoreKey0123456A"};
    CDesEnc exportKey{"ExportKey012345B"};

    // The full path the cipher opens. The tree's own WriteFile and ReadFile name the same file as
    // "vexa/program/" plus the name, so the two forms must be kept in step.
    std::string Path(const char* name) const { return tree.Program() + "/" + name; }
    // Copies the bytes because an offset into a string need not be aligned for a 32-bit read. The
    // value comes out in the host's byte order.
    uint32_t Le32(const std::string& s, size_t at) const {
        uint32_t v;
        memcpy(&v, s.data() + at, 4);
        return v;
    }
};

}  // namespace

// An envelope is 24 header bytes (version, plain length, 16-byte key field) and a body rounded up
// to whole blocks. So 10241 bytes need 10248 in the body, a remainder of 17 needs 24, and an empty
// file is the header alone. The stored length is what lets deciphering drop the padding again.
TEST_F(DesEnvelope, EnvelopeSizesAndRoundTrips) {
    struct Case {
        size_t plain, cipherFile;
    };
    for (auto c : std::vector<Case>{{0, 24},
                                    {1, 32},
                                    {8, 32},
                                    {10240, 24 + 10240},
                                    {10241, 24 + 10248},
                                    {3 * 10240 + 17, 24 + 3 * 10240 + 24}}) {
        // Seeding with the size gives each case its own contents.
        std::vector<uint8_t> bytes = RandomBytes(c.plain, static_cast<uint32_t>(c.plain));
        std::string plain(bytes.begin(), bytes.end());
        tree.WriteFile("vexa/program/plain.bin", plain);
        ASSERT_TRUE(storeKey.EncryptFile(Path("plain.bin").c_str(), Path("cipher.bin").c_str())) << c.plain;
        std::string cipher = tree.ReadFile("vexa/program/cipher.bin");
        ASSERT_EQ(cipher.size(), c.cipherFile) << c.plain;
        EXPECT_EQ(Le32(cipher, 0), 1u);
        EXPECT_EQ(Le32(cipher, 4), c.plain);
        ASSERT_TRUE(storeKey.DecryptFile(Path("cipher.bin").c_str(), Path("back.bin").c_str())) << c.plain;
        EXPECT_EQ(tree.ReadFile("vexa/program/back.bin"), plain) << c.plain;

        // The in-memory envelope is the same file.
        std::string envelope, back;
        ASSERT_TRUE(storeKey.EncryptBuffer(plain.data(), plain.size(), envelope));
        // Compares the header and the blocks filled wholly by plain bytes. For 10241 that is 24 +
        // 10240 bytes; the last block, which holds padding, is left out, so the two forms may pad
        // differently.
        EXPECT_EQ(envelope.substr(0, 24 + (c.plain / 8) * 8), cipher.substr(0, 24 + (c.plain / 8) * 8)) << c.plain;
        // Opens the file's bytes with the buffer function, which shows that the two forms can be
        // exchanged.
        ASSERT_TRUE(storeKey.DecryptBuffer(cipher.data(), cipher.size(), back));
        EXPECT_EQ(back, plain);
    }
}

// An empty plain file is enough, as the key field is in the header. It fills bytes 8 to 23 and is
// the 16-character key enciphered under itself, two blocks without the text's terminator.
TEST_F(DesEnvelope, TheKeyFieldIsTheKeyEnciphered) {
    tree.WriteFile("vexa/program/plain.bin", "");
    ASSERT_TRUE(storeKey.EncryptFile(Path("plain.bin").c_str(), Path("cipher.bin").c_str()));
    std::string cipher = tree.ReadFile("vexa/program/cipher.bin");
    uint8_t field[16];
    storeKey.Encrypt(field, "StoreKey0123456A", 16);
    EXPECT_EQ(0, memcmp(cipher.data() + 8, field, 16));
}

// Each cipher must refuse the other's file, and a refused buffer must leave the output string
// empty, so no wrongly deciphered bytes reach the caller.
TEST_F(DesEnvelope, AnotherKeyIsRefusedBothWays) {
    tree.WriteFile("vexa/program/plain.bin", "VxIndex and more");
    ASSERT_TRUE(exportKey.EncryptFile(Path("plain.bin").c_str(), Path("export.bin").c_str()));
    ASSERT_TRUE(storeKey.EncryptFile(Path("plain.bin").c_str(), Path("store.bin").c_str()));
    EXPECT_FALSE(storeKey.DecryptFile(Path("export.bin").c_str(), Path("out.bin").c_str()));
    EXPECT_FALSE(exportKey.DecryptFile(Path("store.bin").c_str(), Path("out.bin").c_str()));
    std::string cipher = tree.ReadFile("vexa/program/export.bin"), plain;
    EXPECT_FALSE(storeKey.DecryptBuffer(cipher.data(), cipher.size(), plain));
    EXPECT_TRUE(plain.empty());
}

// Each case damages one thing in a sound envelope of 10241 plain bytes, and both the file and the
// buffer function must refuse it.
TEST_F(DesEnvelope, DamagedEnvelopesAreRefused) {
    std::vector<uint8_t> bytes = RandomBytes(10241, 5);
    std::string plain(bytes.begin(), bytes.end()), envelope;
    ASSERT_TRUE(storeKey.EncryptBuffer(plain.data(), plain.size(), envelope));
    std::string version2 = envelope;
    // The lowest byte of the version word, which turns 1 into 2.
    version2[0] = 2;
    std::string hugeSize = envelope;
    // Byte 7 is the top byte of the length at 4 to 7, so the length grows from 0x2801 to
    // 0x7F002801, far beyond the body.
    hugeSize[7] = '\x7f';
    struct Case {
        const char* what;
        std::string file;
    };
    // 23 bytes are one short of a header. Cutting 16 bytes leaves a body of 10232, still whole
    // blocks but less than the 10241 promised. The bare header would be valid for an empty file,
    // but here its length is not zero.
    for (const auto& c : std::vector<Case>{{"short header", envelope.substr(0, 23)},
                                           {"body cut short", envelope.substr(0, envelope.size() - 16)},
                                           {"header only", envelope.substr(0, 24)},
                                           {"version 2", version2},
                                           {"size beyond the body", hugeSize}}) {
        tree.WriteFile("vexa/program/damaged.bin", c.file);
        EXPECT_FALSE(storeKey.DecryptFile(Path("damaged.bin").c_str(), Path("out.bin").c_str())) << c.what;
        std::string out;
        EXPECT_FALSE(storeKey.DecryptBuffer(c.file.data(), c.file.size(), out)) << c.what;
    }
    // A source that does not exist is reported by the same false as a damaged one.
    EXPECT_FALSE(storeKey.DecryptFile(Path("missing.bin").c_str(), Path("out.bin").c_str()));
}
