// Drawn-line and reference-line files: read whole and checked record by record, rewritten whole.
#include "charts/line_files.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "charts/line_text_dialog.h"
#include "core/damaged_file.h"
#include "core/text_case.h"
#include "core/user_path.h"
#include "win32/fileapi.h"
#include "win32/handle_table.h"

namespace {

// The first four bytes of each file, followed by a 32-bit record count and then the records as raw
// structs. The struct layout is therefore the file format: a change to a record's fields makes
// existing files unreadable unless the magic changes with it.
constexpr char kLineMagic[4] = {'P', 'S', 'L', '6'};
constexpr char kRefMagic[4] = {'P', 'S', 'R', '1'};

enum class FileState { Missing, Damaged, Read };

// The file's bytes; Damaged when it is too short for its header or has another magic.
FileState ReadWhole(const std::string& path, const char magic[4], std::vector<char>* bytes) {
    bytes->clear();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return FileState::Missing;
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr) || got == 0) break;
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    CloseHandle(h);
    if (bytes->size() < 8 || std::memcmp(bytes->data(), magic, 4) != 0) return FileState::Damaged;
    return FileState::Read;
}

// A damaged file costs no chart's records: it is kept beside as .old and the charts go on without it.
void SetAside(const std::string& path) {
    MoveDamagedFileAside(path.c_str());
}

// The whole records the file holds: its count, but never past its end.
size_t RecordCount(const std::vector<char>& bytes, size_t recordSize) {
    // The count is copied out bytewise, as the header is only a run of chars. With 100-byte
    // records, a 350-byte file claiming 5 has room for (350 - 8) / 100 = 3, so 3 is used; bytes of
    // an incomplete last record are ignored.
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    const size_t room = (bytes.size() - 8) / recordSize;
    return count < room ? count : room;
}

// A fixed text field as a string: bounded, whatever the file holds.
std::string Field(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Clearing the field first keeps stale bytes out of the file, and copying at most size - 1
// characters leaves a terminating zero. Longer text is cut, and null gives an empty field.
void PutField(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    if (text) std::strncpy(field, text, size - 1);
}

bool SameText(const std::string& a, const char* b) {
    return EqualsNoCase(a.c_str(), b);
}

bool SameContract(const char* market, size_t marketSize, const char* code, size_t codeSize, const char* keyMarket,
                  const char* keyCode) {
    return SameText(Field(market, marketSize), keyMarket) && SameText(Field(code, codeSize), keyCode);
}

// Market and code are compared without regard to case. The pane is not part of the key, so a save
// replaces the lines of all the chart's panes together.
bool IsChartRecord(const LKEEPER& r, const LineChartKey& key) {
    return r.period == key.period &&
           SameContract(r.market, sizeof r.market, r.code, sizeof r.code, key.market, key.code);
}

template <class Record>
Record RecordAt(const std::vector<char>& bytes, size_t i) {
    Record r;
    std::memcpy(&r, bytes.data() + 8 + i * sizeof(Record), sizeof r);
    return r;
}

template <class Record>
bool WriteRecords(const std::string& path, const char magic[4], const std::vector<Record>& records) {
    std::vector<char> out(8 + records.size() * sizeof(Record));
    std::memcpy(out.data(), magic, 4);
    const uint32_t count = static_cast<uint32_t>(records.size());
    std::memcpy(out.data() + 4, &count, 4);
    if (!records.empty()) std::memcpy(out.data() + 8, records.data(), records.size() * sizeof(Record));
    return VxReplaceFileWhole(path.c_str(), out.data(), out.size()) != FALSE;
}

// The records of the file other than the ones drop selects; a damaged file is set aside and counts as empty.
template <class Record, class Drop>
FileState KeptRecords(const std::string& path, const char magic[4], Drop drop, std::vector<Record>* kept,
                      size_t* dropped) {
    std::vector<char> bytes;
    const FileState state = ReadWhole(path, magic, &bytes);
    *dropped = 0;
    if (state == FileState::Damaged) SetAside(path);
    if (state != FileState::Read) return state;
    const size_t n = RecordCount(bytes, sizeof(Record));
    // The predicate is called once for each record, in file order. SaveRefLines depends on that,
    // as its predicate remembers whether it has already matched.
    for (size_t i = 0; i < n; ++i) {
        const Record r = RecordAt<Record>(bytes, i);
        if (drop(r))
            ++*dropped;
        else
            kept->push_back(r);
    }
    return state;
}

}  // namespace

