// The main frame's creation after a login or the choice of offline browsing: the block, colour-scheme, time-zone,
// trading and web menus, the hooks and the one-second timer, the first real-time connection, the display switches,
// the quote strip, the menu-bar window, the alarm engine, the messenger, the start page, the saved placement and the
// quote boards' display options.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "commands/commands.h"
#include "controls/banner_splitter.h"
#include "controls/menu_bar.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/login_result.h"
#include "core/openable_address.h"
#include "core/refer_mgr.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/frame_choices.h"
#include "mainframe/shell_state.h"
#include "mainframe/step_list.h"
#include "info/news_view.h"
#include "mainframe/tmframe.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/block_menus.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "net/login_threads.h"
#include "net/real_clnt.h"
#include "vcl/application.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/timer.h"
#include "win32/handle_table.h"
#include "win32/process.h"
#include "win32/profile.h"
#include "win32/winuser.h"
#include "trading/trade_area.h"

namespace {

TMenuItem* NewItem(TMFrame* frame, const char* caption) {
    auto* item = new TMenuItem(frame);
    item->Caption = caption;
    return item;
}

// The blocks of a group as items below its item; false when it received none.
bool FillBlockGroup(TMFrame* frame, TMenuItem* groupItem, const BlockGroupRecord& group, bool serverBlocksOnly) {
    for (int i = 0; i < group.blockCount && i < kMaxBlocks; ++i) {
        const BlockRecord* block = BlockFindById(group.blockIds[i]);
        if (!block || (serverBlocksOnly && block->kind != kBlockFile)) continue;
        char name[kBlockNameSize + 1] = {};
        memcpy(name, block->name, kBlockNameSize);
        TMenuItem* item = NewItem(frame, name);
        item->Tag = block->blockId;
        item->OnClick = [frame](TObject* sender) { frame->NClick(sender); };
        // Columns of 16 on the screen.
        if (serverBlocksOnly && groupItem->Count > 0 && groupItem->Count % 16 == 0) item->Break = mbBarBreak;
        groupItem->Add(item);
    }
    return groupItem->Count > 0;
}

void DestroyRealClientAfterFailure() {
    MyLock lock(LiveClientsMutex(), 1);
    TRealDataClnt* client = GetRealClient();
    if (!client) return;
    SetRealClient(nullptr);
    client->ESock::Close();
    delete client;
}

// The creation's steps, in the order they run.
enum class AfterLoginStep {
    BlockTables,
    BlockMenu,
    PageMenus,
    Hooks,
    FirstRealtimeLogin,
    ColorSchemeMenu,
    ReferZoneMenu,
    DisplaySwitches,
    TradingMenu,
    Bars,
    QuoteStrip,
    MenuBarCaption,
    WebMenus,
    MenuBarWindow,
    Alarms,
    Messenger,
    StartPage,
    SavedPlacement,
    BoardOptions,
    OnlineSupport,
    Count
};
using AfterLoginSteps = StepList<AfterLoginStep, size_t(AfterLoginStep::Count), TMFrame&>;

// The block tables and the trading programs.
void MakeBlockTables(TMFrame& frame) {
    if (!frame.Blocks) frame.Blocks = new (std::nothrow) TBlockGroup();
    frame.BuildTradingProgramMenu();
}

// The groups of one kind as submenus of the block menu; false when none received a block.
bool AddBlockGroups(TMFrame& frame, int kind, bool serverBlocksOnly) {
    bool any = false;
    for (int g = 0; g < BlockGroupCount && g < kMaxBlockGroups; ++g) {
        const BlockGroupRecord& group = BlockGroups[g];
        if (group.kind != kind) continue;
        char name[kBlockNameSize + 1] = {};
        memcpy(name, group.name, kBlockNameSize);
        TMenuItem* groupItem = NewItem(&frame, name);
        frame.N2->Add(groupItem);
        if (FillBlockGroup(&frame, groupItem, group, serverBlocksOnly)) {
            any = true;
        } else {
            frame.N2->Remove(groupItem);
            delete groupItem;
        }
    }
    return any;
}

// The block menu: the user market tree, the server blocks by group, the other groups, the user blocks.
void BuildBlockMenu(TMFrame& frame) {
    frame.BuildBlockMenu();
}

// The view tool groups hidden; the page menu and bar from the last page.
void BuildPageMenus(TMFrame& frame) {
    frame.ShowViewTools(false, 0);
    frame.ShowViewTools(false, 2);
    frame.ShowViewTools(false, 3);
    RebuildPages(frame, -1);
}

// The application's hooks and the one-second timer.
void InstallHooks(TMFrame& frame) {
    frame.InstallAppMessageHook();
    InstallNewsBrowserHook();
    frame.Timer1->Enabled = true;
    Application->OnHint = [f = &frame](TObject* sender) { f->OnAppHint(sender); };
}

// The first real-time connection (only after an on-line login).
void FirstRealtimeLogin(TMFrame& frame) {
    TRealDataClnt* realtime = GetRealClient();
    if (!realtime) return;
    if (realtime->ConnectAndLogin(frame.Shell->LoginUserName, LoginToken)) {
        frame.Shell->ReconnectCountdown = kReconnectArmed;
        for (int m = 0; m < MarketCount; ++m)
            if (TMarketData* market = GetMarket(m)) market->ResetForNewDay(false);
    } else {
        MessageBoxA(frame.GetHandle(), "连接服务器失败，无法取得即时数据。  ", "网络错误",
                    MB_OK | MB_ICONSTOP | MB_TOPMOST);
        DestroyRealClientAfterFailure();
    }
}

// The colour schemes of clrfont.ini, the first empty name ending the list.
void BuildColorSchemeMenu(TMFrame& frame) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    for (int n = 0;; ++n) {
        char section[24];
        snprintf(section, sizeof section, "Color%d", n);
        const std::string name = settings->GetString(CFG_CLRFONT, section, "Name", "");
        if (name.empty()) break;
        TMenuItem* item = NewItem(&frame, name.c_str());
        item->Tag = n;
        item->OnClick = [f = &frame](TObject* sender) { f->ColorClick(sender); };
        item->RadioItem = true;
        item->Checked = n == LastTheme;
        frame.N33->Add(item);
    }
}

