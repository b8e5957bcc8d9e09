// The F10 view: its header of titles and neighbouring contracts, the text box with its right indent, stepping
// through the contracts, the popup menu (back, copy, save as text, print) and the links in the text.
#include "info/f10_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "controls/gbk_cut.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/dialog_hold.h"
#include "core/window_messages.h"
#include "info/rich_edit_link.h"
#include "info/text_export.h"
#include "info/utf8_converter.h"
#include "marketdata/market_table.h"
#include "views/contract_step_list.h"
#include "views/mv_cmd_box.h"
#include "views/mv_main.h"
#include "views/view_factory.h"
#include "views/view_helpers.h"
#include "vcl/dialogs.h"
#include "vcl/menus.h"
#include "vcl/printers.h"
#include "vcl/richedit.h"
#include "win32/richedit.h"
#include "win32/win32.h"

namespace {

// Shows one contract's F10 texts in a page cell, as a painted header over a read-only rich edit.
// ViewCommand and StepContract both lead to TakeContract, which stores the contract, empties the
// view and calls OnViewShown; that loads the titles and then the text of the first one. Painting
// and mouse clicks use the same box functions, so what is drawn is what can be hit. The view holds
// a reference to a step list while its record has a list id, and gives it back before taking
// another, on close and on destruction.
constexpr const char* kF10FetchFailed = "无法获取F10资料。";
constexpr int kTitleLeft = 95;
constexpr int kColumnWidth = 75;
constexpr int kRowHeight = 24;
constexpr int kMaxTitleColumns = 8;
constexpr COLORREF kFrameSlot = 58;
constexpr int kSelectedSlot = 59;
constexpr int kLineSlot = 45;
constexpr int kTextBackgroundSlot = 26;
constexpr int kTextSlot = 45;
// Past this width the text keeps a right margin of 25/34 of the excess, so lines stay readable on wide cells.
constexpr int kIndentFrom = 782;

F10Services* Services = nullptr;

TMultiViewChild* MakeTextForm(TMultiViewMain* owner, uint8_t, const VIEW_ATTR_15* attributes, MVCDATA_16* cellData,
                              EArray<VIEW_ATTR_15>* history, PageNode* node) {
    return new TTextForm(owner, attributes, cellData, history, node);
}

RECT TabRect(int row, int column) {
    return RECT{kTitleLeft + kColumnWidth * column, 2 + kRowHeight * row, kTitleLeft + 75 + kColumnWidth * column,
                26 + kRowHeight * row};
}

// Stands 10 pixels right of the last tab and so moves with the column count: with 3 columns the
// tabs end at 320 and the box spans 330 to 415.
RECT ContractBox(int columns, int row) {
    return RECT{105 + kColumnWidth * columns, 2 + kRowHeight * row, 190 + kColumnWidth * columns,
                26 + kRowHeight * row};
}

// Right and bottom edges are outside, so a point where two boxes meet belongs to one of them: x =
// 170 is column 1, not column 0.
bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void DrawCentred(HDC dc, RECT r, const char* text, int length) {
    DrawTextA(dc, text, length, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

std::string NameOf(const STKPTR& contract) {
    const NAMEITEM* item = GetNameItem(contract);
    return item ? std::string(item->name, strnlen(item->name, sizeof item->name)) : std::string();
}

}  // namespace

// With no columns the contract box reaches 190, and 20 more are kept free. A width of 500 gives
// (500 - 210) / 75 = 3 columns; 810, which is kF10WideWidth, is the first width to give all 8.
int F10TitleColumns(int formWidth) {
    if (formWidth < 210) return 0;
    return std::min(kMaxTitleColumns, (formWidth - 210) / kColumnWidth);
}

// Multiplies before dividing to lose less in whole numbers: a box of 888 gives 106 * 25 / 34 = 77.
int F10RightIndent(int boxWidth) {
    if (boxWidth < kIndentFrom) return 0;
    return (boxWidth - kIndentFrom) * 25 / 34;
}

F10Services* GetF10Services() {
    return Services;
}

void SetF10Services(F10Services* services) {
    Services = services;
}

void RegisterF10View() {
    RegisterViewClass(ViewKind::F10Text, MakeTextForm);
}

TTextForm::TTextForm(TMultiViewMain* pageOwner, const VIEW_ATTR_15* initial, MVCDATA_16* cellData,
                     EArray<VIEW_ATTR_15>* cellHistory, PageNode* cellNode)
    : TChildView(pageOwner, initial, cellData, cellHistory, cellNode) {
    // The list travels as its id in the record; the factory took this view's reference when it made it.
    if (initial) {
        attr = *initial;
        attr.contract.Set(initial->contract.Get());
    } else {
        InitViewAttr(ViewKind::F10Text, attr);
    }
    attr.kind = ViewKind::F10Text;

    // The form owns the controls, menu items and dialogs made here and frees them with itself, so
    // the destructor does not delete them. The edit must exist before ApplyStyle below, which uses
    // it.
    RichEdit1 = new TRichEdit(this);
    RichEdit1->SetName("RichEdit1");
    RichEdit1->SetReadOnly(true);
    RichEdit1->SetBorderStyle(bsNone);
    RichEdit1->SetScrollBars(ssVertical);
    RichEdit1->SetHideSelection(false);
    // Texts from the server are shown as they are, never read as formatted documents.
    RichEdit1->SetPlainText(true);
    RichEdit1->SetParent(this);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetAutoPopup(true);
    auto item = [this](const char* caption, std::function<void(TObject*)> click) {
        auto* it = new TMenuItem(this);
        it->SetCaption(caption);
        if (click) it->OnClick = std::move(click);
        PopupMenu1->GetItems()->Add(it);
        return it;
    };
    NTXTS1 = item("联动(&S)", [this](TObject* s) { NTXTS1Click(s); });
    NTXTS1->SetVisible(false);
    B1 = item("后退        ESC", [this](TObject* s) { B1Click(s); });
    NMVCS11 = item("-", nullptr);
    N1 = item("复制(&C)", [this](TObject* s) { N1Click(s); });
    N2 = item("另存为(&A)", [this](TObject* s) { N2Click(s); });
    N6 = item("-", nullptr);
    N5 = item("打印(&P)", [this](TObject*) { PrintView(); });
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
    RichEdit1->SetPopupMenu(PopupMenu1);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetOptions(ofOverwritePrompt | ofHideReadOnly | ofNoChangeDir | ofPathMustExist | ofNoReadOnlyReturn);
    PrintDialog1 = new TPrintDialog(this);

    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    RichEdit1->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { RichEdit1KeyDown(s, k, sh); };
    RichEdit1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        RichEdit1MouseDown(s, b, sh, x, y);
    };

    ApplyStyle();
    memset(&titles, 0, sizeof titles);
    UpdateHotkeyCaptions();
}

TTextForm::~TTextForm() {
    ReleaseList();
}

// Zeroes the id along with giving back the reference, so a second call does nothing. FormClose and
// then the destructor both come here, and without the reset the list would be released twice.
void TTextForm::ReleaseList() {
    if (const uint32_t list = attr.StepListId()) ReleaseStepList(list);
    attr.SetStepList(0, 0);
}

int32_t TTextForm::ViewCommand(::ViewCommand code, const STKPTR& contract, int32_t a, int32_t b) {
    switch (code) {
        // a is the block to step in; a non-zero b says to look for an opener's record with a step
        // list. The old list is released first because its id is overwritten. Block and list are
        // set before TakeContract, as the neighbours are worked out from them.
        case ViewCommand::ShowContract: {
            ReleaseList();
            // The opener's record travels as the page's broadcast record; its list reference is already taken.
            const VIEW_ATTR_15* opener = b && owner ? owner->Broadcasting : nullptr;
            if (opener) attr.SetStepList(opener->StepListId(), opener->StepIndex());
            attr.blockShown = a;
            TakeContract(contract);
            break;
        }
        case ViewCommand::Periodic:
            // Turns the text one page on. The key goes to the edit and not to the form, where Page
            // Down would step to the next contract.
            if (a == 0 && RichEdit1->HandleAllocated()) PostMessageA(RichEdit1->GetHandle(), WM_KEYDOWN, VK_NEXT, 0);
            break;
        case ViewCommand::ZoomStep: {
            TFont* font = RichEdit1->GetFont();
            // textZoom stays within 0 to 10 and the font changes only together with it. ApplyStyle
            // adds the zoom again when it rebuilds the font.
            if (a > 0 && textZoom < 10) {
                ++textZoom;
                font->SetSize(font->GetSize() + 1);
                font->SetCharset(DEFAULT_CHARSET);
            } else if (a < 0 && textZoom > 0) {
                --textZoom;
                font->SetSize(font->GetSize() - 1);
                font->SetCharset(DEFAULT_CHARSET);
            }
            break;
        }
        default:
            break;
    }
    return 1;
}

// Old tabs and text go before the load, so a load that fails cannot leave the last contract's
// pages under the new name.
void TTextForm::TakeContract(const STKPTR& contract) {
    attr.contract.Set(contract);
    titles.selected = 0;
    memset(titles.entries, 0, sizeof titles.entries);
    RichEdit1->Clear();
    Invalidate();
    OnViewShown();
}

void TTextForm::FocusView() {
    // The text takes the keys: Esc goes back, the arrows and pages scroll it.
    if (RichEdit1->HandleAllocated() && RichEdit1->Visible)
        ::SetFocus(RichEdit1->GetHandle());
    else
        TChildView::FocusView();
}

void TTextForm::OnViewShown() {
    if (RichEdit1->HandleAllocated()) {
        HWND edit = RichEdit1->GetHandle();
        // Both settings come before the text is set, since addresses are detected as text goes in.
        // Without ENM_LINK no EN_LINK would reach WndProc; the present mask is extended so that
        // other notifications stay on.
        SendMessageA(edit, EM_AUTOURLDETECT, TRUE, 0);
        SendMessageA(edit, EM_SETEVENTMASK, 0, SendMessageA(edit, EM_GETEVENTMASK, 0, 0) | ENM_LINK);
    }
    if (LoadTitles()) {
        ShowContent();
        return;
    }
    // An empty page would not tell a contract without pages from a server that did not answer.
    const bool hasPages = !F10CacheFile(attr.contract.Get(), -1).empty();
    // F10CacheFile builds a path without looking for the file. An empty one means an unknown
    // contract, a market without F10 pages or folder names that cannot be used.
    RichEdit1->SetText(hasPages ? kF10FetchFailed : "本品种没有F10资料。");
}

bool TTextForm::LoadTitles() {
    const bool loaded = LoadF10Titles(attr.contract.Get(), titles);
    // A failed load shows no tabs, even when part of the index was read.
    if (!loaded) memset(&titles, 0, sizeof titles);
    titles.selected = 0;
    Invalidate();
    return loaded;
}

// The loader leaves the text in the shared converter, so Result has to be read before anything
// else is converted. After a failed load it may still hold an older text, hence the message.
void TTextForm::ShowContent() {
    const bool loaded = LoadF10Content(attr.contract.Get(), titles);
    RichEdit1->SetText(loaded ? TheUtf8Converter().Result() : kF10FetchFailed);
}

void TTextForm::ApplyStyle() {
    const COLORREF background = SchemeColor(kTextBackgroundSlot);
    RichEdit1->SetColor(TColor(background));
    const FontSetting& f = ColorScheme.fonts[kFontTextView];
    TFont* font = RichEdit1->GetFont();
    font->SetName(std::string(f.face, strnlen(f.face, sizeof f.face)).c_str());
    font->SetStyle(TFontStyles(f.style & 0x0F));
    // A negative height sets the character height without internal leading: a setting of 16 with a
    // zoom of 3 gives -(16 + 3 - 1) = -18.
    font->SetHeight(-(f.height + textZoom - 1));
    font->SetColor(TColor(SchemeColor(kTextSlot)));
    SetColor(TColor(background));
    TMultiViewChild::ApplyStyle();
}

// Looks in up to three places: the step list by position, else the block shown, else the market's
// own order. listIndex is written only when the list decided, which tells StepContract whether
// there is a position to store.
STKPTR TTextForm::Neighbour(bool forward, int32_t* listIndex) const {
    const STKPTR contract = attr.contract.Get();
    const uint32_t id = attr.StepListId();
    if (ContractStepList* list = id ? FindContractStepList(id) : nullptr; list && list->Count > 0) {
        const int n = list->Count;
        // The stored position may not fit the list, so it is clamped first. Steps wrap at both
        // ends: with 5 entries, forward from 4 gives 0 and back from 0 gives (5 + 0 - 1) % 5 = 4.
        const int index = std::clamp(attr.StepIndex(), 0, n - 1);
        const int next = forward ? (index + 1) % n : (n + index - 1) % n;
        if (listIndex) *listIndex = next;
        return list->Items[next];
    }
    auto* self = const_cast<TTextForm*>(this);
    STKPTR target =
        forward ? NextStockInBlock(self, attr.blockShown, contract) : PrevStockInBlock(self, attr.blockShown, contract);
    // Getting the same contract back means that the block led nowhere else, so the step goes
    // through the market.
    if (target.market == contract.market && target.index == contract.index) {
        const TMarketData* market = GetMarket(contract.market);
        target = forward ? NextInstrument(market, contract) : PrevInstrument(market, contract);
    }
    return target;
}

STKPTR TTextForm::PreviousContract() const {
    return Neighbour(false, nullptr);
}

STKPTR TTextForm::NextContract() const {
    return Neighbour(true, nullptr);
}

void TTextForm::StepContract(bool forward) {
    // Stays -1 when no list took part. The new position is stored before TakeContract, or the next
    // step would start from the old one.
    int32_t listIndex = -1;
    const STKPTR target = Neighbour(forward, &listIndex);
    if (listIndex >= 0) attr.SetStepList(attr.StepListId(), listIndex);
    TakeContract(target);
}

void TTextForm::FormPaint(TObject*) {
    if (!HandleAllocated()) return;
    HDC dc = GetCanvas()->GetHandle();
    RECT client;
    ::GetClientRect(GetHandle(), &client);
    const int width = client.right;
    const bool narrow = width < kF10WideWidth;
    const int n = F10TitleColumns(width);

    const COLORREF frame = SchemeColor(kFrameSlot);
    for (int k = 0; k < n; ++k) {
        RECT upper = TabRect(0, k), lower = TabRect(1, k);
        // Pulled up one pixel so that the two rows share a border line.
        lower.top -= 1;
        FrameSolid(dc, upper, frame);
        FrameSolid(dc, lower, frame);
    }
    FrameSolid(dc, RECT{10, 2, 85, 26}, frame);
    FrameSolid(dc, RECT{10, 25, 85, 50}, frame);
    RECT prevBox = ContractBox(n, 0), nextBox = ContractBox(n, 1);
    FrameSolid(dc, prevBox, frame);
    FrameSolid(dc, RECT{nextBox.left, nextBox.top - 1, nextBox.right, nextBox.bottom}, frame);

    {
        ScopedPen pen(dc, PS_SOLID, 1, SchemeColor(kLineSlot));
        // FormResize starts the text 8 pixels below this line, at 88 or 64; change them together.
        const int y = narrow ? 80 : 56;
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, width, y);
    }

