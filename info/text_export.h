// Saving and printing a text view's lines: the F10 text and the news article share one way to do both.
#pragma once

#include <cstddef>
#include <string>

#include "vcl/printers.h"
#include "vcl/strings.h"

// The chosen file name with ".txt" added when its last part has no extension.
std::string TextSaveName(const std::string& chosen);

// Writes each line cut to maxLine bytes and ended by CR LF; false when the file cannot be opened.
bool SaveLinesAsText(const std::string& path, TStrings* lines, size_t maxLine);

// Lines printed top to bottom in 9-point 宋体 from a 200-dot margin; a line takes as many rows as its text needs
// across the page. Between BeginDoc and EndDoc of the printer.
class PrintedLines {
  public:
    explicit PrintedLines(TPrinter* printer);
    // Prints the line, on a new page when it would pass the bottom margin and newPages; false (nothing printed) when
    // it would pass it and !newPages.
    bool Print(const AnsiString& line, bool newPages = true);

  private:
    static constexpr int kMargin = 200;
    TPrinter* printer_;
    TCanvas* canvas_;
    int y_ = kMargin;
};
