// TTSetNewsUrlForm: the small dialog that asks the address a web-page cell shows.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "vcl/form.h"
#include "vcl/label.h"

class TTSetNewsUrlForm : public TForm {
  public:
    explicit TTSetNewsUrlForm(TComponent* owner);

    void Button1Click(TObject* Sender);

    TLabel* Label1;
    TXPEdit* Edit1;
    TXPButton* Button1;
    // The address taken on OK, at most 127 characters; zero until then.
    char Url[128];
};