std::string LineFilePath() {
    return std::string(UserPath) + "linerec.dat";
}
std::string RefLineFilePath() {
    return std::string(UserPath) + "RefLine.dat";
}

// Fills the table from the front without gaps and returns how many entries it set, at most room.
// The objects are handed over to the caller, as nothing here keeps them.
int LoadChartLines(const std::string& path, const LineChartKey& key, const LinePane* panes, int paneCount,
                   TLine** table, int room) {
    std::vector<char> bytes;
    const FileState state = ReadWhole(path, kLineMagic, &bytes);
    if (state == FileState::Damaged) SetAside(path);
    if (state != FileState::Read || !table) return 0;
    const size_t n = RecordCount(bytes, sizeof(LKEEPER));
    int loaded = 0;
    for (size_t i = 0; i < n && loaded < room; ++i) {
        const LKEEPER r = RecordAt<LKEEPER>(bytes, i);
        // A record that fails a check is passed over by itself, so one bad record does not stop
        // the rest from loading.
        if (r.period < 0 || r.period > 14 || !IsChartRecord(r, key)) continue;
        const std::string name = Field(r.name, sizeof r.name);
        const LinePane* pane = nullptr;
        // Records name their pane by indicator, not by index, so lines find their pane again when
        // the order has changed. If two panes show the same indicator, the first one gets them
        // all.
        for (int p = 0; p < paneCount && !pane; ++p)
            if (SameText(name, panes[p].indicatorName)) pane = &panes[p];
        if (!pane) continue;
        TLine* line = CreateLineObject(r.toolKind);
        if (!line) continue;
        const float prices[2] = {r.price0, r.price1};
        const uint32_t times[2] = {r.time0, r.time1};
        bool usable = true;
        // Only the prices of anchors the kind really has are checked, so an unused second price
        // cannot reject a line with one anchor.
        for (int a = 0; a < line->anchorCount; ++a) usable = usable && std::isfinite(prices[a]);
        if (!usable) {
            delete line;
            continue;
        }
        line->context = pane->context;
        line->color = r.color;
        line->state = LINE_PLACED;
        if (line->toolKind == LTK_TEXT) {
            std::memcpy(line->text, r.text, sizeof line->text);
            // The file may hold text without a terminator, so the last byte is forced to zero
            // before the text is measured.
            line->text[sizeof line->text - 1] = 0;
            line->fontHeight = r.fontHeight;
            line->fontStyle = r.fontStyle;
            std::memcpy(line->fontFace, r.fontFace, sizeof line->fontFace);
            line->fontFace[sizeof line->fontFace - 1] = 0;
            // The size is not stored in the record. HitTest uses it as the text's clickable box,
            // so it has to be worked out on loading.
            line->textSize = MeasureLineText(line->text, line->fontHeight, 0, line->fontFace);
        }
        if (line->toolKind == LTK_DDLINE || line->toolKind == LTK_DOT_DOT) line->derived[2].x = line->derived[2].y = -1;
        for (int a = 0; a < line->anchorCount; ++a) {
            // Only time and price are restored; the pixel positions depend on the view and must be
            // computed with ToScreen before the line can be hit.
            line->anchors[a].time = times[a];
            line->anchors[a].price = prices[a];
            line->anchors[a].flag = 1;
        }
        table[loaded++] = line;
    }
    return loaded;
}

