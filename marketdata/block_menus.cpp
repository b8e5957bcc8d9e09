// Building the block menu from the user market tree.
#include "marketdata/block_menus.h"

#include <cstring>
#include <set>
#include <string>

#include "marketdata/blocks.h"
#include "marketdata/user_market_tree.h"
#include "vcl/menus.h"

namespace {

CBlockTreeMgr* gBlockTreeMgr = nullptr;

// The item gets no owner, only a parent menu. Its Tag is the raw node pointer, so the item must
// not be used once that node is freed. Without a template the item has no click handler.
TMenuItem* AddItem(CUserMarketBaseNode* node, const char* caption, TMenuItem* parent, TMenuItem* templateItem) {
    TMenuItem* item = new TMenuItem(nullptr);
    item->Caption = AnsiString(caption);
    item->Tag = reinterpret_cast<NativeInt>(node);
    if (templateItem) item->OnClick = templateItem->OnClick;
    parent->Add(item);
    return item;
}

void AddSeparator(TMenuItem* parent) {
    TMenuItem* line = new TMenuItem(nullptr);
    line->Caption = AnsiString("-");
    parent->Add(line);
}

// A node reached a second time (ids repeated in the file) gets no second item, so the build always ends.
void Build(CUserMarketBaseNode* node, TMenuItem* parent, TMenuItem* templateItem,
           std::set<const CUserMarketBaseNode*>& built) {
    // The null tests come before the insert, so only nodes that really get handled are entered in
    // the set. A failed insert means the node already had its turn, which also stops a branch that
    // lists itself among its descendants.
    if (!node || !parent || !built.insert(node).second) return;
    CUserMarketMgr* mgr = CUserMarketMgr::Instance();
    CUserMarketBaseNode* treeParent = mgr->FindNode(node->ParentId());
    switch (node->Type()) {
        case kNodeBranch: {
            auto* branch = static_cast<CUserMarketBranchNode*>(node);
            TMenuItem* item = AddItem(node, node->Name(), parent, templateItem);
            node->menuItem = item;
            // The children go below this branch's own item, not beside it. A child id that finds
            // no node comes back here as null and is passed over.
            if (branch->IsFolder())
                for (int i = 0; i < branch->GetChildCount(); ++i)
                    Build(mgr->FindNode(branch->GetChildId(static_cast<unsigned>(i))), item, templateItem, built);
            // A merged branch leading its parent's list stands apart from the entries below it.
            if (treeParent && treeParent->GetChildCount() > 1 && treeParent->GetChildId(0) == node->Id() &&
                !branch->IsFolder())
                AddSeparator(parent);
            break;
        }
        case kNodeGroup: {
            auto* group = static_cast<CUserMarketGroupNode*>(node);
            bool wholeMarket = group->IsWholeMarket();
            node->menuItem = AddItem(node, wholeMarket ? "所有品种" : node->Name(), parent, templateItem);
            // The line sets the whole-market entry apart from its siblings, so it is left out when
            // the parent node has a single child.
            if (wholeMarket && treeParent && treeParent->GetChildCount() >= 2) AddSeparator(parent);
            break;
        }
        case kNodeStock:
            AddItem(node, node->Name(), parent, templateItem);
            break;
        default:
            break;
    }
}

}  // namespace

CBlockTreeMgr* CBlockTreeMgr::Instance() {
    if (!gBlockTreeMgr) gBlockTreeMgr = new CBlockTreeMgr;
    return gBlockTreeMgr;
}

void CBlockTreeMgr::FreeInstance() {
    delete gBlockTreeMgr;
    gBlockTreeMgr = nullptr;
}

// One set serves all the roots, so a node reachable from two of them gets its item under the first
// only.
void CBlockTreeMgr::BuildMenu(TMenuItem* parent, TMenuItem* templateItem) {
    std::set<const CUserMarketBaseNode*> built;
    for (CUserMarketBaseNode* root : CUserMarketMgr::Instance()->GetRootNodes())
        Build(root, parent, templateItem, built);
}

// The set starts empty on each call, so a second call for the same node adds its items again.
void CBlockTreeMgr::BuildItem(CUserMarketBaseNode* node, TMenuItem* parent, TMenuItem* templateItem) {
    std::set<const CUserMarketBaseNode*> built;
    Build(node, parent, templateItem, built);
}

void FillUserBlockItems(TMenuItem* menu, TComponent* owner, const std::function<void(int blockId)>& choose) {
    menu->Clear();
    // BlockCount marks the end of the slots handed out so far, not the number of live blocks, so
    // slots no longer in use are passed over here.
    for (int i = 0; i < BlockCount && i < kMaxBlocks; ++i) {
        const BlockRecord& b = Blocks[i];
        if (!b.inUse || b.kind != kBlockUser) continue;
        auto* it = new TMenuItem(owner);
        // A name may fill its field to the last byte with no terminator, so its length is bounded
        // by the field size.
        it->SetCaption(AnsiString(std::string(b.name, strnlen(b.name, kBlockNameSize))));
        it->Tag = b.blockId;
        // The handler keeps its own copy of choose, because clicks come long after this call has
        // returned. The id is read from the clicked item's Tag.
        it->OnClick = [choose](TObject* s) {
            if (auto* item = dynamic_cast<TMenuItem*>(s)) choose(int(item->Tag));
        };
        menu->Add(it);
    }
}
