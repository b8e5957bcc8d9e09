// The login form: its component table, its pictures and frame, and the wiring of its controls, timers and the
// login thread's messages to the login form's logic.
#include "mainframe/client_right.h"

#include <cstring>

#include "controls/scoped_gdi.h"
#include "core/config_manager.h"
#include "core/guarded_heap.h"
#include "core/window_messages.h"
#include "mainframe/quote_network_dlg.h"
#include "mainframe/srv_spd_test_dlg.h"
#include "vcl/application.h"
#include "vcl/canvas.h"
#include "vcl/formbuilder.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// A TColor holds blue, green, red from the high byte down: 0xD1FCFF is red FF, green FC, blue D1,
// a pale yellow, and 0xBF8208 is a blue.
constexpr TColor kFormFont = TColor(0x444444);
constexpr TColor kRuleColour = TColor(0xD2D2D2);
constexpr TColor kListColour = TColor(0xD1FCFF);
constexpr TColor kLinkColour = TColor(0xBF8208);
// The edits' text area, past their icon.
constexpr int kEditTextLeft = 25;
constexpr int kEditTextTop = 6;

// Both ranges include their ends and rely on the numeric order of the message constants. A login
// message added outside them would bypass the logic and go straight to TForm.
bool IsLoginMessage(UINT message) {
    return message == WM_LOGIN_FAILED || (message >= WM_LOGIN_PROGRESS_SYNC && message <= WM_LOGIN_PROGRESS_CONFIG) ||
           (message >= WM_LOGIN_PROGRESS_CONNECTED && message <= WM_LOGIN_PROGRESS_NEXT_SERVER) ||
           message == WM_DATACENTER_INIT;
}

// The numbers are positions in the list, which LoadLoginImages fills later in the same order.
void SetImages(TXPButton* button, TImageList* list, int normal, int hover, int down, int disabled) {
    button->Images = list;
    button->ImageNormal = normal;
    button->ImageHover = hover;
    button->ImageDown = down;
    button->ImageDisable = disabled;
}

// The disabled state shares the normal picture. The left and top offsets are read again by
// SetEditRects, which moves the text area.
void SetImages(TXPImgEdit* edit, int normal, int active) {
    edit->ImageNormal = normal;
    edit->ImageDisable = normal;
    edit->ImageHover = active;
    edit->ImageEditting = active;
    edit->ClientRectLeft = kEditTextLeft;
    edit->ClientRectTop = kEditTextTop;
}

// Pictures 0 and 1 show the unchecked box, 2 and 3 the checked one; the second of each pair serves
// for hover and pressed.
void SetImages(TXPCheckBox* box, TImageList* list) {
    box->Images = list;
    box->ImageNormal = 0;
    box->ImageDisable = 0;
    box->ImageHover = 1;
    box->ImageDown = 1;
    box->ImageChecked = 2;
    box->ImageCheckedDisable = 2;
    box->ImageCheckedHover = 3;
    box->ImageCheckedDown = 3;
}

}  // namespace

// The order matters: BuildControls creates the components the SetUp methods write to, and the
// events are assigned before DoCreate, which fires OnCreate.
TClientRight::TClientRight(TComponent* owner, bool relogin) : TForm(owner), logic_(relogin) {
    Name = "ClientRight";
    Caption = "连接至服务器";
    // Without a system border or caption, DrawFrame paints the edge and Image2MouseDown lets the
    // user drag the window.
    BorderStyle = bsNone;
    Position = poScreenCenter;
    ClientWidth = kLoginFormWidth;
    ClientHeight = kLoginFormHeight;
    Color = clWhite;
    Font->Name = "宋体";
    Font->Height = -12;
    Font->Color = kFormFont;
    BuildControls();
    SetUpEdits();
    SetUpButtons();
    SetUpTimers();
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DoCreate();
}

