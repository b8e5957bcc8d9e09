/*
 * Turns a text view's lines into a file or printed pages: TextSaveName settles the file name,
 * SaveLinesAsText writes the lines, and PrintedLines keeps the height reached from one Print call
 * to the next.
 */
#include "info/text_export.h"

#include <algorithm>
#include <cstdio>

#include "win32/fileapi.h"
#include "win32/win32.h"

std::string TextSaveName(const std::string& chosen) {
    const size_t slash = chosen.find_last_of("\\/");
    const std::string last = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    // Only the last part is searched for a dot, so ..\CFG.1\news still gains .txt while news.log
    // stays.
    return last.find('.') == std::string::npos ? chosen + ".txt" : chosen;
}

bool SaveLinesAsText(const std::string& path, TStrings* lines, size_t maxLine) {
    FILE* file = VxFopen(path.c_str(), "wb");
    if (!file) return false;
    for (int i = 0; i < lines->GetCount(); ++i) {
        const AnsiString line = lines->Get(i);
        fwrite(line.c_str(), 1, std::min<size_t>(line.Length(), maxLine), file);
        fwrite("\r\n", 1, 2, file);
    }
    return fclose(file) == 0;
}

PrintedLines::PrintedLines(TPrinter* printer) : printer_(printer), canvas_(printer->GetCanvas()) {
    canvas_->Font->SetName("宋体");
    canvas_->Font->SetSize(9);
    canvas_->Font->SetColor(clBlack);
    SetBkMode(canvas_->GetHandle(), TRANSPARENT);
}

bool PrintedLines::Print(const AnsiString& line, bool newPages) {
    const AnsiString measured = line.IsEmpty() ? AnsiString(" ") : line;
    const int usable = std::max(1, printer_->GetPageWidth() - kMargin);
    // Whole division counts the full rows; 1.2 adds the last row and some spacing. Width 5000 over
    // 2000 usable at height 42 gives int(3.2 * 42) = 134.
    const int step = int((double(canvas_->TextWidth(measured) / usable) + 1.2) * canvas_->TextHeight(measured));
    // At the top margin a line prints however tall it is, since a new page would give it no more
    // room.
    if (y_ + step > printer_->GetPageHeight() - kMargin && y_ > kMargin) {
        if (!newPages) return false;
        printer_->NewPage();
        y_ = kMargin;
    }
    canvas_->TextOut(kMargin, y_, line);
    y_ += step;
    return true;
}
