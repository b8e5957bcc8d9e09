// The option filter's form: its controls, their enabling, the run behind 执行筛选 and the block it stores.
#include "options/option_filter_form.h"

#include <cstdio>
#include <cstring>

#include "analytics/options_calculator.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_check_list_box.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_up_down.h"
#include "core/dialog_hold.h"
#include "core/guarded_heap.h"
#include "core/gui_thread.h"
#include "core/text_case.h"
#include "core/window_messages.h"
#include "marketdata/info_client.h"
#include "net/normal_clnt.h"
#include "net/ranking_delivery.h"
#include "options/option_filter_progress.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "vcl/label.h"
#include "vcl/panel.h"
#include "vcl/timer.h"
#include "views/board_services.h"
#include "win32/win32.h"

// Shows the filter dialog, turns its controls into OptionFilterInput and drives an
// OptionFilterRun, which calls back into the form to send requests, show progress and store
// results. XPButton1Click checks the input, starts the run, posts it a first message and then
// waits in the modal progress form. Meanwhile Timer1 and WM_SORT_RESULT feed the run, until
// closing the progress form lets the click handler finish and report. The run keeps its timer wish
// as a flag, so SyncTimer has to follow the calls that may change it.
TOptionFilterForm* OptionFilterForm = nullptr;

namespace {

// The calculator the filter reads the option index from; an empty one when the terminal has none yet.
const OptionsCalculator& Calculator() {
    // Static, so the reference handed out stays valid after the return.
    static OptionsCalculator none;
    const OptionsCalculator* calc = GetOptionsCalculator();
    return calc ? *calc : none;
}

std::string TextOf(TControl* control) {
    // The AnsiString is a temporary; its characters are copied into the returned string before it
    // goes.
    return AnsiString(control->Text).c_str();
}

}  // namespace