// The component table, the image lists' sizes and the face picture's clicks.
void TClientRight::BuildControls() {
    // clang-format off
    BuildComponents(this, {
        {Image2, "Image2", 0, 0, kLoginFormWidth, kLoginFormHeight},
        {Label6, "Label6", 185, 368, 500, 12},
        {Edit1, "Edit1", 483, 110, 167, 26},
        {Edit2, "Edit2", 483, 148, 167, 26},
        ComponentRow{CheckBox1, "CheckBox1", 490, 192, 14, 14}.Click([this](TObject* s) { CheckBox1Click(s); }),
        ComponentRow{Label1, "Label1", 518, 193, -1, -1, "记住登录名和密码"}.Click([this](TObject* s) {
            Label1Click(s);
        }),
        ComponentRow{CheckBox4, "CheckBox4", 490, 223, 14, 14}.Click([this](TObject* s) { CheckBox4Click(s); }),
        ComponentRow{Label2, "Label2", 518, 225, -1, -1, "更新证券市场代码"}.Click([this](TObject* s) {
            Label2Click(s);
        }),
        ComponentRow{ListBox1, "ListBox1", 130, 87, 219, 84}.Hidden().Click([this](TObject* s) { ListBox1Click(s); }),
        ComponentRow{XPButton1, "XPButton1", 483, 280, 166, 44}.Click([this](TObject* s) { Button1Click(s); }),
        ComponentRow{XPButton2, "XPButton2", 580, 0, 65, 19}.Click([this](TObject* s) { LabelOfflineClick(s); }),
        ComponentRow{XPButton3, "XPButton3", 514, 0, 65, 19}.Click([this](TObject* s) { XPButton3Click(s); }),
        ComponentRow{XPButton4, "XPButton4", 649, 0, 31, 19}.Click([this](TObject* s) { XPButton4Click(s); }),
        ComponentRow{XPButton5, "XPButton5", 681, 0, 43, 19}.Click([this](TObject* s) { LabelQuitClick(s); }),
        ComponentRow{Button1, "Button1", 483, 330, 75, 25, "联    机"}.Hidden().Click([this](TObject* s) {
            Button1Click(s);
        }),
        ComponentRow{Button2, "Button2", 563, 330, 75, 25, "退    出"}.Hidden(),
        ComponentRow{Button3, "Button3", 403, 330, 75, 25, "脱机浏览"}.Hidden(),
        ComponentRow{Button4, "Button4", 323, 330, 75, 25, "配    置"}.Hidden().Click([this](TObject* s) {
            Button4Click(s);
        }),
        ComponentRow{Button5, "Button5", 243, 330, 75, 25, "测    速"}.Hidden().Click([this](TObject* s) {
            Button5Click(s);
        }),
        ComponentRow{LabelTest, "LabelTest", 130, 175, -1, -1, "测速"}.Hidden().Click([this](TObject* s) {
            LabelTestClick(s);
        }),
        ComponentRow{LabelOption, "LabelOption", 170, 175, -1, -1, "换台"}.Hidden().Click([this](TObject* s) {
            LabelOptionClick(s);
        }),
        ComponentRow{LabelOffline, "LabelOffline", 580, 22, -1, -1, "脱机浏览"}.Hidden().Click([this](TObject* s) {
            LabelOfflineClick(s);
        }),
        ComponentRow{LabelQuit, "LabelQuit", 681, 22, -1, -1, "退    出"}.Hidden().Click([this](TObject* s) {
            LabelQuitClick(s);
        }),
        ComponentRow{Panel2, "Panel2", 37, 352, 656, 3}.Hidden(),
        {Image1, "Image1", 0, 0, 656, 3, nullptr, "Panel2"},
        {Timer1, "Timer1"},
        {Timer2, "Timer2"},
        {Timer3, "Timer3"},
        {ImageList1, "ImageList1"},
        {ImageList2, "ImageList2"},
        {ImageList3, "ImageList3"},
        {ImageList4, "ImageList4"},
        {ImageList5, "ImageList5"},
        {ImageList6, "ImageList6"},
    });
    // clang-format on
    TImageList* lists[6] = {ImageList1, ImageList2, ImageList3, ImageList4, ImageList5, ImageList6};
    // Entry n of kLoginImageLists belongs to lists[n]. The size is set before any picture is
    // added, because in the VCL changing it empties the list.
    for (int n = 0; n < 6; ++n) {
        lists[n]->Width = kLoginImageLists[n].width;
        lists[n]->Height = kLoginImageLists[n].height;
    }

    // A click on the face picture only stores the present state of CheckBox4 again; it toggles
    // nothing.
    Image2->OnClick = [this](TObject* s) { CheckBox4Click(s); };
    Image2->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image2MouseDown(s, b, sh, x, y);
    };
    Label6->Transparent = true;
    Label6->Font->Color = clWhite;
    for (TLabel* label : {Label1, Label2}) label->Transparent = true;
}

