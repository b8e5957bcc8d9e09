// The quote board's window messages, view commands, drop hand-over, hiding, column layout and the least of its
// painting: the grid's columns from the table of the shown block, titles and plain cell values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analytics/data_center.h"
#include "analytics/options_data_center.h"
#include "board/adjust_title.h"
#include "board/board_rows.h"
#include "board/board_sorts.h"
#include "board/report_form.h"
#include "board/table_defs.h"
#include "controls/msg_draw_grid.h"
#include "controls/vexa_tab_set.h"
#include "core/color_scheme.h"
#include "core/config_manager.h"
#include "core/util_globals.h"
#include "core/window_messages.h"
#include "marketdata/market_data.h"
#include "marketdata/market_info.h"
#include "marketdata/market_table.h"
#include "net/ranking_delivery.h"
#include "views/mv_main.h"
#include "views/quote_fields.h"
#include "views/view_helpers.h"
#include "views/view_services.h"
#include "win32/win32.h"

namespace {

HFONT MakeBoardFont(int slot, int extra) {
    const FontSetting& setting = ColorScheme.fonts[slot];
    char face[sizeof setting.face + 1] = {};
    memcpy(face, setting.face, sizeof setting.face);
    const int height = setting.height > 0 ? setting.height : 12;
    return CreateFontA(-(height + extra), 0, 0, 0, (setting.style & 1) ? FW_BOLD : FW_NORMAL, (setting.style & 2) != 0,
                       0, 0, GB2312_CHARSET, 0, 0, 0, 0, face[0] ? face : "宋体");
}

SIZE Measure(HDC dc, HFONT font, const char* text) {
    SIZE size{0, 0};
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    if (old) SelectObject(dc, old);
    return size;
}

COLORREF SchemeColor(int slot) {
    return COLORREF(ColorScheme.colors[slot]) & 0xFFFFFF;
}

// A column id the vocabulary knows; anything else has no title and no value.
bool KnownColumn(int id) {
    return id >= 0 && id < kQuoteFieldCount;
}

}  // namespace

void TReport::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_SORT_RESULT: {
            char path[300];
            snprintf(path, sizeof path, "%s%d.tmp", TempFolder, int(message.WParam & 0xFFFF));
            const DWORD attributes = GetFileAttributesA(path);
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                int32_t(message.LParam) == rankingSequence)
                LoadRankingResult(path);
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(path);
            message.Result = 0;
            return;
        }
        case WM_BOARD_SORT:
            resetToTop = 1;
            sortDescending = 1;
            attr.sortColumn = int32_t(message.WParam);
            ++rankingSequence;
            SortRows(true);
            message.Result = 0;
            return;
        case WM_DROP_STOCK:
            Activate();
            message.Result = AcceptDroppedContract(int(message.WParam), int16_t(message.LParam & 0xFFFF),
                                                   int16_t((message.LParam >> 16) & 0xFFFF));
            return;
        default:
            break;
    }
    TChildView::WndProc(message);
}

