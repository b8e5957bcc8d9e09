// The account pages of the trading area: the openable-volume buttons of the order panels, the query page with its
// printing and the monitoring centre's form, the password forms, and the bank and funds in/out pages. Each handler
// reads its controls, asks the area's account pages and writes the outcome back.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/owner_draw_panel.h"
#include "controls/scoped_gdi.h"
#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_memo.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_tab_control.h"
#include "core/dialog_hold.h"
#include "core/order_codes.h"
#include "mainframe/frame_click.h"
#include "mainframe/tmframe.h"
#include "trading/account_pages.h"
#include "trading/cfmmc_form.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_login.h"
#include "trading/trade_words.h"
#include "trading/trader_api.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/label.h"
#include "vcl/listview.h"
#include "vcl/panel.h"
#include "vcl/printers.h"
#include "win32/profile.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

std::string TextOf(const AnsiString& text) {
    return text.c_str();
}

// An entry's text taken for a request; the entry is not emptied here.
std::string Secret(TCustomEdit* edit) {
    return TextOf(edit->Text);
}

// A status that is not set leaves the label untouched, so the message already there stays. Callers
// can therefore pass each outcome's status without testing it first.
void Status(TLabel* label, const StatusText& status) {
    if (!status.set) return;
    label->Caption = status.text.c_str();
    label->Font->Color = TColor(status.colour);
}

// The query page's status line, shown as the trading events show it.
void QueryStatus(TMFrame& f, const std::string& text, COLORREF colour) {
    f.Trade->Events().Labels().ShowQueryStatus({text, colour, true});
}

// This is how the account pages reach the frame's controls without knowing the frame. It holds a
// plain reference and owns nothing, so the frame must outlive the object that MakeAccountSide
// hands out.
class FrameAccountSide : public AccountPagesView {
  public:
    explicit FrameAccountSide(TMFrame& frame) : f_(frame) {}
    // Takes a snapshot of the order panel that is in use. Mode 0 reads the controls numbered from
    // 1001 and mode 1 reads the second set. In another mode the contract, price and market flag
    // keep the defaults of MaxVolumePanel, and openChosen is filled in mode 0 alone.
    MaxVolumePanel MaxVolumeState() override {
        MaxVolumePanel p;
        const TradeSession& s = f_.Trade->Events().Session();
        p.mode = s.OrderPanelMode;
        p.queryEnabled = f_.XPButton1026->Enabled;
        if (p.mode == 0) {
            p.contract = TextOf(f_.ComboBox1001->Text);
            // The choice is compared with what TradeSystemTerm returns for the word and not with
            // the literal, so the item in the combo box must carry that same wording to count as
            // open.
            p.openChosen = TextOf(f_.ComboBox1002->Text) == ::TradeSystemTerm("订立");
            // Index 1 is the market price entry. With nothing selected ItemIndex is -1, which
            // counts as an ordinary price.
            p.marketPrice = f_.ComboBox1005->ItemIndex == 1;
            p.price = TextOf(f_.XPEdit1002->Text);
        } else if (p.mode == 1) {
            p.contract = TextOf(f_.ComboBox1->Text);
            p.marketPrice = f_.ComboBox5->ItemIndex == 1;
            p.price = TextOf(f_.XPEdit2->Text);
        }
        return p;
    }
    void RememberPanelBPrice() override {
        // The allocation test comes first because asking a VCL control for its handle creates the
        // window when there is none. Until the window exists, Panel12's Tag keeps its earlier
        // value.
        if (f_.XPEdit2->HandleAllocated()) f_.Panel12->Tag = intptr_t(f_.XPEdit2->GetHandle());
    }
    void RestoreTradeAreaFocus() override { f_.RestoreTradeAreaFocus(); }
    void ShowQueryAnswer(const std::string& text) override {
        f_.XPMemo3->Clear();
        f_.XPMemo3->Text = text.c_str();
    }
    // Calls the click handler directly and does not check the button. The caption and the hint
    // therefore follow whichever radio button is checked at that moment, and the date entry is
    // emptied as on a real click.
    void DailyStatementLabels() override { f_.XPRadioButton6Click(f_.XPRadioButton6); }
    // The array reference fixes the record at exactly 52 bytes at compile time. A new form is
    // built for each call and deleted here once its modal loop ends, so nothing may keep a pointer
    // to it afterwards.
    void ShowCfmmcForm(const uint8_t (&record)[52]) override {
        auto* form = new TQueryCFMMCForm(&f_, record);
        {
            // The inner block limits the hold to the time the form is modal; it is released before
            // the form is deleted.
            DialogHold hold;
            form->ShowModal();
        }
        delete form;
    }

