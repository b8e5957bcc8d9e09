// Canvases, bitmaps and image lists: a canvas over a memory DC draws with its tools, a bitmap keeps its pixels
// through Assign and draws transparently, image lists split strips and tell their change links, and tool bars
// lay out and custom-draw their buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/form.h"
#include "vcl/graphic.h"
#include "vcl/imagelist.h"
#include "vcl/speedbutton.h"
#include "vcl/toolbar.h"

TEST(VclCanvas, DrawsWithItsToolsOnAForeignDc) {
    TBitmap target;
    target.SetSize(40, 20);
    HDC dc = target.CanvasDc();
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Brush->Color = clRed;
    canvas.FillRect(TRect(0, 0, 10, 10));
    canvas.Pen->Color = clBlue;
    canvas.MoveTo(0, 15);
    canvas.LineTo(10, 15);
    canvas.Pixels[30][5] = clLime;
    canvas.SetHandle(nullptr);
    // The DC is the bitmap's own again: GDI reads what the canvas drew.
    EXPECT_EQ(GetPixel(dc, 5, 5), 0x0000FFu);
    EXPECT_EQ(GetPixel(dc, 9, 15), 0xFF0000u);
    EXPECT_EQ(GetPixel(dc, 10, 15), 0xFFFFFFu);  // a line leaves out its end point
    EXPECT_EQ(GetPixel(dc, 30, 5), 0x00FF00u);
    EXPECT_EQ(target.Canvas->Pixels[5][5], static_cast<TColor>(0x0000FF));
}

// The canvas selects only what the DC does not hold: what GDI calls on the handle changed between two of its calls
// is taken back at the next one, and a tool changed through the canvas is drawn with at once.
TEST(VclCanvas, ToolsChangedOnItsHandleAreTakenBackAtItsNextCall) {
    TBitmap target;
    target.SetSize(50, 20);
    HDC dc = target.CanvasDc();
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Brush->Color = clRed;
    canvas.Pen->Color = clBlue;
    canvas.Font->Color = clYellow;
    canvas.Rectangle(0, 0, 10, 10);
    HBRUSH green = CreateSolidBrush(0x00FF00);
    HPEN white = CreatePen(PS_SOLID, 1, 0xFFFFFF);
    HGDIOBJ canvasBrush = SelectObject(dc, green);
    SelectObject(dc, white);
    ::Rectangle(dc, 10, 0, 20, 10);  // GDI on the handle draws with what it selected
    SetTextColor(dc, 0x808080);
    SetBkMode(dc, TRANSPARENT);
    SetROP2(dc, R2_NOT);
    canvas.Rectangle(20, 0, 30, 10);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), canvasBrush);
    EXPECT_EQ(GetTextColor(dc), 0x00FFFFu);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    canvas.Brush->Color = clBlack;
    canvas.Rectangle(30, 0, 40, 10);
    canvas.Brush->Color = clRed;  // back to a colour it had: a new brush, selected again
    canvas.Rectangle(40, 0, 50, 10);
    canvas.SetHandle(nullptr);
    DeleteObject(green);
    DeleteObject(white);
    const struct {
        int x;
        COLORREF fill, frame;
    } cells[] = {{0, 0x0000FF, 0xFF0000},
                 {10, 0x00FF00, 0xFFFFFF},
                 {20, 0x0000FF, 0xFF0000},
                 {30, 0x000000, 0xFF0000},
                 {40, 0x0000FF, 0xFF0000}};
    for (const auto& c : cells) {
        EXPECT_EQ(GetPixel(dc, c.x + 5, 5), c.fill) << c.x;
        EXPECT_EQ(GetPixel(dc, c.x, 5), c.frame) << c.x;
    }
}

