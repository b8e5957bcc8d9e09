// Indicator export files (.pio): the store's entry records under their own header, enciphered with the export key,
// written from a selection of the store and merged back into it.
#pragma once

#include <string>
#include <vector>

#include "win32/wintypes.h"

class CVxIndex;
class CVxIndexGroup;
class CVxIndexManager;

// The text-input dialog as the export and import use it; the manager dialog shows the real one, tests answer.
class IndexTextPrompt {
  public:
    virtual ~IndexTextPrompt() = default;
    // checkCaption null: no check box. False when the user cancels; text gets what was typed.
    virtual bool Prompt(const char* caption, const char* prompt, const char* checkCaption, bool* checked,
                        bool passwordMode, int maxLength, std::string* text) = 0;
};

struct IndexExportSection {
    CVxIndexGroup* group = nullptr;
    std::vector<CVxIndex*> indices;
};

// A group node: the group with its whole chain. An indicator node: its group with that indicator alone.
IndexExportSection IndexExportGroupSection(CVxIndexGroup* group);
IndexExportSection IndexExportSingleSection(const CVxIndexManager* store, CVxIndex* index);
// Indicators selected in a list, regrouped in the store's group and chain order.
std::vector<IndexExportSection> IndexExportListSections(const CVxIndexManager* store,
                                                        const std::vector<CVxIndex*>& selected);
// Appends ".pio" unless the name already ends in it (in any letter case).
std::string WithPioExtension(const std::string& fileName);

// Writes the sections into the export file, asking the passwords of protected indicators. Shows the outcome owned
// by owner. The number of indicators written, or -1 after a failure.
int ExportIndexFile(HWND owner, const char* path, const std::vector<IndexExportSection>& sections,
                    IndexTextPrompt* prompt);
// Merges an export file into the store. Shows the count at the end. The number of indicators placed, or -1 when the
// file was refused before its first group (nothing can have changed).
int ImportIndexFile(HWND owner, const char* path, IndexTextPrompt* prompt);

// The indicator administrator's right, from the shipped Setting.ini alone.
bool IsIndexAdministrator();
// The chart kinds drawn by the program itself: neither modified nor replaced by an import.
bool IsUnmodifiableIndex(const char* name);
