// The configuration store over the profile functions.
#include "core/config_manager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/calc_center.h"
#include "core/chosen_settings.h"
#include "core/common_calculator.h"
#include "core/user_path.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/user_secrets.h"
#include "win32/wintypes.h"

namespace {

// Indexed by ConfigFileId, so the order must follow the enum: id 7 gives usersetting.ini. Several
// ids repeat a name and therefore share one file.
const char* const kFileNames[] = {"Setting.ini", "clrfont.ini", "clrfont.ini",   "defui.ini",
                                  "Setting.ini", "clrfont.ini", "defui.ini",     "usersetting.ini",
                                  "Trading.ini", "F10Info.ini", "TraderSeat.ini"};
constexpr int kFileCount = sizeof kFileNames / sizeof kFileNames[0];

const char* NameOf(ConfigFileId id) {
    // The id's underlying type is unsigned, so the upper bound is the only check needed; 11 to 255
    // give null.
    return id < kFileCount ? kFileNames[id] : nullptr;
}

// Paths are built in stack buffers on the read path, which hot loops run.
struct PathBuf {
    char text[MAX_PATH * 2];
    // True only when the whole path fitted. The builders below set text to an empty string
    // otherwise, so callers that take text without looking at ok get an empty path; SyncUserFiles
    // ends its loop on one.
    bool ok = false;
};

PathBuf MakePath(const char* folder, ConfigFileId id) {
    PathBuf p;
    const char* name = NameOf(id);
    if (!name) {
        p.text[0] = '\0';
        return p;
    }
    int n = snprintf(p.text, sizeof p.text, "%s%s", folder, name);
    // snprintf returns the length it wanted, so a result of the buffer size or more means the path
    // was cut. A cut path could name some other file, hence it is emptied rather than used.
    p.ok = n > 0 && static_cast<size_t>(n) < sizeof p.text;
    if (!p.ok) p.text[0] = '\0';
    return p;
}

// The user's copy of a settings file that holds secrets (the bridge password, the store keys) is the user's alone
// from its first byte.
void WriteUserCopy(ConfigFileId id, const std::string& section, const std::string& key, const char* value,
                   const char* path) {
    // The private file has to exist before the value goes in. When it cannot be made, the value is
    // not written at all.
    if (id == CFG_USERSETTING && !VxMakeUserPrivateFile(path)) return;
    WritePrivateProfileStringA(section.c_str(), key.c_str(), value, path);
}

PathBuf DefaultPathOf(ConfigFileId id) {
    return MakePath("..\\cfg\\", id);
}
PathBuf UserPathOf(ConfigFileId id) {
    return MakePath(UserPath, id);
}
// Only Setting.ini holds such choices, so no other file's reads pay for a look at a third copy.
PathBuf ChosenPathOf(ConfigFileId id) {
    PathBuf p;
    const char* name = NameOf(id);
    p.text[0] = '\0';
    // Both ids of Setting.ini are accepted, since they are labels for the same file; the rest
    // return with ok false and an empty path.
    if (!name || (id != CFG_SETTING && id != CFG_SETTING_TABLES)) return p;
    int n = snprintf(p.text, sizeof p.text, "%sChosen%s", UserPath, name);
    p.ok = n > 0 && static_cast<size_t>(n) < sizeof p.text;
    if (!p.ok) p.text[0] = '\0';
    return p;
}

// A key has text when a read with an empty default gives at least one character; the cut does not matter.
bool HasText(const char* section, const char* key, const char* path) {
    char probe[20];
    // A key that is present but blank counts as having no text, so the readers move on to the next
    // copy.
    return GetPrivateProfileStringA(section, key, "", probe, sizeof probe, path) > 0;
}

std::vector<std::string> SplitDefault(const std::string& text, const char* delimiters) {
    std::vector<std::string> items;
    // Without a common calculator the list comes back empty.
    if (CommonCalculator* calc = CalcCenter::Instance()->GetCalculator(kCommonCalculator))
        calc->SplitString(text.c_str(), delimiters, items);
    return items;
}

// The names of a NUL-separated list ending with an extra NUL, grown while the list did not fit.
void ReadNameList(const char* section, const std::string& path, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> buf(1024);
    DWORD n;
    for (;;) {
        if (section)
            n = GetPrivateProfileStringA(section, nullptr, "", buf.data(), static_cast<DWORD>(buf.size()),
                                         path.c_str());
        else
            n = GetPrivateProfileSectionNamesA(buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
        // For name lists the profile functions report a cut as the size less 2, not less 1: with
        // 1024 bytes, 1022 means try again with 2048. A list that is exactly that long only costs
        // one more read.
        if (n != buf.size() - 2) break;
        buf.resize(buf.size() + 1024);
    }
    // Steps from name to name over the NULs: for "a", "bc" the index goes 0, 2, 5. An empty name
    // ends the list, and strnlen keeps the last name within the n characters read.
    for (size_t i = 0; i < n && buf[i];) {
        size_t len = strnlen(&buf[i], n - i);
        names.emplace_back(&buf[i], len);
        i += len + 1;
    }
}

}  // namespace

ConfigureMgr* ConfigureMgr::Instance() {
    // Initialised once even when threads race for the first call, and never deleted, so it can
    // still be used while other static objects are destroyed at exit.
    static ConfigureMgr* instance = new ConfigureMgr;
    return instance;
}

std::string ConfigureMgr::FileName(ConfigFileId id) {
    const char* name = NameOf(id);
    return name ? name : "";
}

std::string ConfigureMgr::DefaultPath(ConfigFileId id) {
    return DefaultPathOf(id).text;
}
std::string ConfigureMgr::BackupPath(ConfigFileId id) {
    return MakePath("..\\cfg\\backup\\", id).text;
}
std::string ConfigureMgr::UserCopyPath(ConfigFileId id) {
    return UserPathOf(id).text;
}
std::string ChosenSettingsPath(ConfigFileId id) {
    return ChosenPathOf(id).text;
}

void WriteChosenSetting(ConfigFileId id, const std::string& section, const std::string& key, const std::string& value) {
    PathBuf chosen = ChosenPathOf(id);
    if (!chosen.ok) return;
    if (value.empty()) {
        // An empty value removes the choice. The file is looked for first, so that a removal does
        // not create it.
        if (GetFileAttributesA(chosen.text) != INVALID_FILE_ATTRIBUTES)
            WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, chosen.text);
        return;
    }
    WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), chosen.text);
}

