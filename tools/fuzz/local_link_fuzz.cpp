// Random datagrams to the local link port's receive dispatch, without a socket: each input is a run of datagrams,
// each behind a byte saying who sends it (the peer's port, another port, another user's, another address) and two
// bytes of length. Whatever arrives, the tables keep their shape: rows shown never exceed the storage, the storage
// is whole blocks of 64 rows, the SSB table holds at most 64 rows, a completed order table is in order-number order,
// and copying rows out never writes past the caller's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/guarded_heap.h"
#include "trading/local_link.h"
#include "win32/winsock.h"

namespace {

void Check(bool holds) {
    if (!holds) abort();
}

void CheckTables(LocalLinkPort& link, const char* code) {
    Check(link.PositionCount() <= link.PositionCapacity());
    Check(link.OrderCount() <= link.OrderCapacity());
    Check(link.PositionCapacity() % 64 == 0 && link.OrderCapacity() % 64 == 0);
    Check(link.SsbCount() >= 0 && link.SsbCount() <= kLinkSsbRows);
    // Exact-size arrays: a write past either limit is caught by the sanitizer.
    std::vector<LinkPositionRow> positions(3);
    std::vector<LinkOrderRow> orders(5);
    link.SelectRows(code, "", positions.data(), int(positions.size()), orders.data(), int(orders.size()));
    for (size_t i = 1; i < orders.size() && orders[i].volume; ++i)
        Check(orders[i - 1].orderNumber <= orders[i].orderNumber);
    LinkSubscribeRow rows[kLinkSsbRows];
    int count = -1;
    link.GetSsb(rows, &count);
    Check(count == link.SsbCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint16_t peerPort = htons(41001), otherPort = htons(41002), strangerPort = htons(41003);
    struct Side : LocalLinkSide {
        uint16_t strangerPort;
        explicit Side(uint16_t stranger) : strangerPort(stranger) {}
        bool SameUser(uint32_t, uint16_t port) override { return port != strangerPort; }
        bool Post(WPARAM, LPARAM body) override {
            if (body) GuardedFree(reinterpret_cast<void*>(body));
            return true;
        }
        void Send(SOCKET, const void*, int length, uint16_t) override {
            Check(length == 4 || length == 8 || length == 66 || length == 188);
        }
    } side(strangerPort);
    LocalLinkPort link(side);
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t who = data[at];
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (length > size - at) length = size - at;
        // Copied, so a read past the datagram's end is caught.
        std::vector<uint8_t> datagram(data + at, data + at + length);
        at += length;
        const uint16_t ports[4] = {peerPort, otherPort, strangerPort, peerPort};
        const uint32_t address = (who & 3) == 3 ? htonl(0x0A000001u) : htonl(0x7F000001u);
        link.Dispatch(datagram.data(), int(datagram.size()), address, ports[who & 3]);
        if (who & 4) link.AfterReceive();
        const char* code = datagram.size() >= 4 + 48 ? reinterpret_cast<const char*>(datagram.data()) + 20 : "";
        char bounded[33] = {};
        strncpy(bounded, code, 32);
        CheckTables(link, bounded);
    }
    return 0;
}
