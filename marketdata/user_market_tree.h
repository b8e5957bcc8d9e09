// The user market tree of ..\cfg\usrmkt.dat: folders and merged branches, market and variety entries and single
// contracts, held by the CUserMarketMgr singleton; each root makes its blocks on every block reload.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "marketdata/stkptr.h"

class TMenuItem;

#pragma pack(push, 1)
struct USERMKTNODE {
    int16_t id;
    int16_t parentId;  // -1 for a root
    char name[21];
    uint8_t type;  // kNodeBranch, kNodeGroup, kNodeStock
    int16_t marketId;
    char tail[65];  // group: variety code or "ALLGRP"; stock: code; branch: byte 0 is the folder flag
};
#pragma pack(pop)
static_assert(sizeof(USERMKTNODE) == 93);

constexpr int kUserMarketHeader = 40;
constexpr int kMaxBranchChildren = 32;
// The deepest a node may sit below its root; a file with a longer (or circular) chain of parents is damaged.
constexpr int kMaxUserMarketDepth = 32;
constexpr uint8_t kNodeBranch = 0;
constexpr uint8_t kNodeGroup = 1;
constexpr uint8_t kNodeStock = 2;

class CUserMarketBaseNode;
// The nodes a walk has entered, so that a file whose ids repeat cannot send a walk round in circles.
using NodeWalk = std::set<const CUserMarketBaseNode*>;

class CUserMarketBaseNode {
  public:
    explicit CUserMarketBaseNode(const USERMKTNODE& record);
    virtual ~CUserMarketBaseNode() = default;
    CUserMarketBaseNode(const CUserMarketBaseNode&) = delete;
    CUserMarketBaseNode& operator=(const CUserMarketBaseNode&) = delete;

    virtual int GetMenuChildCount() const { return 0; }
    virtual int GetChildCount() const { return 0; }
    virtual int16_t GetChildId(unsigned) const { return -1; }
    void MakeBlock();
    // The node's contracts in order; with out null only their count.
    int ListStkPtrs(STKPTR* out) const;

    // The text when shorter than 16 bytes, else its last 12 bytes, begun at a whole GBK character.
    static std::string ShortName(const char* text);

    int16_t Id() const { return record.id; }
    int16_t ParentId() const { return record.parentId; }
    uint8_t Type() const { return record.type; }
    const char* Name() const { return record.name; }

    USERMKTNODE record;
    int blockId = -1;  // a stock node: the packed reference of its contract
    TMenuItem* menuItem = nullptr;

    // The walks behind MakeBlock and ListStkPtrs, over the subtree in order without recursion; a node already in
    // walk is passed over.
    void MakeBlockIn(NodeWalk& walk);
    int ListStkPtrsIn(STKPTR* out, NodeWalk& walk) const;

  protected:
    // The block of this node alone, and the contracts of this node alone (a branch lists none itself).
    virtual void MakeOwnBlock() = 0;
    virtual int ListOwnStkPtrs(STKPTR*) const { return 0; }
};

class CUserMarketBranchNode : public CUserMarketBaseNode {
  public:
    explicit CUserMarketBranchNode(const USERMKTNODE& record) : CUserMarketBaseNode(record) {}
    int GetMenuChildCount() const override { return IsFolder() ? childCount : 0; }
    int GetChildCount() const override { return childCount; }
    int16_t GetChildId(unsigned i) const override;
    bool IsFolder() const { return record.tail[0] != 0; }

    int16_t childCount = 0;
    int16_t childIds[kMaxBranchChildren] = {};

  protected:
    void MakeOwnBlock() override;
};

class CUserMarketGroupNode : public CUserMarketBaseNode {
  public:
    explicit CUserMarketGroupNode(const USERMKTNODE& record);
    bool IsWholeMarket() const;
    const char* VarietyCode() const { return record.tail; }

    uint8_t marketIndex;  // 255 when the market is unknown

  protected:
    void MakeOwnBlock() override;
    int ListOwnStkPtrs(STKPTR* out) const override;
};

class CUserMarketStockNode : public CUserMarketBaseNode {
  public:
    explicit CUserMarketStockNode(const USERMKTNODE& record);
    STKPTR GetStkPtr() const { return STKPTR(static_cast<uint32_t>(blockId)); }

    uint8_t marketIndex;

  protected:
    void MakeOwnBlock() override {}
    int ListOwnStkPtrs(STKPTR* out) const override;
};

class CUserMarketMgr {
  public:
    static CUserMarketMgr* Instance();
    static void FreeInstance();
    ~CUserMarketMgr();

    int LoadDefault();
    // 1 when loaded or the file is missing (empty tree); 0 for a damaged file, which leaves the tree as it was.
    int Load(const char* path);
    // True when the bytes of a tree file are whole, every node the tree makes has its name (and a group or stock
    // its code) ended within its field, and every chain of parents ends within the depth bound; why says what was
    // wrong otherwise.
    static bool CheckFile(const std::string& bytes, std::string* why = nullptr);
    // A file that is to replace the copy held must be one as it is written: whole records after the header, each of
    // a kind the tree knows, and what CheckFile asks of the rest.
    static bool CheckWrittenFile(const std::string& bytes, std::string* why = nullptr);
    void Clear();
    static CUserMarketBaseNode* CreateNode(const USERMKTNODE& record);
    CUserMarketBaseNode* FindNode(int16_t id) const;
    int IndexOf(int16_t id) const;
    std::vector<CUserMarketBaseNode*> GetRootNodes() const;
    std::vector<CUserMarketBaseNode*> GetChildren(int16_t id) const;
    void MakeBlocks();

    const std::vector<CUserMarketBaseNode*>& Nodes() const { return nodes_; }
    uint8_t header[kUserMarketHeader] = {};

  private:
    CUserMarketMgr() = default;
    std::vector<CUserMarketBaseNode*> nodes_;
    // The position in nodes_ of the first node of each id (indexed by the id's 16 bits), -1 when none.
    std::vector<int32_t> firstOfId_;
};
