// The triggered-alarm window.
#include "info/alarm_window.h"

#include <algorithm>
#include <cstdio>

#include "core/util_globals.h"
#include "info/alarm_frame.h"
#include "info/alarm_list_form.h"
#include "info/alarm_windows.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "vcl/canvas.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"

// Shows the alarm items that have fired, in a stay-on-top window with one grid row for each.
// Refresh rebuilds the rows from the engine's list and fills RowContracts in step with them, so
// that the trend button can turn the selected row back into a contract. The price is read while a
// row's cells are made, so it is the price at the last Refresh, not at the trigger. An item whose
// contract has no name entry still gets its row, with name and price left empty. Closing only
// hides the window, so AlarmWindows can refresh and show the same one again.
void TriggeredAlarmCells(const AlarmData& item, std::string (&cells)[4]) {
    const NAMEITEM* entry = GetNameItem(item.contract);
    const TMarketData* market = entry ? GetMarket(item.contract.market) : nullptr;
    cells[0] = entry ? entry->name : "";
    char text[64];
    const SYSTEMTIME& t = item.triggerTime;
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    cells[1] = text;
    cells[2].clear();
    if (entry && market) {
        char format[16];
        std::snprintf(format, sizeof format, "%%.%df", entry->decimals);
        // Quotes are held scaled by the contract's divisor: a last of 12500 with divisor 1000 and
        // two decimals shows as 12.50. A zero divisor is taken as 1000.
        const double divisor = entry->divisor ? entry->divisor : 1000;
        std::snprintf(text, sizeof text, format, market->quotes[item.contract.index].last / divisor);
        cells[2] = text;
    }
    cells[3] = AlarmReasonText(item.flags);
}

namespace {
constexpr char kTip[] = "提示: 已经报警过的项目，不会继续报警。          除非再次对其进行设置。";
// The two halves are only measured, not shown. They must keep the wording of kTip, or the label's
// width no longer fits its sentences.
constexpr char kTipFirst[] = "提示: 已经报警过的项目，不会继续报警。";
constexpr char kTipSecond[] = "除非再次对其进行设置。";
}  // namespace

// Made without an owner, so AlarmWindows has to delete it. The constructor fills the grid itself,
// which is why ShowTriggered calls Refresh only on a window it already had.
TAlarmWin::TAlarmWin(AlarmWindows& windows) : TForm(nullptr), windows_(windows) {
    SetUpDialog(this, {"AlarmWin", "预警系统", 400, 260, "宋体", bsSingle, biSystemMenu | biMinimize});
    FormStyle = fsStayOnTop;
    // clang-format off
    BuildComponents(this, {
        {Panel1, "Panel1", 0, 226, 400, 34},
        ComponentRow{XPButton4, "XPButton4", 8, 5, 75, 24, "中止声音", "Panel1"}.Click([this](TObject* s) { XPButton4Click(s); }),
        ComponentRow{XPButton1, "XPButton1", 90, 5, 75, 24, "查看走势", "Panel1"}.Click([this](TObject* s) { XPButton1Click(s); }),
        ComponentRow{XPButton2, "XPButton2", 172, 5, 75, 24, "设置", "Panel1"}.Click([this](TObject* s) { XPButton2Click(s); }),
        ComponentRow{XPButton3, "XPButton3", 254, 5, 75, 24, "关闭", "Panel1"}.Click([this](TObject* s) { XPButton3Click(s); }),
        {Panel2, "Panel2", 0, 190, 400, 36},
        {Label1, "Label1", 6, 4, 388, 28, kTip, "Panel2"},
        {AlarmGrid, "AlarmGrid", 0, 0, 400, 190},
    });
    // clang-format on
    Panel1->Align = alBottom;
    Panel1->Caption = "";
    Panel2->Align = alBottom;
    Panel2->Caption = "";
    Label1->WordWrap = true;
    AlarmGrid->Align = alClient;
    AlarmGrid->ColCount = 4;
    AlarmGrid->FixedCols = 0;
    AlarmGrid->RowCount = 2;
    AlarmGrid->FixedRows = 1;
    AlarmGrid->Options = AlarmGrid->Options | goRowSelect;
    const char* const titles[4] = {"商品名称", "报警时间", "当前价格", "报警原因"};
    for (int c = 0; c < 4; ++c) AlarmGrid->Cells[c][0] = titles[c];
    TFont* font = AlarmGrid->Font;
    // The widths come from sample texts, not from the data; the second sample has the shape of the
    // time that TriggeredAlarmCells writes, so change both together.
    const int widths[4] = {AlarmTextSize(font, "商品代码").cx + 10, AlarmTextSize(font, "0000-00-00 00:00").cx + 30,
                           AlarmTextSize(font, "00000.00").cx + 20, AlarmTextSize(font, "超过价格上限").cx + 10};
    int sum = 0;
    for (int c = 0; c < 4; ++c) {
        AlarmGrid->ColWidths[c] = widths[c];
        sum += widths[c];
    }
    AlarmGrid->DefaultRowHeight = AlarmTextSize(font, "商").cy + 4;
    // The width follows the measured columns and replaces the 400 given at the start, so the tip's
    // room can be worked out only after this.
    ClientWidth = sum + 30;
    // The tip on one line where the window holds it; otherwise broken at its spaces, so that the second sentence
    // keeps a line of its own instead of wrapping mid-way.
    const int room = ClientWidth - 12;
    const int whole = AlarmTextSize(Label1->Font, kTip).cx;
    const int widest = std::max(AlarmTextSize(Label1->Font, kTipFirst).cx, AlarmTextSize(Label1->Font, kTipSecond).cx);
    // With 406 pixels of room, a tip of 400 gets a label of 400 and one line. A tip of 420 whose
    // longer half is 240 gets 240, so it wraps between the sentences.
    Label1->SetBounds(6, 4, whole <= room ? whole : widest, 28);
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    Refresh();
    DoCreate();
}

