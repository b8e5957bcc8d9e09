// An image list asked for an index outside it draws nothing and hands back nothing: the controls that show its
// images store their indices unchecked.
#include <gtest/gtest.h>

#include "testing/harness.h"
#include "vcl/canvas.h"
#include "vcl/graphic.h"
#include "vcl/imagelist.h"
#include "win32/wingdi.h"

// Fills a list with a red image at index 0 and a green one at index 1, then asks it for indices
// outside that range and checks after each that the white target and a 3 by 3 output bitmap are
// unchanged. The last draw, of index 1 with the same list and canvas, shows that the blank results
// come from the index alone.
TEST(VclImageListBounds, AnIndexOutsideTheListDrawsNothingAndGetsNoBitmap) {
    TImageList list(nullptr);
    list.Width = 8;
    list.Height = 8;
    for (COLORREF c : {RGB(200, 0, 0), RGB(0, 200, 0)}) {
        TBitmap b;
        b.SetSize(8, 8);
        RECT r{0, 0, 8, 8};
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(b.CanvasDc(), &r, brush);
        DeleteObject(brush);
        list.Add(&b, nullptr);
    }
    TBitmap target;
    target.SetSize(8, 8);
    RECT all{0, 0, 8, 8};
    FillRect(target.CanvasDc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TCanvas canvas;
    canvas.SetHandle(target.CanvasDc());
    // 2 is the first index past the two images.
    for (int index : {-1, 2, 7, 1 << 30, -(1 << 30)}) {
        list.Draw(&canvas, 0, 0, index);
        EXPECT_EQ(GetPixel(target.CanvasDc(), 4, 4), RGB(255, 255, 255)) << index;
        TBitmap out;
        out.SetSize(3, 3);
        EXPECT_FALSE(list.GetBitmap(index, &out)) << index;
        EXPECT_EQ(out.Width(), 3) << "the bitmap is left as it was";
    }
    list.Draw(&canvas, 0, 0, 1);
    EXPECT_EQ(GetPixel(target.CanvasDc(), 4, 4), RGB(0, 200, 0));
    canvas.SetHandle(nullptr);
}
