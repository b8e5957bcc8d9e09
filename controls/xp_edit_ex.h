// TXPEditEx: an edit for numbers and stepped values. It can refuse every typed character but digits, aligns its
// text, raises OnAccept on Enter and on leaving and OnCancel on Esc, and turns the arrow keys and the wheel into
// step messages posted to its parent (wParam = the edit's window, lParam = 0); what a step does is the parent's.
#pragma once

#include "controls/xp_edit.h"
#include "vcl/types.h"

constexpr UINT WM_EDITEX_NOTIFY_UP = WM_USER + 3000;     // up arrow
constexpr UINT WM_EDITEX_NOTIFY_DOWN = WM_USER + 3001;   // down arrow
constexpr UINT WM_EDITEX_NOTIFY_RIGHT = WM_USER + 3002;  // right arrow; wheel turned away from the user
constexpr UINT WM_EDITEX_NOTIFY_LEFT = WM_USER + 3003;   // left arrow; wheel turned towards the user

class TXPEditEx : public TXPEdit {
  public:
    explicit TXPEditEx(TComponent* owner) : TXPEdit(owner) {}
    void WndProc(TMessage& message) override;

    bool GetNumberOnly() const { return numberOnly_; }
    void SetNumberOnly(bool v) { numberOnly_ = v; }
    TAlignment GetAlignment() const { return alignment_; }
    // The alignment is a window style: a change recreates the window.
    void SetAlignment(TAlignment a);

    Property<TXPEditEx, bool, &TXPEditEx::GetNumberOnly, &TXPEditEx::SetNumberOnly> NumberOnly{this};
    Property<TXPEditEx, TAlignment, &TXPEditEx::GetAlignment, &TXPEditEx::SetAlignment> Alignment{this};
    TNotifyEvent OnAccept;
    TNotifyEvent OnCancel;

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    void PostStep(UINT message);

    bool numberOnly_ = false;
    TAlignment alignment_ = taLeftJustify;
};
