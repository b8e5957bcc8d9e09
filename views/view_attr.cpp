// The view attributes and the cell data: defaults, the page-file record of the attributes, and the block names and
// contract texts resolved when a page is read again.
#include "views/view_attr.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/config_manager.h"
#include "core/string_helpers.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"

namespace {

// Gives a new view its defaults by kind and carries view attributes and cell data to and from
// their saved form. Block ids and contract indexes hold only while the running block and market
// tables stand, so saving stores block names and "folder code" texts beside the raw fields, and
// reading looks these up again and overwrites the numbers. Names must therefore be stored before a
// record is written and resolved before the ids are used. Counts are clamped before they bound a
// loop over a fixed array.
const char kDefaultSysBlocks[] = "上海期货交易所 大连商品期交所 郑州商品期交所 中国金融期交所";
const uint8_t kDefaultColumns[16] = {0, 1, 6, 24, 25, 26, 28, 29, 7, 10, 59, 30, 3, 4, 5, 11};

// Copies a name into a 16-byte slot, cut to 15 bytes.
void CopyName(char (&slot)[kNameSize], const char* name) {
    memset(slot, 0, sizeof slot);
    CopyTextToBuffer(name, slot);
}

// A block's name into a page's 16-byte slot: a name of 16 bytes fills it without a terminator, as in the block.
void CopyBlockNameToSlot(char (&slot)[kNameSize], const BlockRecord& block) {
    static_assert(kNameSize == kBlockNameSize);
    memcpy(slot, block.name, sizeof slot);
}

// The text of a fixed field up to its first NUL or its end.
std::string FieldText(const char* field, size_t size) {
    // strnlen stops at the field's size, so a 16-byte name without a terminator does not run on
    // into the next slot.
    return std::string(field, strnlen(field, size));
}

// A name cut to 15 bytes and trimmed of blanks and control characters, into a 16-byte slot.
void CutAndTrim(char (&slot)[kNameSize], const std::string& name) {
    memset(slot, 0, sizeof slot);
    CopyTextToBuffer(name.c_str(), slot);
    TrimSpaces(slot);
}

// An unknown indicator has no placement and gives false, so a misspelt name in the settings is
// treated like one meant for another pane.
bool IndicatorHasPlacement(const char* name, uint32_t placement) {
    CVxIndex* index = CVxIndexManager::Instance()->FindIndex(name);
    return index && (index->flags & kIndexPlacementMask) == placement;
}

// Walks SysBlocks: at every blank and at the end the text since the start position is a candidate. A candidate
// outside 3..15 bytes is dropped; an unknown name lets the candidate grow by the next word. visit returns true
// when the walk ends, and says whether the start position moves past a known block.
template <typename Visit>
void WalkSysBlocks(Visit visit) {
    std::string text = ConfigureMgr::Instance()->GetString(CFG_SETTING, "Parameter", "SysBlocks", kDefaultSysBlocks);
    if (text.size() > 511) text.resize(511);
    size_t start = 0;
    // The loop runs one step past the last byte so the final word is looked up without a trailing
    // blank. With "AB CDE", i = 2 gives length 2, dropped with start moved to 3; i = 6 gives
    // "CDE", which is looked up.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') continue;
        size_t length = i - start;
        if (length < 3 || length > 15) {
            start = i + 1;
            continue;
        }
        BlockRecord* block = BlockFindByName(text.substr(start, length).c_str());
        // start stays where it is, so a block name containing a blank is found once its last word
        // is included; past 15 bytes the whole candidate is dropped.
        if (!block) continue;
        bool movePast = true;
        if (visit(block, movePast)) return;
        if (movePast) start = i + 1;
    }
}

}  // namespace

void ContractRef::Set(const STKPTR& p) {
    STKPTR copy(0, 0, 0);
    // The value goes through assignment rather than a copy constructor, since the assignment is
    // what re-derives the variety byte.
    copy = p;
    market = copy.market;
    variety = copy.variety;
    index = copy.index;
}

uint32_t SettingsProperty() {
    return static_cast<uint32_t>(ConfigureMgr::Instance()->GetInt(CFG_DEFUI, "UI", "Property", 0));
}

void SettingsWebUrl(char (&url)[kUrlSize]) {
    ConfigureMgr::Instance()->CopyToBuffer(url, kUrlSize,
                                           ConfigureMgr::Instance()->GetString(CFG_DEFUI, "News", "WebURL1", ""));
}

VIEW_ATTR_15::VIEW_ATTR_15() {
    // Clears the padding too, so records copied byte for byte hold no stray memory; it must come
    // before the two settings are loaded.
    memset(static_cast<void*>(this), 0, sizeof *this);
    LoadProperty();
    SettingsWebUrl(url);
}

