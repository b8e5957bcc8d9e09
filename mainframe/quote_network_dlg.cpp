// The network dialog: its component table and the wiring of its controls to the server list and proxy settings.
#include "mainframe/quote_network_dlg.h"

#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/add_srv.h"
#include "vcl/formbuilder.h"
#include "win32/winuser.h"
#include "vcl/dialog_setup.h"

// Connects the dialog's controls to one QuoteNetwork, which holds the server list, the timing and
// the proxy settings. A click handler passes the change to it and then repaints from it through
// ShowServers or ShowProxy, so the controls are not the record of the state. The proxy edits are
// the exception: their texts are taken when OK is pressed. Timing results come in as a window
// message through WndProc, and Timer1 ends a timing that runs too long. FormShow and FormClose
// carry the selected row in from serverIndex_ and back out to it.
TQuoteNetworkDlg::TQuoteNetworkDlg(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"QuoteNetworkDlg", "网络设置", 537, 223, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {GroupBox2, "GroupBox2", 8, 6, 258, 180, " 行情服务器 "},
        {ListBox1, "ListBox1", 10, 18, 238, 124, nullptr, "GroupBox2"},
        {Button5, "Button5", 10, 150, 52, 22, "添加", "GroupBox2"},
        {XPButton1, "XPButton1", 72, 150, 52, 22, "修改", "GroupBox2"},
        {Button7, "Button7", 134, 150, 52, 22, "删除", "GroupBox2"},
        {XPButton4, "XPButton4", 196, 150, 52, 22, "测速", "GroupBox2"},
        {GroupBox1, "GroupBox1", 274, 6, 255, 180, " 代理服务器 "},
        {CheckBox3, "CheckBox3", 10, 18, 112, 17, "使用代理服务器", "GroupBox1"},
        ComponentRow{XPCheckBox1, "XPCheckBox1", 136, 18, 110, 17, "使用绿色通道", "GroupBox1"}.Hidden(),
        {XPRadioButton2, "XPRadioButton2", 10, 42, 60, 17, "HTTP", "GroupBox1"},
        {XPRadioButton3, "XPRadioButton3", 80, 42, 74, 17, "SOCKS 5", "GroupBox1"},
        {XPRadioButton4, "XPRadioButton4", 164, 42, 74, 17, "SOCKS 4", "GroupBox1"},
        {Label1, "Label1", 10, 72, -1, -1, "地址:", "GroupBox1"},
        {Edit_proxy_add, "Edit_proxy_add", 44, 68, 118, 20, nullptr, "GroupBox1"},
        {Label2, "Label2", 170, 72, -1, -1, "端口:", "GroupBox1"},
        {Edit_proxy_port, "Edit_proxy_port", 204, 68, 42, 20, nullptr, "GroupBox1"},
        {CheckBox2, "CheckBox2", 10, 98, 136, 17, "代理需要身份验证", "GroupBox1"},
        {Label3, "Label3", 10, 126, -1, -1, "用户名:", "GroupBox1"},
        {Edit_Proxy_user, "Edit_Proxy_user", 56, 122, 190, 20, nullptr, "GroupBox1"},
        {Label4, "Label4", 10, 152, -1, -1, "密码:", "GroupBox1"},
        {Edit_Proxy_Pass, "Edit_Proxy_Pass", 56, 148, 190, 20, nullptr, "GroupBox1"},
        {XPButton2, "XPButton2", 370, 192, 75, 24, "确定"},
        {XPButton3, "XPButton3", 454, 192, 75, 24, "取消"},
        {Timer1, "Timer1"},
    });
    // clang-format on
    ListBox1->ItemHeight = 12;
    Button5->OnClick = [this](TObject* s) { N2Click(s); };
    XPButton1->OnClick = [this](TObject* s) { XPButton1Click(s); };
    Button7->OnClick = [this](TObject* s) { N3Click(s); };
    XPButton4->OnClick = [this](TObject* s) { XPButton4Click(s); };
    CheckBox3->OnClick = [this](TObject* s) { CheckBox3Click(s); };
    XPRadioButton2->OnClick = [this](TObject* s) { XPRadioButton4Click(s); };
    XPRadioButton3->OnClick = [this](TObject* s) { XPRadioButton4Click(s); };
    XPRadioButton4->OnClick = [this](TObject* s) { XPRadioButton4Click(s); };
    CheckBox2->OnClick = [this](TObject* s) { CheckBox2Click(s); };
    XPButton2->OnClick = [this](TObject* s) { XPButton2Click(s); };
    Edit_proxy_add->MaxLength = kProxyAddressLimit;
    Edit_proxy_port->MaxLength = kPortTextLimit;
    // A starting text: FormCreate replaces it with the port held by network_.
    Edit_proxy_port->Text = "1080";
    Edit_Proxy_user->MaxLength = kProxyCredentialLimit;
    Edit_Proxy_Pass->MaxLength = kProxyCredentialLimit;
    Edit_Proxy_Pass->PasswordChar = '*';
    SetAnswerButtons(XPButton2, XPButton3);
    // Stays off until ShowServers finds a timing running.
    Timer1->Enabled = false;
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    ListBox1->OnClick = [this](TObject*) { network_.Select(ListBox1->ItemIndex); };
    // Unlike the other proxy choices this one enables or disables nothing, so no ShowProxy
    // follows.
    XPCheckBox1->OnClick = [this](TObject*) {
        if (!showing_) network_.Proxy().relay = XPCheckBox1->Checked;
    };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // Last, because it raises OnCreate, and FormCreate needs the components and handlers set
    // above.
    DoCreate();
}

