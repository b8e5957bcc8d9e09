// The parameter file: a version word, then one 2064-byte record per indicator name in the order first saved.
//
// A file of another version is moved aside rather than deleted, so values a newer terminal wrote are not lost to
// an older one.
#include "formula/index_param_file.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/user_path.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"

namespace {

constexpr int kSlots = 16;

std::string ParamFilePath() {
    return std::string(UserPath) + "iparam.dat";
}
std::string SetAsidePath() {
    return std::string(UserPath) + "iparam.old";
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

bool WriteExactly(HANDLE h, const void* data, DWORD n) {
    DWORD written = 0;
    return WriteFile(h, data, n, &written, nullptr) && written == n;
}

bool RecordNameMatches(const IndexParamRecord& record, const char* name) {
    char text[sizeof record.name + 1] = {};
    memcpy(text, record.name, sizeof record.name);
    return SameIndexName(text, name);
}

void SetAside() {
    MoveFileExA(ParamFilePath().c_str(), SetAsidePath().c_str(), MOVEFILE_REPLACE_EXISTING);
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

    const std::string path = ParamFilePath();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    int32_t version = 0;
    DWORD got = 0;
    if (!ReadExactly(h, &version, sizeof version, &got) || version != 1) {
        CloseHandle(h);
        if (got > 0) SetAside();
        h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE) return;
        const int32_t one = 1;
        bool ok = WriteExactly(h, &one, sizeof one) && WriteExactly(h, &fresh, sizeof fresh);
        CloseHandle(h);
        if (!ok) DeleteFileA(path.c_str());
        return;
    }
    IndexParamRecord record;
    for (;;) {
        bool whole = ReadExactly(h, &record, sizeof record, &got);
        if (!whole) {
            // The end of the file, or a cut last record that the new one replaces.
            SetFilePointer(h, -static_cast<LONG>(got), nullptr, FILE_CURRENT);
            WriteExactly(h, &fresh, sizeof fresh);
            break;
        }
        if (RecordNameMatches(record, index->name)) {
            SetFilePointer(h, -static_cast<LONG>(sizeof record), nullptr, FILE_CURRENT);
            if (slot != 0) {
                for (uint32_t p = 0; p < count; ++p) record.values[p][slot] = index->params[p].value;
                WriteExactly(h, &record, sizeof record);
            } else {
                WriteExactly(h, &fresh, sizeof fresh);
            }
            break;
        }
    }
    CloseHandle(h);
}