// The reference time zones.
void BuildReferZoneMenu(TMFrame& frame) {
    CReferMgr& zones = ReferMgr();
    for (int i = 0; i < zones.GetCount(); ++i) {
        TMenuItem* item = NewItem(&frame, zones.GetName(i).c_str());
        item->Tag = i;
        item->OnClick = [f = &frame](TObject* sender) { f->ReferZoneClick(sender); };
        item->GroupIndex = 2;
        item->RadioItem = true;
        item->Checked = i == zones.GetCurrent();
        frame.N49->Add(item);
    }
}

void ReadDisplaySwitches(TMFrame& frame) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    // A fresh install opens trend charts as minutes: 走势图优先 is ticked, 闪电图优先 is not.
    frame.T1->Checked = settings->GetInt(CFG_SETTING, "Parameter", "TickFirst", 0) != 0;
    frame.MenuItem94->Checked = settings->GetInt(CFG_SETTING, "Parameter", "TrendFirst", 1) != 0;
    frame.N51->Checked = settings->GetInt(CFG_SETTING, "Parameter", "ReportGridding", 0) != 0;
    frame.MenuItem100->Checked = settings->GetInt(CFG_SETTING, "Parameter", "ToolBar", 1) != 0;
    frame.MenuItem103->Checked = settings->GetInt(CFG_SETTING, "Parameter", "StatusBar", 1) != 0;
    // The popup's items show the same checks.
    frame.N5->Checked = frame.MenuItem100->Checked;
    frame.N6->Checked = frame.MenuItem103->Checked;
    frame.N17->Checked = settings->GetInt(CFG_SETTING, "Parameter", "AutoSavePage", 1) != 0;
}

// The trading menu; the posted toggle leaves the trading panel as Directbysell says.
void ShowTradingMenu(TMFrame& frame) {
    const bool bound = frame.Trade->Bound();
    frame.N37->Visible = bound;
    if (frame.MenuItem142->Count <= 2 && !frame.N37->Visible) frame.MenuItem142->Visible = false;
    frame.N61->Visible = bound;
    frame.N37->Checked = bound && ConfigureMgr::Instance()->GetInt(CFG_SETTING, "Parameter", "Directbysell", 1) == 0;
    frame.ToolButton17->Down = frame.N37->Checked;
    PostMessageA(frame.GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
}

void ShowBars(TMFrame& frame) {
    frame.ToolBar1->Visible = frame.MenuItem100->Checked;
    frame.StatusBar->Visible = frame.MenuItem103->Checked;
}

void ShowQuoteStrip(TMFrame& frame) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    frame.Q1->Checked = settings->GetInt(CFG_SETTING, "Parameter", "QuoteBoard", 0) != 0;
    frame.DrawGrid1->ColCount = std::max(1, settings->GetInt(CFG_SETTING, "Parameter", "QuoteCol", 2));
    frame.DrawGrid1->Color = static_cast<TColor>(ColorScheme.colors[kColorBoardBackground]);
    frame.DrawGrid1->Visible = frame.Q1->Checked;
    frame.PanelQuickDeal->Color = static_cast<TColor>(frame.Skin.ToolBarBottom);
    frame.Splitter1->Color = static_cast<TColor>(frame.Skin.Splitter);
    frame.Splitter1->Visible = frame.Q1->Checked;
    std::string name = settings->GetString(CFG_SETTING, "Parameter", "QuoteBlock", "");
    if (name.size() > 511) name.resize(511);
    frame.StripBlock = name.empty() ? nullptr : BlockFindByName(name.c_str());
    frame.StripBlockId = frame.StripBlock ? frame.StripBlock->blockId : -1;
    MeasureStrip(frame);
    ResizeStrip(frame, true);
    frame.Splitter2->Color = static_cast<TColor>(frame.Skin.Splitter);
}

