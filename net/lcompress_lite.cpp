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
    BitReader(const uint8_t* bytes, int length)
        : bytes_(bytes),
          length_(length),
          totalBits_(uint64_t(length) * 8),
          wideEnd_(length >= 8 ? uint64_t(length - 8) * 8 : 0) {}

    // True while a byte of the stream has not been fetched yet.
    bool InputRemains() const { return (position_ + 7) / 8 < uint64_t(length_); }

    // The stream, the bit position, and the end of the positions from which a 64-bit load stays inside it.
    const uint8_t* Bytes() const { return bytes_; }
    uint64_t& Position() { return position_; }
    uint64_t WideEnd() const { return wideEnd_; }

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
    uint64_t wideEnd_;
    uint64_t position_ = 0;
};

// Copies length bytes from an earlier stretch of the output in 16-byte moves, writing up to 15 bytes beyond. The
// source ends at or before the destination, so every byte a move reads that matters was written before it.
inline void CopyEarlier(uint8_t* to, const uint8_t* from, uint32_t length) {
    uint8_t chunk[16];
    memcpy(chunk, from, 16);
    memcpy(to, chunk, 16);
    for (uint32_t done = 16; done < length; done += 16) {
        memcpy(chunk, from + done, 16);
        memcpy(to + done, chunk, 16);
    }
}

}  // namespace

LCompressLite::LCompressLite() : stack_{}, dictionary_{} {}

void LCompressLite::ClearDictionary(uint32_t from) {
    // Only prefix walks read the table, and only entries this block wrote or zeros: the entries from the next one on
    // that an earlier block wrote are cleared when a block turns to walking, not at every block.
    if (usedEnd_ > from) memset(static_cast<void*>(&dictionary_[from]), 0, sizeof(Entry) * (usedEnd_ - from));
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

int LCompressLite::DecodeRun(const uint8_t* bits, uint64_t& position, uint64_t wideEnd, int width, uint8_t* out,
                             int length, int lengthLimit, Block& block) {
    uint64_t at = position;
    const int shift = 64 - width;
    uint32_t next = block.next;
    uint32_t previous = block.previous;
    uint32_t previousLength = block.previousLength;
    uint8_t firstChar = block.firstChar;
    // Whether unwinding the previous string would meet a prefix above 0x7FFF.
    uint8_t previousBad = previous > 255 && spans_[previous].bad;
    while (at < wideEnd && next < kCodeLimit && length <= lengthLimit) {
        uint64_t window;
        memcpy(&window, bits + (at >> 3), 8);
        const uint32_t code = static_cast<uint32_t>((__builtin_bswap64(window) << (at & 7)) >> shift);
        const uint32_t room = static_cast<uint32_t>(lengthLimit - length);
        uint8_t* to = out + length;
        uint32_t depth;
        uint8_t head;
        if (code < 256) {
            *to = static_cast<uint8_t>(code);
            depth = 1;
            head = static_cast<uint8_t>(code);
        } else if (code >= kFirstStringCode && code < next) {
            const Span source = spans_[code];
            depth = source.length;
            if (source.bad || depth > room) break;
            CopyEarlier(to, out + source.offset, depth);
            head = source.head;
        } else if (code == next) {
            depth = previousLength + 1;
            if (previousBad || depth > room) break;
            CopyEarlier(to, to - previousLength, previousLength);
            to[previousLength] = firstChar;
            head = firstChar;
        } else {
            break;
        }
        at += static_cast<uint64_t>(width);
        const uint8_t bad = previous > kPrefixLimit || previousBad;
        dictionary_[next] = Entry{previous, head};
        spans_[next] = Span{static_cast<uint32_t>(length) - previousLength, static_cast<uint16_t>(previousLength + 1),
                            bad, firstChar};
        // A string that was copied had a sound entry; the entry being defined is the one just written.
        previousBad = code == next ? bad : 0;
        ++next;
        previous = code;
        previousLength = depth;
        firstChar = head;
        length += static_cast<int>(depth);
    }
    position = at;
    block = Block{next, previous, previousLength, firstChar};
    return length;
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
        // The previous code's string ends where the output does; firstChar is its first character.
        uint32_t previousLength = 1;
        // A block that starts with a code above 255, or names a code beyond the next one, can make an entry
        // follow a prefix written later; such a block is unwound through the prefixes, as the format defines.
        bool walkPrefixes = code > 255;
        if (walkPrefixes) ClearDictionary(next);
        bool reset = false;
        bool finished = false;

        for (;;) {
            if (!walkPrefixes) {
                Block block{next, previous, previousLength, firstChar};
                length = DecodeRun(reader.Bytes(), reader.Position(), reader.WideEnd(), width, out, length,
                                   capacity - 16, block);
                next = block.next;
                previous = block.previous;
                previousLength = block.previousLength;
                firstChar = block.firstChar;
            }
            if (!reader.InputRemains()) break;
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
            if (code > next && !walkPrefixes) {
                walkPrefixes = true;
                ClearDictionary(next);
            }
            int depth = 0;
            uint32_t offset = static_cast<uint32_t>(length);
            const uint8_t previousHead = firstChar;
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
                uint32_t sourceOffset = defining ? offset - previousLength : source.offset;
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
                uint8_t bad = previous > kPrefixLimit || (previous > 255 && spans_[previous].bad);
                spans_[next] =
                    Span{offset - previousLength, static_cast<uint16_t>(previousLength + 1), bad, previousHead};
            }
            ++next;
            previous = code;
            previousLength = static_cast<uint32_t>(depth);
        }
        if (next > usedEnd_) usedEnd_ = next;
        if (result != kDecoded || finished || !reset) break;
    }
    if (decodedLength) *decodedLength = length;
    return result;
}
