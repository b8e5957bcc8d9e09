// The web peers of the fetch tests: a runtime tree whose user folder is the tree's, nginx on 127.0.0.1 serving a
// folder of pages with its access log beside it, tinyproxy as the Internet settings' proxy, and the fetch's port 80
// led to the peer under test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "info/http_get_file.h"
#include "testing/harness.h"
#include "tests/shared/proxy_peers.h"
#include "tests/shared/scoped_user_path.h"
#include "win32/layer.h"
#include "win32/registry.h"

namespace webtest {

namespace fs = std::filesystem;

// Winsock as start-up starts it, once per process.
void StartWinsock();

inline std::string ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteNative(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The files of a folder, by name.
inline std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The Internet settings' proxy, as the registry holds it.
inline void UseProxy(uint16_t port) {
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    const uint32_t one = 1;
    VxRegistrySet(HKEY_CURRENT_USER, key, "ProxyEnable", REG_DWORD,
                  std::string(reinterpret_cast<const char*>(&one), sizeof one));
    VxRegistrySet(HKEY_CURRENT_USER, key, "ProxyServer", REG_SZ, "127.0.0.1:" + std::to_string(port));
}

// A runtime tree whose user folder is the tree's; no proxy; the fetch's port 80 as it is.
class WebTree {
  public:
    WebTree() : user_(tree_.User()) {
        StartWinsock();
        VxRegistryClear();
        SetHttpServerPortForTests(0);
    }
    ~WebTree() {
        VxRegistryClear();
        SetHttpServerPortForTests(0);
    }
    const vxtest::RuntimeTree& Tree() const { return tree_; }
    std::string UserFile(const std::string& name) const { return tree_.User() + "/" + name; }

  private:
    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath user_;
};

// nginx for a whole suite: pages under Root(), "/MsgClient//MsgWebClient.aspx" answered from Root()/f10/ by the
// query (type-market-code-no.xml, 404 when missing, 403 without the shipped account), and the host "refuse.test"
// answered 404 whatever it asks.
class WebServer {
  public:
    static void Start() {
        folder_ = fs::temp_directory_path() / ("vxweb-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(Root() + "/f10");
        std::string why;
        server_ = peers::StartNginx(Root(),
                                    "    access_log " + Log() + ";\n" +
                                        "    if ($host = \"refuse.test\") { return 404; }\n"
                                        "    location = /MsgClient/MsgWebClient.aspx {\n"
                                        "      if ($arg_user != \"vxa\") { return 403; }\n"
                                        "      if ($arg_license != \"10001\") { return 403; }\n"
                                        "      try_files /f10/$arg_type-$arg_market-$arg_code-$arg_no.xml =404;\n"
                                        "    }\n",
                                    why);
        why_ = why;
    }
    static void Stop() {
        server_.reset();
        fs::remove_all(folder_);
    }
    static bool Running() { return server_ != nullptr; }
    static const std::string& Why() { return why_; }
    static uint16_t Port() { return server_->Port(); }
    static std::string Root() { return (folder_ / "root").string(); }
    static std::string Log() { return (folder_ / "access.log").string(); }
    static void Page(const std::string& name, const std::string& bytes) { WriteNative(Root() + "/" + name, bytes); }
    // The request lines nginx logged, oldest first.
    static std::vector<std::string> Requests() {
        std::vector<std::string> lines;
        std::istringstream in(ReadNative(Log()));
        std::string line;
        while (std::getline(in, line)) {
            const size_t open = line.find('"');
            const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close != std::string::npos) lines.push_back(line.substr(open + 1, close - open - 1));
        }
        return lines;
    }

  private:
    static inline fs::path folder_;
    static inline std::unique_ptr<peers::Peer> server_;
    static inline std::string why_;
};

}  // namespace webtest