// The order counts here: controls are built and ticked before FillUnderlyings reads them, and
// Alive is set once the run and the lists exist.
TOptionFilterForm::TOptionFilterForm(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"OptionFilterForm", "期权筛选", 468, 400, "宋体", bsDialog, biSystemMenu});
    FormStyle = fsStayOnTop;
    Position = poScreenCenter;
    auto kinds = [this](TObject* s) { XPCheckBox1Click(s); };
    // Shared by all three value modes, so choosing another one also switches the premium edit off
    // again.
    auto values = [this](TObject* s) { XPRadioButton6Click(s); };
    // clang-format off
    BuildComponents(this, {
        ComponentRow{XPCheckBox1, "XPCheckBox1", 16, 12, 60, 17, "指数"}.Click(kinds),
        ComponentRow{XPCheckBox2, "XPCheckBox2", 84, 12, 60, 17, "期货"}.Click(kinds),
        {Panel1, "Panel1", 160, 8, 290, 24},
        {XPRadioButton1, "XPRadioButton1", 4, 4, 80, 17, "所有月份", "Panel1"},
        {XPRadioButton2, "XPRadioButton2", 100, 4, 70, 17, "近一月", "Panel1"},
        {XPRadioButton3, "XPRadioButton3", 190, 4, 70, 17, "近三月", "Panel1"},
        {XPCheckBox3, "XPCheckBox3", 16, 38, 60, 17, "看涨"},
        {XPCheckBox4, "XPCheckBox4", 84, 38, 60, 17, "看跌"},
        {Label1, "Label1", 16, 64, -1, -1, "标的"},
        {XPCheckListBox1, "XPCheckListBox1", 16, 80, 436, 110},
        ComponentRow{XPCheckBox5, "XPCheckBox5", 16, 202, 170, 17, "成交量大于标的成交量的"}.Click([this](TObject* s) { XPCheckBox5Click(s); }),
        {XPEdit1, "XPEdit1", 190, 200, 60, 21},
        {XPUpDown1, "XPUpDown1", 250, 200, 16, 21},
        {Label2, "Label2", 272, 204, -1, -1, "%"},
        ComponentRow{XPCheckBox6, "XPCheckBox6", 16, 230, 170, 17, "持仓量大于标的持仓量的"}.Click([this](TObject* s) { XPCheckBox6Click(s); }),
        {XPEdit2, "XPEdit2", 190, 228, 60, 21},
        {XPUpDown2, "XPUpDown2", 250, 228, 16, 21},
        {Label3, "Label3", 272, 232, -1, -1, "%"},
        ComponentRow{XPCheckBox7, "XPCheckBox7", 16, 258, 170, 17, "只选择平值期权上下"}.Click([this](TObject* s) { XPCheckBox7Click(s); }),
        {XPEdit3, "XPEdit3", 190, 256, 60, 21},
        {XPUpDown3, "XPUpDown3", 250, 256, 16, 21},
        {Label4, "Label4", 272, 260, -1, -1, "档"},
        {Panel2, "Panel2", 12, 282, 440, 26},
        ComponentRow{XPRadioButton4, "XPRadioButton4", 4, 5, 60, 17, "所有", "Panel2"}.Click(values),
        ComponentRow{XPRadioButton5, "XPRadioButton5", 70, 5, 120, 17, "只选择实值期权", "Panel2"}.Click(values),
        ComponentRow{XPRadioButton6, "XPRadioButton6", 196, 5, 90, 17, "溢价率小于", "Panel2"}.Click(values),
        {XPEdit4, "XPEdit4", 290, 3, 60, 21, nullptr, "Panel2"},
        {XPUpDown4, "XPUpDown4", 350, 3, 16, 21, nullptr, "Panel2"},
        {Label5, "Label5", 372, 7, -1, -1, "% 的期权", "Panel2"},
        {Label6, "Label6", 16, 324, -1, -1, "筛选结果存储到"},
        {XPComboBox1, "XPComboBox1", 110, 320, 160, 21},
        {Label7, "Label7", 276, 324, -1, -1, "板块"},
        ComponentRow{XPButton1, "XPButton1", 280, 360, 80, 25, "执行筛选"}.Click([this](TObject* s) { XPButton1Click(s); }),
        ComponentRow{XPButton2, "XPButton2", 372, 360, 80, 25, "放弃"}.Click([this](TObject* s) { XPButton2Click(s); }),
        {Timer1, "Timer1"},
    });
    // clang-format on
    for (TPanel* p : {Panel1, Panel2}) p->BevelOuter = bvNone;
    for (TXPCheckBox* c : {XPCheckBox1, XPCheckBox2, XPCheckBox3, XPCheckBox4}) c->Checked = true;
    XPRadioButton1->Checked = true;
    XPRadioButton4->Checked = true;
    XPCheckListBox1->Columns = 4;
    // Pairs an edit with its up-down and range. The range belongs to the up-down; typed text is
    // checked by ReadOptionFilterCriteria. Of the four, just the premium rate goes below zero.
    const struct {
        TXPEdit* edit;
        TXPUpDown* upDown;
        int min, max;
    } pairs[] = {{XPEdit1, XPUpDown1, 0, 30000},
                 {XPEdit2, XPUpDown2, 0, 30000},
                 {XPEdit3, XPUpDown3, 0, 1000},
                 {XPEdit4, XPUpDown4, -100, 100}};
    for (const auto& p : pairs) {
        p.upDown->Min = p.min;
        p.upDown->Max = p.max;
        p.upDown->Thousands = false;
        p.upDown->Associate = p.edit;
        p.edit->Text = "0";
        // The edits start disabled because their check boxes and the premium radio button start
        // unticked; the click handlers below enable them.
        p.edit->Enabled = false;
        p.upDown->Enabled = false;
    }
    XPComboBox1->Style = csDropDown;
    XPButton1->Default = true;
    XPButton2->Cancel = true;
    // Stays off until the run asks for it through SyncTimer; it then fires about every 10 ms.
    Timer1->Enabled = false;
    Timer1->Interval = 10;
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };

    // The run sees the form through its OptionFilterRunSide interface, which is how it reaches
    // SendQuoteRequest, ReplyPath and the progress calls.
    Run = std::make_unique<OptionFilterRun>(Calculator(), static_cast<OptionFilterRunSide&>(*this));
    FillUnderlyings();
    Alive = 1;
    DoCreate();
}

// ShowOptionFilterForm may already have put a newer form in the global, so the pointer is cleared
// just when it still names this one.
TOptionFilterForm::~TOptionFilterForm() {
    if (OptionFilterForm == this) OptionFilterForm = nullptr;
}

// False means that nothing was sent: there is no client of the right type, no entry to ask for or
// no memory for the list.
bool TOptionFilterForm::SendQuoteRequest(int request, int column, const std::vector<STKMS>& entries) {
    auto* client = dynamic_cast<TNormalClnt*>(GetInfoClient());
    if (!client || entries.empty()) return false;
    // The entries belong to the caller, so the client gets a copy of its own, from the guarded
    // heap.
    auto* list = static_cast<STKMS*>(GuardedAlloc(sizeof(STKMS) * entries.size()));
    if (!list) return false;
    memcpy(list, entries.data(), sizeof(STKMS) * entries.size());
    // The client owns the list from here; the reply comes back to this window.
    client->RequestSortData(uint32_t(request), column, int(entries.size()), list, uint32_t(uintptr_t(GetHandle())), 2);
    return true;
}

