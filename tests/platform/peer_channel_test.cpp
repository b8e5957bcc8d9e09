// The channel to sibling programs: what one connection may post (the check alone, then over the socket), the
// connections refused, the bounded queue, a peer that goes away, the terminal's posts to a peer and its listing,
// the private folder and the sockets left behind, and another user's program, which the listener refuses.
#include "win32/peer_channel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/harness.h"
#include "win32/handle_table.h"
#include "win32/process_list.h"
#include "win32/winuser.h"

// POSIX leaves this declaration to the program. posix_spawn further down gets it so the child
// starts with the environment of the test run.
extern char** environ;

namespace {

// Both numbers lie above WM_USER (0x400), so Recorder stores them instead of passing them to the
// default procedure.
constexpr UINT kThemeChanged = 0x850;
constexpr UINT kPeerClose = 0x602;

// The wire form of a frame is its memory image, so the tests can cut it short or pad it before
// sending. The cases below count on a whole frame being 32 bytes.
std::vector<uint8_t> Bytes(const VxPeerFrame& f) {
    std::vector<uint8_t> out(sizeof f);
    memcpy(out.data(), &f, sizeof f);
    return out;
}

// A greeting is one 32-byte record: 8 bytes of magic, then the token, then zeros. The zeros
// matter, because the reader refuses a greeting whose last byte is set.
std::vector<uint8_t> Hello(const uint8_t* token) {
    std::vector<uint8_t> out(32, 0);
    memcpy(out.data(), kVxPeerHelloMagic, 8);
    memcpy(out.data() + 8, token, kVxPeerTokenSize);
    return out;
}

// The token of a ticket's environment block.
std::vector<uint8_t> TokenOf(const std::string& block) {
    const std::string key = "VX_PEER_TOKEN=";
    auto at = block.find(key);
    std::vector<uint8_t> token(kVxPeerTokenSize);
    if (at == std::string::npos) return token;
    const std::string hex = block.substr(at + key.size(), 32);
    // Each byte comes from two hex digits, so a value starting "ab01" gives 0xAB, then 0x01.
    // std::stoul throws on a pair that does not start with a hex digit, which fails the test at
    // once.
    for (size_t i = 0; i < kVxPeerTokenSize; ++i) token[i] = uint8_t(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return token;
}

// mkdtemp writes the final name into the array, so it must be a writable local and not a literal.
// It creates the folder with mode 0700, which is the privacy VxPeerListen asks for.
std::string MakePrivateFolder() {
    char folder[] = "/tmp/vxpeert-XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    return folder;
}

// One message as the window procedure saw it. The window is not kept, so a record alone does not
// tell which of the fixture's two windows received it.
struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// A window procedure has no room for a context pointer, so the running test's list is reached
// through this global. SetUp points it at the fixture's vector and TearDown clears it before the
// windows are destroyed.
std::vector<Recorded>* gRecorded = nullptr;

// WM_CLOSE is recorded and swallowed because the default procedure would destroy the window. A
// close that got through therefore shows up as an extra record, and the window remains usable for
// the rest of the test.
LRESULT CALLBACK Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER || message == WM_CLOSE) {
        if (gRecorded) gRecorded->push_back({message, wParam, lParam});
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A client of the channel inside the test: raw records, so it can send what no layer program would.
class RawPeer {
  public:
    // The listener must already be running, since the path is asked for here. SOCK_SEQPACKET keeps
    // record boundaries, so one Send is one record at the other end and wrong lengths can be
    // tested exactly.
    RawPeer() {
        fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = VxPeerSocketPath();
        // The extra byte copies the terminator. sun_path holds 108 bytes, so a path of up to 107
        // fits, the same limit the listener names when it rejects a folder.
        memcpy(address.sun_path, path.c_str(), path.size() + 1);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() { Close(); }
    bool Connected() const { return connected_; }
    bool Send(const std::vector<uint8_t>& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into a false result. Without it
        // SIGPIPE would end the whole test program, and some tests do send after the terminal has
        // hung up.
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // The next record, or empty when the terminal closed the connection; waits at most 20 s.
    std::vector<uint8_t> Receive() {
        pollfd in{fd_, POLLIN, 0};
        // A timeout also gives an empty result, so the refusal test waits for the Refused event as
        // well as checking for emptiness.
        if (poll(&in, 1, 20000) != 1) return {};
        // The buffer is larger than a frame, so an overlong record would come back with more than
        // 32 bytes and not be cut to a size that looks right.
        std::vector<uint8_t> bytes(64);
        const ssize_t n = recv(fd_, bytes.data(), bytes.size(), 0);
        bytes.resize(n > 0 ? size_t(n) : 0);
        return bytes;
    }
    // Resetting the descriptor makes a second call harmless. The destructor runs after an explicit
    // Close, and by then the number may belong to another open file.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

// Runs a real listener in a fresh folder, with two windows that share Recorder. Channel events
// arrive through the observer while the test thread may be blocked in WaitFor, so events_ is
// touched only under mutex_. recorded_ is filled by the window procedure when the test pumps
// messages.
class PeerChannel : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = MakePrivateFolder();
        std::string error;
        ASSERT_TRUE(VxPeerListen(folder_, &error)) << error;
        WNDCLASSA wc{};
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = "PeerChannelTest";
        RegisterClassA(&wc);
        frame_ = CreateWindowExA(0, "PeerChannelTest", "frame", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        other_ = CreateWindowExA(0, "PeerChannelTest", "other", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        // Peers address windows by alias and not by the real handle. Both windows get one, so a
        // frame to the second window fails because of the rule list and not because the alias is
        // unknown.
        frameAlias_ = VxPeerAlias(frame_);
        otherAlias_ = VxPeerAlias(other_);
        // The first list is what the peer may post, the second what the terminal may post to it.
        // Here the colour tool may send kThemeChanged to frame_ alone, with WParam 0 and LParam
        // from 0 to 5, both ends included.
        VxPeerAllow(VxPeerRole::ColourTool, {{frame_, kThemeChanged, 0, 0, 5}}, {});
        // The rule names no window, because the target of such a post is the peer's own alias.
        VxPeerAllow(VxPeerRole::SupportClient, {}, {{nullptr, kPeerClose, 0, 0, 0}});
        // With both lists empty, admission alone gives the messenger no right to post or to be
        // posted to.
        VxPeerAllow(VxPeerRole::Messenger, {}, {});
        gRecorded = &recorded_;
        VxPeerSetObserver([this](const VxPeerEvent& e) {
            std::lock_guard lock(mutex_);
            events_.push_back(e);
            changed_.notify_all();
        });
    }
    void TearDown() override {
        // The observer holds a pointer to this fixture, so it is cleared before the mutex and the
        // event list go away. The channel then stops before its windows are destroyed and its
        // folder is removed.
        VxPeerSetObserver(nullptr);
        VxPeerStop();
        gRecorded = nullptr;
        DestroyWindow(frame_);
        DestroyWindow(other_);
        std::filesystem::remove_all(folder_);
    }
    size_t Count(VxPeerEventKind kind) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& e : events_) n += e.kind == kind;
        return n;
    }
    // Waits without running the GUI thread's queue, so nothing is delivered meanwhile.
    bool WaitFor(VxPeerEventKind kind, size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
            // Counts here instead of calling Count, which would lock the same non-recursive mutex
            // that the predicate already runs under.
            size_t n = 0;
            for (const auto& e : events_) n += e.kind == kind;
            return n >= count;
        });
    }
    std::vector<std::string> Reasons(VxPeerEventKind kind) {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& e : events_)
            if (e.kind == kind) out.push_back(e.reason);
        return out;
    }
    VxPeerFrame Frame(HWND alias, UINT message, WPARAM wParam, LPARAM lParam) {
        // The third member is the reserved word. It has to be 0, as a frame with any other value
        // there is dropped.
        return VxPeerFrame{uint64_t(reinterpret_cast<uintptr_t>(alias)), message, 0, uint64_t(wParam), int64_t(lParam)};
    }
    // A connection admitted in the role.
    void Admit(RawPeer& peer, VxPeerRole role) {
        ASSERT_TRUE(peer.Connected());
        // Taken before the greeting goes out, so the wait below needs a new admission and is not
        // satisfied by an earlier peer's.
        const size_t before = Count(VxPeerEventKind::Admitted);
        ASSERT_TRUE(peer.Send(Hello(TokenOf(VxPeerIssue(role)).data())));
        ASSERT_TRUE(WaitFor(VxPeerEventKind::Admitted, before + 1));
    }

