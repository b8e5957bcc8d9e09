// The main frame's window behaviours: full screen, the reaction to a size change, activation and the frame's
// message dispatch, the view tool groups and the application's hints in the frame's own tooltip.
#include <algorithm>
#include <cstring>

#include "charts/line_tool_box.h"
#include "controls/gbk_cut.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/tool_tip.h"
#include "core/ewnd.h"
#include "mainframe/frame_page.h"
#include "mainframe/shell_frame.h"
#include "mainframe/tmframe.h"
#include "vcl/application.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "win32/winuser.h"

namespace {

// What full screen remembers of the frame until it is left.
struct FullScreenMemory {
    // The state from before the switch, maximized for example, while the rectangle below is that
    // of the normal window.
    TWindowState state = wsNormal;
    int32_t left = 0, top = 0, width = 0, height = 0;
} fullScreen;

// Null when there is no such top-level window, which the caller tests before showing or hiding it.
HWND TaskBar() {
    return FindWindowExA(nullptr, nullptr, "Shell_trayWnd", nullptr);
}

}  // namespace

// In screen coordinates; OnAppHint converts a copy and leaves this one as it is.
POINT HintPoint = {0, 0};

// The item's check mark is itself the mode flag: it is flipped first, and the new value decides
// between entering and leaving.
void TMFrame::MenuItem95Click(TObject*) {
    MenuItem95->Checked = !MenuItem95->Checked;
    HWND taskBar = TaskBar();
    if (MenuItem95->Checked) {
        fullScreen.state = WindowState;
        // Must precede the reads below: in a maximized window they would save the maximized bounds
        // instead of the normal ones.
        WindowState = wsNormal;
        fullScreen.left = Left;
        fullScreen.top = Top;
        fullScreen.width = Width;
        fullScreen.height = Height;
        if (taskBar) ShowWindow(taskBar, SW_HIDE);
        SetBounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        SetForegroundWindow(GetHandle());
    } else {
        // The reverse order of entering: the bounds are restored while the window is still normal,
        // then the old state is applied over them.
        SetBounds(fullScreen.left, fullScreen.top, fullScreen.width, fullScreen.height);
        WindowState = fullScreen.state;
        if (taskBar) ShowWindow(taskBar, SW_SHOW);
        SetForegroundWindow(GetHandle());
        // Posted, so it is handled after this click has finished. The 1 is WA_ACTIVE, which makes
        // OnActivateMsg tell the active cell it is active again.
        PostMessageA(GetHandle(), WM_ACTIVATE, 1, 0);
    }
    N4->Checked = MenuItem95->Checked;
}

void TMFrame::FormResize(TObject*) {
    const int width = Width;
    FitFramePage(Page);
    if (LineToolBox) {
        HWND box = LineToolBox->GetHandle();
        RECT r{};
        GetWindowRect(box, &r);
        // Keeps the box at a fixed distance from the right edge: a width of 1000 puts its left
        // side at 796. The height is the box's own, taken as a difference because GetWindowRect
        // answers in screen coordinates.
        MoveWindow(box, width - 204, 52, 83, r.bottom - r.top, TRUE);
    }
    if (DrawGrid1->Visible) {
        // At least 1, because it is the divisor below.
        const int columnWidth = std::max(1, int(DrawGrid1->DefaultColWidth));
        // Only ever reduces the columns: with width 1000 and columns of 100, ten columns need 1000
        // of the 850 available and become eight.
        if (columnWidth * DrawGrid1->ColCount > width - 150)
            DrawGrid1->ColCount = std::max(1, (width - 150) / columnWidth);
        ResizeQuoteStrip(true);
        UpdateSubscription(true);
        DrawGrid1->Invalidate();
    } else {
        UpdateSubscription(true);
    }
    // The null entry stands for the menu bar, which is repainted through its own window handle.
    for (TControl* c : std::initializer_list<TControl*>{ToolBar1, nullptr, PageLeftPanel, Panel2, Panel1, Panel3,
                                                        Panel5, Panel6, PageBar}) {
        if (!c) {
            if (MenuBar && MenuBar->hwnd) InvalidateRect(MenuBar->hwnd, nullptr, FALSE);
            continue;
        }
        // HandleAllocated is asked first because GetHandle would create a missing window.
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated())
            InvalidateRect(w->GetHandle(), nullptr, FALSE);
        else
            c->Invalidate();
    }
}

