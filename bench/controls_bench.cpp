// Painting the control pack: one XP button face composed off-screen and copied, one check box face, the first
// paint of a dialog of 250 buttons, and a 200-pixel antialiased line on a DC.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/application_main.h"
#include "bench/paint_fixtures.h"
#include "controls/antialiased.h"
#include "controls/xp_button.h"
#include "controls/xp_check_box.h"
#include "vcl/form.h"
#include "win32/win32.h"

namespace {

using bench::MemDc;

TForm* DialogForm() {
    return bench::DialogForm(800, 600);
}

// A 75 x 22 button: the face built in a bitmap, its caption drawn, the result copied to the target DC.
void BM_XPButtonFace(benchmark::State& state) {
    TForm* form = DialogForm();
    auto* button = new TXPButton(form);
    button->SetBounds(10, 10, 75, 22);
    button->Caption = "确定";
    button->Parent = form;
    form->HandleNeeded();
    MemDc target(75, 22);
    for (auto _ : state) button->OnPaint(target.dc);
    delete form;
}
BENCHMARK(BM_XPButtonFace);

void BM_XPCheckBoxFace(benchmark::State& state) {
    TForm* form = DialogForm();
    auto* box = new TXPCheckBox(form);
    box->SetBounds(10, 10, 120, 17);
    box->Caption = "记住密码";
    box->Checked = true;
    box->Parent = form;
    form->HandleNeeded();
    MemDc target(120, 17);
    for (auto _ : state) box->OnPaint(target.dc);
    delete form;
}
BENCHMARK(BM_XPCheckBoxFace);

// The first paint of a dialog holding 250 buttons, from the shown form to every button painted.
void BM_FormOf250ButtonsFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TForm* form = DialogForm();
        std::vector<TXPButton*> buttons;
        for (int i = 0; i < 250; ++i) {
            auto* b = new TXPButton(form);
            b->SetBounds(5 + (i % 10) * 79, 5 + (i / 10) * 23, 75, 22);
            b->Caption = "按钮";
            b->Parent = form;
            buttons.push_back(b);
        }
        form->Show();
        state.ResumeTiming();
        UpdateWindow(form->Handle);
        for (TXPButton* b : buttons) UpdateWindow(b->Handle);
        state.PauseTiming();
        delete form;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FormOf250ButtonsFirstPaint)->Unit(benchmark::kMillisecond);

void BM_AntialiasedLine200OnDc(benchmark::State& state) {
    MemDc target(220, 220);
    RECT all{0, 0, 220, 220};
    FillRect(target.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (auto _ : state) DrawLineAntialiased(target.dc, 5, 10, 205, 97, RGB(200, 30, 30));
}
BENCHMARK(BM_AntialiasedLine200OnDc);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN();
