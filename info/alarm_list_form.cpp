// The alarm list window.
#include "info/alarm_list_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/scoped_gdi.h"
#include "core/dialog_hold.h"
#include "info/alarm_file.h"
#include "info/alarm_frame.h"
#include "info/alarm_modify.h"
#include "info/alarm_windows.h"
#include "marketdata/stkptr.h"
#include "vcl/canvas.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Shows the engine's alarm items in a grid and lets the user add, edit and delete them. The engine
// owns the items; the grid holds text copied from them, so the handlers that change the list call
// FillGrid afterwards. Grid row r stands for item r - 1, with row 0 the titles. Adding and
// deleting also ask for a new subscription, since the set of contracts to watch may have changed.
// Closing merely hides the window and hands the keyboard to the main one.
const char* const kListTitles[8] = {"代码",     "名称",       "价格上限",         "价格下限",
                                    "现手上限", "成交量上限", "持仓（金额）上限", "状态"};

}  // namespace

void AlarmListCells(const AlarmData& item, std::string (&cells)[8]) {
    const NAMEITEM* entry = GetNameItem(item.contract);
    cells[0] = entry ? entry->code : "";
    cells[1] = entry ? entry->name : "";
    char priceFormat[16];
    // Builds the price format from the contract's decimals: 3 gives "%.3f", and an unknown
    // contract gets 2. The two price limits use it, while the volume and interest limits are shown
    // without decimals.
    std::snprintf(priceFormat, sizeof priceFormat, "%%.%df", entry ? entry->decimals : 2);
    for (int l = 0; l < kLimitCount; ++l) {
        cells[2 + l].clear();
        if (!IsAlarmLimitSet(item.limits[l])) continue;
        char text[64];
        std::snprintf(text, sizeof text, l < kLimitCurrentVolume ? priceFormat : "%.0f", double(item.limits[l]));
        cells[2 + l] = text;
    }
    // The status travels as blanks, one for armed and two for fired, so nothing readable shows in
    // the cell. BaseGridDrawCell compares this text to choose the picture; change both together.
    cells[7] = item.flags ? "  " : " ";
}

