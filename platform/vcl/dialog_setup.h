// The set-up every small modal dialog makes before its component table: name, caption, border, centred on the
// screen, client size and 12-pixel type; and the roles of its answer buttons.
#pragma once

#include "vcl/form.h"

class TButton;

struct DialogFrame {
    const char* name;
    const char* caption;  // null keeps the form's own
    int clientWidth;
    int clientHeight;
    const char* fontName;
    TFormBorderStyle borderStyle = bsDialog;
    TBorderIcons borderIcons = 0;  // 0 keeps the form's own
};

void SetUpDialog(TCustomForm* form, const DialogFrame& frame);

// ok becomes the default button and closes the dialog with mrOk; cancel (null when there is none) answers Esc and
// closes it with mrCancel.
void SetAnswerButtons(TButton* ok, TButton* cancel);
