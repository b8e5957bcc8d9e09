// The option T-board's column layout.
#include "options/tboard_table_defs.h"

#include <algorithm>
#include <memory>

#include "core/config_manager.h"
#include "core/gui_thread.h"
#include "core/int_list.h"

// Keeps the single column-layout buffer that T-boards share and moves it in two steps: between the
// settings and entry 0, and between entry 0 and a view's TBoardLayout. The first
// LoadOptionTableDefs fills the buffer from the settings, and later calls just copy it into their
// view. For a view's changes to be saved, SyncTableDef with store true (or StoreSortState for the
// sort state alone) must put them in entry 0 before SaveOptionTableDefs writes it out.
OptionTableDefsBlock* OptionTableDefs = nullptr;

namespace {

const char kSection[] = "OpCTableDef";
const char kDefaultIds[] = "6,10,11,7,59,30,24,25,28,26,29";
const char kDefaultWidths[] = "8,8,8,8,8,6,6,6,6,7,8";

std::unique_ptr<OptionTableDefsBlock> ownedDefs;

int32_t Count(int32_t count) {
    return std::clamp(count, 0, kOptionTableColumns);
}

// A grid cannot hold as many fixed columns as columns: the last column always scrolls.
int32_t FixedBelowCount(int32_t fixed, int32_t count) {
    // With 11 columns a stored 20 becomes 10; with one column or none the result is 0. The inner
    // max keeps the upper bound from falling below 0, which std::clamp does not allow.
    return std::clamp(fixed, 0, std::max(count - 1, 0));
}

}  // namespace

bool TBoardLayout::HasColumn(int id) const {
    return std::find(ColumnIds, ColumnIds + std::clamp(ColumnCount, 0, kOptionTableColumns), id) !=
           ColumnIds + std::clamp(ColumnCount, 0, kOptionTableColumns);
}

void LoadOptionTableDefs(TBoardLayout& view) {
    AssertGuiThread();
    if (!OptionTableDefs) {
        ownedDefs = std::make_unique<OptionTableDefsBlock>();
        OptionTableDefs = ownedDefs.get();
        ConfigureMgr* settings = ConfigureMgr::Instance();
        const int32_t count = settings->GetInt(CFG_SETTING_TABLES, kSection, "Count", 11);
        // A count below 1 leaves the entry as make_unique zeroed it, so the view gets no columns.
        if (count >= 1) {
            OptionTableDefs->count[0] = Count(count);
            OptionTableDefs->fixed[0] = settings->GetInt(CFG_SETTING_TABLES, kSection, "FixedCol", 0);
            OptionTableDefs->ver[0] = settings->GetInt(CFG_SETTING_TABLES, kSection, "ver", 0);
            ParseIntList(settings->GetString(CFG_SETTING_TABLES, kSection, "Id", kDefaultIds).c_str(),
                         OptionTableDefs->id[0], kOptionTableColumns);
            ParseIntList(settings->GetString(CFG_SETTING_TABLES, kSection, "ColWidth", kDefaultWidths).c_str(),
                         OptionTableDefs->width[0], kOptionTableColumns);
        }
    }
    // Runs on later calls too, so a new view takes what the buffer holds now, not what the
    // settings held at first.
    SyncTableDef(view, false);
}

void SaveOptionTableDefs() {
    if (!OptionTableDefs) return;
    ConfigureMgr* settings = ConfigureMgr::Instance();
    const int32_t count = Count(OptionTableDefs->count[0]);
    settings->WriteInt(CFG_SETTING_TABLES, kSection, "Count", count);
    settings->WriteInt(CFG_SETTING_TABLES, kSection, "FixedCol", OptionTableDefs->fixed[0]);
    settings->WriteInt(CFG_SETTING_TABLES, kSection, "Ver", OptionTableDefs->ver[0]);
    settings->WriteString(CFG_SETTING_TABLES, kSection, "Id", JoinIntList(OptionTableDefs->id[0], count));
    settings->WriteString(CFG_SETTING_TABLES, kSection, "ColWidth", JoinIntList(OptionTableDefs->width[0], count));
}

void FreeOptionTableDefs() {
    AssertGuiThread();
    // Cleared before the block goes, so the global does not point at freed memory; the null is
    // also what makes LoadOptionTableDefs read the settings again.
    OptionTableDefs = nullptr;
    ownedDefs.reset();
}

int32_t PackSortState(const TBoardLayout& view) {
    // Column 7, descending, side 2 and left column 1 pack to 0x01020107. The shifts are done
    // unsigned because a left column of 128 or more reaches the sign bit.
    const uint32_t packed = (static_cast<uint32_t>(view.SortColumn) & 0xFF) | (view.SortDescending ? 0x100u : 0u) |
                            ((static_cast<uint32_t>(view.SortSide) & 0xFF) << 16) |
                            ((static_cast<uint32_t>(view.LeftColumn) & 0xFF) << 24);
    return static_cast<int32_t>(packed);
}

void StoreSortState(const TBoardLayout& view) {
    if (OptionTableDefs) OptionTableDefs->ver[0] = PackSortState(view);
}

void SyncTableDef(TBoardLayout& view, bool store) {
    if (!OptionTableDefs) return;
    if (store) {
        const int32_t count = Count(view.ColumnCount);
        OptionTableDefs->count[0] = count;
        OptionTableDefs->fixed[0] = view.FixedColumns;
        OptionTableDefs->ver[0] = PackSortState(view);
        std::copy(view.ColumnIds, view.ColumnIds + count, OptionTableDefs->id[0]);
        std::copy(view.ColumnWidths, view.ColumnWidths + count, OptionTableDefs->width[0]);
        return;
    }
    view.ColumnCount = Count(OptionTableDefs->count[0]);
    view.FixedColumns = FixedBelowCount(OptionTableDefs->fixed[0], view.ColumnCount);
    const uint32_t ver = static_cast<uint32_t>(OptionTableDefs->ver[0]);
    view.SortColumn = static_cast<int32_t>(ver & 0xFF);
    // Just the value 1 in this byte means descending; 2 to 255 read as ascending.
    view.SortDescending = ((ver >> 8) & 0xFF) == 1;
    view.SortSide = static_cast<int32_t>((ver >> 16) & 0xFF);
    // ver is unsigned, so the top byte comes down as 0 to 255 and not negative; the max keeps the
    // first scrolled column out of the fixed ones.
    view.LeftColumn = std::max(static_cast<int32_t>(ver >> 24), view.FixedColumns);
    std::copy(OptionTableDefs->id[0], OptionTableDefs->id[0] + view.ColumnCount, view.ColumnIds);
    std::copy(OptionTableDefs->width[0], OptionTableDefs->width[0] + view.ColumnCount, view.ColumnWidths);
    // A side byte other than calls, puts or strike (a hand-edited file) sorts by strike too.
    if (!view.HasColumn(view.SortColumn) || view.SortSide > 2) view.SortSide = 2;
}
