// Loading blocks from the block-type files and the INI block files, and writing an INI group back.
#include "marketdata/block_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/damaged_file.h"
#include "core/efile.h"
#include "core/whole_file.h"
#include "marketdata/blocks.h"
#include "core/text_case.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/profile_text.h"
#include "win32/stringapiset.h"

namespace {

constexpr int kTypeRecord = 37;
constexpr int kIndexHeader = 9;
constexpr int kIndexRecord = 25;
constexpr int kMemberHeader = 7;
constexpr int kMemberRecord = 23;

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    const std::string bytes = ReadFileWhole(path);
    return {bytes.begin(), bytes.end()};
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    memcpy(&v, &b[at], 4);
    return v;
}

// A fixed text field copied with its terminator guaranteed.
template <size_t N>
void CopyField(char (&out)[N], const uint8_t* field, size_t width) {
    size_t n = width < N - 1 ? width : N - 1;
    memcpy(out, field, n);
    out[n] = '\0';
}

// Members of one block from <blockId>.dat; the count in the file is trusted only as far as the file reaches.
void LoadMembers(BlockRecord* block, uint32_t blockId) {
    char path[64];
    snprintf(path, sizeof path, "..\\cfg\\Block\\%u.dat", blockId);
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    if (bytes.size() < kMemberHeader) return;
    uint16_t count;
    memcpy(&count, &bytes[5], 2);
    size_t inFile = (bytes.size() - kMemberHeader) / kMemberRecord;
    if (count > inFile) count = static_cast<uint16_t>(inFile);
    for (size_t k = 0; k < count && block->memberCount < kMaxBlockMembers; ++k) {
        const uint8_t* record = &bytes[kMemberHeader + k * kMemberRecord];
        int16_t marketId;
        memcpy(&marketId, record, 2);
        char code[22];
        CopyField(code, record + 2, 21);
        uint8_t market = FindMarketByCode(marketId);
        if (market == 255) continue;
        BlockAddMember(block, FindInstrument(code, market));
    }
    // The block is of its members' market and variety, as a tree list is, so that a board serves an exchange's
    // block the columns of that exchange's contracts.
    if (block->memberCount > 0 && block->members) {
        block->market = static_cast<uint16_t>(block->members[0].market);
        block->variety = block->members[0].variety;
    }
}

void LoadIndexWeights(const BlockRecord* block) {
    const char* file = "..\\cfg\\hs300w.ini";
    if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) return;
    for (int k = 0; k < block->memberCount; ++k) {
        const BLKSTKPTR& m = block->members[k];
        if (m.market < 0 || m.market >= MarketCount) continue;
        TMarketData* data = GetMarket(m.market);
        if (!data || !data->finance || !data->nameTable || m.index < 0 || m.index >= data->instrumentCount) continue;
        char value[16];
        GetPrivateProfileStringA("WEIGHT", data->nameTable[m.index].code, "", value, sizeof value, file);
        data->finance[m.index].indexWeight = static_cast<float>(atof(value) * 0.01);
    }
}

// Splits "<folder> <code>" into its two words; false without two.
bool SplitTwoWords(const std::string& line, std::string& first, std::string& second) {
    char a[64], b[64];
    if (sscanf(line.c_str(), "%63s %63s", a, b) != 2) return false;
    first = a;
    second = b;
    return true;
}

// A NUL-separated list read whole, the buffer grown until the list fits: a block file holds up to 1,024 blocks.
template <typename Read>
std::vector<char> ReadWholeList(Read read, DWORD& length) {
    std::vector<char> list(4096);
    for (;;) {
        length = read(list.data(), static_cast<DWORD>(list.size()));
        if (length + 2 < list.size() || list.size() >= kMaxProfileBytes) return list;
        list.resize(list.size() * 2);
    }
}

std::vector<char> SectionNames(const char* file, DWORD& length) {
    return ReadWholeList([file](char* out, DWORD size) { return GetPrivateProfileSectionNamesA(out, size, file); },
                         length);
}

bool HasNonBlank(const std::string& bytes) {
    for (char c : bytes)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return true;
    return false;
}