int32_t TReport::ViewCommand(int32_t code, const STKPTR& contract, int32_t a, int32_t b) {
    switch (code) {
        case 0: {
            if (!rows) break;
            OptionsDataCenter* options =
                (b & 1) ? static_cast<OptionsDataCenter*>(GetCenterByType(GetDataCenter(), kOptionsDataCenter))
                        : nullptr;
            for (int i = 0; i < rowCount; ++i) {
                if (RowIs(rows[i], contract)) {
                    if (b != 0) {
                        SetRowMask(rows[i], uint32_t(b));
                        SetRowStamp(rows[i], flashCounter);
                    }
                    RepaintRow(i + 1, true);
                    break;
                }
                if (options) {
                    const NAMEITEM* underlying = options->GetUnderlyingNameItem(RowContract(rows[i]));
                    if (underlying && underlying->market == contract.market && underlying->ownIndex == contract.index)
                        RepaintRow(i + 1, true);
                }
            }
            break;
        }
        case 1:
            if (ShowBlockTab(a)) {
                attr.sortColumn = b;
                ++rankingSequence;
                SortRows(true);
                if (b == 0 || b == 1 || b == 9) DrawGrid1->Invalidate();
            } else {
                MessageBoxA(GetHandle(), "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ", "提示",
                            MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
            }
            break;
        case 8:
            if (a == 0)
                AutoPage();
            else if (a == 1)
                Rerank();
            else if (a == 2)
                RequestSpeeds();
            break;
        case 10:
            BlockListChanged(a);
            break;
        case 15: {
            const int zoom = std::clamp(attr.fontZoom + (a > 0 ? 1 : -1), 1, 10);
            if (zoom == attr.fontZoom) break;
            attr.fontZoom = zoom;
            ApplyStyle();
            UpdateVertScrollBar();
            break;
        }
        default:
            break;
    }
    return 1;
}

int TReport::AcceptDroppedContract(int n, int x, int y) {
    char folder[260] = {};
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, TRUE)) strcpy(folder, "c:");
    char path[300];
    snprintf(path, sizeof path, "%s\\%u.txt", folder, unsigned(n));
    char bytes[261] = {};
    DWORD got = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        if (!ReadFile(file, bytes, 260, &got, nullptr)) got = 0;
        CloseHandle(file);
    }
    DeleteFileA(path);
    // Both texts must end inside what was read.
    const char* code = nullptr;
    const char* end = static_cast<const char*>(memchr(bytes, 0, got));
    if (end && end + 1 < bytes + got && memchr(end + 1, 0, size_t(bytes + got - end - 1))) code = end + 1;
    NAMEITEM* item = nullptr;
    if (code) {
        if (TMarketData* market = FindMarketByName(bytes)) item = market->FindByCode(code);
    }
    if (!item || !rows || !block || !block->members || block->kind < kBlockUser) return -1;
    const STKPTR contract(item);

    POINT at{x, y};
    ::ScreenToClient(DrawGrid1->GetHandle(), &at);
    int col = -1, gridRow = -1;
    DrawGrid1->MouseToCell(at.x, at.y, col, gridRow);
    const int dropRow = gridRow >= 1 && gridRow - 1 < rowCount ? gridRow - 1 : -1;
    const int members = block->memberCount;

    int held = -1;
    for (int i = 0; i < members; ++i)
        if (RowIs(block->members[i], contract)) held = i;
    if (held >= 0) {
        if (attr.sortColumn != 0) {
            attr.contract.Set(contract);
            const int oldTop = DrawGrid1->TopRow;
            const int r = FindRow(contract);
            if (r >= 0) {
                PlaceRow(r);
            } else {
                SelectRow(1);
                DrawGrid1->TopRow = 1;
            }
            DrawGrid1->Invalidate();
            if (DrawGrid1->TopRow != oldTop) PostSubscriptionUpdate();
        } else {
            int target;
            if (sortDescending)
                target = dropRow >= 0 ? dropRow : members - 1;
            else
                target = dropRow >= 0 && members - dropRow - 1 >= 0 ? members - dropRow - 1 : 0;
            target = std::clamp(target, 0, members - 1);
            const BLKSTKPTR moved = block->members[held];
            if (held < target)
                memmove(&block->members[held], &block->members[held + 1], sizeof moved * size_t(target - held));
            else if (held > target)
                memmove(&block->members[target + 1], &block->members[target], sizeof moved * size_t(held - target));
            block->members[target] = moved;
            for (int i = 0; i < members; ++i) block->members[i].position = int16_t(i);
            BlockSaveUserGroup();
            rowCount = std::min(members, kMaxBlockMembers);
            for (int i = 0; i < rowCount; ++i) {
                rows[i] = block->members[i];
                ClearRowFlash(rows[i]);
            }
            attr.contract.Set(contract);
            resetToTop = 0;
            SortRows(false);
            DrawGrid1->Invalidate();
        }
    } else {
        if (members >= kMaxBlockMembers) {
            MessageBoxA(GetHandle(), "自选品种数量太多，请加至其它自选板块。  ", "错误",
                        MB_OK | MB_ICONERROR | MB_TOPMOST);
            return -1;
        }
        int target;
        if (attr.sortColumn != 0)
            target = members;
        else if (sortDescending)
            target = dropRow >= 0 ? dropRow : members;
        else
            target = dropRow >= 0 && members - dropRow - 1 >= 0 ? members - dropRow - 1 : 0;
        target = std::clamp(target, 0, members);
        BLKSTKPTR added{};
        added.market = item->market;
        added.variety = item->variety;
        added.index = int16_t(item->ownIndex);
        memmove(&block->members[target + 1], &block->members[target], sizeof added * size_t(members - target));
        block->members[target] = added;
        ++block->memberCount;
        for (int i = 0; i <= members; ++i) block->members[i].position = int16_t(i);
        BlockSaveUserGroup();
        const int rowAt = dropRow >= 0 ? dropRow : rowCount;
        memmove(&rows[rowAt + 1], &rows[rowAt], sizeof added * size_t(rowCount - rowAt));
        rows[rowAt] = added;
        ++rowCount;
        for (int i = 0; i < rowCount; ++i) {
            ClearRowFlash(rows[i]);
            for (int k = 0; k < block->memberCount; ++k)
                if (block->members[k].market == rows[i].market && block->members[k].index == rows[i].index) {
                    rows[i].position = block->members[k].position;
                    break;
                }
        }
        DrawGrid1->RowCount = std::max(rowCount + 1, 2);
        attr.contract.Set(contract);
        if (attr.sortColumn != 0) SelectRow(std::min(rowAt + 1, DrawGrid1->RowCount - 1));
        resetToTop = 0;
        SortRows(false);
        DrawGrid1->Invalidate();
    }
    if (active)
        if (ViewServices* services = GetViewServices()) services->LinkContractToOrderPanel(attr.contract.Get(), 1);
    return 0;
}

