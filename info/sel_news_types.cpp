// The news type dialog.
#include "info/sel_news_types.h"

#include "controls/xp_list_box.h"
#include "core/dialog_hold.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"

// Keeps the news types in two lists, followed and not followed, and moves single entries between
// them on a double click or a button. The dialog edits only its own copy of the filter;
// ChooseNewsTypes writes it back when the user confirms after at least one move.
NewsTypeChoice::NewsTypeChoice(const NewsTypeFilterBits& filter)
    : followed(NamedNewsTypes(filter, true)), others(NamedNewsTypes(filter, false)) {}

int NewsTypeChoice::Move(std::vector<NewsTypeName>& from, std::vector<NewsTypeName>& to, int index, bool& changed) {
    if (from.empty() || index < 0 || index >= int(from.size())) return -1;
    to.push_back(from[size_t(index)]);
    from.erase(from.begin() + index);
    changed = true;
    return std::max(0, index - 1);
}

int NewsTypeChoice::Remove(int index) {
    return Move(followed, others, index, changed);
}

int NewsTypeChoice::Add(int index) {
    return Move(others, followed, index, changed);
}

NewsTypeFilterBits NewsTypeChoice::Filter() const {
    NewsTypeFilterBits filter;
    for (const NewsTypeName& line : followed) filter.Set(line.type);
    return filter;
}

TSelNewsTypes::TSelNewsTypes(TComponent* owner) : TForm(owner), Choice(ReadNewsFilter()) {
    SetUpDialog(this, {"SelNewsTypes", "选择新闻类型", 352, 279, "宋体", bsSingle, biSystemMenu});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 12, 10, -1, -1, "已选择的类型:"},
        {ListBox1, "ListBox1", 12, 28, 130, 200},
        {Label2, "Label2", 210, 10, -1, -1, "可供选择的类型:"},
        {ListBox2, "ListBox2", 210, 28, 130, 200},
        ComponentRow{Button1, "Button1", 148, 80, 56, 25, "添加 <-"}.Click([this](TObject* s) { ListBox2DblClick(s); }),
        ComponentRow{Button2, "Button2", 148, 120, 56, 25, "删除 ->"}.Click([this](TObject* s) { ListBox1DblClick(s); }),
        {Button3, "Button3", 186, 242, 75, 25, "确定"},
        {Button4, "Button4", 265, 242, 75, 25, "取消"},
    });
    // clang-format on
    ListBox1->OnDblClick = [this](TObject* s) { ListBox1DblClick(s); };
    ListBox2->OnDblClick = [this](TObject* s) { ListBox2DblClick(s); };
    SetAnswerButtons(Button3, Button4);
    ShowLists(0, 0);
}

void TSelNewsTypes::ShowLists(int selected1, int selected2) {
    const auto fill = [](TXPListBox* box, const std::vector<NewsTypeName>& lines, int selected) {
        box->Items->Clear();
        for (const NewsTypeName& line : lines) box->Items->Add(line.name.c_str());
        // The wanted line is clamped to the last one: 3 in a list of 3 lines selects 2. An empty
        // list gets no selection.
        if (!lines.empty()) box->ItemIndex = std::min(selected, int(lines.size()) - 1);
    };
    fill(ListBox1, Choice.followed, selected1);
    fill(ListBox2, Choice.others, selected2);
}

void TSelNewsTypes::ListBox1DblClick(TObject*) {
    // Both boxes are filled in the order of Choice's lists, so ItemIndex serves directly as the
    // index there. With no line selected it is -1, Move refuses it and the lists are not redrawn.
    const int next = Choice.Remove(ListBox1->ItemIndex);
    if (next >= 0) ShowLists(next, ListBox2->ItemIndex < 0 ? 0 : ListBox2->ItemIndex);
}

void TSelNewsTypes::ListBox2DblClick(TObject*) {
    const int next = Choice.Add(ListBox2->ItemIndex);
    if (next >= 0) ShowLists(ListBox1->ItemIndex < 0 ? 0 : ListBox1->ItemIndex, next);
}

bool ChooseNewsTypes(TComponent* owner) {
    auto* dialog = new TSelNewsTypes(owner);
    bool chosen = false;
    {
        DialogHold hold;
        // Confirming without having moved anything counts as no choice, so nothing is written or
        // reloaded.
        chosen = dialog->ShowModal() == mrOk && dialog->Choice.changed;
    }
    // Taken before the delete, since Choice belongs to the dialog.
    const NewsTypeFilterBits filter = dialog->Choice.Filter();
    delete dialog;
    if (!chosen) return false;
    WriteNewsFilter(filter);
    LoadNewsTypes();
    return true;
}
