// The option T-board's column layout: one process-wide table buffer (Setting.ini section OpCTableDef) shared by
// every T-board, the view's copy of it with the packed sort state, and the comma lists it is stored as.
#pragma once

#include <cstdint>
#include <string>

constexpr int kOptionTables = 15;
constexpr int kOptionTableColumns = 128;

// The quote boards' table-buffer shape; the T-board uses entry 0. ver packs the sort column, direction, side and
// left column, one byte each.
struct OptionTableDefsBlock {
    int32_t count[kOptionTables];
    int32_t id[kOptionTables][kOptionTableColumns];
    int32_t width[kOptionTables][kOptionTableColumns];
    int32_t ver[kOptionTables];
    int32_t fixed[kOptionTables];
};

// A view's copy of entry 0, the sort state unpacked.
struct TBoardLayout {
    int32_t ColumnCount = 0;
    int32_t ColumnIds[kOptionTableColumns] = {};
    int32_t ColumnWidths[kOptionTableColumns] = {};  // in characters
    int32_t SortColumn = 0;
    int32_t FixedColumns = 0;
    int32_t SortSide = 0;
    int32_t LeftColumn = 0;
    uint8_t SortDescending = 0;

    bool HasColumn(int id) const;
};

// Null until the first T-board is created; never freed while the program runs. The GUI thread's.
extern OptionTableDefsBlock* OptionTableDefs;

// Creates and loads the buffer on first use, then copies entry 0 into the view.
void LoadOptionTableDefs(TBoardLayout& view);
// Writes entry 0 to the settings; nothing when no T-board was ever created.
void SaveOptionTableDefs();
// Drops the buffer so the next view loads the settings again.
void FreeOptionTableDefs();

// Between entry 0 and the view's copy (store false: buffer to view).
void SyncTableDef(TBoardLayout& view, bool store);
int32_t PackSortState(const TBoardLayout& view);
// Writes the view's packed sort state into entry 0 (after a sort or a scroll of the columns).
void StoreSortState(const TBoardLayout& view);