    ScopedFont font(dc, CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "宋体"));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, frame);
    const STKPTR contract = attr.contract.Get();
    if (const NAMEITEM* item = GetNameItem(contract)) {
        DrawCentred(dc, RECT{10, 2, 85, 26}, item->name, int(strnlen(item->name, sizeof item->name)));
        DrawCentred(dc, RECT{10, 26, 85, 50}, item->code, int(strnlen(item->code, sizeof item->code)));
    }
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < n; ++k) {
            // Titles fill the first row and then the second, so the index depends on the columns
            // shown: with 3 columns, row 1 starts at title 3 and titles from 6 on have no tab.
            // FormMouseDown uses the same sum and must stay alike.
            const int index = r * n + k;
            if (index >= kF10TitleCount) continue;
            const char* text = titles.entries[index].text;
            const size_t length = strnlen(text, sizeof titles.entries[index].text);
            if (!length) continue;
            SetTextColor(dc, index == titles.selected ? SchemeColor(kSelectedSlot) : frame);
            DrawCentred(dc, TabRect(r, k), text, int(gbk::CutLength(text, length, 8)));
        }
    SetTextColor(dc, frame);
    char line[64];
    // Looked up again at each paint, so the name follows the current step. A contract without a
    // name leaves just the arrow.
    snprintf(line, sizeof line, "%s▲", NameOf(PreviousContract()).c_str());
    DrawCentred(dc, prevBox, line, -1);
    snprintf(line, sizeof line, "%s▼", NameOf(NextContract()).c_str());
    DrawCentred(dc, nextBox, line, -1);

    if (narrow) {
        RECT hint{10, 50, width - 10, 74};
        DrawTextA(dc, "请放大窗口查看完整内容。", -1, &hint, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

// Puts the edit below the header: at 900 by 600 its height is 536 and its top 64, while at 700 by
// 600 the hint line makes that 512 and 88. A form lower than its header gets height 0.
void TTextForm::FormResize(TObject*) {
    const int width = GetClientWidth(), height = GetClientHeight();
    int h = height - 64;
    if (width < kF10WideWidth) h -= 24;
    h = std::max(h, 0);
    RichEdit1->SetBounds(12, height - h, std::max(width - 12, 0), h);
    const int boxWidth = RichEdit1->GetWidth();
    const int wanted = F10RightIndent(boxWidth);
    // A new indent means setting the whole text again, so changes under 5 pixels are let go.
    // Starting from 0, a box of 788 wants 4 and is left alone, while 789 wants 5 and is set. Below
    // 782 the indent goes back to 0.
    if (boxWidth >= kIndentFrom ? std::abs(wanted - rightIndent) >= 5 : rightIndent != 0) SetRightIndent(wanted);
    Invalidate();
}

void TTextForm::SetRightIndent(int indent) {
    // The indent applies to the paragraphs present, so the text goes out and comes back under the new one.
    const AnsiString text = RichEdit1->GetText();
    RichEdit1->Clear();
    rightIndent = indent;
    if (RichEdit1->HandleAllocated()) {
        PARAFORMAT pf{};
        pf.cbSize = sizeof pf;
        // The mask names the right indent alone, so other paragraph settings stay. At 15 twips a
        // pixel, that is 96 dots per inch, 77 becomes 1155.
        pf.dwMask = PFM_RIGHTINDENT;
        pf.dxRightIndent = indent * 15;  // twips
        SendMessageA(RichEdit1->GetHandle(), EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    }
    RichEdit1->SetText(text);
}

void TTextForm::FormMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft) return;
    const int n = F10TitleColumns(GetClientWidth());
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < n; ++k) {
            if (!Inside(TabRect(r, k), x, y)) continue;
            const int index = r * n + k;
            if (index >= kF10TitleCount || index == titles.selected || !titles.entries[index].text[0]) return;
            // Set before ShowContent, which loads the text of whichever title is selected.
            titles.selected = index;
            ShowContent();
            Invalidate();
            return;
        }
    for (int row = 0; row < 2; ++row) {
        if (!Inside(ContractBox(n, row), x, y)) continue;
        // Posted to the form as a key press, so FormKeyDown makes the step after this handler has
        // returned. The text is cleared at once and does not wait for the new contract.
        const WPARAM key = row == 0 ? VK_PRIOR : VK_NEXT;
        PostMessageA(GetHandle(), WM_KEYDOWN, key, 0);
        PostMessageA(GetHandle(), WM_KEYUP, key, 0);
        RichEdit1->Clear();
        return;
    }
}