// The name and password edits, the check boxes and the server list.
void TClientRight::SetUpEdits() {
    Edit1->MaxLength = 15;
    Edit1->Font->Name = "Courier";
    Edit1->Font->Style = fsBold;
    Edit1->Images = ImageList6;
    SetImages(Edit1, 0, 1);
    // 11 is also the longest new password the password change accepts.
    Edit2->MaxLength = 11;
    Edit2->PasswordChar = '*';
    Edit2->Images = ImageList6;
    SetImages(Edit2, 2, 3);
    for (TXPImgEdit* edit : {Edit1, Edit2}) {
        // One line each: Enter moves on or logs in, it never breaks the line. The face picture is the border.
        edit->WantReturns = false;
        edit->BorderStyle = bsNone;
        // Both edits share one handler, which tells them apart by its Sender.
        edit->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { Edit1KeyDown(s, key, shift); };
    }
    SetImages(CheckBox1, ImageList5);
    SetImages(CheckBox4, ImageList5);

    ListBox1->Style = lbOwnerDrawFixed;
    ListBox1->ItemHeight = 16;
    ListBox1->Color = kListColour;
    ListBox1->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState st) {
        ListBox1DrawItem(c, i, r, st);
    };
    ListBox1->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { ListBox1KeyDown(s, key, shift); };
}

// The picture buttons, the hidden plain buttons and the links.
void TClientRight::SetUpButtons() {
    SetImages(XPButton1, ImageList1, 0, 1, 2, 0);
    // XPButton2 and XPButton3 share ImageList2: pictures 0 to 2 belong to XPButton3 and 3 to 5 to
    // XPButton2, whose disabled state reuses its hover picture 4.
    SetImages(XPButton2, ImageList2, 3, 4, 5, 4);
    SetImages(XPButton3, ImageList2, 0, 1, 2, 0);
    SetImages(XPButton4, ImageList3, 0, 1, 2, 0);
    SetImages(XPButton5, ImageList4, 0, 1, 2, 0);

    // The hidden buttons still matter: the key handlers test Button1->Enabled, and the quit,
    // network and speed test handlers test that of Button2, Button4 and Button5.
    Button1->Default = true;
    Button2->Cancel = true;
    Button2->ModalResult = 2;
    Button3->ModalResult = 3;
    for (TLabel* link : {LabelTest, LabelOption, LabelOffline, LabelQuit}) {
        link->Cursor = crHandPoint;
        link->Font->Color = kLinkColour;
    }
    Panel2->Color = kRuleColour;
}

void TClientRight::SetUpTimers() {
    // Timer1 is the login time-out. WndProc sets its interval each time before starting it, so the
    // 5000 is only a starting value. Timer2 fires once after the form is shown, and Timer3 moves
    // the status dots four times a second.
    Timer1->Enabled = false;
    Timer1->Interval = 5000;
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    Timer2->Enabled = false;
    Timer2->OnTimer = [this](TObject* s) { Timer2Timer(s); };
    Timer3->Enabled = false;
    Timer3->Interval = 250;
    Timer3->OnTimer = [this](TObject* s) { Timer3Timer(s); };
}

TClientRight::~TClientRight() {
    // A form deleted without closing still lets go of its login thread within the limits.
    logic_.Close();
    // Has to follow Close, because the thread can still post a failure while it is being stopped.
    DropPendingFailures();
}

void TClientRight::DropPendingFailures() {
    // In the VCL, reading Handle creates a missing window, so this is tested first; without a
    // window there is no queue to empty.
    if (!HandleAllocated()) return;
    // A failure the stopped thread posted as it ended carries a text block nobody would free.
    MSG pending;
    // The filter takes failure messages only, and PM_REMOVE takes each one off the queue, so every
    // block is freed once and a later call finds nothing. A zero wParam carries no block.
    while (PeekMessageA(&pending, Handle, WM_LOGIN_FAILED, WM_LOGIN_FAILED, PM_REMOVE))
        if (pending.wParam) GuardedFree(reinterpret_cast<void*>(pending.wParam));
}

void TClientRight::FormCreate(TObject*) {
    LoadLoginImages();
    // The logic gets the window before it loads or starts anything, since the login thread reports
    // by messages to this window.
    logic_.SetWindow(Handle);
    logic_.Load();
    if (logic_.LibraryLoaded()) {
        // The library's password is never stored: only the name can be kept.
        CheckBox1->Caption = "保存用户名";
        Label1->Caption = "保存用户名";
    }
    // Set here because ShowState never writes the check of CheckBox4, only whether it is enabled.
    CheckBox4->Checked = LoginFormLogic::DownEach();
    ShowState();
}

