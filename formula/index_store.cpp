// The indicator store, its two enciphered files and the overlaid-contract chain of a chart.
//
// Both files are deciphered in memory and written through a temporary file and a rename: a store never lies
// deciphered on disk, a failed save leaves the old file whole, and the user's file is written even when the shared
// system file cannot be (an installation folder the user may not write must not cost him his own indicators).
#include "formula/index_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/login_result.h"
#include "core/string_helpers.h"
#include "core/user_path.h"
#include "core/whole_file.h"
#include "formula/des_enc.h"
#include "formula/des_keys.h"
#include "formula/formula_compiler.h"
#include "formula/index_record.h"
#include "marketdata/data_agent.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"
#include "win32/synch.h"
#include "win32/winuser.h"

namespace {

const char kStoreMagic[7] = {'V', 'x', 'I', 'n', 'd', 'e', 'x'};
const char kSystemFile[] = "..\\cfg\\VxIndexS.dat";
// Same file as kSystemFile, since Windows file names ignore case.
const char kSystemFileSave[] = "..\\cfg\\vxindexs.dat";
const char kUserFileName[] = "vxindexu.dat";

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

void CopyCut(char* field, size_t fieldSize, const char* text, size_t textSize) {
    // strnlen allows a source without terminator. The whole field is zeroed first, because
    // AppendIndexEntry writes names and passwords with their padding, and one byte stays free for
    // the terminator.
    size_t n = strnlen(text, textSize);
    if (n > fieldSize - 1) n = fieldSize - 1;
    memset(field, 0, fieldSize);
    memcpy(field, text, n);
}

void AppendU32(std::string& out, uint32_t v) {
    // Low byte first whatever the host's order, the counterpart of IndexFileReader::ReadU32.
    char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                 static_cast<char>(v >> 24)};
    out.append(b, 4);
}

void ShowStoreMessage(const char* text, const char* title, UINT icon) {
    MessageBoxA(nullptr, text, title, MB_TOPMOST | icon);
}

std::string UserStorePath() {
    // UserPath is joined without a separator and must end with its own.
    return std::string(UserPath) + kUserFileName;
}

// A store file deciphered into memory; false when it is missing, unreadable, of another key or truncated.
bool DecipherStoreFile(const CDesEnc& cipher, const std::string& path, std::string& plain) {
    std::string envelope;
    return ReadFileWhole(path, envelope) && cipher.DecryptBuffer(envelope.data(), envelope.size(), plain);
}

bool CheckStoreHeader(IndexFileReader& reader) {
    char magic[7];
    uint32_t version = 0;
    // Eleven bytes are consumed, which leaves the reader at the first group name, where
    // ReadStorePass starts. A version other than 1 is refused.
    return reader.Read(magic, sizeof magic) && memcmp(magic, kStoreMagic, sizeof magic) == 0 &&
           reader.ReadU32(&version) && version == 1;
}

// One pass over a store image; merge joins groups to existing groups of the same name. Returns false on a stop.
bool ReadStorePass(CVxIndexManager* store, IndexFileReader& reader, bool merge, int* failedCompiles) {
    std::vector<char> text;
    for (;;) {
        char groupName[32];
        // Running out of data between groups is the normal end, as the format stores no group
        // count.
        if (!reader.Read(groupName, sizeof groupName)) return true;
        groupName[31] = 0;
        // Without merge a new group is made for each name in the file, even one the store already
        // has.
        CVxIndexGroup* existing = merge ? store->FindGroup(groupName) : nullptr;
        CVxIndexGroup* group = existing;
        if (!group) {
            group = new CVxIndexGroup;
            group->SetName(groupName);
        }
        bool stopped = false;
        for (;;) {
            uint8_t marker = 0;
            // A marker byte precedes each entry and a 0 closes the group, so data ending here is
            // cut short.
            if (!reader.Read(&marker, 1)) {
                stopped = true;
                break;
            }
            if (marker == 0) break;
            auto* index = new CVxIndex;
            IndexEntryResult result = ReadIndexEntry(reader, index, text);
            if (result == IndexEntryResult::Read) {
                group->AddIndex(index);
                continue;
            }
            // The record belongs to no group yet. After NotCompiled the reader already stands
            // behind the entry, so the loop can go on; after Stop the position is unusable.
            delete index;
            if (result == IndexEntryResult::Stop) {
                stopped = true;
                break;
            }
            ++*failedCompiles;
        }
        // Done even after a stop, so the entries read so far are kept and owned by the store.
        if (!existing) store->AddGroup(group);
        if (stopped) return false;
    }
}