  private:
    TMFrame& f_;
};

// Returns false, and binds nothing, when the component is not a tab control or the event is not
// OnChange. The lambda keeps a raw pointer to the frame, so the frame has to live as long as the
// tab control can raise the event.
bool BindTabChange(TMFrame& f, TComponent* c, const std::string& event, void (TMFrame::*handler)(TObject*)) {
    auto* tabs = dynamic_cast<TCustomTabControl*>(c);
    if (!tabs || event != "OnChange") return false;
    TMFrame* frame = &f;
    tabs->OnChange = [frame, handler](TObject* s) { (frame->*handler)(s); };
    return true;
}
// The handler is a template argument so that each instantiation is a plain function with the
// signature the handler table wants. OnChange needs the tab control's own binding; other events go
// through the general notify binding.
template <void (TMFrame::*Handler)(TObject*)>
bool BindTab(TMFrame& f, TComponent* c, const std::string& event) {
    return event == "OnChange" ? BindTabChange(f, c, event, Handler) : BindMemberNotify<Handler>(f, c, event);
}

// OnSelectItem passes an item and a flag besides the sender, so the one-argument notify binding
// does not fit and the list view gets a binder of its own.
bool BindInOutSelect(TMFrame& f, TComponent* c, const std::string& event) {
    auto* list = dynamic_cast<TListView*>(c);
    if (!list || event != "OnSelectItem") return false;
    TMFrame* frame = &f;
    list->OnSelectItem = [frame](TObject* s, TListItem* item, bool selected) {
        frame->XPListViewInOutSelectItem(s, item, selected);
    };
    return true;
}

void Place(TControl* c, int left, int top, int width, int height) {
    c->SetBounds(left, top, width, height);
}

}  // namespace

std::unique_ptr<AccountPagesView> MakeAccountSide(TMFrame& frame) {
    return std::make_unique<FrameAccountSide>(frame);
}

const FrameHandlerBlock& AccountPagesHandlerBlock() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Each entry pairs a handler name with the binder that suits its event: clicks,
    // plain notifications, tab changes or the list selection. The name is an ordinary string,
    // which the compiler does not check against the method beside it.
    static const FrameHandlerBlock block = {
        {"XPButton1026Click", BindMemberClick<&TMFrame::XPButton1026Click>},
        {"XPButton39Click", BindMemberClick<&TMFrame::XPButton39Click>},
        {"XPTabControl2Change", BindTab<&TMFrame::XPTabControl2Change>},
        {"XPTabControl2Resize", BindMemberNotify<&TMFrame::XPTabControl2Resize>},
        {"Panel17Resize", BindMemberNotify<&TMFrame::Panel17Resize>},
        {"XPRadioButton6Click", BindMemberClick<&TMFrame::XPRadioButton6Click>},
        {"XPButton27Click", BindMemberClick<&TMFrame::XPButton27Click>},
        {"XPButtonCFMMCClick", BindMemberClick<&TMFrame::XPButtonCFMMCClick>},
        {"XPButton36Click", BindMemberClick<&TMFrame::XPButton36Click>},
        {"XPButton25Click", BindMemberClick<&TMFrame::XPButton25Click>},
        {"XPButton61Click", BindMemberClick<&TMFrame::XPButton61Click>},
        {"XPTabControl3Change", BindTab<&TMFrame::XPTabControl3Change>},
        {"XPTabControl3Resize", BindMemberNotify<&TMFrame::XPTabControl3Resize>},
        {"PanelBankResize", BindMemberNotify<&TMFrame::PanelBankResize>},
        {"XPComboBoxBankChange", BindMemberNotify<&TMFrame::XPComboBoxBankChange>},
        {"XPButtonBank1Click", BindMemberClick<&TMFrame::XPButtonBank1Click>},
        {"XPButtonBank2Click", BindMemberClick<&TMFrame::XPButtonBank2Click>},
        {"XPButtonBank3Click", BindMemberClick<&TMFrame::XPButtonBank3Click>},
        {"XPButtonBank4Click", BindMemberClick<&TMFrame::XPButtonBank4Click>},
        {"XPButton53QueryClick", BindMemberClick<&TMFrame::XPButton53QueryClick>},
        {"XPTabControl6Change", BindTab<&TMFrame::XPTabControl6Change>},
        {"XPTabControl6Resize", BindMemberNotify<&TMFrame::XPTabControl6Resize>},
        {"Panel18Resize", BindMemberNotify<&TMFrame::Panel18Resize>},
        {"XPButton56Click", BindMemberClick<&TMFrame::XPButton56Click>},
        {"XPButton54Click", BindMemberClick<&TMFrame::XPButton54Click>},
        {"XPButton55Click", BindMemberClick<&TMFrame::XPButton55Click>},
        {"XPButton53Click", BindMemberClick<&TMFrame::XPButton53Click>},
        {"XPListViewInOutSelectItem", BindInOutSelect},
    };
    return block;
}

