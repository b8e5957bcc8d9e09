// The Windows version the layer reports: 6.1 on an NT system, in the word and byte layout callers split it by.
#include "win32/sysinfo.h"

#include <gtest/gtest.h>

TEST(GetVersion, ReportsWindows61AsAnNtSystem) {
    DWORD v = GetVersion();
    EXPECT_EQ(LOBYTE(LOWORD(v)), 6);
    EXPECT_EQ(HIBYTE(LOWORD(v)), 1);
    EXPECT_EQ(HIWORD(v), 7601);
    EXPECT_EQ(v & 0x80000000u, 0u);
}
