// The registry stand-in: what nobody set is "not found", so callers take their fallbacks; what was set reads back
// with Win32's size rules.
#include <gtest/gtest.h>

#include <cstring>

#include "testing/harness.h"
#include "win32/win32.h"

namespace {

// Runs the Win32 registry calls against a store that starts without the keys asked for. One test
// looks up what is absent, one seeds a binary value through VxRegistrySet and reads it through an
// opened handle, and one writes through the API itself and finds the result again by another path.
// The store outlives a single call, so the fixture empties it after each test.
const char* kChinaZone = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\China Standard Time";

// gtest destroys the fixture even when an ASSERT has returned early, so a failed test cannot leave
// its keys to the next one.
struct RegistryTest : ::testing::Test {
    ~RegistryTest() override { VxRegistryClear(); }
};

}  // namespace

TEST_F(RegistryTest, UnsetKeysAndValuesAreNotFound) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kChinaZone, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    BYTE buf[44];
    DWORD size = sizeof buf;
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "ProxyServer", nullptr, nullptr, buf, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x12345)), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, SetValueReadsBackWithoutCaseAndWithWin32SizeRules) {
    std::string tzi(44, '\0');
    // The bias counts the minutes to add to local time to reach UTC, so -480 means UTC+8. The
    // other 40 bytes stay zero.
    LONG bias = -480;
    std::memcpy(tzi.data(), &bias, 4);
    VxRegistrySet(HKEY_LOCAL_MACHINE, kChinaZone, "TZI", REG_BINARY, tzi);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "SOFTWARE\\microsoft\\Windows NT\\CurrentVersion\\Time Zones\\china standard time", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "tzi", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 44u);
    BYTE small[8];
    // size goes in as the room available, 8, and comes back as the room needed, 44, so it must be
    // set again before the next read.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "TZI", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 44u);
    BYTE buf[64];
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(key, "TZI", nullptr, nullptr, buf, &size), ERROR_SUCCESS);
    LONG readBias;
    std::memcpy(&readBias, buf, 4);
    EXPECT_EQ(readBias, -480);
    // Read access only: the key refuses writes.
    EXPECT_EQ(RegSetValueExA(key, "TZI", 0, REG_BINARY, buf, 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, CreatedKeyHoldsWrittenValuesAndItsParentsExist) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vexa\\Proxy", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    const char text[] = "127.0.0.1:8080";
    // sizeof text counts the terminator: 15 bytes are stored for 14 characters, and the read below
    // must report 15 too.
    ASSERT_EQ(RegSetValueExA(key, "Server", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    HKEY parent = nullptr, child = nullptr;
    // Only the full path was created, so opening this middle key shows that creation also made the
    // levels above.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\vexa", 0, KEY_READ, &parent), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(parent, "PROXY", 0, KEY_READ, &child), ERROR_SUCCESS);
    EXPECT_NE(child, key);  // handles are never reused
    char buf[64] = {};
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueExA(child, "server", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, sizeof text);
    EXPECT_STREQ(buf, text);
    EXPECT_EQ(RegQueryValueExA(child, "Port", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegCreateKeyExA(parent, "Proxy", 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    for (HKEY k : {key, child, parent}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}
