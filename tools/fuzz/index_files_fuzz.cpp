// Random bytes as the indicator files: the system store, an export file (.pio), both as a whole envelope and as
// the text inside a sound envelope, and the parameter file. Each is read as the terminal reads it; a damaged file
// must be refused with its message (answered here), never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formula/des_enc.h"
#include "formula/index_export.h"
#include "formula/index_param_file.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "tools/fuzz/fuzz_tree.h"

namespace {

constexpr const char* kStoreKey = "FuzzStoreKey0001";
constexpr const char* kExportKey = "FuzzExportKey002";

bool WriteKeys() {
    fuzztree::WriteBytes(fuzztree::Root() + "/vexa/cfg/usersetting.ini",
                         std::string("[Index]\nStoreKey=") + kStoreKey + "\nExportKey=" + kExportKey + "\n");
    return true;
}

std::string Envelope(const std::string& plain, const char* key) {
    std::string envelope;
    CDesEnc(key).EncryptBuffer(plain.data(), plain.size(), envelope);
    return envelope;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = WriteKeys();
    if (!ready || size == 0) return 0;
    const uint8_t mode = data[0] % 5;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string root = fuzztree::Root();
    CVxIndexManager::Instance()->Clear();
    switch (mode) {
        case 0:
        case 1:
            fuzztree::WriteBytes(root + "/vexa/cfg/VxIndexS.dat", mode == 0 ? Envelope(bytes, kStoreKey) : bytes);
            LoadIndexFiles();
            break;
        case 2:
        case 3:
            fuzztree::WriteBytes(root + "/vexa/program/in.pio", mode == 2 ? Envelope(bytes, kExportKey) : bytes);
            ImportIndexFile(nullptr, ".\\in.pio", nullptr);
            break;
        default: {
            fuzztree::WriteBytes(root + "/VexaUser/iparam.dat", bytes);
            CVxIndex index;
            strcpy(index.name, "MA");
            CVxIndexParam n{};
            strcpy(n.name, "N");
            n.minimum = 1;
            n.maximum = 100;
            n.defaultValue = 5;
            index.AddParam(n);
            LoadIndexParams(&index, bytes.empty() ? 0 : uint8_t(bytes[0]) % 16);
            SaveIndexParams(&index, 3);
            break;
        }
    }
    CVxIndexManager::Instance()->Clear();
    return 0;
}