void VIEW_ATTR_15::LoadProperty() {
    property = SettingsProperty();
}

void VIEW_ATTR_15::SaveProperty() const {
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "Property", static_cast<int32_t>(property));
}

uint32_t VIEW_ATTR_15::StepListId() const {
    uint32_t id;
    // Bytes 120..127 are blockIds[60] to blockIds[63], so a view with a step list can use at most
    // 60 block ids. memcpy reads the 32-bit value out of the 16-bit array without an aliasing
    // cast.
    memcpy(&id, reinterpret_cast<const uint8_t*>(blockIds) + 120, sizeof id);
    return id;
}

int32_t VIEW_ATTR_15::StepIndex() const {
    int32_t index;
    memcpy(&index, reinterpret_cast<const uint8_t*>(blockIds) + 124, sizeof index);
    return index;
}

void VIEW_ATTR_15::SetStepList(uint32_t id, int32_t index) {
    memcpy(reinterpret_cast<uint8_t*>(blockIds) + 120, &id, sizeof id);
    memcpy(reinterpret_cast<uint8_t*>(blockIds) + 124, &index, sizeof index);
}

int InitViewAttr(ViewKind kind, VIEW_ATTR_15& attr) {
    char url[kUrlSize];
    // The URL is kept aside because the memset below wipes it; the news and exchange-information
    // kinds put it back, the others leave it empty.
    memcpy(url, attr.url, sizeof url);
    memset(static_cast<void*>(&attr), 0, sizeof attr);
    attr.kind = kind;

    // The first SysBlocks block that has members supplies the starting contract and the block
    // shown; empty blocks are passed over. If none qualifies, both stay zero.
    WalkSysBlocks([&](BlockRecord* block, bool& movePast) {
        if (block->memberCount == 0) return false;
        const BLKSTKPTR& first = block->members[0];
        attr.contract.market = static_cast<uint8_t>(first.market);
        attr.contract.variety = first.variety;
        attr.contract.index = static_cast<uint16_t>(first.index);
        attr.blockShown = block->blockId;
        movePast = true;
        return true;
    });
    attr.property = SettingsProperty();

    ConfigureMgr* settings = ConfigureMgr::Instance();
    switch (kind) {
        case ViewKind::KLine: {
            std::string graphs = settings->GetString(CFG_DEFUI, "UI", "MainGraph", "K");
            if (graphs.size() > 255) graphs.resize(255);
            // Without a comma find returns npos and substr takes the whole text, so a single name
            // works like a list.
            CutAndTrim(attr.graphNames[0], graphs.substr(0, graphs.find(',')));
            // Slot 0 is the main graph and needs placement 2; an empty, unknown or sub-graph name
            // falls back to "K", so the slot is never empty.
            if (!attr.graphNames[0][0] || !IndicatorHasPlacement(attr.graphNames[0], 2))
                CopyName(attr.graphNames[0], "K");
            int count = 1;
            std::string subs = settings->GetString(CFG_DEFUI, "UI", "SubGraph", "VOL,MACD");
            size_t start = 0;
            // Sub-graphs fill slots 1 to 5. For "VOL,MACD" start goes 0, 4, 9: the first comma is
            // at 3, the second search ends at size 8, and 9 > 8 stops the loop. Names that are
            // empty or lack placement 0 take no slot.
            while (start <= subs.size() && count < kMaxGraphs) {
                size_t comma = subs.find(',', start);
                if (comma == std::string::npos) comma = subs.size();
                char name[kNameSize];
                CutAndTrim(name, subs.substr(start, comma - start));
                if (name[0] && IndicatorHasPlacement(name, 0)) CopyName(attr.graphNames[count++], name);
                start = comma + 1;
            }
            attr.graphCount = count;
            attr.period = static_cast<uint8_t>(settings->GetInt(CFG_DEFUI, "UI", "DefCycle", 8));
            attr.firstRow = 1;
            return 1;
        }
        case ViewKind::Trend:
        case ViewKind::F10Text:
            return 1;
        case ViewKind::RankBoard:
            attr.blockCount = 1;
            attr.blockIds[0] = 11;
            return 1;
        case ViewKind::QuoteBoard: {
            attr.fontZoom = 1;
            attr.firstRow = -1;
            int count = 0;
            // Stopping at kMaxTabBlocks keeps count inside blockIds: 511 bytes of short names
            // could list more than 64 blocks.
            WalkSysBlocks([&](BlockRecord* block, bool& movePast) {
                attr.blockIds[count++] = static_cast<uint16_t>(block->blockId);
                movePast = true;
                return count >= kMaxTabBlocks;
            });
            // A board keeps at least one tab, so with no known block it gets id 0, as
            // BlockListFromNames also does.
            if (count == 0) {
                count = 1;
                attr.blockIds[0] = 0;
            }
            attr.blockCount = count;
            // Must equal the length of kDefaultColumns, which the next line copies whole.
            attr.columnCount = 16;
            memcpy(attr.columnIds, kDefaultColumns, sizeof kDefaultColumns);
            return 1;
        }
        case ViewKind::News:
        case ViewKind::ExchangeInfo:
            memcpy(attr.url, url, sizeof url);
            return 1;
        default:
            // The attributes have been reset by now even for a kind without defaults: kind,
            // contract, block shown and property are set, the rest is zero.
            return 0;
    }
}

