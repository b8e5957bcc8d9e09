// Random bytes as the body of an accepted info login: the fixed fields, the market rights array and the user
// rights array with their counts. Any bytes are taken or refused; none crash or read outside the body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/login_result.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> body(data, data + size);
    LoginResult result{};
    ParseLoginArrays(result, body.data(), int(body.size()));
    return 0;
}
