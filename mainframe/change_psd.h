// TChangeDiag: the dialog of the password command, which takes the current password and the new one twice and
// checks them before it closes with OK.
#pragma once

#include <string>

#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/label.h"

class TChangeDiag : public TForm {
  public:
    explicit TChangeDiag(TComponent* owner);

    // The logged-in user and the password the session holds (16 bytes each are taken).
    void SetAccount(const char* user, const char* storedPassword);

    TLabel* Label1;
    TXPEdit* Edit1;
    TLabel* Label2;
    TXPEdit* Edit2;
    TLabel* Label3;
    TXPEdit* Edit3;
    TLabel* Label4;
    TXPEdit* Edit4;
    TXPButton* Button1;
    TXPButton* Button2;

    void FormShow(TObject* Sender);
    void Button1Click(TObject* Sender);

  private:
    char user_[32] = {};
    char stored_[32] = {};
};

// The password command's dialog: shown modally; true on OK with the current and the new password as typed.
bool AskPasswordChangeDialog(const char* user, const char* storedPassword, std::string& current,
                             std::string& newPassword);