std::string ConfigureMgr::CacheKey(ConfigFileId id, const std::string& section, const std::string& key) {
    // The key starts with the path and not the id, so ids of the same file, such as CFG_SETTING
    // and CFG_SETTING_TABLES, share one cache entry.
    return DefaultPath(id) + "\\" + section + "\\" + key;
}

int32_t ConfigureMgr::GetInt(ConfigFileId id, const std::string& section, const std::string& key, int32_t def,
                             bool defaultsOnly) {
    if (!NameOf(id)) return def;
    // The first copy with text for the key wins: the user's, then the chosen one, then the shipped
    // default. With defaultsOnly the first two are skipped.
    if (!defaultsOnly) {
        PathBuf user = UserPathOf(id);
        // HasText has to come first: the integer read gives def for a missing key, which could not
        // be told from a stored value equal to def, and the later copies would never be asked.
        if (user.ok && HasText(section.c_str(), key.c_str(), user.text))
            return static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), key.c_str(), def, user.text));
        PathBuf chosen = ChosenPathOf(id);
        if (chosen.ok && HasText(section.c_str(), key.c_str(), chosen.text))
            return static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), key.c_str(), def, chosen.text));
    }
    PathBuf shipped = DefaultPathOf(id);
    if (!shipped.ok) return def;
    return static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), key.c_str(), def, shipped.text));
}

