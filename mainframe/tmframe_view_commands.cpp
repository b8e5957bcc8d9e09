// The main frame's view and chart commands: the toolbar's chart, zoom, back and reload buttons, the page menu's cell
// items, "分析" kept in step with the active candlestick chart and forwarding to it, and "特色功能", which switches
// the cell to the chart it needs first. The rules live in the frame's Commands.
#include "charts/tech_settings.h"
#include "commands/commands.h"
#include "core/window_messages.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "vcl/menus.h"

// Clicks from the toolbar and menus end here and go on to Command, which does the work. Cell items
// post a window message through it, while chart items name a ViewKind and a ViewCommand. Handlers
// that open a submenu ask Command for the current state and set visibility and check marks from
// it. Some handlers call another one with its menu item as sender, so a change to the called
// handler reaches both entries. The table at the end ties handler names to these methods.
void TMFrame::ToolButton1Click(TObject*) {
    Command->StepBack();
}

void TMFrame::ToolButton3Click(TObject*) {
    Command->ShowKLineChart();
}

void TMFrame::CycleTrendClick(TObject*) {
    Command->ShowTrendChart();
}

void TMFrame::ToolButton6Click(TObject*) {
    Command->ZoomActiveView(true);
}

void TMFrame::ToolButton7Click(TObject*) {
    Command->ZoomActiveView(false);
}

// Goes through the menu item's handler, so that button and menu share one reload path.
void TMFrame::ToolButton9Click(TObject*) {
    N22Click(N22);
}

void TMFrame::N22Click(TObject*) {
    Command->ReloadChart();
}

void TMFrame::CycleReportClick(TObject*) {
    Command->PostCellMessage(WM_CELL_SHOW_BOARD);
}

void TMFrame::N14Click(TObject*) {
    Command->PostCellMessage(WM_CELL_SHOW_BOARD);
}

void TMFrame::TICK1Click(TObject*) {
    Command->PostCellMessage(WM_CELL_SHOW_TICK);
}

// Passes its 0 explicitly, where the other cell posts leave that argument to the default.
void TMFrame::N15Click(TObject*) {
    Command->PostCellMessage(WM_CELL_SHOW_TREND, 0);
}

void TMFrame::N16Click(TObject*) {
    Command->PostCellMessage(WM_CELL_SHOW_KLINE);
}

void TMFrame::T5Click(TObject*) {
    Command->PostCellMessage(WM_CELL_SHOW_TBOARD);
}

void TMFrame::N57Click(TObject*) {
    Command->PostCellMessage(WM_CELL_CLOSE);
}

void TMFrame::N58Click(TObject*) {
    Command->PostCellMessage(WM_CELL_SPLIT_H);
}

void TMFrame::N59Click(TObject*) {
    Command->PostCellMessage(WM_CELL_SPLIT_V);
}

void TMFrame::MenuItem145Click(TObject*) {
    Command->EditBoardColumns();
}

// One handler for three items, told apart by the sender: N42 sends 1, N43 sends 2, and any other
// sender, N40 included, sends 0. MenuItem117Click turns the same numbers back into check marks, so
// both must change together.
void TMFrame::N40Click(TObject* Sender) {
    Command->TellActiveView(ViewKind::KLine, ViewCommand::ExRights, Sender == N42 ? 1 : Sender == N43 ? 2 : 0);
}

void TMFrame::MenuItem117Click(TObject*) {
    const AnalysisMenuState state = Command->AnalysisMenu();
    // Set whatever view is active; the marks and axis items below are touched only for an active
    // candlestick chart and otherwise keep their last values.
    N39->Visible = state.exRightsShown;
    if (Command->ActiveIs(ViewKind::KLine)) {
        // Exactly one of the three ends up checked: mode 1 checks N42, mode 2 checks N43, and
        // every other value falls back to N40.
        for (TMenuItem* item : {N40, N42, N43})
            item->Checked = item == (state.exRightsMode == 1 ? N42 : state.exRightsMode == 2 ? N43 : N40);
        D1->Visible = state.overlayAxisShown;
        if (state.overlayAxisShown) {
            R1->Checked = state.overlayRelative;
            R2->Checked = !state.overlayRelative;
        }
        P1->Visible = state.percentAxisShown;
    }
    // Runs for any active view. The callback captures this frame, so a chosen item must not fire
    // after the frame is gone.
    Command->BuildIndicatorMenu(I1, this, [this](TObject* s) { RefreshIndex(s); });
}

