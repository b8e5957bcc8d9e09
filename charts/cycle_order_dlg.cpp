// The period cycle dialog.
#include "charts/cycle_order_dlg.h"

#include <cstdint>

#include "core/cycle_order.h"
#include "vcl/dialog_setup.h"
#include "vcl/formbuilder.h"
#include "win32/winuser.h"

const char kCycleOrderTooFewText[] = "请至少勾选 2 种周期，以实现周期的循环。  ";

namespace {
// Indexed by period id, so the order of the texts must follow the ids: 3 is 任意分, while the late
// ids 13 and 14 are 120分钟 and 240分钟.
const char* const kCaptions[kChartPeriodCount] = {"闪电图", "1分钟",  "3分钟",  "任意分",  "5分钟",
                                                  "15分钟", "30分钟", "60分钟", "日线",    "周线",
                                                  "月线",   "季线",   "任意天", "120分钟", "240分钟"};

// A line's object is its period id, kept in the pointer itself.
TObject* PeriodObject(int period) {
    // PeriodOf reverses this cast. The pointers address no real object, so nothing may dereference
    // or delete them.
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(period));
}
}  // namespace

const char* CyclePeriodCaption(int period) {
    return period >= 0 && period < kChartPeriodCount ? kCaptions[period] : nullptr;
}

TCycleOrder::TCycleOrder(TComponent* owner) : TForm(owner) {
    SetUpDialog(this, {"CycleOrder", "周期循环次序", 316, 332, "宋体"});
    // clang-format off
    BuildComponents(this, {
        {Label1, "Label1", 10, 8, 296, 30,
         "按下 F8 键后，周期将按以下次序（由上至下）循环。其中未勾选的周期将被跳过。"},
        {XPCheckListBox1, "XPCheckListBox1", 10, 44, 200, 278},
        {Button1, "Button1", 222, 44, 84, 25, "上移"},
        {Button2, "Button2", 222, 76, 84, 25, "下移"},
        {Button3, "Button3", 222, 265, 84, 25, "确定"},
        {Button4, "Button4", 222, 297, 84, 25, "取消"},
    });
    // clang-format on
    Label1->WordWrap = true;
    XPCheckListBox1->MultiSelect = true;
    SetAnswerButtons(Button3, Button4);
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    for (int i = 0; i < kChartPeriodCount; ++i) {
        const int id = CycleOrderIds[i];
        const char* caption = CyclePeriodCaption(id);
        // An id without a caption gets no line. Line numbers can then fall behind i, so the check
        // below goes to the line AddObject returned.
        if (!caption) continue;
        const int line = XPCheckListBox1->Items->AddObject(caption, PeriodObject(id));
        XPCheckListBox1->Checked[line] = CycleOrderShown[i];
    }
    DoCreate();
}

int TCycleOrder::PeriodOf(int line) const {
    TObject* object = XPCheckListBox1->Items->Objects[line];
    return static_cast<int>(reinterpret_cast<intptr_t>(object));
}

// Text, object, check and selection must all travel together, because PeriodOf reads the object
// and Button3Click the check. Both lines are read in full before either is written.
void TCycleOrder::SwapLines(int a, int b) {
    TXPCheckListBox* list = XPCheckListBox1;
    const AnsiString textA = list->Items->Strings[a], textB = list->Items->Strings[b];
    TObject* objectA = list->Items->Objects[a];
    TObject* objectB = list->Items->Objects[b];
    const bool checkedA = list->Checked[a], checkedB = list->Checked[b];
    const bool selectedA = list->Selected[a], selectedB = list->Selected[b];
    list->Items->Strings[a] = textB;
    list->Items->Strings[b] = textA;
    list->Items->Objects[a] = objectB;
    list->Items->Objects[b] = objectA;
    list->Checked[a] = checkedB;
    list->Checked[b] = checkedA;
    list->Selected[a] = selectedB;
    list->Selected[b] = selectedA;
}

void TCycleOrder::Button1Click(TObject*) {
    const int count = XPCheckListBox1->Items->Count;
    for (int i = 1; i < count; ++i)
        if (XPCheckListBox1->Selected[i] && !XPCheckListBox1->Selected[i - 1]) SwapLines(i, i - 1);
    XPCheckListBox1->Invalidate();
}

void TCycleOrder::Button2Click(TObject*) {
    const int count = XPCheckListBox1->Items->Count;
    // The mirror of Button1Click: the walk starts at the last line but one and goes upwards, so
    // that a selected block moves down one line without its lines changing places among
    // themselves.
    for (int i = count - 2; i >= 0; --i)
        if (XPCheckListBox1->Selected[i] && !XPCheckListBox1->Selected[i + 1]) SwapLines(i, i + 1);
    XPCheckListBox1->Invalidate();
}

void TCycleOrder::Button3Click(TObject*) {
    const int count = XPCheckListBox1->Items->Count;
    int checked = 0;
    // The second bound keeps the writes inside the cycle tables whatever the list holds.
    for (int i = 0; i < count && i < kChartPeriodCount; ++i) {
        CycleOrderIds[i] = static_cast<uint8_t>(PeriodOf(i));
        CycleOrderShown[i] = XPCheckListBox1->Checked[i];
        if (CycleOrderShown[i]) ++checked;
    }
    if (checked < 2) {
        MessageBoxA(GetHandle(), kCycleOrderTooFewText, "错误", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        // Clearing the modal result keeps the dialog open for another choice, and the return skips
        // the save.
        ModalResult = mrNone;
        return;
    }
    SaveCycleOrder();
}
