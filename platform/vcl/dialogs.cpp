// The standard dialogs.
#include "vcl/dialogs.h"

#include <QPrintDialog>
#include <QPrinter>

#include <cstring>
#include <vector>

#include "vcl/printers.h"
#include "win32/commdlg.h"
#include "win32/layer.h"
#include "win32/vxgui.h"
#include "win32/winuser.h"

namespace {

// The file, colour and font dialogs copy their fields into a Win32 structure, run with the active
// window as owner, and write the answer back only after OK, so a cancel leaves the fields as they
// were. Both file dialogs share Run, which gets its flags from this function. The print dialog
// works differently: it offers the request to a responder first, falls back to Qt's dialog, and
// passes the result to the global Printer() instead of keeping it.
DWORD OfnFlags(unsigned options) {
    DWORD f = 0;
    if (options & ofReadOnly) f |= OFN_READONLY;
    if (options & ofOverwritePrompt) f |= OFN_OVERWRITEPROMPT;
    if (options & ofHideReadOnly) f |= OFN_HIDEREADONLY;
    if (options & ofNoChangeDir) f |= OFN_NOCHANGEDIR;
    if (options & ofPathMustExist) f |= OFN_PATHMUSTEXIST;
    if (options & ofFileMustExist) f |= OFN_FILEMUSTEXIST;
    if (options & ofNoReadOnlyReturn) f |= OFN_NOREADONLYRETURN;
    return f;
}

}  // namespace

bool TOpenDialog::Run(bool save) {
    // "a|b|c|d" becomes the pairs "a\0b\0c\0d\0\0".
    std::string filter = filter_.Str();
    for (char& c : filter)
        if (c == '|') c = '\0';
    // The list has to end in two nulls: "a|b" is "a\0b" by now, and the pair closes both the last
    // entry and the list.
    filter.append(2, '\0');
    std::vector<char> file(1024, '\0');
    // At most 1023 bytes are copied, so the zero-filled buffer keeps its terminator.
    std::string name = fileName_.Str().substr(0, file.size() - 1);
    std::copy(name.begin(), name.end(), file.begin());
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter_.IsEmpty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(filterIndex_);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initialDir_.IsEmpty() ? nullptr : initialDir_.c_str();
    ofn.lpstrTitle = title_.IsEmpty() ? nullptr : title_.c_str();
    ofn.lpstrDefExt = defaultExt_.IsEmpty() ? nullptr : defaultExt_.c_str();
    ofn.Flags = OfnFlags(options_);
    BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (ok) fileName_ = AnsiString(file.data());
    return ok != FALSE;
}

bool TOpenDialog::Execute() {
    return Run(false);
}

bool TSaveDialog::Execute() {
    return Run(true);
}

bool TColorDialog::Execute() {
    COLORREF custom[16] = {};
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = GetActiveWindow();
    // The dialog takes plain RGB, so a system colour is resolved first; after OK color_ holds
    // plain RGB.
    cc.rgbResult = ColorToRGB(color_);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    if (!ChooseColorA(&cc)) return false;
    color_ = static_cast<TColor>(cc.rgbResult);
    return true;
}

TFontDialog::TFontDialog(TComponent* owner) : TComponent(owner), font_(new TFont) {}

TFontDialog::~TFontDialog() {
    delete font_;
}

bool TFontDialog::Execute() {
    LOGFONTA lf{};
    lf.lfHeight = font_->GetHeight();
    lf.lfWeight = (font_->GetStyle() & fsBold) ? FW_BOLD : FW_NORMAL;
    AnsiString face = font_->GetName();
    // Copies at most 31 bytes into the 32-byte field; the last byte stays zero from lf{} and ends
    // the name.
    strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    CHOOSEFONTA cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = GetActiveWindow();
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    cf.rgbColors = ColorToRGB(font_->GetColor());
    if (!ChooseFontA(&cf)) return false;
    font_->SetName(lf.lfFaceName);
    font_->SetHeight(lf.lfHeight);
    TFontStyles style = font_->GetStyle();
    // The weight comes back as a number: 700 or more sets fsBold, 600 clears it, and the other
    // style bits carry over.
    font_->SetStyle(static_cast<TFontStyles>(lf.lfWeight >= FW_BOLD ? (style | fsBold) : (style & ~fsBold)));
    font_->SetColor(static_cast<TColor>(cf.rgbColors));
    return true;
}

bool TPrintDialog::Execute() {
    VxCommonDialogRequest request{VxCommonDialogKind::Print, {}, {}, {}, 0, 0};
    VxCommonDialogAnswer answer;
    bool asked = false;
    // asked tells whether a responder took the request; if so its answer is final and no Qt dialog
    // opens.
    bool ok = VxAskCommonDialogResponder(request, answer, asked);
    if (asked) {
        if (ok) Printer()->SetOutputFile(answer.path.c_str());
        return ok;
    }
    // Qt widgets need an application object, so without one this counts as a cancel.
    if (!VxHasApplication()) return false;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return false;
    std::string file;
    // For any output other than PDF, file stays empty and the empty name is what Printer()
    // receives.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        QString name = printer.outputFileName();
        file = VxUtf16ToGbk(
            std::u16string(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<size_t>(name.size())));
    }
    Printer()->SetOutputFile(file.c_str());
    return true;
}
