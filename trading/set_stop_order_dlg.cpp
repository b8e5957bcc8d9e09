// The stop-loss and take-profit dialog: its form, the in-place editors over the rows, the spins and the wheel, the
// save and 全部删除, the trades that reach it while it is open, and its opener from the position list.
#include "trading/set_stop_order_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/xp_button.h"
#include "controls/xp_combo_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_list_view.h"
#include "controls/xp_price_edit.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_up_down.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/gui_thread.h"
#include "core/login_result.h"
#include "core/openable_address.h"
#include "core/order_codes.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "marketdata/stkptr.h"
#include "trading/order_scripts.h"
#include "trading/position_book.h"
#include "trading/trade_area.h"
#include "trading/trade_events.h"
#include "trading/trade_events_view.h"
#include "trading/trade_frame.h"
#include "trading/trade_lists.h"
#include "trading/trade_session.h"
#include "trading/trade_stores.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "vcl/imagelist.h"
#include "vcl/label.h"
#include "win32/profile.h"
#include "win32/winuser.h"

// The open dialog, or null. It points at a local object inside ShowStopOrderDialog, which sets it
// before the modal loop and clears it before that object is destroyed. The free functions below
// reach the dialog through it, so they must test it first.
TSetStopOrderDlg* ActiveStopOrderDialog = nullptr;

namespace {

std::string Str(const AnsiString& text) {
    return text.c_str();
}

// The form is stay-on-top, so its message boxes need MB_TOPMOST too or they could open behind it.
constexpr UINT kBoxFlags = MB_OK | MB_TOPMOST;

std::string HelpAddress() {
    return ConfigureMgr::Instance()->GetString(CFG_USERSETTING, "Help", "StopOrderURL",
                                               "http://127.0.0.1:8088/help/stoporder.htm");
}

}  // namespace