int ContractText(const STKPTR& contract, char (&text)[kContractTextSize]) {
    memset(text, 0, sizeof text);
    NAMEITEM* item = GetNameItem(contract);
    TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    if (!item || !market) return 0;
    int n = snprintf(text, sizeof text, "%s %s", FieldText(market->info.folder, sizeof market->info.folder).c_str(),
                     FieldText(item->code, sizeof item->code).c_str());
    // snprintf returns the length it wanted, not what it wrote; a 40-byte text is stored as 31
    // bytes plus the terminator, so 31 is returned.
    return n < 0 ? 0 : (n >= kContractTextSize ? kContractTextSize - 1 : n);
}

// Splits at the first blank, the one ContractText writes after the folder, so a code may itself
// contain blanks. out changes only on success.
bool ResolveContractText(const char* text, size_t size, STKPTR& out) {
    std::string whole = FieldText(text, size);
    size_t blank = whole.find(' ');
    if (blank == std::string::npos) return false;
    TMarketData* market = FindMarketByName(whole.substr(0, blank).c_str());
    if (!market) return false;
    NAMEITEM* item = market->FindByCode(whole.substr(blank + 1).c_str());
    if (!item) return false;
    out = STKPTR(item);
    return true;
}

template <typename Id>
void BlockListFromNames(const char (*names)[kNameSize], int storedCount, int capacity, int32_t& count, Id* ids) {
    // storedCount comes by value, so callers may pass the same field as count, which is written
    // only at the end.
    int n = storedCount < 0 ? 0 : (storedCount > capacity ? capacity : storedCount);
    int found = 0;
    for (int i = 0; i < n; ++i) {
        std::string name = FieldText(names[i], kNameSize);
        if (name.empty()) continue;
        // Unknown names are skipped and the rest close up: for three names with the second gone,
        // ids become first, third, 0 and so on, with count 2.
        if (BlockRecord* block = BlockFindByName(name.c_str())) ids[found++] = static_cast<Id>(block->blockId);
    }
    for (int i = found; i < capacity; ++i) ids[i] = 0;
    if (found == 0) found = 1;
    count = found;
}
// The template is defined in this source file, so each id type used elsewhere needs its
// instantiation here.
template void BlockListFromNames<uint16_t>(const char (*)[kNameSize], int, int, int32_t&, uint16_t*);
template void BlockListFromNames<uint32_t>(const char (*)[kNameSize], int, int, int32_t&, uint32_t*);

int VIEW_ATTR_FILE_VERSION_15::FromAttr(VIEW_ATTR_FILE_VERSION_15& record, const VIEW_ATTR_15& attr) {
    memset(static_cast<void*>(&record), 0, sizeof record);
    memcpy(static_cast<void*>(&record.attr), &attr, sizeof attr);
    // Only quote boards use the whole id array as blocks; charts and F10 views keep their step
    // list in its last bytes. An id with no block leaves its name slot empty, which the reader
    // skips.
    if (attr.kind == ViewKind::QuoteBoard) {
        int n = attr.blockCount < 0 ? 0 : (attr.blockCount > kMaxTabBlocks ? kMaxTabBlocks : attr.blockCount);
        for (int i = 0; i < n; ++i)
            if (BlockRecord* block = BlockFindById(static_cast<int16_t>(attr.blockIds[i])))
                CopyBlockNameToSlot(record.blockNames[i], *block);
    }
    return ContractText(attr.contract.Get(), record.contractText);
}

void ClampViewAttr(VIEW_ATTR_15& attr) {
    auto clamp = [](int32_t& v, int32_t lo, int32_t hi) { v = v < lo ? lo : (v > hi ? hi : v); };
    clamp(attr.columnCount, 0, kMaxColumns);
    // Needs the column count already clamped, since that is its upper limit.
    clamp(attr.fixedColumns, 0, attr.columnCount);
    clamp(attr.blockCount, 0, kMaxTabBlocks);
    clamp(attr.graphCount, 0, kMaxGraphs);
    // Zero passes unchanged; other values are forced into range, so -3 becomes 1 and 12 becomes
    // 10.
    if (attr.fontZoom != 0) clamp(attr.fontZoom, 1, 10);
    for (auto& name : attr.graphNames) name[kNameSize - 1] = 0;
    attr.url[kUrlSize - 1] = 0;
}

