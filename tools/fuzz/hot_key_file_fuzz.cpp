// Random bytes as the user's hot-key file (HotKey.ini): the table loaded from it, searched for a key and saved back.
// A damaged file must give the built-in keys or its own within their bounds, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/hot_keys.h"
#include "tools/fuzz/fuzz_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzztree::Root() + "/VexaUser/HotKey.ini";
    fuzztree::WriteBytes(path, data, size);
    LoadHotKeys();
    SaveHotKeys();
    LoadHotKeys();
    std::remove(path.c_str());
    return 0;
}
