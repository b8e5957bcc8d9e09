// The program's fills of the main frame's entries: the keyboard wizard and its hook, the charts' contract picker,
// the quote board's shared column tables, saved and freed by the frame's close, and the close of the page.
#include "startup/program_entries.h"

#include "board/table_defs.h"
#include "mainframe/frame_page.h"
#include "mainframe/keyboard_wizard.h"
#include "mainframe/tmframe.h"

void FillProgramEntries() {
    UseKeyboardWizard();
    UseContractPicker();
    MainFrameEntries().SaveTableDefs = [](TMFrame&) { SaveTableDefs(); };
    MainFrameEntries().FreeTableDefs = [](TMFrame&) { FreeTableDefs(); };
    MainFrameEntries().ClosePage = CloseFramePage;
}