// Builds the controls and wires the events, but the dialog is not usable until SetPosition creates
// list_. Handlers that need the rows therefore return at once while list_ is null. The nine
// in-place editors and spins start hidden at 0,0; XPListView1MouseDown places them over a cell.
TSetStopOrderDlg::TSetStopOrderDlg(TComponent* owner, TradeArea& area) : TForm(owner), area_(area) {
    SetUpDialog(this, {"SetStopOrderDlg", "止损止盈设置", 434, 373, "宋体"});
    FormStyle = fsStayOnTop;
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 12, 10, -1, -1, "为 IF0803 （卖出，投机）设置止损止盈。"},
        {Label12, "Label12", 12, 30, -1, -1, "修改结束之前，该商品的止损止盈功能已暂停。"},
        {XPListView1, "XPListView1", 12, 50, 410, 150},
        {Label13, "Label13", 12, 212, -1, -1, "单位数量:"},
        ComponentRow{XPRadioButton1, "XPRadioButton1", 76, 210, 52, 17, "自动"}.Click([this](TObject* s) {
            XPRadioButton1Click(s);
        }),
        ComponentRow{XPRadioButton2, "XPRadioButton2", 132, 210, 52, 17, "1 手"}.Click([this](TObject* s) {
            XPRadioButton1Click(s);
        }),
        ComponentRow{XPRadioButton3, "XPRadioButton3", 188, 210, 80, 17, "默认手数"}.Click([this](TObject* s) {
            XPRadioButton1Click(s);
        }),
        ComponentRow{XPButton1, "XPButton1", 347, 206, 75, 24, "全部删除"}.Click([this](TObject* s) {
            XPButton1Click(s);
        }),
        {Label8, "Label8", 12, 242, 410, 28,
         "说明: 1. 直接点击“数量”、“止损价”、“浮动止损”、“止盈价”及          “有效期”进行修改。如不填价格则表示不使用该功能；"},
        {Label6, "Label6", 12, 272, 410, 28,
         "      2. “止损止盈”由本软件在用户本机实现，如遇网络断线或软件被           关闭则失效；开盘前请确认止损设置，以免跳空开盘导致损失；"},
        {Label5, "Label5", 12, 302, -1, -1, "      3. “止损止盈”不保证能以指定价成交；"},
        {Label14, "Label14", 12, 318, -1, -1, "      4. 在“参数设置”界面中可设置该商品的“自动止损止盈”。"},
        {Label10, "Label10", 12, 346, -1, -1, "使用此功能前，请先"},
        ComponentRow{Label9, "Label9", 122, 346, -1, -1, "查看帮助"}.Click([this](TObject* s) { Label9Click(s); }),
        ComponentRow{XPButton4, "XPButton4", 266, 340, 75, 24, "保存"}.Click([this](TObject* s) {
            XPButton4Click(s);
        }),
        {XPButton2, "XPButton2", 347, 340, 75, 24, "取消"},
        ComponentRow{XPEdit1, "XPEdit1", 0, 0, 60, 20, "1"}.Hidden(),
        ComponentRow{XPUpDown4, "XPUpDown4", 0, 0, 16, 20}.Hidden(),
        ComponentRow{XPPriceEdit1, "XPPriceEdit1", 0, 0, 60, 20}.Hidden(),
        ComponentRow{XPUpDown1, "XPUpDown1", 0, 0, 16, 20}.Hidden(),
        ComponentRow{XPPriceEdit2, "XPPriceEdit2", 0, 0, 60, 20}.Hidden(),
        ComponentRow{XPUpDown2, "XPUpDown2", 0, 0, 16, 20}.Hidden(),
        ComponentRow{XPPriceEdit3, "XPPriceEdit3", 0, 0, 60, 20}.Hidden(),
        ComponentRow{XPUpDown3, "XPUpDown3", 0, 0, 16, 20}.Hidden(),
        ComponentRow{XPComboBox1, "XPComboBox1", 0, 0, 60, 20}.Hidden(),
    });
    // clang-format on
    SetAnswerButtons(XPButton4, XPButton2);
    Label12->Font->Color = clRed;
    Label9->Font->Color = clBlue;
    Label9->Font->Style = TFontStyles() << fsUnderline;
    Label9->Cursor = crHandPoint;
    // With AutoSize off the notes keep their 410 by 28 box, and the long text wraps inside it.
    for (TLabel* note : {Label8, Label6}) {
        note->AutoSize = false;
        note->WordWrap = true;
    }
    XPRadioButton1->Checked = true;

    XPListView1->ViewStyle = vsReport;
    XPListView1->ReadOnly = true;
    XPListView1->RowSelect = true;
    XPListView1->MultiSelect = true;
    // The selected row stays highlighted after the focus has moved to the editor lying over it.
    XPListView1->HideSelection = false;
    // A one-pixel image list sets the rows' height.
    TImageList* rowHeight = new TImageList(this);
    rowHeight->Width = 1;
    rowHeight->Height = 20;
    XPListView1->SmallImages = rowHeight;
    // The order here is the column index that StopDialogList::Cell, the switch in
    // XPListView1MouseDown and the commits in XPEdit1Exit all use. Column 0 is the item's caption
    // and columns 1 to 5 are SubItems 0 to 4, so moving a column means changing all of these.
    const struct {
        const char* caption;
        int width;
    } columns[] = {{"设置时间", 108}, {"数量", 50}, {"止损价", 60}, {"浮动止损", 60}, {"止盈价", 60}, {"有效期", 50}};
    for (const auto& c : columns) {
        TListColumn* column = XPListView1->Columns->Add();
        column->Caption = c.caption;
        column->Width = c.width;
    }
    XPListView1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        XPListView1MouseDown(s, b, sh, x, y);
    };

    // These are only starting limits: opening the volume editor narrows Max to what the clicked
    // row may hold.
    XPUpDown4->Min = 0;
    XPUpDown4->Max = 32767;
    XPUpDown4->Position = 1;
    XPUpDown4->Thousands = false;
    XPUpDown4->Associate = XPEdit1;
    // The price spins hold no value, they only report a direction. Position rests at 0 and the
    // handlers refuse each change, so a click up proposes 1 and a click down -1.
    for (TXPUpDown* spin : {XPUpDown1, XPUpDown2, XPUpDown3}) {
        spin->Min = -1;
        spin->Max = 1;
        spin->Position = 0;
        spin->Wrap = false;
    }
    XPUpDown1->OnChangingEx = [this](TObject* s, bool& allow, short v, TUpDownDirection d) {
        XPUpDown1ChangingEx(s, allow, v, d);
    };
    XPUpDown3->OnChangingEx = XPUpDown1->OnChangingEx;
    XPUpDown2->OnChangingEx = [this](TObject* s, bool& allow, short v, TUpDownDirection d) {
        XPUpDown2ChangingEx(s, allow, v, d);
    };
    // Index 0 is 永久 and index 1 is 当日; the mouse handler and the expiry commit depend on that
    // order.
    XPComboBox1->Style = csDropDownList;
    XPComboBox1->Items->Add("永久");
    XPComboBox1->Items->Add("当日");
    XPComboBox1->ItemIndex = area_.StopExpiredDefault == 1 ? 1 : 0;
    // Leaving an editor is what commits it. EndEdit detaches this handler and attaches it again,
    // so the two lists of editors must stay the same.
    for (TWinControl* editor :
         std::initializer_list<TWinControl*>{XPEdit1, XPPriceEdit1, XPPriceEdit2, XPPriceEdit3, XPComboBox1})
        editor->OnExit = [this](TObject* s) { XPEdit1Exit(s); };
    DoCreate();
}

