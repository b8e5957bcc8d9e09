// Painting of the standard controls: a full repaint of a 40-row by 20-column owner-drawn grid (target under
// 3 ms) and a 1,000-row report list scrolled by one page (target under 2 ms).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/application_main.h"
#include "vcl/form.h"
#include "vcl/grids.h"
#include "vcl/listview.h"

namespace {

TForm* MakeForm(int width, int height) {
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(0, 0, width, height);
    return form;
}

// Every cell draws as a quote board's does: its own background and a price right-aligned in its colour.
void BM_DrawGridFullRepaint(benchmark::State& state) {
    TForm* form = MakeForm(1320, 880);
    auto* grid = new TDrawGrid(form);
    grid->ColCount = 20;
    grid->RowCount = 40;
    grid->DefaultColWidth = 64;
    grid->DefaultRowHeight = 20;
    grid->ScrollBars = ssNone;
    grid->SetBounds(0, 0, 1300, 840);
    grid->Parent = form;
    grid->OnDrawCell = [grid](TObject*, int col, int row, TRect rect, TGridDrawState state) {
        TCanvas* canvas = grid->Canvas;
        canvas->Brush->Color = (state & gdFixed) ? clBtnFace : (state & gdSelected) ? clNavy : clBlack;
        canvas->FillRect(rect);
        char text[32];
        int n = snprintf(text, sizeof text, "%d.%02d", 3000 + row * 7 + col, (row * 13 + col) % 100);
        SIZE size{};
        HDC dc = canvas->GetHandle();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, (row + col) % 3 ? RGB(255, 60, 60) : RGB(0, 230, 0));
        GetTextExtentPoint32A(dc, text, n, &size);
        TextOutA(dc, rect.right - 2 - size.cx, rect.top + 3, text, n);
    };
    form->Show();
    HWND h = grid->Handle;
    UpdateWindow(h);
    for (auto _ : state) {
        InvalidateRect(h, nullptr, FALSE);
        UpdateWindow(h);
    }
    delete form;
}
BENCHMARK(BM_DrawGridFullRepaint)->Unit(benchmark::kMillisecond);

// A trading list of 1,000 rows and 8 columns, default-drawn, moved down a page by the scroll bar's message.
void BM_ListViewPageScroll(benchmark::State& state) {
    TForm* form = MakeForm(720, 560);
    auto* list = new TListView(form);
    list->ViewStyle = vsReport;
    list->RowSelect = true;
    list->GridLines = true;
    list->SetBounds(0, 0, 700, 540);
    const char* titles[] = {"委托时间", "商品", "买卖", "订转", "委托价格", "委手", "成手", "状态"};
    for (const char* t : titles) {
        TListColumn* c = list->Columns->Add();
        c->Caption = t;
        c->Width = 84;
    }
    list->Items->BeginUpdate();
    char text[32];
    for (int i = 0; i < 1000; ++i) {
        TListItem* item = list->Items->Add();
        snprintf(text, sizeof text, "09:%02d:%02d", i / 60 % 60, i % 60);
        item->Caption = text;
        item->SubItems->Add("cu2501");
        item->SubItems->Add(i % 2 ? "　卖" : "买　");
        item->SubItems->Add("开仓");
        snprintf(text, sizeof text, "%d.000", 71000 + i);
        item->SubItems->Add(text);
        item->SubItems->Add("3");
        item->SubItems->Add("1");
        item->SubItems->Add("部分成交");
    }
    list->Items->EndUpdate();
    list->Parent = form;
    form->Show();
    HWND h = list->Handle;
    UpdateWindow(h);
    for (auto _ : state) {
        if (list->TopItem->Index + 2 * list->VisibleRowCount >= 1000) {
            state.PauseTiming();
            SendMessageA(h, WM_VSCROLL, SB_TOP, 0);
            UpdateWindow(h);
            state.ResumeTiming();
        }
        SendMessageA(h, WM_VSCROLL, SB_PAGEDOWN, 0);
        UpdateWindow(h);
    }
    delete form;
}
BENCHMARK(BM_ListViewPageScroll)->Unit(benchmark::kMillisecond);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN()
