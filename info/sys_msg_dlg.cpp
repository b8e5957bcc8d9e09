// The system message dialog.
#include "info/sys_msg_dlg.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "controls/xp_button.h"
#include "controls/xp_rich_edit.h"
#include "info/message_pages.h"
#include "info/rich_edit_link.h"
#include "vcl/button.h"
#include "vcl/formbuilder.h"
#include "vcl/webbrowser.h"
#include "win32/richedit.h"
#include "win32/win32.h"

namespace {

constexpr int kOutOfView = 800;

}  // namespace

TSysMsgDlg::TSysMsgDlg(TComponent* owner, char whatKind) : TForm(owner) {
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    GetFont()->SetName("宋体");
    SetClientWidth(512);
    SetClientHeight(356);
    // clang-format off
    BuildComponents(this, {
        {Button1, "Button1", 432, 328, 72, 22, "关闭"},
        {XPButton2, "XPButton2", 356, 328, 72, 22, "查看"},
        {XPRichEdit1, "XPRichEdit1", 8, 9, 496, 312},
        {CppWebBrowser1, "CppWebBrowser1", 8, 8, 497, 313},
    });
    // clang-format on
    Button1->SetCancel(true);
    Button1->SetDefault(true);
    Button1->SetModalResult(1);
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    XPButton2->SetVisible(false);
    XPButton2->OnClick = [this](TObject* s) { XPButton2Click(s); };
    XPRichEdit1->SetReadOnly(true);
    XPRichEdit1->SetScrollBars(ssVertical);
    // Texts from files are shown as they are, never read as formatted documents.
    XPRichEdit1->SetPlainText(true);
    OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
    OnClose = [this](TObject*, TCloseAction&) { GiveKeysBack(); };
    focusBefore_ = GetFocus();

    HWND edit = XPRichEdit1->GetHandle();
    SendMessageA(edit, EM_AUTOURLDETECT, TRUE, 0);
    SendMessageA(edit, EM_SETEVENTMASK, 0, SendMessageA(edit, EM_GETEVENTMASK, 0, 0) | ENM_LINK);

    kind = whatKind;
    url[0] = 0;
    XPRichEdit1->SetLeft(8);
    CppWebBrowser1->SetLeft(kOutOfView);
    if (kind == 'a') {
        kind = '0';
        if (BuildSystemMessagePage()) kind = 'a';
    } else if (kind == 'u' || kind == 'd') {
        LoadText(kind == 'u' ? ".\\update.txt" : ".\\tradead.txt", true);
    } else {
        LoadText(".\\notice.txt", false);
        // The notice is acknowledged with its one button, which Esc presses as well.
        SetBorderIcons(0);
        Button1->SetText("确定");
    }
}

void TSysMsgDlg::LoadText(const char* path, bool addressLine) {
    TStrings* lines = XPRichEdit1->GetLines();
    if (!lines->LoadFromFile(path)) {
        // An empty box would look like a notice with nothing to say.
        lines->SetText((std::string("无法读取文件 ") + (path + (strncmp(path, ".\\", 2) == 0 ? 2 : 0)) + "。").c_str());
        return;
    }
    if (!addressLine || lines->GetCount() == 0) return;
    const std::string first = lines->Get(0).c_str();
    if (first.size() <= 3 || first.compare(0, 4, "URL:") != 0) return;
    strncpy(url, first.c_str() + 4, sizeof url - 1);
    url[sizeof url - 1] = 0;
    lines->Delete(0);
    if (url[0]) XPButton2->SetVisible(true);
}

bool TSysMsgDlg::BuildSystemMessagePage() {
    FILE* file = VxFopen(".\\SYSMSG.TMP", "rb");
    if (!file) return false;
    CppWebBrowser1->SetLeft(8);
    XPRichEdit1->SetLeft(kOutOfView);
    MessageRecord record{};
    const bool whole = fread(&record, 1, sizeof record, file) == sizeof record;
    fclose(file);
    if (!whole) return false;
    const std::string page = MessagePagePath(record);
    if (page.empty()) return false;
    const std::string base = MessageServerBase();
    if (base.empty()) return false;
    srand(unsigned(time(nullptr)));
    // The number keeps the page from being taken from a cache.
    std::string address = MessagePageAddress(base, page);
    if (address.empty()) return false;
    address += "?temp=" + std::to_string(rand());
    const std::u16string wide(address.begin(), address.end());
    CppWebBrowser1->Navigate2(reinterpret_cast<LPCWSTR>(wide.c_str()));
    return true;
}

void TSysMsgDlg::Button1Click(TObject*) {
    Close();
}

// The box took the keys when it opened; closed, it hands them back to the owner's window that had them (the active
// cell's control), since no other window becomes active when it goes and the keys would wait for a click.
void TSysMsgDlg::GiveKeysBack() {
    auto* owner = dynamic_cast<TWinControl*>(GetOwner());
    if (!owner || !owner->HandleAllocated() || GetActiveWindow() != GetHandle()) return;
    const HWND main = owner->GetHandle();
    if (!IsWindowVisible(main) || !IsWindowEnabled(main)) return;
    ::SetActiveWindow(main);
    if (focusBefore_ && IsWindow(focusBefore_) && IsChild(main, focusBefore_) && IsWindowVisible(focusBefore_))
        ::SetFocus(focusBefore_);
}

void TSysMsgDlg::XPButton2Click(TObject*) {
    if (!url[0]) return;
    if (!OpenWebAddress(url)) MessageBoxA(GetHandle(), "无法启动浏览器。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

void TSysMsgDlg::FormCloseQuery(TObject*, bool& canClose) {
    if (kind != 'u') return;
    // The update notes are followed by the system messages; the next close ends the dialog.
    canClose = false;
    kind = 'a';
    url[0] = 0;
    XPButton2->SetVisible(false);
    SetText("系统消息");
    BuildSystemMessagePage();
}

void TSysMsgDlg::WndProc(TMessage& message) {
    if (message.Msg == WM_NOTIFY && message.LParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
        if (header->code == EN_LINK && XPRichEdit1 && XPRichEdit1->HandleAllocated() &&
            header->hwndFrom == XPRichEdit1->GetHandle()) {
            OnRichEditLink(GetHandle(), *reinterpret_cast<const ENLINK*>(message.LParam));
            message.Result = 1;
            return;
        }
    }
    TForm::WndProc(message);
}
