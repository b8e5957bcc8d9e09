// The quote board's block tabs: their painting (gradients, separators, the sub-block triangle and the scroll
// arrows), clicks on them, closing the current tab, tabs of deleted blocks, locating a contract on the board and
// putting the current row into a block.
#include <algorithm>
#include <cstring>
#include <string>

#include "board/block_picker.h"
#include "board/board_rows.h"
#include "board/report_form.h"
#include "controls/msg_draw_grid.h"
#include "controls/scoped_gdi.h"
#include "controls/tab_set_colours.h"
#include "controls/vexa_tab_set.h"
#include "core/colour_blend.h"
#include "core/config_manager.h"
#include "core/dialog_hold.h"
#include "core/util_globals.h"
#include "marketdata/blocks.h"
#include "marketdata/market_data.h"
#include "views/board_services.h"
#include "views/view_services.h"
#include "win32/win32.h"

// Paints the block tabs and carries out what is done to them, keeping three lists in step by
// position: the tab set's captions, tabBlockIds with tabCount, and attr.blockIds with
// attr.blockCount. Closing, deleting and locating edit those lists together, so one index means
// the same block in each. Where the code needs exactly one tab change, or none, it takes OnChange
// off the tab set, sets the index and puts the handler back, calling TabsChange itself if needed.
// Rows count from 0 in rows and from 1 in the grid, whose row 0 is the heading.
const char kBoardTabLimitText[] = "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ";

namespace {

// LineTo leaves out the end pixel, so callers pass an end one past the last pixel they want
// painted.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
    ScopedPen pen(dc, PS_SOLID, 1, color);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A caption as the tab set shows it: the block's name without a trailing "市场", with "^" before a sub-block.
AnsiString CaptionOf(const BlockRecord* b) {
    // The name may fill its whole field without a terminating zero, hence the bounded length.
    std::string name(b->name, strnlen(b->name, kBlockNameSize));
    // The suffix is two double-byte characters, so four bytes are compared and cut off.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, "市场") == 0) name.resize(name.size() - 4);
    return AnsiString((b->kind == kBlockFile ? "^" : "") + name);
}

// A missing block, or one whose members are not loaded, counts as not holding the contract. The
// search is linear, which LocateStock repeats for each tab it tries.
bool BlockHolds(const BlockRecord* b, const STKPTR& p) {
    if (!b || !b->members) return false;
    for (int i = 0; i < b->memberCount; ++i)
        if (RowIs(b->members[i], p)) return true;
    return false;
}

}  // namespace

// The handlers capture this, so the tab set must not raise its events once the report is gone.
void TReport::AttachTabEvents() {
    Tabs->OnDrawBackGround = [this](TObject*, HDC dc, RECT* rect) { TabsDrawBackGround(dc, *rect); };
    Tabs->OnDrawItem = [this](TObject*, HDC dc, RECT& rect, AnsiString text, bool selected, bool hot) {
        // The event passes selected before hot, while TabsDrawItem takes hot first: the two are
        // both bool, so a mix-up would compile.
        TabsDrawItem(dc, hot, selected, text, rect);
    };
    Tabs->OnLButtonDown = [this](TObject*, int index, int offset) { TabsLButtonDown(index, offset); };
    Tabs->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Activate(); };
}

void TReport::TabsDrawBackGround(HDC dc, const RECT& rect) {
    const int height = rect.bottom - rect.top;
    // One line per pixel row. At a height of 24 the steps run from 0 to 23 out of 23, so the
    // bottom row gets the full last step.
    for (int y = rect.top; y < rect.bottom; ++y)
        Line(dc, rect.left, y, rect.right, y, BlendColour(TabSetLightColor, TabSetColor, y - rect.top, height - 1));
}