// Keeps the records of other charts, drops all of this chart's, and appends the given lines, so
// the caller must pass every line the chart is to keep. Returning true with nothing to do means
// the file already matches.
bool SaveChartLines(const std::string& path, const LineChartKey& key, const char* const* paneNames, int paneCount,
                    TLine* const* lines, int count) {
    std::vector<LKEEPER> records;
    size_t dropped = 0;
    const FileState state = KeptRecords<LKEEPER>(
        path, kLineMagic, [&](const LKEEPER& r) { return IsChartRecord(r, key); }, &records, &dropped);
    // Nothing of the chart was there and nothing is to be added: the file stays as it is.
    if (count <= 0 && (state != FileState::Read || dropped == 0)) return true;
    for (int i = 0; i < count; ++i) {
        const TLine* line = lines[i];
        // Empty slots and objects without anchors are left out, so the table may have gaps.
        if (!line || line->anchorCount == 0) continue;
        LKEEPER r{};
        const int pane = line->context.paneIndex;
        // A pane index outside the given names stores an empty name instead of reading past the
        // array.
        PutField(r.name, sizeof r.name, pane >= 0 && pane < paneCount ? paneNames[pane] : "");
        r.period = key.period;
        PutField(r.market, sizeof r.market, key.market);
        PutField(r.code, sizeof r.code, key.code);
        r.toolKind = line->toolKind;
        r.time0 = line->anchors[0].time;
        r.price0 = line->anchors[0].price;
        // A line with one anchor keeps the zeros the record was initialised with in its second
        // time and price.
        if (line->anchorCount > 1) r.time1 = line->anchors[1].time, r.price1 = line->anchors[1].price;
        // Copies the whole field by the record's size, while the loader copies by the line's size,
        // so text and fontFace must be equally long in both structs.
        std::memcpy(r.text, line->text, sizeof r.text);
        r.text[sizeof r.text - 1] = 0;
        r.fontHeight = line->fontHeight;
        r.color = line->color;
        r.fontStyle = line->fontStyle;
        std::memcpy(r.fontFace, line->fontFace, sizeof r.fontFace);
        r.fontFace[sizeof r.fontFace - 1] = 0;
        records.push_back(r);
    }
    return WriteRecords(path, kLineMagic, records);
}

// Saving zero lines removes the chart's records and adds none. The null arrays are never read,
// because the loop over lines does not run.
bool PurgeChartLines(const std::string& path, const LineChartKey& key) {
    return SaveChartLines(path, key, nullptr, 0, nullptr, 0);
}

// Returns true once the contract has a record, even if it yields no lines, and false when there is
// none. The output is reset first, so it is empty on every false return.
bool LoadRefLines(const std::string& path, const char* market, const char* code, RefLineSet* out) {
    *out = RefLineSet{};
    std::vector<char> bytes;
    const FileState state = ReadWhole(path, kRefMagic, &bytes);
    if (state == FileState::Damaged) SetAside(path);
    if (state != FileState::Read) return false;
    const size_t n = RecordCount(bytes, sizeof(RefLineFileRecord));
    for (size_t i = 0; i < n; ++i) {
        const RefLineFileRecord r = RecordAt<RefLineFileRecord>(bytes, i);
        if (!SameContract(r.market, sizeof r.market, r.code, sizeof r.code, market, code)) continue;
        // The record has no count of its own: the lines end at the first value that is not finite,
        // or after 16. The limit is tested first, so the array is not read beyond its end.
        while (out->count < 16 && std::isfinite(r.values[out->count])) {
            out->values[out->count] = r.values[out->count];
            out->attributes[out->count] = r.attributes[out->count];
            ++out->count;
        }
        return true;
    }
    return false;
}

bool SaveRefLines(const std::string& path, const char* market, const char* code, const RefLineSet& lines) {
    std::vector<RefLineFileRecord> records;
    size_t dropped = 0;
    bool first = true;
    // Only the contract's first record is replaced, as the loader reads only the first.
    const FileState state = KeptRecords<RefLineFileRecord>(
        path, kRefMagic,
        [&](const RefLineFileRecord& r) {
            if (!first || !SameContract(r.market, sizeof r.market, r.code, sizeof r.code, market, code)) return false;
            first = false;
            return true;
        },
        &records, &dropped);
    // With no lines to store, a rewrite is needed only if a record was dropped; otherwise the call
    // succeeds without writing.
    if (lines.count <= 0 && (state != FileState::Read || dropped == 0)) return true;
    if (lines.count > 0) {
        RefLineFileRecord r{};
        PutField(r.market, sizeof r.market, market);
        PutField(r.code, sizeof r.code, code);
        // More than 16 lines are cut to 16, the size the loader also stops at.
        const int n = lines.count < 16 ? lines.count : 16;
        for (int i = 0; i < n; ++i) {
            r.values[i] = lines.values[i];
            r.attributes[i] = lines.attributes[i];
        }
        // All bits set read as a NaN, which ends the loader's loop. With 3 lines, values 0 to 2
        // are real and value 3 is the end mark; without it the zeros after it would load as lines
        // at price 0. A full record of 16 needs no mark.
        if (n < 16) std::memset(&r.values[n], 0xFF, sizeof r.values[n]);
        records.push_back(r);
    }
    return WriteRecords(path, kRefMagic, records);
}
