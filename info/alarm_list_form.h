// TAlartfm, the alarm list window: every item with its thresholds and its state; add, modify, delete and clear,
// the sound switch, and the way to the triggered alarms.
#pragma once

#include <string>

#include "controls/xp_check_box.h"
#include "vcl/extctrls.h"
#include "vcl/form.h"
#include "vcl/grids.h"
#include "vcl/menus.h"
#include "vcl/panel.h"
#include "vcl/toolbar.h"

class AlarmWindows;
struct AlarmData;

// The list window's eight cells of an item: code, name, the five thresholds (prices with the contract's decimals,
// the others whole, empty when unset) and the state text (" " armed, "  " fired).
void AlarmListCells(const AlarmData& item, std::string (&cells)[8]);
// A text's size in the font, measured on the screen, so a window can size its columns before it has a handle.
SIZE AlarmTextSize(TFont* font, const char* text);
// The status picture: a green disc for an armed item, a red one with a white bar for a fired one.
void DrawAlarmStatusPicture(HDC dc, int left, int top, bool armed);

class TAlartfm : public TForm {
  public:
    TAlartfm(TComponent* owner, AlarmWindows& windows);

    void FormCreate(TObject* Sender);
    void FillGrid();
    void BaseGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void BAddClick(TObject* Sender);
    void BModifyClick(TObject* Sender);
    void BEraiseClick(TObject* Sender);
    void BRemoveAllClick(TObject* Sender);
    void tbToolBar1Click(TObject* Sender);
    void CBSoundClick(TObject* Sender);
    void CBPopWinClick(TObject* Sender);
    void N8Click(TObject* Sender);
    void ExitAction1Execute(TObject* Sender);
    void BaseGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TToolBar* ToolBar1 = nullptr;
    TToolButton* BAdd = nullptr;
    TToolButton* BModify = nullptr;
    TToolButton* BEraise = nullptr;
    TToolButton* ToolButton1 = nullptr;  // separator
    TToolButton* BRemoveAll = nullptr;
    TToolButton* tbToolBar1 = nullptr;
    TStringGrid* BaseGrid = nullptr;
    TPanel* Panel1 = nullptr;
    TXPCheckBox* CBSound = nullptr;
    TXPCheckBox* CBPopWin = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem *C1 = nullptr, *N9 = nullptr, *N3 = nullptr, *N4 = nullptr, *N5 = nullptr, *N2 = nullptr;
    TMenuItem *V1 = nullptr, *N8 = nullptr;

  private:
    // The item of the selected grid row, or -1 on the empty placeholder row.
    int SelectedItem() const;
    void GiveKeyboardBack();
    AlarmWindows& windows_;
};
