// TNewsIndex: the terminal's table of news items (type, highlight, date and time, id, title), oldest first, kept
// in news.ntl of the data tree between runs. The main frame owns the one index and registers it for the views.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct NewsIndexRecord {
    uint32_t typeWord;  // type × 2 + highlight (bit 0)
    uint32_t timeWord;  // bits 0..19 a decimal date ending in mmdd, bits 20..31 hhmm, in the base zone
    int32_t newsId;
    char title[80];  // NUL-terminated GBK

    int Type() const { return int(typeWord >> 1); }
    bool Highlighted() const { return (typeWord & 1) != 0; }
    int Month() const { return int((timeWord & 0xFFFFF) % 10000 / 100); }
    int Day() const { return int((timeWord & 0xFFFFF) % 100); }
    int Hour() const { return int((timeWord >> 20) / 100); }
    int Minute() const { return int((timeWord >> 20) % 100); }
};
#pragma pack(pop)
static_assert(sizeof(NewsIndexRecord) == 92);

constexpr int kNewsIndexSaved = 5000;
constexpr char kNewsIndexMagic[] = "vxni01";
constexpr size_t kNewsIndexHeader = 6;

// "..\data\info\news.ntl".
std::string NewsIndexPath();

// The file's bytes for the newest 5,000 records; and the records of a file's bytes, false (nothing taken) when the
// magic, the size, the count or a title is wrong.
std::string BuildNewsIndexFile(const std::vector<NewsIndexRecord>& records);
bool ParseNewsIndexFile(const std::string& bytes, std::vector<NewsIndexRecord>& records);

class TNewsIndex {
  public:
    TNewsIndex() = default;
    ~TNewsIndex();
    TNewsIndex(const TNewsIndex&) = delete;
    TNewsIndex& operator=(const TNewsIndex&) = delete;

    // Writes the file when the index changed since the last save; false, writing nothing, otherwise or when the
    // file cannot be written (the index then stays dirty).
    bool Save();
    // Reads the file back; a damaged file is moved aside and the index stays empty. True when records were read.
    bool Load();
    // The newest record of that type (any type for 0) whose title equals the given one, letter case aside.
    bool FindByTitle(int type, const char* title, NewsIndexRecord& out) const;
    // The newest max records of the type (all for 0), oldest first; how many were copied.
    int GetLatest(int type, NewsIndexRecord* out, int max) const;
    // A new item at the newest end; the title is cut to 79 bytes on a character boundary.
    void Append(uint32_t typeWord, uint32_t timeWord, int32_t newsId, const char* title);

    int Count() const { return int(records.size()); }

    uint8_t dirty = 0;
    uint8_t busy = 0;
    std::vector<NewsIndexRecord> records;
};

// The index the frame owns, or null.
TNewsIndex* GetNewsIndex();
void SetNewsIndex(TNewsIndex* index);
