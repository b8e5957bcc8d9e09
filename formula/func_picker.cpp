// The function picker.
#include "formula/func_picker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formula/index_store.h"
#include "vcl/formbuilder.h"
#include "vcl/dialog_setup.h"

namespace {

// Lets the user pick a built-in function or drawing keyword by category, and builds the text to
// insert for a pick. Choosing a category refills the function list and shows its first entry.
// Choosing an entry looks its record up again by the name at the start of the row, and keeps a
// copy in selected. The numbers of the last filled category and last shown entry are remembered to
// skip repeated work, so a refill has to reset the latter.
bool IsOneOf(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (strcmp(name, n) == 0) return true;
    return false;
}

std::string FirstLine(const char* help) {
    std::string line(help);
    const size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos) line.resize(end);
    return line;
}

}  // namespace

// In a pattern "%s" stands for the name and each '#' for one Left press. "%s(,)##" with MA gives
// "MA(,)" and 2 presses, which puts the caret just after the opening bracket. Names with a layout
// of their own are tested first, and the rest follow maxArgs. Counts without a case of their own
// get "%s()#".
FunctionTemplate MakeFunctionTemplate(const BuiltinFunctionInfo& entry) {
    const char* name = entry.name;
    std::string pattern;
    if (IsOneOf(name, {"DRAWBMP", "DRAWTEXT"}))
        pattern = "%s(,,'')#####";
    else if (IsOneOf(name, {"ISCONTRACT", "ISSTOCK"}))
        pattern = "%s('')##";
    else if (IsOneOf(name, {"DRAWICON", "FILLRGN"}))
        pattern = "%s(,,)###";
    else if (IsOneOf(name, {"DRAWBKBMP"}))
        pattern = "%s(,'')####";
    else if (IsOneOf(name, {"PARTLINE", "POLYLINE"}))
        pattern = "%s(,)##";
    else if (IsOneOf(name, {"DRAWGBK", "DRAWNUMBER", "DRAWKLINE", "DRAWBARLINE"}))
        pattern = "%s(,,,)####";
    else if (IsOneOf(name, {"STICKLINE", "DRAWLINE", "DRAWSL"}))
        pattern = "%s(,,,,)#####";
    else if (IsOneOf(name, {"ALIGN", "VALIGN", "LINETHICK", "CIRCLEDOT", "COLORSTICK", "CROSSDOT", "POINTDOT", "STICK",
                            "VOLSTICK", "PRECIS", "COLOR", "FONTSIZE"}))
        pattern = ",%s";
    else if (IsOneOf(name, {"+", "-", "*", "/", "<", ">", "<=", ">=", "=", "<>"}))
        pattern = "%s";
    else if (IsOneOf(name, {"()", "{}"}))
        pattern = "%s#";
    else if (strcmp(name, "\"\"") == 0)
        return FunctionTemplate{"\"$\"", 2};
    else if (IsOneOf(name, {"AND", "OR"}))
        pattern = " %s ";
    else if (strcmp(name, "REFLINE") == 0)
        pattern = "%s:;#";
    else if (entry.maxArgs == 0)
        pattern = "%s";
    else if (entry.maxArgs == 2 || IsOneOf(name, {"MAX", "MIN"}))
        pattern = "%s(,)##";
    else if (entry.maxArgs == 3)
        pattern = "%s(,,)###";
    else
        pattern = "%s()#";
    FunctionTemplate result;
    for (char c : pattern) {
        if (c == '#')
            ++result.lefts;
        else
            result.text.push_back(c);
    }
    // Each pattern that gets here contains "%s", so the search succeeds. The entry for a pair of
    // double quotes has none and has already returned its finished text.
    const size_t at = result.text.find("%s");
    result.text.replace(at, 2, name);
    return result;
}

