// TXPComboBox: the drop-down list of the dialogs and the trading area. From Windows XP on it gets the flat frame
// and a drop button of its own, light blue, lighter under the pointer and darker while pressed; an older system
// keeps the plain combo box.
#pragma once

#include "vcl/listbox.h"

void DrawXPComboButton(HDC dc, RECT button, int height, COLORREF background, int state);

class TXPComboBox : public TComboBox {
  public:
    explicit TXPComboBox(TComponent* owner);
    ~TXPComboBox() override;
    void WndProc(TMessage& message) override;

    // The drop button: 0 normal, 1 pressed, 2 hot.
    int ButtonState() const { return state_; }
    int HoverFlag() const { return hover_; }
    // Major x 10000 + minor of the running system, 0 until the first combo box is created (Windows XP: 50001).
    static int VersionCode() { return versionCode_; }
    // Pretends another system: the look follows from the next window created.
    static void SetVersionCode(int code) { versionCode_ = code; }

    void OnPaint(HDC dc);

    // With Style csOwnerDrawFixed: the shown item (odComboBoxEdit in the state) and the dropped list's items,
    // drawn on Canvas.
    TDrawItemEvent OnDrawItem;
    TCanvas* GetCanvas() const { return canvas_; }
    ReadProperty<TXPComboBox, TCanvas*, &TXPComboBox::GetCanvas> Canvas{this};

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    void OnMouseMove(WPARAM keys, int x, int y);
    void OnMouseLeave();

    void DrawItem(const DRAWITEMSTRUCT& item);

    TCanvas* canvas_;
    int hover_ = 0;
    int state_ = 0;
    static int versionCode_;
};