// Sets up the pages once, before they are used: it creates the print dialog that XPButton36Click
// runs and gives the controls their fixed places. Controls of different tabs share the same area
// on purpose, since the tab handlers decide which group is visible. The memos and the list get
// provisional sizes here and real ones from the resize handlers.
void TMFrame::BindAccountPages() {
    PrintDialog1 = new TPrintDialog(this);
    // The query page: the dates and buttons on the left, the answers beside them.
    Place(XPRadioButton6, 4, 6, 66, 18);
    Place(XPRadioButton7, 74, 6, 66, 18);
    Place(Label6, 4, 8, 140, 14);
    Place(XPEdit3, 4, 24, 140, 21);
    Place(Label16, 4, 52, 140, 14);
    Place(XPEdit11, 4, 68, 140, 21);
    Place(XPButton27, 4, 98, 68, 24);
    Place(XPButton36, 76, 98, 68, 24);
    Place(XPButtonCFMMC, 4, 128, 140, 24);
    Place(Label22, 4, 160, 144, 64);
    // A VCL label with AutoSize on fits itself to its text. With it off the label keeps a fixed
    // box, in which word wrap breaks longer text.
    Label22->AutoSize = false;
    Label22->WordWrap = true;
    XPMemo3->Font->Height = 16;
    XPMemo3->ReadOnly = true;
    // Left and top alone are set, because Panel17Resize keeps them and works out the size. These
    // 151 pixels and a margin of 2 on the right make up the 153 it subtracts.
    XPMemo3->Left = 151;
    XPMemo3->Top = 1;
    XPRadioButton6->Checked = true;
    // The password form.
    Place(Label4, 12, 14, 96, 14);
    Place(XPComboBox2, 112, 10, 150, 20);
    Place(Label23, 12, 44, 96, 14);
    Place(XPEdit8, 112, 40, 150, 21);
    Place(Label24, 12, 74, 96, 14);
    Place(XPEdit9, 112, 70, 150, 21);
    Place(Label25, 12, 104, 96, 14);
    Place(XPEdit10, 112, 100, 150, 21);
    Place(XPButton25, 112, 132, 80, 24);
    // A drop-down list takes no typed text, so ItemIndex, which XPButton25Click passes on, is
    // either an existing item or -1.
    XPComboBox2->Style = csDropDownList;
    // The bank page.
    XPTabControl3->Tabs->Clear();
    XPTabControl3->Tabs->Add("转帐");
    XPTabControl3->Tabs->Add("查转帐记录");
    XPTabControl3->TabIndex = 0;
    Place(LabelBank1, 12, 14, 66, 14);
    Place(XPComboBoxBank, 80, 10, 200, 20);
    Place(LabelBankNotice, 292, 14, 320, 14);
    Place(LabelBank2, 12, 44, 66, 14);
    Place(XPEditBank1, 80, 40, 120, 21);
    Place(LabelBank3, 212, 44, 66, 14);
    Place(XPEditBank2, 280, 40, 120, 21);
    Place(LabelBank4, 12, 74, 66, 14);
    Place(XPPriceEditBank2, 80, 70, 120, 21);
    Place(XPButtonBank2, 212, 69, 60, 24);
    Place(XPButtonBank1, 280, 69, 60, 24);
    Place(LabelBank5, 12, 104, 66, 14);
    Place(PanelBank2, 80, 100, 120, 21);
    Place(XPButtonBank4, 212, 99, 60, 23);
    Place(LabelBank6, 12, 134, 66, 14);
    Place(PanelBank3, 80, 130, 120, 21);
    Place(XPButtonBank3, 212, 129, 60, 23);
    Place(XPButtonBankQuery, 8, 8, 60, 24);
    Place(XPMemoBank, 8, 40, 300, 100);
    XPComboBoxBank->Style = csDropDownList;
    XPMemoBank->ReadOnly = true;
    // The funds in/out page.
    Place(Label30, 12, 10, 400, 14);
    Place(Label21, 12, 40, 66, 14);
    // Each direction has its amount: bank to futures on the left, futures to bank on the right.
    Place(XPEdit7, 80, 36, 100, 21);
    Place(XPButton56, 184, 35, 56, 24);
    Place(XPPriceEdit1, 248, 36, 100, 21);
    Place(XPButton54, 352, 35, 56, 24);
    Place(Label44, 12, 70, 66, 14);
    Place(Panel20, 80, 66, 120, 21);
    Place(XPButton55, 212, 65, 60, 23);
    Place(XPButton53, 8, 8, 60, 24);
    Place(LabelTransCancel, 80, 14, 90, 14);
    Place(XPButtonBankCancel, 176, 8, 60, 24);
    Place(XPListViewInOut, 8, 40, 300, 100);
    Place(Label46, 12, 14, 96, 14);
    Place(XPEdit13, 112, 10, 150, 21);
    Place(Label49, 12, 44, 96, 14);
    Place(XPEdit14, 112, 40, 150, 21);
    Place(Label48, 12, 74, 96, 14);
    Place(XPEdit15, 112, 70, 150, 21);
    Place(XPButton61, 112, 102, 80, 24);
    // The tab handler changes this button's visibility but not its enabled state, so it stays
    // disabled across tab switches.
    XPButtonBankCancel->Enabled = false;
    // The entries of both password forms are masked and take at most 40 characters. The two bank
    // entries below are masked too, but their length is left as it is.
    for (TXPEdit* e : {XPEdit8, XPEdit9, XPEdit10, XPEdit13, XPEdit14, XPEdit15}) {
        e->PasswordChar = '*';
        e->MaxLength = 40;
    }
    for (TXPEdit* e : {XPEditBank1, XPEditBank2}) e->PasswordChar = '*';
    struct Column {
        const char* caption;
        int width;
        TAlignment alignment;
    };
    XPListViewInOut->ViewStyle = vsReport;
    XPListViewInOut->RowSelect = true;
    XPListViewInOut->ReadOnly = true;
    // The columns are rebuilt from nothing, so none is added twice. A width of 0 hides a column
    // while keeping its place: four of the nine are hidden, and the positions of those after them
    // do not shift. A new column put in the middle would move the index of each later one.
    XPListViewInOut->Columns->Clear();
    for (const Column& c :
         {Column{"序号", 0, taLeftJustify}, Column{"出金/入金", 80, taLeftJustify}, Column{"出入金类型", 88, taCenter},
          Column{"出入金额", 120, taLeftJustify}, Column{"支付方式", 0, taLeftJustify},
          Column{"状态", 75, taLeftJustify}, Column{"申请人", 0, taLeftJustify}, Column{"申请时间", 170, taLeftJustify},
          Column{"备注", 0, taLeftJustify}}) {
        TListColumn* column = XPListViewInOut->Columns->Add();
        column->Caption = c.caption;
        column->Width = c.width;
        column->Alignment = c.alignment;
    }
}

