// The indicator files' keys, from the shared settings in the cfg folder.
#include "formula/des_keys.h"

#include "win32/profile.h"

namespace {

std::string ReadKey(const char* name) {
    char value[64] = {};
    GetPrivateProfileStringA("Index", name, "", value, sizeof value, "..\\cfg\\usersetting.ini");
    return value;
}

}  // namespace

std::string IndexStoreKey() {
    return ReadKey("StoreKey");
}

std::string IndexExportKey() {
    return ReadKey("ExportKey");
}
