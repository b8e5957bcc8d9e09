// The indicator store: every indicator definition the terminal knows, in named groups, loaded from the enciphered
// system and user store files and written back to both; and the contracts a chart overlays on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/critical_section.h"
#include "marketdata/stkptr.h"
#include "win32/wintypes.h"

class CVxIndex;

class CVxIndexGroup {
  public:
    CVxIndexGroup();
    // Deletes the groups after this one, then this group's indicators.
    ~CVxIndexGroup();
    CVxIndexGroup(const CVxIndexGroup&) = delete;
    CVxIndexGroup& operator=(const CVxIndexGroup&) = delete;

    // Cuts the name at 31 bytes.
    void SetName(const char* text);
    void AddIndex(CVxIndex* index);
    void SetIndexChain(CVxIndex* first);

    char name[32];
    CVxIndex* first = nullptr;
    uint32_t count = 0;
    CVxIndexGroup* next = nullptr;
};

class CVxIndexManager {
  public:
    static CVxIndexManager* Instance();
    ~CVxIndexManager();
    CVxIndexManager(const CVxIndexManager&) = delete;
    CVxIndexManager& operator=(const CVxIndexManager&) = delete;

    bool LoadFiles();
    // Saves both files on a thread of its own, under the store's lock, which Clear also takes.
    bool SaveAsync();
    CVxIndex* FindIndex(const char* name) const;
    bool CopyIndex(const char* name, CVxIndex* target) const;
    CVxIndex* GetIndexAt(uint32_t n) const;
    CVxIndexGroup* FindGroup(const char* name) const;
    void AddGroup(CVxIndexGroup* group);
    void Clear();
    ECriticalSection* Lock() { return &lock_; }

    CVxIndexGroup* firstGroup = nullptr;

  private:
    CVxIndexManager();
    ECriticalSection lock_;
};

// Loads the system file, then the user file; true only when both passes ran.
bool LoadIndexFiles();
// Rewrites both files from the store, each through a temporary file and a rename.
bool SaveIndexFiles();

// The plain store image: "VxIndex", version 1, every group of the list with the indicators of one kind (system or
// user).
std::string BuildIndexStoreImage(const CVxIndexGroup* firstGroup, bool systemIndicators);

// An indicator's item in the indicator menus: the name padded with blanks to 16 columns, then at most 111 bytes of
// the description, never ending inside a double-byte character.
void IndicatorMenuCaption(const CVxIndex* index, char (&caption)[160]);
// The indicator an item's caption names: its first 15 bytes without the blanks around them.
void IndicatorNameOfCaption(const char* caption, char (&name)[16]);

// Indicator and group names compare with the ASCII letters folded and every other byte exact.
bool SameIndexName(const char* a, const char* b);
// JZBD, JZGZ and JZSP need feature right 20 of the login (byte 2, mask 0x08): true for one of them while the
// login did not grant it.
bool IndexRightWithheld(const char* name);

// Reads a deciphered file held in memory; every length is checked against the bytes left.
struct IndexFileReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;

    size_t Left() const { return size - at; }
    bool Read(void* out, size_t n);
    bool ReadU32(uint32_t* value);
    bool Skip(size_t n);
};

enum class IndexEntryResult { Read, NotCompiled, Stop };

// Reads one entry record into an empty indicator and compiles its formula (contract references checked for form
// only). NotCompiled: the entry was read whole but its formula failed, and the indicator holds only the error.
// Stop: the data ended inside the entry.
IndexEntryResult ReadIndexEntry(IndexFileReader& reader, CVxIndex* index, std::vector<char>& text);
void AppendIndexEntry(std::string& out, const CVxIndex* index);

class COverlappedStock {
  public:
    COverlappedStock();
    ~COverlappedStock();
    COverlappedStock(const COverlappedStock&) = delete;
    COverlappedStock& operator=(const COverlappedStock&) = delete;

    // Releases the tail's subscriptions before the head's.
    void ReleaseData(HWND window);

    char code[21] = {};
    NAMEITEM* nameEntry = nullptr;
    STKPTR contract;
    CVxIndex* index = nullptr;
    uint8_t flag = 1;
    // Written by the chart's rendering: the node's value range and where its legend was drawn, for hit tests.
    double range[2] = {};
    RECT legendRect{};
    int32_t agent1 = -1;
    int32_t agent2 = -1;
    COverlappedStock* next = nullptr;
};