    std::string folder_;
    HWND frame_ = nullptr, other_ = nullptr, frameAlias_ = nullptr, otherAlias_ = nullptr;
    std::vector<Recorded> recorded_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<VxPeerEvent> events_;
};

}  // namespace

// The check of one connection without a socket: the greeting first, then each frame against the role's list.
TEST(PeerConnectionReader, AdmitsATokenOnceThenOnlyTheFramesOnTheRolesList) {
    // Invented handles are enough here, since the reader only compares and returns them. The two
    // alias numbers in the lambda below stand for these windows.
    const HWND frame = reinterpret_cast<HWND>(uintptr_t(0x10010));
    const HWND other = reinterpret_cast<HWND>(uintptr_t(0x10014));
    const uint8_t good[kVxPeerTokenSize] = {1, 2, 3};
    const uint8_t unknown[kVxPeerTokenSize] = {9};
    int uses = 0;
    auto tokens = [&](const uint8_t* t) {
        // The counter moves only when the token matches, because && stops at a failed comparison.
        // The first match yields the role and later ones None, which imitates a token that can be
        // spent once.
        return memcmp(t, good, kVxPeerTokenSize) == 0 && uses++ == 0 ? VxPeerRole::ColourTool : VxPeerRole::None;
    };
    auto aliases = [&](uint64_t h) -> HWND { return h == 0x70000004 ? frame : h == 0x70000008 ? other : nullptr; };
    const std::vector<VxPeerRule> rules{{frame, kThemeChanged, 0, 0, 5}};
    using V = VxPeerConnectionReader::Verdict;

    struct Greeting {
        std::vector<uint8_t> bytes;
        V verdict;
    };
    // The three damaged greetings all carry the good token. Since uses is still 0 after the loop,
    // they must have been turned down before the token was looked up.
    std::vector<uint8_t> badMagic = Hello(good);
    badMagic[0] = 'X';
    std::vector<uint8_t> tail = Hello(good);
    tail[31] = 1;
    std::vector<uint8_t> shortHello = Hello(good);
    shortHello.resize(20);
    // The last entry is a well-formed frame of the right length sent where a greeting belongs, so
    // its refusal comes from the content and not from the size.
    for (const auto& c : std::vector<Greeting>{{badMagic, V::Refused},
                                               {tail, V::Refused},
                                               {shortHello, V::Refused},
                                               {Hello(unknown), V::Refused},
                                               {Bytes(VxPeerFrame{0x70000004, kThemeChanged, 0, 0, 1}), V::Refused}}) {
        VxPeerConnectionReader reader(tokens, aliases);
        EXPECT_EQ(reader.Read(c.bytes.data(), c.bytes.size(), c.bytes.size(), rules), c.verdict);
        // Once refused, a connection stays refused whatever follows.
        const auto later = Hello(good);
        EXPECT_EQ(reader.Read(later.data(), later.size(), later.size(), rules), V::Refused);
    }
    // The loop also offered the good token to each refused reader. Zero uses shows that a refused
    // connection does not spend a token somebody else could still present.
    EXPECT_EQ(uses, 0);

    VxPeerConnectionReader reader(tokens, aliases);
    const auto hello = Hello(good);
    ASSERT_EQ(reader.Read(hello.data(), 32, 32, rules), V::Admitted);
    EXPECT_EQ(reader.Role(), VxPeerRole::ColourTool);
    // A new reader shares the same token lookup. uses is already 1, so the lookup answers None and
    // the repeated greeting is refused.
    VxPeerConnectionReader again(tokens, aliases);
    EXPECT_EQ(again.Read(hello.data(), 32, 32, rules), V::Refused) << "a used token";

    struct Case {
        VxPeerFrame frame;
        size_t length;
        V verdict;
    };
    // One admitted reader judges all of these in turn. The LParam values probe the range 0 to 5: 1
    // and 5 pass, while -1 and 99 are dropped. A bad frame yields Drop and not Refused, so the
    // connection itself survives.
    for (const auto& c : std::vector<Case>{
             {{0x70000004, kThemeChanged, 0, 0, 1}, 32, V::Deliver},
             {{0x70000004, kThemeChanged, 0, 0, 5}, 32, V::Deliver},
             {{0x70000004, WM_CLOSE, 0, 0, 0}, 32, V::Drop},
             {{0x70000004, kThemeChanged, 0, 0, 99}, 32, V::Drop},
             {{0x70000004, kThemeChanged, 0, 0, -1}, 32, V::Drop},
             {{0x70000004, kThemeChanged, 0, 0, 0x7F00DEADBEEF}, 32, V::Drop},  // a pointer of the peer's
             {{0x70000004, kThemeChanged, 0, 1, 1}, 32, V::Drop},               // WParam 1
             {{0x70000004, kThemeChanged, 7, 0, 1}, 32, V::Drop},               // the reserved word set
             {{0x70000008, kThemeChanged, 0, 0, 1}, 32, V::Drop},               // another window
             {{0x1234, kThemeChanged, 0, 0, 1}, 32, V::Drop},                   // no alias
             {{0x70000004, kThemeChanged, 0, 0, 1}, 31, V::Drop},
             {{0x70000004, kThemeChanged, 0, 0, 1}, 33, V::Drop},
         }) {
        const VxPeerFrame& f = c.frame;
        const auto bytes = Bytes(f);
        // The second argument is the number of bytes in the buffer, the third the length the
        // record really had. For 33 the reader sees 32 good bytes and must still drop the frame
        // because of the stated length.
        EXPECT_EQ(reader.Read(bytes.data(), std::min<size_t>(c.length, 32), c.length, rules), c.verdict)
            << f.message << " " << f.lParam << " " << c.length;
        if (c.verdict == V::Deliver) {
            // The target is the real window behind alias 0x70000004, so the caller has no need to
            // translate it again.
            EXPECT_EQ(reader.Target(), frame);
        }
    }
}