void TReport::RepaintRow(int row, bool onlyIfVisible) {
    if (!DrawGrid1->HandleAllocated() || row < 1 || row >= DrawGrid1->RowCount) return;
    const int top = DrawGrid1->TopRow;
    if (onlyIfVisible && (row < top || row > top + VisibleRows())) return;
    for (int col = 0; col < DrawGrid1->ColCount; ++col) {
        const TRect rect = DrawGrid1->CellRect(col, row);
        if (rect.Width() > 0) InvalidateRect(DrawGrid1->GetHandle(), &rect, FALSE);
    }
}

void TReport::RepaintSpeedColumn() {
    if (!DrawGrid1->HandleAllocated()) return;
    for (int col = 0; col < attr.columnCount && col < DrawGrid1->ColCount; ++col) {
        if (attr.columnIds[col] != 21) continue;
        const int last = std::min(DrawGrid1->TopRow + VisibleRows(), DrawGrid1->RowCount - 1);
        for (int row = DrawGrid1->TopRow; row <= last; ++row) {
            const TRect rect = DrawGrid1->CellRect(col, row);
            if (rect.Width() > 0) InvalidateRect(DrawGrid1->GetHandle(), &rect, FALSE);
        }
    }
}

void TReport::UpdateVertScrollBar() {
    const int rowHeight = std::max<int>(DrawGrid1->DefaultRowHeight, 1);
    const int page = std::max(DrawGrid1->ClientHeight - DrawGrid1->RowHeights[0], 0);
    const int extra = CurrentRowHeight() - rowHeight;
    const int all = rowCount * rowHeight + (rowCount > 0 ? extra : 0);
    // Room under the last row pulls the top row up.
    int top = DrawGrid1->TopRow;
    const int shownHeight = all - (top - 1) * rowHeight;
    if (top > 1 && page - shownHeight >= rowHeight) {
        top = std::max(1, top - (page - shownHeight) / rowHeight);
        DrawGrid1->TopRow = top;
    }
    if (all > page) {
        const int e = page >= rowHeight ? page % rowHeight : page - rowHeight;
        Panel2->Visible = true;
        ScrollBar2->SetParams(0, 0, std::max(all + e - 1, 0));
        ScrollBar2->PageSize = page;
        ScrollBar2->Position = (DrawGrid1->TopRow - 1) * rowHeight;
    } else {
        Panel2->Visible = false;
    }
}

void TReport::UpdateHorzScrollBar() {
    const int fixed = DrawGrid1->FixedCols;
    int fixedWidth = 0, scrollWidth = 0;
    for (int c = 0; c < DrawGrid1->ColCount; ++c) (c < fixed ? fixedWidth : scrollWidth) += DrawGrid1->ColWidths[c];
    const int room = DrawGrid1->ClientWidth - fixedWidth;
    if (scrollWidth > room && room > 0) {
        int before = 0;
        for (int c = fixed; c < DrawGrid1->LeftCol; ++c) before += DrawGrid1->ColWidths[c];
        Panel1->Visible = true;
        ScrollBar1->SetParams(0, 0, scrollWidth - 1);
        ScrollBar1->PageSize = room;
        ScrollBar1->Position = before;
    } else {
        Panel1->Visible = false;
    }
}

void TReport::ScrollBar2Change(TObject*) {
    const int rowHeight = std::max<int>(DrawGrid1->DefaultRowHeight, 1);
    const int top = ScrollBar2->Position / rowHeight + 1;
    if (top != DrawGrid1->TopRow) DrawGrid1->TopRow = top;
    if (!ScrollingInProgress) PostSubscriptionUpdate();
}

