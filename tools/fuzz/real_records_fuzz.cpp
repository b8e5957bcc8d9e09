// Random bytes as the body of one real-time frame after its framing and decoding: every record kind's apply to a
// market table of two markets (quotes with and without a book, base fields, options, clock, state, commands,
// notices). Nothing may crash, hang or read outside the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/frame_header.h"
#include "net/real_clnt.h"
#include "tools/fuzz/fuzz_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzztree::BuildMarkets();
    if (!ready) abort();
    if (size > size_t(kMaxFrameBody)) return 0;
    // One sound, plain records frame around the bytes: the framing and decoding have their own target.
    const FrameHeader header{kFrameMagic, kFrameRealtimeRecords, 1, 0, uint16_t(size), 0, 0, 0};
    std::vector<char> frame(sizeof header + size);
    memcpy(frame.data(), &header, sizeof header);
    if (size) memcpy(frame.data() + sizeof header, data, size);
    TRealDataClnt client;
    client.FeedReceived(frame.data(), int(frame.size()));
    return 0;
}
