// TXPDateTimePicker: a flat frame around an "EDIT" child that takes digits and date separators, every separator
// entered as '-'. It has no date property: the text is the caller's to read.
#pragma once

#include "vcl/customcontrol.h"

class TXPDateTimePicker : public TCustomControl {
  public:
    explicit TXPDateTimePicker(TComponent* owner);
    ~TXPDateTimePicker() override;
    void WndProc(TMessage& message) override;

    HWND EditHandle() const { return edit_; }
    static constexpr int kEditId = 1001;

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    void CreateEdit();
    void DestroyEdit();
    static LRESULT CALLBACK EditProcNew(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HFONT font_handle_ = nullptr;
    HWND edit_ = nullptr;
    static WNDPROC editProc_;
};
