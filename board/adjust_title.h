// TAdjTitle, "编辑栏目": edits the column layouts of the quote boards (mode 0, the fifteen TableDef layouts) or of
// the option T-board (mode 1, one layout): the columns shown and their order, widths, fixed columns and the
// layout's name, on a copy written back on OK.
#pragma once

#include <cstdint>

#include "board/table_defs.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/statictext.h"

class TXPTabControl;
class TXPListBox;
class TXPButton;
class TXPEdit;
class TXPUpDown;

struct ColumnLayout {
    char name[16];
    int32_t ids[kTableColumns];
    int32_t widths[kTableColumns];
    int32_t count;
    int32_t fixed;
};

// The list title of a column id in a layout: layout 7 of the quote boards shows the spot market's titles for ids 2,
// 6, 24, 27, 30 and 59; an id outside the vocabulary has none.
const char* LayoutColumnTitle(int id, int layout, int mode);

class TAdjTitle : public TForm {
  public:
    explicit TAdjTitle(TComponent* owner);

    // The layout to show and the mode; mode 1 edits defs, the T-board's own tables (one layout), and without them
    // the dialog edits nothing.
    void Setup(int table, int mode, QuoteTableDefsBlock* defs = nullptr);
    void LoadLayouts();
    void SaveLayouts();
    void RestoreDefaults();
    static int ParseList(int32_t* values, int n, const char* text);

    void XPTabControl1Change(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button7Click(TObject* Sender);
    void Button8Click(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void Edit1Change(TObject* Sender);
    void Edit2Change(TObject* Sender);
    void Edit4Change(TObject* Sender);
    void Button5Click(TObject* Sender);
    void XPButton5Click(TObject* Sender);

    TXPTabControl* XPTabControl1 = nullptr;
    // The captions on the tab control are windows of their own: the control paints over graphic children.
    TStaticText *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TXPEdit *Edit4 = nullptr, *Edit1 = nullptr, *Edit2 = nullptr;
    TXPListBox *ListBox1 = nullptr, *ListBox2 = nullptr;
    TXPButton *Button3 = nullptr, *Button4 = nullptr, *Button7 = nullptr, *Button8 = nullptr;
    TXPUpDown *UpDown1 = nullptr, *UpDown2 = nullptr;
    TXPButton *XPButton5 = nullptr, *Button5 = nullptr, *Button2 = nullptr;

    ColumnLayout layouts[kQuoteTables] = {};
    int mode = 0;
    int current = 0;

  private:
    int LayoutCount() const { return mode == 1 ? 1 : kQuoteTables; }
    const char* Section(int t) const;
    bool Offered(int id) const;
    void RefreshCaptions();
    QuoteTableDefsBlock* defs_ = nullptr;
    bool filling_ = false;
    mutable char section_[24] = {};  // "TableDef" and any int
};
