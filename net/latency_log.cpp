// The text log and the latency log written from the real-time quote records.
#include "net/latency_log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/whole_file.h"
#include "marketdata/market_table.h"
#include "marketdata/safe_name.h"
#include "net/real_clnt.h"
#include "net/wire_fields.h"
#include "win32/fileapi.h"
#include "win32/systime.h"

// A quote record passes two independent steps. The first appends a line to a dated text file when
// the record's code equals the log code. The second takes the test instrument: kinds 1 to 4 go
// straight to the day's CSV file, while kinds 5 and 6 gather in LatencyLog until WriteLatencyCsv
// turns them into text. Both ways share the file name made by CsvPath.
std::vector<DataLogUnit> LatencyLog;
int LatencySwitch[6] = {-1, -1, -1, -1, -1, -1};

namespace {

// Where each quote kind keeps the fields the logs read: kinds 5 and 6 carry a settlement price, which moves the
// volume and the code four bytes on.
struct QuoteLayout {
    // Covers the last field read: kind 1's ask and its volume take bytes 75 to 82, hence 83.
    size_t size;
    size_t volume;
    size_t code;
    size_t bid;
    size_t ask;
};

constexpr QuoteLayout kLayouts[6] = {
    {83, 18, 42, 67, 75},  {147, 18, 42, 67, 107}, {227, 18, 42, 67, 147},
    {115, 18, 42, 67, 91}, {87, 22, 46, 71, 79},   {151, 22, 46, 71, 111},
};

// The record's code field holds at most 20 characters; a field without its terminator is cut there.
std::string RecordCode(const uint8_t* field) {
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), 20));
}

void AppendLine(const char* path, const char* line) {
    // Binary mode keeps the callers' \r\n as it is. When the file cannot be opened, the line is
    // dropped.
    FILE* f = VxFopen(path, "ab");
    if (!f) return;
    fputs(line, f);
    fclose(f);
}

void TextLogStep(const char* logCode, const QuoteLayout& layout, const uint8_t* body, const std::string& code) {
    if (!logCode || !*logCode || code != logCode) return;
    // The code becomes a file name; one that could leave the current folder is never logged.
    if (!IsPlainFileName(logCode)) return;
    DWORD now = GetTickCount();
    SYSTEMTIME t;
    GetLocalTime(&t);
    char path[64];
    // The code matched a field of at most 20 characters, so the path needs at most 35 and fits.
    snprintf(path, sizeof path, ".\\%s-%04u%02u%02u.txt", logCode, t.wYear, t.wMonth, t.wDay);
    int32_t last = static_cast<int32_t>(Get32(body + 14));
    double volume;
    // Copied bytewise, since offsets 18 and 22 are not aligned for a double.
    memcpy(&volume, body + layout.volume, sizeof volume);
    char line[128];
    snprintf(line, sizeof line, "<%02u:%02u:%02u:%03u> %i %.0f %u\r\n", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
             last, volume, now);
    AppendLine(path, line);
}

void CsvPath(char* path, size_t size, const SYSTEMTIME& t) {
    snprintf(path, size, ".\\Lt%04u%02u%02u.csv", t.wYear, t.wMonth, t.wDay);
}

void LatencyStep(int kind, int16_t testMarket, const char* testCode, const QuoteLayout& layout, const uint8_t* body,
                 const std::string& code, int marketIndex) {
    if (GetMarketCode(marketIndex) != testMarket || !testCode || code != testCode) return;
    int& state = LatencySwitch[kind - 1];
    // The reference stores the answer in LatencySwitch, so the command line is searched once per
    // kind. The match is case-sensitive and may lie anywhere in it.
    if (state == -1) state = strstr(GetCommandLineA(), "/latency") ? 1 : 0;
    if (state != 1) return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    if (kind == 5 || kind == 6) {
        // Holds only before the first record; clearing keeps the capacity.
        if (LatencyLog.empty() && LatencyLog.capacity() < 64) LatencyLog.reserve(64);
        if (kind == 5)
            LatencyLog.emplace_back(t, QuoteUpdate5{body});
        else
            LatencyLog.emplace_back(t, QuoteUpdate6{body});
        return;
    }
    uint32_t bid = Get32(body + layout.bid);
    int32_t bidVolume = static_cast<int32_t>(Get32(body + layout.bid + 4));
    uint32_t ask = Get32(body + layout.ask);
    uint32_t askVolume = Get32(body + layout.ask + 4);
    char line[128];
    // The ask is split into pairs of decimal digits, like the local time before it: 93015 prints
    // as 09, 30, 15.
    snprintf(line, sizeof line, "%02u, %02u, %02u, %03u, %04u, %04d, %02u, %02u, %02u, %03u\r\n", t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds, bid, bidVolume, ask / 10000, ask % 10000 / 100, ask % 100, askVolume);
    char path[64];
    CsvPath(path, sizeof path, t);
    AppendLine(path, line);
}

}  // namespace

void LogQuoteRecord(const char* logCode, int16_t testMarket, const char* testCode, int kind, const uint8_t* body,
                    size_t length, int marketIndex) {
    if (kind < 1 || kind > 6 || !body) return;
    const QuoteLayout& layout = kLayouts[kind - 1];
    // Must precede every read of the body, because the steps use the layout's offsets unchecked.
    if (length < layout.size) return;
    std::string code = RecordCode(body + layout.code);
    TextLogStep(logCode, layout, body, code);
    LatencyStep(kind, testMarket, testCode, layout, body, code, marketIndex);
}

void LogRealtimeQuote(const TRealDataClnt& client, int kind, const char* body, const char*, int marketIndex) {
    // The handler calls only with a whole record of its kind.
    if (kind < 1 || kind > 6) return;
    // Rejects unwanted records before a string is built for their code.
    if (!QuoteLogsTake(client.LogCode(), client.TestMarket(), GetMarketCode(marketIndex))) return;
    LogQuoteRecord(client.LogCode(), client.TestMarket(), client.TestCode(), kind,
                   reinterpret_cast<const uint8_t*>(body), kLayouts[kind - 1].size, marketIndex);
}

void ClearLatencyLog() {
    LatencyLog.clear();
}

void WriteLatencyCsv() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char path[64];
    // The name follows the day of writing, so measurements kept past midnight go into the new
    // day's file.
    CsvPath(path, sizeof path, t);
    std::string content;
    for (const DataLogUnit& unit : LatencyLog) content += unit.CsvLine();
    ReplaceFileWhole(path, content.data(), content.size());
}
