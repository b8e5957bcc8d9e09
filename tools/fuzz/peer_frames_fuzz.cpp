// Random records from a sibling program to the terminal's check of its connection: each input is a run of records,
// each behind a byte of length (a length byte of 255 stands for a record longer than any frame). Whatever arrives,
// nothing is delivered before a greeting with the one valid token, a refused connection stays refused, the token
// serves once, and every frame delivered names the frame window with a message its role's list admits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "win32/peer_channel.h"

namespace {

void Check(bool holds) {
    if (!holds) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const HWND frame = reinterpret_cast<HWND>(uintptr_t(0x10010));
    const uint8_t token[kVxPeerTokenSize] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                             0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01};
    int uses = 0;
    VxPeerConnectionReader reader(
        [&](const uint8_t* presented) {
            if (memcmp(presented, token, sizeof token) != 0 || uses > 0) return VxPeerRole::None;
            ++uses;
            return VxPeerRole::ColourTool;
        },
        [&](uint64_t handle) -> HWND { return handle == 0x70000004 ? frame : nullptr; });
    const std::vector<VxPeerRule> rules{{frame, 0x850, 0, 0, 5}};
    using V = VxPeerConnectionReader::Verdict;
    bool admitted = false, refused = false;
    size_t at = 0;
    while (at < size) {
        size_t length = data[at++];
        const bool oversized = length == 255;
        const size_t copied = std::min(oversized ? size_t(64) : length, size - at);
        // Copied, so a read past the record's end is caught.
        std::vector<uint8_t> record(data + at, data + at + copied);
        at += copied;
        const V verdict = reader.Read(record.data(), record.size(), oversized ? 4096 : record.size(), rules);
        if (refused) Check(verdict == V::Refused);
        if (!admitted) Check(verdict == V::Admitted || verdict == V::Refused);
        if (verdict == V::Admitted) {
            Check(!admitted && uses == 1 && reader.Role() == VxPeerRole::ColourTool);
            admitted = true;
        }
        if (verdict == V::Refused) refused = true;
        if (verdict == V::Deliver) {
            const VxPeerFrame& f = reader.Frame();
            Check(reader.Target() == frame && f.message == 0x850 && f.wParam == 0 && f.lParam >= 0 && f.lParam <= 5);
            Check(record.size() == sizeof(VxPeerFrame) && !oversized);
        }
        Check(uses <= 1);
    }
    return 0;
}
