// The keyboard wizard window.
#include "board/smart_kb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/hot_keys.h"
#include "formula/index_record.h"
#include "formula/index_store.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "views/page_list.h"
#include "win32/systime.h"
#include "win32/winuser.h"

namespace {

// Colours of the second column by kind: commands red, instruments blue, indicators green, pages purple.
constexpr TColor kSecondColumn[4] = {TColor(0x0000FF), TColor(0xFF0000), TColor(0x008000), TColor(0x800080)};

// Read from the local clock at each search, so the year is current even if the wizard has existed
// since before New Year.
int CurrentYear() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now.wYear;
}

}  // namespace

TSmartKB::TSmartKB(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"TSmartKB", "智能键盘", 151, 167, "Tahoma", bsToolWindow, biSystemMenu});
    // The frame places the wizard at its bottom right before each showing.
    Position = poDesigned;
    // clang-format off
    BuildComponents(this, {
        {Edit1, "Edit1", 0, 0, 151, 22},
        {DrawGrid1, "DrawGrid1", 0, 23, 151, 144},
    });
    // clang-format on
    Edit1->Color = clWhite;
    Edit1->MaxLength = 8;
    // The first character is posted before the wizard takes the focus; selecting all on focus would let the
    // second replace it.
    Edit1->AutoSelect = false;
    DrawGrid1->Color = clWhite;
    DrawGrid1->BorderStyle = bsNone;
    DrawGrid1->ColCount = 2;
    DrawGrid1->DefaultColWidth = 70;
    DrawGrid1->DefaultRowHeight = 18;
    DrawGrid1->FixedCols = 0;
    DrawGrid1->FixedRows = 0;
    DrawGrid1->RowCount = 1;
    // With no grid lines, the two column widths add up exactly to the client width that FitColumns
    // sets.
    DrawGrid1->GridLineWidth = 0;
    DrawGrid1->Options = goRowSelect;
    DrawGrid1->ScrollBars = ssNone;
    // Stays disabled until a search finds something; DrawGrid1DblClick relies on this to ignore
    // the blank row.
    DrawGrid1->Enabled = false;
    DrawGrid1->ColWidths[0] = 50;
    DrawGrid1->ColWidths[1] = DrawGrid1->ClientWidth - 50;
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Edit1->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { Edit1KeyDown(s, key, shift); };
    DrawGrid1->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState state) {
        DrawGrid1DrawCell(s, c, r, rect, state);
    };
    DrawGrid1->OnKeyPress = [this](TObject* s, char& key) { DrawGrid1KeyPress(s, key); };
    DrawGrid1->OnDblClick = [this](TObject* s) { DrawGrid1DblClick(s); };
    // FitColumns measures only the rows in view, so scrolling has to measure again.
    DrawGrid1->OnTopLeftChanged = [this](TObject*) { FitColumns(); };
    ActiveControl = Edit1;
    Search.level2.Load();
    DoCreate();
}

// Both buffers are terminated before any early return, so callers can draw or measure them
// whatever the row holds. Row 0 is allowed even without results, because Edit1Change puts a blank
// entry there. The precision in each format caps the text below the buffer size: a description
// gives at most 511 characters for a buffer of 600.
void TSmartKB::RowTexts(int row, char first[40], char second[600]) const {
    first[0] = second[0] = 0;
    if (row < 0 || row >= std::max(Search.resultCount, 1)) return;
    const SmartKbResult& r = Search.results[row];
    switch (r.kind) {
        case kSmartKbCommand:
            if (r.index < kHotKeySlots) {
                snprintf(first, 40, "%.15s", HotKeyTable[r.index].keys);
                snprintf(second, 600, "%.15s", HotKeyTable[r.index].name);
            }
            break;
        case kSmartKbInstrument:
            if (r.index < kSmartKbMatches) {
                snprintf(first, 40, "%.20s", Search.matches[r.index].code);
                snprintf(second, 600, "%.20s", Search.matches[r.index].name);
            }
            break;
        case kSmartKbIndicator:
            if (const CVxIndex* index = CVxIndexManager::Instance()->GetIndexAt(r.index)) {
                snprintf(first, 40, "%.15s", index->name);
                snprintf(second, 600, "%.511s", index->description);
            }
            break;
        case kSmartKbPage:
            // Page 12 reads ".12". The second column stays empty when the page list is missing or
            // shorter than the index.
            snprintf(first, 40, ".%d", r.index);
            if (PageList && r.index < PageCount) snprintf(second, 600, "页面:%.63s", PageList[r.index].name);
            break;
        default:
            break;
    }
}

