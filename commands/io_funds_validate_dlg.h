// TIOfundsValidateDiag ("出入金密码验证"): the fund-transfer password asked before a bank transfer of the trading
// area, and the one call that asks it.
#pragma once

#include <string>

#include "vcl/form.h"

class TLabel;
class TXPButton;
class TXPEdit;

class TIOfundsValidateDiag : public TForm {
  public:
    explicit TIOfundsValidateDiag(TComponent* owner);

    // An empty password is refused with its message and the prompt stays open.
    void XPButton1Click(TObject* Sender);

    TLabel* Label1 = nullptr;
    TXPEdit* XPEdit1 = nullptr;
    TXPButton* XPButton1 = nullptr;
};

// Shows the prompt modally (owner the main window); true after OK with the typed password. The edit is emptied
// before the dialog goes, so the text lives only in the caller's string, which the caller wipes once used.
bool AskFundsPassword(TComponent* owner, std::string& password);
