// Painting the pack's entry controls: one checked radio button face, whose antialiased outline reads pixels
// back, and one image edit with a picture, a masked text and a selection.
#include <benchmark/benchmark.h>

#include "bench/application_main.h"
#include "controls/xp_img_edit.h"
#include "controls/xp_radio_button.h"
#include "vcl/form.h"
#include "vcl/graphic.h"
#include "vcl/imagelist.h"
#include "win32/win32.h"

namespace {

struct MemDc {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    MemDc(int w, int h) : bitmap(CreateCompatibleBitmap(dc, w, h)), old(SelectObject(dc, bitmap)) {}
    ~MemDc() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TForm* DialogForm() {
    auto* form = new TForm(nullptr);
    form->BorderStyle = bsNone;
    form->SetBounds(0, 0, 400, 300);
    form->Font->Name = "宋体";
    form->Font->Height = -12;
    return form;
}

void BM_XPRadioButtonFace(benchmark::State& state) {
    TForm* form = DialogForm();
    auto* radio = new TXPRadioButton(form);
    radio->SetBounds(10, 10, 80, 17);
    radio->Caption = "电信";
    radio->Checked = true;
    radio->Parent = form;
    form->HandleNeeded();
    MemDc target(80, 17);
    for (auto _ : state) radio->OnPaint(target.dc);
    delete form;
}
BENCHMARK(BM_XPRadioButtonFace);

// The login form's field: 167 x 26, bold text at 25 / 6, masked, with two characters selected.
void BM_XPImgEditPaintWithSelection(benchmark::State& state) {
    TForm* form = DialogForm();
    auto* edit = new TXPImgEdit(form);
    edit->SetBounds(10, 10, 167, 26);
    edit->WantReturns = false;
    edit->WordWrap = false;
    edit->BorderStyle = bsNone;
    edit->Parent = form;
    auto* list = new TImageList(form);
    list->Width = 167;
    list->Height = 26;
    TBitmap picture;
    picture.SetSize(167, 26);
    list->Add(&picture, nullptr);
    edit->Images = list;
    edit->ClientRectLeft = 25;
    edit->ClientRectTop = 6;
    edit->Font->Style = fsBold;
    edit->PasswordChar = '*';
    edit->Text = "pass1234";
    edit->SelStart = 2;
    edit->SelLength = 2;
    form->HandleNeeded();
    MemDc target(167, 26);
    for (auto _ : state) edit->OnPaint(target.dc);
    delete form;
}
BENCHMARK(BM_XPImgEditPaintWithSelection);

}  // namespace

VX_BENCHMARK_APPLICATION_MAIN();