// The openable volume ------------------------------------------------------------------------------------------------

void TMFrame::XPButton1026Click(TObject* Sender) {
    // A null Sender marks a call made by code and not by a click, and the account pages are told
    // which it was. The contract and price are not passed here; MaxVolumeState supplies them from
    // the panel in use.
    Trade->Account().QueryMaxVolume(Sender != nullptr, kDirectionBuy);
}

void TMFrame::XPButton39Click(TObject* Sender) {
    // The six buttons are enabled before the query and whatever comes of it, so a refused query
    // still leaves them usable.
    for (TXPButton* b : {XPButton32, XPButton33, XPButton34, XPButton2, XPButton37, XPButton35}) b->Enabled = true;
    Trade->Account().QueryMaxVolume(Sender != nullptr, kDirectionBuy);
}

// The query page -----------------------------------------------------------------------------------------------------

int TMFrame::AccountQueryTab() const {
    // The kind comes from the tab's caption and not from its position, so tabs can be moved or
    // left out without renumbering. The range test covers an index of -1, when no tab is selected;
    // 0 then means there is no page to query.
    const int index = XPTabControl2->TabIndex;
    if (index < 0 || index >= XPTabControl2->Tabs->Count) return 0;
    return AccountQueryKind(TextOf(XPTabControl2->Tabs->Strings[index]));
}

