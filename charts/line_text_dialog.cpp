// The text dialog of the text tool: the object's text appearance is reset before it shows.
#include "charts/line_text_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "charts/line_object.h"
#include "charts/line_pixels.h"
#include "controls/scoped_gdi.h"
#include "core/color_scheme.h"
#include "core/util_globals.h"
#include "vcl/formbuilder.h"
#include "vcl/gditools.h"
#include "win32/wingdi.h"

// Asks for the text and font of a text object and measures the result. RunTextLineDialog hands the
// dialog pointers to the object's own fields, so the constructor's reset and the font choice act
// on the object at once, while text and size are written on OK. MeasureLineText selects a matching
// font into a memory device context to get the pixel size. The fields must therefore outlive the
// dialog.
SIZE MeasureLineText(const char* text, int32_t height, uint32_t style, const char* face) {
    SIZE size{};
    HDC dc = CreateCompatibleDC(nullptr);
    {
        // The inner block ends the font's lifetime before DeleteDC, so its cleanup runs while the
        // device context still exists.
        const ScopedFont font(
            dc, CreateFontA(height, 0, 0, 0, (style & 1) ? 700 : 400, (style & 2) ? 1 : 0, (style & 4) ? 1 : 0,
                            (style & 8) ? 1 : 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, face));
        GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    }
    DeleteDC(dc);
    // Italic glyphs lean beyond the measured width, so half the height is added: 15 gives 7 more
    // pixels. The height may be negative, hence the absolute value.
    if (style & 2) size.cx += std::abs(height) / 2;
    return size;
}

// The appearance is reset through the pointers straight away, so cancelling does not bring back
// the earlier values. face must have room for 32 bytes and text for 256.
TTextLineDlg::TTextLineDlg(TComponent* owner, char* text, char* face, COLORREF* color, uint32_t* style, int32_t* height,
                           SIZE* size)
    : TForm(owner), text_(text), face_(face), color_(color), style_(style), height_(height), size_(size) {
    Name = "TextLineDlg";
    Caption = "请输入文字";
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    ClientWidth = 300;
    ClientHeight = 84;
    Font->Name = "宋体";
    Font->Height = -12;
    // clang-format off
    BuildComponents(this, {
        {Edit1, "Edit1", 10, 12, 280, 21},
        {Button3, "Button3", 10, 48, 75, 25, "字体(&F)"},
        {Button1, "Button1", 134, 48, 75, 25, "确定"},
        {Button2, "Button2", 215, 48, 75, 25, "取消"},
        {FontDialog1, "FontDialog1"},
    });
    // clang-format on
    Button1->Default = true;
    Button1->ModalResult = mrOk;
    Button2->Cancel = true;
    Button2->ModalResult = mrCancel;
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    *height_ = 15;
    *style_ = 0;
    *color_ = IsDarkBackground(static_cast<COLORREF>(ColorScheme.colors[kColorBackground])) ? 0xFFFFFF : 0x000000;
    std::memset(face_, 0, 32);
    std::strcpy(face_, "Tahoma");
    Edit1->Text = "";
    DoCreate();
}

void TTextLineDlg::Button3Click(TObject*) {
    TFont* font = FontDialog1->Font;
    font->Color = static_cast<TColor>(*color_);
    // Cancelling the font dialog leaves height, style, colour and face as they were.
    if (!FontDialog1->Execute()) return;
    *height_ = font->Height;
    // The style bits of the font and of the object are the same: bold, italic, underline, strikeout.
    *style_ = static_cast<uint32_t>(font->Style) & 15;
    *color_ = static_cast<COLORREF>(font->Color) & 0xFFFFFF;
    std::memset(face_, 0, 32);
    const AnsiString name = font->Name;
    // At most 31 bytes go into the zeroed 32, so the name stays terminated even when cut.
    std::strncpy(face_, name.c_str(), 31);
}

void TTextLineDlg::Button1Click(TObject*) {
    const AnsiString typed = Edit1->Text;
    std::memset(text_, 0, 256);
    std::strncpy(text_, typed.c_str(), 255);
    // Empty text counts as a cancel: RunTextLineDialog then returns false and the size is not
    // measured.
    if (text_[0] == 0) {
        ModalResult = mrCancel;
        return;
    }
    *size_ = MeasureLineText(text_, *height_, *style_, face_);
}

bool RunTextLineDialog(TLine* line) {
    // The earlier values are restored afterwards instead of being cleared, so a dialog opened
    // while another is active does not lift that one's block.
    const uint8_t hotKeys = HotKeysBlocked, modal = ModalDialogActive;
    HotKeysBlocked = 1;
    ModalDialogActive = 1;
    TTextLineDlg dialog(nullptr, line->text, line->fontFace, &line->color, &line->fontStyle, &line->fontHeight,
                        &line->textSize);
    const bool ok = dialog.ShowModal() == mrOk;
    HotKeysBlocked = hotKeys;
    ModalDialogActive = modal;
    return ok;
}