TEST_F(PeerChannel, AnAdmittedColourToolReachesTheFrameOnlyWithWhatItsListAllows) {
    RawPeer peer;
    Admit(peer, VxPeerRole::ColourTool);
    const std::vector<VxPeerFrame> refused{
        Frame(frameAlias_, WM_CLOSE, 0, 0), Frame(frameAlias_, kThemeChanged, 0, 0x7F00DEADBEEF),
        Frame(frameAlias_, kThemeChanged, 0, 99), Frame(otherAlias_, kThemeChanged, 0, 1)};
    // Records arrive in the order sent. Once the good frame at the end has been delivered, the
    // four frames here and the two records of wrong size have been judged too, which makes the
    // count of 6 final.
    for (const auto& f : refused) ASSERT_TRUE(peer.Send(Bytes(f)));
    ASSERT_TRUE(peer.Send(std::vector<uint8_t>(10, 0)));
    ASSERT_TRUE(peer.Send(std::vector<uint8_t>(40, 0)));
    ASSERT_TRUE(peer.Send(Bytes(Frame(frameAlias_, kThemeChanged, 0, 1))));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Count(VxPeerEventKind::Delivered) == 1; }));
    EXPECT_EQ(Count(VxPeerEventKind::Dropped), 6u);
    ASSERT_EQ(recorded_.size(), 1u);
    EXPECT_EQ(recorded_[0].message, kThemeChanged);
    EXPECT_EQ(recorded_[0].lParam, 1);
    EXPECT_TRUE(IsWindow(frame_));
    // Dropped frames leave the connection open.
    ASSERT_TRUE(peer.Send(Bytes(Frame(frameAlias_, kThemeChanged, 0, 3))));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Count(VxPeerEventKind::Delivered) == 2; }));
}

