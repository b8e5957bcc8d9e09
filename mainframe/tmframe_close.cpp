// The main frame's shutdown: the close question, then the fixed order in which the frame saves its layout and
// settings and releases what its creation made, and the request to the support client to quit.
#include <cstdio>
#include <cstring>
#include <string>

#include "analytics/data_center.h"
#include "board/table_defs.h"
#include "charts/line_tool_box.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/tool_tip.h"
#include "controls/xp_button.h"
#include "controls/xp_list_view.h"
#include "core/calc_center.h"
#include "core/config_manager.h"
#include "core/ewnd.h"
#include "core/guarded_heap.h"
#include "core/text_case.h"
#include "core/user_path.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "info/web_news_thread.h"
#include "mainframe/frame_page.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/step_list.h"
#include "mainframe/tmframe.h"
#include "marketdata/block_menus.h"
#include "marketdata/blocks.h"
#include "marketdata/data_io.h"
#include "net/esock_wnd.h"
#include "options/tboard_table_defs.h"
#include "trading/trade_area.h"
#include "vcl/application.h"
#include "vcl/extctrls.h"
#include "views/mv_main.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/timer.h"
#include "views/page_file.h"
#include "win32/fileapi.h"
#include "win32/process.h"
#include "win32/process_list.h"
#include "win32/profile.h"
#include "win32/winuser.h"
#include "trading/local_link.h"
#include "trading/trade_area.h"
#include "trading/trading_page.h"

namespace {

// A page under the default page's name keeps no changes: its close asks whether to save it as a new page.
bool IsDefaultPageName(const char* name) {
    return !*name || strcmp(name, "Default") == 0 || EqualsNoCase(name, "..\\Cfg\\Default.ppg");
}

// The module path of a process, through PSAPI's entry.
using GetModuleFileNameExFn = DWORD (*)(HANDLE process, HMODULE module, LPSTR name, DWORD size);
using SnapshotFn = HANDLE (*)(DWORD flags, DWORD processId);

// A program started as "name.exe" is the file "name": both paths of the comparison drop the suffix.
std::string ProgramFile(const char* path) {
    std::string file = path;
    if (file.size() >= 4 && EqualsNoCase(file.substr(file.size() - 4).c_str(), ".exe")) file.resize(file.size() - 4);
    return file;
}

void PostPeerCloseToSupportClients(GetModuleFileNameExFn moduleName, SnapshotFn snapshot) {
    HANDLE processes = snapshot(TH32CS_SNAPPROCESS, 0);
    if (processes == INVALID_HANDLE_VALUE) return;
    char full[260] = {};
    const DWORD length = GetFullPathNameA("..\\aidclient\\aidclient.exe", sizeof full, full, nullptr);
    // Without a full path nothing matches.
    const std::string supportClient = length > 0 && length < sizeof full ? ProgramFile(full) : std::string();
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(processes, &entry); more; more = Process32Next(processes, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
        if (!process) continue;
        char path[260] = {};
        if (!supportClient.empty() && moduleName(process, nullptr, path, sizeof path) > 0 &&
            EqualsNoCase(ProgramFile(path).c_str(), supportClient.c_str()))
            EnumWindows(PostPeerCloseToProcessWindows, LPARAM(entry.th32ProcessID));
        CloseHandle(process);
    }
    CloseHandle(processes);
}

}  // namespace

BOOL PostPeerCloseToProcessWindows(HWND window, LPARAM processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == DWORD(processId)) PostMessageA(window, WM_PEER_CLOSE, 0, 0);
    return TRUE;
}

void CloseSupportClient() {
    HMODULE psapi = LoadLibraryA("PSAPI.DLL");
    auto moduleName =
        psapi ? reinterpret_cast<GetModuleFileNameExFn>(GetProcAddress(psapi, "GetModuleFileNameExA")) : nullptr;
    HMODULE kernel = GetModuleHandleA("Kernel32.dll");
    auto snapshot = kernel ? reinterpret_cast<SnapshotFn>(GetProcAddress(kernel, "CreateToolhelp32Snapshot")) : nullptr;
    if (moduleName && snapshot) PostPeerCloseToSupportClients(moduleName, snapshot);
    if (psapi) FreeLibrary(psapi);
}

