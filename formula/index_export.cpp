// Export and import of indicator files.
//
// The plain file is built and read in memory, so an export never lies deciphered on disk. An import is merged with
// the care an edit takes: a received indicator is a user indicator unless the indicator administrator imports it,
// and replacing a system, protected or restricted indicator asks what modifying it asks.
#include "formula/index_export.h"

#include <cstdio>
#include <cstring>

#include "core/config_manager.h"
#include "core/whole_file.h"
#include "formula/des_enc.h"
#include "formula/des_keys.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"
#include "win32/winuser.h"

namespace {

// Turns groups of indicators into one enciphered file and merges such a file back into the store.
// The section builders choose what goes out; ExportIndexFile writes the magic, a version and then
// a run of marked records, a byte 0 before each group and a byte 1 before each indicator.
// ImportIndexFile reads the same order, so the two must change together. Password questions go
// through the caller's IndexTextPrompt, and without one protected indicators are neither exported
// nor replaced.
const char kPioMagic[8] = {'P', 'i', 'O', 'u', 't', 'p', 'r', 't'};

// Writes the low byte first whatever the machine's byte order, so 1 becomes 01 00 00 00.
void AppendU32(std::string& out, uint32_t v) {
    char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                 static_cast<char>(v >> 24)};
    out.append(b, 4);
}

int Show(HWND owner, const char* text, const char* title, UINT type) {
    return MessageBoxA(owner, text, title, MB_TOPMOST | type);
}

// The password step of one export: one prompt, its check box ticked at first and kept between prompts, and the
// password remembered once the user says all protected indicators share it.
class ExportPasswords {
  public:
    explicit ExportPasswords(IndexTextPrompt* prompt) : prompt_(prompt) {}

    bool Allow(const CVxIndex* index) {
        if (!(index->flags & kIndexProtected)) return true;
        // A remembered password that does not fit is no refusal; the user is asked for this
        // indicator's own. If A and B share a password and C has another, ticking the box at A
        // lets B pass silently and prompts again at C.
        if (sameMode_ && SameIndexName(remembered_, index->password)) return true;
        if (!prompt_) return false;
        char text[128];
        snprintf(text, sizeof text, "请输入指标 %s 的密码:", index->name);
        // A wrong password asks again without limit, and cancelling is the way out. Cancelling
        // refuses this indicator alone, as ExportIndexFile goes on with the next.
        for (;;) {
            std::string typed;
            if (!prompt_->Prompt("输入密码", text, "所有加密指标均使用此密码", &checked_, true, 31, &typed))
                return false;
            if (!SameIndexName(typed.c_str(), index->password)) continue;
            // Remembered only after the password has matched, so a mistyped one is never tried on
            // later indicators. A later prompt with the box ticked replaces the remembered
            // password.
            if (checked_) {
                memcpy(remembered_, index->password, sizeof remembered_);
                sameMode_ = true;
            }
            return true;
        }
    }

  private:
    IndexTextPrompt* prompt_;
    bool checked_ = true;
    bool sameMode_ = false;
    char remembered_[32] = {};
};

// What modifying an indicator asks, asked before an import replaces it. False: leave it as it is.
bool MayReplace(HWND owner, const CVxIndex* existing, IndexTextPrompt* prompt) {
    // The withheld right comes first because no answer can lift it. The remaining checks add up:
    // an indicator that is both system and protected needs a yes and then its password.
    if (IndexRightWithheld(existing->name)) {
        Show(owner, "您没有使用此指标的权限。  ", "警告", MB_ICONWARNING);
        return false;
    }
    if ((existing->flags & kIndexSystem) &&
        Show(owner, "确定要修改系统指标吗？指标修改后不可恢复，并且修改的内容有可能在软件更新时被覆盖。  ", "确认",
             MB_ICONQUESTION | MB_YESNO) != IDYES)
        return false;
    if (existing->flags & kIndexProtected) {
        if (!prompt) return false;
        for (;;) {
            std::string typed;
            if (!prompt->Prompt("输入密码", "请输入指标公式的密码:", nullptr, nullptr, true, 31, &typed)) return false;
            if (SameIndexName(typed.c_str(), existing->password)) return true;
        }
    }
    return true;
}

}  // namespace

bool IsIndexAdministrator() {
    // Only the shipped file can grant it: the user's copy is his to edit.
    return ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "IndexAdmin", 0, true) == 1;
}

