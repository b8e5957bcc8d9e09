// The chart popup menu: its preparation and hot-key captions, the commands of the base (switching the cell,
// changing the contract, blocks, alarms, big orders, linking) and printing.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "analytics/options_calculator.h"
#include "charts/big_amount.h"
#include "charts/chart_print.h"
#include "charts/chart_services.h"
#include "charts/draw_view.h"
#include "charts/quote_panel_items.h"
#include "controls/scoped_gdi.h"
#include "core/calc_center.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/hot_keys.h"
#include "core/string_helpers.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/blocks.h"
#include "marketdata/data_agent.h"
#include "marketdata/market_data.h"
#include "marketdata/market_table.h"
#include "vcl/printers.h"
#include "views/view_services.h"
#include "views/window_pixels.h"
#include "win32/win32.h"
#include "views/view_dialogs.h"

namespace {

// Serves a chart's popup menu, where a command either hands its work to another window or does it
// on the spot. Commands that show another page in the cell post a message carrying this view's
// address, so the switch comes after the click handler has returned, and the view must still exist
// by then. The other commands change the view's own state, the shared block table or the alarm
// list, then tell the other views or the main window. Dialogs run under FlagHold, which marks the
// program as modal for as long as they are open. Printing repaints the window, copies its pixels
// and scales them onto one page.
bool IsIndexContract(const STKPTR& contract) {
    const NAMEITEM* item = GetNameItem(contract);
    const TMarketData* market = item ? GetMarket(contract.market) : nullptr;
    return market && market->IsIndexVariety(item->variety);
}

// Sets and restores one of the main window's modal-dialog flags around a dialog.
struct FlagHold {
    uint8_t& flag;
    uint8_t before;
    // The earlier value is kept rather than assumed to be 0, so holds on one flag can nest: an
    // inner hold finds 1 and puts back 1, and the outer one puts back what was there before both.
    explicit FlagHold(uint8_t& f) : flag(f), before(f) { flag = 1; }
    ~FlagHold() { flag = before; }
};

}  // namespace

// Brings the menu in line with the view each time it opens: the link tick, the entries hidden for
// an index, and the list of user blocks, which is rebuilt from the block table so that added or
// renamed blocks show up.
void TDrawView::PopupMenu1Popup(TObject*) {
    NSync->SetChecked(linked != 0);
    const bool index = IsIndexContract(attr.contract.Get());
    Minfm->SetVisible(true);
    Tickfm->SetVisible(!index);
    AddBk->Clear();
    for (int i = 0; i < BlockCount && i < kMaxBlocks; ++i) {
        const BlockRecord& block = Blocks[i];
        // Unused slots and blocks of a kind below kBlockUser are left out, so the submenu offers
        // user blocks alone.
        if (!block.inUse || block.kind < kBlockUser) continue;
        auto* entry = new TMenuItem(this);
        // One byte longer than the name field and zeroed, so a name that fills the whole field
        // still ends in a zero.
        char caption[kBlockNameSize + 1] = {};
        memcpy(caption, block.name, kBlockNameSize);
        entry->SetCaption(caption);
        // AddToUserBlock reads the block back from this tag, and AddCurrentStockToBlock uses the
        // number as an index into Blocks.
        entry->Tag = block.blockId;
        entry->OnClick = [this](TObject* s) { AddToUserBlock(s); };
        AddBk->Add(entry);
    }
    dadantiqu->SetVisible(!index);
}

