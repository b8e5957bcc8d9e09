// The configuration store: shared INI settings read from the user's copy first, then the shipped default, and
// written to the user's copy only where they differ from the default.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Names a shared INI file; ids naming the same file are interchangeable labels. 11 and above name no file.
enum ConfigFileId : uint8_t {
    CFG_SETTING_TABLES = 0,  // Setting.ini
    CFG_CLRFONT_1 = 1,       // clrfont.ini
    CFG_CLRFONT = 2,         // clrfont.ini
    CFG_DEFUI_DETAIL = 3,    // defui.ini
    CFG_SETTING = 4,         // Setting.ini
    CFG_CLRFONT_CHART = 5,   // clrfont.ini
    CFG_DEFUI = 6,           // defui.ini
    CFG_USERSETTING = 7,     // usersetting.ini
    CFG_TRADING = 8,         // Trading.ini
    CFG_F10INFO = 9,         // F10Info.ini
    CFG_TRADERSEAT = 10,     // TraderSeat.ini
};

// Any thread may read and write settings (each call goes to the files); the caches are guarded.
class ConfigureMgr {
  public:
    static ConfigureMgr* Instance();

    int32_t GetInt(ConfigFileId id, const std::string& section, const std::string& key, int32_t def,
                   bool defaultsOnly = false);
    std::string GetString(ConfigFileId id, const std::string& section, const std::string& key, const std::string& def,
                          bool defaultsOnly = false);
    // A value equal to the default copy's removes the key from the user copy instead.
    void WriteInt(ConfigFileId id, const std::string& section, const std::string& key, int32_t value);
    void WriteString(ConfigFileId id, const std::string& section, const std::string& key, const std::string& value);

    std::vector<std::string> GetStringList(ConfigFileId id, const std::string& section, const std::string& key,
                                           const std::string& def, const std::string& delimiters,
                                           bool defaultsOnly = false);
    std::vector<int32_t> GetIntList(ConfigFileId id, const std::string& section, const std::string& key,
                                    const std::string& def, const std::string& delimiters, bool defaultsOnly = false);
    // Cached: the list is read once per key for the rest of the run.
    bool IntListContains(ConfigFileId id, const std::string& section, const std::string& key, const std::string& def,
                         int32_t value, const std::string& delimiters);
    // Cached: the first read of a key fixes its value for the rest of the run.
    std::string GetStringCached(ConfigFileId id, const std::string& section, const std::string& key,
                                const std::string& def);
    // Key names of the section in both copies, sorted, without repeats; the default text split at "," when none.
    std::vector<std::string> GetKeyNames(ConfigFileId id, const std::string& section, const std::string& def,
                                         bool defaultsOnly = false);
    // Copies and terminates, cutting what does not fit; size is at least 1.
    void CopyToBuffer(char* destination, int size, const std::string& value);

    std::string FileName(ConfigFileId id);
    std::string DefaultPath(ConfigFileId id);
    std::string BackupPath(ConfigFileId id);
    std::string UserCopyPath(ConfigFileId id);

    // Start-up: creates the cfg, backup and user folders, then brings every user copy in step with its default.
    bool EnsureFolders();
    void SyncUserFiles();

    // Shared with the synchronisation.
    std::string ReadValue(const std::string& section, const std::string& key, const std::string& def,
                          const std::string& path);
    void DeleteKey(const std::string& section, const std::string& key, const std::string& path);
    void ReadSectionNames(const std::string& path, std::vector<std::string>& names);
    void ReadKeyNames(const std::string& path, const std::string& section, std::vector<std::string>& names);
    std::string CacheKey(ConfigFileId id, const std::string& section, const std::string& key);

  private:
    ConfigureMgr() = default;
    // The login thread reads settings while the GUI thread does: the caches are filled and read under the mutex.
    std::mutex cacheMutex_;
    std::map<std::string, std::string> stringCache_;
    std::map<std::string, std::vector<int32_t>> intListCache_;
};
