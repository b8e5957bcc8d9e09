// TXPRadioButton: the XP-look radio button.
#include "controls/xp_radio_button.h"

#include "controls/drawn_face.h"

#include <cmath>

#include "controls/antialiased.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

namespace {

// Draws the radio button in layers: the parent's background, an antialiased outline, the face's
// fill from colour tables, the dot when checked, then the caption. The fills are built once, on
// first use, from the diagonals, edge pairs and hot rows below. WndProc offers each message to
// DrawnBeforeBase, then the base, then DrawnMouseAfterBase, and mouse_ carries the hover and press
// state from there to the face choice in OnPaint.
constexpr int kDisc = 13;
constexpr COLORREF kOutline = 0x80511C;

// clang-format off
constexpr COLORREF kNormalDiagonal[13] = {0xDBE0E0, 0xDEE2E2, 0xE2E5E5, 0xE5E8E8, 0xE9ECEC, 0xECEFEF, 0xEFF1F1,
                                          0xF1F3F3, 0xF4F5F5, 0xF6F7F7, 0xF8F9F9, 0xFAFBFB, 0xFCFDFD};
// Entry d colours the pixels where column plus row is d + 6, so the shade changes from darker at
// the upper left to lighter at the lower right.
constexpr COLORREF kPressedDiagonal[13] = {0xADB7B7, 0xB1BBBC, 0xB6C1C1, 0xBBC6C7, 0xC0CCCD, 0xC5D1D2, 0xC8D5D7,
                                           0xCCDADB, 0xCFDDDF, 0xD3E1E3, 0xD6E5E6, 0xD9E8EA, 0xDBEBED};
// The antialiased rim: (i, j) and (j, i) share a colour.
struct EdgePair { int i, j; COLORREF normal, pressed; };
// No pair has i equal to j, so the ten entries set twenty pixels. The hot face needs none, as its
// rows already include the rim colours.
constexpr EdgePair kEdges[10] = {
    {5, 1, 0xC1B7A7, 0xA0998A}, {6, 1, 0xDADCDA, 0xAFB7B6}, {7, 1, 0xC6BAAB, 0xA6A091}, {3, 2, 0xBFB5A6, 0x9E9787},
    {9, 2, 0xCDC1B2, 0xB1AC9D}, {10, 3, 0xD0C4B5, 0xB6B2A4}, {11, 5, 0xD5C8B9, 0xBDBAAB}, {11, 6, 0xF5F4F2, 0xD6E2E2},
    {11, 7, 0xD8CBBC, 0xC1BEB0}, {10, 9, 0xD9CCBC, 0xC2C0B2}};
// The hot face row by row over each row's span.
constexpr COLORREF kHotRows[11][11] = {
    {0x94B6BC, 0x8CD4F4, 0x83AFBC},
    {0x9FB9BC, 0x9CDFFE, 0x8CD9FD, 0x84D6FD, 0x7CD3FC, 0x74D0FC, 0x71A8BA},
    {0x9FB9BC, 0x9CDFFE, 0x98DCFB, 0xB3E3F7, 0xD7EDF2, 0xACE0F6, 0x7BD1FA, 0x63C8FB, 0x65A3BA},
    {0x9CDFFE, 0x98DCFB, 0xDAEEF2, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0xD8EDF2, 0x6DCBF9, 0x54C2FA},
    {0x94B6BC, 0x8CD9FD, 0xB3E3F7, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0x9CD9F5, 0x4EC0FA, 0x589EB9},
    {0x8CD4F4, 0x84D6FD, 0xD7EDF2, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0xD4EBF2, 0x48BDF9, 0x45B7F0},
    {0x83AFBC, 0x7CD3FC, 0xACE0F6, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0x97D7F5, 0x43BBF9, 0x519BB9},
    {0x74D0FC, 0x7BD1FA, 0xD8EDF2, 0xDFEFF1, 0xDFEFF1, 0xDFEFF1, 0xD7ECF1, 0x59C2F8, 0x3EB9F9},
    {0x71A8BA, 0x63C8FB, 0x6DCBF9, 0x9CD9F5, 0xD4EBF2, 0x97D7F5, 0x59C2F8, 0x3EB9F9, 0x4E99B9},
    {0x65A3BA, 0x54C2FA, 0x4EC0FA, 0x48BDF9, 0x43BBF9, 0x3EB9F9, 0x4E99B9},
    {0x589EB9, 0x45B7F0, 0x519BB9},
};
// The first index is 0 for the enabled dot and 1 for the disabled one, then row and column. A zero
// means the pixel is left alone, so true black cannot be stored here.
constexpr COLORREF kDot[2][5][5] = {
    {{0, 0xA6DCA9, 0x4ABF4D, 0x9ED2A0, 0},
     {0xA6DCA9, 0x51D555, 0x3FC342, 0x27A82A, 0x98CC9A},
     {0x4ABF4D, 0x3FC343, 0x35B938, 0x20A222, 0x249624},
     {0x9ED2A0, 0x26A829, 0x21A121, 0x109213, 0x97C998},
     {0, 0x98CC9A, 0x239626, 0x97C898, 0}},
    {{0, 0xC1CED0, 0xB7C1C2, 0xC1CED0, 0},
     {0xC1CED0, 0xB5BFC0, 0xB5BFC0, 0xB5BFC0, 0xC1CED0},
     {0xB7C1C2, 0xB5BFC0, 0xB5BFC0, 0xB5BFC0, 0xB7C1C2},
     {0xC1CED0, 0xB5BFC0, 0xB5BFC0, 0xB5BFC0, 0xC1CED0},
     {0, 0xC1CED0, 0xB7C1C2, 0xC1CED0, 0}}};
// clang-format on

// The first column of row j of the disc's 89-pixel shape, and how many columns it spans.
void RowSpan(int j, int& from, int& count) {
    // Row 2 starts at column 3 and spans 7, so it covers columns 3 to 9, and kHotRows[1] holds
    // exactly those 7 colours. The spans and that table must be changed together.
    static constexpr int kFrom[13] = {0, 5, 3, 2, 2, 1, 1, 1, 2, 2, 3, 5, 0};
    static constexpr int kCount[13] = {0, 3, 7, 9, 9, 11, 11, 11, 9, 9, 7, 3, 0};
    from = kFrom[j];
    count = kCount[j];
}

// The normal, hot and pressed fills, column by column (entry i * 13 + j), 0 where nothing is drawn.
struct DiscTables {
    // The first index follows the order of XPRadioFace: Normal, Hot, Pressed. Disabled would be
    // index 3, past the end, and has no table.
    COLORREF face[3][kDisc * kDisc] = {};
    DiscTables() {
        for (int j = 0; j < kDisc; ++j) {
            int from, count;
            RowSpan(j, from, count);
            for (int k = 0; k < count; ++k) {
                int i = from + k;
                // Diagonals 5 and 19 hold only rim pixels, set from the edge pairs below.
                int d = i + j - 6;
                if (d >= 0 && d < 13) {
                    face[0][i * kDisc + j] = kNormalDiagonal[d];
                    face[2][i * kDisc + j] = kPressedDiagonal[d];
                }
                // Rows 0 and 12 span no columns, so j - 1 stays within 0 to 10.
                face[1][i * kDisc + j] = kHotRows[j - 1][k];
            }
        }
        // Must follow the diagonal fill, because most rim pixels lie on a valid diagonal too: (5,
        // 1) gives d = 0 and would otherwise end up with the plain diagonal colour.
        for (const EdgePair& e : kEdges) {
            face[0][e.i * kDisc + e.j] = face[0][e.j * kDisc + e.i] = e.normal;
            face[2][e.i * kDisc + e.j] = face[2][e.j * kDisc + e.i] = e.pressed;
        }
    }
};

const DiscTables& Tables() {
    // Built on the first call; later calls return the same tables.
    static const DiscTables tables;
    return tables;
}

int DiscTop(int height) {
    // A height of 20 gives 3, so the disc takes rows 3 to 15.
    return (height - kDisc) >> 1;
}

}  // namespace