void ClampCellData(MVCDATA_16& data) {
    auto clamp = [](int32_t& v, int32_t lo, int32_t hi) { v = v < lo ? lo : (v > hi ? hi : v); };
    clamp(data.blockCount, 0, kMaxTabBlocks);
    clamp(data.columnCount, 0, kMaxColumns);
    clamp(data.fixedColumns, 0, data.columnCount);
    clamp(data.graphCount, 0, kMaxGraphs);
    for (auto& name : data.graphNames) name[kNameSize - 1] = 0;
    for (auto& name : data.overlayNames) name[kNameSize - 1] = 0;
    for (auto& text : data.overlayTexts) text[kContractTextSize - 1] = 0;
    // Block names are read to the slot's end at most (a 16-byte name has no terminator), so they stay whole.
}

void ReadAttrFileRecord15(VIEW_ATTR_15& attr, const VIEW_ATTR_FILE_VERSION_15& record) {
    // The work is done on a local copy, so attr receives the finished, clamped record in one step.
    VIEW_ATTR_15 stored;
    memcpy(static_cast<void*>(&stored), &record.attr, sizeof stored);
    if (stored.kind == ViewKind::QuoteBoard)
        BlockListFromNames(record.blockNames, stored.blockCount, kMaxTabBlocks, stored.blockCount, stored.blockIds);
    STKPTR resolved(0, 0, 0);
    if (ResolveContractText(record.contractText, sizeof record.contractText, resolved))
        stored.contract.Set(resolved);
    else if (stored.kind == ViewKind::QuoteBoard && !FieldText(record.contractText, sizeof record.contractText).empty())
        // A contract the markets no longer list (a month past its last day): the board keeps none and opens on its
        // own block, where the stored position would name another market's contract and bring its block in.
        stored.contract.SetNone();
    else
        stored.contract.Set(stored.contract.Get());
    ClampViewAttr(stored);
    memcpy(static_cast<void*>(&attr), &stored, sizeof attr);
}

MVCDATA_15::MVCDATA_15() {
    memset(static_cast<void*>(this), 0, sizeof *this);
    // One end mark in the first entry empties the list. Zeroed bytes would not do, as EndsList
    // tests for 255 and 0xFFFF, and a zero entry would count as a contract.
    overlayContracts[0].SetNone();
    for (auto& group : refLines) memset(group[0].value, 0xFF, sizeof group[0].value);
    for (auto& block : graphParams) memset(block, 0xFF, 8);
    for (auto& block : overlayParams) memset(block, 0xFF, 8);
    property = SettingsProperty();
}

MVCDATA_16::MVCDATA_16() {
    // The base constructor clears only its own 4160 bytes, so the names added here need their own
    // clearing.
    memset(blockNames, 0, sizeof blockNames);
}

void MVCDATA_16::StoreBlockNames() {
    memset(blockNames, 0, sizeof blockNames);
    int n = blockCount < 0 ? 0 : (blockCount > kMaxTabBlocks ? kMaxTabBlocks : blockCount);
    for (int i = 0; i < n; ++i)
        if (BlockRecord* block = BlockFindById(static_cast<int16_t>(blockIds[i])))
            CopyBlockNameToSlot(blockNames[i], *block);
}

void MVCDATA_16::ResolveBlockNames() {
    BlockListFromNames(blockNames, blockCount, kMaxTabBlocks, blockCount, blockIds);
}

void MVCDATA_16::StoreOverlayTexts() {
    memset(overlayTexts, 0, sizeof overlayTexts);
    // The end mark is tested after the bound, because a full list of eight carries none.
    for (int i = 0; i < kMaxOverlays && !overlayContracts[i].EndsList(); ++i)
        ContractText(overlayContracts[i].Get(), overlayTexts[i]);
}

void MVCDATA_16::ResolveOverlayTexts() {
    for (int i = 0; i < kMaxOverlays; ++i) {
        STKPTR resolved(0, 0, 0);
        // The first text that is empty or no longer resolves ends the list, and later overlays go
        // with it. Those before it keep their positions, so they still match the names and
        // parameters stored by the same index.
        if (!ResolveContractText(overlayTexts[i], kContractTextSize, resolved)) {
            overlayContracts[i].SetNone();
            return;
        }
        overlayContracts[i].Set(resolved);
    }
}
