// News types: the filter, the names and branches of the shipped file, and the list of followed types.
#include "info/news_types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/gui_thread.h"
#include "core/user_path.h"
#include "win32/profile.h"

// LoadNewsTypes fills both globals together: the filter first, then one record for each type whose
// bit is set and which has a name. FindNewsType searches that list, while NamedNewsTypes reads the
// names from the file again under the filter it is given.
NewsTypeFilterBits NewsTypeFilter;
std::vector<cls_msg_search> NewsTypeList;

namespace {

// Given to the profile call as its default, so that a user's file without a Filter entry can be
// told from one whose entry is empty.
constexpr char kNoFilter[] = "\x01";

// A value longer than size characters is cut to size, and a missing key gives an empty string.
std::string ReadKey(const std::string& file, const char* section, const char* key, DWORD size) {
    std::string value(size + 1, '\0');
    const DWORD n = GetPrivateProfileStringA(section, key, "", value.data(), size + 1, file.c_str());
    value.resize(n);
    return value;
}

// Copies at most size-1 characters and always terminates; the rest of the field is zeroed.
void CopyField(char* destination, size_t size, const std::string& text) {
    memset(destination, 0, size);
    memcpy(destination, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// Type 33 is word 1, bit 0, and type 128 is word 3, bit 31. A number outside 1 to 128 counts as
// not followed.
bool NewsTypeFilterBits::Has(int type) const {
    if (type < 1 || type > kNewsTypeCount) return false;
    return (uint32_t(words[size_t((type - 1) / 32)]) >> ((type - 1) % 32)) & 1u;
}

void NewsTypeFilterBits::Set(int type) {
    if (type < 1 || type > kNewsTypeCount) return;
    // The OR is done unsigned because type 32 sets bit 31, the sign bit of the stored word. Such a
    // word is then written to the file as a negative number.
    words[size_t((type - 1) / 32)] = int32_t(uint32_t(words[size_t((type - 1) / 32)]) | (1u << ((type - 1) % 32)));
}

NewsTypeFilterBits ParseNewsFilter(const char* text) {
    NewsTypeFilterBits filter;
    const char* at = text ? text : "";
    for (size_t w = 0; w < 4 && *at; ++w) {
        char* end = nullptr;
        // An empty field leaves its word at 0 and the scan goes on after the comma: "5,,7" gives
        // 5, 0, 7, 0. A fifth number is ignored.
        const long long value = strtoll(at, &end, 10);
        if (end != at) filter.words[w] = int32_t(uint32_t(uint64_t(value)));
        const char* comma = strchr(at, ',');
        if (!comma) break;
        at = comma + 1;
    }
    return filter;
}

std::string FormatNewsFilter(const NewsTypeFilterBits& filter) {
    char text[64];
    snprintf(text, sizeof text, "%d,%d,%d,%d", filter.words[0], filter.words[1], filter.words[2], filter.words[3]);
    return text;
}

std::string NewsTypeFile() {
    return "..\\CFG\\NewsType.INI";
}

std::string UserNewsTypeFile() {
    return std::string(UserPath) + "NewsType.INI";
}

NewsTypeFilterBits ReadNewsFilter() {
    char text[128];
    GetPrivateProfileStringA("NEWSTYPE", "Filter", kNoFilter, text, sizeof text, UserNewsTypeFile().c_str());
    // The shipped filter applies only when the user's entry is missing. A user who saved "0,0,0,0"
    // goes on following nothing.
    if (strcmp(text, kNoFilter) == 0)
        GetPrivateProfileStringA("NEWSTYPE", "Filter", "0,0,0,0", text, sizeof text, NewsTypeFile().c_str());
    return ParseNewsFilter(text);
}

bool WriteNewsFilter(const NewsTypeFilterBits& filter) {
    return WritePrivateProfileStringA("NEWSTYPE", "Filter", FormatNewsFilter(filter).c_str(),
                                      UserNewsTypeFile().c_str()) != 0;
}

int CopyCommaToken(char* destination, int size, const char* text) {
    int consumed = 0, copied = 0;
    // A token too long for the destination is still consumed whole, so the caller lands on the
    // next one: "abcdef,x" with size 4 copies "abc" and returns 7.
    while (text[consumed] && text[consumed] != ',') {
        if (copied < size - 1) destination[copied++] = text[consumed];
        ++consumed;
    }
    if (size > 0) destination[copied] = '\0';
    if (text[consumed] == ',') ++consumed;
    return consumed;
}

bool ReadNewsBranch(NewsBranch& branch, int type, int index) {
    char key[32];
    snprintf(key, sizeof key, "ID%d_BRANCH%d", type, index + 1);
    const std::string value = ReadKey(NewsTypeFile(), "NEWSTYPE", key, 254);
    memset(branch.keywords, 0, sizeof branch.keywords);
    char name[10];
    const char* at = value.c_str();
    int consumed = CopyCommaToken(name, sizeof name, at);
    at += consumed;
    memset(branch.name, 0, sizeof branch.name);
    // Nine characters, two blanks and the NUL fill the 12 bytes exactly.
    snprintf(branch.name, sizeof branch.name, " %s ", name);
    int stored = 0;
    // An empty token consumes just its comma, which ends the loop: "Bank,loan,,rate" stores "loan"
    // alone.
    while (stored < kNewsKeywordCount && consumed > 1 && *at) {
        char keyword[16];
        consumed = CopyCommaToken(keyword, sizeof keyword, at);
        at += consumed;
        if (keyword[0]) memcpy(branch.keywords[stored++], keyword, sizeof keyword);
    }
    return stored > 0;
}

bool ReadNewsType(cls_msg_search& record, int type) {
    char key[16];
    snprintf(key, sizeof key, "ID%d", type);
    record.id = uint8_t(type);
    CopyField(record.name, sizeof record.name, ReadKey(NewsTypeFile(), "NEWSTYPE", key, 11));
    if (!record.name[0]) return false;
    memset(record.branches, 0, sizeof record.branches);
    for (int m = 0; m < kNewsBranchCount; ++m) {
        if (!ReadNewsBranch(record.branches[m], type, m)) {
            // A failed read still leaves at least two blanks in the name. Zeroing the branch gives
            // the empty name at which BuildBranchTabs stops.
            memset(&record.branches[m], 0, sizeof record.branches[m]);
            break;
        }
    }
    return true;
}

void LoadNewsTypes() {
    AssertGuiThread();
    NewsTypeFilter = ReadNewsFilter();
    NewsTypeList.clear();
    for (int n = 1; n <= kNewsTypeCount; ++n) {
        cls_msg_search record{};
        if (NewsTypeFilter.Has(n) && ReadNewsType(record, n)) NewsTypeList.push_back(record);
    }
}

// The pointer goes into NewsTypeList and holds only until the next LoadNewsTypes, which clears the
// list.
const cls_msg_search* FindNewsType(int type) {
    for (const cls_msg_search& record : NewsTypeList)
        if (record.id == type) return &record;
    return nullptr;
}

std::vector<NewsTypeName> NamedNewsTypes(const NewsTypeFilterBits& filter, bool followed) {
    std::vector<NewsTypeName> names;
    const std::string file = NewsTypeFile();
    for (const char* section : {"OEMNEWS", "NEWSTYPE"}) {
        // The size test spans both sections: 100 names from the first leave room for 28 from the
        // second.
        for (int n = 1; n <= kNewsTypeCount && names.size() < size_t(kNewsTypeCount); ++n) {
            if (filter.Has(n) != followed) continue;
            char key[16];
            snprintf(key, sizeof key, "ID%d", n);
            std::string name = ReadKey(file, section, key, 255);
            if (!name.empty()) names.push_back({n, std::move(name)});
        }
    }
    return names;
}
