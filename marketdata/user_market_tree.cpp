// The user market tree: loading usrmkt.dat, linking branches to their children, and the blocks its nodes make.
#include "marketdata/user_market_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "core/efile.h"
#include "core/guarded_heap.h"
#include "core/whole_file.h"
#include "marketdata/blocks.h"
#include "core/text_case.h"
#include "marketdata/instrument_lookup.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "win32/fileapi.h"

namespace {

// Reads usrmkt.dat into branch, group and stock nodes and makes instrument blocks from them. Load
// checks the bytes before it drops the old tree, then creates the nodes, indexes the first node of
// each id and fills the branches' child lists, in that order. Nodes name their parents and
// children by id and find them through the one manager held here. Group and stock nodes look up
// their market while being constructed, so the market table must be filled before Load.
CUserMarketMgr* gUserMarketMgr = nullptr;

// Instruments of a market (variety < 0: all of them) in name-table order.
int ListMarket(int market, int variety, STKPTR* out) {
    // GetMarket answers an out-of-range position with market 0, so callers check the range first
    // or they would list the wrong market.
    TMarketData* data = GetMarket(market);
    if (!data || !data->nameTable) return 0;
    int n = 0;
    for (int i = 0; i < data->instrumentCount; ++i) {
        const NAMEITEM& item = data->nameTable[i];
        if (variety >= 0 && item.variety != variety) continue;
        // A null out only counts. The same filter runs either way, so a counting pass gives the
        // room the filling pass needs.
        if (out) out[n] = STKPTR(&item);
        ++n;
    }
    return n;
}

}  // namespace

CUserMarketBaseNode::CUserMarketBaseNode(const USERMKTNODE& r) : record(r) {
    record.name[sizeof record.name - 1] = '\0';
    // CheckFile does not ask a branch's tail to end within its field, so this terminator is what
    // bounds it.
    record.tail[sizeof record.tail - 1] = '\0';
}

void CUserMarketBaseNode::MakeBlock() {
    NodeWalk walk;
    MakeBlockIn(walk);
}

// Each call starts with an empty visited set; one kept from a counting pass would make the filling
// pass skip every node.
int CUserMarketBaseNode::ListStkPtrs(STKPTR* out) const {
    NodeWalk walk;
    return ListStkPtrsIn(out, walk);
}

namespace {

// The subtree below start in the order a recursive walk takes it, with a stack of its own: a deep file cannot
// exhaust the thread's stack. Each node is visited once per walk.
template <typename Visit>
void WalkSubtree(const CUserMarketBaseNode* start, NodeWalk& walk, bool forBlocks, Visit visit) {
    CUserMarketMgr* mgr = CUserMarketMgr::Instance();
    std::vector<const CUserMarketBaseNode*> pending{start};
    while (!pending.empty()) {
        const CUserMarketBaseNode* node = pending.back();
        pending.pop_back();
        // A node reached again, through a second parent or a circle of ids, is dropped together
        // with its subtree, which is what ends the walk.
        if (!walk.insert(node).second) continue;
        visit(node);
        // Blocks are made inside folders only; a merged branch lists the contracts of everything below it.
        const int children = forBlocks ? node->GetMenuChildCount() : node->GetChildCount();
        // Pushed last to first because the stack hands back the newest: children A, B, C go in as
        // C, B, A, and A's whole subtree is taken before B.
        for (int i = children - 1; i >= 0; --i)
            if (const CUserMarketBaseNode* child = mgr->FindNode(node->GetChildId(static_cast<unsigned>(i))))
                pending.push_back(child);
    }
}

}  // namespace

// The walk passes const pointers because listing shares it. CreateNode makes the nodes as
// non-const objects, so casting the const away to set blockId is allowed.
void CUserMarketBaseNode::MakeBlockIn(NodeWalk& walk) {
    WalkSubtree(this, walk, true,
                [](const CUserMarketBaseNode* node) { const_cast<CUserMarketBaseNode*>(node)->MakeOwnBlock(); });
}

int CUserMarketBaseNode::ListStkPtrsIn(STKPTR* out, NodeWalk& walk) const {
    int total = 0;
    // Each node writes straight after what is already there; a node seen before adds nothing.
    WalkSubtree(this, walk, false,
                [&](const CUserMarketBaseNode* node) { total += node->ListOwnStkPtrs(out ? out + total : nullptr); });
    return total;
}

