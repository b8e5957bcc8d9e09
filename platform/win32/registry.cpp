// The registry stand-in: an in-process store of keys and values under the predefined roots. Nothing is read from
// or written to the machine.
#include "win32/registry.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "win32/layer.h"

namespace {

// Keeps the registry in one process-wide store behind a mutex. A call turns its handle into a root
// number and folded path, joins any subkey to it, then works on the key set or the value map while
// holding the lock. Handles store names rather than pointers into those containers, so they stay
// resolvable when keys and values are cleared. The Vx functions fill and empty the store without
// needing a handle.
struct Value {
    DWORD type;
    std::vector<BYTE> data;
};

// A key's full name: its root's number and its path, each component lower-cased, joined by '\'.
using KeyName = std::pair<int, std::string>;

// The access mask is the one requested at open or create; RegSetValueExA and RegCreateKeyExA test
// it later.
struct OpenKey {
    KeyName name;
    REGSAM access;
};

// The mutex covers every other member. Values sit apart from keys, so a key without values has no
// entry in the value map.
struct Store {
    std::mutex mutex;
    std::set<KeyName> keys;
    std::map<KeyName, std::map<std::string, Value>> values;
    std::unordered_map<uintptr_t, OpenKey> open;
    uintptr_t nextHandle = 0x20000;  // never reused, far from the predefined roots
};

Store& TheStore() {
    // Allocated once and not deleted, so calls made during static destruction still find a live
    // store.
    static auto* store = new Store;
    return *store;
}

int RootIndex(HKEY key) {
    auto v = reinterpret_cast<uintptr_t>(key);
    // The cast through LONG sign-extends: with 64-bit pointers 0x80000001 becomes
    // 0xFFFFFFFF80000001, the same bits the HKEY macros give. Comparing without it would miss the
    // roots.
    for (int i = 0; i < 4; ++i)
        if (v == static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<LONG>(0x80000000u + i)))) return i;
    return -1;
}

