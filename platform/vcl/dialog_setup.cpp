// Setting up small modal dialogs.
#include "vcl/dialog_setup.h"

#include "vcl/button.h"

// Copies a DialogFrame onto a form, leaving the form's caption alone when it is null and its icons
// when they are 0, and ties one or two buttons to modal results.
void SetUpDialog(TCustomForm* form, const DialogFrame& frame) {
    form->Name = frame.name;
    if (frame.caption) form->Caption = frame.caption;
    form->BorderStyle = frame.borderStyle;
    if (frame.borderIcons) form->BorderIcons = frame.borderIcons;
    form->Position = poScreenCenter;
    form->ClientWidth = frame.clientWidth;
    form->ClientHeight = frame.clientHeight;
    form->Font->Name = frame.fontName;
    // A negative height sizes the characters themselves, without the font's internal leading.
    form->Font->Height = -12;
}

void SetAnswerButtons(TButton* ok, TButton* cancel) {
    ok->Default = true;
    ok->ModalResult = mrOk;
    if (!cancel) return;
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
}