// Any active view other than the candlestick chart is addressed as the trend chart. The choice is
// made at the moment of the call, which N76Click relies on after switching charts.
void TMFrame::N65Click(TObject*) {
    Command->TellActiveView(Command->ActiveIs(ViewKind::KLine) ? ViewKind::KLine : ViewKind::Trend,
                            ViewCommand::AddOverlay);
}

// The axis choice travels in the item's Tag, so items sharing this handler differ only by that
// number. A sender that is not a menu item, or is null, does nothing.
void TMFrame::R1Click(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender))
        Command->TellActiveView(ViewKind::KLine, ViewCommand::OverlayAxis, int32_t(item->Tag));
}

void TMFrame::A1Click(TObject*) {
    Command->TellActiveView(ViewKind::KLine, ViewCommand::Arbitrage);
}

void TMFrame::Q2Click(TObject*) {
    Command->TellActiveView(ViewKind::KLine, ViewCommand::ZoneStatistics);
}

// The two marks come from different places: one from Command's state, the other from the global
// ChartReverseSub. Without an active candlestick chart both keep their last values.
void TMFrame::G1Click(TObject*) {
    if (!Command->ActiveIs(ViewKind::KLine)) return;
    CtrlR1->Checked = Command->AnalysisMenu().reverseAxisOn;
    S2->Checked = ChartReverseSub;
}

// Sends only the toggle and leaves the check mark alone; G1Click sets it from the chart's state.
void TMFrame::CtrlR1Click(TObject*) {
    Command->TellActiveView(ViewKind::KLine, ViewCommand::ToggleReverseAxis);
}

void TMFrame::S2Click(TObject*) {
    Command->TellActiveView(ViewKind::KLine, ViewCommand::ToggleReverseSub);
}

void TMFrame::MenuItem127Click(TObject*) {
    Command->TellActiveView(ViewKind::KLine, ViewCommand::IndicatorParameters);
}

void TMFrame::R3Click(TObject*) {
    Command->TellActiveView(ViewKind::KLine, ViewCommand::ReferenceLines);
}

void TMFrame::N81Click(TObject*) {
    Command->RunIndicatorManager();
}

// Fills N82 with the same builder and callback that MenuItem117Click uses for I1, so a choice from
// either menu ends in RefreshIndex.
void TMFrame::N70Click(TObject*) {
    Command->BuildIndicatorMenu(N82, this, [this](TObject* s) { RefreshIndex(s); });
}

void TMFrame::HistoryRecall(TObject* Sender) {
    Command->RecallHistory(Sender);
}

void TMFrame::N75Click(TObject*) {
    // The command below is addressed to the trend chart, so that chart must be active first. One
    // already active is not opened again.
    if (!Command->ActiveIs(ViewKind::Trend)) Command->ShowTrendChart();
    // 价量分布: the trend chart's side page of F2.
    Command->TellActiveView(ViewKind::Trend, ViewCommand::ShowSubPage, 30);
}

// Both chart kinds take an overlay, so an active trend chart stays. From any other view the
// candlestick chart is opened first, and N65Click then asks again which kind is active.
void TMFrame::N76Click(TObject*) {
    if (!Command->ActiveIs(ViewKind::KLine) && !Command->ActiveIs(ViewKind::Trend)) Command->ShowKLineChart();
    N65Click(N65);
}

