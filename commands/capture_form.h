// TCaptureDlg: the screen capture. The whole screen is frozen when the dialog is made; the user frames a region with
// the mouse, drags the frame's edges, and a double click saves the framed region as a PNG, JPG, BMP or GIF file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/form.h"
#include "win32/wintypes.h"

class TButton;
class TLabel;
class TPanel;

// The 24-bit BMP file of a region of a bitmap: the 14-byte file header, the 40-byte information header and the
// rows bottom-up, each padded to four bytes. Empty when the rows cannot be read.
std::vector<uint8_t> BitmapFileOfRegion(HBITMAP bitmap, int left, int top, int width, int height);

class TCaptureDlg : public TForm {
  public:
    explicit TCaptureDlg(TComponent* owner);
    ~TCaptureDlg() override;

    // False when the screen could not be copied: the dialog must not be shown.
    bool HasScreen() const { return screen_ != nullptr; }

    void FormCreate(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormDblClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void WndProc(TMessage& Message) override;

    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
    TPanel* statPanel = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* pX = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* pY = nullptr;

    // What the user has framed, for the dialog's own checks and its tests.
    int PanelCorner() const { return panelCorner_; }
    bool FrameShown() const { return frameShown_ != 0; }
    RECT Frame() const { return {startX_, startY_, endX_, endY_}; }
    int DraggedEdge() const { return draggedEdge_; }

  private:
    void CaptureScreen();
    void DrawRubberBand(HDC dc);
    void HitTestFrame(int x, int y);
    void NormalizeFrame();
    // The region's file written where the user chose; false when the user cancelled the file dialog.
    bool SaveRegion(const std::vector<uint8_t>& file);

    HBITMAP screen_ = nullptr;
    int panelCorner_ = 0;
    int startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0, movingX_ = 0, movingY_ = 0;
    int frameShown_ = 0;
    uint8_t draggedEdge_ = 0;
    bool leftDown_ = false;
};
