// TXPCheckBox: the XP-look check box.
#include "controls/xp_check_box.h"

#include "controls/scoped_gdi.h"
#include "vcl/canvas.h"
#include "vcl/imagelist.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Side of the square box in pixels, border included. The box is drawn from x = 1, so it covers
// columns 1 to 13 of the control.
constexpr int kBox = 13;

// Each face's colours along the diagonals d = x + y = 2..22 of the box's inside.
// clang-format off
constexpr COLORREF kNormalDiagonal[21] = {
    0xD7DCDC, 0xD7DCDC, 0xD7DCDC, 0xD9DEDE, 0xDBE0E0, 0xDEE2E2, 0xE2E5E5, 0xE5E8E8, 0xE9ECEC, 0xECEFEF, 0xEFF1F1,
    0xF1F3F3, 0xF4F5F5, 0xF6F7F7, 0xF8F9F9, 0xFAFBFB, 0xFCFDFD, 0xFEFEFE, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
// Used like the normal table, but darker throughout: the shade still lightens from the top left to
// the bottom right.
constexpr COLORREF kPressedDiagonal[21] = {
    0xA7B0B0, 0xA7B0B0, 0xA7B0B0, 0xAAB3B3, 0xADB7B7, 0xB1BBBC, 0xB6C1C1, 0xBBC6C7, 0xC0CCCD, 0xC5D1D2, 0xC8D5D7,
    0xCCDADB, 0xCFDDDF, 0xD3E1E3, 0xD6E5E6, 0xD9E8EA, 0xDBEBED, 0xDDEDEF, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1};
// Colours only the two-pixel band between the border and the 7 by 7 centre of the hot box, from
// pale yellow to orange.
constexpr COLORREF kHotRingDiagonal[21] = {
    0xCFF0FF, 0xC6EDFF, 0xBAE9FF, 0xACE4FE, 0x9CDFFE, 0x8CD9FD, 0x84D6FD, 0x7CD3FC, 0x74D0FC, 0x6BCCFB, 0x63C8FB,
    0x5AC5FA, 0x54C2FA, 0x4EC0FA, 0x48BDF9, 0x43BBF9, 0x3EB9F9, 0x3AB7F9, 0x36B6F8, 0x33B4F8, 0x30B3F8};
// clang-format on
constexpr COLORREF kHotCentre = 0xE3E7E7;
// Red and blue are equal here, so the green reads the same in either byte order.
constexpr COLORREF kCheckMark = 0x21A121;

// The colour tables of the normal, hot and pressed boxes, column by column (entry x * 13 + y).
struct BoxTables {
    // The first index is the XPCheckFace value, so these rows must keep the enum's order. The
    // disabled face has no row.
    COLORREF face[3][kBox * kBox];
    BoxTables() {
        for (int x = 0; x < kBox; ++x) {
            for (int y = 0; y < kBox; ++y) {
                bool ring = x == 0 || y == 0 || x == kBox - 1 || y == kBox - 1;
                bool centre = x >= 3 && x <= 9 && y >= 3 && y <= 9;
                // Inside pixels have x and y from 1 to 11, so d runs from 0 at (1, 1) through 10
                // at (6, 6) to 20 at (11, 11), matching the 21 entries.
                int d = x + y - 2;
                COLORREF* entry[3] = {&face[0][x * kBox + y], &face[1][x * kBox + y], &face[2][x * kBox + y]};
                // Border pixels must leave the loop here: for them d can be -2 or 22, outside the
                // diagonal tables.
                if (ring) {
                    for (COLORREF* e : entry) *e = controlpack::kCheckBoxBorderColour;
                    continue;
                }
                *entry[0] = kNormalDiagonal[d];
                *entry[1] = centre ? kHotCentre : kHotRingDiagonal[d];
                *entry[2] = kPressedDiagonal[d];
            }
        }
    }
};

const BoxTables& Tables() {
    // Built on the first call and kept until the program ends, so later paints only look colours
    // up.
    static const BoxTables tables;
    return tables;
}

int BoxTop(int height) {
    // Centres the box vertically, rounding down: a height of 20 gives 7 >> 1 = 3. A control lower
    // than the box gives a negative top, and the box is cut off at both ends.
    return (height - kBox) >> 1;
}

}  // namespace

void DrawXPCheckMark(HDC dc, int height, bool enabled) {
    // dy counts from the top of the box, but xs are columns of the control, where the box starts
    // at 1. The mark thus fills box columns and rows 3 to 9, exactly the centre square.
    struct Row {
        int dy;
        int xs[5];
        int count;
    };
    static constexpr Row kRows[] = {
        {3, {10}, 1},      {4, {9, 10}, 2}, {5, {4, 8, 9, 10}, 4}, {6, {4, 5, 7, 8, 9}, 5}, {7, {4, 5, 6, 7, 8}, 5},
        {8, {5, 6, 7}, 3}, {9, {6}, 1},
    };
    COLORREF colour = enabled ? kCheckMark : controlpack::kDisabledOutlineColour;
    int a = BoxTop(height);
    for (const Row& row : kRows)
        for (int i = 0; i < row.count; ++i) SetPixelV(dc, row.xs[i], a + row.dy, colour);
}