std::string ConfigureMgr::GetString(ConfigFileId id, const std::string& section, const std::string& key,
                                    const std::string& def, bool defaultsOnly) {
    if (!NameOf(id)) return def;
    if (!defaultsOnly) {
        PathBuf user = UserPathOf(id);
        if (user.ok && HasText(section.c_str(), key.c_str(), user.text)) return ReadValue(section, key, def, user.text);
        PathBuf chosen = ChosenPathOf(id);
        if (chosen.ok && HasText(section.c_str(), key.c_str(), chosen.text))
            return ReadValue(section, key, def, chosen.text);
    }
    PathBuf shipped = DefaultPathOf(id);
    if (!shipped.ok) return def;
    // def is handed to the last read, so it applies only when the shipped copy lacks the key as
    // well.
    return ReadValue(section, key, def, shipped.text);
}

std::string ConfigureMgr::ReadValue(const std::string& section, const std::string& key, const std::string& def,
                                    const std::string& path) {
    std::vector<char> buf(1024);
    DWORD n;
    for (;;) {
        n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf.data(),
                                     static_cast<DWORD>(buf.size()), path.c_str());
        // A value that does not fit is reported as the size less 1, so 1023 characters in 1024
        // bytes means the text may be cut and is read again with 2048. The loop ends at the first
        // read that leaves room to spare.
        if (n != buf.size() - 1) break;
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data(), std::min<size_t>(n, buf.size() - 1));
}

void ConfigureMgr::DeleteKey(const std::string& section, const std::string& key, const std::string& path) {
    if (path.empty()) return;
    // A null value tells the profile function to remove the key, whereas an empty string would
    // leave it there with blank text.
    WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, path.c_str());
}

void ConfigureMgr::WriteInt(ConfigFileId id, const std::string& section, const std::string& key, int32_t value) {
    PathBuf shipped = DefaultPathOf(id), user = UserPathOf(id);
    // Both paths are needed, one to compare with and one to write to; if either could not be
    // built, nothing changes.
    if (!shipped.ok || !user.ok) return;
    // The text check keeps a missing default apart from a default of 0. Without it, writing 0 to a
    // key the shipped file lacks would delete the user's entry, and a later GetInt with def 5
    // would give 5 instead of 0.
    if (HasText(section.c_str(), key.c_str(), shipped.text) &&
        static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), key.c_str(), 0, shipped.text)) == value) {
        DeleteKey(section, key, user.text);
        return;
    }
    // The longest text, -2147483648, takes 11 characters and the NUL.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    WriteUserCopy(id, section, key, text, user.text);
}

void ConfigureMgr::WriteString(ConfigFileId id, const std::string& section, const std::string& key,
                               const std::string& value) {
    PathBuf shipped = DefaultPathOf(id), user = UserPathOf(id);
    if (!shipped.ok || !user.ok) return;
    // A key missing from the shipped file reads as empty here, so writing an empty value to such a
    // key removes it from the user copy.
    if (value == ReadValue(section, key, "", shipped.text)) {
        DeleteKey(section, key, user.text);
        return;
    }
    WriteUserCopy(id, section, key, value.c_str(), user.text);
}

std::vector<std::string> ConfigureMgr::GetStringList(ConfigFileId id, const std::string& section,
                                                     const std::string& key, const std::string& def,
                                                     const std::string& delimiters, bool defaultsOnly) {
    // def is split just as a stored value is, so it must be written with the same delimiters.
    return SplitDefault(GetString(id, section, key, def, defaultsOnly), delimiters.c_str());
}

std::vector<int32_t> ConfigureMgr::GetIntList(ConfigFileId id, const std::string& section, const std::string& key,
                                              const std::string& def, const std::string& delimiters,
                                              bool defaultsOnly) {
    std::vector<int32_t> values;
    for (const auto& item : GetStringList(id, section, key, def, delimiters, defaultsOnly)) {
        // Settings hold 32-bit numbers; a longer one is held at the nearest 32-bit value.
        long long v = strtoll(item.c_str(), nullptr, 10);
        // An item that does not start with a number becomes 0 and keeps its place in the list;
        // 3000000000 becomes 2147483647.
        values.push_back(static_cast<int32_t>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v));
    }
    return values;
}

