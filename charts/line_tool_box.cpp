// The drawing-tool palette: arming tools, delete-all, the Luoli toggle and the snap setting.
#include "charts/line_tool_box.h"

#include "charts/line_object.h"
#include "charts/line_tool_glyphs.h"
#include "charts/line_tool_host.h"
#include "core/config_manager.h"
#include "vcl/formbuilder.h"
#include "win32/winuser.h"

namespace {
// kind is also the index into fields and buttons_, so it has to stay within 1..29 and be used
// once; the constructor doesn't check it.
struct ButtonPlace {
    int kind;
    const char* hint;
    int left, top;
};
// A grid with a 26-pixel pitch for 25-pixel buttons, in creation order. Every kind from 1 to 29
// occurs once, which is why none of the B fields stays unset.
constexpr ButtonPlace kButtons[] = {
    {1, "两点直线", 0, 0},         {2, "两点线段", 26, 0},      {3, "平行线", 52, 0},        {24, "水平线", 0, 26},
    {25, "垂直线", 26, 26},        {8, "矩形", 52, 26},         {26, "上45度", 0, 52},       {27, "下45度", 26, 52},
    {4, "正弦线", 52, 52},         {7, "圆弧", 0, 78},          {12, "速阻线", 26, 78},      {9, "甘氏线", 52, 78},
    {5, "黄金分割线", 0, 104},     {6, "百分比线", 26, 104},    {29, "复杂百分比", 52, 104}, {11, "周期线", 0, 130},
    {10, "费波拉契周期", 26, 130}, {13, "线形回归带", 52, 130}, {14, "回归通道", 0, 156},    {15, "文字", 26, 156},
    {28, "螺历", 52, 156},         {16, "上箭头", 0, 182},      {22, "右上箭头", 26, 182},   {23, "左上箭头", 52, 182},
    {17, "下箭头", 0, 208},        {20, "右下箭头", 26, 208},   {21, "左下箭头", 52, 208},   {18, "删除画线", 0, 234},
    {19, "全部删除", 26, 234},
};
}  // namespace

const char* LineToolHint(int kind) {
    for (const ButtonPlace& place : kButtons)
        if (place.kind == kind) return place.hint;
    return "";
}

