// TEdtBlk: the block picker ("选择板块", mode 0) and the user block editor's list ("编辑板块", modes 1 and 2), which
// creates, changes and deletes user blocks through TModiBk and saves them at once; and the command that puts a
// contract into a user block chosen in the picker.
#pragma once

#include <cstdint>

#include "marketdata/blocks.h"
#include "marketdata/stkptr.h"
#include "vcl/form.h"

class TXPListBox;
class TXPButton;
class TModiBk;

class TEdtBlk : public TForm {
  public:
    // Lists the blocks of kinds lowest..highest (5..5 in modes 1 and 2), never kind 2.
    TEdtBlk(TComponent* owner, int highestKind, int lowestKind, int mode);

    void Button1Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);

    TXPListBox* ListBox1 = nullptr;
    TXPButton *Button3 = nullptr, *Button4 = nullptr, *Button5 = nullptr, *Button2 = nullptr, *Button1 = nullptr;

    int32_t count = 0;
    uint16_t ids[kMaxBlocks] = {};
    int32_t mode = 0;
    bool chosen = false;
    uint16_t chosenId = 0;
    int32_t lowKind = 0, highKind = 0;

  private:
    void Append(const BlockRecord& block);
    // The user block of the selected item, or null.
    BlockRecord* SelectedUserBlock(int& item);
    // Runs the user block editor on a block index (-1: a new block); true when it was confirmed.
    bool RunEditor(TModiBk* editor, int blockIndex);
};

// The user block chosen in the block picker (mode 0, kind 5 only) under that caption, or -1.
int PickUserBlock(TComponent* owner, const char* caption);
// Appends the contract to a user block chosen in the picker (unless it is there or the block is full), saves the
// user blocks and tells every view the block changed.
void AddStockToUserBlock(TComponent* owner, const STKPTR& contract);
