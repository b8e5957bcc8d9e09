// The market tree of the contract picker and the block editor.
#include "board/block_market_tree.h"

#include <vector>

#include "marketdata/blocks.h"
#include "marketdata/user_market_tree.h"
#include "vcl/treeview.h"

namespace {

// A node whose block id is set but whose block is gone is left out with its subtree; a contract node has no block
// of its own and stays out of a tree of blocks.
void AddUserNode(TTreeView* tree, TTreeNode* parent, CUserMarketBaseNode* node, NodeWalk& walk) {
    if (!node || !walk.insert(node).second || dynamic_cast<CUserMarketStockNode*>(node)) return;
    BlockRecord* block = nullptr;
    if (node->blockId != -1) {
        block = BlockFindById(static_cast<int16_t>(node->blockId));
        if (!block) return;
    }
    TTreeNode* added = parent ? tree->Items->AddChildObject(parent, node->Name(), block)
                              : tree->Items->AddObject(nullptr, node->Name(), block);
    if (node->GetChildCount() > 0)
        for (CUserMarketBaseNode* child : CUserMarketMgr::Instance()->GetChildren(node->Id()))
            AddUserNode(tree, added, child, walk);
}

}  // namespace

void FillBlockMarketTree(TTreeView* tree) {
    tree->Items->Clear();
    NodeWalk walk;
    for (CUserMarketBaseNode* root : CUserMarketMgr::Instance()->GetRootNodes()) AddUserNode(tree, nullptr, root, walk);
    for (int kind : {kGroupBlockType, 1, kGroupUser}) {
        for (int g = 0; g < BlockGroupCount && g < kMaxBlockGroups; ++g) {
            const BlockGroupRecord& group = BlockGroups[g];
            if (group.kind != kind) continue;
            TTreeNode* groupNode = tree->Items->AddObject(nullptr, BlockNameText(group.name), nullptr);
            for (int i = 0; i < group.blockCount && i < kMaxBlocks; ++i) {
                BlockRecord* block = BlockFindById(group.blockIds[i]);
                if (!block || block->name[0] == '^') continue;
                tree->Items->AddChildObject(groupNode, BlockNameText(block->name), block);
            }
        }
    }
}

BlockRecord* NodeBlock(const TTreeNode* node) {
    return node ? static_cast<BlockRecord*>(node->GetData()) : nullptr;
}