// No separator is put between folder and number, so TempFolder has to end with one. Reply 12 gives
// the folder followed by "12.tmp".
std::string TOptionFilterForm::ReplyPath(int reply) {
    char path[300];
    snprintf(path, sizeof path, "%s%d.tmp", TempFolder, reply);
    return std::string(path);
}

// Progress is first created in XPButton1Click, so it is null until a run has been started.
void TOptionFilterForm::ShowProgress(int position) {
    if (Progress) Progress->SetPosition(position);
}

// SaveResultBlock takes the results from Run->Results, so the run must have filled them before it
// calls this.
bool TOptionFilterForm::StoreResults(const std::vector<STKPTR>&) {
    return SaveResultBlock();
}

// Closing ends the ShowModal in XPButton1Click, which then goes on to Finish. Outside that modal
// loop there is nothing to end.
void TOptionFilterForm::CloseProgress() {
    if (Progress && Progress->IsModal()) Progress->Close();
}

// Item i of the list stands for UnderlyingCodes[i], and TickedCodes relies on that, so the two are
// filled together. A refill ticks all items again, and ticks the user had taken away are lost.
void TOptionFilterForm::FillUnderlyings() {
    UnderlyingCodes = OptionFilterUnderlyings(Calculator(), XPCheckBox1->Checked, XPCheckBox2->Checked);
    XPCheckListBox1->Items->Clear();
    for (size_t i = 0; i < UnderlyingCodes.size(); ++i) {
        XPCheckListBox1->Items->Add(UnderlyingCodes[i].c_str());
        XPCheckListBox1->Checked[int(i)] = true;
    }
}

void TOptionFilterForm::FillBlockList() {
    BlockList = OptionFilterBlocks();
    XPComboBox1->Items->Clear();
    // The object slot carries the block id itself as a pointer-sized number, not a real object, so
    // it must not be dereferenced or freed.
    for (const OptionFilterBlock& block : BlockList)
        XPComboBox1->Items->AddObject(block.name.c_str(), reinterpret_cast<TObject*>(intptr_t(block.blockId)));
    // Without any user block the selection is left alone, and the user types a name for a new one.
    if (!BlockList.empty()) XPComboBox1->ItemIndex = 0;
}

void TOptionFilterForm::DoShow() {
    // Done on showing rather than in the constructor, because the form is reused and user blocks
    // may have been added or removed in between.
    FillBlockList();
    TForm::DoShow();
}

OptionFilterInput TOptionFilterForm::ReadInput() const {
    OptionFilterInput in;
    in.monthMode = XPRadioButton2->Checked ? 1 : (XPRadioButton3->Checked ? 2 : 0);
    in.calls = XPCheckBox3->Checked;
    in.puts = XPCheckBox4->Checked;
    in.volumeOn = XPCheckBox5->Checked;
    in.openInterestOn = XPCheckBox6->Checked;
    in.levelsOn = XPCheckBox7->Checked;
    in.volume = TextOf(XPEdit1);
    in.openInterest = TextOf(XPEdit2);
    in.levels = TextOf(XPEdit3);
    in.valueMode = XPRadioButton5->Checked ? 1 : (XPRadioButton6->Checked ? 2 : 0);
    in.premium = TextOf(XPEdit4);
    // The combo box takes typed text, so this may be a name that is not in the list; saving then
    // creates a block with it.
    in.blockName = TextOf(XPComboBox1);
    return in;
}

std::vector<std::string> TOptionFilterForm::TickedCodes() const {
    std::vector<std::string> codes;
    // Bounded by the codes as well as the items, so neither is read past its end should they
    // differ in length.
    for (size_t i = 0; i < UnderlyingCodes.size() && int(i) < XPCheckListBox1->Items->Count; ++i)
        if (XPCheckListBox1->Checked[int(i)]) codes.push_back(UnderlyingCodes[i]);
    return codes;
}

void TOptionFilterForm::Tell(const std::string& text) {
    MessageBoxA(GetHandle(), text.c_str(), "提示", MB_OK);
}

// Copies the run's wish onto the real timer; the run itself does not touch the control.
void TOptionFilterForm::SyncTimer() {
    Timer1->Enabled = Run->TimerEnabled;
}