void TClientRight::LoadLoginImages() {
    pictures_.LoadReplacements();
    Image2->Picture->Bitmap->Assign(pictures_.Background());
    TImageList* lists[6] = {ImageList1, ImageList2, ImageList3, ImageList4, ImageList5, ImageList6};
    for (int n = 0; n < 6; ++n) {
        lists[n]->Clear();
        // Entry counts the lists from 1, so ImageList1, n = 0 here, takes Entry(1, 0), Entry(1, 1)
        // and so on. The pictures must go in by rising k, as the controls refer to them by
        // position.
        for (int k = 0; k < kLoginImageLists[n].count; ++k) lists[n]->Add(pictures_.Entry(n + 1, k), nullptr);
    }
}

void TClientRight::FormShow(TObject*) {
    // The server list and its two links stay hidden unless this setting is other than 0.
    const bool debugList = ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Debug", "ShowServerList", 0) != 0;
    ListBox1->Visible = debugList;
    LabelTest->Visible = debugList;
    LabelOption->Visible = debugList;
    // A 1 ms timer lets a due speed test open from the message loop instead of from inside the
    // show event.
    Timer2->Interval = 1;
    Timer2->Enabled = true;
    SetEditRects();
    if (logic_.InputsEnabled() && Edit1->CanFocus()) {
        Edit1->SetFocus();
        Edit1->SelectAll();
    }
}

void TClientRight::FormClose(TObject*, TCloseAction&) {
    // Both timers stop before the logic closes, so neither tick can call into it afterwards.
    Timer1->Enabled = false;
    Timer3->Enabled = false;
    logic_.Close();
    DropPendingFailures();
}

// The way from the controls to the logic, opposite to ShowState. The logic does not see typed text
// until this runs, so it must come before Login.
void TClientRight::TakeInputs() {
    logic_.UserText = AnsiString(Edit1->Text).c_str();
    logic_.PasswordText = AnsiString(Edit2->Text).c_str();
    logic_.SavePass = CheckBox1->Checked;
}

