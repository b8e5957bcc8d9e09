// The block menu: the user market tree as a cascade of menu items below the main frame's block menu item, each
// item's Tag holding its tree node.
#pragma once

#include <functional>

class TComponent;
class TMenuItem;
class CUserMarketBaseNode;

// The user's blocks as the items of menu (its old items cleared), owned by owner: each item's Tag holds its block
// id, and its click hands the id to choose.
void FillUserBlockItems(TMenuItem* menu, TComponent* owner, const std::function<void(int blockId)>& choose);

class CBlockTreeMgr {
  public:
    static CBlockTreeMgr* Instance();
    static void FreeInstance();
    virtual ~CBlockTreeMgr() = default;

    // Items for every root of the tree, in file order; each takes its OnClick from the template item.
    void BuildMenu(TMenuItem* parent, TMenuItem* templateItem);
    void BuildItem(CUserMarketBaseNode* node, TMenuItem* parent, TMenuItem* templateItem);
};