// Gets the keys sent to the form itself; those typed in the text go to RichEdit1KeyDown. Zeroing
// key marks it as handled, even when it did nothing.
void TTextForm::FormKeyDown(TObject*, WORD& key, TShiftState) {
    if (key == VK_PRIOR || key == VK_NEXT) StepContract(key == VK_NEXT);
    key = 0;
}

void TTextForm::RichEdit1KeyDown(TObject*, WORD& key, TShiftState) {
    // Posted and not sent, so this handler is finished before the page acts on the view.
    if (key == VK_ESCAPE) PostMessageA(PageWindow(), WM_CELL_TOGGLE_VIEW, 0, reinterpret_cast<LPARAM>(this));
}

void TTextForm::RichEdit1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    // A click in the text goes to the edit and not to the form, so the cell is activated from
    // here.
    Activate();
}

void TTextForm::B1Click(TObject*) {
    PostMessageA(PageWindow(), WM_CELL_TOGGLE_VIEW, 0, reinterpret_cast<LPARAM>(this));
}

void TTextForm::PopupMenu1Popup(TObject*) {
    NTXTS1->SetChecked(linked != 0);
}

// Flips the link and copies it to the cell data when there is any. Only switching it off is
// reported to the main window.
void TTextForm::NTXTS1Click(TObject*) {
    const bool was = linked != 0;
    linked = was ? 0 : 1;
    if (data) data->linked = linked;
    if (was && Services) Services->ClearLinkedMenuCheck();
}

