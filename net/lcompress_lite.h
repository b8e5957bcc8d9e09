// LCompressLite: the decoder of the "WMC15" bodies, an LZW bit stream of variable-width codes with explicit
// width-grow and dictionary-reset codes. One decoder per client; it allocates nothing per body.
#pragma once

#include <cstdint>

class LCompressLite {
  public:
    enum Result : int { kDecoded = 0, kOutputFull = 201, kNoMagic = 203, kUndecodable = 206 };

    LCompressLite();
    LCompressLite(const LCompressLite&) = delete;
    LCompressLite& operator=(const LCompressLite&) = delete;

    // Decodes a whole body into output; never writes past capacity. The bytes after the decoded length are
    // scratch.
    int Decode(const char* input, int inputLength, char* output, int capacity, int* decodedLength);

  private:
    static constexpr int kStackSize = 35024;
    static constexpr int kDictionarySize = 35072;
    static constexpr uint32_t kCodeLimit = 35023;
    static constexpr uint32_t kPrefixLimit = 0x7FFF;

    struct Entry {
        uint32_t prefix;
        uint32_t character;
    };
    // Where an entry's string already lies in the output, its first character, and whether unwinding it would
    // meet a prefix above 0x7FFF. Every string of a well-formed block is an earlier stretch of the output, so it is
    // copied from there instead of walked through its prefixes.
    struct Span {
        uint32_t offset;
        uint16_t length;  // below the code limit: a string grows by one character an entry
        uint8_t bad;
        uint8_t head;
    };

    // The state of a block between codes.
    struct Block {
        uint32_t next;
        uint32_t previous;
        uint32_t previousLength;  // the previous string ends where the output does
        uint8_t firstChar;        // of the previous string
    };

    // Zeroes the entries from from on that an earlier block may have written.
    void ClearDictionary(uint32_t from);
    // Decodes the common codes of a well-formed block (literals, entries of the block, the entry being defined)
    // from the bit position on, while each code lies before wideEnd and its string fits before lengthLimit with
    // room for 16-byte moves; returns the output length at the first code that needs every check.
    int DecodeRun(const uint8_t* bits, uint64_t& position, uint64_t wideEnd, int width, uint8_t* out, int length,
                  int lengthLimit, Block& block);
    // Pushes the string of code, last character first; false when the string cannot be unwound.
    bool Unwind(uint32_t code, int& depth);

    uint8_t stack_[kStackSize];
    Entry dictionary_[kDictionarySize];
    Span spans_[kDictionarySize];
    // Entries from 259 up to here may hold strings of an earlier block; the rest are still zero.
    uint32_t usedEnd_ = 259;
};