// A block file an editor saved as UTF-8: non-ASCII text that decodes whole as UTF-8 (a byte-order mark alone says
// nothing: GBK files carry one too). Chinese names in GBK practically never decode so.
bool IsUtf8File(const char* file) {
    const std::string bytes = ReadFileWhole(file);
    size_t from = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    bool wide = false;
    for (size_t i = from; i < bytes.size(); ++i) wide |= static_cast<uint8_t>(bytes[i]) >= 0x80;
    return wide && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + from,
                                       static_cast<int>(bytes.size() - from), nullptr, 0) > 0;
}

// A section name of the file as the system's own text: block names are GBK everywhere else.
std::string BlockNameFromFile(std::string section, bool utf8) {
    if (!utf8 || section.empty()) return section;
    // The profile reader reads GBK pairs: a UTF-8 character whose last byte is a GBK lead byte takes the closing
    // bracket with it.
    if (section.back() == ']') section.pop_back();
    const int units = MultiByteToWideChar(CP_UTF8, 0, section.data(), static_cast<int>(section.size()), nullptr, 0);
    if (units <= 0) return section;
    std::vector<WCHAR> wide(static_cast<size_t>(units));
    MultiByteToWideChar(CP_UTF8, 0, section.data(), static_cast<int>(section.size()), wide.data(), units);
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return section;
    std::string gbk(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), units, gbk.data(), bytes, nullptr, nullptr);
    return gbk;
}

// User files only partly loaded that could not be set aside: writing them would drop the blocks left out.
std::set<std::string>& PartlyReadFiles() {
    static std::set<std::string> files;
    return files;
}

// A user file the reader did not take whole: kept as .old with a word and the blocks loaded written to a new file;
// when it cannot be moved, it is never written over.
void SetPartlyReadFileAside(const BlockGroupRecord* group, int missed) {
    const char* file = group->iniFile;
    fprintf(stderr, "block file %s: %d lines or blocks not understood, set aside\n", file, missed);
    if (MoveDamagedFileAside(file))
        BlockWriteIniGroup(group);
    else
        PartlyReadFiles().insert(file);
}

// The old form's line "I<n>=<folder> <code>": the numbered form without its FileInfo section.
std::string WithoutNumberKey(const std::string& line) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals < 2 || (line[0] != 'I' && line[0] != 'i')) return line;
    for (size_t k = 1; k < equals; ++k)
        if (line[k] < '0' || line[k] > '9') return line;
    return line.substr(equals + 1);
}

}  // namespace

std::vector<BlockTypeEntry> BlockReadTypes() {
    std::vector<BlockTypeEntry> types;
    std::vector<uint8_t> bytes = ReadWholeFile("..\\cfg\\Block\\BlockType.idx");
    if (bytes.size() <= 4) return types;
    size_t count = (bytes.size() - 4) / kTypeRecord;
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* record = &bytes[4 + k * kTypeRecord];
        BlockTypeEntry entry;
        entry.id = record[0];
        CopyField(entry.name, record + 1, 36);
        types.push_back(entry);
    }
    return types;
}

void BlockReadTypeIndex(uint8_t type, std::vector<BlockIndexEntry>& out) {
    char path[64];
    snprintf(path, sizeof path, "..\\cfg\\Block\\Block%u.idx", type);
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    if (bytes.size() < kIndexHeader) return;
    uint32_t count = U32At(bytes, 5);
    uint32_t inFile = static_cast<uint32_t>((bytes.size() - kIndexHeader) / kIndexRecord);
    if (count > inFile) count = inFile;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* record = &bytes[kIndexHeader + k * kIndexRecord];
        BlockIndexEntry entry;
        entry.type = type;
        memcpy(&entry.blockId, record, 4);
        CopyField(entry.name, record + 4, 17);
        out.push_back(entry);
    }
}