void TClientRight::SetEditRects() {
    for (TXPImgEdit* edit : {Edit1, Edit2}) {
        RECT r{};
        ::GetClientRect(edit->Handle, &r);
        // OffsetRect moves the rectangle and keeps its size: a client area of 167 by 26 becomes
        // left 27, top 6, right 194, bottom 32, which starts the text past the icon.
        OffsetRect(&r, edit->ClientRectLeft + 2, edit->ClientRectTop);
        SendMessageA(edit->Handle, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
    }
}

// Brings the controls in line with the logic after an event or a login message. It writes mostly
// what differs from what is shown, so frequent progress messages neither flicker nor disturb the
// user's typing.
void TClientRight::ShowState() {
    // Only a changed row count rebuilds the list. With 5 rows of which one has a new text, a
    // single Put runs and the rest stays untouched.
    if (ListBox1->Items->Count != logic_.RowCount()) {
        ListBox1->Items->Clear();
        for (int i = 0; i < logic_.RowCount(); ++i) ListBox1->Items->Add(logic_.RowLine(i).c_str());
    } else {
        for (int i = 0; i < logic_.RowCount(); ++i)
            if (ListBox1->Items->Get(i) != AnsiString(logic_.RowLine(i).c_str()))
                ListBox1->Items->Put(i, logic_.RowLine(i).c_str());
    }
    // Comes after the rows are filled, because clearing a list box also drops its selection.
    if (ListBox1->ItemIndex != logic_.Selected()) ListBox1->ItemIndex = logic_.Selected();

    // The edits are refilled only when EditsFilled has moved on; doing it on every call would
    // overwrite what the user is typing.
    if (shownEdits_ != logic_.EditsFilled) {
        shownEdits_ = logic_.EditsFilled;
        CheckBox1->Checked = logic_.SavePass;
        Edit1->Text = logic_.UserText.c_str();
        Edit2->Text = logic_.PasswordText.c_str();
        SetEditRects();
        Edit1->SelectAll();
    }
    if (shownInputs_ != logic_.InputChanges) {
        shownInputs_ = logic_.InputChanges;
        const bool enabled = logic_.InputsEnabled();
        // Button2 and XPButton5 are not in this list, so the user can still quit while the inputs
        // are locked.
        for (TControl* c : std::initializer_list<TControl*>{Button1, Button3, Button4, XPButton1, XPButton2, XPButton3,
                                                            XPButton4, CheckBox1, CheckBox4})
            c->Enabled = enabled;
        // Read-only instead of disabled, so that Edit1 can still take the focus below.
        Edit1->ReadOnly = !enabled;
        Edit2->ReadOnly = !enabled;
        // FormCreate gets here before the form is visible, when the focus cannot be set; FormShow
        // does it then.
        if (Visible && Edit1->CanFocus()) {
            Edit1->SetFocus();
            Edit1->SelectAll();
        }
    }
    if (Timer3->Enabled != logic_.DotsRunning()) Timer3->Enabled = logic_.DotsRunning();
    // A time-out of 0 cancels the running timer. Starting it is left to WndProc.
    if (logic_.TimeoutMs() == 0) Timer1->Enabled = false;

    const std::string status = logic_.StatusShown();
    if (status != shownStatus_) {
        shownStatus_ = status;
        Label6->Caption = status.c_str();
        // Paints at once, without waiting for the next WM_PAINT.
        Label6->Repaint();
    }
    // A result other than 0 ends ShowModal. 0 is not copied, so it cannot wipe out an answer a
    // button has just set.
    if (logic_.ModalResult() != 0) ModalResult = logic_.ModalResult();
}

void TClientRight::WndProc(TMessage& message) {
    // The frame is the whole non-client painting, so the message is not passed on.
    if (message.Msg == WM_NCPAINT) {
        DrawFrame();
        message.Result = 0;
        return;
    }
    if (IsLoginMessage(message.Msg)) {
        // The logic runs first, as the time-out tested next is read from it after it has seen the
        // message.
        const bool handled = logic_.OnMessage(message.Msg, message.WParam, message.LParam);
        if (message.Msg == WM_LOGIN_PROGRESS_ARM_TIMEOUT && logic_.TimeoutMs() > 0) {
            // Each connection attempt gets the whole time-out.
            Timer1->Enabled = false;
            Timer1->Interval = logic_.TimeoutMs();
            Timer1->Enabled = true;
        }
        // The controls follow the logic even for a message it did not handle, which then goes on
        // to TForm.
        ShowState();
        if (handled) {
            message.Result = 0;
            return;
        }
    }
    TForm::WndProc(message);
    // This window has no frame of its own, so its client painting covers the edge the frame is drawn on.
    if (message.Msg == WM_PAINT) DrawFrame();
}

void TClientRight::DrawFrame() {
    if (!HandleAllocated()) return;
    HDC dc = GetWindowDC(Handle);
    if (!dc) return;
    RECT r{};
    GetWindowRect(Handle, &r);
    // The window DC starts at the window's own corner, while GetWindowRect gives screen
    // coordinates: left 300 and right 1000 become 0 and 700.
    OffsetRect(&r, -r.left, -r.top);
    FrameSolid(dc, r, kLoginFrameColour);
    ReleaseDC(Handle, dc);
}

// Login is told whether a control started it. The handlers here pass their control, so false takes
// a call with a null Sender.
void TClientRight::Button1Click(TObject* Sender) {
    TakeInputs();
    logic_.Login(Sender != nullptr);
    ShowState();
}

// Enter in the name moves on to the password, and Enter in the password logs in unless the inputs
// are locked. Setting Key to 0 marks the key as used up.
void TClientRight::Edit1KeyDown(TObject* Sender, WORD& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    if (Sender == Edit1) {
        Edit2->SetFocus();
        Edit2->SelectAll();
        Key = 0;
    } else if (Sender == Edit2 && Button1->Enabled) {
        Key = 0;
        Button1Click(Edit2);
    }
}

void TClientRight::ListBox1KeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key != VK_RETURN || !Button1->Enabled) return;
    Key = 0;
    Button1Click(ListBox1);
}

// Passed on at once, because ShowState sets the list back to the logic's selection whenever the
// two differ.
void TClientRight::ListBox1Click(TObject*) {
    logic_.SetSelected(ListBox1->ItemIndex);
}

void TClientRight::ListBox1DrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas* canvas = ListBox1->Canvas;
    const bool selected = (State & odSelected) != 0;
    canvas->Brush->Color = selected ? clHighlight : kListColour;
    canvas->FillRect(Rect);
    canvas->Font->Color = selected ? clHighlightText : kFormFont;
    // A clear brush leaves the background just filled visible behind the text. It is set back to
    // solid below for the next row's fill.
    canvas->Brush->Style = bsClear;
    // Windows asks for item -1 when an empty list has the focus, and there is no text to draw
    // then.
    if (Index >= 0 && Index < ListBox1->Items->Count)
        canvas->TextOut(Rect.left + 2, Rect.top + 2, ListBox1->Items->Get(Index));
    canvas->Brush->Style = bsSolid;
}

