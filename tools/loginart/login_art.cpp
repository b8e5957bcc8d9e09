// The login form's own pictures, drawn at build time: the background and the faces of its buttons, check boxes
// and edits, in the order the form's image lists hold them.
#include "tools/loginart/login_art.h"

#include <utility>

#include "mainframe/login_pictures.h"
#include "vcl/canvas.h"

namespace {

constexpr TColor kDeep = TColor(0x8A6626);    // the frame's steel blue
constexpr TColor kBand = TColor(0xA8803A);    // lighter blue of the left panel
constexpr TColor kNight = TColor(0x5A3F16);   // the status band
constexpr TColor kLine = TColor(0xD2D2D2);    // edit border at rest
constexpr TColor kHot = TColor(0xE0A040);     // edit border under the pointer or while typing
constexpr TColor kButton = TColor(0xC07A1E);  // the login button
constexpr TColor kButtonHot = TColor(0xD89232);
constexpr TColor kButtonDown = TColor(0x9A5E12);
constexpr TColor kWhite = TColor(0xFFFFFF);
constexpr TColor kGreyText = TColor(0x888888);

std::unique_ptr<TBitmap> Blank(int width, int height, TColor colour) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    TCanvas* c = bitmap->GetCanvas();
    c->Brush->Color = colour;
    c->FillRect(TRect(0, 0, width, height));
    return bitmap;
}

void Text(TCanvas* c, int x, int y, const char* text, TColor colour, int height, bool bold = false) {
    c->Brush->Style = bsClear;
    c->Font->Name = "宋体";
    c->Font->Height = -height;
    c->Font->Color = colour;
    c->Font->Style = bold ? TFontStyles() << fsBold : TFontStyles();
    c->TextOut(x, y, text);
    c->Brush->Style = bsSolid;
}

void CentredText(TCanvas* c, int width, int height, const char* text, TColor colour, int size, bool bold = false) {
    c->Font->Name = "宋体";
    c->Font->Height = -size;
    c->Font->Style = bold ? TFontStyles() << fsBold : TFontStyles();
    const int w = c->TextWidth(text), h = c->TextHeight(text);
    Text(c, (width - w) / 2, (height - h) / 2, text, colour, size, bold);
}

void Frame(TCanvas* c, int width, int height, TColor colour) {
    c->Brush->Style = bsClear;
    c->Pen->Color = colour;
    c->Rectangle(0, 0, width, height);
    c->Brush->Style = bsSolid;
}

std::unique_ptr<TBitmap> DrawBackground() {
    auto bitmap = Blank(kLoginFormWidth, kLoginFormHeight, kWhite);
    TCanvas* c = bitmap->GetCanvas();
    // Left panel with the product's name, the caption strip and the status band at the bottom.
    c->Brush->Color = kBand;
    c->FillRect(TRect(0, 0, 440, 355));
    c->Brush->Color = kDeep;
    c->FillRect(TRect(0, 0, kLoginFormWidth, 20));
    c->FillRect(TRect(0, 355, kLoginFormWidth, kLoginFormHeight));
    c->Brush->Color = kNight;
    c->FillRect(TRect(0, 362, kLoginFormWidth, kLoginFormHeight));
    Text(c, 10, 4, "连接至服务器", kWhite, 12);
    Text(c, 60, 150, "衡舟", kWhite, 56, true);
    Text(c, 64, 226, "期货 · 期权 · 债券 · 证券 行情交易终端", kWhite, 14);
    // A thin rule under the login area's title.
    Text(c, 483, 66, "用户登录", kDeep, 16, true);
    c->Pen->Color = kLine;
    c->MoveTo(483, 92);
    c->LineTo(650, 92);
    return bitmap;
}

// A small caption-strip button: the strip's blue, lighter under the pointer, darker while down.
std::unique_ptr<TBitmap> Small(int width, const char* text, TColor fill, TColor colour) {
    auto bitmap = Blank(width, 19, fill);
    CentredText(bitmap->GetCanvas(), width, 19, text, colour, 12);
    return bitmap;
}

std::unique_ptr<TBitmap> LoginButton(TColor fill) {
    auto bitmap = Blank(166, 44, kWhite);
    TCanvas* c = bitmap->GetCanvas();
    c->Brush->Color = fill;
    c->Pen->Color = fill;
    c->RoundRect(0, 0, 166, 44, 8, 8);
    CentredText(c, 166, 44, "登    录", kWhite, 16, true);
    return bitmap;
}

std::unique_ptr<TBitmap> CheckFace(bool checked, bool hot) {
    auto bitmap = Blank(14, 14, kWhite);
    TCanvas* c = bitmap->GetCanvas();
    Frame(c, 14, 14, hot ? kHot : kDeep);
    if (checked) {
        c->Pen->Color = kDeep;
        for (int d = 0; d < 2; ++d) {
            c->MoveTo(3, 6 + d);
            c->LineTo(6, 9 + d);
            c->LineTo(11, 4 + d);
        }
    }
    return bitmap;
}

// An edit's face: white field with its border and an icon cell at the left (a head and shoulders for the
// name, a padlock for the password).
std::unique_ptr<TBitmap> EditFace(bool password, bool hot) {
    auto bitmap = Blank(167, 26, kWhite);
    TCanvas* c = bitmap->GetCanvas();
    Frame(c, 167, 26, hot ? kHot : kLine);
    const TColor icon = hot ? kHot : kGreyText;
    c->Brush->Color = icon;
    c->Pen->Color = icon;
    if (password) {
        c->Brush->Style = bsClear;
        c->RoundRect(8, 5, 16, 14, 6, 6);
        c->Brush->Style = bsSolid;
        c->FillRect(TRect(6, 11, 18, 21));
    } else {
        c->Ellipse(8, 4, 16, 12);
        c->RoundRect(5, 13, 19, 23, 6, 6);
    }
    c->Pen->Color = kLine;
    c->MoveTo(22, 5);
    c->LineTo(22, 21);
    return bitmap;
}

}  // namespace

std::vector<std::unique_ptr<TBitmap>> DrawLoginPictures() {
    std::vector<std::unique_ptr<TBitmap>> pictures;
    pictures.push_back(DrawBackground());
    pictures.push_back(LoginButton(kButton));
    pictures.push_back(LoginButton(kButtonHot));
    pictures.push_back(LoginButton(kButtonDown));
    for (const char* text : {"网络设置", "脱机浏览"}) {
        pictures.push_back(Small(65, text, kDeep, kWhite));
        pictures.push_back(Small(65, text, kHot, kWhite));
        pictures.push_back(Small(65, text, kNight, kWhite));
    }
    // Minimize, then quit: normal, under the pointer, down.
    for (const auto& [width, text] : {std::pair{31, "—"}, std::pair{43, "×"}})
        for (TColor fill : {kDeep, kHot, kNight}) pictures.push_back(Small(width, text, fill, kWhite));
    for (bool checked : {false, true})
        for (bool hot : {false, true}) pictures.push_back(CheckFace(checked, hot));
    for (bool password : {false, true})
        for (bool hot : {false, true}) pictures.push_back(EditFace(password, hot));
    return pictures;
}