// Up to 15 bytes pass unchanged; anything longer keeps at most its last 12. For 17 bytes that
// begin with two-byte characters the cut aims at 5, steps 2, 4, 6 and stops at 6, leaving 11
// bytes.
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

void CUserMarketBranchNode::MakeOwnBlock() {
    // Cleared first, so every early return leaves the branch without a block instead of with the
    // id of an earlier one.
    blockId = -1;
    if (IsFolder() || childCount == 0) return;
    // The first pass sizes the list and the second fills it; the tree and the name tables must not
    // change between the two.
    int n = ListStkPtrs(nullptr);
    if (n <= 0) return;
    STKPTR* list = static_cast<STKPTR*>(GuardedAlloc(sizeof(STKPTR) * static_cast<size_t>(n)));
    if (!list) return;
    n = ListStkPtrs(list);
    CUserMarketBaseNode* parent = CUserMarketMgr::Instance()->FindNode(ParentId());
    const char* name = Name();
    // A branch named "all varieties" does not say of what, so its block takes the parent's name.
    // Without a parent it keeps its own.
    if (parent && strcmp(name, "所有品种") == 0) name = parent->Name();
    blockId = BlockMakeList(ShortName(name).c_str(), list, n);
    GuardedFree(list);
    if (BlockRecord* block = BlockFindById(static_cast<int16_t>(blockId))) block->loaded = 1;
}

// An unknown market id leaves 255 in marketIndex, which the comparisons with MarketCount elsewhere
// in this class treat as no market.
CUserMarketGroupNode::CUserMarketGroupNode(const USERMKTNODE& r)
    : CUserMarketBaseNode(r), marketIndex(FindMarketByCode(r.marketId)) {}

bool CUserMarketGroupNode::IsWholeMarket() const {
    return EqualsNoCase(VarietyCode(), "ALLGRP");
}

void CUserMarketGroupNode::MakeOwnBlock() {
    blockId = -1;
    if (!IsWholeMarket()) {
        // The variety is looked up only within a known market. An unknown market or variety leaves
        // blockId at -1.
        int variety = marketIndex < MarketCount ? FindVarietyByCode(marketIndex, VarietyCode()) : -1;
        if (variety >= 0) blockId = BlockMakeVariety(ShortName(Name()).c_str(), marketIndex, variety);
        return;
    }
    // A whole market is named after the branch it sits in; without one, after itself.
    CUserMarketBaseNode* parent = CUserMarketMgr::Instance()->FindNode(ParentId());
    blockId = BlockMakeMarket(ShortName(parent ? parent->Name() : Name()).c_str(), marketIndex);
}

int CUserMarketGroupNode::ListOwnStkPtrs(STKPTR* out) const {
    if (marketIndex >= MarketCount) return 0;
    if (IsWholeMarket()) return ListMarket(marketIndex, -1, out);
    // An unknown variety lists nothing, as it makes no block.
    int variety = FindVarietyByCode(marketIndex, VarietyCode());
    return variety < 0 ? 0 : ListMarket(marketIndex, variety, out);
}

CUserMarketStockNode::CUserMarketStockNode(const USERMKTNODE& r)
    : CUserMarketBaseNode(r), marketIndex(FindMarketByCode(r.marketId)) {
    // Here blockId holds the packed instrument reference, not a block's number: market 2, variety
    // 1, index 5 is stored as 0x00050102, or 327938. An instrument that is not found stores
    // nothing, and ListOwnStkPtrs takes -1 as none.
    if (marketIndex < MarketCount)
        if (NAMEITEM* item = FindInstrument(record.tail, marketIndex)) blockId = static_cast<int>(STKPTR(item).ToInt());
}

int CUserMarketStockNode::ListOwnStkPtrs(STKPTR* out) const {
    if (blockId == -1) return 0;
    if (out) *out = GetStkPtr();
    return 1;
}

CUserMarketMgr* CUserMarketMgr::Instance() {
    if (!gUserMarketMgr) gUserMarketMgr = new CUserMarketMgr;
    return gUserMarketMgr;
}

// Deleting the manager deletes its nodes too, so node pointers must not be kept across this call.
// The next Instance call starts with a new manager.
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

namespace {

std::vector<USERMKTNODE> RecordsOf(const std::string& bytes) {
    // The division drops a record cut short at the end. Callers must first make sure the header is
    // there, or the unsigned subtraction would wrap to a huge count.
    std::vector<USERMKTNODE> records((bytes.size() - kUserMarketHeader) / sizeof(USERMKTNODE));
    if (!records.empty())
        memcpy(records.data(), bytes.data() + kUserMarketHeader, records.size() * sizeof(USERMKTNODE));
    return records;
}

}  // namespace

