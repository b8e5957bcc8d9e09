// Decoding of "WMC15" bodies.
#include "net/lcompress_lite.h"

#include <cstring>

namespace {

constexpr uint32_t kEndCode = 256;
constexpr uint32_t kGrowCode = 257;
constexpr uint32_t kResetCode = 258;
constexpr uint32_t kFirstStringCode = 259;
constexpr int kStartWidth = 9;
constexpr int kMaxWidth = 32;
constexpr char kMagic[5] = {'W', 'M', 'C', '1', '5'};

// Codes are written most significant bit first; the reader keeps its bit position across dictionary resets.
class BitReader {
  public:
    BitReader(const uint8_t* bytes, int length) : bytes_(bytes), length_(length), totalBits_(uint64_t(length) * 8) {}

    // True while a byte of the stream has not been fetched yet.
    bool InputRemains() const { return (position_ + 7) / 8 < uint64_t(length_); }

    // False when the stream ends inside the code.
    bool Read(int width, uint32_t& code) {
        if (position_ + uint64_t(width) > totalBits_) return false;
        uint64_t byte = position_ >> 3;
        uint64_t window = 0;
        if (byte + 8 <= uint64_t(length_)) {
            memcpy(&window, bytes_ + byte, 8);
            window = __builtin_bswap64(window);
        } else {
            for (int i = 0; i < 8; ++i) {
                window <<= 8;
                if (byte + i < uint64_t(length_)) window |= bytes_[byte + i];
            }
        }
        window <<= (position_ & 7);
        code = static_cast<uint32_t>(window >> (64 - width));
        position_ += uint64_t(width);
        return true;
    }

  private:
    const uint8_t* bytes_;
    int length_;
    uint64_t totalBits_;
    uint64_t position_ = 0;
};

}  // namespace

LCompressLite::LCompressLite() : stack_{}, dictionary_{} {}

void LCompressLite::ClearDictionary() {
    // Only the entries an earlier block wrote need clearing; the output is the same as clearing the whole table.
    if (usedEnd_ > kFirstStringCode)
        memset(static_cast<void*>(&dictionary_[kFirstStringCode]), 0, sizeof(Entry) * (usedEnd_ - kFirstStringCode));
    usedEnd_ = kFirstStringCode;
}

bool LCompressLite::Unwind(uint32_t code, int& depth) {
    while (code > 255) {
        if (depth + 1 >= static_cast<int>(kCodeLimit)) return false;
        stack_[depth++] = static_cast<uint8_t>(dictionary_[code].character);
        code = dictionary_[code].prefix;
        if (code > kPrefixLimit) return false;
    }
    if (depth + 1 >= static_cast<int>(kCodeLimit)) return false;
    stack_[depth++] = static_cast<uint8_t>(code);
    return true;
}

int LCompressLite::Decode(const char* input, int inputLength, char* output, int capacity, int* decodedLength) {
    if (decodedLength) *decodedLength = 0;
    if (!input || inputLength < 5 || memcmp(input, kMagic, sizeof kMagic) != 0) return kNoMagic;
    if (!output || capacity < 0) capacity = 0;
    auto* out = reinterpret_cast<uint8_t*>(output);
    BitReader reader(reinterpret_cast<const uint8_t*>(input) + 5, inputLength - 5);
    int length = 0;
    int result = kDecoded;

    while (reader.InputRemains()) {
        ClearDictionary();
        int width = kStartWidth;
        uint32_t next = kFirstStringCode;
        uint32_t code;
        if (!reader.Read(width, code) || code == kEndCode) break;
        if (length >= capacity) {
            result = kOutputFull;
            break;
        }
        out[length++] = static_cast<uint8_t>(code);
        uint32_t previous = code;
        uint8_t firstChar = static_cast<uint8_t>(code);
        // Where the previous code's string lies in the output.
        uint32_t previousOffset = static_cast<uint32_t>(length - 1);
        uint32_t previousLength = 1;
        // A block that starts with a code above 255, or names a code beyond the next one, can make an entry
        // follow a prefix written later; such a block is unwound through the prefixes, as the format defines.
        bool walkPrefixes = code > 255;
        bool reset = false;
        bool finished = false;

        while (reader.InputRemains()) {
            if (length > capacity - 5) {
                result = kOutputFull;
                break;
            }
            if (!reader.Read(width, code) || code == kEndCode) {
                finished = true;
                break;
            }
            if (code == kResetCode) {
                reset = true;
                break;
            }
            if (code == kGrowCode) {
                if (width == kMaxWidth) {
                    result = kUndecodable;
                    break;
                }
                ++width;
                continue;
            }
            if (code >= kCodeLimit) {
                result = kUndecodable;
                break;
            }
            if (code > next) walkPrefixes = true;
            int depth = 0;
            uint32_t offset = static_cast<uint32_t>(length);
            if (walkPrefixes) {
                bool unwound;
                if (code < next) {
                    unwound = Unwind(code, depth);
                } else {
                    // The string being defined right now: the previous string and its own first character.
                    stack_[depth++] = firstChar;
                    unwound = Unwind(previous, depth);
                }
                if (!unwound) {
                    result = kUndecodable;
                    break;
                }
                if (depth > capacity - length) {
                    result = kOutputFull;
                    break;
                }
                for (int i = depth - 1; i >= 0; --i) out[length++] = stack_[i];
                firstChar = stack_[depth - 1];
            } else if (code < 256) {
                if (capacity - length < 1) {
                    result = kOutputFull;
                    break;
                }
                out[length++] = static_cast<uint8_t>(code);
                depth = 1;
                firstChar = static_cast<uint8_t>(code);
            } else {
                // code < next names an entry of this block; code == next is the previous string plus its first
                // character. Either way the string is a copy of earlier output.
                bool defining = code == next;
                const Span& source = defining ? spans_[previous] : spans_[code];
                uint32_t sourceOffset = defining ? previousOffset : source.offset;
                uint32_t sourceLength = defining ? previousLength : source.length;
                bool bad = (defining ? previous > 255 : true) && source.bad;
                depth = static_cast<int>(sourceLength + (defining ? 1 : 0));
                if (bad || depth >= static_cast<int>(kCodeLimit)) {
                    result = kUndecodable;
                    break;
                }
                if (depth > capacity - length) {
                    result = kOutputFull;
                    break;
                }
                if (sourceLength <= 16 && capacity - length >= 16) {
                    // Most strings are a few bytes: one fixed copy, whose tail the next strings overwrite.
                    uint8_t chunk[16];
                    memcpy(chunk, out + sourceOffset, 16);
                    memcpy(out + length, chunk, 16);
                } else {
                    memcpy(out + length, out + sourceOffset, sourceLength);
                }
                if (defining) out[length + sourceLength] = out[sourceOffset];
                length += depth;
                firstChar = out[offset];
            }
            // A stream that never resets would run past the table; no encoder that the decoder serves does that.
            if (next >= static_cast<uint32_t>(kDictionarySize)) {
                result = kUndecodable;
                break;
            }
            dictionary_[next] = Entry{previous, firstChar};
            if (!walkPrefixes) {
                uint32_t bad = previous > kPrefixLimit || (previous > 255 && spans_[previous].bad);
                spans_[next] = Span{previousOffset, previousLength + 1, bad};
            }
            ++next;
            if (next > usedEnd_) usedEnd_ = next;
            previous = code;
            previousOffset = offset;
            previousLength = static_cast<uint32_t>(depth);
        }
        if (result != kDecoded || finished || !reset) break;
    }
    if (decodedLength) *decodedLength = length;
    return result;
}