SIZE AlarmTextSize(TFont* font, const char* text) {
    SIZE size = {0, 0};
    HDC dc = GetDC(nullptr);
    // Text is measured on the screen's DC, so no window handle is needed. The former font is
    // selected back before the DC is released, because that DC is shared.
    HGDIOBJ old = SelectObject(dc, font->GetHandle());
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

void DrawAlarmStatusPicture(HDC dc, int left, int top, bool armed) {
    {
        ScopedBrush fill(dc, armed ? RGB(0, 160, 0) : RGB(220, 0, 0));
        ScopedPen edge(dc, PS_SOLID, 1, armed ? RGB(0, 96, 0) : RGB(128, 0, 0));
        Ellipse(dc, left, top, left + 14, top + 14);
    }
    if (!armed) {
        // The bar is 8 by 2 pixels, centred in the 14-pixel circle: 3 pixels remain on its left
        // and right, 6 above and below. It tells a fired item from an armed one without relying on
        // colour.
        const RECT bar = {left + 3, top + 6, left + 11, top + 8};
        FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
}

TAlartfm::TAlartfm(TComponent* owner, AlarmWindows& windows) : TForm(owner), windows_(windows) {
    SetUpDialog(this, {"Alartfm", "预警设置", 520, 300, "宋体", bsSingle, biSystemMenu | biMinimize});
    FormStyle = fsStayOnTop;
    // clang-format off
    BuildComponents(this, {
        {ToolBar1, "ToolBar1", 0, 0, 520, 26},
        ComponentRow{BAdd, "BAdd", 0, 0, -1, -1, "添加", "ToolBar1"}.Click([this](TObject* s) { BAddClick(s); }),
        ComponentRow{BModify, "BModify", 0, 0, -1, -1, "修改", "ToolBar1"}.Click([this](TObject* s) { BModifyClick(s); }),
        ComponentRow{BEraise, "BEraise", 0, 0, -1, -1, "删除", "ToolBar1"}.Click([this](TObject* s) { BEraiseClick(s); }),
        {ToolButton1, "ToolButton1", 0, 0, 8, -1, nullptr, "ToolBar1"},
        ComponentRow{BRemoveAll, "BRemoveAll", 0, 0, -1, -1, "清空列表", "ToolBar1"}.Click([this](TObject* s) { BRemoveAllClick(s); }),
        ComponentRow{tbToolBar1, "tbToolBar1", 0, 0, -1, -1, "报警记录", "ToolBar1"}.Click([this](TObject* s) { tbToolBar1Click(s); }),
        {Panel1, "Panel1", 0, 270, 520, 30},
        ComponentRow{CBSound, "CBSound", 8, 7, 160, 17, "预警时播放声音", "Panel1"}.Click([this](TObject* s) { CBSoundClick(s); }),
        ComponentRow{CBPopWin, "CBPopWin", 180, 7, 180, 17, "预警时弹出提示窗口", "Panel1"}.Hidden().Click([this](TObject* s) { CBPopWinClick(s); }),
        {BaseGrid, "BaseGrid", 0, 26, 520, 244},
        {MainMenu1, "MainMenu1"},
    });
    // clang-format on
    ToolButton1->Style = tbsSeparator;
    ToolBar1->ShowCaptions = true;
    ToolBar1->Flat = true;
    ToolBar1->ButtonWidth = 64;
    ToolBar1->Align = alTop;
    Panel1->Align = alBottom;
    Panel1->Caption = "";
    BaseGrid->Align = alClient;
    BaseGrid->ColCount = 8;
    BaseGrid->FixedCols = 0;
    // The row count goes first because a grid needs more rows than fixed rows.
    BaseGrid->RowCount = 2;
    BaseGrid->FixedRows = 1;
    BaseGrid->Options = BaseGrid->Options | goColSizing | goRowSelect;
    BaseGrid->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        BaseGridDrawCell(s, c, r, rect, st);
    };
    BaseGrid->OnDblClick = [this](TObject* s) { BModifyClick(s); };
    BaseGrid->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { BaseGridKeyDown(s, k, sh); };
    // The check boxes share the grid's key handler, so Esc hides the window when one of them has
    // the focus too. The copy has to follow the assignment above.
    CBSound->OnKeyDown = BaseGrid->OnKeyDown;
    CBPopWin->OnKeyDown = BaseGrid->OnKeyDown;

    auto item = [this](TMenuItem* parent, const char* caption, TNotifyEvent click) {
        // The menu is the owner of its entries and frees them with itself.
        auto* entry = new TMenuItem(MainMenu1);
        entry->Caption = caption;
        entry->OnClick = std::move(click);
        parent->Add(entry);
        return entry;
    };
    C1 = item(MainMenu1->Items, "控制(&C)", nullptr);
    N9 = item(C1, "报警记录(&W)", [this](TObject* s) { tbToolBar1Click(s); });
    item(C1, "-", nullptr);
    N3 = item(C1, "添加行(&A)", [this](TObject* s) { BAddClick(s); });
    N4 = item(C1, "删除行(&D)", [this](TObject* s) { BEraiseClick(s); });
    N5 = item(C1, "清空列表(&E)", [this](TObject* s) { BRemoveAllClick(s); });
    item(C1, "-", nullptr);
    N2 = item(C1, "关闭(&C)", [this](TObject* s) { ExitAction1Execute(s); });
    V1 = item(MainMenu1->Items, "显示(&V)", nullptr);
    N8 = item(V1, "工具栏(&T)", [this](TObject* s) { N8Click(s); });
    N8->Checked = true;
    Menu = MainMenu1;
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnHide = [this](TObject*) { GiveKeyboardBack(); };
    // Runs after the controls are built and the handlers set, as it writes to the grid and the
    // check boxes.
    FormCreate(this);
    DoCreate();
}

void TAlartfm::FormCreate(TObject*) {
    for (int c = 0; c < 8; ++c) BaseGrid->Cells[c][0] = kListTitles[c];
    const SIZE one = AlarmTextSize(BaseGrid->Font, "商");
    const int w = one.cx;
    // The columns add up to 33w + 98: five of 4w, one of 5w and one of 8w, seven margins of 10 and
    // the 28 of the status column. The client width below adds 20 to that. With w = 12 the columns
    // take 494 and the client area 514, so a changed column means a changed sum there.
    for (int c = 0; c <= 4; ++c) BaseGrid->ColWidths[c] = 4 * w + 10;
    BaseGrid->ColWidths[5] = 5 * w + 10;
    BaseGrid->ColWidths[6] = 8 * w + 10;
    BaseGrid->ColWidths[7] = 28;
    BaseGrid->DefaultRowHeight = one.cy + 4;
    // The form is sized by its client area, which the start-up keeps as asked; the frame is the window manager's.
    ClientWidth = 33 * w + 118;
    CBSound->Checked = windows_.Engine().SoundOn != 0;
    CBPopWin->Checked = windows_.Engine().PopupOn != 0;
    FillGrid();
}

// Rebuilds the whole grid from the engine's list, which keeps rows and item indexes in step after
// a removal or a move to the end.
void TAlartfm::FillGrid() {
    const TAlarm& alarm = windows_.Engine();
    const int count = alarm.Count();
    // An empty list still has 2 rows, since the title row needs one below it. SelectedItem does
    // not take that blank row for an item.
    BaseGrid->RowCount = count > 0 ? count + 1 : 2;
    std::string cells[8];
    // The name column is at least four characters wide, and wide enough for the longest name listed.
    int nameWidth = 4 * AlarmTextSize(BaseGrid->Font, "商").cx + 10;
    for (int i = 0; i < count; ++i) {
        AlarmListCells(alarm.Item(i), cells);
        for (int c = 0; c < 8; ++c) BaseGrid->Cells[c][i + 1] = cells[c].c_str();
        nameWidth = std::max(nameWidth, int(AlarmTextSize(BaseGrid->Font, cells[1].c_str()).cx) + 10);
    }
    BaseGrid->ColWidths[1] = nameWidth;
    // Clears what the last item left in the remaining row. The empty status cell also keeps
    // BaseGridDrawCell from painting a picture there.
    if (count == 0)
        for (int c = 0; c < 8; ++c) BaseGrid->Cells[c][1] = "";
    BaseGrid->FixedRows = 1;
    BaseGrid->Invalidate();
}

void TAlartfm::BaseGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    if (ACol != 7 || ARow < 1) return;
    const AnsiString text = BaseGrid->Cells[ACol][ARow];
    if (text.IsEmpty()) return;
    DrawAlarmStatusPicture(BaseGrid->Canvas->Handle, Rect.left + 5, Rect.top + 1, text == " ");
}

