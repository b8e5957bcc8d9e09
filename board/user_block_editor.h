// TModiBk, "编辑板块股": makes a user block or changes the name and members of one. Members are taken from the
// blocks of the market tree, narrowed by a code, pinyin initials or a trading code; the result is a block image the
// caller writes into the block store once the dialog was confirmed.
#pragma once

#include <cstdint>

#include "board/smart_kb_search.h"
#include "marketdata/blocks.h"
#include "marketdata/stkptr.h"
#include "vcl/form.h"
#include "vcl/label.h"

class TXPEdit;
class TXPListBox;
class TXPButton;
class TXPTreeView;
class TTreeNode;

constexpr int kEditorCandidates = 8192;

class TModiBk : public TForm {
  public:
    explicit TModiBk(TComponent* owner);
    ~TModiBk() override;
    TModiBk(const TModiBk&) = delete;
    TModiBk& operator=(const TModiBk&) = delete;

    // The block of that index in the block table, or a new block for -1.
    void LoadBlock(int blockIndex);
    // Appends a member unless the list is full, holds the instrument or the instrument has no name entry.
    bool AddMember(const BLKSTKPTR& member);
    void SearchBlock(const char* text);

    void FormCreate(TObject* Sender);
    void XPTreeView1Change(TObject* Sender, TTreeNode* Node);
    void XPTreeView1DblClick(TObject* Sender);
    void Edit2Change(TObject* Sender);
    void Edit2KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void Button7Click(TObject* Sender);
    void Button8Click(TObject* Sender);

    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    TXPEdit *Edit1 = nullptr, *Edit2 = nullptr;
    TXPTreeView* XPTreeView1 = nullptr;
    TXPListBox *ListBox1 = nullptr, *ListBox2 = nullptr;
    TXPButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr, *Button7 = nullptr,
              *Button8 = nullptr, *Button5 = nullptr, *Button6 = nullptr;

    int32_t memberCount = 0;
    int32_t capacity = 0;
    PinyinLevel2 level2;
    BLKSTKPTR* members = nullptr;
    BLKSTKPTR* candidates = nullptr;
    NAMEITEM* candidateNames = nullptr;
    int32_t candidateCount = 0;
    BlockRecord image{};
    bool confirmed = false;

  private:
    void ListCandidates(const char* text);
    void AddCandidate(const BLKSTKPTR& member, const NAMEITEM& item);
    void SwapMembers(int a, int b);
    // The edited block's index in the table, -1 for a new block.
    int editing_ = -1;
};