TEST_F(PeerChannel, ConnectionsWithoutAFreshTokenAreRefusedAndClosed) {
    // This token stays unspent while the first peer is admitted with one of its own. firstUser
    // then spends it, so two admissions are expected before any refusal is tried.
    const std::string used = VxPeerIssue(VxPeerRole::ColourTool);
    {
        RawPeer first;
        Admit(first, VxPeerRole::ColourTool);
    }
    RawPeer firstUser;
    ASSERT_TRUE(firstUser.Send(Hello(TokenOf(used).data())));
    // The replay below means something only once the token has been spent, so the test waits for
    // the second admission before going on.
    ASSERT_TRUE(WaitFor(VxPeerEventKind::Admitted, 2));

    const std::string withdrawn = VxPeerIssue(VxPeerRole::ColourTool);
    VxPeerWithdraw(withdrawn);
    const uint8_t made[kVxPeerTokenSize] = {0xAB, 0xCD};
    // Four ways to lack a fresh token: already spent, withdrawn, never issued, and no greeting at
    // all.
    std::vector<std::vector<uint8_t>> attempts{Hello(TokenOf(used).data()), Hello(TokenOf(withdrawn).data()),
                                               Hello(made), Bytes(Frame(frameAlias_, kThemeChanged, 0, 1))};
    for (size_t i = 0; i < attempts.size(); ++i) {
        RawPeer peer;
        ASSERT_TRUE(peer.Send(attempts[i]));
        // The terminal closes the connection; a frame sent before that changes nothing.
        peer.Send(Bytes(Frame(frameAlias_, kThemeChanged, 0, 1)));
        EXPECT_TRUE(peer.Receive().empty()) << i;
        ASSERT_TRUE(WaitFor(VxPeerEventKind::Refused, i + 1));
    }
    // Pumping for a moment gives a wrongly queued message the chance to reach Recorder. Without it
    // the empty list would prove nothing.
    vxtest::PumpFor(50);
    EXPECT_TRUE(recorded_.empty());
    EXPECT_EQ(Count(VxPeerEventKind::Admitted), 2u);
}