void SetMenuBarCaption(TMFrame& frame) {
    std::string caption = ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "Parameter", "Caption", "");
    if (caption.size() > 511) caption.resize(511);
    if (!caption.empty()) frame.MenuBar->SetCaption(caption.c_str());
}

// The six web menus as their settings name them; a shown menu without links hides.
void BuildWebMenus(TMFrame& frame) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    std::array<std::string, kWebMenus> names;
    std::array<bool, kWebMenus> hasWap{};
    for (int i = 0; i < kWebMenus; ++i) {
        char key[24];
        snprintf(key, sizeof key, "MenuName%d", i + 1);
        names[i] = settings->GetString(CFG_USERSETTING, "Web", key, kDefaultWebMenuName);
        snprintf(key, sizeof key, "Wap%d", i + 1);
        hasWap[i] = !settings->GetString(CFG_USERSETTING, "Web", key, "").empty();
    }
    const auto choices = ChooseWebMenus(names, hasWap);
    TMenuItem* const web[kWebMenus] = {frame.N92, frame.N91, frame.N90, frame.N50, frame.N93, frame.N25};
    for (int i = 0; i < kWebMenus; ++i) {
        TMenuItem* menu = web[i];
        menu->Caption = choices[i].caption.c_str();
        menu->Visible = choices[i].shown;
        if (!choices[i].shown) continue;
        frame.BuildWebMenu(menu, i + 1);
        if (choices[i].handheldItem) {
            if (menu->Count > 0) menu->Add(NewItem(&frame, "-"));
            TMenuItem* wap = NewItem(&frame, "掌上财富");
            wap->OnClick = [f = &frame](TObject* sender) { f->N50Click(sender); };
            menu->Add(wap);
        }
        if (menu->Count == 0) menu->Visible = false;
    }
}

// The menu-bar window over Panel9.
void CreateMenuBarWindow(TMFrame& frame) {
    frame.MenuBar->Create(0, WS_CHILD | WS_VISIBLE, 0, 0, frame.Panel9->Width, frame.Panel9->Height,
                          frame.Panel9->GetHandle());
    frame.MenuBar->LayoutItems();
    frame.MenuBar->Resize(frame.Panel9->Width, frame.Panel9->Height);
}

void MakeAlarms(TMFrame& frame) {
    if (!frame.Alarm) frame.CreateAlarms();
}

// The messenger, handed the frame's alias; neither checked nor waited for.
void StartMessenger(TMFrame& frame) {
    frame.Command->StartMessenger();
}

// The start page: only web and mail addresses, each handed over as one argument.
void OpenStartPage(TMFrame& frame) {
    char address[512] = {};
    GetPrivateProfileStringA("UserInfo", "UserWeb", "", address, sizeof address, "..\\cfg\\usersetting.ini");
    if (!*address) return;
    bool opened = false;
    if (OpenableAddress(address)) {
        opened = reinterpret_cast<intptr_t>(ShellExecuteA(frame.GetHandle(), "open", "IEXPLORE.EXE", address, nullptr,
                                                          SW_SHOWMINNOACTIVE)) > 32;
        if (!opened)
            opened = reinterpret_cast<intptr_t>(
                         ShellExecuteA(frame.GetHandle(), "open", address, nullptr, nullptr, SW_SHOWMINNOACTIVE)) > 32;
    }
    if (!opened) MessageBoxA(frame.GetHandle(), "无法启动浏览器。  ", "错误", MB_OK | MB_ICONSTOP | MB_TOPMOST);
}

