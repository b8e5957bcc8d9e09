// TLineToolBox (画线): the palette from which the user arms a drawing tool, deletes every drawn object of the
// active chart, toggles its Luoli panel and switches the snap to bar highs and lows. It never keeps the
// activation: the main frame and its chart stay active while the user clicks it.
#pragma once

#include "controls/xp_check_box.h"
#include "vcl/form.h"
#include "vcl/speedbutton.h"

class TLineToolBox : public TForm {
  public:
    explicit TLineToolBox(TComponent* owner);

    void WndProc(TMessage& message) override;

    // Every button but B28: the armed tool becomes the sender's Tag while it is down, else -1.
    void BClick(TObject* sender);
    void B28Click(TObject* sender);
    void XPCheckBox1Click(TObject* sender);
    // Raises the armed tool's button; nothing when no tool is armed.
    void ReleaseToolButton();
    void FormClose(TObject* sender, TCloseAction& action);

    bool SnapChecked() const;
    // The button of a tool kind, null outside 1..29.
    TSpeedButton* ButtonOf(int kind) const;

    TSpeedButton *B1, *B2, *B3, *B4, *B5, *B6, *B7, *B8, *B9, *B10, *B11, *B12, *B13, *B14, *B15, *B16, *B17, *B18,
        *B19, *B20, *B21, *B22, *B23, *B24, *B25, *B26, *B27, *B28, *B29;
    TXPCheckBox* XPCheckBox1;

  private:
    TSpeedButton* buttons_[30] = {};
};

// The hint of the tool box's button of a tool kind ("两点直线" …), empty outside 1..29.
const char* LineToolHint(int kind);

// The tool box as the frame's drawing-tool button opens it: made once, a child of the frame, 83 pixels wide at
// frame width - 204, top 52; null without a frame.
TLineToolBox* OpenLineToolBox(TComponent* frame, HWND frameWindow, int frameWidth);
