// The terminal's check of what one sibling connection sends: a greeting with an unused token first, then frames of
// exactly 32 bytes, each delivered only when it names one of the terminal's windows with a message its role's list
// admits. Kept apart from the socket, so the fuzzer drives it alone.
#include <cstring>

#include "win32/peer_channel.h"

VxPeerConnectionReader::Verdict VxPeerConnectionReader::Read(const uint8_t* bytes, size_t copied, size_t length,
                                                             const std::vector<VxPeerRule>& rules) {
    if (refused_) return Verdict::Refused;
    if (!admitted_) {
        refused_ = true;
        if (length != sizeof(VxPeerFrame) || copied < sizeof(VxPeerFrame)) {
            why_ = "its first frame is not a greeting of 32 bytes";
            return Verdict::Refused;
        }
        static const uint8_t zeros[8] = {};
        if (memcmp(bytes, kVxPeerHelloMagic, 8) != 0 || memcmp(bytes + 24, zeros, 8) != 0) {
            why_ = "its first frame is not a greeting";
            return Verdict::Refused;
        }
        role_ = tokens_(bytes + 8);
        if (role_ == VxPeerRole::None) {
            why_ = "its token is unknown or was used before";
            return Verdict::Refused;
        }
        refused_ = false;
        admitted_ = true;
        return Verdict::Admitted;
    }
    if (length != sizeof(VxPeerFrame) || copied < sizeof(VxPeerFrame)) {
        why_ = length < sizeof(VxPeerFrame) ? "a frame shorter than 32 bytes" : "a frame longer than 32 bytes";
        return Verdict::Drop;
    }
    memcpy(&frame_, bytes, sizeof frame_);
    target_ = frame_.reserved == 0 ? aliases_(frame_.handle) : nullptr;
    if (!target_) {
        why_ = "it names no window of the terminal";
        return Verdict::Drop;
    }
    for (const VxPeerRule& rule : rules)
        if (VxPeerRuleMatches(rule, target_, frame_)) return Verdict::Deliver;
    why_ = "the message is not on its role's list";
    return Verdict::Drop;
}
