// The user market tree: loading usrmkt.dat, linking branches to their children, and the blocks its nodes make.
#include "marketdata/user_market_tree.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/efile.h"
#include "core/guarded_heap.h"
#include "marketdata/blocks.h"
#include "marketdata/code_compare.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"

namespace {

CUserMarketMgr* gUserMarketMgr = nullptr;

// Instruments of a market (variety < 0: all of them) in name-table order.
int ListMarket(int market, int variety, STKPTR* out) {
    TMarketData* data = GetMarket(market);
    if (!data || !data->nameTable) return 0;
    int n = 0;
    for (int i = 0; i < data->instrumentCount; ++i) {
        const NAMEITEM& item = data->nameTable[i];
        if (variety >= 0 && item.variety != variety) continue;
        if (out) out[n] = STKPTR(&item);
        ++n;
    }
    return n;
}

}  // namespace

CUserMarketBaseNode::CUserMarketBaseNode(const USERMKTNODE& r) : record(r) {
    record.name[sizeof record.name - 1] = '\0';
    record.tail[sizeof record.tail - 1] = '\0';
}

void CUserMarketBaseNode::MakeBlock() {
    NodeWalk walk;
    MakeBlockIn(walk);
}

int CUserMarketBaseNode::ListStkPtrs(STKPTR* out) const {
    NodeWalk walk;
    return ListStkPtrsIn(out, walk);
}

std::string CUserMarketBaseNode::ShortName(const char* text) {
    size_t length = text ? strlen(text) : 0;
    if (length < 16) return text ? text : "";
    // The last 12 bytes, moved forward to where a character begins so no half character leads the name.
    size_t at = 0;
    while (at < length - 12) at += (static_cast<uint8_t>(text[at]) >= 0x81 && text[at + 1]) ? 2 : 1;
    return std::string(text + at);
}

int16_t CUserMarketBranchNode::GetChildId(unsigned i) const {
    return i < kMaxBranchChildren && static_cast<int>(i) < childCount ? childIds[i] : -1;
}

void CUserMarketBranchNode::LinkIntoTree() {
    std::fill(std::begin(childIds), std::end(childIds), 0);
    std::vector<CUserMarketBaseNode*> children = CUserMarketMgr::Instance()->GetChildren(Id());
    childCount = 0;
    for (CUserMarketBaseNode* child : children) {
        if (childCount >= kMaxBranchChildren) break;
        childIds[childCount++] = child->Id();
    }
    CUserMarketMgr* mgr = CUserMarketMgr::Instance();
    std::stable_sort(childIds, childIds + childCount,
                     [mgr](int16_t a, int16_t b) { return mgr->IndexOf(a) < mgr->IndexOf(b); });
}

void CUserMarketBranchNode::MakeBlockIn(NodeWalk& walk) {
    if (!walk.insert(this).second) return;
    blockId = -1;
    CUserMarketMgr* mgr = CUserMarketMgr::Instance();
    CUserMarketBaseNode* parent = mgr->FindNode(ParentId());
    if (!IsFolder() && childCount > 0) {
        int n = ListStkPtrs(nullptr);
        if (n <= 0) return;
        STKPTR* list = static_cast<STKPTR*>(GuardedAlloc(sizeof(STKPTR) * static_cast<size_t>(n)));
        if (!list) return;
        n = ListStkPtrs(list);
        const char* name = Name();
        if (parent && strcmp(name, "所有品种") == 0) name = parent->Name();
        blockId = BlockMakeList(ShortName(name).c_str(), list, n);
        GuardedFree(list);
        if (BlockRecord* block = BlockFindById(static_cast<int16_t>(blockId))) block->loaded = 1;
    } else if (IsFolder()) {
        for (int i = 0; i < childCount; ++i)
            if (CUserMarketBaseNode* child = mgr->FindNode(childIds[i])) child->MakeBlockIn(walk);
    }
}

int CUserMarketBranchNode::ListStkPtrsIn(STKPTR* out, NodeWalk& walk) const {
    if (!walk.insert(this).second) return 0;
    CUserMarketMgr* mgr = CUserMarketMgr::Instance();
    int total = 0;
    for (int i = 0; i < childCount; ++i) {
        CUserMarketBaseNode* child = mgr->FindNode(childIds[i]);
        if (!child) continue;
        // The child writes straight after what is already there; a child seen before adds nothing.
        total += child->ListStkPtrsIn(out ? out + total : nullptr, walk);
    }
    return total;
}

CUserMarketGroupNode::CUserMarketGroupNode(const USERMKTNODE& r)
    : CUserMarketBaseNode(r), marketIndex(FindMarketByCode(r.marketId)) {}

bool CUserMarketGroupNode::IsWholeMarket() const {
    return SameTextNoCase(VarietyCode(), "ALLGRP");
}