// The switch must come before A1Click, which addresses the candlestick chart without checking what
// is active.
void TMFrame::N77Click(TObject*) {
    if (!Command->ActiveIs(ViewKind::KLine)) Command->ShowKLineChart();
    A1Click(A1);
}

void TMFrame::N78Click(TObject*) {
    if (!Command->ActiveIs(ViewKind::KLine)) Command->ShowKLineChart();
    N81Click(N81);
}

// The item's caption is what identifies the indicator, so altering the text of a built item alters
// what is chosen. The temporary string lives only until the call returns; ChooseIndicator gets a
// pointer valid for that long.
void TMFrame::RefreshIndex(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) Command->ChooseIndicator(AnsiString(item->Caption).c_str());
}

// The block is built on the first call and lives until the program ends, so the returned reference
// may be kept. The compiler checks the member in each entry but not the string beside it, so a
// renamed handler needs both edited. RefreshIndex has no entry because the menu callbacks call it
// directly.
const FrameHandlerBlock& ViewCommandHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"ToolButton1Click", BindMemberClick<&TMFrame::ToolButton1Click>},
        {"ToolButton3Click", BindMemberClick<&TMFrame::ToolButton3Click>},
        {"CycleTrendClick", BindMemberClick<&TMFrame::CycleTrendClick>},
        {"ToolButton6Click", BindMemberClick<&TMFrame::ToolButton6Click>},
        {"ToolButton7Click", BindMemberClick<&TMFrame::ToolButton7Click>},
        {"ToolButton9Click", BindMemberClick<&TMFrame::ToolButton9Click>},
        {"N22Click", BindMemberClick<&TMFrame::N22Click>},
        {"CycleReportClick", BindMemberClick<&TMFrame::CycleReportClick>},
        {"N14Click", BindMemberClick<&TMFrame::N14Click>},
        {"TICK1Click", BindMemberClick<&TMFrame::TICK1Click>},
        {"N15Click", BindMemberClick<&TMFrame::N15Click>},
        {"N16Click", BindMemberClick<&TMFrame::N16Click>},
        {"T5Click", BindMemberClick<&TMFrame::T5Click>},
        {"N57Click", BindMemberClick<&TMFrame::N57Click>},
        {"N58Click", BindMemberClick<&TMFrame::N58Click>},
        {"N59Click", BindMemberClick<&TMFrame::N59Click>},
        {"MenuItem145Click", BindMemberClick<&TMFrame::MenuItem145Click>},
        {"N40Click", BindMemberClick<&TMFrame::N40Click>},
        {"MenuItem117Click", BindMemberClick<&TMFrame::MenuItem117Click>},
        {"N65Click", BindMemberClick<&TMFrame::N65Click>},
        {"R1Click", BindMemberClick<&TMFrame::R1Click>},
        {"A1Click", BindMemberClick<&TMFrame::A1Click>},
        {"Q2Click", BindMemberClick<&TMFrame::Q2Click>},
        {"G1Click", BindMemberClick<&TMFrame::G1Click>},
        {"CtrlR1Click", BindMemberClick<&TMFrame::CtrlR1Click>},
        {"S2Click", BindMemberClick<&TMFrame::S2Click>},
        {"MenuItem127Click", BindMemberClick<&TMFrame::MenuItem127Click>},
        {"R3Click", BindMemberClick<&TMFrame::R3Click>},
        {"N81Click", BindMemberClick<&TMFrame::N81Click>},
        {"N70Click", BindMemberClick<&TMFrame::N70Click>},
        {"HistoryRecall", BindMemberClick<&TMFrame::HistoryRecall>},
        {"N75Click", BindMemberClick<&TMFrame::N75Click>},
        {"N76Click", BindMemberClick<&TMFrame::N76Click>},
        {"N77Click", BindMemberClick<&TMFrame::N77Click>},
        {"N78Click", BindMemberClick<&TMFrame::N78Click>},
    };
    return block;
}
