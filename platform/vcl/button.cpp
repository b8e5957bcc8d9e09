// The button controls.
#include "vcl/button.h"

#include "vcl/form.h"
#include "vcl/native_controls.h"

// Buttons take their parent's colour, as the VCL's controls do by default, so the WM_CTLCOLORBTN their parent
// reflects back to them is answered with a brush of the parent's colour.
TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
    controlStyle_ = csSetCaption | csDoubleClicks;
    parentColor_ = true;
    tabStop_ = true;
}

void TButtonControl::Dispatch(TMessage& message) {
    if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == BN_CLICKED) {
        ButtonClicked();
        return;
    }
    TWinControl::Dispatch(message);
}

// ---- TButton ----

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    width_ = 75;
    height_ = 25;
}

void TButton::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    CreateSubClass(params, "BUTTON");
    params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool v) {
    if (default_ == v) return;
    default_ = v;
    if (handle_) SendMessageA(handle_, BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// A button with a ModalResult closes its modal form with it.
void TButton::Click() {
    if (TCustomForm* form = GetParentForm(this); form && modalResult_ != mrNone) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {
    width_ = 97;
    height_ = 17;
}

void TCheckBox::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    CreateSubClass(params, "BUTTON");
    params.Style |= BS_3STATE;
    if (alignment_ == taLeftJustify) params.Style |= BS_LEFTTEXT;
}

void TCheckBox::CreateWnd() {
    TButtonControl::CreateWnd();
    if (handle_) SendMessageA(handle_, BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

// As the VCL's check box: a change of state, by the user or by code, raises OnClick.
void TCheckBox::SetState(TCheckBoxState s) {
    if (state_ == s) return;
    state_ = s;
    if (handle_) SendMessageA(handle_, BM_SETCHECK, static_cast<WPARAM>(s), 0);
    Changed();
    Click();
}

void TCheckBox::ButtonClicked() {
    switch (state_) {
        case cbUnchecked:
            SetState(allowGrayed_ ? cbGrayed : cbChecked);
            break;
        case cbChecked:
            SetState(cbUnchecked);
            break;
        case cbGrayed:
            SetState(cbChecked);
            break;
    }
}

void TCheckBox::SetAlignment(TAlignment a) {
    if (alignment_ == a) return;
    alignment_ = a;
    RecreateWnd();
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
    width_ = 113;
    height_ = 17;
    tabStop_ = false;
}

void TRadioButton::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    CreateSubClass(params, "BUTTON");
    params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    if (handle_) SendMessageA(handle_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Checking a radio button unchecks the others of its parent; the change is announced (CM_TABSTOPCHANGED through
// TabStop, CM_CHANGED) so an owner-drawn button and its unchecked sibling both repaint.
void TRadioButton::SetChecked(bool v) {
    if (checked_ == v) return;
    checked_ = v;
    SetTabStop(v);
    if (handle_) SendMessageA(handle_, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
    if (v && parent_) {
        for (int i = 0; i < parent_->GetControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(parent_->GetControl(i)); other && other != this)
                other->SetChecked(false);
    }
    Changed();
    if (v) Click();
}

void TRadioButton::ButtonClicked() {
    SetChecked(true);
}