// Prepares the page for the chosen kind. The memo is emptied and the monitoring centre's button
// hidden before the kind is known, so an old answer never stands under a new tab. Kind 0 stops
// there and leaves the panels as they were; kind 7 shows Panel15 with the password form; the other
// kinds set up their dates and show Panel17.
void TMFrame::XPTabControl2Change(TObject*) {
    XPMemo3->Clear();
    XPButtonCFMMC->Visible = false;
    const int kind = AccountQueryTab();
    if (kind == 0) return;
    if (kind == 7) {
        Panel17->Visible = false;
        Panel15->Visible = true;
        // The test is needed because a VCL control that cannot take the focus raises an exception
        // from SetFocus.
        if (Panel15->CanFocus()) Panel15->SetFocus();
        return;
    }
    Panel15->Visible = false;
    char day[16] = {};
    if (TraderApi.GetTradeDate) TraderApi.GetTradeDate(day);
    // Cuts the text to the eight digits of YYYYMMDD if the library writes more. When the library
    // has no GetTradeDate, the zeroed buffer gives an empty date.
    day[8] = 0;
    const char* const kDayFormat = "日期格式为YYYYMMDD，如20070801。";
    auto dates = [&](bool start, bool end) {
        Label6->Visible = start;
        XPEdit3->Visible = start;
        Label16->Visible = end;
        XPEdit11->Visible = end;
    };
    // Hidden for each kind first; case 2 alone shows the two radio buttons again.
    XPRadioButton6->Visible = false;
    XPRadioButton7->Visible = false;
    switch (kind) {
        case 1:
            Label6->Caption = "查询日期:";
            XPEdit3->Text = day;
            // The default of 1 leaves the date open when the file or the key is missing; a value
            // of 0 greys and locks it. The path is relative, so the current directory decides
            // which file is read.
            if (GetPrivateProfileIntA("UI", "QueryDate", 1, "..\\cfg\\consign.ini") == 0) {
                XPEdit3->Enabled = false;
                XPEdit3->Color = TColor(0xC0C0C0);
            }
            dates(true, false);
            QueryStatus(*this, "", kAccountBlue);
            break;
        case 2:
            // The button appears only when the loaded library offers the call behind it.
            XPButtonCFMMC->Visible = TraderApi.QueryCFMMC != nullptr;
            Label16->Caption = "查询日期:";
            XPEdit11->Text = "";
            dates(false, true);
            // Coming back to this tab starts again with the daily statement, matching the caption
            // and the day format set here.
            XPRadioButton6->Checked = true;
            XPRadioButton7->Checked = false;
            XPRadioButton6->Top = 6;
            XPRadioButton7->Top = 6;
            XPRadioButton6->Visible = true;
            XPRadioButton7->Visible = true;
            QueryStatus(*this, kDayFormat, kAccountBlue);
            break;
        case 3:
            dates(false, false);
            QueryStatus(*this, "", kAccountBlue);
            break;
        default:
            XPEdit11->Text = day;
            // Both ends are filled in and the trading day is the last day of the range. Kind 4
            // goes 6 days back, so 20070807 gives a start of 20070801, seven days counting both
            // ends; the other kinds go 30 days back.
            XPEdit3->Text = DaysBefore(day, kind == 4 ? 6 : 30).c_str();
            Label6->Caption = "起始日期:";
            Label16->Caption = "结束日期:";
            dates(true, true);
            QueryStatus(*this, kDayFormat, kAccountBlue);
            break;
    }
    // Visible is each label's own flag and does not depend on Panel17, which may still be hidden
    // here. The session records false for kind 3, which has no dates, and true for the others that
    // get this far.
    Trade->Events().Session().DateLabelsShown = Label6->Visible || Label16->Visible;
    Panel17->Visible = true;
}

void TMFrame::XPTabControl2Resize(TObject*) {
    // Below the tabs, inside the strip's frame.
    const TRect r = XPTabControl2->GetDisplayRect();
    // Both panels get the same bounds because they take turns in one place, so the hidden one
    // already fits when it is shown. A strip of 611 by 329 gives panels of 600 by 300.
    Panel17->SetBounds(r.left, r.top, XPTabControl2->Width - 11, XPTabControl2->Height - 29);
    Panel15->SetBounds(r.left, r.top, XPTabControl2->Width - 11, XPTabControl2->Height - 29);
}

void TMFrame::Panel17Resize(TObject*) {
    XPMemo3->SetBounds(XPMemo3->Left, XPMemo3->Top, Panel17->Width - 153, Panel17->Height - 2);
}

void TMFrame::XPRadioButton6Click(TObject*) {
    // The date is emptied because a day of eight digits and a month of six do not stand for each
    // other. The state is read from XPRadioButton6 and not from the sender, so the method also
    // works when it is called directly.
    XPEdit11->Text = "";
    const bool daily = XPRadioButton6->Checked;
    Label16->Caption = daily ? "查询日期:" : "查询月份:";
    QueryStatus(*this, daily ? "日期格式为YYYYMMDD，如20070801。" : "月份格式为YYYYMM，如200708。", kAccountBlue);
}

