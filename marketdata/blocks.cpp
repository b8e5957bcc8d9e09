// The group and block tables, blocks of markets, varieties and lists, and the block lookups.
#include "marketdata/blocks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/guarded_heap.h"
#include "core/user_path.h"
#include "marketdata/block_files.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/user_market_tree.h"

BlockGroupRecord BlockGroups[kMaxBlockGroups];
// A block's id is the index of its slot, given when the slot is first handed out and kept when it
// is reused.
BlockRecord Blocks[kMaxBlocks];
int BlockGroupCount = 0;
int BlockCount = 0;

namespace {

// A new zeroed group at the end of the table; null when the table is full, so a 33rd group is refused instead of
// written past the table.
BlockGroupRecord* AddGroup(int kind, const char* name) {
    if (BlockGroupCount >= kMaxBlockGroups) return nullptr;
    BlockGroupRecord* group = &BlockGroups[BlockGroupCount];
    memset(group, 0, sizeof *group);
    group->groupId = static_cast<int16_t>(BlockGroupCount);
    group->kind = kind;
    CopyBlockName(group->name, name);
    ++BlockGroupCount;
    return group;
}

bool AppendToGroup(BlockGroupRecord* group, BlockRecord* block) {
    if (group->blockCount >= kMaxBlocks) return false;
    block->groupId = group->groupId;
    // The position is the block's index in the group's id list, so it has to be taken before the
    // count goes up.
    block->position = group->blockCount;
    group->blockIds[group->blockCount++] = block->blockId;
    return true;
}

// A block of the given kind in group, or null when no record is left (or the group is full).
BlockRecord* NewBlockIn(BlockGroupRecord* group, uint8_t kind, const char* name) {
    // Room in the group is checked before a record is allocated; otherwise a full group would
    // leave a block in use that belongs to no group.
    if (!group || group->blockCount >= kMaxBlocks) return nullptr;
    BlockRecord* block = BlockAllocate();
    if (!block) return nullptr;
    block->kind = kind;
    CopyBlockName(block->name, name);
    AppendToGroup(group, block);
    return block;
}

// The member's position is left out of the comparison, since it tells only where the instrument
// stands in its block.
bool Matches(const BLKSTKPTR& m, const STKPTR& p) {
    return m.market == p.market && m.variety == p.variety && m.index == p.index;
}

}  // namespace

// Copies whole characters only: a byte from 0x81 up counts as the first of a pair. With one byte
// of room left, a two-byte character is dropped rather than split. A name that fills the field has
// no terminator, so read it through BlockNameText. A null name gives an empty field.
void CopyBlockName(char (&field)[kBlockNameSize], const char* name) {
    size_t n = 0;
    if (name) {
        while (name[n]) {
            size_t width = (static_cast<uint8_t>(name[n]) >= 0x81 && name[n + 1]) ? 2 : 1;
            if (n + width > kBlockNameSize) break;
            n += width;
        }
        memcpy(field, name, n);
    }
    memset(field + n, 0, kBlockNameSize - n);
}

std::string BlockNameText(const char (&field)[kBlockNameSize]) {
    return std::string(field, strnlen(field, kBlockNameSize));
}

// With freeMembers false the member arrays stay attached to their slots, and BlockAllocate takes
// them up again instead of allocating. Either way the slots, groups and both counts are reset, so
// ids held from before no longer name the same blocks.
void BlockClearAll(bool freeMembers) {
    for (BlockRecord& block : Blocks) {
        BLKSTKPTR* members = block.members;
        if (freeMembers && members) {
            GuardedFree(members);
            members = nullptr;
        }
        memset(&block, 0, sizeof block);
        block.members = members;
    }
    memset(BlockGroups, 0, sizeof BlockGroups);
    BlockGroupCount = 0;
    BlockCount = 0;
}

// The tables must be emptied first, because BlockLoadGroups adds its groups anew on each call and
// would otherwise double them.
void BlockReloadAll() {
    BlockClearAll(true);
    CUserMarketMgr::Instance()->MakeBlocks();
    BlockLoadGroups();
}

