// Message boxes: always shown on the GUI thread, whichever thread asks, and answered by the test responder when
// one is set.
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "win32/layer.h"
#include "win32/messagebox_buttons.h"
#include "win32/winuser.h"

namespace {

// Turns a Win32 message box call into one answer id. MessageBoxA packs the texts and type into a
// request and takes it to the GUI thread, where a responder, a Qt box or a line on stderr deals
// with it, in that order of choice. The Qt box gets its buttons from VxMessageBoxButtons, while
// the stderr path returns what VxDefaultMessageBoxAnswer worked out beforehand. The responder is
// shared between threads, so it is replaced and copied under the mutex.
std::mutex gResponderMutex;
std::function<int(const VxMessageBoxRequest&)> gResponder;

QString Wide(const std::string& gbk) {
    std::u16string w = VxGbkToUtf16(gbk);
    return QString::fromUtf16(w.data(), static_cast<qsizetype>(w.size()));
}

int ShowQtBox(const VxMessageBoxRequest& r) {
    QMessageBox box;
    box.setText(Wide(r.textGbk));
    box.setWindowTitle(Wide(r.captionGbk));
    switch (r.type & MB_ICONMASK) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    struct Button {
        QMessageBox::StandardButton qt;
        int id;
    };
    // Keeps the Win32 id beside its Qt button in display order, because exec() reports Qt's value
    // and the default button is picked by position.
    std::vector<Button> buttons;
    for (const auto& [id, caption] : VxMessageBoxButtons(r.type)) {
        QMessageBox::StandardButton qt = QMessageBox::Ok;
        switch (id) {
            case IDCANCEL:
                qt = QMessageBox::Cancel;
                break;
            case IDABORT:
                qt = QMessageBox::Abort;
                break;
            case IDRETRY:
                qt = QMessageBox::Retry;
                break;
            case IDIGNORE:
                qt = QMessageBox::Ignore;
                break;
            case IDYES:
                qt = QMessageBox::Yes;
                break;
            case IDNO:
                qt = QMessageBox::No;
                break;
            default:
                break;
        }
        buttons.push_back({qt, id});
        // A standard button arrives with Qt's own caption, so the one from the table is put over
        // it.
        box.addButton(qt)->setText(Wide(caption));
    }
    // The type holds the default button as an index: MB_DEFBUTTON2 is 0x100, and 0x100 >> 8 is 1,
    // the second button. An index past the last button sets no default here.
    size_t def = (r.type & MB_DEFMASK) >> 8;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].qt);
    if (r.type & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    int answer = box.exec();
    for (auto& b : buttons)
        if (b.qt == answer) return b.id;
    return (r.type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

}  // namespace

std::vector<std::pair<int, std::string>> VxMessageBoxButtons(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "确定"}, {IDCANCEL, "取消"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "中止"}, {IDRETRY, "重试"}, {IDIGNORE, "忽略"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "是"}, {IDNO, "否"}, {IDCANCEL, "取消"}};
        case MB_YESNO:
            return {{IDYES, "是"}, {IDNO, "否"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "重试"}, {IDCANCEL, "取消"}};
        default:
            return {{IDOK, "确定"}};
    }
}

void VxSetMessageBoxResponder(std::function<int(const VxMessageBoxRequest&)> responder) {
    std::lock_guard lock(gResponderMutex);
    gResponder = std::move(responder);
}

// Finds the default button's id without showing a box. The MB_ kind indexes the tables and the
// default index picks the table: MB_YESNOCANCEL (3) with MB_DEFBUTTON2 gives second[3], IDNO.
// Kinds with fewer than three buttons repeat an id to fill the later tables.
int VxDefaultMessageBoxAnswer(UINT type) {
    static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
    static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
    UINT kind = type & MB_TYPEMASK;
    // The tables have six entries, so a kind above MB_RETRYCANCEL (5) would read past their end.
    if (kind > MB_RETRYCANCEL) kind = MB_OK;
    switch ((type & MB_DEFMASK) >> 8) {
        case 1:
            return second[kind];
        case 2:
            return third[kind];
        default:
            return first[kind];
    }
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    VxMessageBoxRequest r;
    r.textGbk = text ? text : "";
    r.captionGbk = caption ? caption : "";
    r.textUtf8 = VxGbkToUtf8(r.textGbk);
    r.captionUtf8 = VxGbkToUtf8(r.captionGbk);
    r.type = type;
    // Asked before the hop, since inside the lambda it would describe the thread running the
    // lambda and not the caller.
    r.fromGuiThread = VxIsGuiThread();
    int answer = VxDefaultMessageBoxAnswer(type);
    // The lambda uses r and answer by reference, so it must have finished before this function
    // returns.
    VxRunOnGuiThread([&] {
        std::function<int(const VxMessageBoxRequest&)> responder;
        {
            std::lock_guard lock(gResponderMutex);
            // Copied so that the responder runs with the mutex free and may itself call
            // VxSetMessageBoxResponder.
            responder = gResponder;
        }
        if (responder) {
            answer = responder(r);
        } else if (VxHasApplication() && VxIsGuiThread()) {
            answer = ShowQtBox(r);
        } else {
            fprintf(stderr, "%s: %s\n", r.captionUtf8.c_str(), r.textUtf8.c_str());
        }
    });
    return answer;
}

namespace {
std::atomic<int> beeps{0};
}

BOOL MessageBeep(UINT) {
    ++beeps;
    return TRUE;
}

int VxMessageBeepCount() {
    return beeps.load();
}