// ImportIndexFile asks this before it looks for an existing indicator, so these names are neither
// replaced nor added by an import.
bool IsUnmodifiableIndex(const char* name) {
    for (const char* fixed : {"K", "TWR", "BAR", "OX"})
        if (SameIndexName(name, fixed)) return true;
    return false;
}

// A null group gives a section without indicators, which ExportIndexFile passes over.
IndexExportSection IndexExportGroupSection(CVxIndexGroup* group) {
    IndexExportSection section;
    section.group = group;
    for (CVxIndex* index = group ? group->first : nullptr; index; index = index->next) section.indices.push_back(index);
    return section;
}

// Searches the store for the group, since the file needs its name before the indicator. Members
// are compared by pointer, so a copy of an indicator is not found, and the section then comes back
// without indicators.
IndexExportSection IndexExportSingleSection(const CVxIndexManager* store, CVxIndex* index) {
    IndexExportSection section;
    for (CVxIndexGroup* group = store->firstGroup; group; group = group->next)
        for (CVxIndex* member = group->first; member; member = member->next)
            if (member == index) {
                section.group = group;
                section.indices.push_back(index);
                return section;
            }
    return section;
}

// The store's order decides, not the order of the selection: choosing C, then A, from a group
// holding A, B, C exports A, C. The break adds an indicator once even if it was selected twice,
// and groups with nothing chosen are left out.
std::vector<IndexExportSection> IndexExportListSections(const CVxIndexManager* store,
                                                        const std::vector<CVxIndex*>& selected) {
    std::vector<IndexExportSection> sections;
    for (CVxIndexGroup* group = store->firstGroup; group; group = group->next) {
        IndexExportSection section;
        section.group = group;
        for (CVxIndex* index = group->first; index; index = index->next)
            for (CVxIndex* chosen : selected)
                if (chosen == index) {
                    section.indices.push_back(index);
                    break;
                }
        if (!section.indices.empty()) sections.push_back(std::move(section));
    }
    return sections;
}

// The size test keeps the pointer from starting before the text. "my.txt" becomes "my.txt.pio",
// since another extension is kept rather than replaced.
std::string WithPioExtension(const std::string& fileName) {
    if (fileName.size() >= 4 && SameIndexName(fileName.c_str() + fileName.size() - 4, ".pio")) return fileName;
    return fileName + ".pio";
}

int ExportIndexFile(HWND owner, const char* path, const std::vector<IndexExportSection>& sections,
                    IndexTextPrompt* prompt) {
    std::string plain(kPioMagic, sizeof kPioMagic);
    AppendU32(plain, 1);
    // One object serves all sections, so a password given for the first group also counts in later
    // ones.
    ExportPasswords passwords(prompt);
    int written = 0;
    for (const IndexExportSection& section : sections) {
        if (!section.group) continue;
        // The group is written before its indicators are asked about, so a group whose indicators
        // are all refused still appears in the file, empty. The import reads it as a group without
        // entries.
        plain.push_back(0);
        plain.append(section.group->name, sizeof section.group->name);
        for (CVxIndex* index : section.indices) {
            if (!passwords.Allow(index)) continue;
            plain.push_back(1);
            AppendIndexEntry(plain, index);
            ++written;
        }
    }
    CDesEnc cipher(IndexExportKey().c_str());
    std::string envelope;
    // The steps run left to right and stop at the first failure, so the target file is not touched
    // unless the encryption has succeeded.
    if (!cipher.IsUsable() || !cipher.EncryptBuffer(plain.data(), plain.size(), envelope) ||
        !ReplaceFileWhole(path ? path : "", envelope.data(), envelope.size())) {
        Show(owner, "导出指标时出现错误：写入文件失败。  ", "错误", MB_ICONERROR);
        return -1;
    }
    // The file has already been written at this point, holding at most group names, and is removed
    // again. The caller gets 0 here, -1 after a failure and otherwise the number of indicators.
    if (written == 0) {
        DeleteFileA(path);
        Show(owner, "没有导出任何指标。  ", "提示", MB_ICONINFORMATION);
        return 0;
    }
    char text[64];
    snprintf(text, sizeof text, "共导出 %d 个指标。  ", written);
    Show(owner, text, "提示", MB_ICONINFORMATION);
    return written;
}