void TReport::ScrollBar1Change(TObject*) {
    int left = DrawGrid1->FixedCols, x = 0;
    while (left < DrawGrid1->ColCount - 1 && x + DrawGrid1->ColWidths[left] <= ScrollBar1->Position)
        x += DrawGrid1->ColWidths[left++];
    DrawGrid1->LeftCol = left;
}

void TReport::DeleteFonts() {
    for (HFONT* f : {&nameFont, &numberFont, &titleFont, &bidAskFont}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
    }
}

void TReport::CreateFonts() {
    const int zoom = std::clamp(attr.fontZoom, 1, 10) - 1;
    nameFont = MakeBoardFont(2, zoom);
    numberFont = MakeBoardFont(3, zoom);
    titleFont = MakeBoardFont(2, zoom);
    bidAskFont = MakeBoardFont(4, zoom + 4);
}

void TReport::ApplyStyle() {
    DeleteFonts();
    CreateFonts();
    if (block) BuildColumns();
    UpdateHorzScrollBar();
    Panel3->Color = TColor(SchemeColor(16));
    DrawGrid1->Color = TColor(SchemeColor(16));
    DrawGrid1->FixedColor = TColor(SchemeColor(33));
    DrawGrid1->Invalidate();
    if (DrawGrid1->Row >= 1 && DrawGrid1->Row < DrawGrid1->RowCount)
        DrawGrid1->RowHeights[DrawGrid1->Row] = CurrentRowHeight();
    TChildView::ApplyStyle();
}

void TReport::BuildColumns() {
    HDC dc = GetDC(DrawGrid1->GetHandle());
    const SIZE title = Measure(dc, titleFont, "字"), name = Measure(dc, nameFont, "字");
    const SIZE digit = Measure(dc, numberFont, "8"), large = Measure(dc, bidAskFont, "8");
    ReleaseDC(DrawGrid1->GetHandle(), dc);
    if (!block || block->market >= MarketCount || !QuoteTableDefs) return;
    const int t = QuoteTableIndex(block);
    const int count = std::clamp(QuoteTableDefs->count[t], 1, kMaxColumns);
    attr.columnCount = count;
    DrawGrid1->ColCount = count;
    for (int j = 0; j < count; ++j) {
        const int id = QuoteTableDefs->id[t][j];
        // An id outside the vocabulary is kept as 255, which has neither a title nor a value.
        attr.columnIds[j] = uint8_t(KnownColumn(id) ? id : 255);
        const int w = std::clamp(QuoteTableDefs->width[t][j], 0, 64);
        const bool bidAsk = id == 25 || id == 26 || id == 28 || id == 29;
        const int content = id == 1 ? (w + 1) / 2 * name.cx : w * (bidAsk ? large.cx : digit.cx);
        const int titleBytes = KnownColumn(id) ? int(strlen(QuoteColumnTitles[id])) : 0;
        const int titleWidth = (titleBytes + 3) / 2 * title.cx;
        DrawGrid1->ColWidths[j] = std::max(content, titleWidth) + 6;
    }
    attr.sortColumn = QuoteTableDefs->sortColumn[t];
    attr.fixedColumns = std::clamp(QuoteTableDefs->fixed[t], 0, count - 1);
    DrawGrid1->FixedCols = attr.fixedColumns;
    DrawGrid1->DefaultRowHeight = std::max({title.cy, name.cy, digit.cy}) + 6;
}