// Names compare without case; GBK trail bytes are copied as they are so they never fold into ASCII letters.
std::string Fold(const char* text) {
    std::string out;
    // Null text folds to an empty string, so a null value name and "" reach the same value.
    for (size_t i = 0; text && text[i]; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // The pair 0x81 0x41 stays as it is, while a lone 0x41 becomes 0x61. A lead byte at the
        // end of the text has no trail byte and falls through to be copied alone.
        if (c >= 0x81 && c <= 0xFE && text[i + 1]) {
            out += text[i];
            out += text[++i];
            continue;
        }
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return out;
}

std::string JoinPath(const std::string& base, const char* subKey) {
    std::string folded = Fold(subKey);
    std::string path = base;
    size_t start = 0;
    // Empty components are dropped, so "\Software\\Foo\" on an empty base gives "software\foo". A
    // null or empty subkey returns the base unchanged.
    while (start <= folded.size()) {
        size_t end = folded.find('\\', start);
        if (end == std::string::npos) end = folded.size();
        if (end > start) {
            if (!path.empty()) path += '\\';
            path += folded.substr(start, end - start);
        }
        start = end + 1;
    }
    return path;
}

// Called with the store locked: the key a handle names.
bool Resolve(Store& s, HKEY key, KeyName& name, REGSAM& access) {
    int root = RootIndex(key);
    // Predefined roots are recognised by value, need no open handle and carry full access.
    if (root >= 0) {
        name = {root, std::string()};
        access = KEY_ALL_ACCESS;
        return true;
    }
    auto it = s.open.find(reinterpret_cast<uintptr_t>(key));
    if (it == s.open.end()) return false;
    name = it->second.name;
    access = it->second.access;
    return true;
}

// Roots have an empty path and exist without being in the key set.
bool Exists(Store& s, const KeyName& name) {
    return name.second.empty() || s.keys.count(name) != 0;
}

HKEY NewHandle(Store& s, const KeyName& name, REGSAM access) {
    uintptr_t id = s.nextHandle;
    // Each open or create gets its own number, 0x20000 then 0x20004, even for the same key, so
    // closing one handle leaves the others valid.
    s.nextHandle += 4;
    s.open[id] = OpenKey{name, access};
    return reinterpret_cast<HKEY>(id);
}

void CreatePath(Store& s, const KeyName& name) {
    size_t pos = 0;
    // Inserts each ancestor before the key itself: "a\b\c" finds separators at 1 and 3, adding "a"
    // and "a\b", then the final npos takes the whole path. The set ignores those already there.
    while (pos != std::string::npos) {
        pos = name.second.find('\\', pos + 1);
        s.keys.insert({name.first, name.second.substr(0, pos)});
    }
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    KeyName base;
    REGSAM baseAccess;
    if (!Resolve(s, key, base, baseAccess)) return ERROR_INVALID_HANDLE;
    // An empty subkey names the base key itself, so this yields a second handle to it.
    KeyName name{base.first, JoinPath(base.second, subKey)};
    if (!Exists(s, name)) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(s, name, access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    KeyName base;
    REGSAM baseAccess;
    if (!Resolve(s, key, base, baseAccess)) return ERROR_INVALID_HANDLE;
    KeyName name{base.first, JoinPath(base.second, subKey)};
    bool existed = Exists(s, name);
    if (!existed) {
        // The create right is checked on the handle passed in, and only when the key is missing;
        // an existing key opens without it.
        if (!(baseAccess & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        CreatePath(s, name);
    }
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewHandle(s, name, access);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    KeyName name;
    REGSAM access;
    if (!Resolve(s, key, name, access)) return ERROR_INVALID_HANDLE;
    // A missing key, a key without values and a missing value all report ERROR_FILE_NOT_FOUND.
    auto keyIt = s.values.find(name);
    if (keyIt == s.values.end()) return ERROR_FILE_NOT_FOUND;
    auto it = keyIt->second.find(Fold(valueName));
    if (it == keyIt->second.end()) return ERROR_FILE_NOT_FOUND;
    const Value& v = it->second;
    if (type) *type = v.type;
    auto size = static_cast<DWORD>(v.data.size());
    if (!dataSize) return ERROR_SUCCESS;
    // A 4-byte buffer for a 10-byte value receives no data, only the size 10 and ERROR_MORE_DATA,
    // so the caller can retry. Null data with a size pointer skips this and just asks for the
    // size.
    if (data && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (data && size) std::memcpy(data, v.data.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    KeyName name;
    REGSAM access;
    if (!Resolve(s, key, name, access)) return ERROR_INVALID_HANDLE;
    if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // Replaces type and bytes together. The bytes are stored exactly as given, so a text caller
    // must count the terminating NUL in dataSize.
    Value v{type, std::vector<BYTE>(data, data + dataSize)};
    s.values[name][Fold(valueName)] = std::move(v);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    // Roots have no entry in the handle table, so closing one succeeds and changes nothing.
    // Closing another handle twice fails the second time, since numbers are not reused.
    if (RootIndex(key) >= 0) return ERROR_SUCCESS;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.open.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Seeds a value without a handle or access check, creating the key path as needed. A root other
// than the four predefined ones is ignored. REG_SZ "abc" is stored as 4 bytes.
void VxRegistrySet(HKEY root, const std::string& subKey, const std::string& valueName, DWORD type,
                   const std::string& data) {
    int rootIndex = RootIndex(root);
    if (rootIndex < 0) return;
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    KeyName name{rootIndex, JoinPath(std::string(), subKey.c_str())};
    if (!name.second.empty()) CreatePath(s, name);
    std::vector<BYTE> bytes(data.begin(), data.end());
    // A text value carries its terminating NUL, as one written by RegSetValueEx does.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (bytes.empty() || bytes.back() != 0)) bytes.push_back(0);
    s.values[name][Fold(valueName.c_str())] = Value{type, std::move(bytes)};
}

// Open handles survive: one still resolves to its key name afterwards, but its old values are no
// longer found.
void VxRegistryClear() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.keys.clear();
    s.values.clear();
}