void TReport::TabsDrawItem(HDC dc, bool hot, bool selected, const AnsiString& caption, RECT rect) {
    std::string text(caption.c_str());
    if (text.size() > 31) text.resize(31);
    const bool arrow = text == "<" || text == ">";
    const COLORREF oldText = GetTextColor(dc);
    COLORREF color;
    if (selected || hot) {
        // The tab walked to with Left and Right, not yet shown, is painted in its own colour.
        const bool preview = selected && Tabs->SelectedColor == TColor(0x808000);
        const int height = rect.bottom - rect.top;
        // The lowest three pixel rows keep the background already painted there.
        for (int y = rect.top; y < rect.bottom - 3; ++y) {
            const COLORREF c = preview ? COLORREF(0x808000)
                                       : BlendColour(TabSetHotLightColor, TabSetHotColor, y - rect.top, height - 3);
            // Starting one pixel further left paints over the separator that a neighbour on the
            // left draws at its own right edge; the arrows have no such neighbour line to cover.
            Line(dc, arrow ? rect.left : rect.left - 1, y, rect.right, y, c);
        }
        color = TabSetHotCaptionColor;
    } else {
        color = TabSetCaptionColor;
        if (!arrow) Line(dc, rect.right - 1, rect.top + 6, rect.right - 1, rect.bottom - 6, TabSetColColor);
    }
    SetTextColor(dc, color);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    if (text == "<") {
        // Four upright strokes of 1, 3, 5 and 7 pixels form the triangle: i = 0 runs from cy to cy
        // + 1, i = 3 from cy - 3 to cy + 4, with the end left out. The other arrow mirrors it.
        for (int i = 0; i < 4; ++i) Line(dc, cx - 2 + i, cy - i, cx - 2 + i, cy + i + 1, color);
    } else if (text == ">") {
        for (int i = 0; i < 4; ++i) Line(dc, cx + 2 - i, cy - i, cx + 2 - i, cy + i + 1, color);
    } else {
        const bool sub = !text.empty() && text[0] == '^';
        RECT r = rect;
        // The "^" is only a mark set by CaptionOf. It is taken out of the drawn text and a small
        // triangle stands for it, with the text rectangle narrowed by 6 pixels.
        if (sub) {
            r.right -= 6;
            text.erase(0, 1);
        }
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
        if (sub) {
            const int R = r.right;
            // Rows of 1, 3 and 5 pixels going down, so the triangle points up.
            for (int i = 0; i < 3; ++i) Line(dc, R - 6 - i, rect.top + 9 + i, R - 5 + i, rect.top + 9 + i, color);
        }
    }
    SetTextColor(dc, oldText);
}

bool TReport::TabsLButtonDown(int index, int offset) {
    Activate();
    const bool chosenBefore = tabChosenByUser;
    tabChosenByUser = true;
    // Puts the flag back on leaving by any path, after the tab changes started below have seen it
    // set. It restores the earlier value rather than false, so nested calls keep the outer state.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{tabChosenByUser, chosenBefore};
    // Setting the same index again would not change the tab, so a click on the current one calls
    // TabsChange directly, and only if the block has members and its group is listed with kind
    // kGroupBlockType.
    if (index == Tabs->TabIndex) {
        const BlockRecord* b = BlockFindById(int16_t(attr.blockShown));
        if (b && b->members) {
            bool market = false;
            for (int g = 0; g < BlockGroupCount; ++g)
                market = market || (BlockGroups[g].groupId == b->groupId && BlockGroups[g].kind == kGroupBlockType);
            if (market) {
                bool allow = true;
                TabsChange(Tabs, index, allow);
            }
        }
    } else if (index >= 0 && index < Tabs->Tabs->Count) {
        const AnsiString caption = Tabs->Tabs->Strings[index];
        if (caption.c_str()[0] == '^' && offset > 16) Tabs->TabIndex = -1;
        Tabs->TabIndex = index;
    }
    return true;
}

