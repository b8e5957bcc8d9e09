// The parameter file: a version word, then one 2064-byte record per indicator name in the order first saved.
//
// A file of another version is moved aside rather than deleted, so values a newer terminal wrote are not lost to
// an older one.
#include "formula/index_param_file.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/damaged_file.h"
#include "core/user_path.h"
#include "core/whole_file.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"

namespace {

constexpr int kSlots = 16;

std::string ParamFilePath() {
    return std::string(UserPath) + "iparam.dat";
}

bool ReadExactly(HANDLE h, void* buffer, DWORD n, DWORD* got) {
    *got = 0;
    while (*got < n) {
        DWORD read = 0;
        if (!ReadFile(h, static_cast<char*>(buffer) + *got, n - *got, &read, nullptr) || read == 0) break;
        *got += read;
    }
    return *got == n;
}

bool RecordNameMatches(const IndexParamRecord& record, const char* name) {
    char text[sizeof record.name + 1] = {};
    memcpy(text, record.name, sizeof record.name);
    return SameIndexName(text, name);
}

void SetAside() {
    MoveDamagedFileAside(ParamFilePath().c_str());
}

// The value the stored definition gives parameter p; the indicator's own when the store has none.
double StoredValue(const CVxIndex* stored, const CVxIndex* index, uint32_t p) {
    return stored && p < stored->paramCount ? stored->params[p].value : index->params[p].value;
}

}  // namespace

void LoadIndexParams(CVxIndex* index, int slot) {
    if (!index) return;
    if (index->next) LoadIndexParams(index->next, slot);
    if (!index->name[0] || index->paramCount == 0 || slot < 0 || slot >= kSlots) return;
    const CVxIndex* stored = CVxIndexManager::Instance()->FindIndex(index->name);
    uint32_t count = index->paramCount > 16 ? 16 : index->paramCount;

    HANDLE h = CreateFileA(ParamFilePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        for (uint32_t p = 0; p < count; ++p) index->params[p].value = StoredValue(stored, index, p);
        return;
    }
    int32_t version = 0;
    DWORD got = 0;
    if (!ReadExactly(h, &version, sizeof version, &got) || version != 1) {
        CloseHandle(h);
        SetAside();
        return;
    }
    IndexParamRecord record;
    for (;;) {
        if (!ReadExactly(h, &record, sizeof record, &got)) {
            CloseHandle(h);
            return;
        }
        if (RecordNameMatches(record, index->name)) break;
    }
    CloseHandle(h);
    for (uint32_t p = 0; p < count; ++p) {
        CVxIndexParam& param = index->params[p];
        double v = record.values[p][slot];
        if (!std::isfinite(v))
            param.value = param.defaultValue;
        else if (v > param.maximum)
            param.value = param.maximum;
        else if (!(v >= param.minimum))
            param.value = param.minimum;
        else
            param.value = v;
    }
}

void SaveIndexParams(CVxIndex* index, int slot) {
    if (!index || !index->name[0] || index->paramCount == 0 || slot < 0 || slot >= kSlots) return;
    const CVxIndex* stored = CVxIndexManager::Instance()->FindIndex(index->name);
    uint32_t count = index->paramCount > 16 ? 16 : index->paramCount;

    IndexParamRecord fresh;
    memset(&fresh, 0, sizeof fresh);
    memcpy(fresh.name, index->name, sizeof fresh.name);
    for (uint32_t p = 0; p < count; ++p)
        for (int s = 0; s < kSlots; ++s)
            fresh.values[p][s] = slot == 0 || s == slot ? index->params[p].value : StoredValue(stored, index, p);

    // The file is rebuilt in memory and replaced whole, so a crash leaves the old values or the new, and a file that
    // cannot be read is left as it is rather than written over.
    const std::string path = ParamFilePath();
    std::string image;
    if (!ReadFileWhole(path, image) && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    int32_t version = 0;
    if (image.size() >= sizeof version) memcpy(&version, image.data(), sizeof version);
    if (image.size() < sizeof version || version != 1) {
        if (!image.empty()) SetAside();
        const int32_t one = 1;
        image.assign(reinterpret_cast<const char*>(&one), sizeof one);
        image.append(reinterpret_cast<const char*>(&fresh), sizeof fresh);
        ReplaceFileWhole(path, image.data(), image.size());
        return;
    }
    // A cut last record goes; the new one takes its place.
    const size_t records = (image.size() - sizeof version) / sizeof fresh;
    image.resize(sizeof version + records * sizeof fresh);
    const IndexParamRecord* chosen = &fresh;
    size_t at = image.size();
    IndexParamRecord record;
    for (size_t r = 0; r < records; ++r) {
        memcpy(&record, image.data() + sizeof version + r * sizeof record, sizeof record);
        if (!RecordNameMatches(record, index->name)) continue;
        at = sizeof version + r * sizeof record;
        if (slot != 0) {
            for (uint32_t p = 0; p < count; ++p) record.values[p][slot] = index->params[p].value;
            chosen = &record;
        }
        break;
    }
    if (at == image.size()) image.resize(image.size() + sizeof fresh);
    memcpy(image.data() + at, chosen, sizeof *chosen);
    ReplaceFileWhole(path, image.data(), image.size());
}
