// The user-information box and the about box: their texts from the user settings, the painted band of the first and
// the banner, version and links of the second.
#include "commands/about_boxes.h"

#include <cstdio>
#include <cstring>

#include "controls/antialiased.h"
#include "controls/gbk_cut.h"
#include "controls/scoped_gdi.h"
#include "vcl/button.h"
#include "core/config_manager.h"
#include "trading/trade_hooks.h"
#include "vcl/dialog_setup.h"
#include "vcl/extctrls.h"
#include "vcl/formbuilder.h"
#include "vcl/label.h"
#include "win32/fileapi.h"
#include "win32/profile.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Builds two fixed dialogs from component tables in their constructors, then fills them from
// settings and from values the caller supplies. The user-information box starts with offline
// placeholders; LoadUserInfo replaces them, using the connection state, user name and expiry
// already set on the object, and FormPaint draws the title from the hidden Label1. The about box
// paints a built-in banner during construction, which FormCreate may replace with a bitmap before
// it fills in the version. The same build number completes the update-log address opened by a
// click on that version.
constexpr int kServerTextLength = 63;
constexpr const char* kWebAddress = "http://127.0.0.1:8088/";
constexpr const char* kUpdateLogAddress = "http://127.0.0.1:8088/update/log.htm?build=";

std::string UserInfo(const char* key, const char* def) {
    return ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "UserInfo", key, def);
}

// The message box is owned by the dialog that was clicked, so that dialog takes no input until the
// failure is acknowledged.
void OpenOrSay(HWND owner, const std::string& address) {
    if (!OpenAddress(address)) MessageBoxA(owner, "无法启动浏览器。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

}  // namespace

// Splits the decimal digits: 20270105 gives 2027, then 105 / 100 = 1 and 105 % 100 = 5, padded to
// 01 and 05. Nothing is validated, so 0 reads "0000年00月00日".
std::string ExpiryDateText(uint32_t n) {
    char text[64];
    snprintf(text, sizeof text, "%04u年%02u月%02u日", n / 10000, n % 10000 / 100, n % 100);
    return text;
}

// For 10020003 the major is 1, the remainder 20003 gives minor 2 and build 3, so the text is
// "1.2.3". The parts are not zero-padded.
std::string VersionText(uint32_t n) {
    char text[48];
    snprintf(text, sizeof text, "%u.%u.%u", n / 10000000, n % 10000000 / 10000, n % 10000);
    return text;
}

TAboutBox::TAboutBox(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"AboutBox", "用户信息", 340, 232, "宋体", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        ComponentRow{Label1, "Label1", 18, 17, -1, -1, "衡舟金融分析系统"}.Hidden(),
        {Label6, "Label6", 24, 70, -1, -1, "登录至:"},
        {Label9, "Label9", 90, 70, -1, -1, "未登录"},
        {Label2, "Label2", 24, 94, -1, -1, "用户名:"},
        {Label7, "Label7", 90, 94, -1, -1, "－"},
        {Label4, "Label4", 24, 118, -1, -1, "到期日:"},
        {Label8, "Label8", 90, 118, -1, -1, "－"},
        {Label3, "Label3", 24, 150, -1, -1, "衡舟数据公司"},
        {Label5, "Label5", 24, 172, -1, -1, "电话: "},
        {OKButton, "OKButton", 249, 198, 75, 24, "确定"},
    });
    // clang-format on
    Position = poScreenCenter;
    // Label1 stays hidden and serves as a store: FormPaint takes the title's text, position, font
    // and colour from it, so changes here alter the painted title.
    Label1->Font->Name = "黑体";
    Label1->Font->Height = -20;
    Label1->Font->Style = fsBold;
    // Greyed while they hold placeholders; LoadUserInfo enables them once there is a connection.
    for (TLabel* label : {Label9, Label7, Label8}) label->Enabled = false;
    OKButton->Default = true;
    OKButton->Cancel = true;
    OKButton->ModalResult = mrOk;
    OnPaint = [this](TObject* s) { FormPaint(s); };
    DoCreate();
}

// The product name, company and telephone are loaded in every state, the account lines only when
// connected.
void TAboutBox::LoadUserInfo() {
    Label1->Caption = UserInfo("name", "衡舟金融分析系统").c_str();
    Label3->Caption = UserInfo("company", "衡舟数据公司").c_str();
    Label5->Caption = UserInfo("telephone", "电话: 400-820-0000").c_str();
    // Offline, the constructor's placeholder texts stay and remain greyed.
    if (ConnectionState == 0) return;
    for (TLabel* label : {Label7, Label8, Label9}) label->Enabled = true;
    // The length is bounded at 16, so a name filling all 16 bytes is taken whole without looking
    // for a terminator beyond them.
    Label7->Caption = AnsiString(UserName, int(strnlen(UserName, 16)));
    char server[512] = {};
    // The leading ".\" makes this the current directory's file; a bare file name would be looked
    // up in the Windows directory.
    GetPrivateProfileStringA("Server", "dsActual", "", server, sizeof server, ".\\server.ini");
    // An address longer than the box takes is cut, never inside a character.
    server[gbk::CutLength(server, strlen(server), kServerTextLength)] = '\0';
    Label9->Caption = server;
    Label8->Caption = ExpiryDateText(ExpiryDate).c_str();
}