void TTextForm::N1Click(TObject*) {
    // With nothing selected the whole text is copied, and the selection made for that is dropped
    // again.
    if (RichEdit1->GetSelLength() == 0) {
        RichEdit1->SelectAll();
        RichEdit1->CopyToClipboard();
        RichEdit1->SetSelLength(0);
    } else {
        RichEdit1->CopyToClipboard();
    }
}

void TTextForm::N2Click(TObject*) {
    if (!SaveDialog1->Execute()) return;
    std::string name = SaveDialog1->GetFileName().c_str();
    if (name.size() > 1023) name.resize(1023);
    SaveLinesAsText(TextSaveName(name), RichEdit1->GetLines(), 1023);
}

void TTextForm::PrintView() {
    bool chosen;
    {
        // The hold covers the dialog alone and ends with the block, before printing starts.
        DialogHold hold(DialogHold::ModalOnly);
        chosen = PrintDialog1->Execute();
    }
    if (!chosen) return;
    TPrinter* printer = Printer();
    // From here on the job is open and has to end with EndDoc; a failed BeginDoc leaves nothing to
    // close.
    if (!printer->BeginDoc()) return;
    PrintedLines page(printer);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    char notice[32];
    snprintf(notice, sizeof notice, "%d 衡舟", int(local.wYear));
    page.Print(notice);
    page.Print(std::string(41, '-').c_str());
    TStrings* lines = RichEdit1->GetLines();
    for (int i = 0; i < lines->GetCount(); ++i) page.Print(lines->Get(i));
    printer->EndDoc();
}

void TTextForm::FormClose(TObject* sender, TCloseAction& action) {
    // The base class runs first, so that caFree below replaces whatever action it chose.
    TMultiViewChild::FormClose(sender, action);
    ReleaseList();
    action = caFree;
}

void TTextForm::WndProc(TMessage& message) {
    if (message.Msg == WM_NOTIFY && message.LParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
        // The edit reports links to its parent through WM_NOTIFY. ENLINK begins with the NMHDR, so
        // once code and sender match, the same pointer can be read as the larger structure. Result
        // 1 tells the edit that the message was handled.
        if (header->code == EN_LINK && RichEdit1->HandleAllocated() && header->hwndFrom == RichEdit1->GetHandle()) {
            OnRichEditLink(GetHandle(), *reinterpret_cast<const ENLINK*>(message.LParam));
            message.Result = 1;
            return;
        }
    }
    TChildView::WndProc(message);
}