void TReport::N1Click(TObject*) {
    // Checked before the picker opens, so nobody chooses a block that has no room for a tab.
    if (tabCount >= kMaxTabBlocks) {
        MessageBoxA(GetHandle(), kBoardTabLimitText, "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    auto* picker = new TEdtBlk(this, kBlockUser, kBlockMarket, 0);
    DialogHold hold;
    picker->ShowModal();
    if (picker->chosen) ShowBlockTab(picker->chosenId);
    delete picker;
}

void TReport::N3Click(TObject*) {
    // At least one tab stays, so the index set at the end names an existing tab.
    if (tabCount < 2) return;
    int i = 0;
    while (i < tabCount && tabBlockIds[i] != attr.blockShown) ++i;
    if (i >= tabCount) return;
    // Closes the gap: with 5 tabs and i = 1, the three ids at 2 to 4 move to 1 to 3. For the last
    // tab nothing is moved.
    memmove(&tabBlockIds[i], &tabBlockIds[i + 1], sizeof tabBlockIds[0] * size_t(tabCount - i - 1));
    --tabCount;
    // attr.blockIds has its own count and may be shorter than the tab list, so the entry is
    // removed only if it exists.
    if (i < attr.blockCount) {
        memmove(&attr.blockIds[i], &attr.blockIds[i + 1], sizeof attr.blockIds[0] * size_t(attr.blockCount - i - 1));
        --attr.blockCount;
    }
    auto change = Tabs->OnChange;
    Tabs->OnChange = nullptr;
    // With no tab selected, the assignment at the end is a real change even when the first tab
    // closes and index 0 follows index 0. The handler is off here, so the change runs once.
    Tabs->TabIndex = -1;
    Tabs->Tabs->Delete(i);
    Tabs->OnChange = change;
    // The tab to the left shows its block, or the new first tab when the first was closed.
    Tabs->TabIndex = i == 0 ? 0 : i - 1;
}

// Three cases: the shown block with other tabs beside it is closed like the current tab; the shown
// block alone is replaced by a default; a block in a hidden tab is taken out without touching the
// board. A block without a tab changes nothing.
void TReport::RemoveBlock(int blockId) {
    if (blockId == attr.blockShown) {
        if (tabCount > 1) {
            N3Click(nullptr);
            return;
        }
        std::string first = ConfigureMgr::Instance()->GetString(
            CFG_SETTING, "Parameter", "SysBlocks", "上海期货交易所 大连商品期交所 郑州商品期交所 中国金融期交所");
        // Takes the first name of the space-separated list. Without a space, find gives npos and
        // the whole text is the name.
        first = first.substr(0, first.find(' '));
        const BlockRecord* named = first.empty() ? nullptr : BlockFindByName(first.c_str());
        const int id = named ? named->blockId : 0;
        const BlockRecord* b = named ? named : BlockFindById(0);
        tabBlockIds[0] = uint16_t(id);
        attr.blockIds[0] = uint16_t(id);
        tabCount = 1;
        attr.blockCount = 1;
        // Without even a block 0 the tab names nothing and the board shows no rows.
        const AnsiString caption = b ? CaptionOf(b) : AnsiString("");
        if (Tabs->Tabs->Count == 0)
            Tabs->Tabs->Add(caption);
        else
            Tabs->Tabs->Strings[0] = caption;
        while (Tabs->Tabs->Count > 1) Tabs->Tabs->Delete(Tabs->Tabs->Count - 1);
        // Index 0 may already be selected, and then assigning it starts no change, so TabsChange
        // is called by hand to load the replacement block.
        if (Tabs->TabIndex != 0) {
            Tabs->TabIndex = 0;
        } else {
            bool allow = true;
            TabsChange(Tabs, 0, allow);
        }
        return;
    }
    for (int i = 0; i < tabCount; ++i) {
        if (tabBlockIds[i] != blockId) continue;
        // Read before the deletion, because the corrected index is worked out from it: with tab 4
        // selected and tab 1 deleted, the selection becomes 3. shownTab is shifted in the same
        // way.
        const int selected = Tabs->TabIndex;
        memmove(&tabBlockIds[i], &tabBlockIds[i + 1], sizeof tabBlockIds[0] * size_t(tabCount - i - 1));
        --tabCount;
        if (i < attr.blockCount) {
            memmove(&attr.blockIds[i], &attr.blockIds[i + 1],
                    sizeof attr.blockIds[0] * size_t(attr.blockCount - i - 1));
            --attr.blockCount;
        }
        // The selection stays on the shown block without running the tab change.
        auto change = Tabs->OnChange;
        Tabs->OnChange = nullptr;
        Tabs->Tabs->Delete(i);
        if (selected > i) Tabs->TabIndex = selected - 1;
        Tabs->OnChange = change;
        if (shownTab > i) --shownTab;
        return;
    }
}

// Selects the contract's row after a tab change put it on the board.
void TReport::SelectContractRow(const STKPTR& contract, bool repaint) {
    const int r = FindRow(contract);
    if (r < 0) return;
    const int old = DrawGrid1->Row;
    SelectRow(r + 1);
    attr.contract.Set(RowContract(rows[r]));
    // With TopRow 5 and 10 visible rows, grid rows 5 to 14 are in view; a row outside that range
    // is brought in by PlaceRow, which takes the index counted from 0.
    if (DrawGrid1->TopRow > r + 1 || r + 1 >= DrawGrid1->TopRow + VisibleRows()) PlaceRow(r);
    if (repaint) RepaintCurrentRowChange(r + 1, old);
}

// Runs the tab change exactly once, even if index is already selected, which an assignment with
// the event attached would not ensure.
void TReport::ShowTabQuietly(int index) {
    auto change = Tabs->OnChange;
    Tabs->OnChange = nullptr;
    Tabs->TabIndex = index;
    Tabs->OnChange = change;
    bool allow = true;
    TabsChange(nullptr, index, allow);
}

// Tries the cheapest answer first: a row already on the board, then another tab whose block holds
// the contract, then a tab of the block named for it, and last a new tab.
void TReport::LocateStock(const STKPTR& contract) {
    if (tabCount == 0) return;
    if (FindRow(contract) >= 0) {
        SelectContractRow(contract, true);
        return;
    }
    for (int i = 0; i < tabCount; ++i) {
        // FindRow has just failed for the shown block, so searching its members again could only
        // lead back to the same board.
        if (Tabs->TabIndex >= 0 && tabBlockIds[i] == attr.blockShown) continue;
        if (!BlockHolds(BlockFindById(int16_t(tabBlockIds[i])), contract)) continue;
        ShowTabQuietly(i);
        SelectContractRow(contract, false);
        return;
    }
    // A contract that no block holds is named the first loaded block: when that block has a tab, it is shown
    // rather than given a second one.
    const int named = BlockFindByInstrument(contract);
    for (int i = 0; i < tabCount; ++i) {
        if (named < 0 || tabBlockIds[i] != uint16_t(named)) continue;
        if (i != Tabs->TabIndex) ShowTabQuietly(i);
        return;
    }
    if (tabCount >= kMaxTabBlocks) {
        --tabCount;
        // Keeps the saved list no longer than the tab list after the last tab is given up. Tab 0
        // is shown before the caption goes, so the deleted tab is not the selected one.
        attr.blockCount = std::min(attr.blockCount, tabCount);
        ShowTabQuietly(0);
        Tabs->Tabs->Delete(Tabs->Tabs->Count - 1);
    }
    const int id = BlockFindByInstrument(contract);
    const BlockRecord* b = id >= 0 ? BlockFindById(int16_t(id)) : nullptr;
    if (!b) return;
    tabBlockIds[tabCount] = uint16_t(id);
    attr.blockIds[attr.blockCount] = uint16_t(id);
    Tabs->Tabs->Add(AnsiString(std::string(b->name, strnlen(b->name, kBlockNameSize))));
    ++tabCount;
    ++attr.blockCount;
    ShowTabQuietly(tabCount - 1);
    if (BlockHolds(b, contract)) SelectContractRow(contract, false);
}

void TReport::AddCurrentRowToBlock(int blockId) {
    const int r = DrawGrid1->Row - DrawGrid1->FixedRows;
    if (!rows || r < 0 || r >= rowCount) return;
    BlockRecord* b = BlockFindById(int16_t(blockId));
    if (!b || !b->members) return;
    const BLKSTKPTR& row = rows[r];
    const STKPTR contract = RowContract(row);
    // A duplicate or a full block adds nothing and saves nothing, yet the views are still notified
    // below.
    if (!BlockHolds(b, contract) && b->memberCount < kMaxBlockMembers) {
        // Starts from zeros and takes only the identity of the contract, so flash marks and other
        // row state do not get into the stored block.
        BLKSTKPTR added{};
        added.market = row.market;
        added.variety = row.variety;
        added.index = row.index;
        added.position = int16_t(b->memberCount);
        b->members[b->memberCount++] = added;
        BlockSaveUserGroup();
    }
    if (QuoteBoardServices* services = GetQuoteBoardServices())
        services->NotifyViews(ViewCommand::BlocksChanged, contract, blockId, 0);
}
