// News types: the shipped NewsType.INI names the types 1 to 128 and divides each into branches (a name and the
// keywords a title must hold); the user's filter says which types are followed. NewsTypeList holds the followed,
// named types with their branches.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kNewsTypeCount = 128;
constexpr int kNewsBranchCount = 16;
constexpr int kNewsKeywordCount = 16;

#pragma pack(push, 1)
struct NewsBranch {
    char name[12];  // " %s ": the name cut to 9 characters between two blanks
    char keywords[kNewsKeywordCount][16];
};
struct cls_msg_search {
    uint8_t id;
    char name[12];
    NewsBranch branches[kNewsBranchCount];
};
#pragma pack(pop)
static_assert(sizeof(NewsBranch) == 268);
static_assert(sizeof(cls_msg_search) == 4301);

// Bit n-1 (word (n-1)/32, bit (n-1) mod 32) set when type n is followed.
struct NewsTypeFilterBits {
    std::array<int32_t, 4> words{};
    bool Has(int type) const;
    void Set(int type);
    bool operator==(const NewsTypeFilterBits&) const = default;
};

// "%d,%d,%d,%d"; missing or unreadable numbers count as 0.
NewsTypeFilterBits ParseNewsFilter(const char* text);
std::string FormatNewsFilter(const NewsTypeFilterBits& filter);

// The shipped file of names and branches, and the user's copy that holds the filter.
std::string NewsTypeFile();
std::string UserNewsTypeFile();
// The user's filter when the user has one, else the shipped file's, else none.
NewsTypeFilterBits ReadNewsFilter();
// Into the user's file; false when it could not be written.
bool WriteNewsFilter(const NewsTypeFilterBits& filter);

extern NewsTypeFilterBits NewsTypeFilter;
extern std::vector<cls_msg_search> NewsTypeList;

// Copies up to the first ',' or the end, at most size-1 characters, and returns what it consumed, the comma included.
int CopyCommaToken(char* destination, int size, const char* text);
bool ReadNewsBranch(NewsBranch& branch, int type, int index);
bool ReadNewsType(cls_msg_search& record, int type);
void LoadNewsTypes();
// The followed type's record in NewsTypeList, or null.
const cls_msg_search* FindNewsType(int type);

// A tab or list line of a type: its number and the name it is shown under.
struct NewsTypeName {
    int type = 0;
    std::string name;
};
// The named types, [OEMNEWS] first and then [NEWSTYPE] (a type named in both comes twice), those of the filter
// (followed true) or the others; at most 128.
std::vector<NewsTypeName> NamedNewsTypes(const NewsTypeFilterBits& filter, bool followed);
