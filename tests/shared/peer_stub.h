// The sibling-program stand-in (VX_PEERSTUB of the test target) laid into a runtime tree, and the report it writes
// beside itself: its arguments, folder and what came over the peer channel.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/harness.h"

namespace peertest {

// The stand-in copied under a role's name (relative to root), its script beside it when one is given.
inline std::string InstallPeerStub(const std::string& root, const std::string& relative, const char* script = nullptr) {
    const std::filesystem::path to = std::filesystem::path(root) / relative;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(VX_PEERSTUB, to, std::filesystem::copy_options::overwrite_existing);
    if (script) std::ofstream(to.string() + ".script") << script;
    return to.string();
}

inline std::string PeerReport(const std::string& program) {
    std::ifstream in(program + ".report");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool WaitPeerReport(const std::string& program, const std::string& part) {
    return vxtest::PumpUntil([&] { return PeerReport(program).find(part) != std::string::npos; }, vxtest::kWaitLimitMs);
}

}  // namespace peertest