void TClientRight::Button5Click(TObject*) {
    auto* dialog = new TSrvSpdTestDlg(this);
    dialog->SetServerIndex(logic_.Selected());
    const int result = LoginFormLogic::RunInnerDialog([&] { return dialog->ShowModal(); });
    // The logic hears of a cancelled test too, unlike in Button4Click, where only OK counts. The
    // index is read before the dialog is deleted.
    logic_.SpeedTestClosed(result == mrOk, dialog->GetServerIndex());
    delete dialog;
    ShowState();
}

void TClientRight::LabelTestClick(TObject* Sender) {
    if (Button5->Enabled) Button5Click(Sender);
}

void TClientRight::Button4Click(TObject*) {
    auto* dialog = new TQuoteNetworkDlg(this);
    dialog->SetServerIndex(logic_.Selected());
    const int result = LoginFormLogic::RunInnerDialog([&] { return dialog->ShowModal(); });
    // OK reloads the rows and passes on the server chosen in the dialog; after a cancel the rows
    // stay as they are.
    if (result == mrOk) logic_.ReloadRows(dialog->GetServerIndex());
    delete dialog;
    ShowState();
}

void TClientRight::XPButton3Click(TObject* Sender) {
    if (Button4->Enabled) Button4Click(Sender);
}

void TClientRight::XPButton4Click(TObject*) {
    // When logging in again the button does nothing.
    if (logic_.Relogin()) return;
    ShowWindow(Application->Handle, SW_MINIMIZE);
    // The application's window has no place on this desktop, so the form that stands for it goes down itself.
    ShowWindow(Handle, SW_MINIMIZE);
}

void TClientRight::LabelOptionClick(TObject*) {
    logic_.ChangeServerLink();
    ShowState();
}

void TClientRight::LabelOfflineClick(TObject*) {
    logic_.OfflineClick();
    ShowState();
}

void TClientRight::LabelQuitClick(TObject*) {
    if (!Button2->Enabled) return;
    logic_.QuitClick();
    ShowState();
}

void TClientRight::CheckBox1Click(TObject*) {
    logic_.SavePass = CheckBox1->Checked;
}

void TClientRight::Label1Click(TObject* Sender) {
    // The label acts as part of the box. CheckBox1Click copies the state and does not toggle it,
    // so running it more than once gives the same result.
    CheckBox1->Checked = !CheckBox1->Checked;
    CheckBox1Click(Sender);
}

void TClientRight::CheckBox4Click(TObject*) {
    LoginFormLogic::SetDownEach(CheckBox4->Checked);
}

void TClientRight::Label2Click(TObject* Sender) {
    CheckBox4->Checked = !CheckBox4->Checked;
    CheckBox4Click(Sender);
}

void TClientRight::Image2MouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button != mbLeft) return;
    // The capture from the mouse press is released first, so that the system's move loop can take
    // the mouse. SC_MOVE is 0xF010, and the low bits say that the move starts from the mouse, so
    // the picture drags the window like a caption.
    ReleaseCapture();
    SendMessageA(Handle, WM_SYSCOMMAND, 0xF012, 0);
}

void TClientRight::Timer1Timer(TObject*) {
    // One shot per attempt: the timer stays off until WndProc arms it for the next connection.
    Timer1->Enabled = false;
    logic_.LoginTimedOut();
    ShowState();
}

void TClientRight::Timer2Timer(TObject*) {
    Timer2->Interval = 65535;
    // Turned off before the speed test opens, since its modal loop would go on delivering ticks
    // and could open a second one.
    Timer2->Enabled = false;
    if (logic_.AutoSpeedTestDue()) Button5Click(this);
}

void TClientRight::Timer3Timer(TObject*) {
    const std::string line = logic_.DotsTick();
    // Records the line as shown, so ShowState compares the next status with what is really on
    // screen.
    shownStatus_ = line;
    Label6->Caption = line.c_str();
    Label6->Repaint();
}

int ShowClientRight(HWND owner, bool relogin) {
    // If the handle belongs to no form of this program, the cast gives null and the login form
    // simply has no owner.
    auto* ownerForm = dynamic_cast<TCustomForm*>(TWinControl::FindControl(owner));
    auto* form = new TClientRight(ownerForm, relogin);
    const int result = form->ShowModal();
    delete form;
    return result;
}