TSetStopOrderDlg::~TSetStopOrderDlg() = default;

// Must run once before the dialog is shown, since it creates list_. The radio handler is called
// directly because the first button is already checked by the constructor, and setting Checked
// again need not raise a click, which would leave the list without rows.
void TSetStopOrderDlg::SetPosition(const InvestorPosition_Lite& position, double tick, int defaultVolume) {
    list_ = std::make_unique<StopDialogList>(area_, position, tick, defaultVolume);
    const bool onlySpeculation = GetPrivateProfileIntA("Trade", "OnlySpeculation", 0, "..\\cfg\\usersetting.ini") != 0;
    Label1->Caption = list_->Title(onlySpeculation).c_str();
    XPRadioButton1->Checked = true;
    XPRadioButton1Click(XPRadioButton1);
}

// Refills the whole view from list_. Clearing the items also drops the selection and makes earlier
// TListItem pointers invalid, so callers must not use an item they fetched before this call.
void TSetStopOrderDlg::ShowRows() {
    XPListView1->Items->BeginUpdate();
    XPListView1->Items->Clear();
    for (int r = 0; list_ && r < list_->RowCount(); ++r) {
        TListItem* item = XPListView1->Items->Add();
        item->Caption = list_->Cell(r, 0).c_str();
        for (int c = 1; c <= 5; ++c) item->SubItems->Add(list_->Cell(r, c).c_str());
        item->Data = reinterpret_cast<void*>(intptr_t(r));
    }
    XPListView1->Items->EndUpdate();
}

// Serves all three unit buttons. The unit has to be set before Rebuild, which lays out the rows by
// it; when neither the second nor the third button is checked, the unit is Automatic.
void TSetStopOrderDlg::XPRadioButton1Click(TObject* Sender) {
    if (!list_) return;
    list_->Unit = XPRadioButton2->Checked   ? StopRowUnit::OneLot
                  : XPRadioButton3->Checked ? StopRowUnit::DefaultVolume
                                            : StopRowUnit::Automatic;
    list_->Rebuild(Sender != nullptr);
    ShowRows();
}

void TSetStopOrderDlg::HideEditors() {
    for (TControl* c : std::initializer_list<TControl*>{XPPriceEdit1, XPPriceEdit2, XPPriceEdit3, XPUpDown1, XPUpDown2,
                                                        XPUpDown3, XPUpDown4, XPEdit1, XPComboBox1})
        c->Visible = false;
}