// Searches again from the whole text at each change, then returns to the first row and fits the
// window to the new rows.
void TSmartKB::Edit1Change(TObject*) {
    char text[64] = {};
    snprintf(text, sizeof text, "%s", AnsiString(Edit1->Text).c_str());
    if (Search.Search(text, CurrentYear())) {
        DrawGrid1->Enabled = true;
        DrawGrid1->RowCount = Search.resultCount;
    } else {
        // One blank row, the list disabled; Enter then finds nothing to take.
        NAMEITEM& blank = Search.matches[0];
        memset(&blank, 0, sizeof blank);
        strcpy(blank.code, "    ");
        strcpy(blank.name, "    ");
        // Points row 0 at the blanked match, so RowTexts and the drawing code need no special case
        // for an empty list.
        Search.results[0] = SmartKbResult{kSmartKbInstrument, 0};
        DrawGrid1->RowCount = 1;
        // The focus moves to the edit before the grid is disabled, since a disabled window gets no
        // keyboard input. The checks matter because the VCL raises an exception when a hidden or
        // disabled form's control is focused.
        if (Enabled && Visible && Edit1->HandleAllocated()) Edit1->SetFocus();
        DrawGrid1->Enabled = false;
    }
    DrawGrid1->Row = 0;
    FitColumns();
    DrawGrid1->Invalidate();
}

// Sizes the columns to the widest text among the visible rows, then the grid, the edit and the
// form to the columns. If no device context can be had, the minimum widths of 50 and 101 are used.
void TSmartKB::FitColumns() {
    int w0 = 50, w1 = 101;
    TCanvas* canvas = Canvas;
    const bool bound = canvas->HandleAllocated();
    HDC dc = nullptr;
    // Outside painting the form's canvas may have no device context, so one is borrowed for
    // measuring; dc stays null when the canvas had its own, which is then left alone.
    if (!bound && HandleAllocated()) {
        dc = GetDC(GetHandle());
        canvas->Handle = dc;
    }
    if (canvas->HandleAllocated()) {
        canvas->Font->Assign(Font);
        const int top = DrawGrid1->TopRow;
        // The last row in view, limited to existing rows: with top row 3, 8 visible and 10 in all,
        // min(11, 10) - 1 = 9.
        const int last = std::min(top + DrawGrid1->VisibleRowCount, int(DrawGrid1->RowCount)) - 1;
        for (int row = top; row <= last; ++row) {
            char first[40], second[600];
            RowTexts(row, first, second);
            w0 = std::max(w0, canvas->TextWidth(first));
            w1 = std::max(w1, canvas->TextWidth(second));
        }
    }
    if (dc) {
        // The canvas lets go of the borrowed context before it is released, or it would keep a
        // dead handle.
        canvas->Handle = nullptr;
        ReleaseDC(GetHandle(), dc);
    }
    // Texts 30 and 150 wide give columns of 50 + 10 = 60 and 150 + 10 = 160, so a grid of 220. A
    // second column at its minimum of 101 gets no padding.
    if (w0 > 40) w0 += 10;
    if (w1 > 101) w1 += 10;
    DrawGrid1->ColWidths[0] = w0;
    DrawGrid1->ColWidths[1] = w1;
    DrawGrid1->ClientWidth = w0 + w1;
    Edit1->Width = DrawGrid1->Width;
    // The right edge stays where it was.
    const int right = Left + Width;
    const int frame = Width - ClientWidth;
    const int width = DrawGrid1->Width + frame;
    // With the right edge at 957, a frame of 6 and a grid of 220, the width becomes 226 and Left
    // 731: the window grows to the left.
    SetBounds(right - width, Top, width, Height);
    ClientWidth = DrawGrid1->Width;
}

