// The main frame's tools-menu commands: the quote boards' grid lines, "工具" as it opens, the user folder, quote
// cycling, the option filter form (made on first use with the frame as owner) and the test tools' switches,
// timing and latency records.
#include "commands/commands.h"
#include "core/time_recorder.h"
#include "mainframe/frame_click.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe.h"
#include "marketdata/data_agent.h"
#include "net/latency_log.h"
#include "net/real_clnt.h"
#include "options/option_filter_form.h"
#include "vcl/menus.h"

// The mark is flipped first and its new value handed on, so the mark and the boards' grid lines
// agree.
void TMFrame::N51Click(TObject*) {
    N51->Checked = !N51->Checked;
    Command->SetBoardGridLines(N51->Checked);
}

void TMFrame::OptionFiltClick(TObject*) {
    ShowOptionFilterForm(this);
}

// Runs as the menu opens: MenuItem145 is offered only while the active view is a quote board.
void TMFrame::MenuItem143Click(TObject*) {
    MenuItem145->Visible = Command->ActiveIsQuoteBoard();
}

void TMFrame::N30Click(TObject*) {
    Command->OpenUserFolder();
}

// The mark copies the answer instead of being flipped, so it shows what PageRotation really holds
// after the dialog.
void TMFrame::N55Click(TObject*) {
    Shell->PageRotation = Command->AskQuoteCycling(Shell->PageTime);
    N55->Checked = Shell->PageRotation;
}

// BarAgentsHalved is assigned from the mark, not toggled on its own, so the two cannot get out of
// step here. T2Click treats BarAgentsHistoryOnly the same way.
void TMFrame::KH1Click(TObject*) {
    KH1->Checked = !KH1->Checked;
    BarAgentsHalved = KH1->Checked;
}

void TMFrame::T2Click(TObject*) {
    T2->Checked = !T2->Checked;
    BarAgentsHistoryOnly = T2->Checked;
}

// Start, stop and write are three separate commands on the one shared recorder; V2Click writes
// whatever it holds at that moment and does not stop it.
void TMFrame::S3Click(TObject*) {
    TimeRecorder::Instance().Start();
}

void TMFrame::T4Click(TObject*) {
    TimeRecorder::Instance().Stop();
}

void TMFrame::V2Click(TObject*) {
    TimeRecorder::Instance().WriteCsv(".\\SpeedTest");
}

// Without a real-time client both latency commands do nothing.
void TMFrame::R4Click(TObject*) {
    if (GetRealClient()) ClearLatencyLog();
}

void TMFrame::V3Click(TObject*) {
    if (GetRealClient()) WriteLatencyCsv();
}

// The same kind of table as SystemToolsHandlerBlock: built once at the first call, with names that
// have to match the handler names looked up.
const FrameHandlerBlock& ToolsMenuHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"OptionFiltClick", BindMemberClick<&TMFrame::OptionFiltClick>},
        {"N51Click", BindMemberClick<&TMFrame::N51Click>},
        {"MenuItem143Click", BindMemberClick<&TMFrame::MenuItem143Click>},
        {"N30Click", BindMemberClick<&TMFrame::N30Click>},
        {"N55Click", BindMemberClick<&TMFrame::N55Click>},
        {"KH1Click", BindMemberClick<&TMFrame::KH1Click>},
        {"T2Click", BindMemberClick<&TMFrame::T2Click>},
        {"S3Click", BindMemberClick<&TMFrame::S3Click>},
        {"T4Click", BindMemberClick<&TMFrame::T4Click>},
        {"V2Click", BindMemberClick<&TMFrame::V2Click>},
        {"R4Click", BindMemberClick<&TMFrame::R4Click>},
        {"V3Click", BindMemberClick<&TMFrame::V3Click>},
    };
    return block;
}
