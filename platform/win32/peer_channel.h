// The channel to sibling programs: one Unix-domain socket per terminal process in the user's private folder. A
// sibling the terminal started presents its one-time token first; then only the integer messages its role's list
// admits cross, each a fixed 32-byte frame naming an alias of a window. Window handles are process-local, so peers
// see aliases from a range the layer never gives its own windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win32/wintypes.h"

enum class VxPeerRole : uint32_t {
    None = 0,
    ColourTool = 1,
    Messenger = 2,
    SupportClient = 3,
    OnlineSupport = 4,
    Forum = 5
};

#pragma pack(push, 1)
// One posted message on the wire, in the byte order of the machine (both ends are on it).
struct VxPeerFrame {
    uint64_t handle;
    uint32_t message;
    uint32_t reserved;
    uint64_t wParam;
    int64_t lParam;
};
#pragma pack(pop)
static_assert(sizeof(VxPeerFrame) == 32);

// The first frame of a connection: "VXPEER01", the 16-byte token, eight zero bytes.
constexpr char kVxPeerHelloMagic[9] = "VXPEER01";
constexpr size_t kVxPeerTokenSize = 16;
// Admitted messages of one peer waiting for the window's thread; what comes beyond is dropped.
constexpr size_t kVxPeerQueueLimit = 64;

// Handles from this range are never the layer's own windows.
constexpr uintptr_t kVxAliasFirst = 0x70000000;
constexpr uintptr_t kVxAliasLast = 0x7FFFFFFF;
// Aliases of the terminal's windows below this, aliases of connected peers from it.
constexpr uintptr_t kVxPeerAliasFirst = 0x78000000;
inline bool VxIsAlias(HWND window) {
    const auto value = reinterpret_cast<uintptr_t>(window);
    return value >= kVxAliasFirst && value <= kVxAliasLast;
}

// One message a role may post: to the window (its alias), with this number and WParam and an LParam within the
// range. For the terminal's own posts to a peer, a null window stands for any of its windows.
struct VxPeerRule {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParamMin;
    LPARAM lParamMax;
};

// A rule's window matches the frame's (a null rule window: any window), and so do the numbers.
inline bool VxPeerRuleMatches(const VxPeerRule& rule, HWND window, const VxPeerFrame& f) {
    return (rule.window == window || (!rule.window && window)) && rule.message == f.message &&
           rule.wParam == f.wParam && f.lParam >= rule.lParamMin && f.lParam <= rule.lParamMax;
}

// What one connection brought, in the order it happened; tests wait on these instead of on time.
enum class VxPeerEventKind {
    Admitted,   // a token was presented and the role took effect
    Refused,    // a connection refused: no or unknown token, used token, another user, too many peers
    Delivered,  // an admitted message was handed to its window
    Dropped,    // a frame refused: not on the role's list, not 32 bytes, or beyond the queue's limit
    Closed,     // an admitted peer went away
};
struct VxPeerEvent {
    VxPeerEventKind kind;
    DWORD pid;
    VxPeerRole role;
    std::string reason;
};

// ---- the terminal's side ----

// Opens the terminal's socket in the private folder (the given one, else $XDG_RUNTIME_DIR, else a 0700 folder of
// the user under the temporary folder). The folder must be the user's own with mode 0700. Sockets there left by a
// terminal that is gone (a connect is refused) are removed first. False with the reason when it cannot open.
VX_API bool VxPeerListen(const std::string& folder, std::string* error);
VX_API void VxPeerStop();
VX_API bool VxPeerListening();
VX_API std::string VxPeerSocketPath();
// The role's lists: what its peers may post to the terminal, and what the terminal may post to them.
VX_API void VxPeerAllow(VxPeerRole role, std::vector<VxPeerRule> fromPeer, std::vector<VxPeerRule> toPeer);
// The alias a peer may name for one of the terminal's windows (the same one each time).
VX_API HWND VxPeerAlias(HWND window);
// A one-time ticket for a program of the role: the environment block to start it with (the caller's environment,
// the socket's path and the token, each entry ended by a zero and the block by another), or empty when the
// channel is closed. Only the started program sees it; the terminal's own environment never holds it.
VX_API std::string VxPeerIssue(VxPeerRole role);
// The ticket of a program that could not be started is withdrawn.
VX_API void VxPeerWithdraw(const std::string& environmentBlock);
// Connected peers' aliases (EnumWindows lists them) and their process ids.
VX_API std::vector<HWND> VxPeerAliases();
VX_API DWORD VxPeerProcessId(HWND alias);
// Sees every event of the channel, on the channel's thread; null stops it.
VX_API void VxPeerSetObserver(std::function<void(const VxPeerEvent&)> observer);

// ---- a sibling's side ----

// Connects with the ticket of the environment, which it then removes; the layer's application start calls it. True
// when admitted frames can now be sent. Messages the terminal posts reach every top-level window of the program.
VX_API bool VxPeerConnect();
VX_API bool VxPeerConnected();

// ---- both ----

// PostMessage to an alias: to the peer or the terminal behind it, or to the terminal's own window.
VX_API BOOL VxPeerPost(HWND alias, UINT message, WPARAM wParam, LPARAM lParam);

// The terminal's check of what one connection sends, apart from the socket: hello first, then frames.
class VxPeerConnectionReader {
  public:
    enum class Verdict { NeedHello, Admitted, Refused, Deliver, Drop };
    // Looks a presented token up; the role, or None when it is unknown or was used (it is used from then on).
    using TokenCheck = std::function<VxPeerRole(const uint8_t* token)>;
    // Maps a frame's alias to the terminal's window, null when it names none.
    using AliasCheck = std::function<HWND(uint64_t handle)>;
    VxPeerConnectionReader(TokenCheck tokens, AliasCheck aliases)
        : tokens_(std::move(tokens)), aliases_(std::move(aliases)) {}
    // One record as received (its real length, which may exceed what was copied); the verdict, and for Deliver the
    // message to post. Once refused, everything is refused.
    Verdict Read(const uint8_t* bytes, size_t copied, size_t length, const std::vector<VxPeerRule>& rules);
    VxPeerRole Role() const { return role_; }
    HWND Target() const { return target_; }
    const VxPeerFrame& Frame() const { return frame_; }
    const char* Why() const { return why_; }

  private:
    TokenCheck tokens_;
    AliasCheck aliases_;
    bool admitted_ = false;
    bool refused_ = false;
    VxPeerRole role_ = VxPeerRole::None;
    HWND target_ = nullptr;
    VxPeerFrame frame_{};
    const char* why_ = "";
};
