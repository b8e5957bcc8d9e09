// The file and print dialogs are the toolkit's own; their English texts are replaced with Chinese ones here, so that
// they read as the message boxes and the terminal's own dialogs do.
#include "win32/dialog_texts.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <cstring>

#include "win32/layer.h"

namespace {

// Feeds a fixed table of Chinese texts to Qt through a translator, so Qt's own file and print
// dialogs show Chinese without a .qm file. VxInstallDialogTexts must run after the application
// object exists; from then on Qt asks the translator for each dialog string by context and English
// source. A match is converted from GBK to UTF-16, and a miss is left to Qt, which falls back to
// the English. VxDialogText asks Qt the same question on behalf of other code and hands the answer
// back in GBK.
struct DialogText {
    // The Qt class that asks for the text. It is part of the key because one English text can need
    // different wording by place: "Print all" is 全部打印 under QPrintDialog but 全部 under
    // QPrintSettingsOutput.
    const char* context;
    // Must equal Qt's source string byte for byte, including the & of a shortcut, line breaks, %1
    // and trailing spaces. "Open" and "&Open" are separate entries, and a string that differs in
    // one character simply stays English.
    const char* english;
    // Must keep each %1 of the English, since Qt puts the file name in after the lookup. The
    // shortcut letter follows in brackets, as in 打开(&O), because the Chinese words hold no Latin
    // letter to underline.
    const char* chinese;  // GBK, as every literal of the system
};

// clang-format off
const DialogText kTexts[] = {
    {"QPlatformTheme", "OK", "确定"},
    {"QPlatformTheme", "Cancel", "取消"},
    {"QPlatformTheme", "Open", "打开"},
    {"QPlatformTheme", "Save", "保存"},
    {"QPlatformTheme", "Yes", "是"},
    {"QPlatformTheme", "No", "否"},
    {"QPlatformTheme", "Close", "关闭"},
    {"QFileDialog", "Look in:", "查找范围:"},
    {"QFileDialog", "Back", "后退"},
    {"QFileDialog", "Go back", "后退"},
    {"QFileDialog", "Forward", "前进"},
    {"QFileDialog", "Go forward", "前进"},
    {"QFileDialog", "Parent Directory", "上一级"},
    {"QFileDialog", "Go to the parent directory", "转到上一级目录"},
    {"QFileDialog", "Create New Folder", "新建文件夹"},
    {"QFileDialog", "Create a New Folder", "新建文件夹"},
    {"QFileDialog", "List View", "列表"},
    {"QFileDialog", "Change to list view mode", "以列表显示"},
    {"QFileDialog", "Detail View", "详细信息"},
    {"QFileDialog", "Change to detail view mode", "以详细信息显示"},
    {"QFileDialog", "Sidebar", "位置"},
    {"QFileDialog", "List of places and bookmarks", "位置和书签"},
    {"QFileDialog", "Files", "文件"},
    {"QFileDialog", "Files of type:", "文件类型:"},
    {"QFileDialog", "File &name:", "文件名(&N):"},
    {"QFileDialog", "&Open", "打开(&O)"},
    {"QFileDialog", "&Save", "保存(&S)"},
    {"QFileDialog", "&Choose", "选择(&C)"},
    {"QFileDialog", "Open", "打开"},
    {"QFileDialog", "Save As", "另存为"},
    {"QFileDialog", "Directory:", "目录:"},
    {"QFileDialog", "Directories", "目录"},
    {"QFileDialog", "Find Directory", "查找目录"},
    {"QFileDialog", "All Files (*)", "所有文件 (*)"},
    {"QFileDialog", "Show ", "显示 "},
    {"QFileDialog", "&Rename", "重命名(&R)"},
    {"QFileDialog", "&Delete", "删除(&D)"},
    {"QFileDialog", "Show &hidden files", "显示隐藏文件(&H)"},
    {"QFileDialog", "&New Folder", "新建文件夹(&N)"},
    {"QFileDialog", "New Folder", "新建文件夹"},
    {"QFileDialog", "Recent Places", "最近访问的位置"},
    {"QFileDialog", "My Computer", "我的电脑"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 已存在。\n要替换它吗?"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\n找不到文件。\n请检查文件名是否正确。"},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\n找不到目录。\n请检查目录名是否正确。"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?", "“%1”是写保护的。\n仍要删除它吗?"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "确实要删除“%1”吗?"},
    {"QFileDialog", "Could not delete directory.", "无法删除目录。"},
    {"QFileSystemModel", "Computer", "计算机"},
    {"QFileSystemModel", "Name", "名称"},
    {"QFileSystemModel", "Size", "大小"},
    {"QFileSystemModel", "Type", "类型"},
    {"QFileSystemModel", "Kind", "类型"},
    {"QFileSystemModel", "Date Modified", "修改日期"},
    {"QFileSystemModel", "My Computer", "我的电脑"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "File", "文件"},
    {"QPrintDialog", "Print", "打印"},
    {"QPrintDialog", "&Print", "打印(&P)"},
    {"QPrintDialog", "&Options >>", "选项(&O) >>"},
    {"QPrintDialog", "&Options <<", "选项(&O) <<"},
    {"QPrintDialog", "All Pages", "所有页"},
    {"QPrintDialog", "Odd Pages", "奇数页"},
    {"QPrintDialog", "Even Pages", "偶数页"},
    {"QPrintDialog", "Print to File (PDF)", "打印到文件 (PDF)"},
    {"QPrintDialog", "Local file", "本地文件"},
    {"QPrintDialog", "Write PDF file", "写入 PDF 文件"},
    {"QPrintDialog", "Print To File ...", "打印到文件..."},
    {"QPrintDialog", "Print current page", "打印当前页"},
    {"QPrintDialog", "Print selection", "打印所选内容"},
    {"QPrintDialog", "Print range", "打印范围"},
    {"QPrintDialog", "Print all", "全部打印"},
    {"QPrintDialog", "File %1 is not writable.\nPlease choose a different file name.",
     "文件 %1 不可写入。\n请另选文件名。"},
    {"QPrintDialog", "%1 already exists.\nDo you want to overwrite it?", "%1 已存在。\n要覆盖它吗?"},
    {"QPrintDialog", "The 'From' value cannot be greater than the 'To' value.", "起始页不能大于结束页。"},
    {"QPrintDialog", "Left to Right, Top to Bottom", "从左到右，从上到下"},
    {"QPrintDialog", "Left to Right, Bottom to Top", "从左到右，从下到上"},
    {"QPrintDialog", "Right to Left, Bottom to Top", "从右到左，从下到上"},
    {"QPrintDialog", "Right to Left, Top to Bottom", "从右到左，从上到下"},
    {"QPrintDialog", "Bottom to Top, Left to Right", "从下到上，从左到右"},
    {"QPrintDialog", "Bottom to Top, Right to Left", "从下到上，从右到左"},
    {"QPrintDialog", "Top to Bottom, Left to Right", "从上到下，从左到右"},
    {"QPrintDialog", "Top to Bottom, Right to Left", "从上到下，从右到左"},
    {"QPrintWidget", "Printer", "打印机"},
    {"QPrintWidget", "&Name:", "名称(&N):"},
    {"QPrintWidget", "P&roperties", "属性(&R)"},
    {"QPrintWidget", "Location:", "位置:"},
    {"QPrintWidget", "Preview", "预览"},
    {"QPrintWidget", "Type:", "类型:"},
    {"QPrintWidget", "Output &file:", "输出文件(&F):"},
    {"QPrintSettingsOutput", "Print range", "打印范围"},
    {"QPrintSettingsOutput", "Print all", "全部"},
    {"QPrintSettingsOutput", "Pages from", "页码范围从"},
    {"QPrintSettingsOutput", "to", "到"},
    {"QPrintSettingsOutput", "Pages", "页码"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: "
     "3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "用逗号分隔页码或范围，范围用连字符连接两个页码。例如 3,5-7,9 打印第 3、5、6、7 和 9 页。"},
    {"QPrintSettingsOutput", "Current Page", "当前页"},
    {"QPrintSettingsOutput", "Selection", "所选内容"},
    {"QPrintSettingsOutput", "Page Set:", "页面集:"},
    {"QPrintSettingsOutput", "Output Settings", "输出设置"},
    {"QPrintSettingsOutput", "Copies:", "份数:"},
    {"QPrintSettingsOutput", "Collate", "逐份打印"},
    {"QPrintSettingsOutput", "Reverse", "逆序"},
    {"QPrintSettingsOutput", "Copies", "份数"},
    {"QPrintSettingsOutput", "Color Mode", "颜色模式"},
    {"QPrintSettingsOutput", "Color", "彩色"},
    {"QPrintSettingsOutput", "Grayscale", "灰度"},
    {"QPrintSettingsOutput", "Double Sided Printing", "双面打印"},
    {"QPrintSettingsOutput", "Off", "关"},
    {"QPrintSettingsOutput", "Long side binding", "长边装订"},
    {"QPrintSettingsOutput", "Short side binding", "短边装订"},
    {"QPrintSettingsOutput", "Options", "选项"},
    {"QPrintPropertiesDialog", "Printer Properties", "打印机属性"},
    {"QPrintPropertiesWidget", "Page", "页面"},
    {"QPrintPropertiesWidget", "Advanced", "高级"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.", "部分选项互相冲突，请修改。"},
    {"QPageSetupWidget", "Paper", "纸张"},
    {"QPageSetupWidget", "Page size:", "纸张大小:"},
    {"QPageSetupWidget", "Width:", "宽度:"},
    {"QPageSetupWidget", "Height:", "高度:"},
    {"QPageSetupWidget", "Paper source:", "纸张来源:"},
    {"QPageSetupWidget", "Orientation", "方向"},
    {"QPageSetupWidget", "Portrait", "纵向"},
    {"QPageSetupWidget", "Landscape", "横向"},
    {"QPageSetupWidget", "Reverse landscape", "反向横向"},
    {"QPageSetupWidget", "Reverse portrait", "反向纵向"},
    {"QPageSetupWidget", "Margins", "页边距"},
    {"QPageSetupWidget", "top margin", "上边距"},
    {"QPageSetupWidget", "left margin", "左边距"},
    {"QPageSetupWidget", "right margin", "右边距"},
    {"QPageSetupWidget", "bottom margin", "下边距"},
    {"QPageSetupWidget", "Page Layout", "页面布局"},
    {"QPageSetupWidget", "Page order:", "页序:"},
    {"QPageSetupWidget", "Pages per sheet:", "每张页数:"},
    {"QPageSetupWidget", "Millimeters (mm)", "毫米 (mm)"},
    {"QPageSetupWidget", "Inches (in)", "英寸 (in)"},
    {"QPageSetupWidget", "Points (pt)", "点 (pt)"},
    {"QPageSetupWidget", "Custom", "自定义"},
    {"QPageSize", "Custom", "自定义"},
    {"QTabBar", "Scroll Left", "向左滚动"},
    {"QTabBar", "Scroll Right", "向右滚动"},
};
// clang-format on

class DialogTexts : public QTranslator {
  public:
    // Qt calls this for every string it translates, not just those of the dialogs, so most misses
    // are normal. The two unnamed parameters, the disambiguation and the plural count, are
    // ignored: entries that differed only in these could not be told apart.
    QString translate(const char* context, const char* english, const char*, int) const override {
        // strcmp below needs both strings, so a null one counts as a miss.
        if (!context || !english) return QString();
        // A linear scan is enough for a table this small. The first match wins, so a second entry
        // with the same context and English would never be reached.
        for (const DialogText& t : kTexts)
            if (strcmp(t.context, context) == 0 && strcmp(t.english, english) == 0) {
                // Converted at each lookup, so the table itself stays plain constant data that
                // needs no set-up at start.
                const std::u16string wide = VxGbkToUtf16(t.chinese);
                // The length is passed in UTF-16 units, and fromUtf16 copies them, so the result
                // outlives the local string.
                return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
            }
        // A null QString, not an empty one, tells Qt that there is no translation here; Qt then
        // asks the other installed translators and at last uses the English source. Returning ""
        // instead would blank the text on screen.
        return QString();
    }
    // The base class answers from loaded .qm data, of which this translator has none, and would
    // call itself empty. Qt does not announce a language change for an empty translator, so
    // widgets already open would not be told to refresh their texts.
    bool isEmpty() const override { return false; }
};

}  // namespace

// Can be called again without harm: a call before the application exists changes nothing and
// leaves a later one free to install, and a call after the install returns at once.
void VxInstallDialogTexts() {
    // Set only when the translator is really created, so it also serves as the mark that the
    // install was done. It has no lock, so calls belong on one thread.
    static DialogTexts* texts = nullptr;
    if (texts || !QCoreApplication::instance()) return;
    // Qt keeps only a pointer to an installed translator and does not own it, so the object is
    // made on the heap and kept for the life of the process.
    texts = new DialogTexts;
    // Qt searches the newest translator first, so these texts win over those of translators
    // installed earlier.
    QCoreApplication::installTranslator(texts);
}

// Goes through the application rather than reading kTexts, so it gives what a dialog would really
// show, including the text of another translator that takes precedence.
std::string VxDialogText(const char* context, const char* english) {
    // Without a match, or before the install, this is the English text itself: "Cancel" under
    // QPlatformTheme gives 取消 once installed and "Cancel" before.
    const QString text = QCoreApplication::translate(context, english);
    // The units are copied into a string of their own, as utf16() points into text and is valid
    // only while text lives unchanged.
    return VxUtf16ToGbk(
        std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}