DWORD SaveThread(LPVOID parameter) {
    auto* store = static_cast<CVxIndexManager*>(parameter);
    // Held for the whole save, so Clear waits until both files have been dealt with.
    EAutoLock lock(store->Lock());
    SaveIndexFiles();
    return 0;
}

}  // namespace

void IndicatorMenuCaption(const CVxIndex* index, char (&caption)[160]) {
    // The name is cut to 15 bytes and padded to 16, so descriptions start at the same column and
    // IndicatorNameOfCaption can take the name from the first 15. With 111 bytes of description
    // and the terminator, at most 128 of the 160 bytes are used.
    snprintf(caption, sizeof caption, "%-16.15s", index->name);
    size_t at = strlen(caption);
    const char* text = index->description;
    size_t n = 0;
    while (n < 111 && text[n]) {
        // A byte from 0x81 up opens a two-byte character, which is taken whole or not at all: with
        // n at 110 it would end at 112, so the text stops there.
        const bool lead = static_cast<unsigned char>(text[n]) >= 0x81;
        const size_t width = lead ? 2 : 1;
        if (n + width > 111 || (lead && !text[n + 1])) break;
        n += width;
    }
    memcpy(caption + at, text, n);
    caption[at + n] = 0;
}

void IndicatorNameOfCaption(const char* caption, char (&name)[16]) {
    memset(name, 0, sizeof name);
    // The last of the 16 bytes stays 0; trimming removes the padding of short names.
    if (caption) strncpy(name, caption, 15);
    TrimSpaces(name);
}

bool SameIndexName(const char* a, const char* b) {
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
        if (!*a) return true;
    }
}

bool IndexRightWithheld(const char* name) {
    // Only these three names depend on the right; other names are never withheld.
    for (const char* restricted : {"JZBD", "JZGZ", "JZSP"})
        if (SameIndexName(name, restricted)) return !FeatureRightGranted(2, 0x08);
    return false;
}

// ---- reading and writing entries

bool IndexFileReader::Read(void* out, size_t n) {
    // All or nothing: a read that does not fit changes neither the position nor the output, and
    // callers take the false as a cut file.
    if (n > Left()) return false;
    if (n) memcpy(out, data + at, n);
    at += n;
    return true;
}

bool IndexFileReader::ReadU32(uint32_t* value) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    *value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

bool IndexFileReader::Skip(size_t n) {
    if (n > Left()) return false;
    at += n;
    return true;
}

// Reads the fields in exactly the order AppendIndexEntry writes them. Each length is checked
// against the bytes left before it is used, and a failed check returns Stop, since the start of
// the next entry is then unknown. The caller keeps ownership of index whatever the result.
IndexEntryResult ReadIndexEntry(IndexFileReader& reader, CVxIndex* index, std::vector<char>& text) {
    char name[16], password[32];
    if (!reader.Read(name, sizeof name) || !reader.Read(password, sizeof password)) return IndexEntryResult::Stop;
    CopyCut(index->name, sizeof index->name, name, sizeof name);
    CopyCut(index->password, sizeof index->password, password, sizeof password);

    // A description longer than the field cannot come from the writer; it is read and cut.
    uint32_t length = 0;
    if (!reader.ReadU32(&length) || length > reader.Left()) return IndexEntryResult::Stop;
    CopyCut(index->description, sizeof index->description, reinterpret_cast<const char*>(reader.data + reader.at),
            length);
    reader.Skip(length);

    uint32_t paramCount = 0;
    // Dividing the bytes left avoids an overflow that count times 72 could produce: 100 bytes left
    // admit one parameter.
    if (!reader.ReadU32(&paramCount) || paramCount > reader.Left() / sizeof(CVxIndexParam))
        return IndexEntryResult::Stop;
    for (uint32_t i = 0; i < paramCount; ++i) {
        CVxIndexParam param;
        reader.Read(&param, sizeof param);
        param.name[31] = 0;
        index->AddParam(param);  // a repeated name or a seventeenth parameter is dropped
    }

    if (!reader.ReadU32(&length) || length > reader.Left()) return IndexEntryResult::Stop;
    text.assign(reader.data + reader.at, reader.data + reader.at + length);
    text.push_back(0);
    reader.Skip(length);
    // The result is kept until notes and flags are consumed, so that an entry that does not
    // compile still leaves the reader at the next marker.
    bool compiled = CompileFormulaText(index, text.data(), true);

    if (!reader.ReadU32(&length) || length > reader.Left()) return IndexEntryResult::Stop;
    text.assign(reader.data + reader.at, reader.data + reader.at + length);
    text.push_back(0);
    reader.Skip(length);
    uint32_t flags = 0;
    if (!reader.ReadU32(&flags)) return IndexEntryResult::Stop;
    if (!compiled) return IndexEntryResult::NotCompiled;
    index->SetNotes(text.data());
    index->flags = flags;
    return IndexEntryResult::Read;
}

