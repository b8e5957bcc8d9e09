// Page files: the 76-byte header (magic, page name, body length), the checks every reader of a page file shares,
// the body's node records, the last-page file, and the moving aside of a damaged user page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "views/view_attr.h"

constexpr size_t kPageHeaderSize = 76;
constexpr size_t kPageNodeSize = 20;
constexpr size_t kPageNameSize = 64;
constexpr size_t kPagePathSize = 260;
constexpr int kPageFileVersion = 16;

#pragma pack(push, 1)
struct PageFileHeader {
    char magic[8];
    char name[kPageNameSize];
    uint32_t length;
};
struct PageNodeRecord {
    int32_t first;
    int32_t second;
    int32_t hasView;
    int32_t side;
    float share;
};
#pragma pack(pop)
static_assert(sizeof(PageFileHeader) == kPageHeaderSize);
static_assert(sizeof(PageNodeRecord) == kPageNodeSize);

// The version of a magic ("vavuri05" .. "vxpage16", no 06); 0 for any other.
int PageMagicVersion(const char (&magic)[8]);

// The body's tree: every node and view record inside the body, sides 1 to 4, shares within 0..1, no node reached
// twice (so no cycle), a bounded depth and at least one leaf; a leaf must hold its two records (a version-11 cell
// data record at least in its shorter layout).
bool CheckPageBody(const uint8_t* body, size_t length, int version, std::string* error = nullptr);

// One leaf's two records as version 16 stores them (the node record before them is the caller's).
void AppendLeafRecords(std::vector<uint8_t>& out, const VIEW_ATTR_FILE_VERSION_15& record, const MVCDATA_16& data);
// A whole version-16 page file of one view filling the page.
std::vector<uint8_t> OneViewPageImage(const char* name, const VIEW_ATTR_FILE_VERSION_15& record,
                                      const MVCDATA_16& data);

// The start page shipped as cfg/vavuri0.ppg: one quote board on the default SysBlocks blocks, named by their
// names, since their ids are known only once the blocks load, and on the contract of that text (the market's
// folder, a blank and the code; none when empty or not found), which should be one of the first block's.
std::vector<uint8_t> StartPageImage(const char* contractText = "");

enum class PageFileState { Missing, Unreadable, Invalid, Valid };
struct PageFileImage {
    int version = 0;
    char name[kPageNameSize] = {};
    std::vector<uint8_t> body;
};
// Reads a page file whole and checks it: size above 76, a known magic, size = 76 + L and a sound body.
PageFileState ReadPageFile(const char* path, PageFileImage& image, std::string* error = nullptr);

// Where pages live: the shared cfg folder's system pages and the default page, and the user folder's pages.
bool IsSharedPagePath(const char* path);
bool IsUserPagePath(const char* path);
std::string UserPagePath(int number);
std::string SystemPagePath(int number);
// The start page the program ships ("..\cfg\vavuri0.ppg"), listed among the user's pages and opened by 起始页.
std::string StartPagePath();
bool IsStartPagePath(const char* path);
// The user's copy of the start page: its changes are kept there, as a user page keeps its own, since the shipped
// file is shared by every user and never written.
std::string StartPageCopyPath();
// The file a page is read from: the start page from the user's copy when there is one, any other page from its own.
std::string PageFileToRead(const char* path);
extern const char kDefaultPagePath[];

// A damaged user page is renamed to .old (never deleted) and reported once; any other file is left alone.
void SetPageAside(const char* path, const std::string& reason);

// The last-page file: the path of the page last shown, exactly 260 bytes.
bool WriteLastPageFile(const char* path);
std::string ReadLastPageFile();