void BlockLoadTypeFiles() {
    std::vector<BlockTypeEntry> types = BlockReadTypes();
    if (types.empty()) return;
    std::vector<BlockIndexEntry> entries;
    for (const BlockTypeEntry& type : types) BlockReadTypeIndex(type.id, entries);
    for (const BlockIndexEntry& entry : entries) {
        BlockGroupRecord* group = BlockFindMarketGroup(entry.type);
        if (!group) {
            // The 33rd group has no room: its blocks are skipped.
            if (BlockGroupCount >= kMaxBlockGroups) continue;
            const char* typeName = "";
            for (const BlockTypeEntry& type : types)
                if (type.id == entry.type) {
                    typeName = type.name;
                    break;
                }
            group = &BlockGroups[BlockGroupCount];
            memset(group, 0, sizeof *group);
            group->groupId = static_cast<int16_t>(BlockGroupCount);
            group->kind = kGroupBlockType;
            group->type = entry.type;
            char name[64];
            snprintf(name, sizeof name, "%s板块", typeName);
            CopyBlockName(group->name, name);
            ++BlockGroupCount;
            if (BlockRecord* title = BlockAllocate()) {
                title->kind = kBlockSystem;
                title->memberCount = 0;
                CopyBlockName(title->name, ("^" + BlockNameText(group->name)).c_str());
                title->groupId = group->groupId;
                title->position = group->blockCount;
                group->blockIds[group->blockCount++] = title->blockId;
            }
        }
        if (group->blockCount >= kMaxBlocks) continue;
        BlockRecord* block = BlockAllocate();
        if (!block) continue;
        block->groupId = group->groupId;
        block->position = group->blockCount;
        block->kind = kBlockFile;
        CopyBlockName(block->name, entry.name);
        group->blockIds[group->blockCount++] = block->blockId;
        LoadMembers(block, entry.blockId);
        if (BlockNameText(block->name) == "沪深300") LoadIndexWeights(block);
    }
}

void BlockLoadIniGroup(BlockGroupRecord* group, uint8_t kind) {
    const char* file = group->iniFile;
    // Only the user's own file is rewritten or set aside: the shipped one stays as it was installed.
    const bool userFile = kind == kBlockUser;
    const std::string problem = VxProfileFileProblem(file);
    if (!problem.empty()) {
        // Blocks in a form this reader does not know are kept whole beside, never written over.
        fprintf(stderr, "block file %s is not readable as blocks (%s)\n", file, problem.c_str());
        if (userFile) MoveDamagedFileAside(file);
        return;
    }
    if (userFile) PartlyReadFiles().erase(file);
    const bool utf8 = IsUtf8File(file);
    if (GetPrivateProfileIntA("FileInfo", "Version", 0, file) == 0) {
        const int before = group->blockCount;
        const int missed = BlockLoadIniGroupOld(group, kind);
        if (!userFile) {
            if (missed) fprintf(stderr, "block file %s: %d lines or blocks not taken\n", file, missed);
            return;
        }
        if (group->blockCount == before && HasNonBlank(ReadFileWhole(file))) {
            fprintf(stderr, "block file %s holds no block\n", file);
            MoveDamagedFileAside(file);
            return;
        }
        // Rewritten in the numbered form over the file only when every line was taken.
        if (missed) {
            SetPartlyReadFileAside(group, missed);
            return;
        }
        BlockWriteIniGroup(group);
        return;
    }
    DWORD length = 0;
    const std::vector<char> names = SectionNames(file, length);
    std::string section;
    int remaining = static_cast<int>(length);
    int missed = 0;
    for (const char* at = names.data(); (at = NextListString(at, section, remaining)) != nullptr;) {
        if (EqualsNoCase(section.c_str(), "FileInfo")) continue;
        BlockRecord* block = group->blockCount < kMaxBlocks ? BlockAllocate() : nullptr;
        if (!block) {
            ++missed;
            continue;
        }
        block->groupId = group->groupId;
        block->position = group->blockCount;
        block->kind = kind;
        block->memberCount = 0;
        CopyBlockName(block->name, BlockNameFromFile(section, utf8).c_str());
        for (int key = 1; block->memberCount < kMaxBlockMembers; ++key) {
            char keyName[16], value[64];
            snprintf(keyName, sizeof keyName, "I%d", key);
            GetPrivateProfileStringA(section.c_str(), keyName, "", value, sizeof value, file);
            if (!value[0]) break;
            std::string folder, code;
            if (!SplitTwoWords(value, folder, code)) continue;
            TMarketData* market = FindMarketByName(folder.c_str());
            if (market) BlockAddMember(block, market->FindByCode(code.c_str()));
        }
        group->blockIds[group->blockCount++] = block->blockId;
    }
    if (missed) {
        fprintf(stderr, "block file %s: %d blocks beyond the block table\n", file, missed);
        if (userFile) SetPartlyReadFileAside(group, missed);
    }
}