// The saved placement when it lies on a screen; anything else leaves the frame maximised.
void RestoreSavedPlacement(TMFrame& frame) {
    const auto placement =
        ParseSavedPlacement(ConfigureMgr::Instance()->GetString(CFG_SETTING, "Parameter", "WndPos", ""));
    if (!placement) return;
    const auto [left, top, width, height] = *placement;
    RECT r{left, top, left + width, top + height};
    if (!MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) return;
    SendMessageA(frame.GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    SetWindowPos(frame.GetHandle(), nullptr, left, top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    // The form shows itself in the state it remembers.
    frame.WindowState = wsNormal;
}

// The quote boards' display options; the test tools.
void ReadBoardOptions(TMFrame& frame) {
    ConfigureMgr* settings = ConfigureMgr::Instance();
    BoardRowStyle = settings->GetInt(CFG_DEFUI, "UI", "SelectedRowParam", 1);
    BoardZoomLevel = settings->GetInt(CFG_DEFUI, "UI", "BSZoom2", 0);
    BoardZoomFactor = BoardZoomLevel > 0 ? 2.0f : 1.0f;
    frame.TestTool->Visible = settings->GetInt(CFG_SETTING, "Debug", "EnableTestTools", 0) != 0;
}

// Online support in mode 0.
void StartOnlineSupport(TMFrame& frame) {
    if (OnlineSrvMode == 0) PostMessageA(frame.GetHandle(), WM_MENUBAR_COMMAND, 0, 0);
}

const AfterLoginSteps& CreationSteps() {
    static const AfterLoginSteps steps{
        {AfterLoginStep::BlockTables, MakeBlockTables},
        {AfterLoginStep::BlockMenu, BuildBlockMenu},
        {AfterLoginStep::PageMenus, BuildPageMenus},
        {AfterLoginStep::Hooks, InstallHooks},
        {AfterLoginStep::FirstRealtimeLogin, FirstRealtimeLogin},
        {AfterLoginStep::ColorSchemeMenu, BuildColorSchemeMenu},
        {AfterLoginStep::ReferZoneMenu, BuildReferZoneMenu},
        {AfterLoginStep::DisplaySwitches, ReadDisplaySwitches},
        {AfterLoginStep::TradingMenu, ShowTradingMenu},
        {AfterLoginStep::Bars, ShowBars},
        {AfterLoginStep::QuoteStrip, ShowQuoteStrip},
        {AfterLoginStep::MenuBarCaption, SetMenuBarCaption},
        {AfterLoginStep::WebMenus, BuildWebMenus},
        {AfterLoginStep::MenuBarWindow, CreateMenuBarWindow},
        {AfterLoginStep::Alarms, MakeAlarms},
        {AfterLoginStep::Messenger, StartMessenger},
        {AfterLoginStep::StartPage, OpenStartPage},
        {AfterLoginStep::SavedPlacement, RestoreSavedPlacement},
        {AfterLoginStep::BoardOptions, ReadBoardOptions},
        {AfterLoginStep::OnlineSupport, StartOnlineSupport},
    };
    return steps;
}

}  // namespace

void TMFrame::CreateAfterLogin() {
    CreationSteps().RunAll(*this);
}

// Made whole from the tables each time: the blocks and the market tree may arrive or be read again after the first
// build (a market reloaded by the server), and a menu built before them would lack their items.
void TMFrame::BuildBlockMenu() {
    if (!N2) return;
    N2->Clear();
    auto* templateItem = new TMenuItem(this);
    templateItem->OnClick = [this](TObject* sender) { OnBlockTreeClick(sender); };
    CBlockTreeMgr::Instance()->BuildMenu(N2, templateItem);
    delete templateItem;
    N2->Add(NewItem(this, "-"));
    if (AddBlockGroups(*this, kGroupBlockType, true)) N2->Add(NewItem(this, "-"));
    AddBlockGroups(*this, 1, false);
    BuildUserBlockMenu();
}

void TMFrame::BuildUserBlockMenu() {
    if (!N2) return;
    if (N2->Count > 0) {
        TMenuItem* last = N2->Items[N2->Count - 1];
        if (AnsiString(last->Caption) == "自选板块") {
            N2->Remove(last);
            delete last;
        }
    }
    // The user's blocks lie past the first group's, which the market tree fills.
    const int first = BlockGroupCount > 0 ? BlockGroups[0].blockCount : 0;
    TMenuItem* mine = nullptr;
    for (int i = std::max(first, 0); i < BlockCount && i < kMaxBlocks; ++i) {
        const BlockRecord& block = ::Blocks[i];
        if (!block.inUse || block.kind < kBlockUser) continue;
        if (!mine) mine = NewItem(this, "自选板块");
        char name[kBlockNameSize + 1] = {};
        memcpy(name, block.name, kBlockNameSize);
        TMenuItem* item = NewItem(this, name);
        item->Tag = block.blockId;
        item->OnClick = [this](TObject* sender) { NClick(sender); };
        mine->Add(item);
    }
    if (mine) N2->Add(mine);
}