void TAlarmWin::Refresh() {
    // Drops the old data rows and leaves the titles in row 0. RowCount is then the index of the
    // next free row, as the loop uses it.
    AlarmGrid->RowCount = 1;
    RowContracts.clear();
    const TAlarm& alarm = windows_.Engine();
    std::string cells[4];
    // Runs backwards so that the item last in the engine's list comes first.
    for (int i = alarm.Count() - 1; i >= 0; --i) {
        const AlarmData& item = alarm.Item(i);
        // No flags means the item hasn't fired.
        if (!item.flags) continue;
        TriggeredAlarmCells(item, cells);
        const int row = AlarmGrid->RowCount;
        AlarmGrid->RowCount = row + 1;
        for (int c = 0; c < 4; ++c) AlarmGrid->Cells[c][row] = cells[c].c_str();
        // Added together with its row, so grid row n belongs to RowContracts[n - 1].
        RowContracts.push_back(item.contract);
    }
    if (RowContracts.empty()) {
        // One blank row stays below the titles. RowContracts is empty then, so XPButton1Click
        // refuses that row.
        AlarmGrid->RowCount = 2;
        for (int c = 0; c < 4; ++c) AlarmGrid->Cells[c][1] = "";
    }
    // A VCL grid needs more rows than fixed ones and gives up its fixed row when RowCount falls to
    // 1, so the title row is fixed again once a second row exists.
    AlarmGrid->FixedRows = 1;
    AlarmGrid->Invalidate();
}

void TAlarmWin::XPButton1Click(TObject*) {
    // Less one for the title row.
    const int row = AlarmGrid->Row - 1;
    if (row < 0 || row >= int(RowContracts.size()) || ModalDialogActive) return;
    // The contract may have lost its name entry since the grid was filled; the window then stays
    // open.
    if (!GetNameItem(RowContracts[row])) return;
    windows_.Frame().ShowTrend(RowContracts[row]);
    Hide();
}

void TAlarmWin::XPButton2Click(TObject*) {
    // Hidden first, as a stay-on-top window could cover the list.
    Hide();
    windows_.ShowList();
}

void TAlarmWin::XPButton3Click(TObject*) {
    Hide();
}

void TAlarmWin::XPButton4Click(TObject*) {
    windows_.Engine().StopSounds();
}

void TAlarmWin::FormActivate(TObject*) {
    // Set only on activation, so XPButton1Click checks ModalDialogActive again for itself.
    XPButton1->Enabled = !ModalDialogActive;
}

void TAlarmWin::FormClose(TObject*, TCloseAction& Action) {
    // caHide keeps the form alive, so the owner's pointer to it stays valid.
    Action = caHide;
}
