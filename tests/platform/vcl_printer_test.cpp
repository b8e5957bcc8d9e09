// Printing as the views print: pages drawn on the printer's canvas at its resolution and sent to a PDF file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testing/harness.h"
#include "vcl/printers.h"

namespace {
int CountPages(const std::string& pdf) {
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (at + 11 < pdf.size() && pdf[at + 11] != 's') ++pages;
    return pages;
}
}  // namespace

TEST(Printer, TwoPagesDrawnOnTheCanvasArriveInThePdfFile) {
    vxtest::RuntimeTree tree;
    std::string file = tree.Root() + "/report.pdf";
    TPrinter* printer = Printer();
    printer->SetOutputFile(file.c_str());
    printer->Title = "成交回报";
    ASSERT_TRUE(printer->BeginDoc());
    EXPECT_TRUE(printer->Printing);
    // A4 at 300 dots per inch, inside the printable margins.
    EXPECT_GT(printer->PageWidth, 2200);
    EXPECT_LT(printer->PageWidth, 2481);
    EXPECT_GT(printer->PageHeight, 3200);
    TCanvas* canvas = printer->Canvas;
    canvas->Font->Name = "宋体";
    canvas->Font->Size = 9;
    EXPECT_EQ(canvas->Font->Height, -38);  // nine points at the printer's resolution
    canvas->TextOut(200, 200, "-----------------------------------------");
    canvas->TextOut(200, 260, "IF2406 买入 3手");
    printer->NewPage();
    EXPECT_EQ(printer->PageNumber, 2);
    canvas->Rectangle(200, 200, 1200, 800);
    printer->EndDoc();
    EXPECT_FALSE(printer->Printing);
    printer->SetOutputFile("");

    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream content;
    content << in.rdbuf();
    std::string pdf = content.str();
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(CountPages(pdf), 2);
}

TEST(Printer, AFileThatCannotBeWrittenPrintsNothing) {
    vxtest::RuntimeTree tree;
    TPrinter* printer = Printer();
    printer->SetOutputFile((tree.Root() + "/no/such/folder/x.pdf").c_str());
    EXPECT_FALSE(printer->BeginDoc());
    EXPECT_FALSE(printer->Printing);
    printer->EndDoc();  // harmless when nothing started
    printer->SetOutputFile("");
}