void DrawRadioCircle(HDC dc, int cx, int cy, int r, COLORREF colour) {
    // With r = 6, e is trunc(5.0) = 5 and g is trunc(3.098) = 3, so a quarter of the outline runs
    // through the offsets (6, 0), (5, -3), (3, -5) and (0, -6); the other quarters mirror it.
    int e = static_cast<int>(std::trunc(0.75 * r + 0.5));
    int g = static_cast<int>(std::trunc(0.433 * r + 0.5));
    const POINT p[12] = {{cx + r, cy},     {cx + e, cy - g}, {cx + g, cy - e}, {cx, cy - r},
                         {cx - g, cy - e}, {cx - e, cy - g}, {cx - r, cy},     {cx - e, cy + g},
                         {cx - g, cy + e}, {cx, cy + r},     {cx + g, cy + e}, {cx + e, cy + g}};
    for (int k = 0; k < 12; ++k) {
        const POINT& a = p[k];
        // The remainder closes the shape: the last point, 11, is joined to point 0.
        const POINT& b = p[(k + 1) % 12];
        DrawLineAntialiased(dc, a.x, a.y, b.x, b.y, colour);
    }
}

void DrawXPRadioDisc(HDC dc, XPRadioFace face, int height) {
    int top = DiscTop(height);
    bool disabled = face == XPRadioFace::Disabled;
    // Centre 7 and radius 6 span columns 1 to 13, the same square the fill below covers with its
    // offset of 1.
    DrawRadioCircle(dc, 7, top + 6, 6, disabled ? controlpack::kDisabledOutlineColour : kOutline);
    // Besides leaving the disc empty, this return keeps the Disabled value from indexing past the
    // three tables.
    if (disabled) return;
    // The fill goes over the outline and replaces the rim pixels it has colours for; zero entries
    // let the outline show.
    const COLORREF* table = Tables().face[static_cast<int>(face)];
    for (int i = 0; i < kDisc; ++i)
        for (int j = 0; j < kDisc; ++j)
            if (COLORREF c = table[i * kDisc + j]) SetPixelV(dc, 1 + i, top + j, c);
}

