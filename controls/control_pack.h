// What the controls of the pack share: the flat one-pixel frame, the owner-draw switch of the drawn buttons, the
// parent's background, hover and press tracking, captions in the pack's colours and the image list a face is
// taken from.
#pragma once

#include <functional>

#include "vcl/color.h"
#include "vcl/events.h"
#include "win32/wintypes.h"

class TComponent;
class TChangeLink;
class TCustomImageList;
class TWinControl;
struct TCreateParams;
struct TMessage;

namespace controlpack {

constexpr COLORREF kFlatFrameColour = 0xB99D7F;
constexpr COLORREF kDisabledCaptionColour = 0x92A1A1;
constexpr COLORREF kButtonBorderColour = 0x743C00;
constexpr COLORREF kCheckBoxBorderColour = 0x80511C;
constexpr COLORREF kDisabledOutlineColour = 0xBBC8CA;

// A button style with its type bits replaced by BS_OWNERDRAW, so the button can never leave owner-draw.
constexpr DWORD OwnerDrawStyle(DWORD style) {
    return (style & ~0x1Fu) | 0x0Bu;
}

// The thin static edge in place of the sunken 3-D one.
void FlatCreateParams(TCreateParams& params);
// Paints the window's outer ring over in the flat frame colour (after the base has painted its non-client area).
void PaintFlatFrame(HWND hwnd);

// Invalidates the whole client area without erasing and paints it at once.
void Repaint(HWND hwnd);

// Fills (0, 0, width, height) with the brush the parent hands back for WM_CTLCOLORBTN, so the control takes its
// parent's background; a window without a parent takes the button face.
void FillParentBackground(HWND hwnd, HDC dc, int width, int height);

// Draws a caption in the window's font with a transparent background, in the font colour or the disabled
// caption colour; the DC's text colour, background mode and font are restored afterwards.
void DrawCaptionText(HWND hwnd, HDC dc, const char* text, RECT rect, UINT format, bool enabled, TColor fontColour);

// The hover and pressed flags of an owner-drawn button and the leave notice they ask for.
struct HoverPress {
    int hover = 0;
    int pressed = 0;
    // A mouse move at (x, y) with keys held; true when the face must be repainted.
    bool MouseMove(HWND hwnd, WPARAM keys, int x, int y, int width, int height);
    // The leave notice; true when the face must be repainted.
    bool MouseLeave();
};

// The flags a drawn button (push button, check box) paints from and the messages it answers alike around its
// base's handling.
struct DrawnButton {
    HoverPress mouse;
    int focused = 0;
    // Before the base: WM_CREATE clears the flags (they belong to the window) and keeps the style owner-drawn,
    // WM_PAINT paints through paint (into the DC a caller passes in wParam, else between BeginPaint and EndPaint),
    // WM_ERASEBKGND is left to it, BM_SETSTYLE stays owner-drawn, an enabled change or a draw notice repaints.
    // True, with the result set, when the base must not see the message.
    bool BeforeBase(HWND hwnd, TMessage& message, const std::function<void(HDC)>& paint);
    // After the base: a focus change raises the control's OnEnter or OnExit once and repaints; mouse moves,
    // presses and the leave notice move the flags and repaint at once.
    void AfterBase(TWinControl& control, HWND hwnd, const TMessage& message, int width, int height);
    // The focus flag set to flag (1 or 0): a change raises the control's OnEnter or OnExit and repaints it.
    void SetFocused(TWinControl& control, int flag);
};

// The image list a control's faces come from: not owned, watched through a change link the control owns and a
// free notification, so a destroyed list is forgotten and the drawn faces come back.
class ImageListBinding {
  public:
    ImageListBinding(TComponent* control, TNotifyEvent onChange);
    ~ImageListBinding();
    ImageListBinding(const ImageListBinding&) = delete;
    ImageListBinding& operator=(const ImageListBinding&) = delete;

    TCustomImageList* List() const { return list_; }
    // False when it is the current list already.
    bool Set(TCustomImageList* list);
    // The control heard that a component goes away; true when it was the list.
    bool Forget(TComponent* going);

  private:
    TComponent* control_;
    TCustomImageList* list_ = nullptr;
    TChangeLink* link_;
};

}  // namespace controlpack