void TSmartKB::DrawGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
    TCanvas* canvas = DrawGrid1->Canvas;
    char first[40], second[600];
    RowTexts(ARow, first, second);
    // A row past the results counts as an instrument; RowTexts leaves its texts empty.
    const int kind = ARow < std::max(Search.resultCount, 1) ? Search.results[ARow].kind : kSmartKbInstrument;
    const bool selected = (State & (gdSelected | gdFocused)) != 0;
    canvas->Brush->Color = selected ? TColor(0x808080) : clWhite;
    canvas->FillRect(Rect);
    // A clear brush lets the text go over the filled cell without a background box of its own; the
    // solid style is restored for later fills.
    canvas->Brush->Style = bsClear;
    canvas->Font->Color = selected ? TColor(0x00FFFF) : (ACol == 0 ? clBlack : kSecondColumn[kind & 3]);
    canvas->TextOut(Rect.left + 1, Rect.top + 1, ACol == 0 ? first : second);
    canvas->Brush->Style = bsSolid;
}

// Drives the whole wizard while the focus stays in the edit. Setting Key to 0 marks a key as
// handled, so the edit does not act on it too.
void TSmartKB::Edit1KeyDown(TObject*, WORD& Key, TShiftState) {
    switch (Key) {
        case VK_RETURN: {
            if (Search.resultCount > 0) {
                // The count is at least 1 here, which keeps the upper bound from falling below the
                // lower one, as std::clamp requires.
                const int row = std::clamp(int(DrawGrid1->Row), 0, Search.resultCount - 1);
                const SmartKbResult r = Search.results[row];
                ChosenKind = r.kind;
                if (r.kind == kSmartKbCommand) {
                    ChosenAction = kSmartKbRunCommand;
                    ChosenIndex = r.index;
                } else if (r.kind == kSmartKbIndicator) {
                    ChosenAction = kSmartKbShowOrApply;
                    // Cleared first, so an indicator that is no longer found leaves an empty name
                    // and not an earlier one.
                    memset(Result.graphNames[0], 0, kNameSize);
                    if (const CVxIndex* index = CVxIndexManager::Instance()->GetIndexAt(r.index))
                        memcpy(Result.graphNames[0], index->name, kNameSize);
                } else if (r.kind == kSmartKbPage) {
                    ChosenAction = kSmartKbOpenPage;
                    ChosenIndex = r.index;
                } else {
                    // Instruments and indicators are handed over in Result; ChosenIndex is set
                    // only for commands and pages.
                    ChosenAction = kSmartKbShowOrApply;
                    const NAMEITEM& m = Search.matches[r.index];
                    Result.contract.Set(STKPTR(m.market, m.variety, m.ownIndex));
                }
                Chosen = true;
                ModalResult = mrOk;
            }
            // Must come after the result is read: in the VCL, assigning Text raises OnChange, and
            // Edit1Change then searches again and can overwrite the results and matches. With no
            // results, Enter only empties the edit and the wizard stays open.
            Edit1->Text = "";
            Key = 0;
            break;
        }
        case VK_ESCAPE:
            Chosen = false;
            ModalResult = mrCancel;
            Key = 0;
            break;
        case VK_UP:
        case VK_DOWN:
            // The grid moves its row although it lacks the focus; the End key sent to the edit
            // puts the caret back behind the text.
            PostMessageA(DrawGrid1->Handle, WM_KEYDOWN, Key, 0);
            PostMessageA(Edit1->Handle, WM_KEYDOWN, VK_END, 0);
            Key = 0;
            break;
        case VK_PRIOR:
        case VK_NEXT:
            PostMessageA(DrawGrid1->Handle, WM_KEYDOWN, Key, 0);
            Key = 0;
            break;
        default:
            break;
    }
}

void TSmartKB::DrawGrid1KeyPress(TObject*, char& Key) {
    // With the focus in the grid, Enter (13) and Escape (27) still reach Edit1KeyDown, as their
    // character and key codes are equal. The cast to uint8_t keeps a negative char from being
    // sign-extended.
    PostMessageA(Edit1->Handle, WM_KEYDOWN, WPARAM(uint8_t(Key)), 0);
}

void TSmartKB::DrawGrid1DblClick(TObject*) {
    // Takes the same path as Enter. Posting lets the grid finish its own mouse handling before the
    // wizard closes.
    if (DrawGrid1->Enabled) PostMessageA(Edit1->Handle, WM_KEYDOWN, VK_RETURN, 0);
}