void CUserMarketGroupNode::MakeBlockIn(NodeWalk& walk) {
    if (!walk.insert(this).second) return;
    blockId = -1;
    if (!IsWholeMarket()) {
        int variety = marketIndex < MarketCount ? FindVarietyByCode(marketIndex, VarietyCode()) : -1;
        if (variety >= 0) blockId = BlockMakeVariety(ShortName(Name()).c_str(), marketIndex, variety);
        return;
    }
    // A whole market is named after the branch it sits in; without one, after itself.
    CUserMarketBaseNode* parent = CUserMarketMgr::Instance()->FindNode(ParentId());
    blockId = BlockMakeMarket(ShortName(parent ? parent->Name() : Name()).c_str(), marketIndex);
}

int CUserMarketGroupNode::ListStkPtrsIn(STKPTR* out, NodeWalk& walk) const {
    if (!walk.insert(this).second) return 0;
    if (marketIndex >= MarketCount) return 0;
    if (IsWholeMarket()) return ListMarket(marketIndex, -1, out);
    // An unknown variety lists nothing, as it makes no block.
    int variety = FindVarietyByCode(marketIndex, VarietyCode());
    return variety < 0 ? 0 : ListMarket(marketIndex, variety, out);
}

CUserMarketStockNode::CUserMarketStockNode(const USERMKTNODE& r)
    : CUserMarketBaseNode(r), marketIndex(FindMarketByCode(r.marketId)) {
    if (marketIndex < MarketCount)
        if (NAMEITEM* item = FindInstrument(record.tail, marketIndex)) blockId = static_cast<int>(STKPTR(item).ToInt());
}

int CUserMarketStockNode::ListStkPtrsIn(STKPTR* out, NodeWalk& walk) const {
    if (!walk.insert(this).second || blockId == -1) return 0;
    if (out) *out = GetStkPtr();
    return 1;
}

CUserMarketMgr* CUserMarketMgr::Instance() {
    if (!gUserMarketMgr) gUserMarketMgr = new CUserMarketMgr;
    return gUserMarketMgr;
}

void CUserMarketMgr::FreeInstance() {
    delete gUserMarketMgr;
    gUserMarketMgr = nullptr;
}

CUserMarketMgr::~CUserMarketMgr() {
    Clear();
}

int CUserMarketMgr::LoadDefault() {
    return Load("..\\cfg\\usrmkt.dat");
}

int CUserMarketMgr::Load(const char* path) {
    Clear();
    int32_t h = EFileOpen(path, "rb", 0);
    if (h <= 0) return 1;
    uint32_t size = EFileSize(h);
    if (size == 0xFFFFFFFFu || size < kUserMarketHeader ||
        EFileRead(h, header, 1, kUserMarketHeader) != kUserMarketHeader) {
        EFileClose(h);
        memset(header, 0, sizeof header);
        return 0;
    }
    size_t n = (size - kUserMarketHeader) / sizeof(USERMKTNODE);
    if (n == 0) {
        EFileClose(h);
        return 1;
    }
    std::vector<USERMKTNODE> records(n);
    uint32_t wanted = static_cast<uint32_t>(n * sizeof(USERMKTNODE));
    uint32_t got = EFileRead(h, records.data(), 1, wanted);
    EFileClose(h);
    if (got != wanted) {
        Clear();
        return 0;
    }
    for (const USERMKTNODE& record : records)
        if (CUserMarketBaseNode* node = CreateNode(record)) nodes_.push_back(node);
    for (CUserMarketBaseNode* node : nodes_) node->LinkIntoTree();
    return 1;
}

void CUserMarketMgr::Clear() {
    memset(header, 0, sizeof header);
    for (CUserMarketBaseNode* node : nodes_) delete node;
    nodes_.clear();
}

CUserMarketBaseNode* CUserMarketMgr::CreateNode(const USERMKTNODE& record) {
    switch (record.type) {
        case kNodeBranch:
            return new (std::nothrow) CUserMarketBranchNode(record);
        case kNodeGroup:
            return new (std::nothrow) CUserMarketGroupNode(record);
        case kNodeStock:
            return new (std::nothrow) CUserMarketStockNode(record);
        default:
            return nullptr;
    }
}

CUserMarketBaseNode* CUserMarketMgr::FindNode(int16_t id) const {
    for (CUserMarketBaseNode* node : nodes_)
        if (node->Id() == id) return node;
    return nullptr;
}

int CUserMarketMgr::IndexOf(int16_t id) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i]->Id() == id) return static_cast<int>(i);
    return -1;
}

std::vector<CUserMarketBaseNode*> CUserMarketMgr::GetRootNodes() const {
    std::vector<CUserMarketBaseNode*> roots;
    for (CUserMarketBaseNode* node : nodes_)
        if (node->ParentId() == -1) roots.push_back(node);
    return roots;
}

std::vector<CUserMarketBaseNode*> CUserMarketMgr::GetChildren(int16_t id) const {
    std::vector<CUserMarketBaseNode*> children;
    for (CUserMarketBaseNode* node : nodes_)
        if (node->ParentId() == id && node->Id() != id && node->ParentId() != -1) children.push_back(node);
    return children;
}

void CUserMarketMgr::MakeBlocks() {
    NodeWalk walk;
    for (CUserMarketBaseNode* node : nodes_)
        if (node->ParentId() == -1) node->MakeBlockIn(walk);
}