TEST(VclCanvas, BitmapsCopyAndDrawTransparently) {
    TBitmap source;
    source.SetSize(4, 4);
    source.Canvas->Brush->Color = clWhite;
    source.Canvas->FillRect(TRect(0, 0, 4, 4));
    source.Canvas->Pixels[1][1] = clBlue;
    TBitmap copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.Width(), 4);
    EXPECT_EQ(copy.Canvas->Pixels[1][1], clBlue);
    TBitmap target;
    target.SetSize(8, 8);
    target.Canvas->Brush->Color = clRed;
    target.Canvas->FillRect(TRect(0, 0, 8, 8));
    copy.Transparent = true;
    copy.TransparentColor = clWhite;
    target.Canvas->Draw(2, 2, &copy);
    EXPECT_EQ(target.Canvas->Pixels[3][3], clBlue);
    EXPECT_EQ(target.Canvas->Pixels[2][2], clRed);  // white stays unpainted
}

TEST(VclImageList, SplitsStripsAndTellsItsLinks) {
    TImageList list(nullptr);
    list.Width = 2;
    list.Height = 2;
    TBitmap strip;
    strip.SetSize(6, 2);
    for (int i = 0; i < 3; ++i) {
        strip.Canvas->Brush->Color = i == 0 ? clRed : (i == 1 ? clLime : clBlue);
        strip.Canvas->FillRect(TRect(i * 2, 0, i * 2 + 2, 2));
    }
    int changes = 0;
    TChangeLink link;
    link.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.RegisterChanges(&link);
    EXPECT_EQ(list.Add(&strip, nullptr), 0);
    EXPECT_EQ(list.Count, 3);
    EXPECT_EQ(changes, 1);
    TBitmap one;
    ASSERT_TRUE(list.GetBitmap(1, &one));
    EXPECT_EQ(one.Canvas->Pixels[0][0], clLime);
    EXPECT_FALSE(list.GetBitmap(3, &one));
    list.UnRegisterChanges(&link);
    list.Delete(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(link.Sender, nullptr);
}

TEST(VclToolBar, ButtonsLineUpAndCustomDrawDecides) {
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(0, 0, 300, 100);
    auto* bar = new TToolBar(form);
    bar->Parent = form;
    bar->ButtonWidth = 30;
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* b = new TToolButton(form);
        b->Parent = bar;
        buttons.push_back(b);
    }
    buttons[1]->Style = tbsSeparator;
    EXPECT_EQ(bar->ButtonCount, 3);
    EXPECT_EQ(buttons[0]->Left, 0);
    EXPECT_EQ(buttons[1]->Left, 30);
    EXPECT_EQ(buttons[2]->Left, 38);
    EXPECT_EQ(bar->Width, 300);  // aligned to the top of the form
    std::vector<TToolButton*> drawn;
    bar->OnCustomDrawButton = [&](TToolBar*, TToolButton* b, TCustomDrawState, bool& defaultDraw) {
        drawn.push_back(b);
        defaultDraw = false;
    };
    int clicks = 0;
    buttons[2]->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    bar->Repaint();
    ASSERT_TRUE(vxtest::PumpUntil([&] { return drawn.size() >= 2; }));
    EXPECT_EQ(drawn[0], buttons[0]);
    EXPECT_EQ(drawn[1], buttons[2]);
    vxtest::Click(bar->Handle, 45, 10);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return clicks == 1; }));
    delete form;
}

TEST(VclSpeedButton, GroupedButtonsStayDownOneAtATime) {
    auto* form = new TForm(nullptr);
    auto* a = new TSpeedButton(form);
    auto* b = new TSpeedButton(form);
    a->GroupIndex = 1;
    b->GroupIndex = 1;
    a->Parent = form;
    b->Parent = form;
    a->Down = true;
    b->Click();
    EXPECT_TRUE(b->Down);
    EXPECT_FALSE(a->Down);
    b->Click();  // AllowAllUp is off: the last one stays down
    EXPECT_TRUE(b->Down);
    delete form;
}

