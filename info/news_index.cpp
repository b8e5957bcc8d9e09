// The news index: its lookups, its file and the frame's registered instance.
#include "info/news_index.h"

#include <cstring>

#include "controls/gbk_cut.h"
#include "core/damaged_file.h"
#include "core/dir_helpers.h"
#include "core/text_case.h"
#include "core/whole_file.h"

namespace {
// Holds news items in memory, oldest first, and carries them to a file and back. Append adds at
// the end and marks the index dirty; Save, also run by the destructor, writes the newest records
// and clears the mark. Load takes over a file only after ParseNewsIndexFile has accepted all of
// it. The pointer below does not own the index, so its owner has to register null before
// destroying it.
TNewsIndex* RegisteredIndex = nullptr;
}

TNewsIndex* GetNewsIndex() {
    return RegisteredIndex;
}

void SetNewsIndex(TNewsIndex* index) {
    RegisteredIndex = index;
}

// Relative to the process's current directory, so loading and saving must run with the same one.
std::string NewsIndexPath() {
    return "..\\data\\info\\news.ntl";
}

// Of 5,200 records the first 200 are left out. The magic goes in without its NUL, so a full file
// has 6 + 5,000 × 92 = 460,006 bytes.
std::string BuildNewsIndexFile(const std::vector<NewsIndexRecord>& records) {
    const size_t n = std::min(records.size(), size_t(kNewsIndexSaved));
    std::string bytes(kNewsIndexMagic, kNewsIndexHeader);
    if (n)
        bytes.append(reinterpret_cast<const char*>(records.data() + (records.size() - n)), n * sizeof(NewsIndexRecord));
    return bytes;
}

// A header with no records is valid. On failure the output is left empty, since it is cleared
// first.
bool ParseNewsIndexFile(const std::string& bytes, std::vector<NewsIndexRecord>& records) {
    records.clear();
    if (bytes.size() < kNewsIndexHeader || memcmp(bytes.data(), kNewsIndexMagic, kNewsIndexHeader) != 0) return false;
    const size_t body = bytes.size() - kNewsIndexHeader;
    if (body % sizeof(NewsIndexRecord) != 0 || body / sizeof(NewsIndexRecord) > size_t(kNewsIndexSaved)) return false;
    std::vector<NewsIndexRecord> read(body / sizeof(NewsIndexRecord));
    if (!read.empty()) memcpy(read.data(), bytes.data() + kNewsIndexHeader, body);
    for (const NewsIndexRecord& record : read)
        if (!memchr(record.title, '\0', sizeof record.title)) return false;
    records = std::move(read);
    return true;
}

TNewsIndex::~TNewsIndex() {
    Save();
}

// An empty index is not written, so an existing file stays as it is.
bool TNewsIndex::Save() {
    if (!dirty || records.empty()) return false;
    const std::string path = NewsIndexPath();
    EMakeDirPath("..\\data\\info\\");
    const std::string bytes = BuildNewsIndexFile(records);
    if (!ReplaceFileWhole(path, bytes.data(), bytes.size())) return false;
    dirty = 0;
    return true;
}

// Replaces whatever the index holds and clears the dirty mark, so it belongs before the first
// Append.
bool TNewsIndex::Load() {
    std::string bytes;
    const std::string path = NewsIndexPath();
    if (!ReadFileWhole(path, bytes)) return false;
    std::vector<NewsIndexRecord> read;
    if (!ParseNewsIndexFile(bytes, read)) {
        MoveDamagedFileAside(path.c_str());
        return false;
    }
    records = std::move(read);
    dirty = 0;
    return !records.empty();
}

bool TNewsIndex::FindByTitle(int type, const char* title, NewsIndexRecord& out) const {
    if (!title) return false;
    for (size_t i = records.size(); i-- > 0;) {
        const NewsIndexRecord& record = records[i];
        if (type != 0 && record.Type() != type) continue;
        // A title fills its field only up to the NUL the reader checked or the field's end.
        const std::string_view own(record.title, strnlen(record.title, sizeof record.title));
        if (!EqualsNoCase(own, std::string_view(title))) continue;
        out = record;
        return true;
    }
    return false;
}

// Walks back to the oldest record wanted, then copies forward: for types 1, 2, 1, 1 and two of
// type 1 it starts at index 2. The caller's array needs room for max records.
int TNewsIndex::GetLatest(int type, NewsIndexRecord* out, int max) const {
    if (!out || max <= 0 || records.empty()) return 0;
    size_t first = records.size();
    int counted = 0;
    while (first > 0 && counted < max) {
        --first;
        if (type == 0 || records[first].Type() == type) ++counted;
    }
    int copied = 0;
    for (size_t i = first; i < records.size() && copied < max; ++i)
        if (type == 0 || records[i].Type() == type) out[copied++] = records[i];
    return copied;
}

void TNewsIndex::Append(uint32_t typeWord, uint32_t timeWord, int32_t newsId, const char* title) {
    // Zeroed first, so the title ends in NUL wherever the cut falls.
    NewsIndexRecord record{};
    record.typeWord = typeWord;
    record.timeWord = timeWord;
    record.newsId = newsId;
    const char* text = title ? title : "";
    const size_t length = gbk::CutLength(text, strnlen(text, 4096), sizeof record.title - 1);
    memcpy(record.title, text, length);
    records.push_back(record);
    dirty = 1;
}
