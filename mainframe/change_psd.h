// TChangeDiag: the dialog of the password command, which takes the current password and the new one twice and
// checks them before it closes with OK.
#pragma once

#include <string>

#include "controls/xp_button.h"
#include "vcl/edit.h"
#include "vcl/form.h"
#include "vcl/label.h"

class TChangeDiag : public TForm {
  public:
    explicit TChangeDiag(TComponent* owner);

    // The logged-in user and the password the session holds (16 bytes each are taken).
    void SetAccount(const char* user, const char* storedPassword);

    TLabel* Label1;
    TEdit* Edit1;
    TLabel* Label2;
    TEdit* Edit2;
    TLabel* Label3;
    TEdit* Edit3;
    TLabel* Label4;
    TEdit* Edit4;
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