bool CUserMarketMgr::CheckFile(const std::string& bytes, std::string* why) {
    auto refuse = [why](const std::string& what) {
        if (why) *why = what;
        return false;
    };
    if (bytes.size() < size_t(kUserMarketHeader)) return refuse("shorter than its header");
    const std::vector<USERMKTNODE> records = RecordsOf(bytes);
    // The nodes read their name and code as texts: each must end within its field.
    for (size_t i = 0; i < records.size(); ++i) {
        const USERMKTNODE& r = records[i];
        // CreateNode makes no node for other types, so their texts are never read and need no end.
        if (r.type != kNodeBranch && r.type != kNodeGroup && r.type != kNodeStock) continue;
        if (!memchr(r.name, 0, sizeof r.name)) return refuse("record " + std::to_string(i) + ": its name has no end");
        if (r.type != kNodeBranch && !memchr(r.tail, 0, sizeof r.tail))
            return refuse("record " + std::to_string(i) + ": its code has no end");
    }
    // Parents are found as the tree finds them: the first record of an id.
    std::vector<int32_t> firstOfId(65536, -1);
    for (size_t i = 0; i < records.size(); ++i) {
        // The cast turns signed ids into indexes from 0 to 65535; id -2 lands at 65534.
        int32_t& first = firstOfId[uint16_t(records[i].id)];
        if (first < 0) first = int32_t(i);
    }
    // Depth of each record below its root, worked out once per record along its chain of parents.
    constexpr int kUnknown = -1, kOnChain = -2;
    std::vector<int> depth(records.size(), kUnknown);
    std::vector<size_t> chain;
    for (size_t i = 0; i < records.size(); ++i) {
        chain.clear();
        size_t at = i;
        int base = 0;
        for (;;) {
            // The chain has met a record whose depth is known, so the newest record on the chain
            // lies one level below it.
            if (depth[at] >= 0) {
                base = depth[at] + 1;
                break;
            }
            // Earlier chains are fully numbered before the next begins, so an on-chain mark can
            // only come from this chain and means a circle.
            if (depth[at] == kOnChain || chain.size() > size_t(kMaxUserMarketDepth))
                return refuse("record " + std::to_string(i) + ": its parents run deeper than " +
                              std::to_string(kMaxUserMarketDepth) + " levels or in a circle");
            depth[at] = kOnChain;
            chain.push_back(at);
            const int16_t parent = records[at].parentId;
            const int32_t next = parent == -1 ? -1 : firstOfId[uint16_t(parent)];
            // A record that leads back to itself counts as a root, matching Load, which never
            // makes a node its own child.
            if (next < 0 || size_t(next) == at) break;  // a root, or a parent not in the file
            at = size_t(next);
        }
        // Numbers the chain from its top down. For C under B under root A the chain is C, B, A and
        // base starts at 0, so A gets 0, B 1 and C 2; base ends at 3, and base - 1 is the depth of
        // record i.
        for (size_t k = chain.size(); k-- > 0;) depth[chain[k]] = base++;
        // The length test above sees only the new part of a chain. A short chain joined to a deep,
        // already numbered record is caught here.
        if (base - 1 > kMaxUserMarketDepth)
            return refuse("record " + std::to_string(i) + ": deeper than " + std::to_string(kMaxUserMarketDepth) +
                          " levels");
    }
    return true;
}

// Stricter than the check Load makes: a partial last record or an unknown type is refused here,
// while Load passes over both.
bool CUserMarketMgr::CheckWrittenFile(const std::string& bytes, std::string* why) {
    if (bytes.size() >= size_t(kUserMarketHeader) && (bytes.size() - kUserMarketHeader) % sizeof(USERMKTNODE) != 0) {
        if (why) *why = "a record cut short at its end";
        return false;
    }
    if (!CheckFile(bytes, why)) return false;
    const std::vector<USERMKTNODE> records = RecordsOf(bytes);
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].type != kNodeBranch && records[i].type != kNodeGroup && records[i].type != kNodeStock) {
            if (why) *why = "record " + std::to_string(i) + ": of a kind the tree does not know";
            return false;
        }
    return true;
}

