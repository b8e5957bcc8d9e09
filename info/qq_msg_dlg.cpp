// The pop-up message window.
#include "info/qq_msg_dlg.h"

#include "controls/scoped_gdi.h"
#include "controls/xp_button.h"
#include "controls/xp_rich_edit.h"
#include "core/config_manager.h"
#include "vcl/extctrls.h"
#include "vcl/formbuilder.h"
#include "vcl/graphic.h"
#include "vcl/label.h"
#include "vcl/webbrowser.h"
#include "win32/win32.h"

namespace {

// Shows one server page at a time in an embedded browser, over a picture on which the check box is
// painted by hand. The constructor reads the records and the stored date, and ShowCurrent redraws
// everything that depends on the current index. Clicks are matched against fixed picture
// coordinates, so the picture must have exactly the expected size. Two bitmaps are kept: the one
// on screen, which is painted on, and an untouched copy from which the check box is restored.
// Closing hides the window and may store today's date.
constexpr COLORREF kPanel = RGB(231, 243, 248);
constexpr COLORREF kTick = RGB(33, 161, 33);
// Right and bottom are exclusive, as in any RECT: x 7 to 94 and y 261 to 273, the same pixels
// Image1Click accepts as a click on the check box.
constexpr RECT kCheckArea{7, 261, 95, 274};
constexpr RECT kCheckBox{8, 262, 19, 273};

struct Pixel {
    int x, y;
};
// The tick inside the check box.
constexpr Pixel kTickPixels[] = {{16, 264}, {15, 265}, {16, 265}, {10, 266}, {14, 266}, {15, 266}, {16, 266},
                                 {10, 267}, {11, 267}, {13, 267}, {14, 267}, {15, 267}, {10, 268}, {11, 268},
                                 {12, 268}, {13, 268}, {14, 268}, {11, 269}, {12, 269}, {13, 269}, {12, 270}};

}  // namespace

int TodayNumber() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // A later day always gives a larger number, so dates compare as plain integers: year 2031,
    // month 4, day 9 gives 20310000 + 400 + 9 = 20310409.
    return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

TQQMsgDlg::TQQMsgDlg(TForm* owner) : TForm(owner), main_(owner) {
    SetBorderStyle(bsNone);
    SetBorderIcons(0);
    SetFormStyle(fsStayOnTop);
    GetFont()->SetName("宋体");
    SetClientWidth(kQQMsgWidth);
    SetClientHeight(kQQMsgHeight);
    // clang-format off
    BuildComponents(this, {
        {Image1, "Image1", 0, 0, kQQMsgWidth, kQQMsgHeight},
        {XPRichEdit1, "XPRichEdit1", 1100, 31, 377, 226},
        {CppWebBrowser1, "CppWebBrowser1", 8, 31, 377, 226},
        {XPButton1, "XPButton1", 320, 259, 65, 20, "下一条"},
        {XPButton2, "XPButton2", 190, 259, 65, 20, "上一条"},
        {Label1, "Label1", 278, 264, -1, -1, ""},
    });
    // clang-format on
    Image1->SetAlign(alClient);
    TBitmap* art = Image1->GetPicture()->GetBitmap();
    // Without its artwork the window is still whole: a plain picture of its size.
    if (!art->LoadFromFile(kQQMsgArtwork) || art->GetWidth() != kQQMsgWidth || art->GetHeight() != kQQMsgHeight) {
        art->SetSize(kQQMsgWidth, kQQMsgHeight);
        FillSolid(art->CanvasDc(), RECT{0, 0, kQQMsgWidth, kQQMsgHeight}, kPanel);
    }
    // The copy must be taken before ShowCurrent runs below, because that paints over the check
    // box's place in the picture on screen.
    artwork_ = new TBitmap();
    artwork_->Assign(art);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    // A quick second press arrives as a double click, so both events share the handler and no
    // press on the check box is lost.
    Image1->OnDblClick = [this](TObject* s) { Image1Click(s); };
    XPButton1->OnClick = [this](TObject* s) { XPButton1Click(s); };
    XPButton2->OnClick = [this](TObject* s) { XPButton2Click(s); };
    XPRichEdit1->SetReadOnly(true);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    records.clear();
    kind = 0;
    blockedUntil = ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "Networkblocked", 0);
    // A stored date of today or later starts the window with the reminder already off; the default
    // 0 is before any day.
    remindOff = blockedUntil >= TodayNumber() ? 1 : 0;
    current = -1;
    records = ReadMessageRecords(".\\RTMSG.TMP");
    // With no records current stays -1, which ShowCurrent shows as "0/0" with both buttons
    // disabled.
    if (!records.empty()) current = 0;
    ShowCurrent();
    FormCreate(this);
}

TQQMsgDlg::~TQQMsgDlg() {
    delete artwork_;
}

void TQQMsgDlg::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // Shown in front every few minutes while the user works: it never takes the keyboard; its buttons still click.
    params.ExStyle |= WS_EX_NOACTIVATE;
}

// The constructor runs with kind 0, so the check box comes back only when the caller sets kind 3
// here.
void TQQMsgDlg::SetKind(int newKind) {
    kind = newKind;
    ShowCheckBox();
}

