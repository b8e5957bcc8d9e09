// The main frame's creation after a login or the choice of offline browsing: the block, colour-scheme, time-zone,
// trading and web menus, the hooks and the one-second timer, the first real-time connection, the display switches,
// the quote strip, the menu-bar window, the alarm engine, the messenger, the start page, the saved placement and the
// quote boards' display options.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "commands/commands.h"
#include "controls/banner_splitter.h"
#include "controls/menu_bar.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/openable_address.h"
#include "core/refer_mgr.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "mainframe/shell_state.h"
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

}  // namespace

void TMFrame::CreateAfterLogin() {
    ConfigureMgr* settings = ConfigureMgr::Instance();

    // 17 and 18. The block tables and the trading programs.
    if (!Blocks) Blocks = new (std::nothrow) TBlockGroup();
    BuildTradingProgramMenu();

    // 19. The block menu: the user market tree, the server blocks by group, the other groups, the user blocks.
    {
        auto* templateItem = new TMenuItem(this);
        templateItem->OnClick = [this](TObject* sender) { OnBlockTreeClick(sender); };
        CBlockTreeMgr::Instance()->BuildMenu(N2, templateItem);
        delete templateItem;
        N2->Add(NewItem(this, "-"));
        bool serverGroups = false;
        for (int g = 0; g < BlockGroupCount && g < kMaxBlockGroups; ++g) {
            const BlockGroupRecord& group = BlockGroups[g];
            if (group.kind != kGroupBlockType) continue;
            char name[kBlockNameSize + 1] = {};
            memcpy(name, group.name, kBlockNameSize);
            TMenuItem* groupItem = NewItem(this, name);
            N2->Add(groupItem);
            if (FillBlockGroup(this, groupItem, group, true)) {
                serverGroups = true;
            } else {
                N2->Remove(groupItem);
                delete groupItem;
            }
        }
        if (serverGroups) N2->Add(NewItem(this, "-"));
        for (int g = 0; g < BlockGroupCount && g < kMaxBlockGroups; ++g) {
            const BlockGroupRecord& group = BlockGroups[g];
            if (group.kind != 1) continue;
            char name[kBlockNameSize + 1] = {};
            memcpy(name, group.name, kBlockNameSize);
            TMenuItem* groupItem = NewItem(this, name);
            N2->Add(groupItem);
            if (!FillBlockGroup(this, groupItem, group, false)) {
                N2->Remove(groupItem);
                delete groupItem;
            }
        }
        BuildUserBlockMenu();
    }

    // 20 and 21. The view tool groups hidden; the page menu and bar from the last page.
    ShowViewTools(false, 0);
    ShowViewTools(false, 2);
    ShowViewTools(false, 3);
    RebuildPages(*this, -1);

    // 22. The application's hooks and the one-second timer.
    InstallAppMessageHook();
    InstallNewsBrowserHook();
    Timer1->Enabled = true;
    Application->OnHint = [this](TObject* sender) { OnAppHint(sender); };

    // 23. The first real-time connection (only after an on-line login).
    if (TRealDataClnt* realtime = GetRealClient()) {
        if (realtime->ConnectAndLogin(Shell->LoginUserName)) {
            Shell->ReconnectCountdown = kReconnectArmed;
            for (int m = 0; m < MarketCount; ++m)
                if (TMarketData* market = GetMarket(m)) market->ResetForNewDay(false);
        } else {
            MessageBoxA(GetHandle(), "连接服务器失败，无法取得即时数据。  ", "网络错误",
                        MB_OK | MB_ICONSTOP | MB_TOPMOST);
            DestroyRealClientAfterFailure();
        }
    }

    // 24. The colour schemes of clrfont.ini, the first empty name ending the list.
    for (int n = 0;; ++n) {
        char section[24];
        snprintf(section, sizeof section, "Color%d", n);
        const std::string name = settings->GetString(CFG_CLRFONT, section, "Name", "");
        if (name.empty()) break;
        TMenuItem* item = NewItem(this, name.c_str());
        item->Tag = n;
        item->OnClick = [this](TObject* sender) { ColorClick(sender); };
        item->RadioItem = true;
        item->Checked = n == LastTheme;
        N33->Add(item);
    }

    // 25. The reference time zones.
    {
        CReferMgr& zones = ReferMgr();
        for (int i = 0; i < zones.GetCount(); ++i) {
            TMenuItem* item = NewItem(this, zones.GetName(i).c_str());
            item->Tag = i;
            item->OnClick = [this](TObject* sender) { ReferZoneClick(sender); };
            item->GroupIndex = 2;
            item->RadioItem = true;
            item->Checked = i == zones.GetCurrent();
            N49->Add(item);
        }
    }

    // 26. The display switches.
    T1->Checked = settings->GetInt(CFG_SETTING, "Parameter", "TickFirst", 1) != 0;
    MenuItem94->Checked = settings->GetInt(CFG_SETTING, "Parameter", "TrendFirst", 1) != 0;
    N51->Checked = settings->GetInt(CFG_SETTING, "Parameter", "ReportGridding", 0) != 0;
    MenuItem100->Checked = settings->GetInt(CFG_SETTING, "Parameter", "ToolBar", 1) != 0;
    MenuItem103->Checked = settings->GetInt(CFG_SETTING, "Parameter", "StatusBar", 1) != 0;
    // The popup's items show the same checks.
    N5->Checked = MenuItem100->Checked;
    N6->Checked = MenuItem103->Checked;
    N17->Checked = settings->GetInt(CFG_SETTING, "Parameter", "AutoSavePage", 1) != 0;

    // 27. The trading menu; the posted toggle leaves the trading panel as Directbysell says.
    {
        const bool bound = Trade->Bound();
        N37->Visible = bound;
        if (MenuItem142->Count <= 2 && !N37->Visible) MenuItem142->Visible = false;
        N61->Visible = bound;
        N37->Checked = bound && settings->GetInt(CFG_SETTING, "Parameter", "Directbysell", 1) == 0;
        ToolButton17->Down = N37->Checked;
        PostMessageA(GetHandle(), WM_TOGGLE_TRADE_PANEL, 0, 0);
    }

    // 28. The bars.
    ToolBar1->Visible = MenuItem100->Checked;
    StatusBar->Visible = MenuItem103->Checked;

    // 29. The quote strip.
    Q1->Checked = settings->GetInt(CFG_SETTING, "Parameter", "QuoteBoard", 0) != 0;
    DrawGrid1->ColCount = std::max(1, settings->GetInt(CFG_SETTING, "Parameter", "QuoteCol", 2));
    DrawGrid1->Color = static_cast<TColor>(ColorScheme.colors[16]);
    DrawGrid1->Visible = Q1->Checked;
    PanelQuickDeal->Color = static_cast<TColor>(Skin.ToolBarBottom);
    Splitter1->Color = static_cast<TColor>(Skin.Splitter);
    Splitter1->Visible = Q1->Checked;
    {
        std::string name = settings->GetString(CFG_SETTING, "Parameter", "QuoteBlock", "");
        if (name.size() > 511) name.resize(511);
        StripBlock = name.empty() ? nullptr : BlockFindByName(name.c_str());
        StripBlockId = StripBlock ? StripBlock->blockId : -1;
    }
    MeasureStrip(*this);
    ResizeStrip(*this, true);
    Splitter2->Color = static_cast<TColor>(Skin.Splitter);

    // 30. The menu bar's caption.
    {
        std::string caption = settings->GetString(CFG_USERSETTING, "Parameter", "Caption", "");
        if (caption.size() > 511) caption.resize(511);
        if (!caption.empty()) MenuBar->SetCaption(caption.c_str());
    }

    // 31. The six web menus, named until a name is "网站" (the key absent or holding that text).
    {
        TMenuItem* const web[6] = {N92, N91, N90, N50, N93, N25};
        for (TMenuItem* menu : web) {
            menu->Caption = "";
            menu->Visible = false;
        }
        for (int i = 0;; ++i) {
            char key[24];
            snprintf(key, sizeof key, "MenuName%d", i + 1);
            const std::string name = settings->GetString(CFG_USERSETTING, "Web", key, "网站");
            if (i < 6) {
                TMenuItem* menu = web[i];
                if (!name.empty()) {
                    menu->Visible = true;
                    menu->Caption = name.c_str();
                    BuildWebMenu(menu, i + 1);
                    char wapKey[16];
                    snprintf(wapKey, sizeof wapKey, "Wap%d", i + 1);
                    if (!settings->GetString(CFG_USERSETTING, "Web", wapKey, "").empty()) {
                        if (menu->Count > 0) menu->Add(NewItem(this, "-"));
                        TMenuItem* wap = NewItem(this, "掌上财富");
                        wap->OnClick = [this](TObject* sender) { N50Click(sender); };
                        menu->Add(wap);
                    }
                } else {
                    menu->Visible = false;
                }
                if (menu->Visible && menu->Count == 0) menu->Visible = false;
            }
            if (name == "网站") break;
        }
    }

    // 32. The menu-bar window over Panel9.
    MenuBar->Create(0, WS_CHILD | WS_VISIBLE, 0, 0, Panel9->Width, Panel9->Height, Panel9->GetHandle());
    MenuBar->LayoutItems();
    MenuBar->Resize(Panel9->Width, Panel9->Height);

    // 33. The alarm engine.
    if (!Alarm) CreateAlarms();

    // 34. The messenger, handed the frame's alias; neither checked nor waited for.
    Command->StartMessenger();

    // 35. The start page: only web and mail addresses, each handed over as one argument.
    {
        char address[512] = {};
        GetPrivateProfileStringA("UserInfo", "UserWeb", "", address, sizeof address, "..\\cfg\\usersetting.ini");
        if (*address) {
            bool opened = false;
            if (OpenableAddress(address)) {
                opened = reinterpret_cast<intptr_t>(ShellExecuteA(GetHandle(), "open", "IEXPLORE.EXE", address, nullptr,
                                                                  SW_SHOWMINNOACTIVE)) > 32;
                if (!opened)
                    opened = reinterpret_cast<intptr_t>(ShellExecuteA(GetHandle(), "open", address, nullptr, nullptr,
                                                                      SW_SHOWMINNOACTIVE)) > 32;
            }
            if (!opened) MessageBoxA(GetHandle(), "无法启动浏览器。  ", "错误", MB_OK | MB_ICONSTOP | MB_TOPMOST);
        }
    }

    // 36. The saved placement; anything else leaves the frame maximised.
    {
        std::string placement = settings->GetString(CFG_SETTING, "Parameter", "WndPos", "");
        if (placement.size() > 511) placement.resize(511);
        int state = 0, left = 0, top = 0, width = 0, height = 0;
        char tail = 0;
        if (!placement.empty() && placement[0] != '2' && placement[0] != '1' &&
            sscanf(placement.c_str(), "%d,%d,%d,%d,%d%c", &state, &left, &top, &width, &height, &tail) == 5) {
            RECT r{left, top, left + width, top + height};
            if (width >= 250 && height >= 275 && MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) {
                SendMessageA(GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
                SetWindowPos(GetHandle(), nullptr, left, top, width, height,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
                // The form shows itself in the state it remembers.
                WindowState = wsNormal;
            }
        }
    }

    // 37 and 38. The quote boards' display options; the test tools.
    BoardRowStyle = settings->GetInt(CFG_DEFUI, "UI", "SelectedRowParam", 1);
    BoardZoomLevel = settings->GetInt(CFG_DEFUI, "UI", "BSZoom2", 0);
    BoardZoomFactor = BoardZoomLevel > 0 ? 2.0f : 1.0f;
    TestTool->Visible = settings->GetInt(CFG_SETTING, "Debug", "EnableTestTools", 0) != 0;

    // 39. Online support in mode 0.
    if (OnlineSrvMode == 0) PostMessageA(GetHandle(), WM_MENUBAR_COMMAND, 0, 0);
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