void AppendIndexEntry(std::string& out, const CVxIndex* index) {
    out.append(index->name, sizeof index->name);
    out.append(index->password, sizeof index->password);
    // At most 511 bytes, so the description fits its field again on reading.
    uint32_t length = static_cast<uint32_t>(strnlen(index->description, sizeof index->description - 1));
    AppendU32(out, length);
    out.append(index->description, length);
    uint32_t paramCount = index->paramCount > 16 ? 16 : index->paramCount;
    AppendU32(out, paramCount);
    // The raw records are the file format, so the layout of CVxIndexParam must not change.
    out.append(reinterpret_cast<const char*>(index->params), sizeof(CVxIndexParam) * paramCount);
    length = index->formula ? static_cast<uint32_t>(strlen(index->formula)) : 0;
    AppendU32(out, length);
    if (length) out.append(index->formula, length);
    length = index->notes ? static_cast<uint32_t>(strlen(index->notes)) : 0;
    AppendU32(out, length);
    if (length) out.append(index->notes, length);
    AppendU32(out, index->flags);
}

std::string BuildIndexStoreImage(const CVxIndexGroup* firstGroup, bool systemIndicators) {
    std::string out(kStoreMagic, sizeof kStoreMagic);
    AppendU32(out, 1);
    for (const CVxIndexGroup* group = firstGroup; group; group = group->next) {
        // A group is written to both images, even when it has no entry for this one; loading the
        // user file joins it again by name.
        out.append(group->name, sizeof group->name);
        for (CVxIndex* index = group->first; index; index = index->next) {
            // Compares the flag with the wanted kind, so each indicator lands in exactly one of
            // the two images.
            if (((index->flags & kIndexSystem) != 0) != systemIndicators) continue;
            out.push_back(1);
            AppendIndexEntry(out, index);
        }
        out.push_back(0);
    }
    return out;
}

// ---- groups

CVxIndexGroup::CVxIndexGroup() {
    memset(name, 0, sizeof name);
}

CVxIndexGroup::~CVxIndexGroup() {
    // Iteratively, so a long list of groups cannot exhaust the stack.
    while (next) {
        CVxIndexGroup* rest = next;
        next = rest->next;
        rest->next = nullptr;
        delete rest;
    }
    SetIndexChain(nullptr);
}

void CVxIndexGroup::SetName(const char* text) {
    CopyCut(name, sizeof name, text ? text : "", 32);
}

void CVxIndexGroup::AddIndex(CVxIndex* index) {
    if (!index) return;
    // The link is cut before appending, so an indicator must be taken out of another chain first,
    // or that chain loses its tail. The group owns it from now on.
    index->next = nullptr;
    CVxIndex** link = &first;
    while (*link) link = &(*link)->next;
    *link = index;
    ++count;
}

void CVxIndexGroup::SetIndexChain(CVxIndex* chain) {
    if (!chain) {
        // The chain is deleted from its tail, one record at a time.
        while (first) {
            // Detached first, because the destructor of CVxIndex deletes what follows it.
            CVxIndex* rest = first->next;
            first->next = nullptr;
            delete first;
            first = rest;
        }
        count = 0;
        return;
    }
    // The given chain is adopted and counted; the records held before are not deleted here.
    first = chain;
    count = 0;
    for (CVxIndex* index = first; index; index = index->next) ++count;
}

// ---- the store

CVxIndexManager::CVxIndexManager() {
    srand(static_cast<unsigned>(time(nullptr)));
}

CVxIndexManager::~CVxIndexManager() {
    Clear();
}

CVxIndexManager* CVxIndexManager::Instance() {
    // Built on the first call and destroyed at exit, which runs Clear.
    static CVxIndexManager store;
    return &store;
}

void CVxIndexManager::Clear() {
    // A save still running reads the groups: it ends before they go (at exit too, so its files are whole).
    EAutoLock lock(&lock_);
    delete firstGroup;
    firstGroup = nullptr;
}

void CVxIndexManager::AddGroup(CVxIndexGroup* group) {
    if (!group) return;
    group->next = nullptr;
    CVxIndexGroup** link = &firstGroup;
    while (*link) link = &(*link)->next;
    *link = group;
}

CVxIndexGroup* CVxIndexManager::FindGroup(const char* name) const {
    for (CVxIndexGroup* group = firstGroup; group; group = group->next)
        if (SameIndexName(group->name, name)) return group;
    return nullptr;
}

CVxIndex* CVxIndexManager::FindIndex(const char* name) const {
    for (CVxIndexGroup* group = firstGroup; group; group = group->next)
        for (CVxIndex* index = group->first; index; index = index->next)
            if (SameIndexName(index->name, name)) return index;
    return nullptr;
}

