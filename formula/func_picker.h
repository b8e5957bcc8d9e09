// TIndexFunctionDlg: the built-in functions, drawing functions, attributes and operators by category, with the
// help text of the chosen one; and the call template the editor types for a chosen entry.
#pragma once

#include <string>

#include "controls/xp_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_memo.h"
#include "formula/builtin_table.h"
#include "vcl/form.h"
#include "vcl/label.h"

class TIndexFunctionDlg : public TForm {
  public:
    explicit TIndexFunctionDlg(TComponent* owner);

    void ListBox1Click(TObject* Sender);
    void ListBox2Click(TObject* Sender);
    // Fills the function list for a category entry (0 all); the same entry twice in a row does nothing.
    void FillFunctions(int category);
    // Shows the help of a function-list entry; the entry already shown does nothing.
    void ShowHelp(int entry);

    TLabel* Label1;
    TXPListBox* ListBox1;
    TLabel* Label2;
    TXPListBox* ListBox2;
    TXPMemo* Memo1;
    TXPButton* Button1;
    TXPButton* Button2;

    // The chosen entry's record; its name is empty when nothing is chosen.
    BuiltinFunctionInfo selected;

  private:
    int lastFilled_ = -1;
    int lastShown_ = -1;
};

// What typing a chosen entry inserts: its text, and how many Left presses put the caret inside it.
struct FunctionTemplate {
    std::string text;
    int lefts = 0;
};
FunctionTemplate MakeFunctionTemplate(const BuiltinFunctionInfo& entry);
