// Sealed texts with libsodium's secretbox, user-private files, and the peer-user check of loopback sockets
// through the kernel's TCP and UDP tables (SO_PEERCRED answers only for Unix sockets).
#include "win32/user_secrets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "win32/layer.h"
#include "win32/winsock_internal.h"

namespace {

constexpr char kSealedPrefix[] = "VX1:";
constexpr size_t kPrefixLength = sizeof kSealedPrefix - 1;

bool SodiumReady() {
    return sodium_init() >= 0;
}

// A key file counts only when it is a regular file of this user that nobody else may read or write.
bool ReadKey(const std::string& path, unsigned char key[crypto_secretbox_KEYBYTES]) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
              st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES);
    if (ok) ok = read(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
    close(fd);
    return ok;
}

bool CreateKey(const std::string& path, unsigned char key[crypto_secretbox_KEYBYTES]) {
    crypto_secretbox_keygen(key);
    std::string temp = path + ".new";
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0600) == 0 &&
              write(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
    close(fd);
    // Two writers racing: the first key stays, the second reads it back.
    if (ok && link(temp.c_str(), path.c_str()) != 0) ok = false;
    unlink(temp.c_str());
    return ok || ReadKey(path, key);
}

}  // namespace

bool VxIsSealedText(const std::string& text) {
    return text.compare(0, kPrefixLength, kSealedPrefix) == 0;
}

bool VxRenewDamagedKey(const char* keyFile) {
    if (!keyFile || !SodiumReady()) return false;
    const std::string path = VxResolvePath(keyFile);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES))
        return false;
    // Moved aside, never deleted: what it held may still be looked at.
    const size_t dot = path.find_last_of("./");
    const std::string aside = (dot != std::string::npos && path[dot] == '.' ? path.substr(0, dot) : path) + ".old";
    if (rename(path.c_str(), aside.c_str()) != 0) return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    const bool made = CreateKey(path, key);
    sodium_memzero(key, sizeof key);
    return made;
}

bool VxSealText(const char* keyFile, const std::string& plain, std::string& sealed) {
    sealed.clear();
    if (!keyFile || !SodiumReady()) return false;
    std::string path = VxResolvePath(keyFile);
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!ReadKey(path, key)) {
        if (access(path.c_str(), F_OK) == 0 || !CreateKey(path, key)) return false;
    }
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), box.data(), key);
    sodium_memzero(key, sizeof key);
    std::string text(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    text.resize(strlen(text.c_str()));
    sealed = kSealedPrefix + text;
    return true;
}

bool VxOpenSealedText(const char* keyFile, const std::string& sealed, std::string& plain) {
    plain.clear();
    if (!keyFile || !VxIsSealedText(sealed) || !SodiumReady()) return false;
    std::vector<unsigned char> box(sealed.size());
    size_t length = 0;
    if (sodium_base642bin(box.data(), box.size(), sealed.data() + kPrefixLength, sealed.size() - kPrefixLength, nullptr,
                          &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return false;
    if (length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!ReadKey(VxResolvePath(keyFile), key)) return false;
    std::string out(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                         box.data() + crypto_secretbox_NONCEBYTES, length - crypto_secretbox_NONCEBYTES,
                                         box.data(), key) == 0;
    sodium_memzero(key, sizeof key);
    if (ok) plain = out;
    sodium_memzero(out.data(), out.size());
    return ok;
}

bool VxMakeUserPrivateFile(const char* path) {
    if (!path) return false;
    std::string native = VxResolvePath(path);
    int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && fchmod(fd, 0600) == 0;
    close(fd);
    return ok;
}

bool VxLoopbackPeerIsSameUser(UINT_PTR s) {
    vxsock::Endpoint local, peer;
    if (vxsock::LocalName(s, local) < 0 || vxsock::PeerName(s, peer) < 0) return false;
    const uint32_t loopback = htonl(0x7F000001u);
    if (peer.addr != loopback) return false;
    FILE* table = fopen("/proc/net/tcp", "re");
    if (!table) return false;
    // The peer's own socket is the row whose local end is the peer and whose remote end is this socket; the
    // table prints addresses as the raw network-order word and ports in host order.
    char line[512];
    bool same = false;
    while (fgets(line, sizeof line, table)) {
        unsigned la = 0, lp = 0, ra = 0, rp = 0, uid = 0;
        if (sscanf(line, " %*u: %8X:%4X %8X:%4X %*X %*X:%*X %*X:%*X %*X %u", &la, &lp, &ra, &rp, &uid) != 5) continue;
        if (la == peer.addr && lp == ntohs(peer.port) && ra == local.addr && rp == ntohs(local.port)) {
            same = uid == geteuid();
            break;
        }
    }
    fclose(table);
    return same;
}

bool VxLoopbackPeerIsSameUser(uint32_t senderAddress, uint16_t senderPort) {
    if (senderAddress != htonl(0x7F000001u) || senderPort == 0) return false;
    FILE* table = fopen("/proc/net/udp", "re");
    if (!table) return false;
    // The sender's socket is bound to its port on loopback or on every address; each socket sharing that port must
    // be this user's, since the datagram may have come from any of them.
    char line[512];
    bool found = false, same = true;
    while (fgets(line, sizeof line, table)) {
        unsigned la = 0, lp = 0, uid = 0;
        if (sscanf(line, " %*u: %8X:%4X %*8X:%*4X %*X %*X:%*X %*X:%*X %*X %u", &la, &lp, &uid) != 3) continue;
        if (lp != ntohs(senderPort) || (la != senderAddress && la != 0)) continue;
        found = true;
        same = same && uid == geteuid();
    }
    fclose(table);
    return found && same;
}
