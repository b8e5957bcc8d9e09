// Frames as the quote server sends them: the 10-byte header (little-endian) and the body, replies cut into
// numbered packets of at most 8192 body bytes, bodies compressed when that makes them fit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quotesim {

constexpr uint8_t kMagic = '&';
constexpr uint8_t kSlowNetworkMagic = '#';
constexpr uint8_t kCompressedFlag = 0x80;
constexpr size_t kHeaderSize = 10;
constexpr size_t kMaxBody = 8192;

struct FrameFields {
    uint8_t magic = kMagic;
    uint8_t type = 0;
    uint8_t packetCount = 1;
    uint8_t packetIndex = 0;
    uint16_t bodyLength = 0;  // written as given, so a test can make it disagree with the body
    uint16_t sequence = 0;
    uint8_t flags = 0;
    uint8_t reserved = 0;
};

std::string HeaderBytes(const FrameFields& fields);
// The header with the body's own length, then the body.
std::string FrameBytes(FrameFields fields, const std::string& body);
// One reply of the given type as frames 0..count-1; each packet carries at most 8192 bytes of the data and is
// compressed when asked and the compressed form fits. Empty when the data needs more than 255 packets.
std::vector<std::string> ReplyFrames(uint8_t type, const std::string& data, bool compress);

// A parsed frame as the simulator received it.
struct Frame {
    FrameFields fields;
    std::string body;
};
FrameFields ParseHeader(const char* bytes);

}  // namespace quotesim