TLineToolBox::TLineToolBox(TComponent* owner) : TForm(owner) {
    Name = "LineToolBox";
    Caption = "画线";
    BorderStyle = bsToolWindow;
    ClientWidth = 77;
    ClientHeight = 280;
    Font->Name = "Tahoma";
    Font->Height = -11;
    ShowHint = true;
    // Maps a kind to its member; slot 0 is null because the kinds start at 1.
    TSpeedButton** fields[30] = {nullptr, &B1,  &B2,  &B3,  &B4,  &B5,  &B6,  &B7,  &B8,  &B9,
                                 &B10,    &B11, &B12, &B13, &B14, &B15, &B16, &B17, &B18, &B19,
                                 &B20,    &B21, &B22, &B23, &B24, &B25, &B26, &B27, &B28, &B29};
    for (const ButtonPlace& place : kButtons) {
        TSpeedButton* b = new TSpeedButton(this);
        *fields[place.kind] = b;
        b->Name = AnsiString("B") + AnsiString(place.kind);
        b->Parent = this;
        // The wide button covers two columns and the gap between them, 25 + 1 + 25 = 51, so from
        // left 26 it ends at the client width of 77.
        b->SetBounds(place.left, place.top, place.kind == LTK_DELETEALL ? 51 : 25, 25);
        b->Flat = true;
        b->Hint = place.hint;
        b->ShowHint = true;
        b->Tag = place.kind;
        if (place.kind == LTK_LUOLI) {
            // A group of its own, so the panel toggle and the armed tool don't raise each other.
            b->GroupIndex = 1;
            b->AllowAllUp = true;
            b->OnClick = [this](TObject* s) { B28Click(s); };
        } else {
            // Without a group the delete-all button can't stay down, so BClick finds Down false
            // and disarms the current tool before it asks.
            if (place.kind != LTK_DELETEALL) {
                b->GroupIndex = 7;
                b->AllowAllUp = true;
            }
            b->OnClick = [this](TObject* s) { BClick(s); };
        }
        buttons_[place.kind] = b;
    }
    // Has to follow the loop: the glyph loader finds the buttons through ButtonOf, which reads
    // buttons_.
    LoadLineToolGlyphs(*this, LineToolStripPath(), LineToolMaskColour());
    // clang-format off
    BuildComponents(this, {
        {XPCheckBox1, "XPCheckBox1", 5, 263, 70, 14, "自动吸附"},
    });
    // clang-format on
    XPCheckBox1->Checked = ConfigureMgr::Instance()->GetInt(CFG_DEFUI, "UI", "LineSnap", 1) != 0;
    // Assigned after Checked, so restoring the saved state doesn't run the handler that writes it.
    XPCheckBox1->OnClick = [this](TObject* s) { XPCheckBox1Click(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DoCreate();
}

// The -1 of no armed tool falls outside the range and gives null, which ReleaseToolButton relies
// on.
TSpeedButton* TLineToolBox::ButtonOf(int kind) const {
    return kind >= 1 && kind <= 29 ? buttons_[kind] : nullptr;
}

bool TLineToolBox::SnapChecked() const {
    return XPCheckBox1->Checked;
}

void TLineToolBox::BClick(TObject* sender) {
    TSpeedButton* button = dynamic_cast<TSpeedButton*>(sender);
    if (!button) return;
    // Down already holds the state after the click: pressing the button with Tag 3 arms 3,
    // clicking it again raises it and stores -1.
    SetArmedLineTool(button->Down ? static_cast<int32_t>(button->Tag) : -1);
    LineToolHost* host = GetLineToolHost();
    // Null unless a candlestick chart is the active view; the delete-all button then asks nothing.
    LineChart* chart = host ? host->GetActiveLineChart() : nullptr;
    if (chart && button == B19) {
        if (MessageBoxA(nullptr, "删除所有的自画线吗？  ", "确认", MB_TOPMOST | MB_ICONQUESTION | MB_YESNO) == IDYES)
            chart->DeleteAllLines();
    }
}

void TLineToolBox::B28Click(TObject*) {
    LineToolHost* host = GetLineToolHost();
    LineChart* chart = host ? host->GetActiveLineChart() : nullptr;
    if (chart) chart->SetLuoliPanel(B28->Down);
}

// LineSnapEnabled reads the check box itself; the stored value sets the box when it is next
// constructed.
void TLineToolBox::XPCheckBox1Click(TObject*) {
    ConfigureMgr::Instance()->WriteInt(CFG_DEFUI, "UI", "LineSnap", XPCheckBox1->Checked ? 1 : 0);
}

void TLineToolBox::ReleaseToolButton() {
    TSpeedButton* b = ButtonOf(GetArmedLineTool());
    if (b) b->Down = false;
}

void TLineToolBox::FormClose(TObject*, TCloseAction& action) {
    // Hiding instead of freeing keeps the box and its buttons for the next showing.
    action = caHide;
    // Comes before the host is told, since the button is looked up by the armed kind, which the
    // host may reset there.
    ReleaseToolButton();
    if (LineToolHost* host = GetLineToolHost()) host->LineToolBoxClosed();
}

void TLineToolBox::WndProc(TMessage& message) {
    // A nonzero WParam means the box is being activated; the activation goes back to the frame and
    // the base class doesn't see the message.
    if (message.Msg == WM_ACTIVATE && message.WParam != 0) {
        LineToolHost* host = GetLineToolHost();
        if (host && host->GetFrameWindow()) SetActiveWindow(host->GetFrameWindow());
        message.Result = 0;
        return;
    }
    if (message.Msg == WM_MOUSEACTIVATE) {
        // The click still reaches the button; just the activation that would come with it is
        // refused.
        message.Result = MA_NOACTIVATE;
        return;
    }
    TForm::WndProc(message);
}

TLineToolBox* OpenLineToolBox(TComponent* frame, HWND frameWindow, int frameWidth) {
    if (!frame || !frameWindow) return nullptr;
    TLineToolBox* box = new TLineToolBox(frame);
    HWND h = box->Handle;
    const LONG_PTR style = GetWindowLongPtrA(h, GWL_STYLE);
    // SetParent doesn't change these styles itself, so the popup has to become a child window
    // first.
    SetWindowLongPtrA(h, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
    SetParent(h, frameWindow);
    RECT r{};
    GetWindowRect(h, &r);
    // The position is now relative to the frame's client area: with a frame width of 1000 the box
    // spans 796 to 879. Only the height comes from the screen rectangle.
    MoveWindow(h, frameWidth - 204, 52, 83, r.bottom - r.top, TRUE);
    return box;
}