int BlockLoadIniGroupOld(BlockGroupRecord* group, uint8_t kind) {
    const char* file = group->iniFile;
    const bool utf8 = IsUtf8File(file);
    DWORD length = 0;
    const std::vector<char> names = SectionNames(file, length);
    std::string section;
    int remaining = static_cast<int>(length);
    int missed = 0;
    for (const char* at = names.data(); (at = NextListString(at, section, remaining)) != nullptr;) {
        BlockRecord* block = group->blockCount < kMaxBlocks ? BlockAllocate() : nullptr;
        if (!block) {
            ++missed;
            continue;
        }
        block->groupId = group->groupId;
        block->position = group->blockCount;
        block->kind = kind;
        block->memberCount = 0;
        CopyBlockName(block->name, BlockNameFromFile(section, utf8).c_str());
        DWORD linesLength = 0;
        const std::vector<char> lines = ReadWholeList(
            [&](char* out, DWORD size) { return GetPrivateProfileSectionA(section.c_str(), out, size, file); },
            linesLength);
        std::string line;
        int left = static_cast<int>(linesLength);
        for (const char* p = lines.data(); (p = NextListString(p, line, left)) != nullptr;) {
            if (block->memberCount >= kMaxBlockMembers) {
                ++missed;
                break;
            }
            line = WithoutNumberKey(line);
            std::string first, second;
            bool twoWords = SplitTwoWords(line, first, second);
            if (TMarketData* market = twoWords ? FindMarketByName(first.c_str()) : nullptr) {
                BlockAddMember(block, market->FindByCode(second.c_str()));
                continue;
            }
            // The oldest form: a two-digit market position, two characters of padding, then the code.
            if (line.size() < 5 || line[0] < '0' || line[0] > '9' || line[1] < '0' || line[1] > '9') {
                ++missed;
                continue;
            }
            int market = (line[0] - '0') * 10 + (line[1] - '0');
            std::string code = line.substr(4);
            BlockAddMember(block, FindInstrumentPreferMarket(code.c_str(), market, false));
        }
        group->blockIds[group->blockCount++] = block->blockId;
    }
    return missed;
}

bool BlockWriteIniGroup(const BlockGroupRecord* group) {
    if (!group || !group->iniFile[0]) return false;
    if (PartlyReadFiles().count(group->iniFile)) {
        fprintf(stderr, "block file %s was read only in part and is not written over\n", group->iniFile);
        return false;
    }
    // Built whole and renamed into place: a crash while saving keeps the user's previous blocks.
    std::string text = "[FileInfo]\r\nVersion=1\r\n";
    for (int i = 0; i < group->blockCount; ++i) {
        const BlockRecord* block = BlockFindById(group->blockIds[i]);
        if (!block) continue;
        text += "[";
        text += BlockNameText(block->name);
        text += "]\r\n";
        int written = 0;
        for (int k = 0; block->members && k < block->memberCount; ++k) {
            const BLKSTKPTR& m = block->members[k];
            if (m.market < 0 || m.market >= MarketCount) continue;
            TMarketData* market = GetMarket(m.market);
            if (!market || !market->nameTable || m.index < 0 || m.index >= market->instrumentCount) continue;
            char line[128];
            snprintf(line, sizeof line, "I%d=%s %s\r\n", ++written, market->info.folder,
                     market->nameTable[m.index].code);
            text += line;
        }
    }
    return ReplaceFileWhole(group->iniFile, text.data(), text.size());
}

const char* NextListString(const char* list, std::string& out, int& remaining) {
    out.clear();
    if (!list) return nullptr;
    while (remaining > 0 && (*list == '\0' || *list == ' ')) {
        ++list;
        --remaining;
    }
    if (remaining <= 0) return nullptr;
    while (remaining > 0 && *list) {
        out += *list++;
        --remaining;
    }
    return list;
}
