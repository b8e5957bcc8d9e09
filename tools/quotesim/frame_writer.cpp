// Building and parsing frames on the server's side.
#include "tools/quotesim/frame_writer.h"

#include "tools/quotesim/wmc15_encoder.h"

namespace quotesim {

// The two-byte fields are written low byte first by hand, whatever the host's order: a length of
// 8192 (0x2000) gives the bytes 0x00, 0x20.
std::string HeaderBytes(const FrameFields& f) {
    std::string h(kHeaderSize, '\0');
    h[0] = static_cast<char>(f.magic);
    h[1] = static_cast<char>(f.type);
    h[2] = static_cast<char>(f.packetCount);
    h[3] = static_cast<char>(f.packetIndex);
    h[4] = static_cast<char>(f.bodyLength & 0xFF);
    h[5] = static_cast<char>(f.bodyLength >> 8);
    h[6] = static_cast<char>(f.sequence & 0xFF);
    h[7] = static_cast<char>(f.sequence >> 8);
    h[8] = static_cast<char>(f.flags);
    h[9] = static_cast<char>(f.reserved);
    return h;
}

std::string FrameBytes(FrameFields fields, const std::string& body) {
    // The length field has 16 bits, so the body must stay within 65535 bytes.
    fields.bodyLength = static_cast<uint16_t>(body.size());
    return HeaderBytes(fields) + body;
}

std::vector<std::string> ReplyFrames(uint8_t type, const std::string& data, bool compress) {
    // Rounded up, with one packet for empty data so that a reply still goes out: 20000 bytes give
    // three packets, of 8192, 8192 and 3616 bytes.
    size_t count = data.empty() ? 1 : (data.size() + kMaxBody - 1) / kMaxBody;
    if (count > 255) return {};
    std::vector<std::string> frames;
    for (size_t i = 0; i < count; ++i) {
        std::string piece = data.substr(i * kMaxBody, kMaxBody);
        FrameFields fields;
        fields.type = type;
        fields.packetCount = static_cast<uint8_t>(count);
        fields.packetIndex = static_cast<uint8_t>(i);
        if (compress) {
            std::string packed = EncodeWmc15(piece);
            // Each packet is packed by itself and decides its own flag. The test is against the
            // packet limit, not the piece's length; a form too long goes out plain.
            if (packed.size() <= kMaxBody) {
                fields.flags = kCompressedFlag;
                piece = std::move(packed);
            }
        }
        frames.push_back(FrameBytes(fields, piece));
    }
    return frames;
}

FrameFields ParseHeader(const char* b) {
    // Unsigned first, or a byte of 0x80 and above could be sign-extended and spoil the joined
    // 16-bit values. The caller must supply ten readable bytes.
    auto u8 = [&](int i) { return static_cast<uint8_t>(b[i]); };
    FrameFields f;
    f.magic = u8(0);
    f.type = u8(1);
    f.packetCount = u8(2);
    f.packetIndex = u8(3);
    f.bodyLength = static_cast<uint16_t>(u8(4) | (u8(5) << 8));
    f.sequence = static_cast<uint16_t>(u8(6) | (u8(7) << 8));
    f.flags = u8(8);
    f.reserved = u8(9);
    return f;
}

}  // namespace quotesim