void DrawXPRadioDot(HDC dc, int height, bool enabled) {
    // Equals the disc's top plus 4 at any height, which centres 5 rows in 13. At height 20 the
    // disc starts at 3 and the dot at 7.
    int top = (height - 5) >> 1;
    const auto& dot = kDot[enabled ? 0 : 1];
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            if (dot[j][i]) SetPixelV(dc, 5 + i, top + j, dot[j][i]);
}

// ---- TXPRadioButton ----

void TXPRadioButton::WndProc(TMessage& message) {
    if (controlpack::DrawnBeforeBase(handle_, message, mouse_, true, [this](HDC dc) { OnPaint(dc); })) return;
    TRadioButton::WndProc(message);
    controlpack::DrawnMouseAfterBase(handle_, message, mouse_, width_, height_);
}

void TXPRadioButton::OnPaint(HDC dc) {
    // Checked has no face of its own: the dot goes on whichever face the pointer asks for.
    if (!enabled_)
        DrawDisabled(dc);
    else if (mouse_.pressed)
        DrawPressed(dc);
    else if (mouse_.hover)
        DrawHot(dc);
    else
        DrawNormal(dc);
}

void TXPRadioButton::DrawFace(HDC dc, XPRadioFace face) {
    controlpack::FillParentBackground(handle_, dc, width_, height_);
    DrawXPRadioDisc(dc, face, height_);
    // The dot has to follow the disc, whose fill would cover it.
    if (GetChecked()) DrawCheckMarker(dc);
    DrawCaption(dc);
}

void TXPRadioButton::DrawNormal(HDC dc) {
    DrawFace(dc, XPRadioFace::Normal);
}
void TXPRadioButton::DrawHot(HDC dc) {
    DrawFace(dc, XPRadioFace::Hot);
}
void TXPRadioButton::DrawPressed(HDC dc) {
    DrawFace(dc, XPRadioFace::Pressed);
}
void TXPRadioButton::DrawDisabled(HDC dc) {
    DrawFace(dc, XPRadioFace::Disabled);
}

void TXPRadioButton::DrawCheckMarker(HDC dc) {
    DrawXPRadioDot(dc, height_, enabled_);
}

void TXPRadioButton::DrawCaption(HDC dc) {
    // The focus rectangle starts at column 17, so a narrower control has no room for a caption or
    // a focus mark.
    if (17 >= width_ || 0 >= height_) return;
    AnsiString caption = GetText();
    HFONT font = handle_ ? reinterpret_cast<HFONT>(SendMessageA(handle_, WM_GETFONT, 0, 0)) : nullptr;
    // Selected before the text is measured, since the focus rectangle is sized from that
    // measurement.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour =
        SetTextColor(dc, enabled_ ? ColorToRGB(font_->GetColor()) : controlpack::kDisabledCaptionColour);
    SIZE size{};
    GetTextExtentPoint32A(dc, caption.c_str(), caption.Length(), &size);
    RECT text{19, 0, width_, height_};
    if (caption.Length()) DrawTextA(dc, caption.c_str(), caption.Length(), &text, DT_SINGLELINE | DT_VCENTER);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont) SelectObject(dc, oldFont);
    LRESULT state = handle_ ? SendMessageA(handle_, BM_GETSTATE, 0, 0) : 0;
    if (mouse_.pressed || (state & BST_FOCUS)) {
        // For a height of 20 and text of 40 by 13 this is columns 17 to 59 and rows 3 to 16,
        // starting two pixels left of the text. The lines below cut it to the control.
        RECT focus{17, (height_ - size.cy) >> 1, 17 + size.cx + 2, (height_ + size.cy) >> 1};
        if (focus.top < 0) focus.top = 0;
        if (focus.bottom > height_) focus.bottom = height_;
        if (focus.right > width_) focus.right = width_;
        // DrawFocusRect inverts pixels, so drawing it twice in one place removes it. It relies on
        // the background being painted afresh before each caption.
        DrawFocusRect(dc, &focus);
    }
}
