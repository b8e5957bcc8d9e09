// Encoding of "WMC15" bodies.
#include "tools/quotesim/wmc15_encoder.h"

#include <cstdint>
#include <unordered_map>

namespace quotesim {

namespace {

// Packs a byte string into a "WMC15" body: the five-character tag, then LZW codes written most
// significant bit first. The encoder extends the current string while the dictionary knows it,
// emits its code on a miss and numbers the longer string for later use. Codes below 256 stand for
// single bytes, 256 to 258 steer the reader, and strings are numbered from 259. Dictionary, next
// number and width restart together.
constexpr uint32_t kEndCode = 256;
constexpr uint32_t kGrowCode = 257;
constexpr uint32_t kResetCode = 258;
constexpr uint32_t kFirstStringCode = 259;
// Strings are numbered up to 15 bits, so every code that becomes a prefix stays within 0x7FFF.
constexpr uint32_t kCodeSpace = 1u << 15;
constexpr int kStartWidth = 9;

class BitWriter {
  public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void Write(uint32_t code, int width) {
        for (int bit = width - 1; bit >= 0; --bit) {
            current_ = static_cast<uint8_t>((current_ << 1) | ((code >> bit) & 1));
            if (++filled_ == 8) Flush();
        }
    }
    // The last byte is padded with zero bits.
    void Finish() {
        if (filled_ == 0) return;
        current_ = static_cast<uint8_t>(current_ << (8 - filled_));
        Flush();
    }

  private:
    void Flush() {
        out_.push_back(static_cast<char>(current_));
        current_ = 0;
        filled_ = 0;
    }
    std::string& out_;
    uint8_t current_ = 0;
    int filled_ = 0;
};

class Encoder {
  public:
    explicit Encoder(std::string& out) : bits_(out) {}

    void Emit(uint32_t code) {
        // The grow code goes out at the old width: for code 512 at width 9, 257 is written in 9
        // bits and then 512 in 10.
        while (code >= (1u << width_)) {
            bits_.Write(kGrowCode, width_);
            ++width_;
        }
        bits_.Write(code, width_);
    }

    void Encode(const std::string& data) {
        // Empty input is the end code alone: 256 in 9 bits, padded to the bytes 0x80 0x00.
        if (data.empty()) {
            bits_.Write(kEndCode, width_);
            bits_.Finish();
            return;
        }
        uint32_t current = static_cast<uint8_t>(data[0]);
        for (size_t i = 1; i < data.size(); ++i) {
            uint8_t c = static_cast<uint8_t>(data[i]);
            uint32_t key = (current << 8) | c;
            auto found = strings_.find(key);
            if (found != strings_.end()) {
                current = found->second;
                continue;
            }
            Emit(current);
            if (next_ < kCodeSpace) {
                strings_.emplace(key, next_++);
            } else {
                // The code space is full, so the longer string gets no number; the next string
                // starts from c, a plain byte that needs no dictionary entry after the reset.
                bits_.Write(kResetCode, width_);
                strings_.clear();
                next_ = kFirstStringCode;
                width_ = kStartWidth;
            }
            current = c;
        }
        Emit(current);
        bits_.Write(kEndCode, width_);
        bits_.Finish();
    }

  private:
    BitWriter bits_;
    std::unordered_map<uint32_t, uint32_t> strings_;
    uint32_t next_ = kFirstStringCode;
    int width_ = kStartWidth;
};

}  // namespace

std::string EncodeWmc15(const std::string& data) {
    std::string out = "WMC15";
    out.reserve(5 + data.size());
    Encoder(out).Encode(data);
    return out;
}

}  // namespace quotesim