void TQuoteNetworkDlg::FormCreate(TObject*) {
    // WM_SPEED_RESULT arrives at this window, so the handle is passed on before a timing can be
    // started.
    network_.SetWindow(Handle);
    network_.Load();
    // A VCL timer with interval 0 does not fire, and a negative number turned unsigned would
    // become a very long wait; both become 1 ms.
    Timer1->Interval = unsigned(network_.TimeoutMs() > 0 ? network_.TimeoutMs() : 1);
    XPCheckBox1->Visible = network_.RelayVisible();
    showing_ = true;
    // The four edits are filled here and not in ShowProxy, so text being typed survives a click on
    // one of the proxy choices.
    Edit_proxy_add->Text = network_.Proxy().address.c_str();
    Edit_proxy_port->Text = network_.Proxy().port.c_str();
    Edit_Proxy_user->Text = network_.Proxy().user.c_str();
    Edit_Proxy_Pass->Text = network_.Proxy().password.c_str();
    showing_ = false;
    ShowServers();
    ShowProxy();
}

void TQuoteNetworkDlg::FormShow(TObject*) {
    // Select checks the row against the loaded count, so this has to come after Load; a row
    // outside the list becomes -1, no selection.
    network_.Select(serverIndex_);
    ShowServers();
}

void TQuoteNetworkDlg::FormClose(TObject*, TCloseAction&) {
    // Any answer but OK, the window's close button included, counts as cancel.
    network_.Close(ModalResult == mrOk);
    // Taken on cancel too, so GetServerIndex gives the last selected row whatever the answer was.
    serverIndex_ = network_.Selection();
    ShowServers();
}

// A null row opens the form blank for a new server. The entry is written on OK alone; otherwise
// the caller's stays as it was.
int TQuoteNetworkDlg::RunServerForm(const SpeedServerRow* row, ServerEntry& entry) {
    auto* form = new TForm_AddSrv(this);
    if (row) form->FillFrom(*row);
    // The login form may have set the flag for this dialog: it finds it as it was.
    int result;
    {
        DialogHold hold(DialogHold::ModalOnly);
        result = form->ShowModal();
    }
    // The entry is copied out before the form that holds it is deleted.
    if (result == mrOk) entry = form->Entry();
    delete form;
    return result;
}

void TQuoteNetworkDlg::N2Click(TObject*) {
    // Checked before the form opens, so nobody fills in a server that a full list could not take.
    if (!network_.CanAdd()) return;
    ServerEntry entry;
    if (RunServerForm(nullptr, entry) != mrOk) return;
    network_.Add(entry);
    ShowServers();
}

void TQuoteNetworkDlg::XPButton1Click(TObject*) {
    const int row = network_.Selection();
    if (row < 0) return;
    ServerEntry entry;
    if (RunServerForm(&network_.Row(row), entry) != mrOk) return;
    // Modify is given no row. The modal form blocks clicks in this list, so the selection is still
    // the row whose fields were shown.
    network_.Modify(entry);
    ShowServers();
}

void TQuoteNetworkDlg::N3Click(TObject*) {
    if (network_.Selection() < 0) return;
    if (MessageBoxA(Handle, "删除选中的服务器？  ", "提示", MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) != IDYES) return;
    network_.Delete();
    ShowServers();
}

void TQuoteNetworkDlg::XPButton4Click(TObject*) {
    network_.PressTiming();
    ShowServers();
}

void TQuoteNetworkDlg::Timer1Timer(TObject*) {
    // Stopping clears the timing state, and ShowServers then switches Timer1 off, so it fires once
    // for a timing.
    network_.TimedOut();
    ShowServers();
}

void TQuoteNetworkDlg::CheckBox3Click(TObject*) {
    if (showing_) return;
    network_.SetUseProxy(CheckBox3->Checked);
    ShowProxy();
}