// Takes the first slot not in use below BlockCount, and extends the table only when there is none.
// The block comes back with no members and a default name made from its id, such as 板块07 for id 7;
// the caller sets its kind, name and group.
BlockRecord* BlockAllocate() {
    if (BlockCount >= kMaxBlocks) return nullptr;
    BlockRecord* block = nullptr;
    for (int i = 0; i < BlockCount && !block; ++i)
        if (!Blocks[i].inUse) block = &Blocks[i];
    if (!block) {
        block = &Blocks[BlockCount];
        block->blockId = static_cast<int16_t>(BlockCount);
        ++BlockCount;
    }
    if (!block->members) {
        block->members = static_cast<BLKSTKPTR*>(GuardedAlloc(sizeof(BLKSTKPTR) * kMaxBlockMembers));
        // The slot is not yet marked in use here, so after a failed allocation a later call finds
        // it again and retries.
        if (!block->members) return nullptr;
    }
    block->groupId = 0;
    block->market = 0;
    block->position = 0;
    block->inUse = 1;
    block->loaded = 1;
    block->kind = kBlockUser;
    block->memberCount = 0;
    char name[32];
    snprintf(name, sizeof name, "板块%02d", block->blockId);
    CopyBlockName(block->name, name);
    return block;
}

// Makes the group on first need; the result is null when the group table is full. BlockMakeList
// gives its group the same caption, so the kind is what tells the two apart.
BlockGroupRecord* BlockSystemGroup() {
    for (int i = BlockGroupCount - 1; i >= 0; --i)
        if (BlockGroups[i].kind == kGroupTree) return &BlockGroups[i];
    return AddGroup(kGroupTree, "系统板块");
}

// A null item is refused, so callers can pass a lookup's result straight in. Duplicates are not
// looked for: adding an instrument twice gives two members.
bool BlockAddMember(BlockRecord* block, const NAMEITEM* item) {
    if (!block || !item || !block->members || block->memberCount >= kMaxBlockMembers) return false;
    BLKSTKPTR& m = block->members[block->memberCount];
    memset(&m, 0, sizeof m);
    m.market = item->market;
    m.variety = item->variety;
    m.index = static_cast<int16_t>(item->ownIndex);
    m.position = static_cast<int16_t>(block->memberCount);
    ++block->memberCount;
    return true;
}

// Each call makes a new block, even for a name already used. A null list or a count of 0 still
// gives a valid id, of an empty block; -1 means that no group or record was to be had.
int BlockMakeList(const char* name, const STKPTR* list, int n) {
    BlockGroupRecord* group = nullptr;
    for (int i = 0; i < BlockGroupCount && !group; ++i)
        if (BlockGroups[i].kind == kGroupSystem) group = &BlockGroups[i];
    if (!group) group = AddGroup(kGroupSystem, "系统板块");
    BlockRecord* block = NewBlockIn(group, kBlockList, name);
    if (!block) return -1;
    if (n > kMaxBlockMembers) n = kMaxBlockMembers;
    for (int i = 0; list && i < n; ++i) {
        BLKSTKPTR& m = block->members[i];
        memset(&m, 0, sizeof m);
        m.market = list[i].market;
        m.variety = list[i].variety;
        m.index = static_cast<int16_t>(list[i].index);
        m.position = static_cast<int16_t>(i);
    }
    block->memberCount = static_cast<uint16_t>(list && n > 0 ? n : 0);
    // The block takes its market and variety from the first entry, even when the list mixes
    // several.
    if (block->memberCount) {
        block->market = list[0].market;
        block->variety = list[0].variety;
    }
    return block->blockId;
}

namespace {

// variety < 0: every instrument of the market.
int MakeMarketBlock(const char* name, int market, int variety, uint8_t kind) {
    // The market is checked before a block is taken, so a bad position uses up no record.
    if (market < 0 || market >= MarketCount) return -1;
    TMarketData* data = GetMarket(market);
    if (!data) return -1;
    BlockRecord* block = NewBlockIn(BlockSystemGroup(), kind, name);
    if (!block) return -1;
    block->market = static_cast<uint16_t>(market);
    if (variety >= 0) block->variety = static_cast<uint8_t>(variety);
    for (int i = 0; data->nameTable && i < data->instrumentCount; ++i) {
        const NAMEITEM& item = data->nameTable[i];
        if (variety >= 0 && item.variety != variety) continue;
        // A refusal here means the block is full, so the remaining instruments are left out and
        // the block is kept as it stands.
        if (!BlockAddMember(block, &item)) break;
    }
    return block->blockId;
}

}  // namespace

int BlockMakeMarket(const char* name, int market) {
    return MakeMarketBlock(name, market, -1, kBlockMarket);
}

int BlockMakeVariety(const char* name, int market, int variety) {
    // The market range is tested first because the last test indexes MarketDefinitions with it.
    if (market < 0 || market >= MarketCount || variety < 0 || variety >= MarketDefinitions[market].varietyCount)
        return -1;
    return MakeMarketBlock(name, market, variety, kBlockVariety);
}

