// The block menu: the user market tree as a cascade of menu items below the main frame's block menu item, each
// item's Tag holding its tree node.
#pragma once

class TMenuItem;
class CUserMarketBaseNode;

class CBlockTreeMgr {
  public:
    static CBlockTreeMgr* Instance();
    static void FreeInstance();
    virtual ~CBlockTreeMgr() = default;

    // Items for every root of the tree, in file order; each takes its OnClick from the template item.
    void BuildMenu(TMenuItem* parent, TMenuItem* templateItem);
    void BuildItem(CUserMarketBaseNode* node, TMenuItem* parent, TMenuItem* templateItem);
};