// Rewrites the captions from the current hot-key table, so it has to run again after the keys
// change.
void TDrawView::UpdateHotkeyCaptions() {
    struct Caption {
        TMenuItem* item;
        const char* format;
        int entry;
    };
    const Caption captions[] = {
        {Tickfm, "闪电图        %s", kCmdTickChart},  {Keckfm, "K线图         %s", kCmdSwitchView},
        {Newsfm, "新闻资讯      %s", kCmdNews},       {Detailfm, "成交报表      %s", kCmdDealList},
        {Barfm, "价量分布      %s", kCmdPriceVolume}, {AddBk, "加入自选      %s", kCmdAddToUserBlock},
        {A2, "加入预警      %s", kCmdAlarmList},      {N5, "信息窗口      %s", kCmdInfoWindow}};
    for (const Caption& c : captions) {
        char keys[64] = {};
        // Command codes start at 1 and the table at 0, hence the minus one. The buffer is zeroed
        // for each entry, so a key text cannot carry over from the entry before.
        HotKeyToText(HotKeyTable[c.entry - 1], keys);
        char text[96];
        // Without a hot key the alarm entry gets a menu accelerator instead; the other entries
        // just end in blanks.
        if (c.item == A2 && !keys[0])
            snprintf(text, sizeof text, "加入预警(&A)");
        else
            snprintf(text, sizeof text, c.format, keys);
        c.item->SetCaption(text);
    }
}

// Goes back from the chart to a quote board. A click from the menu passes a sender and asks for
// the ordinary board; a call with a null sender picks the option board when the chart shows an
// option and was not opened from a board.
void TDrawView::RepfmClick(TObject* sender) {
    UINT message = WM_CELL_SHOW_BOARD;
    if (!sender && !(attr.property & kPropertyFromBoard)) {
        auto* options = dynamic_cast<OptionsCalculator*>(CalcCenter::Instance()->GetCalculator(kOptionsCalculator));
        if (options && options->IsOption(attr.contract.Get())) message = WM_CELL_SHOW_TBOARD;
    }
    PostMessageA(PageWindow(), message, 0, reinterpret_cast<LPARAM>(this));
}

void TDrawView::TstlReptfmClick(TObject*) {
    PostMessageA(PageWindow(), WM_CELL_SHOW_TBOARD, 0, reinterpret_cast<LPARAM>(this));
}

void TDrawView::TickfmClick(TObject*) {
    PostMessageA(PageWindow(), WM_CELL_SHOW_TICK, 0, reinterpret_cast<LPARAM>(this));
}

void TDrawView::MinfmClick(TObject*) {
    PostMessageA(PageWindow(), WM_CELL_SHOW_TREND, 0, reinterpret_cast<LPARAM>(this));
}

void TDrawView::KeckfmClick(TObject*) {
    PostMessageA(PageWindow(), WM_CELL_SHOW_KLINE, 0, reinterpret_cast<LPARAM>(this));
}

void TDrawView::NewsfmClick(TObject*) {
    PostMessageA(PageWindow(), WM_CELL_SHOW_NEWS, 0, reinterpret_cast<LPARAM>(this));
}

// Acts as if Escape had been pressed: the key goes to the focused control if it has a window,
// otherwise to the chart, so the usual key handling decides what going back means.
void TDrawView::BackClick(TObject*) {
    TWinControl* target = GetActiveControl();
    HWND window = target && target->HandleAllocated() ? target->GetHandle() : GetHandle();
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
}

void TDrawView::DetailfmClick(TObject*) {
    ShowSubPage(28);
}

void TDrawView::BarfmClick(TObject*) {
    ShowSubPage(30);
}

void TDrawView::prtClick(TObject*) {
    PrintView();
}

void TDrawView::NSyncClick(TObject*) {
    // The flag is kept at exactly 0 or 1 and copied to data when that exists, so the two agree.
    // Unlinking also clears the menu check held by the chart services.
    linked = linked ? 0 : 1;
    if (data) data->linked = linked;
    if (!linked)
        if (ChartServices* services = GetChartServices()) services->ClearLinkedMenuCheck();
}

void TDrawView::AddToUserBlock(TObject* sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) AddCurrentStockToBlock(static_cast<int>(item->Tag));
}

void TDrawView::N2Click(TObject*) {
    ContractPicker* picker = GetContractPicker();
    // A picker that is already open is left alone, so a second command cannot start a nested one.
    if (!picker || picker->IsOpen()) return;
    STKPTR chosen;
    bool ok;
    {
        // The hold ends with this block, before the new contract is shown, so the view command
        // runs with the modal flag back at its earlier value.
        FlagHold hold(ModalDialogActive);
        ok = picker->Pick(this, attr.blockShown, attr.contract.Get(), chosen);
    }
    if (ok) ViewCommand(ViewCommand::ShowContract, chosen, chosen.market, 0);
}

