// The common dialogs on Qt's dialogs, or answered by the responder a test sets.
#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QString>
#include <QStringList>

#include <cstring>
#include <atomic>
#include <mutex>
#include <string>

#include "win32/commdlg.h"
#include "win32/image_files.h"
#include "win32/layer.h"
#include "win32/vxgui.h"

namespace {

// Guards gResponder only; gAnsweredType is atomic and needs no lock.
std::mutex gResponderMutex;
// One-based filter type for the next file dialog a responder accepts; zero means none was given.
// FileDialog swaps it back to zero on reading, so one setting serves one dialog.
std::atomic<DWORD> gAnsweredType{0};
std::function<bool(const VxCommonDialogRequest&, VxCommonDialogAnswer&)> gResponder;

QString Q(const std::string& gbk) {
    std::u16string wide = VxGbkToUtf16(gbk);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

std::string Gbk(const QString& s) {
    return VxUtf16ToGbk(std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())));
}

// A null text becomes an empty string, so optional fields such as the dialog title can be passed
// straight in.
std::string Utf8(const char* gbk) {
    return gbk ? Q(gbk).toStdString() : std::string();
}

// The filter's pairs ("Text\0*.txt\0All\0*.*\0\0"), one after another.
std::vector<std::string> FilterParts(LPCSTR filter) {
    std::vector<std::string> parts;
    // Each step skips one text and its zero; the empty text at the end stops the loop. A null
    // filter gives no parts.
    for (const char* p = filter; p && *p; p += strlen(p) + 1) parts.emplace_back(p);
    return parts;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

// Turns each pair into Qt's form: "Images", "*.bmp;*.jpg" becomes "Images (*.bmp *.jpg)", and the
// types are joined by ";;". A last text without a partner is dropped.
QString QtFilter(const std::vector<std::string>& parts) {
    QStringList out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        out << Q(parts[i]) + QStringLiteral(" (") + Q(parts[i + 1]).replace(u';', u' ') + QStringLiteral(")");
    return out.join(QStringLiteral(";;"));
}

// Gets a path from the responder or from Qt, then handles both alike. lpstrFile is written only
// after the size check, so a FALSE return leaves the caller's name as it was, though nFilterIndex
// may have changed by then.
BOOL FileDialog(LPOPENFILENAMEA ofn, bool save) {
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    std::string initial = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    if (*ofn->lpstrFile) initial = initial.empty() ? ofn->lpstrFile : initial + "/" + ofn->lpstrFile;
    auto parts = FilterParts(ofn->lpstrFilter);
    // Only the title is converted to UTF-8; the initial name and the filter go to the responder in
    // the caller's own bytes.
    VxCommonDialogRequest request{save ? VxCommonDialogKind::Save : VxCommonDialogKind::Open,
                                  Utf8(ofn->lpstrTitle),
                                  initial,
                                  Joined(parts, "|"),
                                  ofn->Flags,
                                  ofn->nMaxFile};
    VxCommonDialogAnswer answer;
    bool asked = false;
    bool ok = VxAskCommonDialogResponder(request, answer, asked);
    std::string path;
    if (asked) {
        // asked separates a responder that refused, which counts as Cancel, from having no
        // responder, which leads to the Qt dialog.
        if (!ok) return FALSE;
        path = answer.path;
        const DWORD type = gAnsweredType.exchange(0);
        // Two parts make one type, so four parts accept the types 1 and 2; anything else leaves
        // the caller's index alone.
        if (type > 0 && type <= parts.size() / 2) ofn->nFilterIndex = type;
    } else {
        if (!VxHasApplication()) return FALSE;
        QString title = ofn->lpstrTitle ? Q(ofn->lpstrTitle) : QString();
        QFileDialog::Options options;
        // Qt asks before overwriting by default, so the option is set when the caller's flag is
        // absent.
        if (!(ofn->Flags & OFN_OVERWRITEPROMPT)) options |= QFileDialog::DontConfirmOverwrite;
        // The type the user picks comes back as its position in the list, as the caller's filter numbers it.
        const QStringList types = QtFilter(parts).split(QStringLiteral(";;"));
        QString selected = ofn->nFilterIndex > 0 && ofn->nFilterIndex <= DWORD(types.size())
                               ? types[qsizetype(ofn->nFilterIndex - 1)]
                               : QString();
        QString chosen =
            save ? QFileDialog::getSaveFileName(nullptr, title, Q(initial), QtFilter(parts), &selected, options)
                 : QFileDialog::getOpenFileName(nullptr, title, Q(initial), QtFilter(parts), &selected, options);
        if (chosen.isEmpty()) return FALSE;
        path = Gbk(chosen);
        if (const qsizetype picked = types.indexOf(selected); picked >= 0) ofn->nFilterIndex = DWORD(picked + 1);
    }
    if (path.empty()) return FALSE;
    // A name saved without an extension takes the default one.
    size_t slash = path.find_last_of("/\\");
    // The search for a dot starts here, so one in a directory name, as in "/v1.2/notes", does not
    // pass for an extension.
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (save && ofn->lpstrDefExt && *ofn->lpstrDefExt && path.find('.', nameStart) == std::string::npos)
        path += std::string(".") + ofn->lpstrDefExt;
    // The extra byte is for the terminating zero: a path of 259 bytes needs nMaxFile to be at
    // least 260.
    if (path.size() + 1 > ofn->nMaxFile) return FALSE;
    memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    size_t dot = path.find_last_of('.');
    // For "/a/b.txt" the name starts at 3 and the extension at 5. Without a dot in the name the
    // offset is the path's length, where the terminating zero stands.
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameStart ? dot + 1 : path.size());
    // The title is optional: when the name and its zero do not fit, the buffer stays untouched and
    // the call still succeeds.
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > path.size() - nameStart)
        memcpy(ofn->lpstrFileTitle, path.c_str() + nameStart, path.size() - nameStart + 1);
    return TRUE;
}

}  // namespace