// Closes the open editor without committing its text. The exit handlers are detached first because
// moving the focus to the list would otherwise fire OnExit and write the text into a row that may
// have been rebuilt or is about to be deleted. They are attached again at the end so the next edit
// commits normally.
void TSetStopOrderDlg::EndEdit() {
    TWinControl* editors[] = {XPEdit1, XPPriceEdit1, XPPriceEdit2, XPPriceEdit3, XPComboBox1};
    for (TWinControl* e : editors) e->OnExit = nullptr;
    // HandleAllocated is asked first because reading Handle would create the window, and a window
    // that is not visible cannot take the focus.
    if (XPListView1->HandleAllocated() && IsWindowVisible(XPListView1->Handle)) XPListView1->SetFocus();
    HideEditors();
    for (TWinControl* e : editors) e->OnExit = [this](TObject* s) { XPEdit1Exit(s); };
}

// Covers a save that starts while an editor is still open and its OnExit has not run. One editor
// is open at a time, so the loop stops at the first visible one. EndEdit follows the commit so
// that the focus change does not commit a second time, and it also hides an editor whose commit
// returned early.
void TSetStopOrderDlg::CommitOpenEditor() {
    for (TWinControl* e :
         std::initializer_list<TWinControl*>{XPEdit1, XPPriceEdit1, XPPriceEdit2, XPPriceEdit3, XPComboBox1})
        if (e->Visible) {
            XPEdit1Exit(e);
            EndEdit();
            return;
        }
}

// Returns -1 with no selection. The list allows several selected rows, and then this gives the
// first, so commits rely on XPListView1MouseDown having selected just the row being edited.
int TSetStopOrderDlg::SelectedRow() const {
    TListItem* item = XPListView1->Selected;
    return item ? item->Index : -1;
}

// Turns a left click on a cell into an editor lying exactly over it: find the row, find the column
// from the widths, load the cell's text, then place, show and focus the editor. Other buttons,
// empty space and rows without a node only hide the editors.
void TSetStopOrderDlg::XPListView1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    HideEditors();
    TListItem* item = XPListView1->GetItemAt(X, Y);
    if (!item || !list_ || Button != mbLeft) return;
    const int row = item->Index;
    if (!list_->Node(row)) return;
    // XPEdit1Exit finds its row through the selection, so the clicked row must be the single
    // selected one.
    XPListView1->ClearSelection();
    item->Selected = true;
    const TRect bounds = item->DisplayRect(drBounds);
    // Walks the columns from the row's left edge, which moves with horizontal scrolling. With that
    // edge at 0 and widths 108, 50 and 60, a click at X = 170 passes 0 to 107 and 108 to 157 and
    // lands in 158 to 217, column 2, the stop price.
    int left = bounds.left, column = -1, width = 0;
    for (int c = 0; c < XPListView1->Columns->Count; ++c) {
        const int w = XPListView1->Columns->Items[c]->Width;
        if (X >= left && X < left + w) {
            column = c;
            width = w;
            break;
        }
        left += w;
    }
    // The setting time in column 0 cannot be edited, and -1 means the click was right of the last
    // column.
    if (column < 1) return;
    TWinControl* editor = nullptr;
    TXPUpDown* spin = nullptr;
    const AnsiString cell = item->SubItems->Strings[column - 1];
    switch (column) {
        case 1:
            editor = XPEdit1;
            spin = XPUpDown4;
            // The limit is set before the position so that the position is judged against this
            // row's range; a negative VolumeMax counts as 0.
            XPUpDown4->Max = std::max(0, list_->VolumeMax(row));
            XPUpDown4->Position = atoi(cell.c_str());
            XPEdit1->Text = cell;
            // Remembers the row so that OnPositionChanged can work out a new limit while this
            // editor stays open.
            XPEdit1->Tag = row;
            break;
        case 2:
            editor = XPPriceEdit1;
            spin = XPUpDown1;
            XPPriceEdit1->Text = cell;
            break;
        case 3:
            editor = XPPriceEdit2;
            spin = XPUpDown2;
            XPPriceEdit2->Text = cell;
            break;
        case 4:
            editor = XPPriceEdit3;
            spin = XPUpDown3;
            XPPriceEdit3->Text = cell;
            break;
        default:
            editor = XPComboBox1;
            XPComboBox1->ItemIndex = cell == "当日" ? 1 : 0;
            break;
    }
    // The row's bounds are relative to the list, while the editors are placed on the form, hence
    // the list's own Top and Left are added.
    const int top = XPListView1->Top + bounds.top;
    const int height = bounds.bottom - bounds.top;
    const int x = XPListView1->Left + left + 1;
    if (spin) {
        // Edit and spin share the cell and overlap by one pixel. For a width of 60 the edit is 45
        // wide from x, and the spin covers x + 44 to x + 60.
        const int spinWidth = 16;
        editor->SetBounds(x, top, width - spinWidth + 1, height);
        spin->SetBounds(x + width - spinWidth, top, spinWidth, height);
        spin->Visible = true;
    } else {
        editor->SetBounds(x, top, width + 1, height);
    }
    // The editor must be visible before SetFocus, as a hidden control cannot take the focus.
    // Having the focus is also what makes a later click elsewhere fire the commit.
    editor->Visible = true;
    editor->BringToFront();
    if (spin) spin->BringToFront();
    editor->SetFocus();
}

