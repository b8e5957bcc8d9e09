// The main frame's creation up to the login and the first show: the trading-area height, the title panel, the
// support menu item, the socket window and the modal login form in the middle of it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/banner_splitter.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/scoped_gdi.h"
#include "controls/xp_list_view.h"
#include "core/calc_center.h"
#include "core/config_manager.h"
#include "core/user_path.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "formula/index_store.h"
#include "mainframe/frame_chart_links.h"
#include "mainframe/frame_page.h"
#include "mainframe/frame_page_side.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "net/esock_wnd.h"
#include "net/ranking_delivery.h"
#include "vcl/application.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "win32/profile.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"
#include "trading/trade_area.h"
#include "trading/trade_lists.h"
#include "trading/trade_words.h"

namespace {

// The pixel width of the title in the indicator panel's font: Tahoma, 16 px, bold.
int TitleWidth(HWND window, const char* title) {
    HDC dc = GetDC(window);
    SIZE size{0, 0};
    {
        const ScopedFont font(dc, CreateFontA(16, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 32, "Tahoma"));
        if (*title) GetTextExtentPoint32A(dc, title, int(strlen(title)), &size);
    }
    ReleaseDC(window, dc);
    return size.cx;
}

}  // namespace

void TMFrame::FormCreate(TObject*) {
    // 1. The trading area's subclassed windows.
    SubclassTradeWindows();

    // 2. The trading menu's caption.
    char text[50] = {};
    GetPrivateProfileStringA("TMenu", "MenuItem", "交易", text, sizeof text, "..\\cfg\\usersetting.ini");
    MenuItem142->Caption = *text ? text : "交易";

    // 3 to 5. The common calculator, the indicator store and the page list.
    CommonCalc = CalcCenter::Instance()->GetCalculator(0);
    CVxIndexManager::Instance()->LoadFiles();
    if (!GetPageSide()) {
        OwnPageSide = MakeFramePageSide(*this);
        SetPageSide(OwnPageSide.get());
    }
    GetPageSide()->LoadPageList();

    // 6. The trading area's height.
    char consign[300];
    snprintf(consign, sizeof consign, "%sConsign.ini", UserPath);
    int height = int(GetPrivateProfileIntA("UI", "WndHeight", Splitter2->MinSize, consign));
    Panel7->Height = std::max(height, Splitter2->MinSize);

    // 7 and 8. The seats, stage 0 of the trading area and the position list's column words.
    Trade->LoadSeats();
    InitTradePanel(0);
    if (XPListView3->Columns->Count > kPositionOpenPriceColumn) {
        char title[16];
        AvgOpenPriceColumnTitle(title);
        XPListView3->Columns->Items[kPositionOpenPriceColumn]->Caption = title;
        AvailableColumnTitle(title);
        XPListView3->Columns->Items[kPositionClosableColumn]->Caption = title;
    }

    // 9. Ranking results go to the user's own temporary folder, never to one that other users can write.
    SetPrivateTempFolder();

    // 10. The title and the indicator panel's width.
    Shell->TitleText = ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "AppTitle", "Title1", "衡舟");
    Panel5->Width = TitleWidth(GetHandle(), Shell->TitleText.c_str()) + 51;

    // 11 and 12.
    Shell->PageRotation = false;
    MenuItem94->Checked = true;
    InitAverageModeItems(*this);
    WindowState = wsMaximized;
    LoadViewTimings();
    CreateKeyboardWizard(*this);
    Page = nullptr;

    // 13. The online-support item.
    if (OnlineSrvMode == 3) {
        N64->Visible = false;
    } else if (OnlineSrvMode == 1) {
        N64->Caption = "在线支持(&Q)";
    } else if (OnlineSrvMode == 2) {
        N64->Caption = "衡舟论坛(&Q)";
    } else {
        N64->Caption = "远程协助(&Q)";
    }

    // 14 and 15.
    SetupHelpMenu();
    ESockWnd::CreateShared();

    // 16. The login; a cancel has posted WM_CLOSE and creation stops here.
    if (!ShowLoginForm(false)) return;
    CreatedPastLogin = true;

    CreateAfterLogin();
}

void TMFrame::FormShow(TObject*) {
    if (Shell->SkipCloseConfirm || Page) return;
    OwnPage = MakeFramePage(*this);
    Page = OwnPage.get();
    PostMessageA(GetHandle(), WM_AFTER_SHOW, 0, 0);
}
