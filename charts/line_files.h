// The drawn-line file linerec.dat ("PSL6") and the reference-line file RefLine.dat ("PSR1") in the user folder:
// shared by every chart of the process, each chart replacing only its own records.
#pragma once

#include <cstdint>
#include <string>

#include "charts/line_object.h"

#pragma pack(push, 1)
// One drawn object.
struct LKEEPER {
    char name[16];   // indicator of the pane that holds the object
    int32_t period;  // ChartPeriod, 0 to 14
    char market[9];  // market folder name
    char code[21];
    uint16_t toolKind;
    uint32_t time0;
    uint32_t time1;
    float price0;
    float price1;
    char text[256];
    int32_t fontHeight;
    uint32_t color;
    uint32_t fontStyle;
    char fontFace[32];
};
// The reference lines of one contract; the values end at the first NaN or after 16.
struct RefLineFileRecord {
    char market[9];
    char code[21];
    uint8_t attributes[16];
    uint8_t reserved[2];
    double values[16];
};
#pragma pack(pop)
static_assert(sizeof(LKEEPER) == 368);
static_assert(sizeof(RefLineFileRecord) == 176);

constexpr int kMaxChartLines = 128;

// Whose records: the chart's contract (market folder and code, compared without regard to case) and period.
struct LineChartKey {
    const char* market;
    const char* code;
    int32_t period;
};

// A pane of the chart as the loader places objects: its indicator's name and its mapping.
struct LinePane {
    const char* indicatorName;
    CLineContext context;
};

struct RefLineSet {
    int count = 0;
    double values[16] = {};
    uint8_t attributes[16] = {};
};

// "%slinerec.dat" and "%sRefLine.dat" of the user folder.
std::string LineFilePath();
std::string RefLineFilePath();

// Loads the chart's objects into table (at most room of them), each into the first pane whose indicator has the
// record's name; records of no shown pane, an unknown kind, a period outside 0..14 or a price that is not a number
// are passed over. Returns the number loaded. A file with a wrong magic is moved aside (.old).
int LoadChartLines(const std::string& path, const LineChartKey& key, const LinePane* panes, int paneCount,
                   TLine** table, int room);
// Replaces the chart's records by its objects; paneNames[i] names the indicator of pane i. The file is rewritten
// whole, so a failed write leaves the old one. False when the file could not be written.
bool SaveChartLines(const std::string& path, const LineChartKey& key, const char* const* paneNames, int paneCount,
                    TLine* const* lines, int count);
// Removes the chart's records.
bool PurgeChartLines(const std::string& path, const LineChartKey& key);

// The contract's reference lines; false when it has no record.
bool LoadRefLines(const std::string& path, const char* market, const char* code, RefLineSet* out);
// Replaces the contract's record; with no lines the record is only removed.
bool SaveRefLines(const std::string& path, const char* market, const char* code, const RefLineSet& lines);