void VxAnswerFileDialogType(DWORD filterIndex) {
    gAnsweredType = filterIndex;
}

// An empty function removes the responder, and the Qt dialogs are used again.
void VxSetCommonDialogResponder(std::function<bool(const VxCommonDialogRequest&, VxCommonDialogAnswer&)> responder) {
    std::lock_guard lock(gResponderMutex);
    gResponder = std::move(responder);
}

bool VxAskCommonDialogResponder(const VxCommonDialogRequest& request, VxCommonDialogAnswer& answer, bool& asked) {
    std::function<bool(const VxCommonDialogRequest&, VxCommonDialogAnswer&)> responder;
    {
        // The responder is copied under the lock and called after its release, so it may open
        // another dialog or replace itself without blocking on this mutex.
        std::lock_guard lock(gResponderMutex);
        responder = gResponder;
    }
    asked = static_cast<bool>(responder);
    return asked && responder(request, answer);
}

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    return FileDialog(ofn, false);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) {
    return FileDialog(ofn, true);
}

BOOL ChooseColorA(LPCHOOSECOLORA cc) {
    if (!cc) return FALSE;
    VxCommonDialogRequest request{VxCommonDialogKind::Color, {}, {}, {}, cc->Flags, 0};
    VxCommonDialogAnswer answer;
    // Preset with the current colour, so a responder that accepts without choosing one keeps it.
    answer.color = cc->rgbResult;
    bool asked = false;
    bool ok = VxAskCommonDialogResponder(request, answer, asked);
    if (asked) {
        if (ok) cc->rgbResult = answer.color;
        return ok ? TRUE : FALSE;
    }
    if (!VxHasApplication()) return FALSE;
    COLORREF c = cc->rgbResult;
    QColor chosen = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    if (!chosen.isValid()) return FALSE;
    cc->rgbResult = RGB(chosen.red(), chosen.green(), chosen.blue());
    return TRUE;
}

BOOL ChooseFontA(LPCHOOSEFONTA cf) {
    if (!cf || !cf->lpLogFont) return FALSE;
    LOGFONTA& lf = *cf->lpLogFont;
    VxCommonDialogRequest request{VxCommonDialogKind::Font, {}, {}, {}, cf->Flags, 0};
    VxCommonDialogAnswer answer;
    answer.faceName = lf.lfFaceName;
    // Pixels to points at 96 dpi, with 48 added to round: a height of -16 gives (1152 + 48) / 96 =
    // 12. A zero or positive height falls back to 9 points.
    answer.pointSize = lf.lfHeight < 0 ? (-lf.lfHeight * 72 + 48) / 96 : 9;
    answer.bold = lf.lfWeight >= FW_BOLD;
    answer.color = cf->rgbColors;
    bool asked = false;
    bool ok = VxAskCommonDialogResponder(request, answer, asked);
    if (!asked) {
        if (!VxHasApplication()) return FALSE;
        bool accepted = false;
        QFont initial(Q(answer.faceName), answer.pointSize, answer.bold ? QFont::Bold : QFont::Normal);
        QFont chosen = QFontDialog::getFont(&accepted, initial);
        if (!accepted) return FALSE;
        answer.faceName = Gbk(chosen.family());
        // Qt reports -1 for a font sized in pixels; the earlier size is kept then.
        answer.pointSize = chosen.pointSize() > 0 ? chosen.pointSize() : answer.pointSize;
        answer.bold = chosen.bold();
        ok = true;
    }
    if (!ok) return FALSE;
    memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    // Copying one byte less than the field holds keeps the last zero from memset, so a long name
    // is cut but still terminated.
    strncpy(lf.lfFaceName, answer.faceName.c_str(), sizeof lf.lfFaceName - 1);
    // The way back to pixels, negative as lfHeight states a character height: 12 points give
    // -(1152 + 36) / 72 = -16, the height that was read as 12 above.
    lf.lfHeight = -(answer.pointSize * 96 + 36) / 72;
    lf.lfWeight = answer.bold ? FW_BOLD : FW_NORMAL;
    cf->iPointSize = answer.pointSize * 10;
    cf->rgbColors = answer.color;
    return TRUE;
}
