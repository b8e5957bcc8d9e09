// The main frame's construction: the form's properties, its areas and skin, the events bound to the handler blocks by
// name, and the message dispatch table.
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"

#include <cstring>
#include <sstream>

#include "charts/line_tool_host.h"
#include "commands/app_message.h"
#include "commands/command_frame.h"
#include "commands/commands.h"
#include "commands/date_picker_dlg.h"
#include "commands/quote_option_dlg.h"
#include "controls/banner_splitter.h"
#include "controls/menu_bar.h"
#include "controls/owner_draw_panel.h"
#include "controls/tool_tip.h"
#include "info/news_index.h"
#include "mainframe/frame_line_tools.h"
#include "mainframe/frame_page.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/page_bar.h"
#include "mainframe/quote_strip.h"
#include "mainframe/shell_frame.h"
#include "mainframe/shell_state.h"
#include "mainframe/tmframe_later.h"
#include "marketdata/blocks.h"
#include "net/main_frame_handle.h"
#include "trading/trade_area.h"
#include "trading/set_stop_order_dlg.h"
#include "trading/trade_lists.h"
#include "info/alarm_engine.h"
#include "info/alarm_frame.h"
#include "info/alarm_windows.h"
#include "trading/trade_frame.h"
#include "vcl/application.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/timer.h"
#include "views/view_dialogs.h"

const char* const kFrameFormEvents =
    "OnActivate=FormActivate OnClose=FormClose OnCloseQuery=FormCloseQuery OnCreate=FormCreate "
    "OnResize=FormResize OnShow=FormShow";

namespace {

bool BindFormEvent(TMFrame& f, TComponent* c, const std::string& event) {
    if (c != &f) return false;
    TMFrame* frame = &f;
    if (event == "OnActivate") {
        f.OnActivate = [frame](TObject* s) { frame->FormActivate(s); };
    } else if (event == "OnClose") {
        f.OnClose = [frame](TObject* s, TCloseAction& a) { frame->FormClose(s, a); };
    } else if (event == "OnCloseQuery") {
        f.OnCloseQuery = [frame](TObject* s, bool& can) { frame->FormCloseQuery(s, can); };
    } else if (event == "OnCreate") {
        f.OnCreate = [frame](TObject* s) { frame->FormCreate(s); };
    } else if (event == "OnShow") {
        f.OnShow = [frame](TObject* s) { frame->FormShow(s); };
    } else if (event == "OnResize") {
        f.OnResize = [frame](TObject* s) { frame->FormResize(s); };
    } else {
        return false;
    }
    return true;
}

bool BindToolBarDraw(TMFrame& f, TComponent* c, const std::string& event) {
    auto* bar = dynamic_cast<TToolBar*>(c);
    if (!bar || event != "OnAdvancedCustomDraw") return false;
    TMFrame* frame = &f;
    bar->OnAdvancedCustomDraw = [frame](TToolBar* s, const TRect& r, TCustomDrawStage st, bool& d) {
        frame->ToolBar1AdvancedCustomDraw(s, r, st, d);
    };
    return true;
}

bool BindToolBarDrawButton(TMFrame& f, TComponent* c, const std::string& event) {
    auto* bar = dynamic_cast<TToolBar*>(c);
    if (!bar || event != "OnAdvancedCustomDrawButton") return false;
    TMFrame* frame = &f;
    bar->OnAdvancedCustomDrawButton = [frame](TToolBar* s, TToolButton* b, TCustomDrawState st, TCustomDrawStage sg,
                                              bool& d) { frame->ToolBar1AdvancedCustomDrawButton(s, b, st, sg, d); };
    return true;
}

bool BindPageLeftPanelDraw(TMFrame& f, TComponent* c, const std::string& event) {
    auto* panel = dynamic_cast<TOwnerDrawPanel*>(c);
    if (!panel || event != "OnDraw") return false;
    TMFrame* frame = &f;
    panel->OnDraw = [frame](TObject* s, HDC dc, RECT* r) { frame->PageLeftPanelDraw(s, dc, r); };
    return true;
}

}  // namespace

