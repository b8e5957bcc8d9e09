// TIndexRefLineDlg: an indicator's up to 16 horizontal reference lines in two grids of eight, rebuilt from the
// grids on OK.
#pragma once

#include <string>

#include "controls/xp_button.h"
#include "controls/xp_string_grid.h"
#include "vcl/form.h"

class CVxIndex;

// The number a reference-line cell holds: from the first digit, sign or point, digits with at most one point and
// a sign only in front. Empty when the cell holds none; decimals counts the characters after the point.
std::string ScanRefLineNumber(const char* cell, uint32_t* decimals);

class TIndexRefLineDlg : public TForm {
  public:
    TIndexRefLineDlg(CVxIndex* index, TComponent* owner);

    void Button1Click(TObject* Sender);
    void StringGrid1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

    TXPStringGrid* StringGrid1;
    TXPStringGrid* StringGrid2;
    TXPButton* Button1;
    TXPButton* Button2;

  private:
    CVxIndex* index_;
};
