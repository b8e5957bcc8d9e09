// The button controls on the layer's "BUTTON" window: TButton (Default, Cancel, ModalResult), TCheckBox and
// TRadioButton (Checked; a radio button unchecks its siblings).
#pragma once

#include "vcl/wincontrol.h"

// Turns a native button's click notice into control behaviour. Dispatch catches CN_COMMAND with
// BN_CLICKED and calls ButtonClicked, which a push button answers with Click, while the check box
// and the radio button change their own state instead. For those two Click follows from the state
// change, so pressing a radio button that is already checked raises nothing. The state lives in
// the objects, and CreateWnd sends it to each new window.
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TButtonControl : public TWinControl {
  public:
    explicit TButtonControl(TComponent* owner);

  protected:
    void Dispatch(TMessage& message) override;
    virtual void ButtonClicked() { Click(); }
};

class TButton : public TButtonControl {
  public:
    explicit TButton(TComponent* owner);
    // Gives the parent form the modal result before OnClick runs.
    void Click() override;
    bool GetDefault() const { return default_; }
    // Restyles an existing window in place; without one, CreateParams picks the style later.
    void SetDefault(bool v);
    bool GetCancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    TModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }

    Property<TButton, bool, &TButton::GetDefault, &TButton::SetDefault> Default{this};
    Property<TButton, bool, &TButton::GetCancel, &TButton::SetCancel> Cancel{this};
    Property<TButton, TModalResult, &TButton::GetModalResult, &TButton::SetModalResult> ModalResult{this};

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};

class TCheckBox : public TButtonControl {
  public:
    explicit TCheckBox(TComponent* owner);
    bool GetChecked() const { return state_ == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState GetState() const { return state_; }
    void SetState(TCheckBoxState s);
    bool GetAllowGrayed() const { return allowGrayed_; }
    // Leaves the present state alone: a grayed box stays grayed until the next press, which checks
    // it.
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    TAlignment GetAlignment() const { return alignment_; }
    // The text side is a creation style, so a change rebuilds the window.
    void SetAlignment(TAlignment a);

    Property<TCheckBox, bool, &TCheckBox::GetChecked, &TCheckBox::SetChecked> Checked{this};
    Property<TCheckBox, TCheckBoxState, &TCheckBox::GetState, &TCheckBox::SetState> State{this};
    Property<TCheckBox, bool, &TCheckBox::GetAllowGrayed, &TCheckBox::SetAllowGrayed> AllowGrayed{this};
    Property<TCheckBox, TAlignment, &TCheckBox::GetAlignment, &TCheckBox::SetAlignment> Alignment{this};

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    // With allowGrayed_ the cycle is unchecked, grayed, checked, unchecked.
    void ButtonClicked() override;

  private:
    // Sent unconverted as the BM_SETCHECK value, so the enum's order must match the BST_ constants
    // 0, 1 and 2.
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TRadioButton : public TButtonControl {
  public:
    explicit TRadioButton(TComponent* owner);
    bool GetChecked() const { return checked_; }
    // Siblings are cleared before this button's own Click, so a handler finds just one checked.
    void SetChecked(bool v);
    Property<TRadioButton, bool, &TRadioButton::GetChecked, &TRadioButton::SetChecked> Checked{this};

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void ButtonClicked() override;

  private:
    bool checked_ = false;
};