void TMFrame::FormActivate(TObject*) {}

void TMFrame::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_ACTIVATE:
            OnActivateMsg(message);
            return;
        case WM_NCMOUSEMOVE:
            OnNcMouseMove(message);
            return;
        default:
            TForm::Dispatch(message);
    }
}

// The low word alone holds the activation; the high word tells whether the window is minimized.
// The event handlers run before the form's own dispatch, and Result is set last so that the
// dispatch can't overwrite it.
void TMFrame::OnActivateMsg(TMessage& message) {
    const bool active = LOWORD(message.WParam) != WA_INACTIVE;
    if (Page)
        if (HWND cell = Page->ActiveCellWindow()) PostMessageA(cell, active ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
    if (active) {
        if (OnActivate) OnActivate(this);
    } else if (OnDeactivate) {
        OnDeactivate(this);
    }
    TForm::Dispatch(message);
    message.Result = 1;
}

// Tells the active cell only that the mouse is over the frame's border or caption; position and
// hit code are sent as zeros.
void TMFrame::OnNcMouseMove(TMessage&) {
    if (Page)
        if (HWND cell = Page->ActiveCellWindow()) PostMessageA(cell, WM_NCMOUSEMOVE, 0, 0);
}

// Groups 0 and 3 change menu items, so they go on to lay out the menu bar again; group 2 touches
// only tool buttons and returns early. Under SkinLayout 1 the line button stays visible even when
// show is false.
void TMFrame::ShowViewTools(bool show, int group) {
    switch (group) {
        case 0:
            LineBtn->Visible = SkinLayout == 1 || show;
            MenuItem117->Visible = show;
            break;
        case 2:
            ToolButton16->Visible = SkinLayout == 1;
            for (TToolButton* b : {CycleReport, CycleTrend, CycleTick, Cycle1, Cycle2, Cycle3, Cycle4, Cycle5, Cycle6,
                                   Cycle7, Cycle8, Cycle9, Cycle10, Cycle11, Cycle12, Cycle13, Cycle14})
                b->Visible = SkinLayout == 1 && show;
            return;
        case 3:
            N2->Visible = show;
            break;
        default:
            return;
    }
    if (MenuBar) {
        MenuBar->LayoutItems();
        MenuBar->Redraw();
    }
}

void TMFrame::OnAppHint(TObject*) {
    AnsiString hint = Application->Hint;
    const char* text = hint.c_str();
    // A hint starting with this mark leaves the tooltip as it stands.
    if (text[0] == '^') return;
    if (!ToolTip) ToolTip = new EToolTip(GetHandle());
    GetCursorPos(&HintPoint);
    HintPoint.y += 21;
    // A 64-byte buffer: at most 63 bytes, never half of a double-byte character.
    char shown[64] = {};
    const size_t length = gbk::CutLength(text, strlen(text), sizeof shown - 1);
    memcpy(shown, text, length);
    // The text is set before placing because its size decides the position.
    SIZE size = ToolTip->SetText(shown);
    const int right = Left + Width, bottom = Top + Height;
    // Flips the tip above the cursor: with bottom 800, cursor at 770 and height 20, 791 + 20
    // passes the edge, so y becomes 739.
    if (HintPoint.y + size.cy > bottom) HintPoint.y = std::max(0, int(HintPoint.y - size.cy - 32));
    if (HintPoint.x + size.cx > right) HintPoint.x = std::max(0, int(right - size.cx));
    POINT client = HintPoint;
    ::ScreenToClient(GetHandle(), &client);
    ToolTip->Show(client, shown, nullptr);
}