// Paints back to front: the white band, the line across it, then the title, which would otherwise
// be covered.
void TAboutBox::FormPaint(TObject*) {
    HDC dc = Canvas->Handle;
    const RECT band = {0, 0, ClientWidth, 54};
    FillSolid(dc, band, RGB(255, 255, 255));
    {
        ScopedPen line(dc, PS_SOLID, 1, RGB(172, 168, 153));
        MoveToEx(dc, 0, 52, nullptr);
        // LineTo leaves out its end point, so ending at ClientWidth still colours the last column,
        // ClientWidth - 1.
        LineTo(dc, ClientWidth, 52);
    }
    const AnsiString name = Label1->Caption;
    if (name.IsEmpty()) return;
    TFont* font = Label1->Font;
    const TFontStyles style = font->Style;
    // Rebuilds the label's font as a GDI font, turning its style set into a weight (700 or 400)
    // and separate flags.
    ScopedFont face(dc, CreateFontA(font->Height, 0, 0, 0, (style & fsBold) ? 700 : 400, (style & fsItalic) != 0,
                                    (style & fsUnderline) != 0, (style & fsStrikeOut) != 0, BYTE(font->Charset), 0, 0,
                                    0, 32, AnsiString(font->Name).c_str()));
    // Without this the glyphs would be drawn on boxes of the DC's background colour.
    SetBkMode(dc, TRANSPARENT);
    // A VCL colour may be a system colour constant, which GDI does not understand, hence the
    // conversion.
    SetTextColor(dc, ColorToRGB(font->Color));
    TextOutAntialiased(dc, Label1->Left, Label1->Top, name.c_str(), name.Length());
}

Trighrbox::Trighrbox(TComponent* owner, uint32_t build) : TForm(owner), build_(build) {
    SetUpDialog(this, {"righrbox", "关于", 418, 267, "宋体", bsDialog, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {Image1, "Image1", 0, 0, 418, 80},
        {Label1, "Label1", 24, 92, -1, -1, "品牌: 衡舟"},
        {Label2, "Label2", 24, 110, -1, -1, "软件作品名称: 衡舟金融分析系统"},
        {Label3, "Label3", 24, 128, -1, -1, "软件著作权登记号: 2003SR0000"},
        {Label4, "Label4", 24, 146, -1, -1, "版本: "},
        ComponentRow{Label10, "Label10", 60, 146, -1, -1, ""}.Click([this](TObject* s) { Label10Click(s); }),
        {Label11, "Label11", 110, 146, -1, -1, "（交易）"},
        {Label5, "Label5", 24, 164, -1, -1, "衡舟数据公司"},
        {Label6, "Label6", 24, 182, -1, -1, "版权所有 (C) 衡舟数据公司"},
        {Bevel1, "Bevel1", 16, 204, 386, 2},
        {Label7, "Label7", 24, 214, -1, -1, "网址:"},
        ComponentRow{Label8, "Label8", 60, 214, -1, -1, kWebAddress}.Click([this](TObject* s) { Label8Click(s); }),
        {Button1, "Button1", 327, 236, 75, 24, "确定"},
    });
    // clang-format on
    Position = poScreenCenter;
    Image1->Align = alTop;
    Bevel1->Shape = bsTopLine;
    for (TLabel* link : {Label10, Label8}) {
        link->Cursor = crHandPoint;
        link->Font->Color = clBlue;
    }
    Button1->Default = true;
    Button1->Cancel = true;
    Button1->ModalResult = mrOk;
    // Must come before DoCreate: FormCreate may put about.bmp into the same bitmap, and drawing
    // the banner later would cover it.
    DrawBuiltInBanner();
    OnCreate = [this](TObject* s) { FormCreate(s); };
    DoCreate();
}

void Trighrbox::DrawBuiltInBanner() {
    TBitmap* banner = Image1->Picture->Bitmap;
    banner->SetSize(418, 80);
    HDC dc = banner->CanvasDc();
    // One line per row: the colour runs from RGB(16, 54, 120) at y = 0 to RGB(35, 93, 199) at y =
    // 79, so no component exceeds 255.
    for (int y = 0; y < 80; ++y) {
        // A vertical blend from the deep blue of the login form to a lighter one.
        ScopedPen pen(dc, PS_SOLID, 1, RGB(16 + y / 4, 54 + y / 2, 120 + y));
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, 418, y);
    }
    ScopedFont face(dc, CreateFontA(-32, 0, 0, 0, 700, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 32, "黑体"));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // The length counts bytes, not characters: two characters of two bytes each in GBK.
    TextOutA(dc, 24, 22, "衡舟", 4);
    Image1->Invalidate();
}

void Trighrbox::FormCreate(TObject*) {
    if (GetFileAttributesA(".\\about.bmp") != INVALID_FILE_ATTRIBUTES) {
        // A picture that does not load leaves the built-in banner.
        TBitmap picture;
        if (picture.LoadFromFile(".\\about.bmp")) Image1->Picture->Bitmap->Assign(&picture);
    }
    Label10->Caption = VersionText(build_).c_str();
    // Placed after the caption is set, because the version's width depends on its digits; the
    // label follows it with a gap of 2 pixels.
    Label11->Left = Label10->Left + Label10->Width + 2;
}

void Trighrbox::Label8Click(TObject*) {
    // Opens the caption itself, so the address shown and the address opened stay the same.
    OpenOrSay(Handle, AnsiString(Label8->Caption).c_str());
}

void Trighrbox::Label10Click(TObject*) {
    char base[512] = {};
    // The setting replaces only the part before the build number, so a configured address has to
    // end where the number belongs, as the default does with "build=".
    GetPrivateProfileStringA("UserInfo", "UpdateLog", kUpdateLogAddress, base, sizeof base, "..\\cfg\\UserSetting.ini");
    char address[600];
    // At most 511 characters of base and 10 digits of a 32-bit number fit into the 600 bytes.
    snprintf(address, sizeof address, "%s%u", base, build_);
    OpenOrSay(Handle, address);
}
