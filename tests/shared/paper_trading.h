// The runtime the main frame's trading area binds at creation, for the suites that log in to it: the shipped
// settings, the paper-trading library with its logging and core libraries in the program folder, and paper account
// 8001 whose password is "paper-pass". The suite defines VX_SIMTRADER_SO, VX_KCORE_SO and VX_DIZIDERE_SO.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "testing/harness.h"

namespace vxtest {

inline void LayPaperTrading(const RuntimeTree& tree) {
    namespace fs = std::filesystem;
    fs::copy(ProjectRoot() + "/dist/cfg", tree.Cfg(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (auto [built, as] : {std::pair{VX_KCORE_SO, "kcore.so"}, std::pair{VX_DIZIDERE_SO, "dizidere.so"},
                             std::pair{VX_SIMTRADER_SO, "simtrader.so"}})
        fs::copy_file(built, fs::path(tree.Program()) / as, fs::copy_options::overwrite_existing);
    ASSERT_GE(sodium_init(), 0);
    char hash[crypto_pwhash_STRBYTES];
    const char* password = "paper-pass";
    ASSERT_EQ(
        crypto_pwhash_str(hash, password, strlen(password), crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), 0);
    tree.WriteFile("vexa/program/simtrader.acc", std::string("8001\t") + hash + "\t1000000\t模拟账户\n");
}

}  // namespace vxtest