void TQQMsgDlg::ShowCheckBox() {
    // Paging paints the check box's place over; the slow-network notice shows it again, empty, so the user can find
    // it; the tick follows a click.
    if (kind != 3) return;
    HDC art = Image1->GetPicture()->GetBitmap()->CanvasDc();
    BitBlt(art, kCheckArea.left, kCheckArea.top, kCheckArea.right - kCheckArea.left, kCheckArea.bottom - kCheckArea.top,
           artwork_->CanvasDc(), kCheckArea.left, kCheckArea.top, SRCCOPY);
    Image1->Invalidate();
}

void TQQMsgDlg::FormCreate(TObject*) {
    if (!main_) return;
    // Places the window one pixel inside the owner's right edge and 16 above its bottom: an owner
    // at 0 that is 1280 wide gives x = 1280 - 393 - 1 = 886.
    const int x = main_->GetLeft() + main_->GetWidth() - GetWidth() - 1;
    const int y = main_->GetTop() + main_->GetHeight() - GetHeight() - 16;
    SetBounds(x, y, GetWidth(), GetHeight());
    // The notice must not take the keyboard from the user's work.
    SetWindowPos(GetHandle(), HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetVisible(true);
}

void TQQMsgDlg::ShowCurrent() {
    HDC art = Image1->GetPicture()->GetBitmap()->CanvasDc();
    FillSolid(art, kCheckArea, kPanel);
    FillSolid(art, RECT{312, 262, 383, 274}, kPanel);
    // Must follow the fills above, which would otherwise wipe out the restored check box.
    ShowCheckBox();
    Image1->Invalidate();
    // The client area is 393 wide, so 1100 keeps the rich edit out of sight and leaves the place
    // to the browser.
    XPRichEdit1->SetLeft(1100);
    CppWebBrowser1->SetLeft(6);
    const std::string base = MessageServerBase();
    const int count = int(records.size());
    // Without a server base, a valid index or a page address, no navigation is started and the
    // browser keeps what it had.
    if (!base.empty() && count > 0 && current >= 0 && current < count) {
        const std::string page = MessagePagePath(records[size_t(current)]);
        const std::string address = page.empty() ? std::string() : MessagePageAddress(base, page);
        if (!address.empty()) {
            // Each byte becomes one UTF-16 unit, which is exact only for an ASCII address.
            const std::u16string wide(address.begin(), address.end());
            CppWebBrowser1->Navigate2(reinterpret_cast<LPCWSTR>(wide.c_str()));
        }
    }
    // The click handlers change current without a range check; disabling the buttons at the ends
    // keeps it valid. With 3 records and current 2, 3 < 3 is false and the next button goes off.
    XPButton1->SetEnabled(current + 1 < count);
    XPButton2->SetEnabled(current > 0);
    char text[32];
    snprintf(text, sizeof text, "%d/%d", current + 1, count);
    Label1->SetText(text);
    // Measured after the text is set, since the label's width follows it. Between the buttons lie
    // 320 - 190 - 65 = 65 pixels; a label 25 wide leaves a gap of 40 and starts at 255 + 20 = 275.
    const int gap = XPButton1->GetLeft() - XPButton2->GetLeft() - XPButton2->GetWidth() - Label1->GetWidth();
    Label1->SetLeft(XPButton2->GetLeft() + XPButton2->GetWidth() + gap / 2);
}

void TQQMsgDlg::XPButton1Click(TObject*) {
    ++current;
    ShowCurrent();
}

void TQQMsgDlg::XPButton2Click(TObject*) {
    --current;
    ShowCurrent();
}

void TQQMsgDlg::DrawCheckBox() {
    HDC art = Image1->GetPicture()->GetBitmap()->CanvasDc();
    if (remindOff) {
        for (const Pixel& p : kTickPixels) SetPixel(art, p.x, p.y, kTick);
    } else {
        // All tick pixels lie inside this box, so filling it white removes the tick.
        FillSolid(art, kCheckBox, RGB(255, 255, 255));
    }
    Image1->Invalidate();
    Update();
}

void TQQMsgDlg::Image1Click(TObject*) {
    POINT p{};
    GetCursorPos(&p);
    ::ScreenToClient(GetHandle(), &p);
    // The close box works for every kind, so it is tested before the check box.
    if (p.x >= 369 && p.x <= 390 && p.y >= 0 && p.y <= 19) {
        Close();
        return;
    }
    if (kind == 3 && p.x >= 7 && p.x <= 94 && p.y >= 261 && p.y <= 273) {
        remindOff = remindOff ? 0 : 1;
        DrawCheckBox();
    }
}

void TQQMsgDlg::FormClose(TObject*, TCloseAction& action) {
    // Hiding keeps the object and its records alive after the close.
    action = caHide;
    const int today = TodayNumber();
    // A stored date that already reaches today is left as it is, so a later one is not shortened.
    if (kind == 3 && remindOff && blockedUntil < today)
        ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "Networkblocked", today);
}

void TQQMsgDlg::WndProc(TMessage& message) {
    if (message.Msg == WM_NCHITTEST) {
        // The message carries screen coordinates, which the macros read as signed values, so
        // monitors left of or above the primary one work too.
        POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        ::ScreenToClient(GetHandle(), &p);
        // The top strip left of the close box drags the window.
        message.Result = p.x > 366 || p.y > 21 ? HTCLIENT : HTCAPTION;
        return;
    }
    TForm::WndProc(message);
}
