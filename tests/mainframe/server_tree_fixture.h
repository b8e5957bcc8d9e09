// The server dialogs' tests: a runtime tree the user folder points into, the shared socket window, a frozen clock,
// and the values the dialogs stored in the program's server list and the user's proxy settings read back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "mainframe/server_list.h"
#include "net/esock_wnd.h"
#include "testing/harness.h"
#include "tests/shared/scoped_user_path.h"
#include "win32/profile.h"

class ServerTreeTest : public testing::Test {
  protected:
    void SetUp() override { ESockWnd::CreateShared(); }
    void TearDown() override { ESockWnd::DeleteShared(); }

    static std::string Program(const char* key) {
        char value[256];
        GetPrivateProfileStringA("RIGHT", key, "<none>", value, sizeof value, kProgramServerIni);
        return value;
    }
    std::string User(const char* key) const {
        char value[256];
        GetPrivateProfileStringA("ProxyServer", key, "<none>", value, sizeof value,
                                 (tree_.User() + "/SERVER.INI").c_str());
        return value;
    }

    vxtest::RuntimeTree tree_;
    nettest::ScopedUserPath userPath_{tree_.User()};
    // Frozen: every loopback echo takes no time and counts as 1 ms.
    vxtest::TestClock clock_{2026, 1, 5, 9, 0, 0};
};
