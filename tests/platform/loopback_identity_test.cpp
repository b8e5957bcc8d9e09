// The same-user check of a datagram's sender on loopback: a sender bound to loopback or to every address is known
// as this user's; a port no socket holds, or an address off loopback, is refused.
#include <gtest/gtest.h>

#include "testing/harness.h"
#include "win32/user_secrets.h"
#include "win32/win32.h"

namespace {

sockaddr_in Address(const char* ip, USHORT port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = inet_addr(ip);
    return in;
}

// Sends one datagram from a socket bound to senderIp to the receiver and returns where recvfrom says it came from.
sockaddr_in SendAndReceive(const char* senderIp, SOCKET& sender) {
    SOCKET receiver = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at = Address("127.0.0.1", 0);
    EXPECT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    int len = sizeof at;
    EXPECT_EQ(getsockname(receiver, reinterpret_cast<sockaddr*>(&at), &len), 0);
    sender = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from = Address(senderIp, 0);
    EXPECT_EQ(bind(sender, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    EXPECT_EQ(sendto(sender, "POS|", 4, 0, reinterpret_cast<sockaddr*>(&at), sizeof at), 4);
    char buffer[16];
    len = sizeof from;
    EXPECT_EQ(recvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len), 4);
    closesocket(receiver);
    return from;
}

}  // namespace

TEST(LoopbackIdentity, DatagramFromThisUsersSocketIsKnownWhereverItIsBound) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    for (const char* bound : {"127.0.0.1", "0.0.0.0"}) {
        SOCKET sender = INVALID_SOCKET;
        sockaddr_in from = SendAndReceive(bound, sender);
        EXPECT_TRUE(VxLoopbackPeerIsSameUser(from.sin_addr.s_addr, from.sin_port)) << bound;
        closesocket(sender);
        EXPECT_FALSE(VxLoopbackPeerIsSameUser(from.sin_addr.s_addr, from.sin_port))
            << "the port is no socket's any more: who sent cannot be told";
    }
    WSACleanup();
}

TEST(LoopbackIdentity, SenderOffLoopbackIsRefused) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET sender = INVALID_SOCKET;
    sockaddr_in from = SendAndReceive("127.0.0.1", sender);
    EXPECT_FALSE(VxLoopbackPeerIsSameUser(inet_addr("10.0.0.1"), from.sin_port));
    EXPECT_FALSE(VxLoopbackPeerIsSameUser(from.sin_addr.s_addr, 0));
    closesocket(sender);
    WSACleanup();
}
