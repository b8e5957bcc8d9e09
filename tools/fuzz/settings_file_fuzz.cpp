// Random bytes as the user's settings file (Setting.ini) or the shipped one: read through the configuration store
// and the profile functions, one key written, and the start-up check that sets a foreign file aside. A damaged file
// must read as defaults or within its bounds and never be half written over.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "tools/fuzz/fuzz_tree.h"
#include "win32/profile.h"
#include "win32/profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string root = fuzztree::Root();
    const std::string path = root + ((data[0] & 1) ? "/vexa/cfg/Setting.ini" : "/VexaUser/Setting.ini");
    const char* file = (data[0] & 1) ? "..\\cfg\\Setting.ini" : "..\\..\\VexaUser\\Setting.ini";
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzztree::WriteBytes(path, bytes);
    const bool foreign = !VxProfileFileProblem(file).empty();

    ConfigureMgr* config = ConfigureMgr::Instance();
    config->GetInt(CFG_SETTING, "Parameter", "MaxDataRecords", 15000);
    config->GetString(CFG_SETTING, "Server", "svraddr0", "");
    config->GetIntList(CFG_SETTING, "Parameter", "Columns", "1,2,3", ",");
    std::vector<char> names(4096);
    DWORD length = GetPrivateProfileSectionNamesA(names.data(), DWORD(names.size()), file);
    if (length >= names.size()) abort();
    for (const char* section = names.data(); *section; section += strlen(section) + 1) {
        std::vector<char> lines(4096);
        GetPrivateProfileSectionA(section, lines.data(), DWORD(lines.size()), file);
    }
    const BOOL written = WritePrivateProfileStringA("Parameter", "FuzzKey", "1", file);
    // A file the profile functions cannot read is never written into.
    if (foreign && written) abort();
    std::remove(path.c_str());
    return 0;
}
