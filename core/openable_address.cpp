// The addresses the terminal hands to the desktop to open.
#include "core/openable_address.h"

#include <cstring>

#include "core/text_case.h"

bool OpenableAddress(const std::string& address) {
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (StartsWithNoCase(address, scheme) && address.size() > strlen(scheme)) return true;
    return false;
}
