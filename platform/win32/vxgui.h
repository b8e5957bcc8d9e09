// The GUI half's own entry points (not Win32): input injection and pixel grabs for tests, the popup-menu skin's
// hook point, and the popup-menu chooser that answers menus under test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win32/wintypes.h"

// Input sent into a window through the path real input takes (Qt events on the window's widget). Coordinates
// are client coordinates of hwnd; button 1 left, 2 right, 3 middle; keys are MK_SHIFT/MK_CONTROL.
enum class VxMouseAction { Move, Press, Release, DoubleClick, Wheel, Leave };
VX_API bool VxInjectMouse(HWND hwnd, VxMouseAction action, int button, int x, int y, UINT keys, int wheelDelta);
// A key press or release with its virtual key; textGbk is what the press types (may be empty); alt holds Alt.
// The display server's time of the event and whether the toolkit took it for a repeat, as a held key brings them.
VX_API bool VxInjectKey(HWND hwnd, bool down, int virtualKey, const std::string& textGbk, UINT keys, bool alt,
                        unsigned long long timestamp = 0, bool autoRepeat = false);
// Text committed by an input method (GBK).
VX_API bool VxInjectCommittedText(HWND hwnd, const std::string& textGbk);
// Text (GBK) dragged in from another program and dropped at a client point; true when a drop target took it.
VX_API bool VxInjectTextDrop(HWND hwnd, int x, int y, const std::string& textGbk);
// What the window's widget shows (its own pixels and its children's), as 0x00BBGGRR colours, row by row.
VX_API bool VxGrabWindow(HWND hwnd, std::vector<COLORREF>& pixels, int& width, int& height);
// How many pixels of the window have been handed to the screen since it was made (each frame's area once), so a
// test sees what a drawing sends, not only what the window's image holds.
VX_API uint64_t VxShownPixelCount(HWND hwnd);
// How many times the window has been given WM_PAINT since it was made, so a test sees a burst painted once.
VX_API uint64_t VxPaintCount(HWND hwnd);
// The bytes of the window's backing image held now (its own, not its children's); 0 while it holds none.
VX_API uint64_t VxBackingImageBytes(HWND hwnd);

// Popup menus. A skin paints the frame of every popup-menu window (stripe, flat frame) and widens it on the left;
// the layer paints the items in the client area. paintFrame gets the menu window's window DC and its window and
// client rectangles in window coordinates.
struct VxMenuSkin {
    int widenLeft = 0;
    std::function<void(HWND menuWindow, HMENU menu, HDC windowDc, const RECT& window, const RECT& client)> paintFrame;
};
VX_API void VxSetMenuSkin(const VxMenuSkin* skin);  // null removes it
VX_API bool VxHasMenuSkin();

// When set, every TrackPopupMenu asks the chooser until it decides: it returns false to keep the menu open (the
// loop goes on, timers keep firing), or true with the command chosen (0 cancels).
struct VxPopupMenuRequest {
    HMENU menu;
    HWND menuWindow;
    HWND owner;
    UINT flags;
    int x;
    int y;
};
VX_API void VxSetPopupMenuChooser(std::function<bool(const VxPopupMenuRequest&, UINT& command)> chooser);

// Common dialogs (open, save, colour, font, print). When a responder is set, every dialog asks it instead of
// showing itself: the request says which dialog and what it was given; the responder fills the answer and
// returns true for OK, false for Cancel.
enum class VxCommonDialogKind { Open, Save, Color, Font, Print };
struct VxCommonDialogRequest {
    VxCommonDialogKind kind;
    std::string titleUtf8;
    std::string initialPath;  // GBK: the initial folder and file of a file dialog
    std::string filter;       // GBK: a file dialog's filter pairs, '|' between the parts
    DWORD flags = 0;
    DWORD bufferSize = 0;  // a file dialog's file-name buffer, in characters (nMaxFile)
};
struct VxCommonDialogAnswer {
    std::string path;  // GBK: the chosen file; for Print, a PDF file to print to (empty: the printer)
    COLORREF color = 0;
    std::string faceName;  // GBK
    int pointSize = 0;
    bool bold = false;
};
VX_API void VxSetCommonDialogResponder(
    std::function<bool(const VxCommonDialogRequest&, VxCommonDialogAnswer&)> responder);
// Asks the responder; false with asked false when none is set.
VX_API bool VxAskCommonDialogResponder(const VxCommonDialogRequest& request, VxCommonDialogAnswer& answer, bool& asked);
