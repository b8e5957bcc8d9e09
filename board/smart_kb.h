// The keyboard wizard window: the small modal list that a typed character opens, narrowing the commands,
// indicators, pages and instruments as the user types and handing the chosen one back to the main frame.
#pragma once

#include <cstdint>

#include "board/smart_kb_search.h"
#include "controls/xp_edit.h"
#include "vcl/form.h"
#include "vcl/grids.h"
#include "views/view_attr.h"

// What the main frame does with the chosen row.
constexpr uint16_t kSmartKbShowOrApply = 1;  // an instrument to show or an indicator to apply
constexpr uint16_t kSmartKbOpenPage = 2;
constexpr uint16_t kSmartKbRunCommand = 3;

class TSmartKB : public TForm {
  public:
    explicit TSmartKB(TComponent* owner);

    TXPEdit* Edit1 = nullptr;
    TDrawGrid* DrawGrid1 = nullptr;

    void Edit1Change(TObject* Sender);
    void Edit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void DrawGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void DrawGrid1KeyPress(TObject* Sender, char& Key);
    void DrawGrid1DblClick(TObject* Sender);
    void FitColumns();

    SmartKbSearch Search;
    bool Chosen = false;
    uint16_t ChosenAction = 0;
    uint16_t ChosenKind = 0;
    int32_t ChosenIndex = 0;
    // ViewKind is the active view's, set by the frame before each opening; Enter writes the chosen instrument or
    // the chosen indicator's name (the main graph) into it.
    VIEW_ATTR_15 Result{};

  private:
    // The two column texts of a result row.
    void RowTexts(int row, char first[40], char second[600]) const;
};