void DrawXPCheckBox(HDC dc, XPCheckFace face, int height, bool checked) {
    int top = BoxTop(height);
    // Handled apart because this face has no colour table to index; the frame takes the same 13 by
    // 13 place as the other boxes.
    if (face == XPCheckFace::Disabled) {
        RECT frame{1, top, 1 + kBox, top + kBox};
        FrameSolid(dc, frame, controlpack::kDisabledOutlineColour);
    } else {
        const COLORREF* table = Tables().face[static_cast<int>(face)];
        for (int x = 0; x < kBox; ++x)
            for (int y = 0; y < kBox; ++y) SetPixelV(dc, 1 + x, top + y, table[x * kBox + y]);
    }
    // The mark must follow the box, whose pixels would otherwise cover it.
    if (checked) DrawXPCheckMark(dc, height, face != XPCheckFace::Disabled);
}

// ---- TXPCheckBox ----

TXPCheckBox::TXPCheckBox(TComponent* owner)
    : TCheckBox(owner), images_(this, [this](TObject* sender) { ImageListChange(sender); }) {}

TXPCheckBox::~TXPCheckBox() = default;

// Lets go of an image list that is being destroyed, so no later paint reaches it.
void TXPCheckBox::Notification(TComponent* component, TOperation operation) {
    TCheckBox::Notification(component, operation);
    if (operation == opRemove && images_.Forget(component)) Invalidate();
}

// A message that BeforeBase takes ends here. For CM_CHANGED the invalidation only queues a paint,
// which comes after the base has handled the change, and it asks for no erasing because DrawFace
// fills the background itself.
void TXPCheckBox::WndProc(TMessage& message) {
    if (states_.BeforeBase(handle_, message, [this](HDC dc) { OnPaint(dc); })) return;
    // The checked state moved: the marker is drawn again.
    if (message.Msg == CM_CHANGED && handle_) InvalidateRect(handle_, nullptr, FALSE);
    TCheckBox::WndProc(message);
    states_.AfterBase(*this, handle_, message, width_, height_);
}

// ---- painting ----

void TXPCheckBox::OnPaint(HDC dc) {
    // The order is the priority: disabled beats pressed, and pressed beats hot. Focus gives the
    // hot look with or without an image list.
    if (!enabled_)
        DrawDisabled(dc);
    else if (states_.mouse.pressed)
        DrawPressed(dc);
    else if (states_.mouse.hover || states_.focused)
        DrawHot(dc);
    else
        DrawNormal(dc);
}

void TXPCheckBox::DrawFace(HDC dc, XPCheckFace face) {
    controlpack::FillParentBackground(handle_, dc, width_, height_);
    // A grayed box draws as unchecked: the faces have no grayed look.
    bool checked = GetChecked();
    if (images_.List()) {
        // Slots hold the unchecked faces first and the checked ones 4 further on: hot is 1, so a
        // checked hot box uses slot 5.
        int slot = static_cast<int>(face) + (checked ? 4 : 0);
        DrawImage(dc, index_[slot]);
    } else {
        DrawXPCheckBox(dc, face, height_, checked);
    }
    // Needed at every paint for more than the text, since DrawCaption also keeps the focus state
    // up to date.
    DrawCaption(dc);
}

void TXPCheckBox::DrawNormal(HDC dc) {
    DrawFace(dc, XPCheckFace::Normal);
}
void TXPCheckBox::DrawHot(HDC dc) {
    DrawFace(dc, XPCheckFace::Hot);
}
void TXPCheckBox::DrawPressed(HDC dc) {
    DrawFace(dc, XPCheckFace::Pressed);
}
void TXPCheckBox::DrawDisabled(HDC dc) {
    DrawFace(dc, XPCheckFace::Disabled);
}

void TXPCheckBox::DrawCheckMarker(HDC dc) {
    DrawXPCheckMark(dc, height_, enabled_);
}

void TXPCheckBox::DrawImage(HDC dc, int index) {
    TCustomImageList* list = images_.List();
    if (!list) return;
    TCanvas canvas;
    canvas.SetHandle(dc);
    list->Draw(&canvas, 0, 0, index, enabled_);
    // Detaches the borrowed DC before the canvas is destroyed; the caller still owns it.
    canvas.SetHandle(nullptr);
}

void TXPCheckBox::DrawCaption(HDC dc) {
    // A control too narrow or without height skips the focus step below as well as the text.
    if (17 >= width_ || 0 >= height_) return;
    AnsiString caption = GetText();
    controlpack::DrawCaptionText(handle_, dc, caption.c_str(), RECT{19, 0, width_, height_}, DT_WORDBREAK, enabled_,
                                 font_->GetColor());
    // With images the control's own Focused() decides; without them the window's button state
    // does, and a pressed box also counts as focused.
    if (images_.List()) {
        states_.SetFocused(*this, Focused() ? 1 : 0);
        return;
    }
    LRESULT state = handle_ ? SendMessageA(handle_, BM_GETSTATE, 0, 0) : 0;
    if (states_.mouse.pressed || (state & BST_FOCUS)) {
        if (!states_.focused) {
            // Set before the event, so that a repaint from the handler finds no change and stays
            // silent.
            states_.focused = 1;
            if (OnEnter) OnEnter(this);
        }
    } else if (states_.focused) {
        states_.focused = 0;
        if (OnExit) OnExit(this);
    }
}

// ---- properties ----

void TXPCheckBox::SetImages(TCustomImageList* list) {
    if (images_.Set(list)) Invalidate();
}

void TXPCheckBox::SetIndex(int slot, int index) {
    // The slot is counted as in DrawFace, the face value plus 4 when checked, and the caller must
    // pass one in that range.
    index_[slot] = index;
    controlpack::Repaint(handle_);
}