TEST_F(PeerChannel, AFloodKeepsTheQueueBoundAndDropsTheRest) {
    RawPeer peer;
    Admit(peer, VxPeerRole::ColourTool);
    const int sent = 500;
    // Sending from a second thread leaves this one free to wait for events. It must not pump
    // meanwhile, as each delivery would free a place in the queue and change the number dropped.
    std::thread sender([&] {
        for (int i = 0; i < sent; ++i) peer.Send(Bytes(Frame(frameAlias_, kThemeChanged, 0, 1)));
    });
    // Nothing is handed over while the frame's thread does not run its queue.
    ASSERT_TRUE(WaitFor(VxPeerEventKind::Dropped, sent - kVxPeerQueueLimit));
    sender.join();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return Count(VxPeerEventKind::Delivered) == kVxPeerQueueLimit; }));
    // A further pump would reveal deliveries beyond the limit, so the equalities below are exact
    // and not just lower bounds.
    vxtest::PumpFor(50);
    EXPECT_EQ(recorded_.size(), kVxPeerQueueLimit);
    EXPECT_EQ(Count(VxPeerEventKind::Dropped), size_t(sent) - kVxPeerQueueLimit);
}

TEST_F(PeerChannel, APeerThatDiesMidFrameLeavesNothingBehind) {
    RawPeer peer;
    Admit(peer, VxPeerRole::SupportClient);
    ASSERT_EQ(VxPeerAliases().size(), 1u);
    std::vector<uint8_t> half = Bytes(Frame(frameAlias_, kThemeChanged, 0, 1));
    // Sixteen bytes go out as a complete but too short record. The reader must not keep them and
    // wait for a second half.
    half.resize(16);
    ASSERT_TRUE(peer.Send(half));
    peer.Close();
    ASSERT_TRUE(WaitFor(VxPeerEventKind::Closed, 1));
    vxtest::PumpFor(50);
    EXPECT_TRUE(recorded_.empty());
    EXPECT_TRUE(VxPeerAliases().empty());
}

