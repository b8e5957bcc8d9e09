// The pop-up message window's artwork: a 393 x 283 picture with its title strip, the close box at the top right and
// the "no reminder today" check box with its caption at the bottom left.
//   msgart <bmp file to write>
#include <cstdio>

#include "vcl/canvas.h"
#include "vcl/graphic.h"
#include "win32/layer.h"

namespace {

constexpr TColor kPanel = TColor(0xF8F3E7);  // RGB(231, 243, 248): the window's ground
constexpr TColor kStrip = TColor(0x8A6626);  // the frame's steel blue
constexpr TColor kStripLow = TColor(0xA8803A);
constexpr TColor kBorder = TColor(0x5A3F16);
constexpr TColor kWhite = TColor(0xFFFFFF);
constexpr TColor kBoxLine = TColor(0x7F7F7F);
constexpr TColor kText = TColor(0x333333);

void Rect(TCanvas* c, int l, int t, int r, int b, TColor colour) {
    c->Brush->Color = colour;
    c->FillRect(TRect(l, t, r, b));
}

void Frame(TCanvas* c, int l, int t, int r, int b, TColor colour) {
    Rect(c, l, t, r, t + 1, colour);
    Rect(c, l, b - 1, r, b, colour);
    Rect(c, l, t, l + 1, b, colour);
    Rect(c, r - 1, t, r, b, colour);
}

void Text(TCanvas* c, int x, int y, const char* text, TColor colour, bool bold) {
    c->Brush->Style = bsClear;
    c->Font->Name = "宋体";
    c->Font->Height = -12;
    c->Font->Color = colour;
    c->Font->Style = bold ? TFontStyles() << fsBold : TFontStyles();
    c->TextOut(x, y, text);
    c->Brush->Style = bsSolid;
}

void Draw(TBitmap& art) {
    art.SetSize(393, 283);
    TCanvas* c = art.GetCanvas();
    Rect(c, 0, 0, 393, 283, kPanel);
    // The title strip the window is dragged by, 22 pixels high.
    for (int y = 0; y < 22; ++y) Rect(c, 0, y, 393, y + 1, y < 11 ? kStripLow : kStrip);
    Text(c, 8, 5, "衡舟消息", kWhite, true);
    // The close box at (369, 0)-(390, 19).
    Rect(c, 369, 1, 391, 20, kBorder);
    for (int i = 0; i < 9; ++i) {
        Rect(c, 375 + i, 6 + i, 377 + i, 7 + i, kWhite);
        Rect(c, 383 - i, 6 + i, 385 - i, 7 + i, kWhite);
    }
    // The page's place, and the frame round the window.
    Frame(c, 7, 30, 386, 258, kBoxLine);
    Frame(c, 0, 0, 393, 283, kBorder);
    // The check box at (8, 262)-(19, 273) and its caption.
    Rect(c, 8, 262, 19, 273, kWhite);
    Frame(c, 7, 261, 20, 274, kBoxLine);
    Text(c, 23, 262, "今日不再提醒", kText, false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: msgart <bmp file>\n");
        return 2;
    }
    VxInitApplication(argc, argv);
    int code = 0;
    {
        TBitmap art;
        Draw(art);
        if (!art.SaveToFile(argv[1])) {
            fprintf(stderr, "msgart: cannot write %s\n", argv[1]);
            code = 1;
        }
    }
    VxShutdownApplication();
    return code;
}
