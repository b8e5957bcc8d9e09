// Random bytes as news.ntl: the reader takes a file whole or refuses it; what it takes has every title ended
// within its field, at most 5,000 records, and writes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "info/news_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<NewsIndexRecord> records;
    if (!ParseNewsIndexFile(bytes, records)) {
        if (!records.empty()) abort();
        return 0;
    }
    if (records.size() > size_t(kNewsIndexSaved)) abort();
    for (const NewsIndexRecord& r : records)
        if (!memchr(r.title, '\0', sizeof r.title)) abort();
    if (BuildNewsIndexFile(records) != bytes) abort();
    TNewsIndex index;
    index.records = records;
    NewsIndexRecord found{};
    for (const NewsIndexRecord& r : records) {
        if (!index.FindByTitle(r.Type(), r.title, found)) abort();
        if (index.GetLatest(r.Type(), &found, 1) != 1) abort();
    }
    return 0;
}
