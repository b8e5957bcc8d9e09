// The toolkit's own file and print dialogs speak Chinese, as the message boxes do: the labels a user reads on the
// screen capture's save dialog and on the print dialog come out in Chinese once the application runs.
#include <gtest/gtest.h>

#include <string>

#include "win32/dialog_texts.h"

TEST(DialogTexts, TheFileAndPrintDialogsLabelsAreChinese) {
    const struct {
        const char* context;
        const char* english;
        const char* shown;
    } cases[] = {
        {"QFileDialog", "Look in:", "查找范围:"},
        {"QFileDialog", "File &name:", "文件名(&N):"},
        {"QFileDialog", "Files of type:", "文件类型:"},
        {"QFileDialog", "&Save", "保存(&S)"},
        {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 已存在。\n要替换它吗?"},
        {"QFileSystemModel", "Date Modified", "修改日期"},
        {"QPlatformTheme", "Cancel", "取消"},
        {"QPrintWidget", "Printer", "打印机"},
        {"QPrintWidget", "P&roperties", "属性(&R)"},
        {"QPrintDialog", "&Print", "打印(&P)"},
        {"QPrintSettingsOutput", "Copies:", "份数:"},
        {"QPageSetupWidget", "Landscape", "横向"},
    };
    for (const auto& c : cases) EXPECT_EQ(VxDialogText(c.context, c.english), c.shown) << c.english;
    // A text of another part of the toolkit stays as it is.
    EXPECT_EQ(VxDialogText("QLineEdit", "&Undo"), "&Undo");
}
