// TSelNewsTypes: the dialog in which the user chooses the news types to follow, the followed ones on the left and
// the others on the right, moved across by a double click or the two buttons; and its model.
#pragma once

#include <vector>

#include "info/news_types.h"
#include "vcl/button.h"
#include "vcl/form.h"
#include "vcl/label.h"

class TXPListBox;

// The two lists of the dialog: what each line shows and its type, in line order.
class NewsTypeChoice {
  public:
    // The named types of the filter on the left, the other named types on the right, 128 at most in each.
    explicit NewsTypeChoice(const NewsTypeFilterBits& filter);
    // Moves line index of one list to the end of the other; the line to select afterwards in the list it left, or
    // -1 when nothing moved.
    int Remove(int index);
    int Add(int index);
    // Exactly the types of the left list.
    NewsTypeFilterBits Filter() const;

    std::vector<NewsTypeName> followed;
    std::vector<NewsTypeName> others;
    bool changed = false;

  private:
    static int Move(std::vector<NewsTypeName>& from, std::vector<NewsTypeName>& to, int index, bool& changed);
};

class TSelNewsTypes : public TForm {
  public:
    explicit TSelNewsTypes(TComponent* owner);

    void ListBox1DblClick(TObject* Sender);
    void ListBox2DblClick(TObject* Sender);

    NewsTypeChoice Choice;

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TXPListBox* ListBox1 = nullptr;
    TXPListBox* ListBox2 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;

  private:
    void ShowLists(int selected1, int selected2);
};

// Runs the dialog from a news view; on OK after a change writes the filter and reloads the types. True when the
// types changed.
bool ChooseNewsTypes(TComponent* owner);
