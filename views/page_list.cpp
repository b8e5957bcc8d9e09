// The page list: the index's order first, then system pages and user pages found on disk that it lacks.
#include "views/page_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/gui_thread.h"
#include "core/guarded_heap.h"
#include "core/string_helpers.h"
#include "core/user_path.h"
#include "core/whole_file.h"
#include "win32/win32.h"

CPageData* PageList = nullptr;
int32_t PageCount = 0;

namespace {

bool SamePath(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a == '/' ? '\\' : *a, y = *b == '/' ? '\\' : *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
        if (!x) return true;
    }
}

// Pages live only as the numbered files of the two page folders.
bool IsPageLocation(const char* path) {
    if (SamePath(path, StartPagePath().c_str())) return true;
    for (int i = 0; i < kPageNumbers; ++i)
        if (SamePath(path, SystemPagePath(i).c_str()) || SamePath(path, UserPagePath(i).c_str())) return true;
    return false;
}

bool Listed(const char* path) {
    for (int i = 0; i < PageCount; ++i)
        if (SamePath(PageList[i].path, path)) return true;
    return false;
}

// A page file that passes the reader's check becomes the next entry; a damaged user page is moved aside.
bool TakePage(const char* path) {
    PageFileImage image;
    std::string error;
    switch (ReadPageFile(path, image, &error)) {
        case PageFileState::Valid:
            return AppendPage(image.name, path);
        case PageFileState::Invalid:
            if (IsUserPagePath(path)) SetPageAside(path, error);
            return false;
        default:
            return false;
    }
}

}  // namespace

bool AppendPage(const char* name, const char* path) {
    AssertGuiThread();
    if (!PageList || PageCount >= kMaxPages) return false;
    CPageData& entry = PageList[PageCount];
    memset(&entry, 0, sizeof entry);
    CopyTextToBuffer(name, entry.name);
    CopyTextToBuffer(path, entry.path);
    ++PageCount;
    return true;
}

void RemovePage(int index) {
    AssertGuiThread();
    if (index < 0 || index >= PageCount) return;
    memmove(&PageList[index], &PageList[index + 1], sizeof(CPageData) * static_cast<size_t>(PageCount - index - 1));
    --PageCount;
}

void LoadPageList() {
    AssertGuiThread();
    PageCount = 0;
    if (!PageList) {
        PageList = static_cast<CPageData*>(GuardedAlloc(sizeof(CPageData) * kMaxPages));
        if (!PageList) {
            MessageBoxA(nullptr, "内存不足，无法打开页面。  ", "错误", MB_TOPMOST | MB_ICONERROR);
            return;
        }
    }
    const std::string index = std::string(UserPath) + "vxpage.idx";
    std::string bytes;
    int32_t version = 0;
    if (ReadFileWhole(index, bytes) && bytes.size() >= 4) memcpy(&version, bytes.data(), 4);
    if (version == 1) {
        for (size_t at = 4; at + kPagePathSize <= bytes.size() && PageCount < kMaxPages; at += kPagePathSize) {
            char path[kPagePathSize];
            memcpy(path, bytes.data() + at, sizeof path);
            path[kPagePathSize - 1] = 0;
            // An index naming any other file than a page of the two page folders is not followed.
            if (!IsPageLocation(path)) continue;
            if (Listed(path)) continue;
            TakePage(path);
        }
    }
    bool extended = false;
    // The shipped start page is the user's way back to the first screen.
    const std::string start = StartPagePath();
    if (PageCount < kMaxPages && GetFileAttributesA(start.c_str()) != INVALID_FILE_ATTRIBUTES &&
        !Listed(start.c_str()) && TakePage(start.c_str()))
        extended = true;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kPageNumbers && PageCount < kMaxPages; ++i) {
            const std::string path = pass == 0 ? SystemPagePath(i) : UserPagePath(i);
            if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES || Listed(path.c_str())) continue;
            if (TakePage(path.c_str())) extended = true;
        }
    if (extended) SavePageList();
}

void SavePageList() {
    std::string bytes(4 + kPagePathSize * static_cast<size_t>(PageCount), '\0');
    const int32_t version = 1;
    memcpy(bytes.data(), &version, 4);
    for (int i = 0; i < PageCount; ++i) memcpy(bytes.data() + 4 + kPagePathSize * i, PageList[i].path, kPagePathSize);
    ReplaceFileWhole(std::string(UserPath) + "vxpage.idx", bytes.data(), bytes.size());
}