// Posts the code instead of showing a box here, because callers are in the middle of a focus
// change or of handling a trade. WndProc shows the text once that work has returned to the message
// loop.
void TSetStopOrderDlg::Notice(int code) {
    PostMessageA(Handle, WM_STOP_DIALOG_NOTICE, 0, code);
}

// The commit shared by all five editors, told apart by Sender. It writes to list_ and then shows
// what list_ holds afterwards, which may differ from what was typed. It is also called directly by
// CommitOpenEditor.
void TSetStopOrderDlg::XPEdit1Exit(TObject* Sender) {
    // The focus already stands where it goes: 取消 drops the edit under way, neither taking nor checking its text
    // (a price the market has since passed would put a warning over the dialog and hold the click).
    if (XPButton2 && XPButton2->HandleAllocated() && GetFocus() == XPButton2->Handle) {
        HideEditors();
        return;
    }
    const int row = SelectedRow();
    // The selection or the row may have gone since the editor opened; then there is nothing to
    // commit into.
    if (row < 0 || !list_ || !list_->Node(row)) return;
    TListItem* item = XPListView1->Items->Item[row];
    if (Sender == XPEdit1) {
        list_->CommitVolume(row, Str(XPEdit1->Text).c_str());
        XPEdit1->Visible = false;
        XPUpDown4->Visible = false;
        // A volume commit refills the whole list, which invalidates item, so this branch returns
        // without touching it again. The expiry and price branches rewrite cells in place and keep
        // the selection.
        ShowRows();
        return;
    }
    if (Sender == XPComboBox1) {
        list_->CommitExpiry(row, XPComboBox1->ItemIndex == 1);
        item->SubItems->Strings[4] = list_->Cell(row, 5).c_str();
        XPComboBox1->Visible = false;
        return;
    }
    // Defaults to the stop price; the tests below switch to the trailing or profit field, and a
    // Sender that is none of the editors changes nothing.
    StopField field = StopField::Stop;
    TXPPriceEdit* edit = XPPriceEdit1;
    TXPUpDown* spin = XPUpDown1;
    if (Sender == XPPriceEdit2) {
        field = StopField::Trail;
        edit = XPPriceEdit2;
        spin = XPUpDown2;
    } else if (Sender == XPPriceEdit3) {
        field = StopField::Profit;
        edit = XPPriceEdit3;
        spin = XPUpDown3;
    } else if (Sender != XPPriceEdit1) {
        return;
    }
    // A result of 0 means there is nothing to tell the user. The cells are rewritten either way,
    // so the row shows the stored value.
    const int notice = list_->CommitPrice(field, row, Str(edit->Text).c_str());
    if (notice) Notice(notice);
    // All three price cells are refreshed, not just the edited one, so an effect of the commit on
    // the other two is shown as well.
    for (int c = 2; c <= 4; ++c) item->SubItems->Strings[c - 1] = list_->Cell(row, c).c_str();
    edit->Visible = false;
    spin->Visible = false;
}