// The terminal finds a connected support client among the top-level windows and may ask it only to quit.
TEST_F(PeerChannel, TheTerminalListsPeersAndPostsThemOnlyWhatTheirRoleAdmits) {
    RawPeer support, messenger;
    // Admit returns only after the admission event, so the order of these two calls fixes the
    // order of the aliases: index 0 is the support client, index 1 the messenger.
    Admit(support, VxPeerRole::SupportClient);
    Admit(messenger, VxPeerRole::Messenger);
    std::vector<HWND> listed;
    EnumWindows(
        [](HWND h, LPARAM list) {
            // The callback is a plain function pointer and cannot capture, so the vector travels
            // through the LPARAM. Returning TRUE keeps the enumeration going to the last window.
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&listed));
    const auto aliases = VxPeerAliases();
    ASSERT_EQ(aliases.size(), 2u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), frame_), listed.end());
    for (HWND alias : aliases) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), alias), listed.end());
        EXPECT_TRUE(VxIsAlias(alias));
        DWORD pid = 0;
        GetWindowThreadProcessId(alias, &pid);
        // Both peers are sockets opened by this very process, so the process behind each alias is
        // the test itself.
        EXPECT_EQ(pid, DWORD(getpid()));
    }
    // The support client was admitted first.
    EXPECT_TRUE(PostMessageA(aliases[0], kPeerClose, 0, 0));
    const auto got = support.Receive();
    ASSERT_EQ(got.size(), 32u);
    VxPeerFrame f{};
    memcpy(&f, got.data(), 32);
    EXPECT_EQ(f.message, kPeerClose);
    // A post that the role's list does not admit fails at the call. The support client may get
    // kPeerClose but not the next number, and the messenger may get neither.
    EXPECT_FALSE(PostMessageA(aliases[0], kPeerClose + 1, 0, 0));
    EXPECT_FALSE(PostMessageA(aliases[1], kPeerClose, 0, 0));
    // The terminal's own alias is its window.
    EXPECT_TRUE(PostMessageA(frameAlias_, kThemeChanged, 0, 2));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return recorded_.size() == 1; }));
}

