// Start-up synchronisation of the user copies: a default that changed since the last start drops the user's value
// of that key, a user value equal to its unchanged default is removed, and the backup remembers the defaults.
#include <vector>

#include "core/config_manager.h"
#include "core/dir_helpers.h"
#include "core/user_path.h"
#include "core/whole_file.h"
#include "win32/fileapi.h"

namespace {

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The backup is replaced whole, so a crash never leaves it half written, and readable by the user alone, since the
// settings it copies may hold passwords and keys; a read-only backup is refused as a copy over it would be, and the
// same change is found again at the next start.
void RefreshBackup(const std::string& defaultPath, const std::string& backupPath) {
    DWORD attributes = GetFileAttributesA(backupPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return;
    std::string bytes;
    if (ReadFileWhole(defaultPath, bytes)) ReplacePrivateFileWhole(backupPath, bytes.data(), bytes.size());
}

}  // namespace

bool ConfigureMgr::EnsureFolders() {
    EMakeDirPath("..\\cfg");
    EMakeDirPath("..\\cfg\\backup");
    EMakeDirPath(UserPath);
    return true;
}

void ConfigureMgr::SyncUserFiles() {
    for (int n = 0; n <= 255; ++n) {
        auto id = static_cast<ConfigFileId>(n);
        std::string defaultPath = DefaultPath(id), backupPath = BackupPath(id), userPath = UserCopyPath(id);
        if (defaultPath.empty()) return;
        bool refresh = false;
        // A missing user copy has nothing to remove, and a removal must not create it.
        bool userExists = FileExists(userPath);
        if (!FileExists(backupPath)) {
            refresh = true;
        } else {
            std::vector<std::string> sections, keys;
            ReadSectionNames(defaultPath, sections);
            for (const auto& section : sections) {
                ReadKeyNames(defaultPath, section, keys);
                for (const auto& key : keys) {
                    std::string d = ReadValue(section, key, "", defaultPath);
                    std::string b = ReadValue(section, key, "", backupPath);
                    std::string u = ReadValue(section, key, "", userPath);
                    if (d != b) {
                        if (userExists) DeleteKey(section, key, userPath);
                        refresh = true;
                    } else if (d == u && userExists) {
                        DeleteKey(section, key, userPath);
                    }
                }
            }
        }
        if (refresh) RefreshBackup(defaultPath, backupPath);
    }
}