void TQuoteNetworkDlg::XPRadioButton4Click(TObject* sender) {
    if (showing_) return;
    auto* button = dynamic_cast<TRadioButton*>(sender);
    // A button also reports the click when another one unchecks it; taking that would set the kind
    // just left.
    if (button && !button->Checked) return;
    // Whatever is neither of the two SOCKS buttons counts as HTTP.
    network_.SetKind(button == XPRadioButton3 ? kProxySocks5 : button == XPRadioButton4 ? kProxySocks4 : kProxyHttp);
    ShowProxy();
}

void TQuoteNetworkDlg::CheckBox2Click(TObject*) {
    if (showing_) return;
    network_.SetAuthenticate(CheckBox2->Checked);
    ShowProxy();
}

// Takes over only what the click handlers have not already stored. Disabled edits are read as
// well, so a user name typed earlier is kept while authentication is off.
void TQuoteNetworkDlg::TakeProxyEdits() {
    ProxySettings& proxy = network_.Proxy();
    proxy.address = AnsiString(Edit_proxy_add->Text).c_str();
    proxy.port = AnsiString(Edit_proxy_port->Text).c_str();
    proxy.user = AnsiString(Edit_Proxy_user->Text).c_str();
    proxy.password = AnsiString(Edit_Proxy_Pass->Text).c_str();
    proxy.relay = XPCheckBox1->Checked;
}

void TQuoteNetworkDlg::XPButton2Click(TObject*) {
    TakeProxyEdits();
    if (const char* error = network_.Save()) {
        // Withdraws the button's OK answer, so the modal form stays open for a correction.
        ModalResult = mrNone;
        MessageBoxA(Handle, error, "错误", MB_ICONERROR | MB_TOPMOST);
        Edit_proxy_port->SetFocus();
    }
}

void TQuoteNetworkDlg::WndProc(TMessage& message) {
    if (message.Msg == WM_SPEED_RESULT) {
        // The time travels in an unsigned parameter; the cast through intptr_t brings back its
        // sign before it is narrowed to int.
        network_.OnResult(static_cast<int>(static_cast<intptr_t>(message.WParam)), static_cast<int>(message.LParam));
        ShowServers();
    }
    TForm::WndProc(message);
}

// Brings the list box in line with the smallest change: surplus items go from the end, and of the
// rest only lines that differ are replaced. With 5 items and 4 rows, item 4 is deleted and items 0
// to 3 are compared. Results arriving one by one thus do not rebuild the list.
void TQuoteNetworkDlg::ShowServers() {
    TStrings* items = ListBox1->Items;
    items->BeginUpdate();
    while (items->Count > network_.Count()) items->Delete(items->Count - 1);
    for (int i = 0; i < network_.Count(); ++i) {
        AnsiString line = network_.Line(i).c_str();
        if (i >= items->Count)
            items->Add(line);
        else if (items->Get(i) != line)
            items->Put(i, line);
    }
    items->EndUpdate();
    // Follows the item changes, since deleting the selected item drops the list box's selection.
    if (ListBox1->ItemIndex != network_.Selection()) ListBox1->ItemIndex = network_.Selection();
    XPButton4->Caption = network_.TimingCaption();
    Timer1->Enabled = network_.Timing();
}

void TQuoteNetworkDlg::ShowProxy() {
    const ProxySettings& proxy = network_.Proxy();
    // Setting Checked raises OnClick; the flag makes the handlers return at once instead of
    // storing a half-shown state and calling back in here.
    showing_ = true;
    CheckBox3->Checked = proxy.useProxy;
    // With kProxyNone all three stay unchecked.
    XPRadioButton2->Checked = proxy.kind == kProxyHttp;
    XPRadioButton3->Checked = proxy.kind == kProxySocks5;
    XPRadioButton4->Checked = proxy.kind == kProxySocks4;
    CheckBox2->Checked = proxy.authenticate;
    XPCheckBox1->Checked = proxy.relay;
    showing_ = false;
    const bool on = network_.ProxyControlsEnabled();
    for (TWinControl* c : std::initializer_list<TWinControl*>{Edit_proxy_add, Edit_proxy_port, XPRadioButton2,
                                                              XPRadioButton3, XPRadioButton4})
        c->Enabled = on;
    // With the proxy on and SOCKS 4 chosen, AuthenticateEnabled is false and CredentialsEnabled
    // follows it, so the check box and both credential edits refuse input while address and port
    // still take it.
    CheckBox2->Enabled = network_.AuthenticateEnabled();
    Edit_Proxy_user->Enabled = network_.CredentialsEnabled();
    Edit_Proxy_Pass->Enabled = network_.CredentialsEnabled();
}
