// TIndexEditorDlg: where an indicator is written or changed: name, description, password, placement, parameters,
// formula and usage notes, checked and compiled on "测试(&T)" and before OK.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_memo.h"
#include "controls/xp_radio_button.h"
#include "controls/xp_rich_edit.h"
#include "controls/xp_string_grid.h"
#include "controls/xp_tab_control.h"
#include "formula/index_record.h"
#include "vcl/dialogs.h"
#include "vcl/form.h"
#include "vcl/label.h"
#include "vcl/menus.h"
#include "vcl/statictext.h"

// The character position of a byte offset of the formula box's text (GBK, line ends as CR LF), where a double-byte
// character and a line end count one each.
int FormulaCharPos(const char* text, int byteOffset);

class TIndexEditorDlg : public TForm {
  public:
    explicit TIndexEditorDlg(TComponent* owner);

    // Loads an existing indicator; its name can no longer be changed.
    void SetIndex(const CVxIndex* source);
    // Checks the parameters and compiles the formula, reporting in the status line.
    bool Validate();

    void Button1Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void Button6Click(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void RadioButtonClick(TObject* Sender);
    void TabControl1Change(TObject* Sender);
    void PopupMenu1Popup(TObject* Sender);

    // Types text into the formula box as key strokes, then presses Left lefts times: one undo step takes it out.
    void TypeIntoFormula(const std::string& text, int lefts);

    TLabel* Label1;
    TXPEdit* Edit1;
    TXPCheckBox* CheckBox1;
    TXPEdit* Edit3;
    TLabel* Label2;
    TXPEdit* Edit2;
    TXPRadioButton* RadioButton1;
    TXPRadioButton* RadioButton2;
    TXPRadioButton* RadioButton3;
    TXPCheckBox* CheckBox2;
    TXPStringGrid* StringGrid1;
    TStaticText* StaticText1;
    TXPTabControl* TabControl1;
    TXPRichEdit* RichEdit1;
    TXPMemo* Memo1;
    TXPButton* Button3;
    TXPButton* Button4;
    TXPButton* Button5;
    TXPButton* Button6;
    TXPButton* Button1;
    TXPButton* Button2;
    TPopupMenu* PopupMenu1;
    TMenuItem* Undo1;
    TMenuItem* Cut1;
    TMenuItem* Copy1;
    TMenuItem* Paste1;
    TMenuItem* Delete1;
    TMenuItem* SelectAll1;
    TColorDialog* ColorDialog1;

    // The edited indicator; after OK the accepted definition.
    CVxIndex index;

  private:
    void FillParamGrid();
    void SetStatus(const char* text);
};
