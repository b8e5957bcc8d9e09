// Reading and checking frame headers.
#include "net/frame_header.h"

#include <cstring>

// Copies a packed header out of a raw buffer, whatever its alignment, and tests its fields before
// a receiver acts on them.
FrameHeader ReadFrameHeader(const void* bytes) {
    FrameHeader header;
    memcpy(&header, bytes, sizeof header);
    return header;
}

bool FrameHeaderAccepted(const FrameHeader& header, bool realtimeChannel) {
    if (header.bodyLength > kMaxFrameBody) return false;
    bool magicOk = header.magic == kFrameMagic || (realtimeChannel && header.magic == kFrameMagicSlowNetwork);
    // A packetCount of 0 fails for every index.
    return magicOk && header.packetIndex < header.packetCount;
}