int CUserMarketMgr::Load(const char* path) {
    std::string bytes;
    if (!ReadFileWhole(path, bytes)) {
        // A file that exists but cannot be read keeps the old tree and returns 0. A file that is
        // not there counts as an empty tree and returns 1.
        if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
            fprintf(stderr, "usrmkt.dat: cannot be read; the tree loaded before stays\n");
            return 0;
        }
        Clear();
        return 1;
    }
    std::string why;
    if (!CheckFile(bytes, &why)) {
        // A damaged file is refused whole; the tree loaded before stays in use.
        fprintf(stderr, "usrmkt.dat: %s; the tree loaded before stays\n", why.c_str());
        return 0;
    }
    // Nothing is dropped until the new bytes have passed the check. From here on, pointers to the
    // old nodes are dead.
    Clear();
    memcpy(header, bytes.data(), kUserMarketHeader);
    const std::vector<USERMKTNODE> records = RecordsOf(bytes);
    nodes_.reserve(records.size());
    for (const USERMKTNODE& record : records)
        if (CUserMarketBaseNode* node = CreateNode(record)) nodes_.push_back(node);
    // Must be filled before the children are sorted below, since IndexOf reads it. Positions count
    // nodes, not file records, as records that made no node are left out.
    firstOfId_.assign(65536, -1);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        int32_t& first = firstOfId_[uint16_t(nodes_[i]->Id())];
        if (first < 0) first = int32_t(i);
    }
    // Children in file order, the first 32 of each parent id; every branch of that id takes them, ordered by where
    // the first node of each child's id stands.
    std::unordered_map<int16_t, std::vector<int16_t>> children;
    for (CUserMarketBaseNode* node : nodes_) {
        if (node->ParentId() == -1 || node->ParentId() == node->Id()) continue;
        std::vector<int16_t>& list = children[node->ParentId()];
        // The limit applies in file order, before sorting, so a later child cannot push out an
        // earlier one.
        if (list.size() < size_t(kMaxBranchChildren)) list.push_back(node->Id());
    }
    for (CUserMarketBaseNode* node : nodes_) {
        if (node->Type() != kNodeBranch) continue;
        auto* branch = static_cast<CUserMarketBranchNode*>(node);
        auto found = children.find(branch->Id());
        if (found == children.end()) continue;
        std::vector<int16_t> ids = found->second;
        // The order differs from file order only when ids repeat. If children 5 and 7 stand at 3
        // and 9 but another node with id 7 stands at 1, 7 comes first.
        std::stable_sort(ids.begin(), ids.end(), [this](int16_t a, int16_t b) { return IndexOf(a) < IndexOf(b); });
        branch->childCount = int16_t(ids.size());
        std::copy(ids.begin(), ids.end(), branch->childIds);
    }
    return 1;
}

void CUserMarketMgr::Clear() {
    memset(header, 0, sizeof header);
    for (CUserMarketBaseNode* node : nodes_) delete node;
    nodes_.clear();
    // With the index empty, IndexOf answers -1 for every id, so FindNode cannot reach a deleted
    // node.
    firstOfId_.clear();
}

CUserMarketBaseNode* CUserMarketMgr::CreateNode(const USERMKTNODE& record) {
    switch (record.type) {
        case kNodeBranch:
            // A failed allocation gives null, which Load skips just as it skips an unknown type.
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
    const int index = IndexOf(id);
    return index < 0 ? nullptr : nodes_[size_t(index)];
}

int CUserMarketMgr::IndexOf(int16_t id) const {
    // Where several nodes share an id, only the first can be found by it; the others are reached
    // by going through nodes_.
    return firstOfId_.empty() ? -1 : firstOfId_[uint16_t(id)];
}

std::vector<CUserMarketBaseNode*> CUserMarketMgr::GetRootNodes() const {
    std::vector<CUserMarketBaseNode*> roots;
    for (CUserMarketBaseNode* node : nodes_)
        if (node->ParentId() == -1) roots.push_back(node);
    return roots;
}

// Works from each node's own parent id and not from childIds, so the limit per branch does not
// apply and the order is plain file order.
std::vector<CUserMarketBaseNode*> CUserMarketMgr::GetChildren(int16_t id) const {
    std::vector<CUserMarketBaseNode*> children;
    for (CUserMarketBaseNode* node : nodes_)
        if (node->ParentId() == id && node->Id() != id && node->ParentId() != -1) children.push_back(node);
    return children;
}

void CUserMarketMgr::MakeBlocks() {
    // One visited set serves all roots, so a node that can be reached from two of them makes its
    // block once.
    NodeWalk walk;
    for (CUserMarketBaseNode* node : nodes_)
        if (node->ParentId() == -1) node->MakeBlockIn(walk);
}