// Moves the text in the edit by one step that list_ works out from the current text. Nothing is
// committed here; that happens when the edit is left. The focus goes back to the edit so that
// leaving it still fires OnExit.
void TSetStopOrderDlg::StepPrice(TXPUpDown* spin, bool up) {
    if (!list_) return;
    TXPPriceEdit* edit = spin == XPUpDown1 ? XPPriceEdit1 : spin == XPUpDown2 ? XPPriceEdit2 : XPPriceEdit3;
    const StopField field = spin == XPUpDown1   ? StopField::Stop
                            : spin == XPUpDown2 ? StopField::Trail
                                                : StopField::Profit;
    edit->Text = list_->Step(field, Str(edit->Text).c_str(), up).c_str();
    if (edit->Visible) edit->SetFocus();
}

void TSetStopOrderDlg::XPUpDown1ChangingEx(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection) {
    // Refusing the change keeps Position at 0. If it were accepted, the spin would sit at its
    // limit of 1 and could not step up again.
    AllowChange = false;
    StepPrice(Sender == XPUpDown3 ? XPUpDown3 : XPUpDown1, NewValue > 0);
}

void TSetStopOrderDlg::XPUpDown2ChangingEx(TObject*, bool& AllowChange, short NewValue, TUpDownDirection) {
    AllowChange = false;
    StepPrice(XPUpDown2, NewValue > 0);
}

// Sends the mouse wheel to the price editor that has the focus, or to its spin, and shows the
// notices that Notice posted. The volume and expiry editors are not handled here, so their wheel
// messages go on to the base class.
void TSetStopOrderDlg::WndProc(TMessage& message) {
    if (message.Msg == WM_MOUSEWHEEL) {
        const HWND focus = GetFocus();
        TXPUpDown* spin = nullptr;
        // Tests HandleAllocated first, since reading Handle on a control without a window would
        // create one.
        auto is = [focus](TWinControl* c) { return c->HandleAllocated() && c->Handle == focus; };
        if (is(XPPriceEdit1) || is(XPUpDown1))
            spin = XPUpDown1;
        else if (is(XPPriceEdit3) || is(XPUpDown3))
            spin = XPUpDown3;
        else if (is(XPPriceEdit2) || is(XPUpDown2))
            spin = XPUpDown2;
        if (spin) {
            // The high word is a signed distance, so the cast to short matters: 120 steps up, and
            // 0xFF88, which is -120, steps down. Each message gives one step whatever its size.
            const bool up = short(HIWORD(message.WParam)) > 0;
            bool allow = true;
            if (spin == XPUpDown2)
                XPUpDown2ChangingEx(spin, allow, up ? 1 : -1, up ? updUp : updDown);
            else
                XPUpDown1ChangingEx(spin, allow, up ? 1 : -1, up ? updUp : updDown);
            // The message is consumed here, so the wheel does not reach the base class as well.
            message.Result = 0;
            return;
        }
    }
    if (message.Msg == WM_STOP_DIALOG_NOTICE) {
        // A code without a text gives null and shows nothing.
        if (const char* text = StopDialogNoticeText(int(message.LParam)))
            MessageBoxA(Handle, text, "警告", kBoxFlags | MB_ICONWARNING);
    }
    TForm::WndProc(message);
}

// The open editor is committed first so that the check and the save see the text still being
// typed. Save runs only when CheckForSave returns an empty text.
void TSetStopOrderDlg::XPButton4Click(TObject*) {
    if (!list_) return;
    CommitOpenEditor();
    const std::string error = list_->CheckForSave();
    if (!error.empty()) {
        MessageBoxA(Handle, error.c_str(), "警告", kBoxFlags | MB_ICONWARNING);
        ShowRows();
        // Clears the answer given by the button, so ShowModal goes on and the user can correct the
        // rows.
        ModalResult = mrNone;
        return;
    }
    // A key no longer held has nothing to save into: the dialog closes as the trade that emptied it asked.
    list_->Save();
}