// Appends the chart's contract to a block unless it is there already, the block is full or it has
// no member array. The index is checked against both the block count and the table size before the
// table is touched.
void TDrawView::AddCurrentStockToBlock(int blockIndex) {
    if (blockIndex < 0 || blockIndex >= BlockCount || blockIndex >= kMaxBlocks) return;
    BlockRecord& block = Blocks[blockIndex];
    const STKPTR contract = attr.contract.Get();
    bool present = false;
    // Market and index together identify a contract here; the variety is stored with a member but
    // not compared.
    for (int i = 0; block.members && i < block.memberCount; ++i)
        if (block.members[i].market == contract.market && block.members[i].index == contract.index) present = true;
    if (!present && block.members && block.memberCount < kMaxBlockMembers) {
        BLKSTKPTR& member = block.members[block.memberCount];
        memset(&member, 0, sizeof member);
        member.market = contract.market;
        member.variety = contract.variety;
        member.index = static_cast<int16_t>(contract.index);
        // The position is the count before it grows: in a block of 3 members the new one takes
        // slot 3 and position 3, and the count becomes 4. The save follows the increment so that
        // it covers the new member.
        member.position = static_cast<int16_t>(block.memberCount);
        ++block.memberCount;
        BlockSaveUserGroup();
    }
    // Sent even when nothing was added, so listeners must cope with an unchanged block.
    if (ChartServices* services = GetChartServices())
        services->NotifyViews(ViewCommand::BlocksChanged, contract, block.blockId, 0);
}

// Opens the alarm editor for the chart's contract, with a readable label built from its code and
// name. Nothing happens without an editor, a running alarm engine or a known contract.
void TDrawView::A2Click(TObject*) {
    AlarmEditor* alarms = GetAlarmEditor();
    const STKPTR contract = attr.contract.Get();
    const NAMEITEM* item = GetNameItem(contract);
    if (!alarms || !alarms->EngineExists() || !item) return;
    // Zeroed so that the copied fields end in a zero, which holds as long as each field is shorter
    // than 22 bytes.
    char code[22] = {}, name[22] = {};
    memcpy(code, item->code, sizeof item->code);
    memcpy(name, item->name, sizeof item->name);
    char label[96];
    // An option is labelled by its code alone, other contracts as name(code).
    if (IsFuturesOptionKind(contract) || IsStockOptionKind(contract))
        snprintf(label, sizeof label, "%s", code);
    else
        snprintf(label, sizeof label, "%s(%s)", name, code);
    AnsiString text(label);
    EscapeAmpersands(text);
    bool added;
    {
        // Both flags are raised for the editor's lifetime and dropped before the result is looked
        // at.
        FlagHold first(HotKeysBlocked), second(ModalDialogActive);
        added = alarms->AddNewAlarm(this, contract, text.c_str());
    }
    // The main window is told to update the subscription when an alarm was really added; a
    // cancelled editor posts nothing.
    if (added)
        if (ViewServices* services = GetViewServices())
            PostMessageA(services->MainWindow(), WM_UPDATE_SUBSCRIPTION, 0, 0);
}