const FrameHandlerBlock& ShellHandlerBlock() {
    static const FrameHandlerBlock block = {
        {"FormActivate", BindFormEvent},
        {"FormClose", BindFormEvent},
        {"FormCloseQuery", BindFormEvent},
        {"FormCreate", BindFormEvent},
        {"FormResize", BindFormEvent},
        {"FormShow", BindFormEvent},
        {"MenuItem95Click", BindMemberNotify<&TMFrame::MenuItem95Click>},
        {"C1Click", BindMemberNotify<&TMFrame::C1Click>},
        {"N73Click", BindMemberNotify<&TMFrame::N73Click>},
        {"Timer1Timer", BindMemberNotify<&TMFrame::Timer1Timer>},
        {"Timer2Timer", BindMemberNotify<&TMFrame::Timer2Timer>},
        {"StatusBarResize", BindMemberNotify<&TMFrame::StatusBarResize>},
        {"Panel9Resize", BindMemberNotify<&TMFrame::Panel9Resize>},
        {"ToolBar1AdvancedCustomDraw", BindToolBarDraw},
        {"ToolBar1AdvancedCustomDrawButton", BindToolBarDrawButton},
        {"PageLeftPanelDraw", BindPageLeftPanelDraw},
    };
    return block;
}

// The blocks the form's files define, as the build lists them.
#define VX_FRAME_HANDLER_BLOCK(name) const FrameHandlerBlock& name();
#include "frame_handler_blocks.inc"
#undef VX_FRAME_HANDLER_BLOCK

const std::vector<const FrameHandlerBlock*>& FrameHandlerBlocks() {
    static const std::vector<const FrameHandlerBlock*> blocks = {
#define VX_FRAME_HANDLER_BLOCK(name) &name(),
#include "frame_handler_blocks.inc"
#undef VX_FRAME_HANDLER_BLOCK
    };
    return blocks;
}

namespace {

// Every handler block by handler name. A name in two blocks would bind one event twice: the first block keeps it.
const std::unordered_map<std::string, const FrameHandler*>& HandlersByName() {
    static const auto map = [] {
        std::unordered_map<std::string, const FrameHandler*> m;
        for (const FrameHandlerBlock* block : FrameHandlerBlocks())
            for (const FrameHandler& h : *block) m.emplace(h.name, &h);
        return m;
    }();
    return map;
}

}  // namespace

namespace {

// "00:00" in the clock's font with its one-pixel margin, and a page name of about ten characters.
constexpr int kClockPanelWidth = 44;
constexpr int kPageNamePanelWidth = 120;

}  // namespace

TMFrame::TMFrame(TComponent* owner) : TForm(owner) {
    // The form's own properties.
    BorderStyle = bsNone;
    FormStyle = fsMDIForm;
    Caption = "衡舟";
    Font->Name = "宋体";
    Font->Height = -12;
    SetBounds(0, 0, 640, 460);
    BuildComponents();
    NameLineToolItems(*this);
    MainFrameHandle = GetHandle();
    ViewServiceSet = std::make_unique<FrameViewServiceSet>(*this);
    if (!GetLineToolHost()) {
        OwnLineTools = MakeFrameLineTools(*this);
        SetLineToolHost(OwnLineTools.get());
    }

    Timer1->Interval = 1000;
    Timer1->Enabled = false;
    // The ticker timer wakes only while news scrolls or a board scroll is settling.
    Timer2->Interval = 30;
    Timer2->Enabled = false;
    Timer3->Interval = 4000;
    Timer3->Enabled = false;
    // Disabled in the form: the sixth web link and the latency log's restart.
    N25->Enabled = false;
    R4->Enabled = false;
    Splitter2->MinSize = 218;
    Panel9->Align = alTop;
    Panel9->Height = 42;
    StatusBar->Align = alBottom;
    // The panels copy their stretches of the skinned background by their places in the bar, edge to edge.
    StatusBar->BevelOuter = bvNone;
    // The status bar from left to right: the quote rows, the news ticker in what is left, the page name (hidden),
    // the indicator and the clock at the right edge. Right-aligned panels take the edge in table order.
    Panel2->Align = alLeft;
    Panel1->Align = alClient;
    for (TControl* right :
         {static_cast<TControl*>(Panel6), static_cast<TControl*>(Panel5), static_cast<TControl*>(Panel3)})
        right->Align = alRight;
    Panel6->Width = kClockPanelWidth;
    Panel3->Width = kPageNamePanelWidth;
    DrawGrid1->Align = alRight;
    DrawGrid1->Visible = false;
    Splitter1->Align = alRight;
    Splitter1->Visible = false;
    Splitter2->Align = alBottom;
    Panel7->Align = alBottom;
    // The toolbar buttons' places in the skin's image strip, as the form gives them: every button has its own.
    int image = 0;
    for (TToolButton* b :
         {ToolButton1,  ToolButton2, ToolButton3,  ToolButton4,  ToolButton5, ToolButton14, ToolButton9,
          ToolButton6,  ToolButton7, ToolButton15, ToolButton23, LineBtn,     ToolButton19, ToolButton18,
          ToolButton17, ToolButton8, CycleReport,  CycleTrend,   CycleTick,   Cycle1,       Cycle2,
          Cycle3,       Cycle4,      Cycle5,       Cycle6,       Cycle7,      Cycle8,       Cycle9,
          Cycle10,      Cycle11,     Cycle12,      Cycle13,      Cycle14})
        b->ImageIndex = image++;
    ToolBar1->PopupMenu = PopupMenu1;
    // The price alarms are evaluated from the start.
    O1->Checked = true;
    StatusBar->PopupMenu = PopupMenu1;
    SetupStripGrid(*DrawGrid1);

    MenuBar = std::make_unique<EMenuBar>(MainMenu1);
    shellSide_ = MakeShellSide(*this);
    Shell = std::make_unique<ShellState>(ShellSide());
    tradeSide_ = MakeTradeSide(*this);
    Trade = std::make_unique<TradeArea>(*tradeSide_, ProgramStopDialog());
    Shell->Timer1Steps.Add(TimerStage::TradeStep, [this](uint32_t) { Trade->TradeTimerStep(); });
    BindTradeArea();
    BindTradeLists();
    BindAccountPages();
    SetUpAutoOrderPages();
    SetUpOrderPanels();
    SetUpQuickOrderPanel();
    commandSide_ = MakeCommandSide(*this);
    Command = std::make_unique<Commands>(*commandSide_, *Trade);
    CreateNewsIndex();
    SetUpDisplayOptions();
    SetDatePicker(&DatePickerDialog());
    FillSkinParts();
    ApplyLayout();
    Skin.LoadSkin(SkinParts);
    AddShellMessages();
    AddFrameMessages();
    Command->UpdateHotkeyCaptions();

    BindEvents(this, "TMFrame", kFrameFormEvents);
    for (const FrameComponentRow& row : FrameComponentTable())
        if (*row.events) BindEvents(byName_[row.name], row.name, row.events);
    DoCreate();
}

