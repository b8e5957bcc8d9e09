// The 10-byte header that starts every frame of the info and real-time channels, the frame types, the client
// buffer sizes, and the check every receiver applies to a header.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct FrameHeader {
    uint8_t magic;        // '&'; the real-time server may send '#' for its slow-network notice
    uint8_t type;         // FrameType
    uint8_t packetCount;  // packets of this reply, at least 1
    uint8_t packetIndex;  // 0-based, below the count
    uint16_t bodyLength;  // at most kMaxFrameBody; the body follows at once
    uint16_t sequence;    // the info client's request counter; not read on replies
    uint8_t flags;        // bit 7: the body is compressed
    uint8_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(FrameHeader) == 10);

enum FrameType : uint8_t {
    kFrameHeartbeat = 1,
    kFrameNotice = 2,
    kFrameInfoLogin = 3,
    kFrameRealtimeRecords = 8,
    kFrameTrend = 10,
    kFrameTickDetails = 11,
    kFrameHistoryBars = 12,
    kFrameFinance = 14,
    kFrameWeights = 18,
    kFrameTicks = 20,
    kFramePasswordChange = 30,
    kFrameHistoryTrend = 31,
    kFrameExtraCodes = 34,
    kFrameNameTableUpdate = 51,
    kFrameSameAccount = 52,
    kFrameVersionText = 53,
    kFrameMarketInfo = 60,
    kFrameNameTableHeads = 61,
    kFrameVersionCheck = 70,
    kFrameSubscription = 100,
    kFrameRanking = 101,
    kFrameRealtimeLogin = 103,
    kFrameBlockFiles1 = 111,
    kFrameBlockFiles2 = 113,
    kFrameBlockFiles3 = 114,
    kFrameMessages = 120,
    kFrameBondsInfo = 121,
    kFrameClock = 122,
    kFrameBondValues = 123,
    kFrameSystemFile = 206,
};

constexpr uint8_t kFrameMagic = '&';
constexpr uint8_t kFrameMagicSlowNetwork = '#';
constexpr uint8_t kFrameCompressed = 0x80;
constexpr int kFrameHeaderSize = 10;
constexpr int kMaxFrameBody = 8192;
// One whole frame is read at most, with room for a terminator.
constexpr int kReceiveBufferSize = kFrameHeaderSize + kMaxFrameBody + 1;
constexpr int kSendBufferSize = 2048;
constexpr int kDecompressBufferSize = 16384;

// The header as it lies in the first 10 bytes of the buffer (little-endian).
FrameHeader ReadFrameHeader(const void* bytes);
// A header is taken when its body fits one frame, its magic is '&' (or '#' on the real-time channel) and its
// packet index is below the packet count.
bool FrameHeaderAccepted(const FrameHeader& header, bool realtimeChannel);