TIndexFunctionDlg::TIndexFunctionDlg(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"IndexFunctionDlg", "指标函数", 560, 372, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 8, 8, -1, -1, "函数类型:"},
        ComponentRow{ListBox1, "ListBox1", 8, 26, 96, 220}.Click([this](TObject* s) { ListBox1Click(s); }),
        {Label2, "Label2", 112, 8, -1, -1, "函数列表:"},
        ComponentRow{ListBox2, "ListBox2", 112, 26, 440, 220}.Click([this](TObject* s) { ListBox2Click(s); }),
        {Memo1, "Memo1", 8, 254, 544, 80},
        {Button1, "Button1", 396, 341, 75, 25, "确定"},
        {Button2, "Button2", 477, 341, 75, 25, "取消"},
    });
    // clang-format on
    memset(&selected, 0, sizeof selected);
    Memo1->ReadOnly = true;
    Memo1->ScrollBars = ssVertical;
    // Sorting means a row number says nothing about the place in the tables, so ShowHelp must find
    // the record by name.
    ListBox2->Sorted = true;
    // The row number is later used as the category number, so the order of these names must agree
    // with the categories in the records. Row 0 stands for all of them.
    for (const char* category : BuiltinCategoryNames) ListBox1->Items->Add(category);
    SetAnswerButtons(Button1, Button2);
    ListBox1->ItemIndex = 0;
    // lastFilled_ starts at -1, so this first fill is not taken for a repeat.
    FillFunctions(0);
    DoCreate();
}

void TIndexFunctionDlg::ListBox1Click(TObject*) {
    if (ListBox1->ItemIndex >= 0) FillFunctions(ListBox1->ItemIndex);
}

void TIndexFunctionDlg::ListBox2Click(TObject*) {
    if (ListBox2->ItemIndex >= 0) ShowHelp(ListBox2->ItemIndex);
}

void TIndexFunctionDlg::FillFunctions(int category) {
    if (category == lastFilled_) return;
    lastFilled_ = category;
    // Row 0 of the new list is a different entry from row 0 of the old one. Without this reset,
    // ShowHelp(0) below could return at once and leave the help empty.
    lastShown_ = -1;
    ListBox2->Items->Clear();
    memset(&selected, 0, sizeof selected);
    Memo1->Text = "";
    auto add = [&](const BuiltinFunctionInfo& record) {
        if (category != 0 && record.category != category) return;
        std::string entry = record.name;
        // Padding to 16 lines up the help texts and puts a blank after a shorter name: "MA" is
        // followed by 14. ShowHelp cuts the name off at that blank.
        entry.resize(std::max<size_t>(entry.size(), 16), ' ');
        entry += FirstLine(record.help);
        if (entry.size() > 63) entry.resize(63);
        ListBox2->Items->Add(entry.c_str());
    };
    for (const BuiltinFunctionInfo& record : BuiltinFunctionTable) add(record);
    for (const BuiltinFunctionInfo& record : DrawKeywordTable) add(record);
    // An empty category leaves selected and the help text cleared, as set above.
    if (ListBox2->Items->Count > 0) {
        ListBox2->ItemIndex = 0;
        ShowHelp(0);
    }
}

void TIndexFunctionDlg::ShowHelp(int entry) {
    if (entry == lastShown_) return;
    lastShown_ = entry;
    // Cleared before the lookup, so a row out of range or a name that isn't found leaves nothing
    // chosen instead of the previous entry.
    memset(&selected, 0, sizeof selected);
    Memo1->Text = "";
    if (entry < 0 || entry >= ListBox2->Items->Count) return;
    std::string name = AnsiString(ListBox2->Items->Strings[entry]).c_str();
    // Without a blank, find returns npos and the whole row is taken as the name.
    name = name.substr(0, name.find(' '));
    if (name.size() > 15) name.resize(15);
    const BuiltinFunctionInfo* found = nullptr;
    BuiltinFunctionInfo record;
    // The function table goes first, so a name present in both tables shows the function's record.
    if (FindBuiltinFunction(name.c_str(), &record)) {
        found = &record;
    } else {
        for (const BuiltinFunctionInfo& keyword : DrawKeywordTable)
            if (SameIndexName(keyword.name, name.c_str())) {
                found = &keyword;
                break;
            }
    }
    if (!found) return;
    // Copied by value, because found may point to the local record, which ends with this call.
    selected = *found;
    Memo1->Text = selected.help;
}