// Passes all the entries whatever the kind, then applies just the changes the outcome flags. No
// answer text comes back here; ShowQueryAnswer writes it to the memo. As clearMemo is applied
// after Query returns, an answer shown during the call would be lost if that flag were set.
void TMFrame::XPButton27Click(TObject*) {
    AccountQuery query;
    query.kind = AccountQueryTab();
    query.start = TextOf(XPEdit3->Text);
    query.end = TextOf(XPEdit11->Text);
    query.daily = XPRadioButton6->Checked;
    const AccountQueryOutcome out = Trade->Account().Query(query);
    if (out.clearMemo) XPMemo3->Clear();
    if (out.startChanged) XPEdit3->Text = out.start.c_str();
    if (out.endChanged) XPEdit11->Text = out.end.c_str();
    if (out.status.set) QueryStatus(*this, out.status.text, out.status.colour);
}

void TMFrame::XPButtonCFMMCClick(TObject*) {
    const StatusText status = Trade->Account().QueryCfmmc();
    if (status.set) QueryStatus(*this, status.text, status.colour);
}

void TMFrame::XPButton36Click(TObject*) {
    // An empty memo (a tab switch empties it) has nothing to print: no dialog and no blank page.
    if (TextOf(XPMemo3->Text).find_first_not_of(" \t\r\n") == std::string::npos) return;
    bool chosen;
    {
        // The hold covers the print dialog alone and ends before printing starts.
        DialogHold hold(DialogHold::ModalOnly);
        chosen = PrintDialog1->Execute();
    }
    if (!chosen) return;
    TPrinter* printer = Printer();
    // From here on there is no early return, so each document that was begun reaches EndDoc.
    if (!printer->BeginDoc()) return;
    HDC dc = printer->GetCanvas()->GetHandle();
    // 9 points at the printer's resolution.
    const int height = -(9 * TPrinter::kDotsPerInch + 36) / 72;
    // The font must be in place before the lines are measured, since the extents depend on it.
    ScopedFont font(dc, CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "宋体"));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0);
    TStrings* lines = XPMemo3->Lines;
    std::vector<std::string> texts;
    std::vector<int> widths, heights;
    for (int i = 0; i < lines->Count; ++i) {
        texts.push_back(TextOf(lines->Strings[i]));
        // An empty text would measure 0 high and the blank line would vanish from the page. A
        // space gives it the height of a line, while the stored text stays empty.
        const std::string measured = texts.back().empty() ? std::string(" ") : texts.back();
        SIZE size{};
        GetTextExtentPoint32A(dc, measured.c_str(), int(measured.size()), &size);
        widths.push_back(size.cx);
        heights.push_back(size.cy);
    }
    // The result is read by the same index as texts, so the layout must keep the order of the
    // lines and return no more entries than it was given.
    const std::vector<PrintedLine> placed =
        LayOutPrintedLines(widths, heights, printer->GetPageWidth(), printer->GetPageHeight());
    int page = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        // Page 0 is the one BeginDoc opened, so NewPage is called when the number changes and not
        // before the first line. Lines on pages 0, 0 and 1 call it once, ahead of the third.
        if (placed[i].page != page) {
            printer->NewPage();
            page = placed[i].page;
        }
        TextOutA(dc, 200, placed[i].y, texts[i].c_str(), int(texts[i].size()));
    }
    printer->EndDoc();
}

// The password forms -------------------------------------------------------------------------------------------------