// Lets the user set the big-order factor, stores it, and refills the deal list with it. It is also
// reached by a click on the volume header of the deal grid.
void TDrawView::dadantiquClick(TObject*) {
    if (!Panel1->GetVisible()) return;
    // Hot keys stay blocked to the end of the method, through the refill, while the modal flag
    // below covers just the dialog itself.
    FlagHold first(HotKeysBlocked);
    auto* dialog = new TBigAmount(this);
    dialog->Edit1->Text = AnsiString(std::to_string(bigOrderFactor).c_str());
    dialog->UpDown1->SetPosition(bigOrderFactor);
    int result;
    {
        FlagHold second(ModalDialogActive);
        result = dialog->ShowModal();
    }
    if (result == mrOk) {
        // The dialog's controls are read after it has closed, so the object is deleted at the end
        // of the method and not right after ShowModal.
        bigOrderFactor = BigAmountThreshold(*dialog);
        ConfigureMgr* settings = ConfigureMgr::Instance();
        settings->WriteInt(CFG_DEFUI, "UI", "BigVol", bigOrderFactor);
        settings->WriteInt(CFG_DEFUI, "UI", "BVEnabled", dialog->XPCheckBox1->Checked ? 1 : 0);
        // A factor above 1 turns the filter on, and it needs the tick agent; the request is made
        // once and its number kept in dealsAgent.
        if (bigOrderFactor > 1 && dealsAgent == -1)
            dealsAgent = DataAgentRequest(
                DataAgentRequestInfo{attr.contract.Get(), kAgentTicks, 0, reinterpret_cast<intptr_t>(GetHandle()), 0});
        InvalidateRect(StringGrid1->GetHandle(), nullptr, FALSE);
        FillDealGrid(true);
        StringGrid1->Update();
    }
    delete dialog;
}

// Prints what the window shows rather than drawing the chart anew, so the window's size sets the
// picture's proportions.
void TDrawView::PrintView() {
    bool chosen;
    {
        FlagHold hold(ModalDialogActive);
        chosen = PrintDialog1->Execute();
    }
    if (!chosen) return;
    RECT window{};
    GetWindowRect(GetHandle(), &window);
    const int w = window.right - window.left, h = window.bottom - window.top;
    // Update paints at once, so the pixels copied further down come from a paint made with flags
    // 3. The flags then go to 2, and the repaint at the end brings the screen back under them.
    renderFlags = 3;
    Invalidate();
    Update();
    renderFlags = 2;
    TPrinter* printer = Printer();
    // Starts as true, so an empty window, a refused print job and a failed copy all end in the
    // error message without each setting it.
    bool failed = true;
    if (w > 0 && h > 0 && printer->BeginDoc()) {
        HDC dc = printer->GetCanvas()->GetHandle();
        const PrintPlacement place = PlacePrintedChart(w, h, printer->GetPageWidth(), printer->GetPageHeight());
        {
            const ScopedFont font(dc, CreateFontA(48, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "宋体"));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, 0);
            SYSTEMTIME local{};
            GetLocalTime(&local);
            char line[64];
            snprintf(line, sizeof line, "衡舟 %d", int(local.wYear));
            // The 48-unit font placed 56 units above the picture leaves a gap of 8 between text
            // and frame.
            TextOutA(dc, place.marginX, place.marginY - 56, line, static_cast<int>(strlen(line)));
        }
        {
            ScopedPen pen(dc, PS_SOLID, 1, 0);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, place.frame.left, place.frame.top, place.frame.right, place.frame.bottom);
            SelectObject(dc, oldBrush);
        }
        std::vector<COLORREF> pixels;
        if (CopyWindowPixels(GetHandle(), w, h, pixels)) {
            // The colours BlackAndWhite is to treat as background: five from the scheme plus the
            // system's button face. The mask drops the top byte, leaving red, green and blue.
            std::vector<COLORREF> background;
            for (int slot : {kColorBackground, kColorBoardBackground, kColorTitleRow, kColorEvenRow, kColorSelectedRow})
                background.push_back(static_cast<COLORREF>(ColorScheme.colors[slot]) & 0xFFFFFF);
            background.push_back(GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
            const std::vector<COLORREF> image = BlackAndWhite(pixels, w, h, background, place.turned);
            // A turned image has its sides swapped, so a window of 1200 by 800 is passed on as 800
            // wide and 1200 high.
            failed = !StretchPixels(dc, place.marginX, place.marginY, place.imageWidth, place.imageHeight, image,
                                    place.turned ? h : w, place.turned ? w : h);
        }
        // A page that could not be drawn is not sent half made.
        if (failed)
            printer->Abort();
        else
            printer->EndDoc();
    }
    if (failed) MessageBoxA(GetHandle(), "系统资源不足，打印失败。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    Invalidate();
    Update();
}
