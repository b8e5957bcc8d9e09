// The market tree of the contract picker and the block editor: the user market tree, then the block groups of
// the block files, the varieties and the user's blocks; each node's data is its block record, or none.
#pragma once

class TTreeView;
class TTreeNode;
struct BlockRecord;

void FillBlockMarketTree(TTreeView* tree);
// The block a node of that tree stands for, or null.
BlockRecord* NodeBlock(const TTreeNode* node);
