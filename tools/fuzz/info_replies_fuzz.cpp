// Random bytes as the info server's replies: cut into frames as the client reads them, each frame accepted by the
// client's header check handed to its reply dispatch, against two loaded markets. Nothing may crash, hang or read
// outside its buffers; files the replies write stay inside the runtime tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/frame_header.h"
#include "net/normal_clnt.h"
#include "tools/fuzz/fuzz_tree.h"

namespace {

// The client's reply dispatch, as ReadReply hands it a frame.
struct FuzzClient : TNormalClnt {
    void Dispatch(const FrameHeader& header, const char* body, int length) {
        header_ = header;
        DispatchReply(body, length);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzztree::BuildMarkets();
    if (!ready) abort();
    FuzzClient client;
    size_t at = 0;
    while (at + kFrameHeaderSize <= size) {
        const FrameHeader header = ReadFrameHeader(data + at);
        at += kFrameHeaderSize;
        if (!FrameHeaderAccepted(header, false)) break;
        const size_t length = header.bodyLength < size - at ? header.bodyLength : size - at;
        // A compressed body reaches the dispatch only decoded; the decoder has fuzzing of its own.
        if (!(header.flags & kFrameCompressed))
            client.Dispatch(header, reinterpret_cast<const char*>(data + at), int(length));
        at += length;
    }
    return 0;
}