TEST(PeerChannelFolder, OnlyAPrivateFolderOfTheUserTakesTheSocket) {
    const std::string open = MakePrivateFolder();
    // Gives other users read and search rights, which is enough for the listener to reject the
    // folder.
    chmod(open.c_str(), 0755);
    const std::string link = open + "-link";
    const std::string real = MakePrivateFolder();
    // The link leads to a folder that is private in itself, so only the link can be the reason for
    // the refusal.
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    // The folder's path alone has 19 + 1 + 100 = 120 bytes, past the 107 that a socket address can
    // hold. Its mode is 0700, so length is the only obstacle.
    const std::string deep = real + "/" + std::string(100, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    for (const std::string& folder : {open, link, deep}) {
        std::string error;
        EXPECT_FALSE(VxPeerListen(folder, &error)) << folder;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(VxPeerListening());
        EXPECT_TRUE(VxPeerIssue(VxPeerRole::ColourTool).empty());
    }
    std::string error;
    // Repeated for the long path because the loop's error text is local to each round, and here
    // the wording is checked.
    VxPeerListen(deep, &error);
    EXPECT_NE(error.find("longer than 107 bytes"), std::string::npos) << error;
    std::filesystem::remove_all(open);
    std::filesystem::remove(link);
    std::filesystem::remove_all(real);
}

TEST(PeerChannelFolder, ASocketLeftByAGoneTerminalIsRemovedAndALiveOneKept) {
    const std::string folder = MakePrivateFolder();
    // bind creates a file that outlives its descriptor. Closing the socket therefore leaves the
    // kind of remnant a terminal that ended without tidying up would leave.
    auto bound = [&](const std::string& name, bool listening) {
        int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder + "/" + name;
        memcpy(address.sun_path, path.c_str(), path.size() + 1);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (listening) {
            EXPECT_EQ(listen(fd, 4), 0);
        }
        return fd;
    };
    close(bound("vexa-999999.sock", false));
    // This descriptor stays open until after the checks, so the socket still has a listener behind
    // it when VxPeerListen looks through the folder.
    const int live = bound("vexa-1.sock", true);
    std::string error;
    ASSERT_TRUE(VxPeerListen(folder, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(folder + "/vexa-999999.sock"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/vexa-1.sock"));
    struct stat st {};
    ASSERT_EQ(stat(VxPeerSocketPath().c_str(), &st), 0);
    // Mode 0600 lets only the owner connect, in addition to the privacy of the folder.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    VxPeerStop();
    EXPECT_FALSE(std::filesystem::exists(folder + "/vexa-" + std::to_string(getpid()) + ".sock"));
    close(live);
    std::filesystem::remove_all(folder);
}

// The listener runs as an unprivileged user (the stand-in in its terminal mode) and root, who passes the file
// modes, presents a valid token: the peer's credentials refuse it.
TEST(PeerChannelOtherUser, AnotherUsersProgramIsRefusedEvenWithAValidToken) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the listener as another user";
    char made[] = "/tmp/vxpeeru-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string folder = made;
    // The folder goes to the user the listener runs as. The mode from mkdtemp stays 0700, which
    // root can pass and the listener's own folder check accepts.
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    const std::string report = folder + "/terminal.report";
    std::vector<std::string> args{VX_PEERSTUB, "--terminal", folder, folder + "/terminal"};
    std::vector<char*> argv;
    // These pointers refer to the strings in args, which must stay alive and unchanged until the
    // spawn. The list has to end with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, VX_PEERSTUB, nullptr, nullptr, argv.data(), environ), 0);
    // Reads the file anew on each call because the child is still writing it. Before the file
    // exists the result is an empty text, so polling can start right away.
    auto readReport = [&] {
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    ASSERT_TRUE(vxtest::PumpUntil([&] { return readReport().find("listening") != std::string::npos; }, 30000))
        << readReport();
    const std::string text = readReport();
    const auto socketAt = text.find("VX_PEER_SOCKET=");
    ASSERT_NE(socketAt, std::string::npos);
    // 15 is the length of "VX_PEER_SOCKET=". The path runs from there to the end of that line.
    const std::string path = text.substr(socketAt + 15, text.find('\n', socketAt) - socketAt - 15);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The connection itself has to succeed, so that the refusal can only come from the listener
    // and not from the file modes.
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const auto hello = Hello(TokenOf(text).data());
    send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
    int status = 0;
    // WNOHANG lets the wait be polled under a time limit, and the successful call also reaps the
    // child. The connection stays open until then, so the child does not end because its peer hung
    // up.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 30000));
    close(fd);
    EXPECT_NE(readReport().find("refused another user's program"), std::string::npos) << readReport();
    std::filesystem::remove_all(folder);
}

TEST(ProcessList, OwnProcessesWithTheirProgramFiles) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    // The size must be filled in before Process32First, which uses it to recognise the structure.
    entry.dwSize = sizeof entry;
    bool self = false;
    // The scan goes on after a match, because only running off the end sets the
    // ERROR_NO_MORE_FILES checked below.
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        self = self || entry.th32ProcessID == DWORD(getpid());
    EXPECT_TRUE(self);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    CloseHandle(snapshot);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, DWORD(getpid()));
    ASSERT_NE(process, nullptr);
    char path[260] = {};
    ASSERT_GT(GetModuleFileNameExA(process, nullptr, path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), std::filesystem::read_symlink("/proc/self/exe").string());
    CloseHandle(process);
    // The number is far above the largest process id Linux hands out, so no process can have it.
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0x7FFFFFF0), nullptr);
}
