// The addresses the terminal hands to the desktop to open.
#include "core/openable_address.h"

#include <cstring>

#include "core/text_case.h"

namespace {

bool HasScheme(const std::string& address, const char* scheme) {
    return StartsWithNoCase(address, scheme) && address.size() > strlen(scheme);
}

}  // namespace

bool WebAddress(const std::string& address) {
    return HasScheme(address, "http://") || HasScheme(address, "https://");
}

bool OpenableAddress(const std::string& address) {
    return WebAddress(address) || HasScheme(address, "mailto:");
}