void TMFrame::FormCloseQuery(TObject*, bool& CanClose) {
    if (Shell->SkipCloseConfirm) return;
    // Before the page exists there is nothing to save and nothing to ask.
    if (!Page) return;
    const char* name = Page->PageName();
    if (!IsDefaultPageName(name)) {
        if (MessageBoxA(GetHandle(), "退出衡舟？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST) !=
            IDYES)
            CanClose = false;
        return;
    }
    const int answer = MessageBoxA(GetHandle(), "对默认页面所作的修改不会被保存，是否另存当前页面？  ", "确认",
                                   MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3 | MB_TOPMOST);
    if (answer == IDCANCEL) {
        CanClose = false;
        return;
    }
    if (answer != IDYES) return;
    for (int cell = Page->CellCount() - 1; cell >= 0; --cell) {
        if (Page->CellViewKind(cell) == ViewKind::Blank) {
            MessageBoxA(GetHandle(), "请先指定空白窗口的内容。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
            CanClose = false;
            return;
        }
    }
    Page->SavePage(1);
}

namespace {

// The shutdown's steps, in the order they run.
enum class CloseStep {
    StopTimers,
    ReleaseTrading,
    DropConnections,
    CloseToolWindows,
    SaveDisplaySwitches,
    SaveTablesAndAlarms,
    ClosePage,
    ShowTaskBar,
    FreeShared,
    Count
};
using CloseSteps = StepList<CloseStep, size_t(CloseStep::Count), TMFrame&>;

// No timer step may run on what the next steps release; nor may a background reconnect put new clients in place
// while the old ones go.
void StopTimers(TMFrame& frame) {
    frame.Timer1->Enabled = false;
    frame.Timer2->Enabled = false;
    frame.Timer3->Enabled = false;
    frame.Shell->StopReLogin();
    // The web news search writes the settings: it ends here, its socket closed, rather than after them.
    StopWebNewsThread();
}

// The support client, the local link, the armed orders and the trading area; then the trading area's layout for
// the account, a file that cannot be written losing its own keys only.
void ReleaseTrading(TMFrame& frame) {
    CloseSupportClient();
    LocalLinkStop();
    frame.Trade->DisarmAutoOrders();
    char account[16] = {};
    frame.Trade->Release(account);
    frame.SaveTradeAreaLayout(account);
}

// The ticker, the reconnect countdown and both clients.
void DropConnections(TMFrame& frame) {
    ShellState* shell = frame.Shell.get();
    while (shell->NewsTicker) {
        TickerItem* nextItem = shell->NewsTicker->next;
        GuardedFree(shell->NewsTicker);
        shell->NewsTicker = nextItem;
    }
    shell->ReconnectCountdown = kReconnectDisarmed;
    shell->DropClients();
}

void CloseToolWindows(TMFrame& frame) {
    DestroyKeyboardWizard();
    if (frame.LineToolBox) {
        SendMessageA(frame.LineToolBox->GetHandle(), WM_CLOSE, 0, 0);
        delete frame.LineToolBox;
        frame.LineToolBox = nullptr;
    }
}

// The display switches and the window placement. After a cancelled login the controls still hold the form's
// values, not the user's: writing them would replace the user's saved settings.
void SaveDisplaySwitches(TMFrame& frame) {
    if (!frame.CreatedPastLogin) return;
    ConfigureMgr* settings = ConfigureMgr::Instance();
    settings->WriteInt(CFG_SETTING, "Parameter", "TickFirst", frame.T1->Checked ? 1 : 0);
    settings->WriteInt(CFG_SETTING, "Parameter", "TrendFirst", frame.MenuItem94->Checked ? 1 : 0);
    const bool floatingScript = frame.FloatingTradeWindow();
    settings->WriteInt(
        CFG_SETTING, "Parameter", "Directbysell",
        (frame.N37->Checked || (TradingLoggedIn(TradingPage(frame.Panel11->Tag)) && floatingScript)) ? 1 : 0);
    settings->WriteInt(CFG_SETTING, "Parameter", "LastTheme", LastTheme);
    settings->WriteInt(CFG_SETTING, "Parameter", "QuoteBoard", frame.Q1->Checked ? 1 : 0);
    settings->WriteInt(CFG_SETTING, "Parameter", "QuoteCol", frame.DrawGrid1->ColCount);
    // The strip's block by name: ids change when the block tables are loaded again.
    settings->WriteString(
        CFG_SETTING, "Parameter", "QuoteBlock",
        frame.StripBlock && frame.StripBlock->inUse ? BlockNameText(frame.StripBlock->name).c_str() : "");
    settings->WriteString(CFG_SETTING, "Parameter", "WndPos", frame.WindowPlacementText());
}

void SaveTablesAndAlarms(TMFrame& frame) {
    SaveTableDefs();
    SaveOptionTableDefs();
    frame.CloseAlarmWindows();
    frame.DestroyAlarms();
}

// The page: its name for the next start, then the page and the splitter overlay.
void ClosePage(TMFrame& frame) {
    if (!frame.Page) return;
    const char* name = frame.Page->PageName();
    if (*name) WriteLastPageFile(name);
    CloseFramePage(frame);
    frame.Page = nullptr;
    CloseSplitterOverlay();
}

// Full screen may have hidden the task bar.
void ShowTaskBar(TMFrame&) {
    if (HWND taskBar = FindWindowExA(nullptr, nullptr, "Shell_trayWnd", nullptr)) ShowWindow(taskBar, SW_SHOW);
    Application->OnHint = nullptr;
}

// The calculation and data centres, the block tree, the tool tip, the data store, the block tables, the menu bar,
// the table layouts and the shared socket window.
void FreeShared(TMFrame& frame) {
    CalcCenter::Instance()->Clear();
    GetDataCenter()->Clear();
    CalcCenter::FreeInstance();
    DataCenter::FreeInstance();
    CBlockTreeMgr::FreeInstance();
    frame.CommonCalc = nullptr;
    delete frame.ToolTip;
    frame.ToolTip = nullptr;
    delete frame.Shell->DataIO;
    frame.Shell->DataIO = nullptr;
    delete frame.Blocks;
    frame.Blocks = nullptr;
    if (frame.MenuBar) frame.MenuBar->Destroy();
    FreeTableDefs();
    ESockWnd::DeleteShared();
}

const CloseSteps& ShutdownSteps() {
    static const CloseSteps steps{
        {CloseStep::StopTimers, StopTimers},
        {CloseStep::ReleaseTrading, ReleaseTrading},
        {CloseStep::DropConnections, DropConnections},
        {CloseStep::CloseToolWindows, CloseToolWindows},
        {CloseStep::SaveDisplaySwitches, SaveDisplaySwitches},
        {CloseStep::SaveTablesAndAlarms, SaveTablesAndAlarms},
        {CloseStep::ClosePage, ClosePage},
        {CloseStep::ShowTaskBar, ShowTaskBar},
        {CloseStep::FreeShared, FreeShared},
    };
    return steps;
}

}  // namespace

void TMFrame::FormClose(TObject*, TCloseAction&) {
    ShutdownSteps().RunAll(*this);
}

std::string TMFrame::WindowPlacementText() const {
    int state = 0;
    if (MenuItem95->Checked) {
        state = 1;
    } else if (GetWindowState() != wsNormal) {
        state = 2;
    }
    char text[80];
    snprintf(text, sizeof text, "%d,%d,%d,%d,%d", state, int(Left), int(Top), int(Width), int(Height));
    return text;
}
