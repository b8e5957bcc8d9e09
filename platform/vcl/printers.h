// The printer: Printer() prints pages drawn on its Canvas (BeginDoc, NewPage, EndDoc) to the system's printer,
// or to a PDF file when an output file is set, at 300 dots per inch on A4.
#pragma once

#include <string>

#include "vcl/canvas.h"

class TPrinter : public TObject {
  public:
    TPrinter();
    ~TPrinter() override;

    // False when the printer cannot start (no printer, a file that cannot be written); nothing is printed then.
    bool BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();

    TCanvas* GetCanvas() const { return canvas_; }
    int GetPageWidth() const { return pageWidth_; }
    int GetPageHeight() const { return pageHeight_; }
    int GetPageNumber() const { return pageNumber_; }
    bool GetPrinting() const { return printing_; }
    AnsiString GetTitle() const { return title_; }
    void SetTitle(AnsiString title) { title_ = title; }
    // A PDF file instead of the system printer; empty for the printer (the print dialog sets it for "to file").
    void SetOutputFile(const AnsiString& path) { outputFile_ = path; }
    AnsiString GetOutputFile() const { return outputFile_; }

    ReadProperty<TPrinter, TCanvas*, &TPrinter::GetCanvas> Canvas{this};
    ReadProperty<TPrinter, int, &TPrinter::GetPageWidth> PageWidth{this};
    ReadProperty<TPrinter, int, &TPrinter::GetPageHeight> PageHeight{this};
    ReadProperty<TPrinter, int, &TPrinter::GetPageNumber> PageNumber{this};
    ReadProperty<TPrinter, bool, &TPrinter::GetPrinting> Printing{this};
    Property<TPrinter, AnsiString, &TPrinter::GetTitle, &TPrinter::SetTitle> Title{this};

    static const int kDotsPerInch = 300;

  private:
    struct Impl;
    void StartPage();
    void FlushPage();
    Impl* impl_ = nullptr;
    TCanvas* canvas_;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    int pageNumber_ = 0;
    bool printing_ = false;
    AnsiString title_;
    AnsiString outputFile_;
};

// The one printer of the process.
TPrinter* Printer();
