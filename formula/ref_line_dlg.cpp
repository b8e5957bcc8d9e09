// The reference-line dialog.
#include "formula/ref_line_dlg.h"

#include <cstdio>
#include <cstring>

#include "formula/index_record.h"
#include "formula/leading_number.h"
#include "vcl/formbuilder.h"
#include "win32/winuser.h"
#include "vcl/dialog_setup.h"

namespace {

// Fifteen significant digits keep binary rounding out of the cell: 0.1 shows as 0.1, and %g drops
// trailing zeros, so 2.50 shows as 2.5.
std::string General(double v) {
    char text[64];
    snprintf(text, sizeof text, "%.15g", v);
    return text;
}

void SetUpGrid(TXPStringGrid* grid, int firstLine) {
    grid->ColCount = 2;
    grid->RowCount = 9;
    grid->FixedCols = 1;
    grid->FixedRows = 1;
    grid->DefaultRowHeight = 18;
    grid->ColWidths[0] = 40;
    grid->ColWidths[1] = 100;
    grid->ScrollBars = ssNone;
    grid->Options = grid->Options | goEditing | goAlwaysShowEditor;
    grid->Cells[0][0] = " 序号";
    grid->Cells[1][0] = " 值";
    for (int row = 1; row <= 8; ++row) {
        char label[16];
        // Row 0 is the header, hence the minus one: with firstLine 9, row 1 is labelled 9 and row
        // 8 is labelled 16.
        snprintf(label, sizeof label, "%4d", firstLine + row - 1);
        grid->Cells[0][row] = label;
    }
}

}  // namespace

std::string ScanRefLineNumber(const char* cell, uint32_t* decimals) {
    *decimals = 0;
    std::string text(cell ? cell : "");
    if (text.size() > 63) text.resize(63);
    // Text in front of the number is skipped, so "abc-1.50" starts at the minus and gives "-1.50"
    // with decimals 2.
    size_t i = text.find_first_of("0123456789+-.");
    std::string number;
    if (i == std::string::npos) return number;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number.push_back(c);
            if (point) ++*decimals;
        } else if (c == '.' && !point) {
            point = true;
            number.push_back(c);
        } else if ((c == '+' || c == '-') && number.empty()) {
            number.push_back(c);
        } else {
            // The first character that does not fit ends the number: "1.2.3" gives "1.2", and
            // "5-3" gives "5".
            break;
        }
    }
    return number;
}

TIndexRefLineDlg::TIndexRefLineDlg(CVxIndex* index, TComponent* owner) : TForm(owner), index_(index) {
    SetUpDialog(this, {"IndexRefLineDlg", "参考线", 324, 222, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {StringGrid1, "StringGrid1", 12, 12, 146, 175},
        {StringGrid2, "StringGrid2", 166, 12, 146, 175},
        ComponentRow{Button1, "Button1", 156, 193, 75, 25, "确定"}.Click([this](TObject* s) { Button1Click(s); }),
        {Button2, "Button2", 237, 193, 75, 25, "取消"},
    });
    // clang-format on
    SetUpGrid(StringGrid1, 1);
    SetUpGrid(StringGrid2, 9);
    // The two grids have 16 value rows between them, so the count is capped there; a null index
    // leaves them blank.
    const uint32_t count = index ? std::min<uint32_t>(index->refLineCount, 16) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        TXPStringGrid* grid = i < 8 ? StringGrid1 : StringGrid2;
        // Cells are addressed column first. Line index 10 goes to the second grid, row 10 % 8 + 1
        // = 3, which is labelled 11.
        grid->Cells[1][static_cast<int>(i % 8) + 1] = General(index->refLines[i].value).c_str();
    }
    StringGrid1->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { StringGrid1KeyDown(s, k, sh); };
    StringGrid2->OnKeyDown = StringGrid1->OnKeyDown;
    SetAnswerButtons(Button1, Button2);
    DoCreate();
}

void TIndexRefLineDlg::Button1Click(TObject*) {
    if (!index_) return;
    // The old lines are dropped before the cells are read, because each filled cell is added as a
    // new line; blank cells add none.
    index_->refLineCount = 0;
    for (TXPStringGrid* grid : {StringGrid1, StringGrid2}) {
        for (int row = 1; row <= 8; ++row) {
            uint32_t decimals = 0;
            const std::string number = ScanRefLineNumber(AnsiString(grid->Cells[1][row]).c_str(), &decimals);
            if (!number.empty()) index_->AddRefLine(ReadLeadingNumber(number.c_str()), decimals);
        }
    }
}

void TIndexRefLineDlg::StringGrid1KeyDown(TObject*, WORD& Key, TShiftState) {
    // Enter and Escape pressed in a grid are passed on to the form's own window. Posting queues
    // the key, so the form gets it after this handler has returned.
    if (Key == VK_RETURN || Key == VK_ESCAPE) PostMessageA(Handle, WM_KEYDOWN, Key, 0);
}
