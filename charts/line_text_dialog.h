// TTextLineDlg (请输入文字): the text and font of a new text object, edited straight in the object's fields.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_edit.h"
#include "vcl/dialogs.h"
#include "vcl/form.h"

class TLine;

class TTextLineDlg : public TForm {
  public:
    TTextLineDlg(TComponent* owner, char* text, char* face, COLORREF* color, uint32_t* style, int32_t* height,
                 SIZE* size);

    void Button1Click(TObject* sender);
    void Button3Click(TObject* sender);

    TXPEdit* Edit1;
    TXPButton* Button3;
    TXPButton* Button1;
    TXPButton* Button2;
    TFontDialog* FontDialog1;

  private:
    char* text_;
    char* face_;
    COLORREF* color_;
    uint32_t* style_;
    int32_t* height_;
    SIZE* size_;
};

// The text of the object's font measured as the text tool draws it; in italic half the height is added.
SIZE MeasureLineText(const char* text, int32_t height, uint32_t style, const char* face);
// Runs the dialog modally on the object with the main frame's modal flags raised; true when it ended with OK.
bool RunTextLineDialog(TLine* line);
