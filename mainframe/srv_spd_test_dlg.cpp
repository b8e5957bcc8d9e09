// The speed-test dialog: its component table and the wiring of its controls to the speed test.
#include "mainframe/srv_spd_test_dlg.h"

#include "core/window_messages.h"
#include "vcl/formbuilder.h"
#include "vcl/dialog_setup.h"

namespace {
constexpr TColor kNoteColour = clRed;
}

// The event handlers are assigned before DoCreate at the end, so that FormCreate can already run
// from it.
TSrvSpdTestDlg::TSrvSpdTestDlg(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"SrvSpdTestDlg", "服务器测速", 364, 262, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {ListBox1, "ListBox1", 12, 12, 340, 148},
        {Label1, "Label1", 12, 172, -1, -1, "测试需要"},
        {Label2, "Label2", 62, 172, -1, -1, "８"},
        {Label3, "Label3", 78, 172, -1, -1, "秒钟左右，系统会自动选择最优的行情服务器！"},
        {Label4, "Label4", 12, 190, -1, -1, "用户也可以通过登录界面中的“配置”按钮随时进行自动优选或"},
        {Label5, "Label5", 12, 208, -1, -1, "者手动选择。"},
        ComponentRow{XPButton2, "XPButton2", 12, 228, 80, 24, "开始测速"}.Click([this](TObject* s) {
            XPButton2Click(s);
        }),
        {XPButton1, "XPButton1", 272, 228, 80, 24, "确定"},
        {Timer1, "Timer1"},
    });
    // clang-format on
    for (TLabel* label : {Label1, Label2, Label3, Label4, Label5}) label->Font->Color = kNoteColour;
    Label2->Font->Style = fsBold;
    SetAnswerButtons(XPButton1, nullptr);
    // The timer stays off here; ShowTest switches it on and off after each step, as
    // test_.TimerOn() says.
    Timer1->Enabled = false;
    Timer1->Interval = 1000;
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    ListBox1->OnClick = [this](TObject*) { test_.Select(ListBox1->ItemIndex); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DoCreate();
}

void TSrvSpdTestDlg::FormCreate(TObject*) {
    // The test gets the window handle before anything starts, since WndProc takes the results as
    // WM_SPEED_RESULT messages.
    test_.SetWindow(Handle);
    test_.Load();
    ListBox1->Items->Clear();
    for (int i = 0; i < test_.Count(); ++i) ListBox1->Items->Add(test_.Line(i).c_str());
}

void TSrvSpdTestDlg::FormShow(TObject*) {
    // The row comes from SetServerIndex, or is -1 when none was set. The test then starts at once
    // through the same handler as the button.
    test_.Select(serverIndex_);
    ShowTest();
    XPButton2Click(this);
}

// Any way of closing other than mrOk passes false to the test. The selection is read only after
// Close, so serverIndex_ holds what Close left, and GetServerIndex hands that on.
void TSrvSpdTestDlg::FormClose(TObject*, TCloseAction&) {
    const bool ok = ModalResult == mrOk;
    test_.Close(ok);
    serverIndex_ = test_.Selection();
    ShowTest();
}

void TSrvSpdTestDlg::XPButton2Click(TObject*) {
    test_.PressStart();
    ShowTest();
}

void TSrvSpdTestDlg::Timer1Timer(TObject*) {
    test_.Tick();
    ShowTest();
}

void TSrvSpdTestDlg::WndProc(TMessage& message) {
    // The message is passed on to TForm afterwards like any other.
    if (message.Msg == WM_SPEED_RESULT) {
        test_.OnResult(static_cast<int>(static_cast<intptr_t>(message.WParam)), static_cast<int>(message.LParam));
        ShowTest();
    }
    TForm::WndProc(message);
}

// Copies the state of test_ to the controls; every handler that changes the test, except a list
// click, ends by calling it. Lines and selection are written only where they differ, which spares
// the list needless updates on each tick.
void TSrvSpdTestDlg::ShowTest() {
    for (int i = 0; i < test_.Count() && i < ListBox1->Items->Count; ++i) {
        AnsiString line = test_.Line(i).c_str();
        if (ListBox1->Items->Get(i) != line) ListBox1->Items->Put(i, line);
    }
    if (ListBox1->ItemIndex != test_.Selection()) ListBox1->ItemIndex = test_.Selection();
    XPButton1->Caption = test_.OkCaption().c_str();
    XPButton1->Enabled = test_.OkEnabled();
    XPButton2->Enabled = test_.StartEnabled();
    Timer1->Enabled = test_.TimerOn();
}