TMFrame::~TMFrame() {
    // The wizard is the frame's child: it goes with a frame closed without its shutdown too.
    DestroyKeyboardWizard();
    if (Application->OnHint) Application->OnHint = nullptr;
    if (hookedFrame_) *hookedFrame_ = nullptr;
    delete ToolTip;
    ToolTip = nullptr;
    // A frame closed before its shutdown ran (or without it) still lets its block tables go.
    delete Blocks;
    Blocks = nullptr;
    if (MenuBar) MenuBar->Destroy();
    if (OwnPageSide && GetPageSide() == OwnPageSide.get()) SetPageSide(nullptr);
    if (OwnLineTools && GetLineToolHost() == OwnLineTools.get()) SetLineToolHost(nullptr);
    DestroyAlarms();
    DestroyNewsIndex();
    DropDisplayOptions();
    if (GetDatePicker() == &DatePickerDialog()) SetDatePicker(nullptr);
    Shell.reset();
    Command.reset();
    Trade.reset();
    if (MainFrameHandle == GetHandle()) MainFrameHandle = nullptr;
}

TComponent* TMFrame::FindFrameComponent(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void TMFrame::BindEvents(TComponent* component, const char* componentName, const char* events) {
    std::istringstream in(events);
    std::string pair;
    const auto& handlers = HandlersByName();
    while (in >> pair) {
        size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        std::string event = pair.substr(0, eq), handler = pair.substr(eq + 1);
        auto it = handlers.find(handler);
        // An event of a subsystem not built yet stays unbound.
        if (it == handlers.end()) continue;
        if (it->second->bind(*this, component, event)) bindings_.push_back({componentName, event, handler});
    }
}

bool TMFrame::AddMessage(UINT message, MessageHandler handler) {
    if (!handler) return false;
    return messages_.emplace(message, std::move(handler)).second;
}

void TMFrame::WndProc(TMessage& message) {
    if (FrameGeometryMessage(message)) return;
    auto it = messages_.find(message.Msg);
    if (it != messages_.end()) {
        message.Result = 0;
        it->second(message);
        return;
    }
    TForm::WndProc(message);
    if (!RestoredOnce && message.Msg == WM_SYSCOMMAND && message.WParam == SC_RESTORE) RestoredOnce = true;
}
