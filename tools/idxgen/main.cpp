// idxgen LIST SETTINGS OUT: writes the system store built from the indicator list, with the store key of the
// settings file.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/idxgen/index_list.h"
#include "win32/profile.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: idxgen LIST SETTINGS OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream list;
    list << in.rdbuf();
    char key[64] = {};
    GetPrivateProfileStringA("Index", "StoreKey", "", key, sizeof key, argv[2]);
    std::string envelope, error;
    if (!in || !BuildSystemIndexStore(list.str(), key, envelope, error)) {
        fprintf(stderr, "idxgen: %s\n", in ? error.c_str() : "cannot read the list");
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(envelope.data(), static_cast<std::streamsize>(envelope.size()));
    return out ? 0 : 1;
}