TEST(VclCanvas, BitmapsLoadFromBmpFilesThroughTheLayersPaths) {
    vxtest::RuntimeTree tree;
    // A 2 x 1 24-bit bitmap: rows bottom-up, padded to 4 bytes; pixels blue then red.
    const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                 40,  0,   0,  0, 2, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0,   0, 0, 0, 8, 0,   0, 0,
                                 0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 255, 0, 0, 0, 0, 255, 0, 0};
    tree.WriteFile("vexa/program/images/login/Img1.bmp", std::string(reinterpret_cast<const char*>(bmp), sizeof bmp));
    TBitmap picture;
    ASSERT_TRUE(picture.LoadFromFile(".\\images\\LOGIN\\img1.bmp"));
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 1);
    EXPECT_EQ(picture.Canvas->Pixels[0][0], clBlue);
    EXPECT_EQ(picture.Canvas->Pixels[1][0], clRed);
    TBitmap missing;
    EXPECT_FALSE(missing.LoadFromFile(".\\images\\login\\none.bmp"));
    EXPECT_TRUE(missing.Empty());
}

TEST(VclBitmap, FloodFillStopsAtTheBorderOrKeepsToTheSurface) {
    TBitmap bmp;
    bmp.SetSize(40, 30);
    TCanvas* c = bmp.Canvas;
    c->Brush->Color = clWhite;
    c->FillRect(TRect(0, 0, 40, 30));
    c->Pen->Color = clBlack;
    c->Brush->Style = bsClear;
    c->Rectangle(10, 10, 30, 20);
    c->Brush->Style = bsSolid;
    c->Brush->Color = clRed;
    c->FloodFill(15, 15, clBlack, fsBorder);
    EXPECT_EQ(c->Pixels[15][15], clRed);
    EXPECT_EQ(c->Pixels[28][18], clRed);
    EXPECT_EQ(c->Pixels[10][15], clBlack);  // the border stays
    EXPECT_EQ(c->Pixels[5][5], clWhite);
    c->Brush->Color = clBlue;
    c->FloodFill(2, 2, clWhite, fsSurface);
    EXPECT_EQ(c->Pixels[2][2], clBlue);
    EXPECT_EQ(c->Pixels[39][29], clBlue);
    EXPECT_EQ(c->Pixels[15][15], clRed);                                           // another colour is not the surface
    EXPECT_FALSE(ExtFloodFill(c->Handle, 10, 15, RGB(0, 0, 0), FLOODFILLBORDER));  // on the border itself
}

TEST(VclBitmap, SaveToFileWritesA24BitBmpThatLoadsBack) {
    vxtest::RuntimeTree tree;
    TBitmap bmp;
    bmp.SetSize(5, 3);
    TCanvas* c = bmp.Canvas;
    c->Brush->Color = clWhite;
    c->FillRect(TRect(0, 0, 5, 3));
    c->Pixels[0][0] = static_cast<TColor>(RGB(0x10, 0x20, 0x30));
    c->Pixels[4][2] = static_cast<TColor>(RGB(0xA0, 0xB0, 0xC0));
    std::string path = tree.Root() + "/grab.bmp";
    ASSERT_TRUE(bmp.SaveToFile(path.c_str()));
    std::string file = tree.ReadFile("grab.bmp");
    ASSERT_EQ(file.size(), 14u + 40u + 16u * 3u);  // rows of 15 bytes padded to 16
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(file[28]), 24);  // bits per pixel
    // Rows are stored bottom-up, blue first: the top-left pixel opens the last row.
    size_t topLeft = 14 + 40 + 16 * 2;
    EXPECT_EQ(static_cast<uint8_t>(file[topLeft]), 0x30);
    EXPECT_EQ(static_cast<uint8_t>(file[topLeft + 2]), 0x10);
    TBitmap back;
    ASSERT_TRUE(back.LoadFromFile(path.c_str()));
    EXPECT_EQ(back.Width(), 5);
    EXPECT_EQ(back.Canvas->Pixels[4][2], static_cast<TColor>(RGB(0xA0, 0xB0, 0xC0)));
    EXPECT_FALSE(bmp.SaveToFile((tree.Root() + "/missing/x.bmp").c_str()));
}