int TAlartfm::SelectedItem() const {
    const int i = BaseGrid->Row - 1;
    // Row 1 is item 0. On an empty list the blank row also gives 0, which fails the test against
    // the count, so the callers get -1 and do nothing.
    return i >= 0 && i < windows_.Engine().Count() ? i : -1;
}

void TAlartfm::BAddClick(TObject*) {
    TAlarm& alarm = windows_.Engine();
    if (alarm.Count() >= kMaxAlarmItems) {
        MessageBoxA(Handle, "报警项目个数已达到上限，无法添加。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    STKPTR picked(0, 0, 0);
    {
        // The hold is limited to this block, so it covers the contract picker and has ended before
        // the edit dialog opens.
        DialogHold hold(DialogHold::ModalOnly);
        if (!windows_.Frame().PickContract(picked)) return;
    }
    if (!GetNameItem(picked)) return;
    AlarmData record = NewAlarmItem(picked);
    if (!windows_.EditAlarm(this, record, nullptr)) return;
    // The cap is tested again inside AddItem; a refusal leaves the list, the grid and the
    // subscription untouched.
    if (alarm.AddItem(record) < 0) return;
    FillGrid();
    windows_.PostSubscriptionUpdate();
}

void TAlartfm::BModifyClick(TObject*) {
    TAlarm& alarm = windows_.Engine();
    const int i = SelectedItem();
    if (i < 0) return;
    // A copy, not a reference: the erase that follows would leave a reference into the list
    // pointing at another item or past its end.
    AlarmData record = alarm.Item(i);
    if (!GetNameItem(record.contract)) return;
    // Out of the list while it is edited, so the quotes meanwhile leave it alone.
    alarm.TakeOutForEdit(i);
    FillGrid();
    // A confirmed edit arms the item again. A cancelled one returns with its former flags and
    // trigger time, so an item that had fired stays fired.
    if (windows_.EditAlarm(this, record, nullptr)) {
        record.flags = 0;
        record.triggerTime = {};
    }
    // Runs after a cancel as well, or the item would be lost. Either way it comes back as the last
    // one, not in its former place.
    alarm.AppendEdited(record);
    FillGrid();
    // With the title row at 0, the count is the row of the last item: of 5 items, the edited one
    // is in row 5.
    BaseGrid->Row = alarm.Count();
}

void TAlartfm::BEraiseClick(TObject*) {
    const int i = SelectedItem();
    if (i < 0) return;
    const NAMEITEM* entry = GetNameItem(windows_.Engine().Item(i).contract);
    char text[96];
    std::snprintf(text, sizeof text, "删除 %s ？  ", entry ? entry->name : "");
    if (MessageBoxA(Handle, text, "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDNO) return;
    if (!windows_.Engine().RemoveItem(i)) return;
    FillGrid();
    windows_.PostSubscriptionUpdate();
}

void TAlartfm::BRemoveAllClick(TObject*) {
    // An empty list asks no question and writes no file.
    if (windows_.Engine().Count() == 0) return;
    if (MessageBoxA(Handle, "删除全部项目？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDNO) return;
    windows_.Engine().Clear();
    FillGrid();
    windows_.PostSubscriptionUpdate();
}

void TAlartfm::tbToolBar1Click(TObject*) {
    windows_.ShowTriggered();
}

void TAlartfm::CBSoundClick(TObject*) {
    // The other switch is passed on with the engine's current value, so this click changes the
    // sound alone; both are saved together.
    windows_.Engine().SetSwitches(CBSound->Checked, windows_.Engine().PopupOn);
}

void TAlartfm::CBPopWinClick(TObject*) {
    windows_.Engine().SetSwitches(windows_.Engine().SoundOn, CBPopWin->Checked);
}

void TAlartfm::N8Click(TObject*) {
    // The menu's check mark is the toolbar's state, and visibility follows it; no separate flag is
    // kept.
    N8->Checked = !N8->Checked;
    ToolBar1->Visible = N8->Checked;
}

void TAlartfm::ExitAction1Execute(TObject*) {
    Hide();
}

void TAlartfm::BaseGridKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_ESCAPE) Hide();
}

void TAlartfm::FormClose(TObject*, TCloseAction& Action) {
    // Hiding keeps the form with its column widths and toolbar choice for the next time it is
    // shown.
    Action = caHide;
}

void TAlartfm::GiveKeyboardBack() {
    // Hidden while it holds the keyboard (Esc, 关闭, the close button), the list hands it back to the main
    // window, or the keys would reach nothing until a click: unowned, the list leaves no window to take it.
    if (!HandleAllocated()) return;
    const HWND focus = GetFocus();
    // Returns when the list is not the active window and the focus is neither on it nor on a
    // child, so hiding it while the user works in another window takes no focus away from there.
    if (GetActiveWindow() != GetHandle() && focus != GetHandle() && !IsChild(GetHandle(), focus)) return;
    windows_.Frame().TakeKeyboardBack();
}
