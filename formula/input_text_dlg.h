// TInputTextDlg: a one-line text prompt with an optional check box, set up anew for each question; and the prompt
// of the indicator export and import answered by it.
#pragma once

#include <string>

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_edit.h"
#include "formula/index_export.h"
#include "vcl/form.h"
#include "vcl/label.h"

class TInputTextDlg : public TForm {
  public:
    explicit TInputTextDlg(TComponent* owner);

    // checkCaption null hides the check box; its tick is left as the user last set it. mode 1 shows "*" for every
    // character; a negative maxLength means no limit.
    void Setup(const char* caption, const char* prompt, const char* checkCaption, int mode, int maxLength);
    void FormShow(TObject* Sender);
    int Mode() const { return mode_; }

    TLabel* Label1;
    TXPEdit* Edit1;
    TXPCheckBox* CheckBox1;
    TXPButton* Button1;
    TXPButton* Button2;

  private:
    int mode_ = 0;
};

// Asks through one TInputTextDlg, kept for the prompts of one command so its check box keeps its tick. A typed
// password is taken out of the edit as soon as it is read.
class InputTextPrompt : public IndexTextPrompt {
  public:
    explicit InputTextPrompt(TComponent* owner) : owner_(owner) {}
    ~InputTextPrompt() override;
    bool Prompt(const char* caption, const char* prompt, const char* checkCaption, bool* checked, bool passwordMode,
                int maxLength, std::string* text) override;

  private:
    TComponent* owner_;
    TInputTextDlg* dialog_ = nullptr;
};