bool CVxIndexManager::CopyIndex(const char* name, CVxIndex* target) const {
    CVxIndex* source = FindIndex(name);
    if (!source) {
        target->SetError("指标未定义", 0, 0);
        return false;
    }
    CopyAndCompile(target, source);
    // True means the name was found; it says nothing about the compilation.
    return true;
}

CVxIndex* CVxIndexManager::GetIndexAt(uint32_t n) const {
    for (CVxIndexGroup* group = firstGroup; group; group = group->next) {
        // n counts through the groups: with groups of 3 and 4, n = 5 becomes 2 and gives the third
        // indicator of the second group. This relies on count matching the chain.
        if (n < group->count) {
            CVxIndex* index = group->first;
            for (; index && n; --n) index = index->next;
            return index;
        }
        n -= group->count;
    }
    return nullptr;
}

bool CVxIndexManager::LoadFiles() {
    return LoadIndexFiles();
}

bool CVxIndexManager::SaveAsync() {
    HANDLE thread = CreateThread(nullptr, 0, SaveThread, this, 0, nullptr);
    if (!thread) return false;
    // Closing the handle does not stop the thread. True means that the save was started, not that
    // it succeeded.
    CloseHandle(thread);
    return true;
}

bool LoadIndexFiles() {
    CVxIndexManager* store = CVxIndexManager::Instance();
    CDesEnc cipher(IndexStoreKey().c_str());
    std::string plain;
    // The system file is required and its failure is reported; a missing user file returns false
    // without a message and leaves the system indicators loaded.
    if (!cipher.IsUsable() || !DecipherStoreFile(cipher, kSystemFile, plain)) {
        ShowStoreMessage("读取系统指标配置文件时出现错误，请重新安装本软件。  ", "错误", MB_ICONERROR);
        return false;
    }
    IndexFileReader reader{reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), 0};
    if (!CheckStoreHeader(reader)) {
        ShowStoreMessage("系统指标配置文件出错，请重新安装本软件。  ", "错误", MB_ICONERROR);
        return false;
    }
    int failedCompiles = 0;
    // Damage in the system file still lets the user file load.
    ReadStorePass(store, reader, false, &failedCompiles);

    if (!DecipherStoreFile(cipher, UserStorePath(), plain)) return false;
    // Rebuilt because the second deciphering refilled plain, and the reader points into it.
    reader = IndexFileReader{reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), 0};
    if (!CheckStoreHeader(reader)) return false;
    ReadStorePass(store, reader, true, &failedCompiles);
    if (failedCompiles)
        ShowStoreMessage("部分技术分析指标未能导入，这些指标可能是由较新版本的软件所生成。  ", "提示", MB_ICONWARNING);
    return true;
}

bool SaveIndexFiles() {
    // Takes no lock itself; SaveThread holds it around the call, and another caller must keep the
    // groups from changing as well.
    CVxIndexManager* store = CVxIndexManager::Instance();
    CDesEnc cipher(IndexStoreKey().c_str());
    if (!cipher.IsUsable()) {
        ShowStoreMessage("保存指标时出现错误：打开文件失败。  ", "错误", MB_ICONERROR);
        return false;
    }
    bool ok = true;
    for (bool system : {true, false}) {
        std::string plain = BuildIndexStoreImage(store->firstGroup, system), envelope;
        std::string path = system ? std::string(kSystemFileSave) : UserStorePath();
        if (!cipher.EncryptBuffer(plain.data(), plain.size(), envelope) ||
            !ReplaceFileWhole(path, envelope.data(), envelope.size())) {
            ShowStoreMessage("保存指标时出现错误：打开文件失败。  ", "错误", MB_ICONERROR);
            ok = false;
        }
    }
    return ok;
}

// ---- overlaid contracts

COverlappedStock::COverlappedStock() : contract(0, 0, 0) {}

COverlappedStock::~COverlappedStock() {
    // The data agents are not released here; ReleaseData has to run while the chain still exists.
    delete index;
    while (next) {
        COverlappedStock* rest = next;
        next = rest->next;
        rest->next = nullptr;
        delete rest;
    }
}

void COverlappedStock::ReleaseData(HWND window) {
    // Tail first: collect the chain, then release from its end.
    std::vector<COverlappedStock*> chain;
    for (COverlappedStock* node = this; node; node = node->next) chain.push_back(node);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (int32_t* agent : {&(*it)->agent1, &(*it)->agent2}) {
            // -1 marks a slot without an agent; it is set after a release, so a second call does
            // nothing.
            if (*agent == -1) continue;
            DataAgentRelease(*agent, reinterpret_cast<intptr_t>(window), 0);
            *agent = -1;
        }
    }
}
