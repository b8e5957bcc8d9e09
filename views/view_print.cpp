// A view's print: placement, the black-and-white picture and the page.
#include "views/view_print.h"

#include <algorithm>

#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/dialog_hold.h"
#include "vcl/dialogs.h"
#include "vcl/wincontrol.h"
#include "vcl/printers.h"
#include "views/window_pixels.h"
#include "win32/win32.h"

// Prints a window's picture on one page in black and white. PrintViewWithDialog asks the user,
// repaints the view and calls PrintViewPicture, which opens the printer document, takes position
// and scale from PlaceViewPrint, draws a frame and stretches the converted pixels into it. The
// turned flag steers the scale, the conversion and the source size alike, so these must change
// together.
ViewPrintPlacement PlaceViewPrint(int W, int H, int PW, int PH) {
    ViewPrintPlacement p;
    p.marginX = PW / 20;
    p.marginY = PH / 20;
    const int w = PW - 2 * p.marginX, h = PH - 2 * p.marginY;
    // Turned only when neither is square and one is wide while the other is tall.
    p.turned = w != h && W != H && ((w > h) != (W > H));
    // Leaves the picture size at 0 and avoids dividing by zero below.
    if (W <= 0 || H <= 0) return p;
    float s;
    if (p.turned) {
        // A view 800 x 600 on a page 2000 x 3000 is turned: 1800 x 2700 remains inside the
        // margins, the scale is min(2700/800, 1800/600) = 3, and the picture becomes 1799 x 2399.
        s = std::min(float(h) / float(W), float(w) / float(H));
        p.width = int(float(H) * s) - 1;
        p.height = int(float(W) * s) - 1;
    } else {
        s = std::min(float(w) / float(W), float(h) / float(H));
        p.width = int(float(W) * s) - 1;
        p.height = int(float(H) * s) - 1;
    }
    return p;
}

std::vector<COLORREF> ViewBlackAndWhite(const std::vector<COLORREF>& pixels, int W, int H, bool turned) {
    std::vector<COLORREF> white;
    for (int slot : {16, 33, 62, 63}) white.push_back(COLORREF(ColorScheme.colors[slot]) & 0xFFFFFF);
    if (turned) white.push_back(GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    return BlackAndWhite(pixels, W, H, white, turned);
}

bool PrintViewPicture(HWND window, int W, int H) {
    TPrinter* printer = Printer();
    // The size is tested first, so an empty view starts no document. Once BeginDoc succeeds,
    // EndDoc is reached whether or not the copy works.
    if (W <= 0 || H <= 0 || !printer->BeginDoc()) return false;
    HDC dc = printer->GetCanvas()->GetHandle();
    const ViewPrintPlacement place = PlaceViewPrint(W, H, printer->GetPageWidth(), printer->GetPageHeight());
    {
        ScopedPen pen(dc, PS_SOLID, 1, 0);
        // Rectangle also fills its inside with the current brush, so the frame has to be drawn
        // before the picture.
        Rectangle(dc, place.marginX - 1, place.marginY - 1, place.marginX + place.width + 2,
                  place.marginY + place.height + 2);
    }
    bool copied = false;
    std::vector<COLORREF> pixels;
    if (CopyWindowPixels(window, W, H, pixels)) {
        const std::vector<COLORREF> image = ViewBlackAndWhite(pixels, W, H, place.turned);
        copied = StretchPixels(dc, place.marginX, place.marginY, place.width, place.height, image, place.turned ? H : W,
                               place.turned ? W : H);
    }
    printer->EndDoc();
    return copied;
}

void PrintViewWithDialog(TWinControl* view) {
    bool chosen;
    {
        DialogHold hold(DialogHold::ModalOnly);
        TPrintDialog dialog(view);
        chosen = dialog.Execute();
    }
    if (!chosen) return;
    const int w = view->Width, h = view->Height;
    // Repaints at once, so that the pixels copied next show the view rather than what the dialog
    // left behind.
    view->Invalidate();
    if (view->HandleAllocated()) UpdateWindow(view->GetHandle());
    if (!PrintViewPicture(view->GetHandle(), w, h))
        MessageBoxA(nullptr, "资源不足，无法打印。  ", "提示", MB_OK | MB_ICONERROR | MB_TOPMOST);
}
