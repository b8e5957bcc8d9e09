// TIndexManagerDlg: the indicator store's groups and indicators in a tree and two lists: new and deleted groups,
// new, modified and deleted indicators, import and export, and each indicator's usage notes. It works on the
// store itself, under the store's lock, and saves once when it closes after a change.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_memo.h"
#include "controls/xp_tab_control.h"
#include "controls/xp_tree_view.h"
#include "formula/input_text_dlg.h"
#include "vcl/form.h"
#include "vcl/menus.h"

class CVxIndex;
class CVxIndexGroup;

class TIndexManagerDlg : public TForm {
  public:
    TIndexManagerDlg(TComponent* owner, bool selectMode);
    ~TIndexManagerDlg() override;

    void FillLists();
    void TabControl1Change(TObject* Sender);
    void ShowNotes();
    void C1Click(TObject* Sender);
    void D1Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    bool DeleteIndex(CVxIndex* index);
    void I1Click(TObject* Sender);
    void O1Click(TObject* Sender);
    void Button8Click(TObject* Sender);
    void ViewDblClick(TObject* Sender);
    void FormDestroy(TObject* Sender);

    // The indicator the current view has selected, or null.
    CVxIndex* SelectedIndex() const;
    bool Modified() const { return modified_; }
    const char* ChosenName() const { return chosenName_; }

    TXPTabControl* TabControl1;
    TXPTreeView* TreeView1;
    TXPListBox* ListBox1;
    TXPListBox* ListBox2;
    TXPMemo* Memo1;
    TXPButton* Button3;
    TXPButton* Button4;
    TXPButton* Button5;
    TXPButton* Button8;
    TXPButton* Button9;
    TMainMenu* MainMenu1;
    TMenuItem* G1;
    TMenuItem* C1;
    TMenuItem* D1;
    TMenuItem* P1;
    TMenuItem* I1;
    TMenuItem* O1;

    // Where WM_INDEX_RELOAD goes: the main frame's window (the application's main form when there is one).
    HWND reloadTarget = nullptr;

  private:
    TTreeNode* GroupNode(CVxIndexGroup* group) const;
    CVxIndexGroup* GroupOf(CVxIndex* index) const;
    CVxIndexGroup* OtherGroup(bool create);
    void RemoveFromViews(CVxIndex* index);
    void AnnounceReload(const char* name, bool wait);

    bool selectMode_;
    bool modified_ = false;
    char chosenName_[16] = {};
    int shownTab_ = 0;
    InputTextPrompt prompt_;
};

// The parts of a definition whose change makes the charts compute the indicator again: the formula text (case
// aside), the parameters, the placement, and for a main-chart overlay its own-axis bit.
bool ChangesComputation(const CVxIndex& before, const CVxIndex& after);

// The command behind "指标管理": holds the store's lock while the dialog lives; the save it starts on closing waits
// for that lock.
void RunIndexManager(TComponent* owner);