bool ConfigureMgr::IntListContains(ConfigFileId id, const std::string& section, const std::string& key,
                                   const std::string& def, int32_t value, const std::string& delimiters) {
    std::string cacheKey = CacheKey(id, section, key);
    // Held during the file read too, so two threads asking for the same new key do not both load
    // it. The mutex is not recursive: nothing called under it may use the cached readers.
    std::lock_guard lock(cacheMutex_);
    auto it = intListCache_.find(cacheKey);
    // def and delimiters are not part of the cache key, so they count only in the call that fills
    // the entry. Later writes to the setting do not reach it either.
    if (it == intListCache_.end())
        it = intListCache_.emplace(cacheKey, GetIntList(id, section, key, def, delimiters, false)).first;
    for (int32_t item : it->second)
        if (item == value) return true;
    return false;
}

std::string ConfigureMgr::GetStringCached(ConfigFileId id, const std::string& section, const std::string& key,
                                          const std::string& def) {
    std::string cacheKey = CacheKey(id, section, key);
    std::lock_guard lock(cacheMutex_);
    auto it = stringCache_.find(cacheKey);
    if (it == stringCache_.end()) it = stringCache_.emplace(cacheKey, GetString(id, section, key, def, false)).first;
    // The copy to return is made before the lock is released.
    return it->second;
}

std::vector<std::string> ConfigureMgr::GetKeyNames(ConfigFileId id, const std::string& section, const std::string& def,
                                                   bool defaultsOnly) {
    // The set does both the sorting, by byte value, and the dropping of names that occur in more
    // than one copy.
    std::set<std::string> merged;
    if (NameOf(id)) {
        std::vector<std::string> names;
        if (!defaultsOnly) {
            ReadKeyNames(UserCopyPath(id), section, names);
            merged.insert(names.begin(), names.end());
            // For files without a chosen copy the path is empty, and ReadKeyNames then clears
            // names, so the user's names are not carried over.
            ReadKeyNames(ChosenSettingsPath(id), section, names);
            merged.insert(names.begin(), names.end());
        }
        ReadKeyNames(DefaultPath(id), section, names);
        merged.insert(names.begin(), names.end());
    }
    // def stands in only when no copy yielded a name, or the id names no file; its items keep
    // their own order and repeats.
    if (merged.empty()) return SplitDefault(def, ",");
    return std::vector<std::string>(merged.begin(), merged.end());
}

void ConfigureMgr::ReadSectionNames(const std::string& path, std::vector<std::string>& names) {
    if (path.empty()) {
        names.clear();
        return;
    }
    // The null section makes ReadNameList ask for section names instead of key names.
    ReadNameList(nullptr, path, names);
}

void ConfigureMgr::ReadKeyNames(const std::string& path, const std::string& section, std::vector<std::string>& names) {
    if (path.empty()) {
        names.clear();
        return;
    }
    // Even an empty section name is passed as a non-null pointer, so this call cannot turn into a
    // list of sections.
    ReadNameList(section.c_str(), path, names);
}

void ConfigureMgr::CopyToBuffer(char* destination, int size, const std::string& value) {
    if (!destination || size < 1) return;
    // One byte is kept for the NUL: with size 4, "abc" is copied whole and "abcd" becomes "abc".
    // The cut goes by bytes, so it can split a double-byte character.
    if (value.size() <= static_cast<size_t>(size - 1)) {
        memcpy(destination, value.c_str(), value.size() + 1);
        return;
    }
    // Zeroing the buffer supplies the terminator, since the copy below fills only size - 1 bytes.
    // When the value fits, the bytes after its NUL are left as they were.
    memset(destination, 0, static_cast<size_t>(size));
    memcpy(destination, value.data(), static_cast<size_t>(size - 1));
}
