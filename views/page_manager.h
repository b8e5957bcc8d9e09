// TPageMngr: the page manager dialog, as the naming dialog of save as and as the manager in which pages are deleted
// and moved up or down in the page list.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_box.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "views/page_list.h"

class TPageMngr : public TForm {
  public:
    explicit TPageMngr(TComponent* owner);

    // Manage mode: 删除 beside 关闭, the name field off, and the path of the page shown, which cannot be deleted.
    void SetManageMode(const char* currentPagePath);

    void Button1Click(TObject* Sender);
    void XPButton1Click(TObject* Sender);
    void XPButton2Click(TObject* Sender);
    void ListBox1Click(TObject* Sender);

    TLabel* Label2;
    TXPEdit* Edit1;
    TLabel* Label1;
    TXPListBox* ListBox1;
    TXPButton* Button1;
    TXPButton* Button2;
    TXPButton* XPButton1;
    TXPButton* XPButton2;

    // The entry save as names; whether the list changed; the page shown.
    CPageData Chosen;
    uint8_t Modified = 0;
    char CurrentPath[kPagePathSize];

  private:
    void SwapEntries(int a, int b);
};