bool TOptionFilterForm::SaveResultBlock() {
    const std::string name = TextOf(XPComboBox1);
    // The name is looked up without regard to case when saving. A match adds to that block;
    // otherwise the -1 makes SaveOptionFilterResults create one.
    return SaveOptionFilterResults(Run->Results, FindOptionFilterBlock(BlockList, name), name, GetQuoteBoardServices());
}

void TOptionFilterForm::XPButton1Click(TObject*) {
    OptionFilterCriteria criteria;
    SYSTEMTIME now;
    // The time is taken at the click, so the one- and three-month windows count from this run and
    // not from when the form was opened.
    GetLocalTime(&now);
    const std::string error = ReadOptionFilterCriteria(
        ReadInput(), PackedDateTime::Make(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute), criteria);
    // A refused input ends here, before the progress form or the run is touched, and the user can
    // correct it in the open form.
    if (!error.empty()) {
        Tell(error);
        return;
    }
    // Created for the first run and kept for later ones, which is why it is reset before use. The
    // form is its owner.
    if (!Progress) Progress = new TVXProgressForm(this);
    Progress->Reset();
    Run->Start(criteria, TickedCodes());
    SyncTimer();
    // Posted, not sent, so it waits in the queue until the modal loop below takes it. Handled at
    // once, it would reach the run before the progress form is modal, and CloseProgress would then
    // have nothing to close. RequestSeq is read after Start so that it belongs to this run.
    PostMessageA(GetHandle(), WM_SORT_RESULT, WPARAM(Run->RequestSeq), LPARAM(Run->RequestSeq));
    {
        // The braces end the hold together with the progress form, before a message box is shown.
        DialogHold hold(DialogHold::ModalOnly);
        Progress->ShowModal();
    }
    // Taken before Finish is called, so it rests on the run as the progress form left it. It holds
    // for a run that is done, idle and has at least one result.
    const bool stored = Run->Done && Run->Status == FilterStatus::Idle && !Run->Results.empty();
    const std::string message = Run->Finish(TextOf(XPComboBox1));
    // No message means there is nothing to tell, and the form stays open.
    if (message.empty()) return;
    Tell(message);
    // After a run without results the form stays open, so the criteria can be changed and tried
    // again.
    if (stored) Close();
}

void TOptionFilterForm::XPButton2Click(TObject*) {
    Close();
}

// Serves both kind boxes, since the list depends on the two together.
void TOptionFilterForm::XPCheckBox1Click(TObject*) {
    FillUnderlyings();
}

// Just enables or disables: the typed text stays, and ReadRatio ignores it while the box is
// unticked.
void TOptionFilterForm::XPCheckBox5Click(TObject*) {
    XPEdit1->Enabled = XPCheckBox5->Checked;
    XPUpDown1->Enabled = XPCheckBox5->Checked;
}

void TOptionFilterForm::XPCheckBox6Click(TObject*) {
    XPEdit2->Enabled = XPCheckBox6->Checked;
    XPUpDown2->Enabled = XPCheckBox6->Checked;
}

void TOptionFilterForm::XPCheckBox7Click(TObject*) {
    XPEdit3->Enabled = XPCheckBox7->Checked;
    XPUpDown3->Enabled = XPCheckBox7->Checked;
}

void TOptionFilterForm::XPRadioButton6Click(TObject*) {
    XPEdit4->Enabled = XPRadioButton6->Checked;
    XPUpDown4->Enabled = XPRadioButton6->Checked;
}

// A tick may change the run's timer flag, so it is copied back straight away; otherwise the timer
// would go on firing after the run wanted it off.
void TOptionFilterForm::Timer1Timer(TObject*) {
    Run->Tick();
    SyncTimer();
}

// Both the message posted by XPButton1Click and the client's replies come in here, as
// SendQuoteRequest gives this window's handle. The message is answered here and not passed on to
// TForm.
void TOptionFilterForm::WndProc(TMessage& message) {
    if (message.Msg == WM_SORT_RESULT) {
        Run->OnSortResult(int(message.WParam), int(message.LParam));
        SyncTimer();
        message.Result = 0;
        return;
    }
    TForm::WndProc(message);
}

TOptionFilterForm* ShowOptionFilterForm(TComponent* owner) {
    AssertGuiThread();
    // One form is reused between calls. A form that is no longer Alive is replaced, and its
    // destructor then leaves the new pointer alone.
    if (!OptionFilterForm || !OptionFilterForm->Alive) OptionFilterForm = new TOptionFilterForm(owner);
    OptionFilterForm->Show();
    OptionFilterForm->BringToFront();
    return OptionFilterForm;
}
