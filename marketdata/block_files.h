// The files blocks are loaded from: the block-type files under ..\cfg\Block\ (types, their block indexes, member
// files and the index weights of hs300w.ini), and the INI block files in their numbered and older line forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BlockGroupRecord;

struct BlockTypeEntry {
    uint8_t id;
    char name[37];
};

struct BlockIndexEntry {
    uint8_t type;
    uint32_t blockId;
    char name[18];
};

// The types of BlockType.idx; empty when the file is missing or holds none.
std::vector<BlockTypeEntry> BlockReadTypes();
// The entries of Block<type>.idx appended to out; a missing file or a count of 0 adds nothing.
void BlockReadTypeIndex(uint8_t type, std::vector<BlockIndexEntry>& out);
void BlockLoadTypeFiles();

void BlockLoadIniGroup(BlockGroupRecord* group, uint8_t kind);
// The older line form; the count of lines in no known form and of blocks or members there was no room for.
int BlockLoadIniGroupOld(BlockGroupRecord* group, uint8_t kind);
// Replaces the group's INI file whole with its blocks in the numbered form; false when it could not be written.
bool BlockWriteIniGroup(const BlockGroupRecord* group);

// The next string of a NUL-separated list: skips NULs and blanks, copies up to the next NUL into out; the position
// after it, or null when the list runs out first. remaining counts down as characters are taken.
const char* NextListString(const char* list, std::string& out, int& remaining);
