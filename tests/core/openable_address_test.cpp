// The addresses handed to the desktop to open.
#include "core/openable_address.h"

#include <gtest/gtest.h>

namespace {

// Two address filters are checked: OpenableAddress accepts http, https and mailto, WebAddress only
// the first two, and the scheme may be in capitals.
TEST(OpenableAddressRule, OnlyWebAndMailAddressesAreOpened) {
    for (const char* ok : {"http://a.example/", "HTTPS://bank.example/login", "mailto:desk@a.example"})
        EXPECT_TRUE(OpenableAddress(ok)) << ok;
    // A scheme with nothing after it is refused, and so is a leading space, which is not trimmed.
    for (const char* refused : {"file:///etc/passwd", "C:\\Windows\\calc.exe", "calc.exe", "javascript:alert(1)",
                                "http://", "", " http://a.example"})
        EXPECT_FALSE(OpenableAddress(refused)) << refused;
}

TEST(OpenableAddressRule, AWebAddressIsHttpOrHttpsOnly) {
    EXPECT_TRUE(WebAddress("HTTP://help.example/formula"));
    for (const char* refused : {"mailto:desk@a.example", "https://", "http:x://a.example", "file:///etc/passwd"})
        EXPECT_FALSE(WebAddress(refused)) << refused;
}

}  // namespace