int ImportIndexFile(HWND owner, const char* path, IndexTextPrompt* prompt) {
    CDesEnc cipher(IndexExportKey().c_str());
    std::string envelope, plain;
    if (!path || !cipher.IsUsable() || !ReadFileWhole(path, envelope) ||
        !cipher.DecryptBuffer(envelope.data(), envelope.size(), plain)) {
        Show(owner, "导入时出现错误，可能是文件格式不正确。  ", "错误", MB_ICONERROR);
        return -1;
    }
    // The reader points into plain without owning it, so plain must stay unchanged until the
    // import ends.
    IndexFileReader reader{reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), 0};
    char magic[8];
    if (!reader.Read(magic, sizeof magic) || memcmp(magic, kPioMagic, sizeof magic) != 0) {
        Show(owner, "指标导出文件格式不正确。  ", "错误", MB_ICONERROR);
        return -1;
    }
    uint32_t version = 0;
    // A file that ends within the version is answered like one with an unknown version. Nothing in
    // the store has been changed up to here.
    if (!reader.ReadU32(&version) || version != 1) {
        Show(owner, "指标导出文件版本太新，无法识别。请下载使用最新版本的行情软件。  ", "错误", MB_ICONERROR);
        return -1;
    }

    CVxIndexManager* store = CVxIndexManager::Instance();
    const bool administrator = IsIndexAdministrator();
    int placed = 0;
    uint8_t marker = 1;
    // The first record must be a group, because an indicator needs one to go into. The loop below
    // relies on this marker having been consumed.
    if (!reader.Read(&marker, 1) || marker != 0) {
        Show(owner, "共导入 0 个指标。  ", "导入完毕", MB_ICONINFORMATION);
        return -1;
    }
    bool stop = false;
    CVxIndex incoming;
    std::vector<char> text;
    // Each pass reads one group and its entries. The inner loop ends either at the marker 0 of the
    // next group, which it consumes, or with stop set.
    while (!stop) {
        char groupName[32];
        if (!reader.Read(groupName, sizeof groupName)) break;
        // The name comes from the file and may fill all 32 bytes, so it is terminated before it is
        // used as a string.
        groupName[31] = 0;
        CVxIndexGroup* group = store->FindGroup(groupName);
        if (!group) {
            group = new CVxIndexGroup;
            group->SetName(groupName);
            store->AddGroup(group);
        }
        for (;;) {
            if (!reader.Read(&marker, 1)) {
                stop = true;
                break;
            }
            if (marker == 0) break;
            // The same object receives each entry, so it is emptied first; otherwise parts of the
            // previous indicator could remain.
            incoming.Clear();
            IndexEntryResult result = ReadIndexEntry(reader, &incoming, text);
            if (result == IndexEntryResult::Stop) {
                stop = true;
                break;
            }
            // An entry whose formula does not compile would be dropped at the next start; it is skipped now.
            if (result == IndexEntryResult::NotCompiled || !incoming.name[0]) continue;
            // Done before either copy below, so both a new and a replaced indicator get the
            // reduced flags.
            if (!administrator) incoming.flags &= ~kIndexSystem;
            if (IsUnmodifiableIndex(incoming.name)) {
                char refusal[64];
                snprintf(refusal, sizeof refusal, "指标 %s 不可修改。  ", incoming.name);
                Show(owner, refusal, "提示", MB_ICONWARNING);
                continue;
            }
            // The search covers the store by name alone. An indicator found in another group is
            // changed where it is, and the group from the file matters only for new ones.
            if (CVxIndex* existing = store->FindIndex(incoming.name)) {
                char question[96];
                snprintf(question, sizeof question, "指标 %s 已存在，是否覆盖？  ", incoming.name);
                int answer = Show(owner, question, "确认", MB_ICONQUESTION | MB_YESNOCANCEL);
                // Cancel ends the whole import but takes nothing back: after two accepted
                // indicators, cancelling at the third still reports 2. No, or a refusal in
                // MayReplace, skips this one entry.
                if (answer == IDCANCEL) {
                    stop = true;
                    break;
                }
                if (answer != IDYES || !MayReplace(owner, existing, prompt)) continue;
                // Overwrites the definition inside the existing object, so it keeps its place in
                // its group and pointers to it stay valid.
                CVxIndex::CopyDefinition(existing, &incoming);
                ++placed;
                continue;
            }
            // The entry is copied into an object of its own, because incoming is cleared for the
            // next one.
            auto* index = new CVxIndex;
            CVxIndex::CopyDefinition(index, &incoming);
            group->AddIndex(index);
            ++placed;
        }
    }
    // Also reached when the data breaks off or an entry stops the reading, so the number covers
    // what was placed until then, new and replaced together.
    char done[64];
    snprintf(done, sizeof done, "共导入 %d 个指标。  ", placed);
    Show(owner, done, "导入完毕", MB_ICONINFORMATION);
    return placed;
}