void TReport::DrawGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    HDC dc = DrawGrid1->GetCanvas()->GetHandle();
    int background = ARow == 0                                                ? 33
                     : ARow == DrawGrid1->Row && ACol >= DrawGrid1->FixedCols ? ((BoardRowStyle & 1) ? 63 : 16)
                                                                              : (ARow % 2 == 0 ? 62 : 16);
    RECT cell{Rect.left, Rect.top, Rect.right + 1, Rect.bottom};
    HBRUSH fill = CreateSolidBrush(SchemeColor(background));
    FillRect(dc, &cell, fill);
    DeleteObject(fill);
    SetBkColor(dc, SchemeColor(background));
    SetBkMode(dc, TRANSPARENT);
    const int id = ACol < attr.columnCount ? attr.columnIds[ACol] : 255;
    RECT r = Rect;
    if (ARow == 0) {
        HGDIOBJ old = titleFont ? SelectObject(dc, titleFont) : nullptr;
        std::string text = KnownColumn(id) ? QuoteColumnTitles[id] : "";
        if (KnownColumn(id) && id == attr.sortColumn && id != 0) text += sortDescending ? "↓" : "↑";
        SetTextColor(dc, SchemeColor(id == attr.sortColumn ? 22 : 21));
        DrawCellText(this, dc, r, text.c_str(), 2, 0);
        if (old) SelectObject(dc, old);
        return;
    }
    if (!rows || rowCount == 0 || ARow > rowCount) {
        if (ARow == 1) TextOutA(dc, Rect.left + 1, Rect.top + 1, "   ", 3);
        return;
    }
    const STKPTR contract = RowContract(rows[ARow - 1]);
    const NAMEITEM* item = GetNameItem(contract);
    char text[64] = "---";
    int color = 19;
    if (item && KnownColumn(id)) {
        double value = 0;
        const int decimals = std::clamp(int(item->decimals), 0, 9);
        if (id == 0) {
            snprintf(text, sizeof text, "%d", ARow);
            color = 17;
        } else if (id == 1) {
            snprintf(text, sizeof text, "%s", item->name);
            color = 46;
        } else if (id == 9) {
            snprintf(text, sizeof text, "%s", item->code);
            color = 46;
        } else if (GetStockFieldValue(contract, id, &value) && std::isfinite(value)) {
            snprintf(text, sizeof text, "%.*f", decimals, value);
        }
    }
    HGDIOBJ old = SelectObject(dc, id == 1 ? nameFont : numberFont);
    SetTextColor(dc, SchemeColor(color));
    DrawCellText(this, dc, r, text, id == 1 ? 1 : 2, 0);
    if (old) SelectObject(dc, old);
}

// The table's columns follow a column dragged in the grid, so every board of that table shows the new order.
void TReport::DrawGrid1ColumnMoved(TObject*, int FromIndex, int ToIndex) {
    if (!block || !QuoteTableDefs) return;
    const int t = QuoteTableIndex(block);
    const int count = std::clamp(attr.columnCount, 0, kMaxColumns);
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= count || ToIndex >= count || FromIndex == ToIndex) return;
    auto move = [FromIndex, ToIndex](auto* list) {
        const auto held = list[FromIndex];
        if (FromIndex < ToIndex)
            std::copy(list + FromIndex + 1, list + ToIndex + 1, list + FromIndex);
        else
            std::copy_backward(list + ToIndex, list + FromIndex, list + FromIndex + 1);
        list[ToIndex] = held;
    };
    move(attr.columnIds);
    move(QuoteTableDefs->id[t]);
    move(QuoteTableDefs->width[t]);
    DrawGrid1->Invalidate();
    UpdateHorzScrollBar();
}

void TReport::N10Click(TObject*) {
    if (!block) return;
    const int t = QuoteTableIndex(block);
    const uint8_t blocked = HotKeysBlocked;
    HotKeysBlocked = 1;
    auto* dialog = new TAdjTitle(this);
    dialog->Setup(t, 0);
    const uint8_t modal = ModalDialogActive;
    ModalDialogActive = 1;
    const int result = dialog->ShowModal();
    ModalDialogActive = modal;
    delete dialog;
    HotKeysBlocked = blocked;
    if (result == mrOk) {
        bool allow = true;
        TabsChange(Tabs, Tabs->TabIndex, allow);
    }
}

void TReport::H1Click(TObject*) {
    if (!block || block->kind > kBlockList || !rows) return;
    const int r = DrawGrid1->Row - DrawGrid1->FixedRows;
    if (r < 0 || r >= rowCount) return;
    if (const NAMEITEM* item = GetNameItem(RowContract(rows[r]))) AddHiddenCode(block->name, item->code);
    RemoveRow(r);
}

void TReport::RemoveRow(int r) {
    memmove(&rows[r], &rows[r + 1], sizeof rows[0] * size_t(rowCount - r - 1));
    --rowCount;
    DrawGrid1->RowCount = std::max(rowCount + 1, 2);
    SelectRow(std::min(DrawGrid1->FixedRows + r, DrawGrid1->RowCount - 1));
    if (rowCount > 0) attr.contract.Set(RowContract(rows[DrawGrid1->Row - 1]));
    UpdateVertScrollBar();
    DrawGrid1->Invalidate();
    PostSubscriptionUpdate();
}

void TReport::W1Click(TObject*) {
    if (!block || block->kind > kBlockList) return;
    ClearHiddenCodes(block->name);
    bool allow = true;
    TabsChange(Tabs, Tabs->TabIndex, allow);
}
