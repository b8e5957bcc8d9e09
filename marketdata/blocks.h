// Blocks (sectors): the two global tables of block groups and blocks with their member lists, the blocks made from
// markets, varieties and lists, the lookups the rest of the terminal uses, and TBlockGroup, which brackets them.
#pragma once

#include <cstdint>
#include <string>

#include "marketdata/stkptr.h"

constexpr int kMaxBlockGroups = 32;
constexpr int kMaxBlocks = 1024;
constexpr int kMaxBlockMembers = 7168;
constexpr int kBlockNameSize = 16;  // a name of all 16 bytes has no terminator

// Group kinds.
constexpr int kGroupTree = 0;       // the tree's market and variety blocks
constexpr int kGroupBlockType = 2;  // one block type of the block files
constexpr int kGroupSystem = 3;     // tree list blocks and ..\cfg\blocks.ini
constexpr int kGroupUser = 4;       // the user's blocks.ini

// Block kinds.
constexpr uint8_t kBlockMarket = 0;
constexpr uint8_t kBlockVariety = 1;
constexpr uint8_t kBlockFile = 2;
constexpr uint8_t kBlockSystem = 3;  // a group title block or a block of ..\cfg\blocks.ini
constexpr uint8_t kBlockList = 4;
constexpr uint8_t kBlockUser = 5;

#pragma pack(push, 1)
struct BLKSTKPTR {
    int16_t market;
    uint8_t variety;
    int16_t index;
    int16_t position;  // 0, 1, 2 ... as the member was added
    uint8_t reserved[6];
};
#pragma pack(pop)
static_assert(sizeof(BLKSTKPTR) == 13);

struct BlockGroupRecord {
    char name[kBlockNameSize];
    char iniFile[260];  // the INI block file of the group; empty for other groups
    int kind;
    uint8_t type;  // kind 2: the block type id
    int16_t groupId;
    uint16_t blockCount;
    int16_t blockIds[kMaxBlocks];
};

struct BlockRecord {
    char name[kBlockNameSize];
    int16_t groupId;
    int16_t blockId;
    uint16_t market;  // kinds 0 and 1: the market; kind 4: the first member's
    uint8_t variety;  // kind 1: the variety; kind 4: the first member's
    uint16_t position;
    uint8_t inUse;
    uint8_t loaded;
    uint8_t kind;
    uint16_t memberCount;
    BLKSTKPTR* members;  // kMaxBlockMembers entries from the guarded heap, kept when the record is freed for reuse
};

// The GUI thread's: loaded, edited and read there.
extern BlockGroupRecord BlockGroups[kMaxBlockGroups];
extern BlockRecord Blocks[kMaxBlocks];
extern int BlockGroupCount;
extern int BlockCount;

// Copies a name into a block or group name field, cut to 16 bytes without splitting a GBK character; the rest of
// the field is zeroed.
void CopyBlockName(char (&field)[kBlockNameSize], const char* name);
// A block or group name field as text: a name may fill all 16 bytes, so the field is read to its end at most.
std::string BlockNameText(const char (&field)[kBlockNameSize]);

void BlockClearAll(bool freeMembers);
// Rebuilds every group and block: the tree's blocks, then the block files, the system and the user INI groups.
void BlockReloadAll();
// A free or new record set up as an empty user block "板块NN"; null at 1024 blocks or without a member buffer.
BlockRecord* BlockAllocate();
// The last group of kind 0, made when there is none; null when the group table is full.
BlockGroupRecord* BlockSystemGroup();
// Block ids, or -1.
int BlockMakeList(const char* name, const STKPTR* list, int n);
int BlockMakeMarket(const char* name, int market);
int BlockMakeVariety(const char* name, int market, int variety);
// Appends a member taken from a name-table entry; false when the block is full or the entry is null.
bool BlockAddMember(BlockRecord* block, const NAMEITEM* item);

void BlockLoadGroups();
// Writes the user group back to the user's file.
void BlockSaveUserGroup();

BlockGroupRecord* BlockFindUserGroup();
BlockRecord* BlockFindById(int16_t blockId);
// The block in use whose whole name is name (a longer name finds none).
BlockRecord* BlockFindByName(const char* name);
BlockRecord* BlockFindVariety(int market, int variety);
BlockRecord* BlockFindVarietyByCode(int marketId, const char* varietyCode);
int BlockIdOfVariety(int marketId, const char* varietyCode);
BlockGroupRecord* BlockFindMarketGroup(uint8_t type);
// A list block holding the instrument first, then a whole-market block, then any other; else the first loaded
// block; 0 when none is loaded.
int BlockFindByInstrument(const STKPTR& p);

// Made by the main frame after login and deleted at shutdown: loads the user market tree and every block.
class TBlockGroup {
  public:
    TBlockGroup();
    ~TBlockGroup();
    TBlockGroup(const TBlockGroup&) = delete;
    TBlockGroup& operator=(const TBlockGroup&) = delete;
};
