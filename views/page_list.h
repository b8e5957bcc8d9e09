// The page list: every page the user can open, with its display name, in the user's order, rebuilt from the page
// index "%svxpage.idx" and the page files found on disk, and written back to the index.
#pragma once

#include <cstdint>

#include "views/page_file.h"

struct CPageData {
    char name[kPageNameSize];
    char path[kPagePathSize];
};
static_assert(sizeof(CPageData) == 324);

constexpr int kMaxPages = 128;
constexpr int kPageNumbers = 64;

// The one table (128 entries, made on first use) and its count; the GUI thread's (core/gui_thread.h).
extern CPageData* PageList;
extern int32_t PageCount;

void LoadPageList();
void SavePageList();
// Appends an entry; false when the list is full.
bool AppendPage(const char* name, const char* path);
void RemovePage(int index);
