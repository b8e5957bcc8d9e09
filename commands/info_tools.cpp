// The information, tools and web-link commands: grid lines of the quote boards, the user folder, quote cycling,
// the browser links of the menu bar and of the trading area, and the saved trading accounts of the login panel.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_frame.h"
#include "commands/commands.h"
#include "commands/view_handover.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/openable_address.h"
#include "core/text_case.h"
#include "core/user_path.h"
#include "formula/input_text_dlg.h"
#include "vcl/menus.h"
#include "views/mv_child.h"
#include "views/shell_page.h"
#include "win32/fileapi.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

constexpr int kLeadingDigits = 9;  // an int takes any nine digits

void Error(HWND owner, const char* text) {
    MessageBoxA(owner, text, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// The key of a "key=value" line of a profile section.
std::string KeyOf(const std::string& line) {
    const size_t eq = line.find('=');
    return line.substr(0, eq);
}

std::vector<std::string> SectionLines(const char* section, const char* file) {
    std::vector<char> buffer(4096);
    DWORD got = 0;
    for (;;) {
        got = GetPrivateProfileSectionA(section, buffer.data(), DWORD(buffer.size()), file);
        if (got + 2 < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    std::vector<std::string> lines;
    for (const char* p = buffer.data(); p < buffer.data() + got && *p; p += strlen(p) + 1) lines.emplace_back(p);
    return lines;
}

}  // namespace

int LeadingNumber(const char* text) {
    int value = 0;
    for (int i = 0; i < kLeadingDigits && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

void Commands::SetBoardGridLines(bool on) {
    ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "ReportGridding", on ? 1 : 0);
    ShellPage* page = frame_.Page();
    if (!page) return;
    for (int cell = page->CellCount() - 1; cell >= 0; --cell) {
        if (page->CellViewKind(cell) != ViewKind::QuoteBoard) continue;
        TellView(page->CellView(cell), ViewCommand::GridLines, on ? 1 : 0);
        page->BoardRefreshGrid(cell);
    }
}

bool Commands::ActiveIsQuoteBoard() {
    ShellPage* page = frame_.Page();
    const int cell = page ? page->ActiveCell() : -1;
    return cell >= 0 && page->CellViewKind(cell) == ViewKind::QuoteBoard;
}

void Commands::OpenUserFolder() {
    if (reinterpret_cast<intptr_t>(ShellExecuteA(frame_.Handle(), "open", UserPath, nullptr, nullptr, SW_SHOWDEFAULT)) >
        32)
        return;
    // Without a file manager the user can still go there: the box names the folder.
    char full[1024] = {};
    const DWORD length = GetFullPathNameA(UserPath, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) snprintf(full, sizeof full, "%s", UserPath);
    const std::string text = std::string("无法打开用户配置文件所在的目录。  \n目录：") + full;
    Error(frame_.Handle(), text.c_str());
}

bool Commands::AskQuoteCycling(uint32_t& pageTime) {
    auto* dialog = new TInputTextDlg(frame_.DialogOwner());
    dialog->Setup("循环报价时间设定", "请输入秒数:", nullptr, 0, 10);
    const int half = dialog->Width / 2;
    dialog->Button1->Left = half - dialog->Button1->Width - 2;
    dialog->Button1->Caption = "开始循环";
    dialog->Button2->Left = half + 2;
    dialog->Button2->Caption = "停止循环";
    dialog->Button2->Cancel = false;
    // Esc is not 停止循环, but it still closes the box, as its close box does.
    dialog->KeyPreview = true;
    dialog->OnKeyDown = [dialog](TObject*, WORD& key, TShiftState) {
        if (key == VK_ESCAPE) dialog->ModalResult = mrCancel;
    };
    dialog->Edit1->Text = std::to_string(pageTime).c_str();
    int result;
    {
        DialogHold hold;
        result = dialog->ShowModal();
    }
    bool on = false;
    if (result == mrOk) {
        const std::string text = AnsiString(dialog->Edit1->Text).c_str();
        if (!text.empty()) pageTime = uint32_t(LeadingNumber(text.c_str()));
        ConfigureMgr::Instance()->WriteInt(CFG_SETTING, "Parameter", "PageTime", int(pageTime));
        on = pageTime != 0;
    }
    delete dialog;
    return on;
}

bool Commands::OpenInBrowser(const std::string& address) {
    if (OpenAddress(address)) return true;
    Error(frame_.Handle(), "无法启动浏览器。  ");
    return false;
}

bool Commands::OpenWebLink(TMenuItem* item, int number) {
    const std::string key = "Wap" + std::to_string(number);
    const std::string address = ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "Web", key.c_str(), "");
    if (address.empty()) return false;
    // The direct address replaces the links, so the item opens the page instead of dropping down.
    if (item) item->Clear();
    OpenInBrowser(address);
    return true;
}

void Commands::OpenFaq() {
    OpenInBrowser(
        ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "Help", "FAQURL", "http://127.0.0.1:8088/faq.htm"));
}

void Commands::OpenAccountOnNet() {
    char page[1024] = {};
    GetPrivateProfileStringA("OpenAccountOnNet", "web", "", page, sizeof page, "..\\cfg\\usersetting.ini");
    // Only a web page is handed on: a setting naming a program or a file would run it.
    if (WebAddress(page)) ShellExecuteA(nullptr, nullptr, page, nullptr, nullptr, SW_SHOW);
}

bool Commands::ForgetSavedAccounts(const std::string& file, const char* section) {
    if (MessageBoxA(frame_.Handle(), "确认清空记录的所有灵犀盘账号？", "提示", MB_YESNOCANCEL) != IDYES) return false;
    const int count = int(GetPrivateProfileIntA(section, "AccountCount", -1, file.c_str()));
    std::vector<std::string> forgotten = {"Account", "AccountCount"};
    for (int i = 0; i < count; ++i) forgotten.push_back("Account" + std::to_string(i));
    // One replacement of the section, so the count never names keys already gone.
    std::string body;
    for (const std::string& line : SectionLines(section, file.c_str())) {
        const std::string key = KeyOf(line);
        bool drop = false;
        for (const std::string& f : forgotten) drop |= EqualsNoCase(key, f);
        if (!drop) body.append(line).push_back('\0');
    }
    body.append("AccountCount=0").push_back('\0');
    body.push_back('\0');
    WritePrivateProfileSectionA(section, body.c_str(), file.c_str());
    return true;
}