void BlockLoadGroups() {
    BlockLoadTypeFiles();
    // The check ensures that AddGroup returns a group, whose fields are written at once. The path
    // must be set before the load, which reads it from the group.
    if (BlockGroupCount < kMaxBlockGroups) {
        BlockGroupRecord* group = AddGroup(kGroupSystem, "系统板块");
        snprintf(group->iniFile, sizeof group->iniFile, "%s", "..\\cfg\\blocks.ini");
        BlockLoadIniGroup(group, kBlockSystem);
    }
    if (BlockGroupCount < kMaxBlockGroups) {
        BlockGroupRecord* group = AddGroup(kGroupUser, "用户板块");
        std::string path = std::string(UserPath) + "blocks.ini";
        snprintf(group->iniFile, sizeof group->iniFile, "%s", path.c_str());
        BlockLoadIniGroup(group, kBlockUser);
    }
}

void BlockSaveUserGroup() {
    if (BlockGroupRecord* group = BlockFindUserGroup()) BlockWriteIniGroup(group);
}

BlockGroupRecord* BlockFindUserGroup() {
    for (int i = BlockGroupCount - 1; i >= 0; --i)
        if (BlockGroups[i].kind == kGroupUser) return &BlockGroups[i];
    return nullptr;
}

BlockRecord* BlockFindById(int16_t blockId) {
    for (int i = 0; i < BlockCount; ++i)
        if (Blocks[i].inUse && Blocks[i].blockId == blockId) return &Blocks[i];
    return nullptr;
}

BlockRecord* BlockFindByName(const char* name) {
    if (!name || !*name) return nullptr;
    // Counting one byte past the field size is enough to tell a name that is too long from one
    // that just fits. A longer name cannot match, since stored names are cut to the field.
    const size_t length = strnlen(name, kBlockNameSize + 1);
    if (length > kBlockNameSize) return nullptr;
    for (int i = 0; i < BlockCount; ++i)
        if (Blocks[i].inUse && strnlen(Blocks[i].name, kBlockNameSize) == length &&
            memcmp(Blocks[i].name, name, length) == 0)
            return &Blocks[i];
    return nullptr;
}

BlockRecord* BlockFindVariety(int market, int variety) {
    for (int i = 0; i < BlockCount; ++i)
        if (Blocks[i].kind == kBlockVariety && Blocks[i].market == market && Blocks[i].variety == variety)
            return &Blocks[i];
    return nullptr;
}

// Turns the market id into a table position, where 255 means none, and the variety code into its
// index within that market; a failure at either step gives null.
BlockRecord* BlockFindVarietyByCode(int marketId, const char* varietyCode) {
    uint8_t market = FindMarketByCode(marketId);
    if (market == 255) return nullptr;
    int variety = FindVarietyByCode(market, varietyCode);
    if (variety < 0) return nullptr;
    return BlockFindVariety(market, variety);
}

int BlockIdOfVariety(int marketId, const char* varietyCode) {
    BlockRecord* block = BlockFindVarietyByCode(marketId, varietyCode);
    return block ? block->blockId : -1;
}

BlockGroupRecord* BlockFindMarketGroup(uint8_t type) {
    for (int i = 0; i < BlockGroupCount; ++i)
        if (BlockGroups[i].kind == kGroupBlockType && BlockGroups[i].type == type) return &BlockGroups[i];
    return nullptr;
}

// Within a pass the lowest slot holding the instrument wins. When no block holds it, the result is
// the first loaded block, or 0 when there is none, so a returned id does not prove membership.
int BlockFindByInstrument(const STKPTR& p) {
    // List blocks are what the user arranged, so they win over whole markets, which win over the rest.
    auto pass = [&p](auto wanted) -> int {
        for (int i = 0; i < BlockCount; ++i) {
            const BlockRecord& block = Blocks[i];
            if (!block.loaded || !wanted(block.kind) || !block.members) continue;
            for (int k = 0; k < block.memberCount; ++k)
                if (Matches(block.members[k], p)) return block.blockId;
        }
        return -1;
    };
    int id = pass([](uint8_t kind) { return kind == kBlockList; });
    if (id < 0) id = pass([](uint8_t kind) { return kind == kBlockMarket; });
    if (id < 0) id = pass([](uint8_t kind) { return kind != kBlockMarket && kind != kBlockList; });
    if (id >= 0) return id;
    for (int i = 0; i < BlockCount; ++i)
        if (Blocks[i].loaded) return Blocks[i].blockId;
    return 0;
}

TBlockGroup::TBlockGroup() {
    // The tree is loaded before the blocks are rebuilt, because BlockReloadAll has the same
    // manager make its blocks.
    CUserMarketMgr::Instance()->LoadDefault();
    BlockReloadAll();
}

TBlockGroup::~TBlockGroup() {
    BlockClearAll(true);
    CUserMarketMgr::FreeInstance();
}
