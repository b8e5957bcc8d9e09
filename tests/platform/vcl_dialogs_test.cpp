// The standard dialogs as the screens run them, answered through the harness: file names (with the default
// extension), colours, fonts and the print dialog's choice of a PDF file, and Cancel leaving things as they were.
#include <gtest/gtest.h>

#include <string>

#include "testing/harness.h"
#include "vcl/dialogs.h"
#include "vcl/printers.h"
#include "win32/commdlg.h"

TEST(FileDialogs, SaveTakesTheChosenNameWithTheDefaultExtensionAndCancelKeepsTheOld) {
    vxtest::CommonDialogs dialogs;
    dialogs.Choose("/tmp/资讯").Choose("/tmp/a.csv").Cancel();
    TSaveDialog save(nullptr);
    save.Title = "另存为";
    save.Filter = "文本文件|*.txt|所有文件|*.*";
    save.DefaultExt = "txt";
    save.Options = ofOverwritePrompt | ofPathMustExist | ofNoReadOnlyReturn;
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/tmp/资讯.txt");
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/tmp/a.csv");  // a name with an extension keeps it
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName, "/tmp/a.csv");
    auto asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, VxCommonDialogKind::Save);
    EXPECT_EQ(asked[0].titleUtf8, "\xE5\x8F\xA6\xE5\xAD\x98\xE4\xB8\xBA");  // 另存为
    EXPECT_EQ(asked[0].filter, "文本文件|*.txt|所有文件|*.*");
    EXPECT_TRUE(asked[0].flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(asked[2].initialPath, "/tmp/a.csv");  // the dialog opens on the last name
}

TEST(FileDialogs, OpenGivesThePathAndRefusesOneLongerThanTheBuffer) {
    vxtest::CommonDialogs dialogs;
    dialogs.Choose("/data/公式.txt").Choose("/" + std::string(300, 'x'));
    TOpenDialog open(nullptr);
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, "/data/公式.txt");
    char file[64] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(dialogs.Asked()[1].kind, VxCommonDialogKind::Open);
    EXPECT_EQ(dialogs.Asked()[1].bufferSize, 64u);
}

TEST(ChoiceDialogs, ColourFontAndPrintDialogsTakeTheChoice) {
    vxtest::CommonDialogs dialogs;
    dialogs.PickColor(RGB(0x12, 0x34, 0x56)).PickFont("黑体", 12, true).Choose("/tmp/print.pdf").Cancel();
    TColorDialog color(nullptr);
    color.Color = clRed;
    ASSERT_TRUE(color.Execute());
    EXPECT_EQ(color.Color, static_cast<TColor>(RGB(0x12, 0x34, 0x56)));
    TFontDialog font(nullptr);
    ASSERT_TRUE(font.Execute());
    EXPECT_EQ(font.Font->Name, "黑体");
    EXPECT_EQ(font.Font->Size, 12);
    EXPECT_TRUE(font.Font->Style & fsBold);
    TPrintDialog print(nullptr);
    ASSERT_TRUE(print.Execute());
    EXPECT_EQ(Printer()->GetOutputFile(), "/tmp/print.pdf");
    EXPECT_FALSE(print.Execute());
    EXPECT_EQ(Printer()->GetOutputFile(), "/tmp/print.pdf");
    Printer()->SetOutputFile("");
}
