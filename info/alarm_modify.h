// TModifyAlert: the edit dialog of one alarm item: five thresholds, each ticked and typed, and the item's own sound.
#pragma once

#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "controls/xp_edit.h"
#include "controls/xp_price_edit.h"
#include "info/alarm_data.h"
#include "vcl/button.h"
#include "vcl/form.h"
#include "vcl/label.h"

// What the OK button finds in the dialog's texts.
enum class AlarmEditCheck { Accepted, NotANumber, NothingSet };
// Reads the five threshold texts into the record (any other threshold unset): each trimmed, empty for unset, else
// a whole-text decimal; badText gets the refused text as typed.
AlarmEditCheck ReadAlarmThresholds(const AnsiString (&texts)[kLimitCount], AlarmData& record, AnsiString& badText);
// The dialog's caption of a contract: the code alone for options, else "name(code)", every '&' doubled.
AnsiString AlarmContractCaption(const STKPTR& contract);
// The play glyph, black on the button's face at its own origin.
void DrawAlarmPlayGlyph(HDC dc, int left, int top);

class TModifyAlert : public TForm {
  public:
    TModifyAlert(TComponent* owner, const AlarmData* record);

    void FormCreate(TObject* Sender);
    void CheckBoxClick(int row);
    void Button1Click(TObject* Sender);
    void XPButton1Click(TObject* Sender);
    void XPButton2Click(TObject* Sender);
    void XPButton2DrawCaption(TObject* Sender, HDC DC, RECT* Rect);

    // The record as edited: read it back after an OK.
    AlarmData Record;

    TLabel* Label5 = nullptr;
    TXPCheckBox* CheckBox1 = nullptr;
    TXPCheckBox* CheckBox2 = nullptr;
    TXPCheckBox* CheckBox3 = nullptr;
    TXPCheckBox* CheckBox4 = nullptr;
    TXPCheckBox* CheckBox5 = nullptr;
    TXPPriceEdit* Edit_Up = nullptr;
    TXPPriceEdit* Edit_Low = nullptr;
    TXPPriceEdit* Edit_CurVol = nullptr;
    TXPPriceEdit* Edit_Vol = nullptr;
    TXPPriceEdit* Edit_Amount = nullptr;
    TLabel* Label1 = nullptr;
    TXPEdit* XPEdit1 = nullptr;
    TXPButton* XPButton2 = nullptr;  // play
    TXPButton* XPButton1 = nullptr;  // 浏览...
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

  private:
    TXPCheckBox* Box(int row) const;
    TXPPriceEdit* Edit(int row) const;
};