void TMFrame::ApplyPasswordOutcome(const PasswordOutcome& out, TXPEdit* current, TXPEdit* fresh, TXPEdit* again) {
    // clearAll empties all three entries; clearNew keeps the current password and empties the new
    // one and its repetition. This is done before the message box, which waits for the user, so
    // the old text is not left standing behind it.
    if (out.clearAll) current->Text = "";
    if (out.clearAll || out.clearNew) {
        fresh->Text = "";
        again->Text = "";
    }
    if (!out.box.empty()) MessageBoxA(GetHandle(), out.box.c_str(), "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    if (!out.focus) return;
    // The trading area gets the focus back first and the entry takes it second; in the reverse
    // order the entry would lose it again.
    RestoreTradeAreaFocus();
    if (current->CanFocus()) current->SetFocus();
}

void TMFrame::XPButton25Click(TObject*) {
    // The fields are filled by position: current, new, new again. ApplyPasswordOutcome takes the
    // entries in the same order, so the two lines must change together.
    PasswordEntries entries{XPComboBox2->ItemIndex, Secret(XPEdit8), Secret(XPEdit9), Secret(XPEdit10)};
    const PasswordOutcome out = Trade->Account().ChangePassword(entries);
    ApplyPasswordOutcome(out, XPEdit8, XPEdit9, XPEdit10);
}

void TMFrame::XPButton61Click(TObject*) {
    // This form has no combo box to choose from, so the first field is a fixed 0.
    PasswordEntries entries{0, Secret(XPEdit13), Secret(XPEdit14), Secret(XPEdit15)};
    const PasswordOutcome out = Trade->Account().ChangeFundsInOutPassword(entries);
    ApplyPasswordOutcome(out, XPEdit13, XPEdit14, XPEdit15);
}

// The bank page ------------------------------------------------------------------------------------------------------

void TMFrame::XPTabControl3Change(TObject*) {
    // Without the bank calls in the library, PanelBank1 takes the place of the working page and
    // the tabs change nothing else.
    if (!TraderApi.QueryBank) {
        PanelBank->Visible = false;
        PanelBank1->Visible = true;
        return;
    }
    // An index of -1, with no tab selected, counts as the transfer tab.
    const bool transfers = XPTabControl3->TabIndex <= 0;
    if (transfers) {
        LabelBankNotice->Font->Color = TColor(kAccountBlue);
        // Set on each return to the transfer tab, so it replaces the status an earlier transfer
        // left in the same label.
        LabelBankNotice->Caption = Trade->Account().FloorNotice().c_str();
    }
    // XPComboBoxBank is not in the list because both tabs need it: the records query reads the
    // chosen bank too.
    for (TControl* c : std::initializer_list<TControl*>{
             LabelBankNotice, LabelBank2, LabelBank3, LabelBank4, LabelBank5, LabelBank6, XPEditBank1, XPEditBank2,
             XPPriceEditBank2, PanelBank2, PanelBank3, XPButtonBank1, XPButtonBank2, XPButtonBank3, XPButtonBank4})
        c->Visible = transfers;
    XPButtonBankQuery->Visible = !transfers;
    XPMemoBank->Visible = !transfers;
    PanelBank1->Visible = false;
    PanelBank->Visible = true;
}

void TMFrame::XPTabControl3Resize(TObject*) {
    const TRect r = XPTabControl3->GetDisplayRect();
    PanelBank->SetBounds(r.left, r.top, XPTabControl3->Width - 6, XPTabControl3->Height - 30);
    PanelBank1->SetBounds(r.left, r.top, XPTabControl3->Width - 6, XPTabControl3->Height - 30);
}

void TMFrame::PanelBankResize(TObject*) {
    // The memo starts at 8, 40, so taking off 16 and 48 leaves a margin of 8 on the right and at
    // the bottom.
    XPMemoBank->SetBounds(XPMemoBank->Left, XPMemoBank->Top, PanelBank->Width - 16, PanelBank->Height - 48);
}

void TMFrame::XPComboBoxBankChange(TObject*) {
    // The balance shown belonged to the bank chosen before, so it goes back to "待查" until it is
    // queried again.
    PanelBank3->Caption = "待查";
    Trade->Events().Session().BankIndex = XPComboBoxBank->ItemIndex;
}

// Serves both directions. Once the request is sent the passwords and the amount are emptied, so a
// second click does not repeat it with the same entries; a request that was not sent leaves them
// in place to be corrected.
void TMFrame::BankTransfer(bool toFutures) {
    TransferEntries entries{XPComboBoxBank->ItemIndex, TextOf(XPPriceEditBank2->Text), Secret(XPEditBank1),
                            Secret(XPEditBank2)};
    const TransferOutcome out = Trade->Account().Transfer(entries, toFutures);
    if (out.sent) {
        XPEditBank1->Text = "";
        XPEditBank2->Text = "";
        XPPriceEditBank2->Text = "";
    }
    Status(LabelBankNotice, out.status);
}

void TMFrame::XPButtonBank1Click(TObject*) {
    BankTransfer(true);
}

void TMFrame::XPButtonBank2Click(TObject*) {
    BankTransfer(false);
}

void TMFrame::XPButtonBank3Click(TObject*) {
    // A balance query takes the same record as a transfer, with the amount left empty. If it is
    // sent, an amount already typed is emptied together with the passwords.
    TransferEntries entries{XPComboBoxBank->ItemIndex, "", Secret(XPEditBank1), Secret(XPEditBank2)};
    const TransferOutcome out = Trade->Account().QueryBankBalance(entries);
    if (out.sent) {
        XPEditBank1->Text = "";
        XPEditBank2->Text = "";
        XPPriceEditBank2->Text = "";
    }
    Status(LabelBankNotice, out.status);
}

void TMFrame::XPButtonBank4Click(TObject*) {
    Status(LabelBankNotice, Trade->Account().QueryFuturesFunds("查期货资金失败 (%i) ", "正在查询期货资金..."));
}

void TMFrame::XPButton53QueryClick(TObject*) {
    // The false marks a query from the bank page; XPButton53Click passes true for the funds in/out
    // page. The status text replaces whatever the memo held.
    const TransferOutcome out = Trade->Account().QueryTransferRecords(XPComboBoxBank->ItemIndex, false);
    if (out.status.set) XPMemoBank->Text = out.status.text.c_str();
}

// The funds in/out page ----------------------------------------------------------------------------------------------

void TMFrame::XPTabControl6Change(TObject*) {
    if (!TraderApi.QueryBank) return;
    const int tab = XPTabControl6->TabIndex;
    // No selected tab counts as operation. An index above 2 makes all three false, and each group
    // is hidden.
    const bool operation = tab <= 0, query = tab == 1, password = tab == 2;
    if (operation) {
        Label30->Font->Color = TColor(kAccountBlue);
        // The bank page's floor holds here too: the library has one for the account.
        Label30->Caption = Trade->Account().FloorNotice().c_str();
    }
    for (TControl* c : std::initializer_list<TControl*>{Label21, Label44, XPEdit7, XPPriceEdit1, XPButton54, XPButton56,
                                                        XPButton55, Panel20})
        c->Visible = operation;
    // The status line serves the records' tab too, beside its buttons.
    Label30->Visible = operation || query;
    // The cancel button ends at 236, so the label starts 8 pixels after it. The operation tab
    // moves it back to its own row.
    if (query) Place(Label30, 244, 14, 300, 14);
    if (operation) Place(Label30, 12, 10, 400, 14);
    for (TControl* c :
         std::initializer_list<TControl*>{Label43, Label33, Label45, Panel23, XPButton49, XPButtonBankQuery})
        c->Visible = false;
    for (TControl* c :
         std::initializer_list<TControl*>{XPButton53, XPListViewInOut, LabelTransCancel, XPButtonBankCancel})
        c->Visible = query;
    for (TControl* c :
         std::initializer_list<TControl*>{Label46, Label49, Label48, XPButton61, XPEdit13, XPEdit14, XPEdit15})
        c->Visible = password;
}

void TMFrame::XPTabControl6Resize(TObject*) {
    const TRect r = XPTabControl6->GetDisplayRect();
    Panel18->SetBounds(r.left, r.top, XPTabControl6->Width - 6, XPTabControl6->Height - 30);
}

void TMFrame::Panel18Resize(TObject*) {
    XPListViewInOut->SetBounds(XPListViewInOut->Left, XPListViewInOut->Top, Panel18->Width - 16, Panel18->Height - 16);
}

void TMFrame::InOutTransfer(bool toFutures) {
    // The direction picks the entry: XPEdit7 towards futures, XPPriceEdit1 towards the bank. The
    // cast gives both arms of the conditional a common type, which two unrelated edit classes do
    // not have by themselves.
    TCustomEdit* amount = toFutures ? static_cast<TCustomEdit*>(XPEdit7) : XPPriceEdit1;
    // The bank is the one chosen on the bank page, since this page has no list of its own, and the
    // two passwords go empty because it has no entries for them.
    TransferEntries entries{XPComboBoxBank->ItemIndex, TextOf(amount->Text), "", ""};
    const TransferOutcome out = Trade->Account().TransferInOut(entries, toFutures);
    // The amount of the other direction is left as typed.
    if (out.sent) amount->Text = "";
    Status(Label30, out.status);
}

void TMFrame::XPButton56Click(TObject*) {
    InOutTransfer(true);
}

void TMFrame::XPButton54Click(TObject*) {
    InOutTransfer(false);
}

void TMFrame::XPButton55Click(TObject*) {
    Status(Label30, Trade->Account().QueryFuturesFunds("查资金失败 (%i) ", "正在查询资金..."));
}

void TMFrame::XPButton53Click(TObject*) {
    const TransferOutcome out = Trade->Account().QueryTransferRecords(XPComboBoxBank->ItemIndex, true);
    // The old rows stay when the query is not sent. The list is emptied after the call returns, so
    // the new rows have to arrive later; any added during the call would be lost.
    if (out.sent) XPListViewInOut->Items->Clear();
    // The page has no memo of its own: its status line tells how the query went.
    Status(Label30, out.status);
}

// Selecting a row has no effect. The method is still needed, because the lambda in BindInOutSelect
// calls it.
void TMFrame::XPListViewInOutSelectItem(TObject*, TListItem*, bool) {}