void TSetStopOrderDlg::XPButton1Click(TObject*) {
    if (!list_) return;
    if (MessageBoxA(Handle, "删除所有的止损止盈设置？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES)
        return;
    // Drops the open editor before the rows go, so its exit cannot commit into a deleted row.
    EndEdit();
    list_->DeleteAll();
    ShowRows();
}

void TSetStopOrderDlg::Label9Click(TObject*) {
    if (!OpenAddress(HelpAddress())) MessageBoxA(Handle, "无法启动浏览器。  ", "错误", kBoxFlags | MB_ICONERROR);
}

// Brings the open dialog up to date after a trade or an added stop. Returns false when the
// position is not the one being edited or the rows do not exist yet, true otherwise, even when the
// dialog is about to close.
bool TSetStopOrderDlg::OnPositionChanged(const InvestorPosition_Lite& position, const StopOrder* added) {
    if (!list_) return false;
    const StopKeyChange change = list_->OnPositionChanged(position, added);
    switch (change) {
        case StopKeyChange::OtherKey:
            return false;
        case StopKeyChange::Close:
            // Posted so that the dialog closes from its own message loop, after the caller has
            // finished with it. Closing a modal form this way counts as cancel, so nothing is
            // saved.
            PostMessageA(Handle, WM_CLOSE, 0, 0);
            break;
        case StopKeyChange::Rebuilt:
        case StopKeyChange::RebuiltTrimmed:
        case StopKeyChange::StopAdded:
            // The rows may have been renumbered, so the open editor is dropped before the list is
            // refilled; text not yet committed is lost.
            EndEdit();
            ShowRows();
            if (change == StopKeyChange::RebuiltTrimmed) Notice(kNoticeTrimmedByTrade);
            if (change == StopKeyChange::StopAdded) Notice(kNoticeStopAdded);
            break;
        case StopKeyChange::VolumeChanged:
            // The rows stay, so the open volume editor may stay too, but within the new limit. If
            // the limit falls to 3, a typed 5 becomes 3 and a typed 2 is left alone.
            if (XPEdit1->Visible) {
                const int max = std::max(0, list_->VolumeMax(XPEdit1->Tag));
                XPUpDown4->Max = max;
                if (atoi(Str(XPEdit1->Text).c_str()) > max) {
                    XPEdit1->Text = std::to_string(max).c_str();
                    XPUpDown4->Position = max;
                }
            }
            break;
    }
    return true;
}

bool StopOrderDialogOpen() {
    return ActiveStopOrderDialog != nullptr;
}

void StopOrderDialogPositionChanged(InvestorPosition_Lite* position, const StopOrder* added) {
    if (ActiveStopOrderDialog && position) ActiveStopOrderDialog->OnPositionChanged(*position, added);
}

// Only asks for the close: the message is handled later, so StopOrderDialogOpen still returns true
// right after this call.
void CloseStopOrderDialog() {
    if (ActiveStopOrderDialog && ActiveStopOrderDialog->HandleAllocated())
        PostMessageA(ActiveStopOrderDialog->Handle, WM_CLOSE, 0, 0);
}

// Runs the dialog for one position from the checks to the refreshed list row, and returns when it
// is closed. Must be called on the GUI thread. An empty position, or a direction neither long nor
// short, is ignored without a message.
void ShowStopOrderDialog(TradeArea& area, TComponent* owner, InvestorPosition_Lite* position) {
    AssertGuiThread();
    const HWND frame = area.Frame().FrameWindow();
    if (!position || position->volume <= 0 ||
        (position->direction != kPositionLong && position->direction != kPositionShort))
        return;
    if (STKPTR(position->stkptr).market >= MarketCount) {
        MessageBoxA(frame, "该商品不存在或不可交易。  ", "提示", kBoxFlags | MB_ICONINFORMATION);
        return;
    }
    // The modal loop still delivers messages, so a second request can arrive while the dialog is
    // open; it is dropped.
    if (ActiveStopOrderDialog) return;
    // Both stay 0 when no contract matches, and the dialog opens all the same.
    double tick = 0;
    int defaultVolume = 0;
    const STKPTR key(position->stkptr);
    const EArray<CContractInfo>& contracts = area.Stores().contracts;
    for (int i = 0; i < contracts.GetCount(); ++i) {
        const STKPTR c(contracts.GetItems()[i].stkptr);
        if (c.market == key.market && c.index == key.index) {
            tick = contracts.GetItems()[i].priceTick;
            defaultVolume = contracts.GetItems()[i].DefCloseVol;
            break;
        }
    }
    // A copy, because trades handled during the modal loop can change or move the entries of the
    // positions array that the pointer leads into. It is declared outside the block so that it
    // outlives the dialog and the key pointer given to the scripts.
    const InvestorPosition_Lite keyCopy = *position;
    {
        TSetStopOrderDlg dialog(owner, area);
        // Set before the modal loop so that trades arriving during it reach the dialog. The
        // scripts' key is likewise set for just the time the dialog is up.
        ActiveStopOrderDialog = &dialog;
        dialog.SetPosition(keyCopy, tick, defaultVolume);
        area.Scripts().SetStopDialogKey(&keyCopy);
        area.WriteTradeLog(3009, StopDialogLogText('3', keyCopy).c_str());
        {
            // The hold lasts exactly as long as ShowModal and is released at the end of this inner
            // block.
            DialogHold hold;
            dialog.ShowModal();
        }
        // Cleared while the dialog still exists, so no call can reach it during or after its
        // destruction.
        ActiveStopOrderDialog = nullptr;
        area.Scripts().SetStopDialogKey(nullptr);
    }
    // Logged after every close, whether the user saved or cancelled.
    area.WriteTradeLog(3009, StopDialogLogText('4', keyCopy).c_str());
    // Looks the position up again by contract, direction and hedge flag instead of trusting the
    // old pointer. If it has gone meanwhile, no row is refreshed.
    EArray<InvestorPosition_Lite>& positions = area.Stores().positions;
    for (int i = 0; i < positions.GetCount(); ++i) {
        InvestorPosition_Lite& p = positions.GetItems()[i];
        if (p.stkptr == keyCopy.stkptr && p.direction == keyCopy.direction && p.hedgeFlag == keyCopy.hedgeFlag) {
            area.TradingLists().UpdatePositionStopColumns(p, -1);
            break;
        }
    }
    area.Events().View().RestoreOrderPanelFocus();
}

// Checks the right to use the feature before anything else, then opens the dialog for the selected
// row. Without a valid selection it asks for one, but when there are no positions at all it does
// nothing.
void StopOrderButtonPressed(TradeArea& area, TComponent* owner, int selectedRow) {
    const HWND frame = area.Frame().FrameWindow();
    if (!FeatureRightGranted(0, 0x04)) {
        MessageBoxA(frame, "您没有使用止损止盈的权限。  ", "警告", kBoxFlags | MB_ICONWARNING);
        area.Events().View().RestoreTradeAreaFocus();
        return;
    }
    EArray<InvestorPosition_Lite>& positions = area.Stores().positions;
    if (selectedRow >= 0 && selectedRow < positions.GetCount()) {
        ShowStopOrderDialog(area, owner, &positions.GetItems()[selectedRow]);
        return;
    }
    if (positions.GetCount() > 0) {
        MessageBoxA(frame, "请先选中需要修改止损止盈价的商品。  ", "提示", kBoxFlags | MB_ICONINFORMATION);
        area.Events().View().RestoreTradeAreaFocus();
    }
}

// Lets the position book reach the dialog through its hook interface. The object keeps no state
// and forwards to the functions above, so the one static instance can be used whether or not a
// dialog is open.
PositionBookHooks& ProgramStopDialog() {
    class Dialog : public PositionBookHooks {
        bool StopDialogOpen() override { return StopOrderDialogOpen(); }
        void CloseStopDialog() override { CloseStopOrderDialog(); }
        void StopDialogPositionChanged(InvestorPosition_Lite* position, const StopOrder* added) override {
            StopOrderDialogPositionChanged(position, added);
        }
    };
    static Dialog dialog;
    return dialog;
}
