// Host-name lookups behind gethostbyname: the layer's resolver hook when one is set (never the system resolver
// then), otherwise the system resolver; either runs on a helper thread, so the caller can give a lookup up when
// another thread closes its socket.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "win32/layer.h"
#include "win32/winsock_internal.h"

namespace vxsock {

namespace {

struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool abandoned = false;
    bool found = false;
    std::vector<uint32_t> addrs;
};

std::mutex gLookupsMutex;
std::unordered_map<DWORD, std::shared_ptr<Lookup>> gLookups;  // by the waiting thread

bool SystemLookup(const std::string& host, std::vector<uint32_t>& addrs) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return false;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || ai->ai_addrlen < sizeof(sockaddr_in)) continue;
        sockaddr_in in;
        memcpy(&in, ai->ai_addr, sizeof in);
        if (std::find(addrs.begin(), addrs.end(), in.sin_addr.s_addr) == addrs.end())
            addrs.push_back(in.sin_addr.s_addr);
    }
    freeaddrinfo(list);
    return !addrs.empty();
}

}  // namespace

bool ParseIPv4(const char* text, uint32_t& addr) {
    in_addr in{};
    if (!text || inet_aton(text, &in) == 0) return false;
    addr = in.s_addr;
    return true;
}

std::string FormatIPv4(uint32_t addr) {
    in_addr in{};
    in.s_addr = addr;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

bool Resolve(const std::string& host, std::vector<uint32_t>& addrs) {
    auto lookup = std::make_shared<Lookup>();
    const DWORD self = GetCurrentThreadId();
    {
        std::lock_guard lock(gLookupsMutex);
        gLookups[self] = lookup;
    }
    auto hook = VxResolverHook();
    // The helper owns what it needs; a lookup given up finishes on its own and its answer is dropped.
    std::thread([lookup, hook, host] {
        std::vector<uint32_t> found;
        bool ok;
        if (hook) {
            uint32_t ip = 0;
            ok = hook(host, ip);
            if (ok) found.push_back(ip);
        } else {
            ok = SystemLookup(host, found);
        }
        std::lock_guard lock(lookup->m);
        lookup->done = true;
        lookup->found = ok;
        lookup->addrs = std::move(found);
        lookup->cv.notify_all();
    }).detach();

    bool abandoned;
    bool found;
    {
        std::unique_lock lock(lookup->m);
        lookup->cv.wait(lock, [&] { return lookup->done || lookup->abandoned; });
        abandoned = !lookup->done;
        found = lookup->found;
        if (found) addrs = lookup->addrs;
    }
    {
        std::lock_guard lock(gLookupsMutex);
        auto it = gLookups.find(self);
        if (it != gLookups.end() && it->second == lookup) gLookups.erase(it);
    }
    if (abandoned || !found) {
        Fail(abandoned ? kWsaEIntr : kWsaHostNotFound);
        return false;
    }
    return true;
}

void AbandonLookup(DWORD threadId) {
    std::shared_ptr<Lookup> lookup;
    {
        std::lock_guard lock(gLookupsMutex);
        auto it = gLookups.find(threadId);
        if (it == gLookups.end()) return;
        lookup = it->second;
    }
    std::lock_guard lock(lookup->m);
    lookup->abandoned = true;
    lookup->cv.notify_all();
}

}  // namespace vxsock
